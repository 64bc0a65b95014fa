// The window systems tried, and the message naming what could not be opened.
#include "window_systems.h"

#include <gtest/gtest.h>

namespace player {
namespace {

// The driver list and the failure message name X11 before Wayland; an empty variable counts as
// unset and drops that system from both.
TEST(WindowSystemsTest, TriesWhatTheEnvironmentNamesX11First) {
  const struct {
    const char* what;
    const char* display;
    const char* wayland_display;
    const char* drivers;
    const char* failure;
  } cases[] = {
      {"X11 alone", ":179", nullptr, "x11", "cannot open display ':179'"},
      {"Wayland alone", nullptr, "wayland-1", "wayland", "cannot open Wayland display 'wayland-1'"},
      {"both", ":0", "wayland-0", "x11,wayland",
       "cannot open display ':0' or Wayland display 'wayland-0'"},
      {"an empty WAYLAND_DISPLAY names nothing", ":1", "", "x11", "cannot open display ':1'"},
      {"an empty DISPLAY names nothing", "", "wayland-2", "wayland",
       "cannot open Wayland display 'wayland-2'"},
  };
  for (const auto& c : cases) {
    // Takes the two variables' values as C strings, null when unset.
    const auto systems = window_systems(c.display, c.wayland_display);
    ASSERT_TRUE(systems.has_value()) << c.what;
    EXPECT_EQ(systems->sdl_drivers, c.drivers) << c.what;
    EXPECT_EQ(systems->failure, c.failure) << c.what;
  }
}

TEST(WindowSystemsTest, NoneWhenNothingIsNamed) {
  // When neither variable names a display there is nothing to try, and null and empty values alike
  // give no value.
  EXPECT_FALSE(window_systems(nullptr, nullptr).has_value());
  EXPECT_FALSE(window_systems("", "").has_value());
}

}  // namespace
}  // namespace player
