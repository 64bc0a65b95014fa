// The memory shared with the X server, under an Xvfb of the test's own: images put from it
// arrive whole either way it is shared, and nothing of it outlives its owner: no System V
// segment exists where the memory is passed as a file, and a segment is marked for removal
// by the time the server has it, so it goes with the program, however the program ends.
// Google Test before Xlib, whose None macro breaks it.
#include <gtest/gtest.h>

#include "x11_shared_memory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared_memory.h"
#include "x_server.h"

namespace shared_memory_test {
namespace {

using player::SharedMemory;
using Sharing = SharedMemory::Sharing;
using std::chrono::steady_clock;

constexpr int kImageWidth = 97;   // pixels; odd sizes show mistakes in rows and offsets
constexpr int kImageHeight = 61;  // pixels
constexpr unsigned long kColourBits = 0xFFFFFF;  // of a pixel on the 24-bit screen
constexpr std::size_t kMostPixelsReported = 5;
constexpr std::chrono::milliseconds kCleanUpTimeout{10000};
constexpr std::chrono::milliseconds kPollInterval{10};
constexpr char kMemoryFileName[] = "qor-player-image";
constexpr int kChildCannotUnshare = 77;

const Sharing kBothWays[] = {Sharing::kPassedFile, Sharing::kSystemV};

const char* name_of(Sharing sharing) {
  return sharing == Sharing::kPassedFile ? "passed file" : "System V";
}

// The System V segments that process `pid` made and that still exist, by id.
std::vector<int> segments_made_by(pid_t pid) {
  std::vector<int> ids;
  for (const e2e::SharedMemorySegment& segment : e2e::shared_memory_segments_of(pid)) {
    ids.push_back(segment.id);
  }
  return ids;
}

// Whether process `pid` maps this program's memory file.
bool maps_memory_file(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(kMemoryFileName) != std::string::npos) {
      return true;
    }
  }
  return false;
}

template <typename Condition>
bool comes_true_within(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = steady_clock::now() + timeout;
  while (!condition()) {
    if (steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// XDestroyImage is a macro, so it needs a function around it. It frees the XImage alone,
// not the shared memory that its data points at.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// A colour for every pixel of the image, unlike its neighbours'.
unsigned long pattern(int x, int y) {
  const auto colour =
      static_cast<unsigned long>(x) * 0x010307U + static_cast<unsigned long>(y) * 0x0B0D11U;
  return (colour ^ 0x5A5A5AU) & kColourBits;
}

// The errors the server reports, which Xlib would otherwise end the test process with.
std::vector<int>& x_errors() {
  static std::vector<int> errors;
  return errors;
}

int note_error(Display*, XErrorEvent* event) {
  x_errors().push_back(event->error_code);
  return 0;
}

class SharedMemoryTest : public ::testing::Test {
 protected:
  explicit SharedMemoryTest(const e2e::ServerOptions& options = {}) : server_(options) {}

  void SetUp() override { open_display(server_.display_name()); }

  // Segments that a failing test leaves would outlive it: they are removed here.
  void TearDown() override {
    for (const int id : segments_made_by(getpid())) {
      shmctl(id, IPC_RMID, nullptr);
    }
  }

  void open_display(const std::string& name) {
    x_errors().clear();
    XSetErrorHandler(&note_error);
    display_.reset(XOpenDisplay(name.c_str()));
    ASSERT_NE(display_, nullptr) << "cannot open display " << name;
  }

  Display* display() const { return display_.get(); }

  // An image in the screen's format, made as the caller of SharedMemory makes it before
  // the memory exists.
  ImagePtr make_image() {
    const int screen = DefaultScreen(display());
    return ImagePtr(XShmCreateImage(display(), DefaultVisual(display(), screen),
                                    static_cast<unsigned>(DefaultDepth(display(), screen)), ZPixmap,
                                    nullptr, &segment_, kImageWidth, kImageHeight));
  }

  static std::size_t bytes_for(const XImage& image) {
    return static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(image.height);
  }

  // Draws the pattern into the image in `memory`, puts it into a pixmap through shared
  // memory and reads the pixmap back: what went wrong, with the first pixels that differ
  // from the pattern. The server announces that it has read the image, as the player waits
  // for it to.
  std::vector<std::string> put_and_read_back(XImage& image, const SharedMemory& memory) {
    segment_ = memory.segment();
    image.data = reinterpret_cast<char*>(memory.data());
    for (int y = 0; y < kImageHeight; ++y) {
      for (int x = 0; x < kImageWidth; ++x) {
        XPutPixel(&image, x, y, pattern(x, y));
      }
    }
    const int screen = DefaultScreen(display());
    const Pixmap pixmap = XCreatePixmap(display(), RootWindow(display(), screen), kImageWidth,
                                        kImageHeight, static_cast<unsigned>(image.depth));
    const GC context = XCreateGC(display(), pixmap, 0, nullptr);
    XShmPutImage(display(), pixmap, context, &image, 0, 0, 0, 0, kImageWidth, kImageHeight, True);
    const ImagePtr back(
        XGetImage(display(), pixmap, 0, 0, kImageWidth, kImageHeight, AllPlanes, ZPixmap));
    XFreeGC(display(), context);
    XFreePixmap(display(), pixmap);
    XSync(display(), False);
    std::vector<std::string> wrong;
    XEvent event;
    if (XCheckTypedEvent(display(), XShmGetEventBase(display()) + ShmCompletion, &event) == False ||
        reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != segment_.shmseg) {
      wrong.push_back("no completion event for the segment");
    }
    if (back == nullptr) {
      wrong.push_back("nothing read back");
      return wrong;
    }
    for (int y = 0; y < kImageHeight && wrong.size() < kMostPixelsReported; ++y) {
      for (int x = 0; x < kImageWidth && wrong.size() < kMostPixelsReported; ++x) {
        const unsigned long expected = pattern(x, y);
        const unsigned long found = XGetPixel(back.get(), x, y) & kColourBits;
        if (found != expected) {
          std::ostringstream what;
          what << "(" << x << ", " << y << ") is " << std::hex << found << ", not " << expected;
          wrong.push_back(what.str());
        }
      }
    }
    return wrong;
  }

  e2e::XServer server_;
  DisplayPtr display_;
  XShmSegmentInfo segment_{};  // the image's, copied from the memory
};

TEST_F(SharedMemoryTest, TheMemoryIsPassedAsAFileWhereTheServerTakesOne) {
  const ImagePtr image = make_image();
  ASSERT_NE(image, nullptr);
  const auto memory = SharedMemory::attach(display(), bytes_for(*image));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->sharing(), Sharing::kPassedFile);
  EXPECT_EQ(segments_made_by(getpid()), std::vector<int>{});
  EXPECT_TRUE(maps_memory_file(server_.pid()));
  EXPECT_EQ(put_and_read_back(*image, *memory), std::vector<std::string>{});
  EXPECT_EQ(x_errors(), std::vector<int>{});
}

TEST_F(SharedMemoryTest, ImagesArriveWholeEitherWay) {
  for (const Sharing sharing : kBothWays) {
    SCOPED_TRACE(name_of(sharing));
    const ImagePtr image = make_image();
    ASSERT_NE(image, nullptr);
    const auto memory = SharedMemory::attach(display(), bytes_for(*image), sharing);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->sharing(), sharing);
    EXPECT_EQ(memory->size(), bytes_for(*image));
    EXPECT_EQ(put_and_read_back(*image, *memory), std::vector<std::string>{});
    EXPECT_EQ(x_errors(), std::vector<int>{});
  }
}

TEST_F(SharedMemoryTest, ASegmentIsMarkedForRemovalByTheTimeTheServerHasIt) {
  const auto memory = SharedMemory::attach(display(), 4096, Sharing::kSystemV);
  ASSERT_NE(memory, nullptr);
  shmid_ds status{};
  ASSERT_EQ(shmctl(memory->segment().shmid, IPC_STAT, &status), 0);
  EXPECT_NE(status.shm_perm.mode & SHM_DEST, 0U) << "not marked for removal";
  EXPECT_EQ(status.shm_nattch, 2U) << "attached by this program and the server";
}

TEST_F(SharedMemoryTest, NothingStaysOnceTheMemoryIsReleased) {
  for (const Sharing sharing : kBothWays) {
    SCOPED_TRACE(name_of(sharing));
    auto memory = SharedMemory::attach(display(), 4096, sharing);
    ASSERT_NE(memory, nullptr);
    memory.reset();
    XSync(display(), False);
    EXPECT_EQ(segments_made_by(getpid()), std::vector<int>{});
    EXPECT_FALSE(maps_memory_file(server_.pid()));
    EXPECT_EQ(x_errors(), std::vector<int>{});
  }
}

// A program holding the memory is killed; once the server has seen it go, nothing of the
// memory is left, by the program's pid or in the server.
TEST_F(SharedMemoryTest, NothingStaysOnceAProgramHoldingTheMemoryIsKilled) {
  for (const Sharing sharing : kBothWays) {
    SCOPED_TRACE(name_of(sharing));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string display_name = server_.display_name();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      Display* own = XOpenDisplay(display_name.c_str());
      const auto memory = own != nullptr ? SharedMemory::attach(own, 4096, sharing) : nullptr;
      const char answer = memory != nullptr ? 'y' : 'n';
      if (write(ready[1], &answer, 1) == 1) {
        pause();
      }
      _exit(1);
    }
    close(ready[1]);
    char answer = 0;
    const bool answered = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answer, 'y') << "the child could not attach the memory";
    EXPECT_TRUE(comes_true_within(
        kCleanUpTimeout,
        [&] { return segments_made_by(child).empty() && !maps_memory_file(server_.pid()); }))
        << "segments left: " << segments_made_by(child).size();
    for (const int id : segments_made_by(child)) {
      shmctl(id, IPC_RMID, nullptr);
    }
  }
}

// Joins a new IPC namespace, where the server cannot see this process's segments; false
// when the system does not allow it.
bool leave_ipc_namespace() {
  return unshare(CLONE_NEWIPC) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWIPC) == 0;
}

TEST_F(SharedMemoryTest, ASegmentTheServerCannotSeeIsNotAvailableButAPassedFileIs) {
  const std::string display_name = server_.display_name();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!leave_ipc_namespace()) {
      _exit(kChildCannotUnshare);
    }
    Display* own = XOpenDisplay(display_name.c_str());
    if (own == nullptr) {
      _exit(1);
    }
    const bool segment_refused = SharedMemory::attach(own, 4096, Sharing::kSystemV) == nullptr;
    const auto best = SharedMemory::attach(own, 4096);
    const bool file_taken = best != nullptr && best->sharing() == Sharing::kPassedFile;
    _exit(segment_refused && file_taken ? 0 : 2 + (segment_refused ? 0 : 1) + (file_taken ? 0 : 2));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kChildCannotUnshare) {
    GTEST_SKIP() << "this system does not let a process have an IPC namespace of its own";
  }
  EXPECT_NE(WEXITSTATUS(status), 1) << "the child could not open the display";
  EXPECT_NE(WEXITSTATUS(status) & 1, 1) << "the server took a segment it cannot see";
  EXPECT_NE(WEXITSTATUS(status) & 4, 4) << "the server refused a passed file";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Servers that cannot read this program's memory.
struct NoSharing {
  const char* name;
  e2e::ServerOptions options;
  std::string host;  // connected through: "" for the local socket, else TCP
};

class NoSharingTest : public SharedMemoryTest, public ::testing::WithParamInterface<NoSharing> {
 protected:
  NoSharingTest() : SharedMemoryTest(GetParam().options) {}
  void SetUp() override { open_display(GetParam().host + server_.display_name()); }
};

TEST_P(NoSharingTest, GivesNoMemory) {
  EXPECT_EQ(SharedMemory::attach(display(), 4096), nullptr);
  for (const Sharing sharing : kBothWays) {
    EXPECT_EQ(SharedMemory::attach(display(), 4096, sharing), nullptr) << name_of(sharing);
  }
  EXPECT_EQ(segments_made_by(getpid()), std::vector<int>{});
  // Xlib ends the test process here if a request broke the connection.
  XSync(display(), False);
  EXPECT_EQ(x_errors(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, NoSharingTest,
                         ::testing::Values(NoSharing{"WithoutMitShm", {.shared_memory = false}, ""},
                                           NoSharing{"OverTcp", {.listen_tcp = true}, "127.0.0.1"}),
                         [](const ::testing::TestParamInfo<NoSharing>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace shared_memory_test
