/*
 * Packs each frame bitmap into a bit vector and matches screen regions against those vectors. The
 * constructor reads every numbered frame file, sets one bit per white pixel row by row and refuses
 * a set with two equal frames. find builds the same kind of vector from a screen region and looks
 * for an identical stored frame. find_part compares only the part of each frame that fits inside
 * the image, so it can return several frames.
 */
#include "frame_set.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "frame_bitmap.h"
#include "frame_file.h"

namespace e2e {
namespace {

constexpr int kBitsPerWord = 64;
constexpr std::size_t kPixelCount =
    static_cast<std::size_t>(player::kFrameWidth) * player::kFrameHeight;
// Rounded up so every pixel has a bit; the spare bits of the last word stay zero in every vector,
// so whole-vector equality compares pixels only.
constexpr std::size_t kWordCount = (kPixelCount + kBitsPerWord - 1) / kBitsPerWord;

void set_bit(std::vector<std::uint64_t>& bits, std::size_t index) {
  bits[index / kBitsPerWord] |= std::uint64_t{1} << (index % kBitsPerWord);
}

bool bit(const std::vector<std::uint64_t>& bits, std::size_t index) {
  return (bits[index / kBitsPerWord] >> (index % kBitsPerWord) & 1U) != 0;
}

}  // namespace

FrameSet::FrameSet(const std::filesystem::path& folder) {
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const std::filesystem::path path = player::frame_file_path(folder, number);
    if (const auto fault = player::frame_file_fault(path)) {
      throw std::runtime_error(*fault);
    }
    const auto file = player::read_file(path);
    const player::FramePicture picture(*file);
    Bits bits(kWordCount, 0);
    std::size_t index = 0;
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = 0; x < player::kFrameWidth; ++x, ++index) {
        if (picture.is_white(x, y)) {
          set_bit(bits, index);
        }
      }
    }
    // Rejecting equal frames here means find's first match is the only match.
    for (std::size_t earlier = 0; earlier < frames_.size(); ++earlier) {
      if (frames_[earlier] == bits) {
        throw std::runtime_error("frames " + std::to_string(earlier + 1) + " and " +
                                 std::to_string(number) +
                                 " are equal, so the screen cannot tell them apart");
      }
    }
    frames_.push_back(std::move(bits));
  }
}

std::optional<int> FrameSet::find(const ScreenImage& image, int left, int top) const {
  // The whole frame must lie inside the image; a frame cut off at an edge is left to find_part.
  if (left + player::kFrameWidth > image.width || top + player::kFrameHeight > image.height) {
    return std::nullopt;
  }
  Bits bits(kWordCount, 0);
  std::size_t index = 0;
  for (int y = 0; y < player::kFrameHeight; ++y) {
    for (int x = 0; x < player::kFrameWidth; ++x, ++index) {
      const std::uint32_t pixel = image.at(left + x, top + y);
      if (pixel == kWhite) {
        set_bit(bits, index);
      } else if (pixel != kBlack) {
        return std::nullopt;
      }
    }
  }
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (frames_[i] == bits) {
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

std::vector<int> FrameSet::find_part(const ScreenImage& image, int left, int top) const {
  // Clipped to what the image holds; an image 200 wide with left 2 compares at most 198 columns.
  const int width = std::min(player::kFrameWidth, image.width - left);
  const int height = std::min(player::kFrameHeight, image.height - top);
  std::vector<int> found;
  if (width <= 0 || height <= 0) {
    return found;
  }
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
      for (int x = 0; x < width && same; ++x) {
        // Uses the full frame width, because the stored bits run along whole frame rows even when
        // fewer columns are compared.
        const std::size_t index =
            static_cast<std::size_t>(y) * player::kFrameWidth + static_cast<std::size_t>(x);
        same = image.at(left + x, top + y) == (bit(frames_[i], index) ? kWhite : kBlack);
      }
    }
    if (same) {
      found.push_back(static_cast<int>(i) + 1);
    }
  }
  return found;
}

}  // namespace e2e
