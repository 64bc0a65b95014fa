// The frame bitmap check that the build runs over frames/, on damaged copies of a
// valid frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "frame_bitmap.h"
#include "frame_file.h"

namespace player::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One way of breaking a valid frame: a label for the trace, the change to make, and a piece of
// text the fault must contain.
struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  const char* message;  // must appear in the fault
};

void set_byte(Bytes& file, std::size_t offset, std::uint8_t value) {
  file[offset] = value;
}

// Stores the two's complement bits little-endian, so -1 becomes FF FF FF FF.
void set_int32(Bytes& file, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    file[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// Each entry changes one field of a fresh blank frame, mostly by overwriting a single byte of it.
// The short and long files are one byte off the valid length of 14462 bytes. Pixel rows start at
// byte 62 and the bottom row is stored first, so 62 + 47 is the last byte of the bottom row and
// 14461 is the last byte of the top row. In both, 0xF1 or 0xF8 sets a padding bit after the four
// white pixels.
const Damage kDamages[] = {
    {"signature", [](Bytes& f) { set_byte(f, 1, 'A'); }, "signature"},
    {"file size", [](Bytes& f) { set_byte(f, 2, 0x7F); }, "file size"},
    {"first reserved", [](Bytes& f) { set_byte(f, 6, 1); }, "first reserved"},
    {"second reserved", [](Bytes& f) { set_byte(f, 9, 1); }, "second reserved"},
    {"pixel offset", [](Bytes& f) { set_byte(f, 10, 54); }, "offset of the pixel rows"},
    {"info header size", [](Bytes& f) { set_byte(f, 14, 108); }, "size of the information header"},
    {"width", [](Bytes& f) { set_byte(f, 18, 0x7D); }, "width"},
    {"negative width", [](Bytes& f) { set_int32(f, 18, -380); }, "width at byte 18 is -380,"},
    {"negative height", [](Bytes& f) { set_int32(f, 22, -300); }, "height at byte 22 is -300,"},
    {"negative resolution", [](Bytes& f) { set_int32(f, 42, -1); },
     "vertical resolution at byte 42 is -1,"},
    {"colour planes", [](Bytes& f) { set_byte(f, 26, 2); }, "colour planes"},
    {"bits per pixel", [](Bytes& f) { set_byte(f, 28, 8); }, "bits per pixel"},
    {"compression", [](Bytes& f) { set_byte(f, 30, 1); }, "compression"},
    {"pixel rows size", [](Bytes& f) { set_byte(f, 34, 0); }, "size of the pixel rows"},
    {"horizontal resolution", [](Bytes& f) { set_byte(f, 38, 0x13); }, "horizontal resolution"},
    {"vertical resolution", [](Bytes& f) { set_byte(f, 45, 1); }, "vertical resolution"},
    {"colours used", [](Bytes& f) { set_byte(f, 46, 2); }, "colours used"},
    {"important colours", [](Bytes& f) { set_byte(f, 50, 2); }, "important colours"},
    {"palette black", [](Bytes& f) { set_byte(f, 56, 1); }, "palette entry 0 red"},
    {"palette black reserved", [](Bytes& f) { set_byte(f, 57, 1); }, "palette entry 0 reserved"},
    {"palette white", [](Bytes& f) { set_byte(f, 59, 254); }, "palette entry 1 green"},
    {"palette white reserved", [](Bytes& f) { set_byte(f, 61, 255); }, "palette entry 1 reserved"},
    {"short file", [](Bytes& f) { f.resize(14461); }, "length is 14461 bytes"},
    {"long file", [](Bytes& f) { f.push_back(0); }, "length is 14463 bytes"},
    {"empty file", [](Bytes& f) { f.clear(); }, "length is 0 bytes"},
    {"padding of the bottom row", [](Bytes& f) { set_byte(f, 62 + 47, 0xF1); },
     "padding bits of pixel row 299"},
    {"padding of the top row", [](Bytes& f) { set_byte(f, 14461, 0xF8); },
     "padding bits of pixel row 0"},
};

TEST(FrameBitmapTest, AValidFrameHasNoFault) {
  // The undamaged frame is the baseline, showing that the faults below come from the damage and
  // not from the blank file.
  EXPECT_EQ(frame_bitmap_fault(blank_frame_file()), std::nullopt);
}

TEST(FrameBitmapTest, EachDamageIsRejectedNamingTheField) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    // A new copy for each case, so damages never add up.
    Bytes file = blank_frame_file();
    damage.apply(file);
    const auto fault = frame_bitmap_fault(file);
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find(damage.message), std::string::npos) << *fault;
  }
}

TEST(FrameBitmapTest, TheFileCheckNamesTheFile) {
  // Named after the run's random seed, so separate runs with different seeds use separate folders.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("frame_bitmap_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  // The frame number is written with two digits in the file name, as the frame07.bmp check below
  // confirms.
  const std::filesystem::path valid = frame_file_path(folder, 7);
  const std::filesystem::path damaged = frame_file_path(folder, 8);
  Bytes file = blank_frame_file();
  std::ofstream(valid, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Byte 28 holds the bits per pixel; 4 replaces the valid 1.
  file[28] = 4;
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  EXPECT_EQ(valid.filename(), "frame07.bmp");
  EXPECT_EQ(frame_file_fault(valid), std::nullopt);
  const auto bad = frame_file_fault(damaged);
  ASSERT_TRUE(bad.has_value());
  EXPECT_NE(bad->find("frame08.bmp"), std::string::npos) << *bad;
  EXPECT_NE(bad->find("bits per pixel"), std::string::npos) << *bad;
  // Frame 9 is never written, so the check must report a file it cannot read.
  const auto missing = frame_file_fault(frame_file_path(folder, 9));
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("frame09.bmp: cannot be read"), std::string::npos) << *missing;
  std::filesystem::remove_all(folder);
}

TEST(FrameBitmapTest, ThePictureReadsRowsTopDownAndBitsLeftToRight) {
  Bytes file = blank_frame_file();
  // The top row is stored last; its first pixel is the top bit of its first byte.
  file[kFrameFileSize - kFrameRowBytes] = 0x7F;
  // The bottom row is stored first; pixel 379 is bit 4 of its 48th byte.
  file[kPixelRowsOffset + 47] = 0xE0;
  const FramePicture picture(file);
  EXPECT_FALSE(picture.is_white(0, 0));
  EXPECT_TRUE(picture.is_white(1, 0));
  EXPECT_FALSE(picture.is_white(379, 299));
  EXPECT_TRUE(picture.is_white(378, 299));
  EXPECT_TRUE(picture.is_white(0, 299));
  // The row includes its padding: 380 pixels take 47.5 bytes, and the row is 48 bytes.
  EXPECT_EQ(picture.row(0).size(), 48u);
}

}  // namespace
}  // namespace player::testing
