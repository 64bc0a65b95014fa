/*
 * Reads a binary PPM picture into a ScreenImage. HeaderReader walks the header as words separated
 * by white space, skipping '#' comments that run to the line end. parse_ppm takes four words in
 * order: the "P6" magic, the width, the height and a maximum sample that must be 255. It then
 * requires exactly width × height × 3 pixel bytes after the header and packs each red, green and
 * blue triple into one value.
 */
#include "ppm_image.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace e2e {
namespace {

constexpr int kMaximumSample = 255;  // one byte per sample
constexpr std::size_t kBytesPerPixel = 3;

// The header's fields: words between white space, with comments from '#' to the line end.
class HeaderReader {
 public:
  explicit HeaderReader(std::string_view file) : file_(file) {}

  std::string_view word() {
    skip_space_and_comments();
    const std::size_t start = at_;
    // The word ends at the next white space or at the end of the file, so a truncated header gives
    // an empty or short word rather than reading past the view.
    while (at_ < file_.size() && std::isspace(static_cast<unsigned char>(file_[at_])) == 0) {
      ++at_;
    }
    return file_.substr(start, at_ - start);
  }

  int number() {
    const std::string_view text = word();
    // Only plain digits pass, so a sign, an empty word or a non-digit throws. The six-digit cap
    // keeps values at or below 999999, which std::stoi can always hold in an int.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
      throw std::runtime_error("the PPM header has \"" + std::string(text) +
                               "\" where a number belongs");
    }
    return std::stoi(std::string(text));
  }

  // The single white-space character that ends the header, then the pixels.
  std::string_view pixels() {
    // at_ rests on the first white space after the maximum-sample word, and exactly that one byte
    // is skipped. Pixel bytes that happen to be white-space values must stay part of the pixels.
    if (at_ >= file_.size() || std::isspace(static_cast<unsigned char>(file_[at_])) == 0) {
      throw std::runtime_error("the PPM header does not end in white space");
    }
    return file_.substr(at_ + 1);
  }

 private:
  void skip_space_and_comments() {
    while (at_ < file_.size()) {
      if (file_[at_] == '#') {
        while (at_ < file_.size() && file_[at_] != '\n') {
          ++at_;
        }
      } else if (std::isspace(static_cast<unsigned char>(file_[at_])) != 0) {
        ++at_;
      } else {
        return;
      }
    }
  }

  std::string_view file_;
  std::size_t at_ = 0;
};

}  // namespace

ScreenImage parse_ppm(std::string_view file) {
  HeaderReader header(file);
  if (header.word() != "P6") {
    throw std::runtime_error("not a binary PPM picture");
  }
  ScreenImage image;
  image.width = header.number();
  image.height = header.number();
  if (header.number() != kMaximumSample) {
    throw std::runtime_error("the PPM picture does not have 8-bit samples");
  }
  const std::string_view pixels = header.pixels();
  // Multiplying in size_t avoids int overflow: 1920 × 1080 gives 2073600 pixels and 6220800
  // expected bytes.
  const std::size_t count =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (pixels.size() != count * kBytesPerPixel) {
    throw std::runtime_error("the PPM picture has " + std::to_string(pixels.size()) +
                             " bytes of pixels, not " + std::to_string(count * kBytesPerPixel));
  }
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = [&](std::size_t channel) {
      return static_cast<std::uint32_t>(
          static_cast<unsigned char>(pixels[i * kBytesPerPixel + channel]));
    };
    // Red goes into the high byte, so the bytes 0x12 0x34 0x56 become 0x123456.
    image.pixels[i] = sample(0) << 16 | sample(1) << 8 | sample(2);
  }
  return image;
}

}  // namespace e2e
