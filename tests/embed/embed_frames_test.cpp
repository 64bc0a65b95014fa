// The build step that embeds the frames, run as the build runs it, over a copy of the frame
// folder with one bad frame in it or with an output it cannot write. Whatever the fault, it
// ends promptly with one line naming the file, status 1, and no partial output left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_run.h"

namespace embed_test {
namespace {

namespace fs = std::filesystem;

constexpr int kBadFrame = 5;
constexpr std::uintmax_t kShortFile = 100;              // bytes
constexpr std::uintmax_t kOversizedFile = 64ULL << 20;  // bytes, sparse
// The 72 frames read whole, the program's own start-up reads and a wide margin: far
// below what reading an oversized file through would count.
constexpr std::uint64_t kMostBytesRead = 4ULL << 20;
constexpr std::uint64_t kWritableBytes = 4096;  // file size limit for a failing write

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string line(const fs::path& file, const std::string& what) {
  return "embed_frames: " + file.string() + ": " + what + "\n";
}

// A copy of the committed frames and an empty output folder, in a folder of their own.
class EmbedFramesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "embed_frames_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root_ = name;
    fs::copy(FRAMES_DIR, frames());
    fs::create_directory(output_folder());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path frames() const { return root_ / "frames"; }
  fs::path bad_frame() const {
    char name[16];
    std::snprintf(name, sizeof name, "frame%02d.bmp", kBadFrame);
    return frames() / name;
  }
  fs::path output_folder() const { return root_ / "out"; }
  fs::path output() const { return output_folder() / "embedded_frames.cpp"; }

  ChildOutcome run(const fs::path& output, const ChildLimits& limits = {}) const {
    return run_child({EMBED_FRAMES, frames().string(), output.string()}, limits);
  }

  fs::path root_;
};

void expect_failure(const ChildOutcome& outcome, const std::string& expected_line) {
  ASSERT_TRUE(outcome.ending) << "still running when the time was up; it said:\n" << outcome.output;
  EXPECT_TRUE(outcome.ending->exited) << outcome.ending->describe() << "; it said:\n"
                                      << outcome.output;
  EXPECT_EQ(outcome.ending->code, EXIT_FAILURE);
  EXPECT_EQ(outcome.output, expected_line);
}

TEST_F(EmbedFramesRun, ValidFramesBecomeTheSource) {
  const ChildOutcome outcome = run(output());
  ASSERT_TRUE(outcome.ending);
  EXPECT_TRUE(outcome.ending->exited);
  EXPECT_EQ(outcome.ending->code, EXIT_SUCCESS);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(entries(output_folder()), std::vector<std::string>{"embedded_frames.cpp"});
  std::ifstream source(output());
  const std::string text{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("const std::uint8_t kFrame72[14462] = {"), std::string::npos);
}

struct BadFrame {
  const char* name;
  void (*make)(const fs::path& frame);  // spoils the valid copy of the frame
  const char* what;                     // the message after the file's name
  bool needs_permission_checks;         // root reads every file
};

const BadFrame kBadFrames[] = {
    {"Directory",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_directory(f);
     },
     "is a directory, not a regular file", false},
    {"Fifo",
     [](const fs::path& f) {
       fs::remove(f);
       ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
     },
     "is a FIFO, not a regular file", false},
    {"SymlinkToDevZero",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_symlink("/dev/zero", f);
     },
     "is a character device, not a regular file", false},
    {"OversizedFile", [](const fs::path& f) { fs::resize_file(f, kOversizedFile); },
     "is longer than a frame bitmap's 14462 bytes", false},
    {"ShortFile", [](const fs::path& f) { fs::resize_file(f, kShortFile); },
     "length is 100 bytes, not 14462", false},
    {"MissingFile", [](const fs::path& f) { fs::remove(f); },
     "cannot be read: No such file or directory", false},
    {"UnreadableFile", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
     "cannot be read: Permission denied", true},
};

class BadFrameRun : public EmbedFramesRun, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(BadFrameRun, IsRejectedNamingTheFile) {
  const BadFrame& bad = GetParam();
  if (bad.needs_permission_checks && geteuid() == 0) {
    GTEST_SKIP() << "root may read any file";
  }
  bad.make(bad_frame());
  const ChildOutcome outcome = run(output());
  expect_failure(outcome, line(bad_frame(), bad.what));
  EXPECT_EQ(entries(output_folder()), std::vector<std::string>{});
  ASSERT_TRUE(outcome.bytes_read.has_value());
  EXPECT_LT(*outcome.bytes_read, kMostBytesRead);
}

INSTANTIATE_TEST_SUITE_P(EmbedFrames, BadFrameRun, ::testing::ValuesIn(kBadFrames),
                         [](const ::testing::TestParamInfo<BadFrame>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(EmbedFramesRun, AnOutputThatCannotBeMadeLeavesNothingBehind) {
  const fs::path taken = output_folder() / "taken";
  fs::create_directories(taken / "inside");
  const fs::path missing_folder = root_ / "missing";
  const struct {
    const char* what;
    fs::path output;
    ChildLimits limits;
    fs::path named;  // the file the message names
    std::string message;
  } cases[] = {
      {"output folder missing",
       missing_folder / "embedded_frames.cpp",
       {},
       missing_folder / "embedded_frames.cpp.partial",
       "cannot be created: No such file or directory"},
      {"writing fails",
       output(),
       {.file_size = kWritableBytes},
       output().string() + ".partial",
       "cannot be written: File too large"},
      {"a folder in the output's place",
       taken,
       {},
       taken,
       "cannot be replaced with " + taken.string() + ".partial: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildOutcome outcome = run(c.output, c.limits);
    expect_failure(outcome, line(c.named, c.message));
    EXPECT_FALSE(fs::exists(c.output.string() + ".partial"));
    EXPECT_EQ(entries(output_folder()), std::vector<std::string>{"taken"});
    EXPECT_FALSE(fs::exists(missing_folder));
  }
}

}  // namespace
}  // namespace embed_test
