/*
 * Runs a helper program to its end and returns its standard output. A bare name is first resolved
 * on PATH. Output and errors go into two memory files. A timeout or a failed ending throws,
 * quoting what the program wrote to standard error.
 */
#include "program_output.h"

#include <cassert>
#include <stdexcept>

#include "child_process.h"

namespace e2e {
namespace {

std::string describe(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) {
    text += (text.empty() ? "" : " ") + arg;
  }
  return text;
}

}  // namespace

std::string program_output(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           std::chrono::milliseconds timeout) {
  assert(!argv.empty() && "program_output needs a program to run");
  std::vector<std::string> args = argv;
  // A name with a '/' is used as a path as it stands; any other name is replaced by its full path
  // found on PATH.
  if (args[0].find('/') == std::string::npos) {
    const auto path = test_support::find_on_path(args[0]);
    if (!path) {
      throw std::runtime_error(args[0] + " is not installed (not found on PATH)");
    }
    args[0] = path->string();
  }
  const test_support::MemoryFile output("program-output");
  const test_support::MemoryFile errors("program-errors");
  const auto ending = test_support::run_to_end(
      {.argv = args, .environment = environment, .output_fd = output.fd(), .error_fd = errors.fd()},
      timeout);
  if (!ending) {
    // Messages name the command as the caller gave it, not the resolved path.
    throw std::runtime_error(describe(argv) + " did not end within " +
                             std::to_string(timeout.count()) + " ms; it said:\n" +
                             errors.contents());
  }
  if (!ending->succeeded()) {
    throw std::runtime_error(describe(argv) + " failed (" + ending->describe() + "); it said:\n" +
                             errors.contents());
  }
  return output.contents();
}

}  // namespace e2e
