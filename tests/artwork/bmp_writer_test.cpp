// The writer's files read back as frame bitmaps with the pixels where they were drawn.
#include <gtest/gtest.h>

#include "bmp_writer.h"
#include "frame_bitmap.h"

namespace {

TEST(BmpWriter, PixelsReadBackWhereTheyWereSet) {
  // Corners and edges catch a flipped row order, a wrong bit order and the row padding.
  const std::vector<artwork::Pixel> black{{0, 0}, {379, 0}, {0, 299},  {379, 299},
                                          {8, 1}, {7, 2},   {190, 150}};
  artwork::Canvas canvas;
  for (const artwork::Pixel& pixel : black) {
    canvas.set_black(pixel);
  }
  const std::vector<std::uint8_t> file = artwork::encode_frame_bitmap(canvas);
  ASSERT_FALSE(player::frame_bitmap_fault(file)) << *player::frame_bitmap_fault(file);

  const player::FramePicture picture(file);
  int black_count = 0;
  for (int y = 0; y < player::kFrameHeight; ++y) {
    for (int x = 0; x < player::kFrameWidth; ++x) {
      black_count += picture.is_white(x, y) ? 0 : 1;
    }
  }
  EXPECT_EQ(black_count, static_cast<int>(black.size()));
  for (const artwork::Pixel& pixel : black) {
    EXPECT_FALSE(picture.is_white(pixel.x, pixel.y)) << pixel.x << ", " << pixel.y;
  }
}

TEST(BmpWriter, AllWhiteCanvasHasOnlyPaletteOneBits) {
  const std::vector<std::uint8_t> file = artwork::encode_frame_bitmap(artwork::Canvas());
  ASSERT_FALSE(player::frame_bitmap_fault(file));
  for (std::size_t row = 0; row < 300; ++row) {
    const std::size_t start = player::kPixelRowsOffset + row * 48;
    for (std::size_t i = 0; i < 47; ++i) {
      ASSERT_EQ(file[start + i], 0xFF) << "row " << row << ", byte " << i;
    }
    ASSERT_EQ(file[start + 47], 0xF0) << "row " << row << ": four white pixels, then padding";
  }
}

}  // namespace
