// Runs a helper program to its end and gives what it wrote, for tools such as grim.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Where `program` is installed, by the test's PATH.
std::optional<std::filesystem::path> find_on_path(std::string_view program);

// Runs argv[0] (a path, or a name looked up on PATH) with exactly `environment` and
// gives its standard output. Throws std::runtime_error, with what the program wrote to
// its standard error, when it cannot be run, fails, or outlasts `timeout`.
std::string program_output(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           std::chrono::milliseconds timeout);

}  // namespace e2e
