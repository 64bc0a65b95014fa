// Runs a program to its end as a child process, as a build would, and tells how it ended,
// what it printed and how much it read. A program that does not end in time is killed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace embed_test {

struct ChildOutcome {
  std::optional<test_support::ExitStatus> ending;  // nothing: killed once the time was up
  std::string output;  // standard output and standard error, interleaved
  // Bytes read through read() and the like, as the kernel counts them (with a few that
  // this process reads to count them); nothing when they cannot be counted or the program
  // was killed.
  std::optional<std::uint64_t> bytes_read;
};

struct ChildLimits {
  std::chrono::milliseconds time{10000};
  std::optional<std::uint64_t> file_size;  // bytes a written file may reach
};

// Runs `argv` (argv[0] the program's path) and waits for its end. Throws
// std::runtime_error when it cannot be started.
ChildOutcome run_child(const std::vector<std::string>& argv, const ChildLimits& limits);

}  // namespace embed_test
