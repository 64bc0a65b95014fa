/*
 * Checks a byte sequence against the frame bitmap format and gives a picture view over a valid
 * one. frame_bitmap_fault checks the length first, then each fixed header field through read_le,
 * then every row's padding bits, and reports only the first fault it finds. FramePicture keeps a
 * span over the 14400 pixel-row bytes of a file that must outlive it, and turns a row counted from
 * the top into the bottom-first order the file stores.
 */
#include "frame_bitmap.h"

#include <array>
#include <cassert>

namespace player {
namespace {

// Builds the value from the highest byte down, so the width field's bytes 0x7C, 0x01, 0, 0 give
// 0x17C, which is 380.
std::uint32_t read_le(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
  }
  return value;
}

enum class Sign { kUnsigned, kSigned };

// One fixed field of the first 62 bytes.
struct HeaderField {
  std::size_t offset;  // bytes from the start of the file
  int size;            // bytes, 1 to 4
  const char* name;
  std::uint32_t value;          // as an unsigned little-endian number
  // Only changes how a wrong value is printed; the comparison always uses the unsigned bits.
  Sign sign = Sign::kUnsigned;  // how the format reads the field
};

constexpr std::array<HeaderField, 25> kHeaderFields{{
    {0, 1, "signature (first letter)", 'B'},
    {1, 1, "signature (second letter)", 'M'},
    {2, 4, "file size", 14462},
    {6, 2, "first reserved field", 0},
    {8, 2, "second reserved field", 0},
    {10, 4, "offset of the pixel rows", 62},
    {14, 4, "size of the information header", 40},
    {18, 4, "width", 380, Sign::kSigned},
    {22, 4, "height", 300, Sign::kSigned},
    {26, 2, "colour planes", 1},
    {28, 2, "bits per pixel", 1},
    {30, 4, "compression", 0},
    {34, 4, "size of the pixel rows", 14400},
    {38, 4, "horizontal resolution", 0, Sign::kSigned},
    {42, 4, "vertical resolution", 0, Sign::kSigned},
    {46, 4, "colours used", 0},
    {50, 4, "important colours", 0},
    {54, 1, "palette entry 0 blue", 0},
    {55, 1, "palette entry 0 green", 0},
    {56, 1, "palette entry 0 red", 0},
    {57, 1, "palette entry 0 reserved", 0},
    {58, 1, "palette entry 1 blue", 255},
    {59, 1, "palette entry 1 green", 255},
    {60, 1, "palette entry 1 red", 255},
    {61, 1, "palette entry 1 reserved", 0},
}};

// The 380 pixels end in the upper four bits of a row's last byte; the lower four pad.
constexpr std::uint8_t kPaddingBits = 0x0F;

}  // namespace

std::optional<std::string> frame_bitmap_fault(std::span<const std::uint8_t> file) {
  // The length is checked first so that every later read at a fixed offset stays inside the file.
  if (file.size() != kFrameFileSize) {
    return "length is " + std::to_string(file.size()) + " bytes, not " +
           std::to_string(kFrameFileSize);
  }
  for (const HeaderField& field : kHeaderFields) {
    const std::uint32_t found = read_le(file, field.offset, field.size);
    if (found != field.value) {
      const std::string shown = field.sign == Sign::kSigned
                                    ? std::to_string(static_cast<std::int32_t>(found))
                                    : std::to_string(found);
      return std::string(field.name) + " at byte " + std::to_string(field.offset) + " is " + shown +
             ", not " + std::to_string(field.value);
    }
  }
  // Stored row 0 is the bottom row, so its padding byte is 62 + 48 - 1 = 109, and a fault there is
  // reported as row 299 from the top.
  for (int stored_row = 0; stored_row < kFrameHeight; ++stored_row) {
    const std::size_t last_byte =
        kPixelRowsOffset + static_cast<std::size_t>(stored_row + 1) * kFrameRowBytes - 1;
    if ((file[last_byte] & kPaddingBits) != 0) {
      return "padding bits of pixel row " + std::to_string(kFrameHeight - 1 - stored_row) +
             " (from the top) are not 0";
    }
  }
  return std::nullopt;
}

FramePicture::FramePicture(std::span<const std::uint8_t> file)
    : pixel_rows_(file.subspan(kPixelRowsOffset, kPixelRowsSize)) {
  assert(!frame_bitmap_fault(file) && "FramePicture needs a valid frame bitmap");
}

std::span<const std::uint8_t> FramePicture::row(int y) const {
  assert(y >= 0 && y < kFrameHeight && "row outside the frame");
  // y = 0 takes stored row 299, at byte 299 x 48 = 14352 of the pixel rows.
  return pixel_rows_.subspan(static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameRowBytes,
                             kFrameRowBytes);
}

bool FramePicture::is_white(int x, int y) const {
  assert(x >= 0 && x < kFrameWidth && "column outside the frame");
  // x = 9 reads byte 1 shifted right by 6, the second bit from the top.
  return (row(y)[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace player
