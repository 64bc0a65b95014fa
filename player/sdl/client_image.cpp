/*
 * Fills the client area's pixels in the window system's own pixel format. The constructor draws
 * Picture1's edge and background once. It also builds a table that holds, for each byte value,
 * that byte's eight pixels. Each show expands a frame's 1-bit rows through the table into the
 * inner area. ClientImage keeps the picture it last showed, so that the next show rewrites only
 * the bytes that differ, and it returns the changed rows in client-area rows for the caller to
 * bring to the screen.
 */
#include "client_image.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>
#include <utility>

namespace player {
namespace {

constexpr std::size_t kRowBytes = (kFrameWidth + 7) / 8;  // bytes of a frame row
// A row's last byte may hold fewer than eight pixels. For example, a width of 100 gives 13 row
// bytes, and the last of them holds 100 - 96 = 4 pixels.
constexpr std::size_t kPixelsInLastByte = kFrameWidth - (kRowBytes - 1) * 8;

void store_pixel(std::uint8_t* at, std::uint32_t value, PixelFormat format) {
  for (int i = 0; i < format.bytes_per_pixel; ++i) {
    // Little-endian puts the value's lowest byte first and big-endian puts it last. Bits above
    // bytes_per_pixel bytes are dropped.
    const int shift =
        format.byte_order == std::endian::little ? 8 * i : 8 * (format.bytes_per_pixel - 1 - i);
    at[i] = static_cast<std::uint8_t>(value >> shift);
  }
}

// Picture1 without a picture, as far as the client area shows it.
void draw_picture_box(std::uint8_t* top_left, std::ptrdiff_t pitch, PixelFormat format,
                      const PixelOf& pixel_of) {
  // pixel_of is called once per listed colour rather than once per pixel; each pixel then looks
  // its colour up in this list.
  std::array<std::pair<Rgb, std::uint32_t>, kPictureBoxColours.size()> pixels;
  std::ranges::transform(kPictureBoxColours, pixels.begin(),
                         [&](const Rgb& colour) { return std::pair(colour, pixel_of(colour)); });
  for (int y = 0; y < kClientHeight; ++y) {
    std::uint8_t* pixel = top_left + y * pitch;
    for (int x = 0; x < kClientWidth; ++x, pixel += format.bytes_per_pixel) {
      const Rgb colour = picture_box_colour(x, y);
      const auto found = std::ranges::find(pixels, colour, &std::pair<Rgb, std::uint32_t>::first);
      assert(found != pixels.end() && "every colour of the picture box is listed");
      store_pixel(pixel, found->second, format);
    }
  }
}

}  // namespace

ByteExpansion::ByteExpansion(PixelFormat format, std::uint32_t black, std::uint32_t white)
    : bytes_per_pixel_(static_cast<std::size_t>(format.bytes_per_pixel)),
      pixels_(256 * kPixelsPerByte * bytes_per_pixel_) {
  assert(format.bytes_per_pixel >= 1 && format.bytes_per_pixel <= 4 &&
         (format.byte_order == std::endian::little || format.byte_order == std::endian::big) &&
         "pixels of 1 to 4 bytes in either byte order");
  const std::array<std::uint32_t, 2> colours{black, white};
  std::uint8_t* entry = pixels_.data();
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::size_t bit = 0; bit < kPixelsPerByte; ++bit, entry += bytes_per_pixel_) {
      // Bit 7 is the leftmost pixel and a set bit gives white. For example, 0x80 expands to one
      // white pixel followed by seven black ones.
      store_pixel(entry, colours[(byte >> (kPixelsPerByte - 1 - bit)) & 1U], format);
    }
  }
}

std::optional<RowSpan> ByteExpansion::draw(std::uint8_t* top_left, std::ptrdiff_t pitch,
                                           const FramePicture& picture,
                                           const FramePicture* before) const {
  // The copies of a fixed size compile to a few moves each; that is most of the time a
  // frame takes.
  switch (bytes_per_pixel_) {
    // The constructor's assertion limits the size to 1 to 4 bytes, so the default case stands for
    // 4.
    case 1:
      return draw_as<1>(top_left, pitch, picture, before);
    case 2:
      return draw_as<2>(top_left, pitch, picture, before);
    case 3:
      return draw_as<3>(top_left, pitch, picture, before);
    default:
      return draw_as<4>(top_left, pitch, picture, before);
  }
}

template <std::size_t kBytesPerPixel>
std::optional<RowSpan> ByteExpansion::draw_as(std::uint8_t* top_left, std::ptrdiff_t pitch,
                                              const FramePicture& picture,
                                              const FramePicture* before) const {
  constexpr std::size_t kEntryBytes = kPixelsPerByte * kBytesPerPixel;
  constexpr std::size_t kLastEntryBytes = kPixelsInLastByte * kBytesPerPixel;
  std::optional<RowSpan> changed;
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::span<const std::uint8_t> bits = picture.row(y);
    const std::span<const std::uint8_t> old_bits =
        before != nullptr ? before->row(y) : std::span<const std::uint8_t>();
    std::uint8_t* const row = top_left + y * pitch;
    bool row_changed = false;
    for (std::size_t byte = 0; byte < kRowBytes; ++byte) {
      // Bytes are skipped only when there is an earlier picture; otherwise every byte is drawn.
      if (before != nullptr && bits[byte] == old_bits[byte]) {
        continue;
      }
      // Each table entry is kEntryBytes long, so a byte value's entry starts at that value times
      // the entry size.
      const std::uint8_t* const entry = pixels_.data() + bits[byte] * kEntryBytes;
      if (byte + 1 < kRowBytes) {
        std::memcpy(row + byte * kEntryBytes, entry, kEntryBytes);
      } else {
        // Only the pixels that the frame row really has are copied, so nothing to the right of the
        // frame is overwritten.
        std::memcpy(row + byte * kEntryBytes, entry, kLastEntryBytes);
      }
      row_changed = true;
    }
    if (row_changed) {
      // The span keeps the first changed row and moves its end to the latest one. If rows 3 and 10
      // change, it gives {3, 10}, and the unchanged rows between them are included.
      changed = RowSpan{changed ? changed->first : y, y};
    }
  }
  return changed;
}

// The inner pointer skips kPictureBorderWidth rows and columns of Picture1's edge. Black and white
// are converted to pixels only once, here.
ClientImage::ClientImage(std::uint8_t* top_left, std::ptrdiff_t pitch, PixelFormat format,
                         const PixelOf& pixel_of)
    : pitch_(pitch),
      inner_(top_left + kPictureBorderWidth * pitch + kPictureBorderWidth * format.bytes_per_pixel),
      expansion_(format, pixel_of(kFrameBlack), pixel_of(kFrameWhite)) {
  assert(pitch >= static_cast<std::ptrdiff_t>(kClientWidth) * format.bytes_per_pixel &&
         "rows at least as long as the client area is wide");
  // The box is drawn only here; shows write only inside the edge.
  draw_picture_box(top_left, pitch, format, pixel_of);
}

std::optional<RowSpan> ClientImage::show(const Picture& picture) {
  assert(picture && "a picture to show");
  // shown_ is empty before the first show, so the first frame is drawn in full.
  std::optional<RowSpan> changed = expansion_.draw(inner_, pitch_, *picture, shown_.get());
  // Keeping the shared picture gives the next show something to compare against.
  shown_ = picture;
  if (!changed) {
    return std::nullopt;
  }
  // Frame rows become client rows by adding the border width. With a border of 2, frame rows {0,
  // 5} become {2, 7}.
  return RowSpan{changed->first + kPictureBorderWidth, changed->last + kPictureBorderWidth};
}

}  // namespace player
