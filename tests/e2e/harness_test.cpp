// The harness itself: its private servers' screens, its reading of windows of every visual,
// the keys and buttons it sends, forced sizes, the window manager, and the listing of a
// process's shared memory. The windows here are the test's own, drawn with XPutImage, so
// that what the harness reads back is known exactly.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "shared_memory.h"
#include "x_client.h"
#include "x_server.h"

// Xlib's macros (None, True, Status, ...) come last, after every header that might use
// those names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

constexpr int kPatternWidth = 37;  // pixels; odd, so that rows do not line up with words
constexpr int kPatternHeight = 23;
// A channel of 0xRRGGBB times this is the same channel of an XColor: 0xFF becomes 0xFFFF.
constexpr unsigned kToColormapChannel = 257;
constexpr unsigned long kAllPrimaries = DoRed | DoGreen | DoBlue;

// A pixel value of a window and the colour, 0xRRGGBB, that it stands for.
struct Paint {
  unsigned long pixel = 0;
  std::uint32_t colour = 0;
};

// The pattern drawn: pixel (x, y) gets paint (x + 2 y) mod n, so that every paint lies in
// every row and no two neighbours are alike.
const Paint& paint_at(const std::vector<Paint>& paints, int x, int y) {
  return paints[static_cast<std::size_t>(x + 2 * y) % paints.size()];
}

XColor stored(unsigned long pixel, std::uint32_t colour) {
  XColor cell{};
  cell.pixel = pixel;
  cell.red = static_cast<unsigned short>((colour >> 16 & 0xFF) * kToColormapChannel);
  cell.green = static_cast<unsigned short>((colour >> 8 & 0xFF) * kToColormapChannel);
  cell.blue = static_cast<unsigned short>((colour & 0xFF) * kToColormapChannel);
  cell.flags = kAllPrimaries;
  return cell;
}

// A mapped window of the test's own connection, in a visual of the depth and class asked
// for, with the screen's default colormap where that is its visual's, else one of its own.
class TestWindow {
 public:
  TestWindow(const std::string& display_name, int depth, int visual_class, bool writable_colormap)
      : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) {
      throw std::runtime_error("cannot connect to " + display_name);
    }
    const int screen = DefaultScreen(display_);
    XVisualInfo info{};
    if (DefaultDepth(display_, screen) == depth &&
        DefaultVisual(display_, screen)->c_class == visual_class) {
      visual_ = DefaultVisual(display_, screen);
    } else if (XMatchVisualInfo(display_, screen, depth, visual_class, &info) != 0) {
      visual_ = info.visual;
    } else {
      XCloseDisplay(display_);
      throw std::runtime_error("the server has no visual of that depth and class");
    }
    const Window root = RootWindow(display_, screen);
    own_colormap_ = writable_colormap || visual_ != DefaultVisual(display_, screen);
    colormap_ = own_colormap_ ? XCreateColormap(display_, root, visual_,
                                                writable_colormap ? AllocAll : AllocNone)
                              : DefaultColormap(display_, screen);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | KeyPressMask | ButtonPressMask;
    window_ =
        XCreateWindow(display_, root, 0, 0, kPatternWidth, kPatternHeight, 0, depth, InputOutput,
                      visual_, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XMapWindow(display_, window_);
    XEvent event;
    do {
      XNextEvent(display_, &event);
    } while (event.type != MapNotify);
  }

  ~TestWindow() {
    XDestroyWindow(display_, window_);
    if (own_colormap_) {
      XFreeColormap(display_, colormap_);
    }
    XCloseDisplay(display_);
  }

  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Display* display() { return display_; }
  WindowId id() const { return window_; }

  bool is_top_level() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, window_, &root, &parent, &children, &count);
    XFree(children);
    return parent == root;
  }

  // Each paint's colour in a cell of the default colormap, read-only as a program's.
  std::vector<Paint> allocate(const std::vector<std::uint32_t>& colours) {
    std::vector<Paint> paints;
    for (const std::uint32_t colour : colours) {
      XColor cell = stored(0, colour);
      if (XAllocColor(display_, colormap_, &cell) == 0) {
        throw std::runtime_error("cannot allocate a colour");
      }
      paints.push_back({cell.pixel, colour});
    }
    return paints;
  }

  // Stores the paints' colours in the window's own writable colormap.
  void store(const std::vector<Paint>& paints) {
    std::vector<XColor> cells;
    for (const Paint& paint : paints) {
      cells.push_back(stored(paint.pixel, paint.colour));
    }
    XStoreColors(display_, colormap_, cells.data(), static_cast<int>(cells.size()));
  }

  // Puts the pattern of `paints` in the window.
  void draw(const std::vector<Paint>& paints) {
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(window_depth()), ZPixmap,
                                 0, nullptr, kPatternWidth, kPatternHeight, 32, 0);
    image->data = static_cast<char*>(
        calloc(static_cast<std::size_t>(image->bytes_per_line) * kPatternHeight, 1));
    for (int y = 0; y < kPatternHeight; ++y) {
      for (int x = 0; x < kPatternWidth; ++x) {
        XPutPixel(image, x, y, paint_at(paints, x, y).pixel);
      }
    }
    const GC gc = XCreateGC(display_, window_, 0, nullptr);
    XPutImage(display_, window_, gc, image, 0, 0, 0, 0, kPatternWidth, kPatternHeight);
    XFreeGC(display_, gc);
    XDestroyImage(image);
    XSync(display_, False);
  }

  // The events of `type` that the window has received, once the server has sent all.
  std::vector<XEvent> events_of_type(int type) {
    XSync(display_, False);
    std::vector<XEvent> found;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
      }
      if (event.type == type) {
        found.push_back(event);
      }
    }
    return found;
  }

 private:
  int window_depth() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    return attributes.depth;
  }

  Display* display_;
  Visual* visual_ = nullptr;
  bool own_colormap_ = false;
  Colormap colormap_ = 0;
  Window window_ = 0;
};

std::string hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", colour);
  return text;
}

// Every pixel read back is the colour of the paint drawn there.
::testing::AssertionResult shows_pattern(const ScreenImage& image,
                                         const std::vector<Paint>& paints) {
  if (image.width != kPatternWidth || image.height != kPatternHeight) {
    return ::testing::AssertionFailure() << "read " << image.width << " x " << image.height;
  }
  for (int y = 0; y < kPatternHeight; ++y) {
    for (int x = 0; x < kPatternWidth; ++x) {
      const Paint& paint = paint_at(paints, x, y);
      if (image.at(x, y) != paint.colour) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") of value 0x" << std::hex << paint.pixel
               << " read as " << hex(image.at(x, y)) << ", not " << hex(paint.colour);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<Paint> fixed(std::vector<Paint> paints, TestWindow&) {
  return paints;
}

struct ReadCase {
  const char* name;
  int depth;
  int visual_class;
  VisualClass expected_class;
  bool default_visual;  // the screen's own at this depth
  bool writable_colormap;
  std::function<std::vector<Paint>(TestWindow&)> paints;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class HarnessRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HarnessRead, EveryPixelAsTheColourItStandsFor) {
  const ReadCase& c = GetParam();
  XServer server({.depth = c.depth});
  TestWindow window(server.display_name(), c.depth, c.visual_class, c.writable_colormap);
  const std::vector<Paint> paints = c.paints(window);
  window.draw(paints);
  XClient x(server.display_name());

  const auto image = x.read(window.id());
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(shows_pattern(*image, paints));
  const auto visual = x.visual(window.id());
  ASSERT_TRUE(visual.has_value());
  EXPECT_EQ(visual->visual_class, c.expected_class);
  EXPECT_EQ(visual->depth, c.depth);
  // The screen's default colormap is the one installed; the test's own never are.
  EXPECT_EQ(visual->colormap_installed, c.default_visual && !c.writable_colormap);
}

const ReadCase
    kReadCases[] =
        {
            {"TrueColor24", 24, TrueColor, VisualClass::kTrueColor, true, false,
             std::bind_front(fixed, std::vector<Paint>{{0x000000, 0x000000},
                                                       {0xFFFFFF, 0xFFFFFF},
                                                       {0xFF0000, 0xFF0000},
                                                       {0x00FF00, 0x00FF00},
                                                       {0x0000FF, 0x0000FF},
                                                       {0x123456, 0x123456}})},
            // 5, 6 and 5 bits: each channel's top value is full, its middle one about half.
            {"TrueColor16", 16, TrueColor, VisualClass::kTrueColor, true, false,
             std::bind_front(fixed, std::vector<Paint>{{0x0000, 0x000000},
                                                       {0xFFFF, 0xFFFFFF},
                                                       {0xF800, 0xFF0000},
                                                       {0x07E0, 0x00FF00},
                                                       {0x001F, 0x0000FF},
                                                       {0x8410, 0x848284}})},
            {"TrueColor15", 15, TrueColor, VisualClass::kTrueColor, true, false,
             std::bind_front(fixed, std::vector<Paint>{{0x0000, 0x000000},
                                                       {0x7FFF, 0xFFFFFF},
                                                       {0x7C00, 0xFF0000},
                                                       {0x03E0, 0x00FF00},
                                                       {0x001F, 0x0000FF},
                                                       {0x4210, 0x848484}})},
            // 3 bits of red at the bottom, 3 of green, 2 of blue at the top.
            {"TrueColor8", 8, TrueColor, VisualClass::kTrueColor, false, false,
             std::bind_front(fixed, std::vector<Paint>{{0x00, 0x000000},
                                                       {0xFF, 0xFFFFFF},
                                                       {0x07, 0xFF0000},
                                                       {0x38, 0x00FF00},
                                                       {0xC0, 0x0000FF},
                                                       {0x49, 0x242455}})},
            {"PseudoColor8", 8, PseudoColor, VisualClass::kPseudoColor, true, false,
             [](TestWindow& window) {
               return window.allocate({0x000000, 0xFFFFFF, 0x123456, 0xC0C0C0, 0xFF8000, 0x0080FF});
             }},
            // Cells of a colormap of the test's own, in an order unlike their values.
            {"PseudoColor8OwnColormap", 8, PseudoColor, VisualClass::kPseudoColor, true, true,
             [](TestWindow& window) {
               const std::vector<Paint> paints{
                   {7, 0x000000}, {3, 0xFFFFFF}, {200, 0xA0A0A0}, {0, 0x808080}, {255, 0x123456}};
               window.store(paints);
               return paints;
             }},
            {"GrayScale8", 8, GrayScale, VisualClass::kGrayScale, false, true,
             [](TestWindow& window) {
               const std::vector<Paint> paints{
                   {0, 0xFFFFFF}, {1, 0x000000}, {17, 0x404040}, {128, 0xC0C0C0}, {255, 0x808080}};
               window.store(paints);
               return paints;
             }},
            // The server's fixed colormaps: the masks' layout for StaticColor, a grey ramp for
            // StaticGray.
            {"StaticColor8", 8, StaticColor, VisualClass::kStaticColor, false, false,
             std::bind_front(fixed, std::vector<Paint>{{0x00, 0x000000},
                                                       {0xFF, 0xFFFFFF},
                                                       {0x07, 0xFF0000},
                                                       {0x38, 0x00FF00},
                                                       {0xC0, 0x0000FF},
                                                       {0x49, 0x242455}})},
            {"StaticGray8", 8, StaticGray, VisualClass::kStaticGray, false, false,
             std::bind_front(
                 fixed,
                 std::vector<Paint>{
                     {0x00, 0x000000}, {0xFF, 0xFFFFFF}, {0x80, 0x808080}, {0x12, 0x121212}})},
            // Each channel through a table of its own, here upside down: the masks alone would
            // read every colour inverted.
            {"DirectColor24", 24, DirectColor, VisualClass::kDirectColor, false, true,
             [](TestWindow& window) {
               std::vector<Paint> ramp;
               for (std::uint32_t level = 0; level <= 0xFF; ++level) {
                 const std::uint32_t inverted = 0xFF - level;
                 ramp.push_back(
                     {level << 16 | level << 8 | level, inverted << 16 | inverted << 8 | inverted});
               }
               window.store(ramp);
               return std::vector<Paint>{{0x000000, 0xFFFFFF},
                                         {0xFFFFFF, 0x000000},
                                         {0x123456, 0xEDCBA9},
                                         {0xFF0000, 0x00FFFF}};
             }},
};

INSTANTIATE_TEST_SUITE_P(Visuals, HarnessRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HarnessColour, ShowsColourAllowsOneStepOfTheChannelsPrecision) {
  const WindowVisual five_six_five{VisualClass::kTrueColor, 16, 5, 6, 5, true};
  const WindowVisual eight_bits{VisualClass::kTrueColor, 24, 8, 8, 8, true};
  struct Case {
    const WindowVisual& visual;
    std::uint32_t shown;
    std::uint32_t wanted;
    bool close;
  };
  const Case cases[] = {
      // 0xC0 in 5 bits is 23.7 steps: truncated it reads 0xBD, rounded 0xC5.
      {five_six_five, 0xBDC2BD, 0xC0C0C0, true},  {five_six_five, 0xC5C2C5, 0xC0C0C0, true},
      {five_six_five, 0xB4C0C0, 0xC0C0C0, false}, {five_six_five, 0xC0B8C0, 0xC0C0C0, false},
      {five_six_five, 0xC0C0CA, 0xC0C0C0, false}, {eight_bits, 0xC1BFC0, 0xC0C0C0, true},
      {eight_bits, 0xC2C0C0, 0xC0C0C0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shows_colour(c.visual, c.shown, c.wanted), c.close)
        << hex(c.shown) << " for " << hex(c.wanted) << " at depth " << c.visual.depth;
  }
}

TEST(HarnessServer, SharedMemoryExtensionOnlyWhereAskedFor) {
  for (const bool shared_memory : {true, false}) {
    XServer server({.shared_memory = shared_memory});
    XClient x(server.display_name());
    EXPECT_EQ(x.has_extension("MIT-SHM"), shared_memory);
    EXPECT_TRUE(x.has_extension("XTEST"));
  }
}

TEST(HarnessServer, TcpConnectionsOnlyWhereAskedFor) {
  for (const bool listen_tcp : {true, false}) {
    XServer server({.listen_tcp = listen_tcp});
    const std::string over_tcp = "127.0.0.1" + server.display_name();
    if (listen_tcp) {
      EXPECT_NO_THROW(XClient{over_tcp});
    } else {
      EXPECT_THROW(XClient{over_tcp}, std::runtime_error) << "the server listens on TCP";
    }
    EXPECT_NO_THROW(XClient{server.display_name()});
  }
}

TEST(HarnessServer, NamesTheServersProcess) {
  XServer server;
  std::ifstream command_name("/proc/" + std::to_string(server.pid()) + "/comm");
  std::string name;
  std::getline(command_name, name);
  EXPECT_EQ(name, "Xvfb");
}

// A display in the environment, as on a user's desktop, for as long as it lives: here a
// private Xvfb of the test's own. The value DISPLAY had before is only put back afterwards;
// nothing connects to the server it names.
class DisplayInEnvironment {
 public:
  explicit DisplayInEnvironment(const std::string& name) {
    if (const char* before = std::getenv("DISPLAY")) {
      before_ = before;
    }
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayInEnvironment() {
    if (before_) {
      setenv("DISPLAY", before_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayInEnvironment(const DisplayInEnvironment&) = delete;
  DisplayInEnvironment& operator=(const DisplayInEnvironment&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(HarnessServer, ProgramAndInputStayOffTheDisplayInTheEnvironment) {
  XServer desktop;
  const DisplayInEnvironment user(desktop.display_name());
  XClient user_view(desktop.display_name());
  user_view.move_pointer(1, 1);
  user_view.sync();

  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  EXPECT_NE(harness.server().display_name(), desktop.display_name());
  harness.move_to(10, 10);
  harness.click();
  harness.sync();
  EXPECT_FALSE(user_view.find_window(harness.program().pid(), kTitle).has_value())
      << "the program's window is on the display in $DISPLAY";
  EXPECT_EQ(user_view.pointer_position(), std::pair(1, 1))
      << "the pointer moved on the display in $DISPLAY";
  harness.press_escape();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess));
}

TEST(HarnessServer, EachServerItsOwnUntilStopped) {
  XServer first;
  XServer second;
  EXPECT_NE(first.display_name(), second.display_name());
  second.stop();
  EXPECT_THROW(XClient{second.display_name()}, std::runtime_error) << "still answers";
  EXPECT_NO_THROW(XClient{first.display_name()});
}

TEST(HarnessResize, WindowReadAtItsNewSize) {
  XServer server;
  TestWindow window(server.display_name(), 24, TrueColor, false);
  XClient x(server.display_name());
  struct Size {
    int width;
    int height;
  };
  for (const Size size : {Size{200, 150}, Size{12, 9}, Size{500, 400}}) {
    x.resize(window.id(), size.width, size.height);
    const auto place = x.place(window.id());
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->width, size.width);
    EXPECT_EQ(place->height, size.height);
    const auto image = x.read(window.id());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, size.width);
    EXPECT_EQ(image->height, size.height);
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(size.width * size.height));
    EXPECT_EQ(image->at(size.width - 1, size.height - 1), kBlack) << "the window's background";
  }
}

TEST(HarnessWindowManager, ManagesWindowsAndGrantsFullscreen) {
  XServer server({.window_manager = true});
  TestWindow window(server.display_name(), 24, TrueColor, false);
  XClient x(server.display_name());
  EXPECT_FALSE(window.is_top_level()) << "the manager puts a frame around the windows it manages";
  x.request_fullscreen(window.id(), true);
  bool fullscreen = false;
  for (int look = 0; look < 200 && !fullscreen; ++look) {
    x.sync();
    const auto place = x.place(window.id());
    fullscreen = place && place->width == x.screen_width() && place->height == x.screen_height();
    usleep(10000);
  }
  EXPECT_TRUE(fullscreen);
}

TEST(HarnessWindowManager, ProgramFoundReadAndDrivenUnderIt) {
  Harness harness({.window_manager = true});
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const auto managed = harness.x().number_property(harness.x().root(), "_NET_CLIENT_LIST");
  EXPECT_NE(std::find(managed.begin(), managed.end(), harness.window()), managed.end())
      << "the window manager does not list the program's window";
  harness.press_escape();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after ESC";
}

// Keys and buttons arrive at the window under the pointer, with the input focus there.
class HarnessInput : public ::testing::Test {
 protected:
  HarnessInput()
      : window_(server_.display_name(), 24, TrueColor, false), x_(server_.display_name()) {
    XSetInputFocus(window_.display(), window_.id(), RevertToParent, CurrentTime);
    XSync(window_.display(), False);
    const auto place = x_.place(window_.id());
    x_.move_pointer(place->root_x + kPatternWidth / 2, place->root_y + kPatternHeight / 2);
    x_.sync();
  }

  // The keysym and modifier state of each key pressed, as the window's client reads them.
  std::vector<std::pair<KeySymbol, unsigned>> keys_pressed() {
    // The server has made every event of the keys sent so far once it has answered.
    x_.sync();
    std::vector<std::pair<KeySymbol, unsigned>> keys;
    for (XEvent& event : window_.events_of_type(KeyPress)) {
      char text[16];
      KeySym keysym = NoSymbol;
      XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
      keys.emplace_back(keysym, event.xkey.state);
    }
    return keys;
  }

  XServer server_;
  TestWindow window_;
  XClient x_;
};

TEST_F(HarnessInput, TypedTextArrivesAsItsKeysymsWhetherOrNotTheLayoutHasThem) {
  // Latin-1, two of them twice; Cyrillic, Greek, the euro sign and a character beyond 16
  // bits, as keysyms of Unicode characters; and printable ASCII, shifted and not.
  x_.type("a\xC3\xA9Z\xC3\xA9\xD0\xB6\xCE\xB1\xE2\x82\xAC\xF0\x9F\x98\x80{\xC3\x9F\xD0\xB6");
  const std::vector<KeySymbol> expected = {XK_a,         XK_eacute, XK_Z,      XK_eacute,
                                           0x1000436,    0x10003B1, 0x10020AC, 0x101F600,
                                           XK_braceleft, XK_ssharp, 0x1000436};
  const auto keys = keys_pressed();
  std::vector<KeySymbol> keysyms;
  for (const auto& key : keys) {
    if (key.first != XK_Shift_L) {
      keysyms.push_back(key.first);
    }
  }
  EXPECT_EQ(keysyms, expected);
  EXPECT_THROW(x_.type("\t"), std::invalid_argument);
  EXPECT_THROW(x_.type("\xC3"), std::invalid_argument);
}

TEST_F(HarnessInput, CharactersTheLayoutLacksUntilNoSpareKeyIsLeft) {
  // Cyrillic letters one after another, each typed twice and again with the next letters,
  // until the keys without symbols are used up; none may then come out as another.
  std::vector<KeySymbol> expected;
  const auto utf8 = [](char32_t character) {
    return std::string{static_cast<char>(0xC0 | character >> 6),
                       static_cast<char>(0x80 | (character & 0x3F))};
  };
  char32_t next = 0x0430;
  try {
    for (; next < 0x0430 + 32; ++next) {
      x_.type(utf8(next) + utf8(next) + utf8(0x0430) + utf8(next));
      expected.insert(expected.end(),
                      {0x1000000 + next, 0x1000000 + next, 0x1000430, 0x1000000 + next});
    }
    FAIL() << "all 32 letters typed: the layout is not Xvfb's";
  } catch (const std::runtime_error& error) {
    RecordProperty("after", error.what());
  }
  EXPECT_GE(next - 0x0430, 16u) << "letters typed before the spare keys ran out";
  std::vector<KeySymbol> keysyms;
  for (const auto& key : keys_pressed()) {
    keysyms.push_back(key.first);
  }
  EXPECT_EQ(keysyms, expected);
}

TEST_F(HarnessInput, KeysTappedWithModifiersHeld) {
  x_.tap_key(XK_bracketleft, {XK_Control_L});
  x_.tap_key(XK_F1);
  x_.tap_key(XK_Return, {XK_Shift_L, XK_Alt_L});
  x_.tap_key(XK_a);
  const auto keys = keys_pressed();
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys[0].first, XK_Control_L);
  EXPECT_EQ(keys[1], std::pair(KeySymbol{XK_bracketleft}, unsigned{ControlMask}));
  EXPECT_EQ(keys[2], std::pair(KeySymbol{XK_F1}, 0u));
  EXPECT_EQ(keys[5].first, XK_Return);
  EXPECT_EQ(keys[5].second & (ShiftMask | ControlMask), unsigned{ShiftMask});
  EXPECT_NE(keys[5].second & ~unsigned{ShiftMask}, 0u) << "Alt held with Return";
  EXPECT_EQ(keys[6], std::pair(KeySymbol{XK_a}, 0u)) << "every key released";
}

TEST_F(HarnessInput, EveryButtonOfThePointer) {
  const int buttons = x_.button_count();
  EXPECT_GE(buttons, 5);
  for (int button = 1; button <= buttons; ++button) {
    x_.press_button(static_cast<unsigned>(button));
    x_.release_button(static_cast<unsigned>(button));
  }
  x_.sync();
  std::vector<unsigned> pressed;
  for (const XEvent& event : window_.events_of_type(ButtonPress)) {
    pressed.push_back(event.xbutton.button);
  }
  std::vector<unsigned> expected(static_cast<std::size_t>(buttons));
  std::iota(expected.begin(), expected.end(), 1u);
  EXPECT_EQ(pressed, expected);
}

// Segments made by this process and by a child, listed under their makers.
TEST(HarnessSharedMemory, ListsTheSegmentsOfTheirCreatorOnly) {
  constexpr std::size_t kSize = 463872;  // bytes
  const int own = shmget(IPC_PRIVATE, kSize, IPC_CREAT | 0600);
  ASSERT_GE(own, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(shmget(IPC_PRIVATE, 1, IPC_CREAT | 0600) >= 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const auto mine = shared_memory_segments_of(getpid());
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].id, own);
  EXPECT_EQ(mine[0].size, kSize);
  EXPECT_EQ(mine[0].creator, getpid());
  EXPECT_EQ(mine[0].attachments, 0);
  EXPECT_FALSE(mine[0].marked_for_removal);
  const auto childs = shared_memory_segments_of(child);
  ASSERT_EQ(childs.size(), 1u) << "the child's segment outlives it";
  EXPECT_EQ(childs[0].size, 1u);
  shmctl(childs[0].id, IPC_RMID, nullptr);
  EXPECT_TRUE(shared_memory_segments_of(child).empty());

  // Marked for removal while attached, it is still there until the last detachment.
  void* const attached = shmat(own, nullptr, 0);
  ASSERT_NE(attached, reinterpret_cast<void*>(-1));
  shmctl(own, IPC_RMID, nullptr);
  const auto marked = shared_memory_segments_of(getpid());
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].marked_for_removal);
  EXPECT_EQ(marked[0].attachments, 1);
  shmdt(attached);
  EXPECT_TRUE(shared_memory_segments_of(getpid()).empty());
}

}  // namespace
}  // namespace e2e
