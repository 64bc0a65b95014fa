// The client area drawn in every pixel format a window system may store: Picture1's edge
// and background, each frame pixel inside the edge, nothing outside the client area, and
// only the rows that changed from one frame to the next.
#include "client_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"

namespace player {

void PrintTo(const RowSpan& rows, std::ostream* out) {
  *out << "rows " << rows.first << " to " << rows.last;
}

void PrintTo(const PixelFormat& format, std::ostream* out) {
  *out << format.bytes_per_pixel << " bytes per pixel, "
       << (format.byte_order == std::endian::little ? "little" : "big") << "-endian";
}

namespace {

// Fill byte for the whole buffer, so any byte the image did not write, padding included, still
// reads kUntouched afterwards.
constexpr std::uint8_t kUntouched = 0x5A;   // fills the memory beyond the client area's rows
// Makes the pitch wider than a row of pixels, so a row drawn too wide, or an address computed from
// the width instead of the pitch, lands in bytes that padding_untouched checks.
constexpr std::ptrdiff_t kRowPadding = 12;  // bytes past each row's last pixel

// A frame bitmap file with the picture that views it.
struct FrameFile {
  // Members are initialised in declaration order, so picture is built from bytes after the file
  // has been moved in; the picture views that vector, which is why both live in one shared object.
  explicit FrameFile(std::vector<std::uint8_t> file) : bytes(std::move(file)), picture(bytes) {}
  std::vector<std::uint8_t> bytes;
  FramePicture picture;
};

// A frame with black pixels at the given places.
Picture frame_with_black(const std::vector<std::pair<int, int>>& pixels) {
  std::vector<std::uint8_t> file = testing::blank_frame_file();
  for (const auto& [x, y] : pixels) {
    // Bitmap rows are stored bottom-up with eight pixels per byte, most significant bit first; x
    // 379, y 0 gives the last stored row, byte 47 and mask 0x80 >> 3 = 0x10, and clearing that bit
    // turns the blank file's pixel black.
    const std::size_t byte = kPixelRowsOffset +
                             static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameRowBytes +
                             static_cast<std::size_t>(x / 8);
    file[byte] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  }
  // The Picture shares ownership of the file, so the FramePicture it points at stays valid for as
  // long as the Picture is held.
  const auto owner = std::make_shared<const FrameFile>(std::move(file));
  return Picture(owner, &owner->picture);
}

// Every colour the client area shows gets a pixel value whose bytes all differ, so that a
// byte in the wrong place shows.
constexpr std::array<Rgb, 6> kColours{kFrameBlack,  kFrameWhite,  kBackground,
                                      kOuterShadow, kInnerShadow, kInnerLight};
// kOuterLight has no entry of its own in kColours; the assertion keeps it equal to kFrameWhite,
// which has one.
static_assert(kOuterLight == kFrameWhite, "the lit outer edge is white");

std::uint32_t pixel_value(const Rgb& colour, int bytes_per_pixel) {
  // Position in kColours plus one, so the first colour gets 1 and kBackground, the third, gets 3.
  const auto index =
      static_cast<std::uint32_t>(std::ranges::find(kColours, colour) - kColours.begin()) + 1;
  // Each byte adds a different multiple of 0x10 to the index, so index 3 gives 0x33231303.
  const std::uint32_t value =
      index | (index + 0x10) << 8 | (index + 0x20) << 16 | (index + 0x30) << 24;
  // Narrower formats keep only the low bytes: index 3 at 2 bytes is 0x1303, at 3 bytes 0x231303.
  return bytes_per_pixel == 4 ? value : value & ((1U << (8 * bytes_per_pixel)) - 1);
}

// Client-area memory in one format, with padding after each row.
class Memory {
 public:
  explicit Memory(PixelFormat format)
      : format_(format),
        pitch_(kClientWidth * format.bytes_per_pixel + kRowPadding),
        bytes_(static_cast<std::size_t>(pitch_) * kClientHeight, kUntouched) {}

  ClientImage image() {
    // The colour callback captures this Memory, so the returned image must not be used once the
    // Memory is gone.
    return ClientImage(bytes_.data(), pitch_, format_, [this](const Rgb& colour) {
      return pixel_value(colour, format_.bytes_per_pixel);
    });
  }

  std::uint32_t pixel(int x, int y) const {
    // Rows are addressed by pitch_, not by the row width, so each row's padding is stepped over.
    const std::uint8_t* at = bytes_.data() + y * pitch_ + x * format_.bytes_per_pixel;
    std::uint32_t value = 0;
    for (int i = 0; i < format_.bytes_per_pixel; ++i) {
      // Big-endian takes the first stored byte as the most significant and little-endian the last;
      // stored bytes 03 13 23 read little-endian as 0x231303, which is pixel_value for index 3 at
      // 3 bytes.
      const int byte = format_.byte_order == std::endian::big ? i : format_.bytes_per_pixel - 1 - i;
      value = value << 8 | at[byte];
    }
    return value;
  }

  bool padding_untouched() const {
    for (int y = 0; y < kClientHeight; ++y) {
      // The first padding byte of row y, just past its last pixel.
      const auto row_end = bytes_.begin() + y * pitch_ + kClientWidth * format_.bytes_per_pixel;
      if (!std::all_of(row_end, row_end + kRowPadding, [](auto b) { return b == kUntouched; })) {
        return false;
      }
    }
    return true;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  PixelFormat format_;
  std::ptrdiff_t pitch_;
  std::vector<std::uint8_t> bytes_;
};

struct FormatCase {
  const char* name;
  PixelFormat format;
};

void PrintTo(const FormatCase& format_case, std::ostream* out) {
  *out << format_case.name;
}

class ClientImageTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ClientImageTest, DrawsTheEdgeTheBackgroundAndEveryFramePixelAndNothingElse) {
  const PixelFormat format = GetParam().format;
  const Picture picture =
      frame_with_black({{0, 0}, {7, 0}, {8, 0}, {379, 0}, {200, 150}, {376, 299}, {379, 299}});
  Memory memory(format);
  ClientImage image = memory.image();
  // A first show reports every row the frame covers, from the row below the top edge to the client
  // area's last row.
  EXPECT_EQ(image.show(picture), (RowSpan{kPictureBorderWidth, kClientHeight - 1}));

  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      // in_frame has no bound below, so the frame is expected to fill every row under the top edge
      // down to the last client row.
      const bool in_frame = x >= kPictureBorderWidth && x < kPictureBorderWidth + kFrameWidth &&
                            y >= kPictureBorderWidth;
      const Rgb colour = !in_frame ? picture_box_colour(x, y)
                         : picture->is_white(x - kPictureBorderWidth, y - kPictureBorderWidth)
                             ? kFrameWhite
                             : kFrameBlack;
      ASSERT_EQ(memory.pixel(x, y), pixel_value(colour, format.bytes_per_pixel))
          << "at " << x << ", " << y;
    }
  }
  // With an edge 2 pixels wide, client (2,2) is frame pixel (0,0) and (381,301) is frame pixel
  // (379,299), both set black above.
  EXPECT_EQ(memory.pixel(2, 2), pixel_value(kFrameBlack, format.bytes_per_pixel));
  EXPECT_EQ(memory.pixel(381, 301), pixel_value(kFrameBlack, format.bytes_per_pixel));
  // Frame pixel (378,299), left white between the black pixels at 376 and 379.
  EXPECT_EQ(memory.pixel(380, 301), pixel_value(kFrameWhite, format.bytes_per_pixel));
  EXPECT_TRUE(memory.padding_untouched()) << "a row was drawn past the client area";
}

TEST_P(ClientImageTest, ANewFrameRedrawsOnlyTheRowsThatChanged) {
  const PixelFormat format = GetParam().format;
  const Picture before = frame_with_black({{10, 20}, {100, 40}});
  // Against before, frame row 40 changes as its black pixel moves from x 100 to 101 and row 230
  // gains one; row 20 is the same in both.
  const Picture after = frame_with_black({{10, 20}, {101, 40}, {379, 230}});

  Memory whole(format);
  ClientImage whole_image = whole.image();
  whole_image.show(after);

  Memory changed(format);
  ClientImage changed_image = changed.image();
  changed_image.show(before);
  // The span is in client rows and runs from the first to the last changed row, so the unchanged
  // rows between them are inside it and row 20 is outside.
  EXPECT_EQ(changed_image.show(after),
            (RowSpan{40 + kPictureBorderWidth, 230 + kPictureBorderWidth}));
  // Drawing only the changes must leave the same bytes, padding included, as drawing the new frame
  // whole.
  EXPECT_EQ(changed.bytes(), whole.bytes());
  EXPECT_EQ(changed_image.show(after), std::nullopt) << "the same frame again changes nothing";
}

// Both tests run in each format; one byte per pixel appears once, since byte order cannot matter
// for it, and the case name becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    PixelFormats, ClientImageTest,
    ::testing::Values(FormatCase{"Bytes1", {1, std::endian::little}},
                      FormatCase{"Bytes2LittleEndian", {2, std::endian::little}},
                      FormatCase{"Bytes2BigEndian", {2, std::endian::big}},
                      FormatCase{"Bytes3LittleEndian", {3, std::endian::little}},
                      FormatCase{"Bytes3BigEndian", {3, std::endian::big}},
                      FormatCase{"Bytes4LittleEndian", {4, std::endian::little}},
                      FormatCase{"Bytes4BigEndian", {4, std::endian::big}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player
