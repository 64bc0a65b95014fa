// qor-player: plays the valve-train animation in its window until ESC or a double click.
#include <exception>
#include <iostream>

#include "delay_clock.h"
#include "form1.h"
#include "sdl_platform.h"

namespace {

constexpr int kStartFailedStatus = 1;
constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::cerr << player::kProgramName << ": takes no arguments, but was given \"" << argv[1]
              << "\"\nusage: " << player::kProgramName << '\n';
    return kUsageStatus;
  }
  try {
    player::SdlPlatform platform;
    player::SteadyDelayClock clock;
    player::Form1 form(platform, clock);
    return platform.run(form);
  } catch (const std::exception& error) {
    std::cerr << player::kProgramName << ": " << error.what() << '\n';
    return kStartFailedStatus;
  }
}
