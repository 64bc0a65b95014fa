// Draws the 72 frame bitmaps of the frame set.
//
//   draw_frames FONT.jhf OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bmp_writer.h"
#include "font.h"
#include "frame.h"
#include "frame_bitmap.h"
#include "frame_file.h"
#include "lettering.h"

// Exit codes are 2 for wrong arguments, 1 when loading the font, creating the folder or writing a
// file fails, and 0 once every frame is written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: draw_frames FONT.jhf OUTPUT_FOLDER\n";
    return 2;
  }
  std::string font_error;
  // A failed load is detected by an empty font, with the reason left in font_error.
  const artwork::StrokeFont font = artwork::StrokeFont::load(argv[1], font_error);
  if (font.empty()) {
    std::cerr << "draw_frames: " << font_error << "\n";
    return 1;
  }
  const std::filesystem::path output = argv[2];
  std::error_code error;
  // The error_code overload reports failure instead of throwing. A folder that already exists is
  // not an error.
  std::filesystem::create_directories(output, error);
  if (error) {
    std::cerr << "draw_frames: cannot create " << output.string() << ": " << error.message()
              << "\n";
    return 1;
  }
  // One typesetter serves every frame, so each text is set only once.
  const artwork::Typesetter typesetter(font);
  for (int lift_setting = 0; lift_setting < player::kLiftSettings; ++lift_setting) {
    for (int step = 0; step < player::kStepsPerTurn; ++step) {
      const auto bytes =
          artwork::encode_frame_bitmap(artwork::draw_frame(typesetter, lift_setting, step));
      // Files are numbered from 1 with the lift setting outermost, so setting 0 at step 0 is file
      // 1.
      const auto path =
          player::frame_file_path(output, player::kStepsPerTurn * lift_setting + step + 1);
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      // This check catches a failed open as well as a failed write. Files written before the
      // failure are left in place.
      if (!out) {
        std::cerr << "draw_frames: cannot write " << path.string() << "\n";
        return 1;
      }
    }
  }
  return 0;
}
