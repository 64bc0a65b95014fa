// The main of the benchmarks that put pictures on an X display: they run on a private one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "private_display.h"

int main(int argc, char** argv) {
  std::optional<bench::PrivateDisplay> display;
  try {
    display.emplace();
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
