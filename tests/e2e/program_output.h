// Runs a helper program to its end and gives what it wrote, for tools such as grim.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// Runs argv[0] (a path, or a name looked up on PATH) with exactly `environment` and
// gives its standard output. Throws std::runtime_error, with what the program wrote to
// its standard error, when it cannot be run, fails, or outlasts `timeout`.
std::string program_output(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           std::chrono::milliseconds timeout);

}  // namespace e2e
