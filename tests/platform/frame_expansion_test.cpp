// Expanding a frame's 1-bit rows into 32-bit pixels, whole or only where it changed.
#include "frame_expansion.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"

namespace player {
namespace {

// Three distinct values, so a pixel drawn in the wrong colour, or not drawn at all, shows.
constexpr std::uint32_t kBlack = 0x11;
constexpr std::uint32_t kWhite = 0xEE;
constexpr std::uint32_t kUntouched = 0x55;

// A frame bitmap with black pixels at the given places.
std::vector<std::uint8_t> frame_with_black(const std::vector<std::pair<int, int>>& pixels) {
  std::vector<std::uint8_t> file = testing::blank_frame_file();
  for (const auto& [x, y] : pixels) {
    // Bottom-up rows, most significant bit first: x 8, y 0 is byte 1 of the last stored row with
    // mask 0x80.
    const std::size_t byte = kPixelRowsOffset +
                             static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameRowBytes +
                             static_cast<std::size_t>(x / 8);
    file[byte] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  }
  return file;
}

// A client area filled with kUntouched.
struct Client {
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(kClientWidth * kClientHeight, kUntouched);
  // Four bytes per pixel and no padding, so the pitch is kClientWidth * 4.
  PixelArea area() { return {reinterpret_cast<std::uint8_t*>(pixels.data()), kClientWidth * 4}; }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * kClientWidth + x)];
  }
};

TEST(FrameExpansionTest, DrawsEveryFramePixelInsideTheEdgeAndNothingElse) {
  const auto file = frame_with_black({{0, 0}, {7, 0}, {8, 0}, {379, 0}, {200, 150}, {379, 299}});
  const FramePicture picture(file);
  Client client;
  // draw gets only the inner area, which the loop below expects to begin 2 pixels in from the left
  // and top.
  ByteExpansion(kBlack, kWhite).draw(client.area().inner(), picture);
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      // Pixels left of, right of or above the inner area must keep kUntouched.
      const bool inner = x >= 2 && x < 2 + kFrameWidth && y >= 2;
      const std::uint32_t expected = !inner                           ? kUntouched
                                     : picture.is_white(x - 2, y - 2) ? kWhite
                                                                      : kBlack;
      ASSERT_EQ(client.at(x, y), expected) << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(client.at(2, 2), kBlack);
  EXPECT_EQ(client.at(381, 301), kBlack);
  EXPECT_EQ(client.at(380, 301), kWhite);
}

TEST(FrameExpansionTest, DrawingOnlyTheChangesGivesTheSamePixelsAndTheRowsThatChanged) {
  const auto before_file = frame_with_black({{10, 20}, {100, 40}});
  const auto after_file = frame_with_black({{10, 20}, {101, 40}, {379, 230}});
  const FramePicture before(before_file);
  const FramePicture after(after_file);
  const ByteExpansion expansion(kBlack, kWhite);

  Client whole;
  expansion.draw(whole.area().inner(), after);
  Client changed;
  expansion.draw(changed.area().inner(), before);
  // Unlike ClientImage::show, the span is in frame rows: 40 to 230, with the unchanged row 20
  // outside it and the rows between inside.
  EXPECT_EQ(expansion.draw_changes(changed.area().inner(), after, before), (RowSpan{40, 230}));
  EXPECT_EQ(changed.pixels, whole.pixels);
  // Identical frames give no span.
  EXPECT_EQ(expansion.draw_changes(changed.area().inner(), after, after), std::nullopt);
}

}  // namespace
}  // namespace player
