/*
 * Stands in for the real Platform in tests by replaying scripted events and recording what the
 * player does. The constructor builds one all-white frame bitmap and gives each of the kFrameCount
 * image holders its own FramePicture made from it. pump_events counts pumps and passes the events
 * queued for that pump number to the bound FormEvents handlers, in order. take_picture,
 * show_picture and pump_events each record into their own lists, so tests can check which holders
 * were taken and shown and how many takes or pumps came before each pump or show. bind must be
 * called before the first pump.
 */
#include "fake_platform.h"

#include <cassert>
#include <stdexcept>
#include <string>

namespace player::testing {
namespace {

// Writes the low `size` bytes of value in little-endian order, so 0x00FFFFFF with size 4 gives FF
// FF FF 00. The caller must keep offset + size inside the vector.
void put_le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

// Lays out a 14-byte file header, a 40-byte information header and two 4-byte palette entries.
// Entry 0 stays all zero, which makes it black, and so do the reserved, compression, resolution
// and colour count fields.
std::vector<std::uint8_t> blank_frame_file() {
  std::vector<std::uint8_t> file(kFrameFileSize, 0);
  file[0] = 'B';
  file[1] = 'M';
  put_le(file, 2, kFrameFileSize, 4);
  put_le(file, 10, kPixelRowsOffset, 4);
  put_le(file, 14, 40, 4);  // information header size
  put_le(file, 18, kFrameWidth, 4);
  put_le(file, 22, kFrameHeight, 4);
  put_le(file, 26, 1, 2);  // colour planes
  put_le(file, 28, 1, 2);  // bits per pixel
  put_le(file, 34, kPixelRowsSize, 4);
  put_le(file, 58, 0x00FFFFFF, 4);  // palette entry 1: white
  for (std::size_t row = 0; row < kFrameHeight; ++row) {
    const std::size_t start = kPixelRowsOffset + row * kFrameRowBytes;
    // Every byte but the last carries eight white pixels. With 48-byte rows, bytes 0 to 46 hold
    // pixels 0 to 375.
    for (std::size_t i = 0; i + 1 < kFrameRowBytes; ++i) {
      file[start + i] = 0xFF;
    }
    file[start + kFrameRowBytes - 1] = 0xF0;  // four white pixels, four padding bits
  }
  return file;
}

FakePlatform::FakePlatform() : blank_file_(blank_frame_file()) {
  for (int holder = 1; holder <= kFrameCount; ++holder) {
    holders_.push_back(std::make_shared<const FramePicture>(blank_file_));
  }
}

// Appends rather than replaces, so calling this twice for the same pump keeps both lists in call
// order.
void FakePlatform::queue(int pump, std::vector<FakeEvent> events) {
  auto& queued = script_[pump];
  queued.insert(queued.end(), events.begin(), events.end());
}

void FakePlatform::pump_events() {
  assert(form_ != nullptr && "bind the form before the first pump");
  ++pumps_;
  // Recorded before the script-end check, so the pump that throws ScriptEnded is listed too.
  takes_before_pump_.push_back(static_cast<int>(taken_.size()));
  // end_script_at(n) lets pumps 1 to n-1 deliver their events, and pump n throws without handling
  // any.
  if (pumps_ >= final_pump_) {
    throw ScriptEnded{};
  }
  const auto found = script_.find(pumps_);
  if (found == script_.end()) {
    return;
  }
  // If a handler throws, for example ProgramEnded from end_program, the rest of this pump's events
  // are never delivered.
  for (const FakeEvent& event : found->second) {
    if (std::holds_alternative<Click>(event)) {
      form_->OnPictureClick();
    } else if (std::holds_alternative<DblClick>(event)) {
      form_->OnPictureDblClick();
    } else if (const auto* key = std::get_if<KeyPress>(&event)) {
      form_->OnPictureKeyPress(key->code);
    } else if (const auto* move = std::get_if<MouseMove>(&event)) {
      form_->OnPictureMouseMove(move->button, move->shift, move->x, move->y);
    }
  }
}

void FakePlatform::end_program() {
  // Set before throwing, so a test can read ended() after catching ProgramEnded.
  ended_ = true;
  throw ProgramEnded{};
}

Picture FakePlatform::take_picture(int holder) {
  assert(holder >= 1 && holder <= kFrameCount && "image holders are numbered 1 to 72");
  // Throws before recording, so the failing holder is not in taken().
  if (holder == failing_take_) {
    throw std::runtime_error("image holder " + std::to_string(holder) + " has no picture");
  }
  taken_.push_back(holder);
  return holders_[static_cast<std::size_t>(holder - 1)];
}

bool FakePlatform::show_picture(const Picture& picture) {
  for (int holder = 1; holder <= kFrameCount; ++holder) {
    if (is_holder_picture(picture, holder)) {
      shown_.push_back(holder);
    }
  }
  assert(shown_.size() == pumps_before_show_.size() + 1 && "shown a picture of no holder");
  pumps_before_show_.push_back(pumps_);
  // Reports success while the show count is below first_failing_show_. With fail_shows_from(1),
  // the first show has count 1, and 1 < 1 is false.
  return static_cast<int>(shown_.size()) < first_failing_show_;
}

bool FakePlatform::is_holder_picture(const Picture& picture, int holder) const {
  return picture == holders_[static_cast<std::size_t>(holder - 1)];
}

}  // namespace player::testing
