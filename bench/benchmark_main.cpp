// The main of the benchmarks that put pictures on an X display: they run on a private one,
// by default at depth 24 with MIT-SHM. Two arguments of its own choose another:
//   --depth=N                 the screen's depth: 8, 15, 16 or 24
//   --without-shared-memory   a server without MIT-SHM
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "private_display.h"

namespace {

constexpr std::string_view kDepthArgument = "--depth=";
constexpr std::string_view kWithoutSharedMemoryArgument = "--without-shared-memory";

// Takes this program's own arguments out of argv, leaving Google Benchmark's.
e2e::ServerOptions take_server_options(int& argc, char** argv) {
  e2e::ServerOptions options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kDepthArgument)) {
      options.depth = std::atoi(argv[i] + kDepthArgument.size());
    } else if (argument == kWithoutSharedMemoryArgument) {
      options.shared_memory = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const e2e::ServerOptions options = take_server_options(argc, argv);
  if (options.depth != 8 && options.depth != 15 && options.depth != 16 && options.depth != 24) {
    std::fprintf(stderr, "%s: --depth takes 8, 15, 16 or 24\n", argv[0]);
    return 2;
  }
  std::optional<bench::PrivateDisplay> display;
  try {
    display.emplace(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
