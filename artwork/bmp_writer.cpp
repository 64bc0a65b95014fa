#include "bmp_writer.h"

#include <cassert>

#include "frame_bitmap.h"

namespace artwork {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // bytes
constexpr std::uint32_t kInfoHeaderSize = 40;  // bytes
constexpr std::uint32_t kPaletteSize = 8;      // bytes: two entries of blue, green, red, reserved
constexpr std::uint8_t kBlackIndex = 0;
constexpr std::uint8_t kWhiteIndex = 1;

void put_u8(std::vector<std::uint8_t>& out, std::uint8_t value) {
  out.push_back(value);
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
}

void put_s32(std::vector<std::uint8_t>& out, std::int32_t value) {
  put_u32(out, static_cast<std::uint32_t>(value));
}

}  // namespace

std::vector<std::uint8_t> encode_frame_bitmap(const Canvas& canvas) {
  const auto width = static_cast<std::int32_t>(player::kFrameWidth);
  const auto height = static_cast<std::int32_t>(player::kFrameHeight);
  const auto row_bytes = static_cast<std::uint32_t>(player::kFrameRowBytes);
  const std::uint32_t pixel_rows_offset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
  const std::uint32_t pixel_rows_size = row_bytes * static_cast<std::uint32_t>(height);
  const std::uint32_t file_size = pixel_rows_offset + pixel_rows_size;

  std::vector<std::uint8_t> out;
  out.reserve(file_size);

  // File header.
  put_u8(out, 'B');  // signature
  put_u8(out, 'M');
  put_u32(out, file_size);
  put_u16(out, 0);  // reserved
  put_u16(out, 0);  // reserved
  put_u32(out, pixel_rows_offset);

  // Information header.
  put_u32(out, kInfoHeaderSize);
  put_s32(out, width);
  put_s32(out, height);  // positive: the bottom row is stored first
  put_u16(out, 1);       // colour planes
  put_u16(out, 1);       // bits per pixel
  put_u32(out, 0);       // compression: none
  put_u32(out, pixel_rows_size);
  put_s32(out, 0);  // horizontal resolution, pixels per metre: unspecified
  put_s32(out, 0);  // vertical resolution, pixels per metre: unspecified
  put_u32(out, 0);  // colours used: 0 means all that the bit depth allows
  put_u32(out, 0);  // important colours: 0 means all

  // Palette: blue, green, red, reserved.
  for (std::uint8_t channel : {0, 0, 0, 0}) {  // index 0: black
    put_u8(out, channel);
  }
  for (std::uint8_t channel : {255, 255, 255, 0}) {  // index 1: white
    put_u8(out, channel);
  }

  // Pixel rows, bottom row first, the leftmost pixel in the top bit; the padding stays 0.
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(row_bytes, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = canvas.is_black({x, y}) ? kBlackIndex : kWhiteIndex;
      row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(index << (7 - x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  assert(out.size() == file_size && "frame bitmap size");
  return out;
}

}  // namespace artwork
