/*
 * Runs a child with its output captured in a memory file. It measures how much the child read by
 * taking this process's kernel read count (rchar in /proc/self/io) before and after the run.
 */
#include "child_run.h"

#include <fstream>

namespace embed_test {
namespace {

// The kernel's count of bytes this process has read, which takes in those of each child
// once it is reaped.
std::optional<std::uint64_t> bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t value = 0;
  // Each line is a name with a colon, then a number. Nothing comes back when the file cannot be
  // opened or has no rchar line.
  while (io >> field >> value) {
    if (field == "rchar:") {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace

ChildOutcome run_child(const std::vector<std::string>& argv, const ChildLimits& limits) {
  const test_support::MemoryFile output("child-output");
  const std::optional<std::uint64_t> read_before = bytes_read_so_far();
  ChildOutcome outcome;
  outcome.ending = test_support::run_to_end({.argv = argv,
                                             .output_fd = output.fd(),
                                             .error_fd = output.fd(),
                                             .file_size_limit = limits.file_size},
                                            limits.time);
  // A run killed at its time limit gets no byte count.
  if (outcome.ending) {
    const std::optional<std::uint64_t> read_after = bytes_read_so_far();
    if (read_before && read_after) {
      outcome.bytes_read = *read_after - *read_before;
    }
  }
  outcome.output = output.contents();
  return outcome;
}

}  // namespace embed_test
