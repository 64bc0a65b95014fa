// The window as a window manager and a user see it: its title, fixed size and
// decorations, the sunken border around the picture, and the keyboard focus.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kFocusPoll = 1ms;

// Motif window manager hints: which parts of _MOTIF_WM_HINTS are set, and their bits.
constexpr unsigned long kMotifFunctionsSet = 1;
constexpr unsigned long kMotifDecorationsSet = 2;
constexpr unsigned long kMotifMove = 4;
constexpr unsigned long kMotifBorder = 2;
constexpr unsigned long kMotifTitle = 8;
constexpr std::size_t kMotifFlags = 0;  // item indices in the property
constexpr std::size_t kMotifFunctions = 1;
constexpr std::size_t kMotifDecorations = 2;

TEST(Window, TitleFixedSizeAndDecorations) {
  Harness harness;
  ASSERT_TRUE(harness.find_window(kStartTimeout));
  XClient& x = harness.x();
  const WindowId window = harness.window();

  const auto name = x.text_property(window, "WM_NAME");
  ASSERT_TRUE(name.has_value()) << "WM_NAME is not set";
  EXPECT_EQ(name->value, kTitle);
  const auto net_name = x.text_property(window, "_NET_WM_NAME");
  ASSERT_TRUE(net_name.has_value()) << "_NET_WM_NAME is not set";
  EXPECT_EQ(net_name->type, "UTF8_STRING");
  EXPECT_EQ(net_name->value, kTitle);

  const auto place = x.place(window);
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->width, kClientWidth);
  EXPECT_EQ(place->height, kClientHeight);

  const auto limits = x.size_limits(window);
  ASSERT_TRUE(limits.has_value()) << "WM_NORMAL_HINTS is not set";
  const std::pair client_size(kClientWidth, kClientHeight);
  EXPECT_EQ(limits->minimum, client_size);
  EXPECT_EQ(limits->maximum, client_size);

  const auto motif = x.number_property(window, "_MOTIF_WM_HINTS");
  ASSERT_GT(motif.size(), kMotifDecorations) << "_MOTIF_WM_HINTS is not set";
  EXPECT_EQ(motif[kMotifFlags] & (kMotifFunctionsSet | kMotifDecorationsSet),
            kMotifFunctionsSet | kMotifDecorationsSet);
  EXPECT_EQ(motif[kMotifFunctions], kMotifMove);
  EXPECT_EQ(motif[kMotifDecorations], kMotifTitle | kMotifBorder);
}

// The colour of every pixel from (x0, y0) to (x1, y1), a straight line, when they share one.
std::optional<std::uint32_t> line_colour(const ScreenImage& image, int x0, int y0, int x1, int y1) {
  const std::uint32_t colour = image.at(x0, y0);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (image.at(x, y) != colour) {
        return std::nullopt;
      }
    }
  }
  return colour;
}

int brightness(std::uint32_t colour) {
  return static_cast<int>((colour >> 16 & 0xFF) + (colour >> 8 & 0xFF) + (colour & 0xFF));
}

TEST(Window, SunkenBorderAroundFramePixelsAtTwoTwo) {
  Harness harness;
  ASSERT_TRUE(harness.find_window(kStartTimeout));
  ASSERT_TRUE(harness.wait_for_any_frame(kStartTimeout));
  const auto image = harness.read_client_area();
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kClientWidth);
  ASSERT_EQ(image->height, kClientHeight);
  EXPECT_TRUE(harness.frame_in(*image).has_value())
      << "no frame's pixels at (" << kFrameLeft << ", " << kFrameTop << ")";

  // The two rings of the border along the top, left and right sides (the bottom lies
  // below the window), each side one colour without its corners.
  const int right = kClientWidth - 1;
  const int bottom = kClientHeight - 1;
  const auto outer_top = line_colour(*image, 2, 0, right - 2, 0);
  const auto inner_top = line_colour(*image, 2, 1, right - 2, 1);
  const auto outer_left = line_colour(*image, 0, 2, 0, bottom);
  const auto inner_left = line_colour(*image, 1, 2, 1, bottom);
  const auto outer_right = line_colour(*image, right, 2, right, bottom);
  const auto inner_right = line_colour(*image, right - 1, 2, right - 1, bottom);
  ASSERT_TRUE(outer_top && inner_top && outer_left && inner_left && outer_right && inner_right)
      << "a side of the border is not a plain line";
  EXPECT_EQ(*outer_top, *outer_left);
  EXPECT_EQ(*inner_top, *inner_left);
  // Sunken: lit from the top left, so the top and left sides lie in shadow.
  EXPECT_LT(brightness(*outer_top), brightness(*outer_right));
  EXPECT_LT(brightness(*inner_top), brightness(*inner_right));
}

// With no window manager to hand it out, the window takes the focus itself; the pointer is
// parked far from it, so the focus following the pointer would not give it the key.
TEST(Window, KeyTypedAsSoonAsTheWindowHasTheFocusReachesTheProgram) {
  Harness harness;
  ASSERT_TRUE(harness.find_window(kStartTimeout));
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (harness.x().focused_window() != harness.window() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kFocusPoll);
  }
  ASSERT_EQ(harness.x().focused_window(), harness.window()) << "the window never took the focus";
  harness.press_escape();
  EXPECT_TRUE(harness.ends_within(kStartTimeout, Ending::kSuccess)) << "after ESC";
}

}  // namespace
}  // namespace e2e
