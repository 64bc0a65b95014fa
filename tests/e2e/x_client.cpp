/*
 * Connects to an X display and gives the tests a client's view of it: finding a program's window
 * by walking the window tree, reading its properties, size hints, place, visual and pixels, and
 * faking pointer and key input through XTest. Reading the screen turns each server pixel into
 * 0xRRGGBB through a PixelColours built anew for each read from the window's visual and colormap.
 * Typing decodes UTF-8 into characters, maps each to a keysym, and finds a key that yields it on
 * the plain or shifted level, else gives it to a key without symbols; given_keysyms_ and
 * spare_keycodes_ carry that choice between calls. The error handler installed by the constructor
 * keeps failed requests on vanished windows from ending the process, so calls report them through
 * empty or false results.
 */
#include "x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

// The level index passed to XkbKeycodeToKeysym: level 0 is the key unshifted, level 1 the key with
// Shift.
constexpr int kShiftedLevel = 1;  // keyboard level that Shift selects
// XGetWindowProperty counts this length in 32-bit units, so a longer property is read only up to
// here and the rest is left unread.
constexpr long kMaxPropertyItems = 1024;
constexpr int kChannelMax = 255;            // a channel of 0xRRGGBB
// XColor channels are 16 bits wide, against the 8 bits of a 0xRRGGBB channel.
constexpr int kColormapChannelMax = 65535;  // a channel of an XColor
// Keysyms of characters beyond Latin-1 are the character's code plus this.
constexpr KeySymbol kUnicodeKeysymBase = 0x1000000;
constexpr char32_t kLastLatin1 = 0xFF;
constexpr char32_t kFirstLatin1Printable = 0xA0;
constexpr char32_t kLastUnicode = 0x10FFFF;
// The action and source values of a _NET_WM_STATE client message, as the EWMH standard numbers
// them.
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceUserAction = 2;  // _NET_WM_STATE request on a user's behalf

// Windows come and go while the harness looks at them, and the program may end at any
// moment, so a request on a vanished window is an ordinary outcome: each call reports
// it in its result instead of Xlib's default handler ending the test process.
int ignore_error(Display*, XErrorEvent*) {
  // Returning 0 lets Xlib carry on; the failed call then reports failure through its own status or
  // leaves its outputs unset.
  return 0;
}

// Frees memory that Xlib allocates for its results: property data, atom names, window lists and
// keyboard maps.
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// XDestroyImage is a macro, so it needs a function around it.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// A property as the server sends it: format is bits per item (8, 16 or 32), count is in items, and
// data is owned and freed with XFree.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

// The atom is interned and made if it does not exist yet; the property is read without being
// deleted. Empty when the request fails or when the window has no such property, which the server
// reports as type None.
std::optional<Property> get_property(Display* display, Window window, const std::string& name) {
  const Atom atom = XInternAtom(display, name.c_str(), False);
  Property property;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, atom, 0, kMaxPropertyItems, False, AnyPropertyType,
                         &property.type, &property.format, &property.count, &bytes_after,
                         &data) != Success) {
    return std::nullopt;
  }
  // The data is taken over before the type check, so that it is freed on every path out.
  property.data.reset(data);
  if (property.type == None) {
    return std::nullopt;
  }
  return property;
}

std::string atom_name(Display* display, Atom atom) {
  std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, atom));
  // An empty string when the server gives no name for the atom.
  return name ? std::string(name.get()) : std::string();
}

// Scales a 16-bit channel to 8 bits, rounded: 65535 gives 255, and 32768 gives (32768 * 255 +
// 32767) / 65535 = 128.
std::uint32_t from_colormap(unsigned short value) {
  return (static_cast<std::uint32_t>(value) * kChannelMax + kColormapChannelMax / 2) /
         kColormapChannelMax;
}

// One colour channel of a TrueColor or DirectColor visual: where its bits lie in a pixel,
// and the value, 0..255, that each of their values stands for.
struct Channel {
  // The channel's bits in a pixel, how far they lie above bit 0, and the 0..255 value of each
  // level, indexed by the channel's value after shifting.
  unsigned long mask = 0;
  int shift = 0;
  std::vector<std::uint32_t> levels;

  explicit Channel(unsigned long channel_mask)
      : mask(channel_mask), shift(channel_mask != 0 ? std::countr_zero(channel_mask) : 0) {}
  // The channel's highest value: a mask of 0xF800 has shift 11 and top 31.
  unsigned long top() const { return mask >> shift; }
};

// What each pixel value of a window stands for, as 0xRRGGBB. TrueColor pixels say it in
// their bits, scaled from the channel masks and rounded, so that each channel's lowest and
// highest values are 0 and 255; every other class means what the window's colormap says,
// asked of the server once per reading: DirectColor through a table per channel, the
// others through one table for the whole pixel.
class PixelColours {
 public:
  PixelColours(Display* display, const XWindowAttributes& attributes)
      : red_(attributes.visual->red_mask),
        green_(attributes.visual->green_mask),
        blue_(attributes.visual->blue_mask) {
    const Visual& visual = *attributes.visual;
    if (visual.c_class == TrueColor) {
      for (Channel* channel : {&red_, &green_, &blue_}) {
        // Each level is scaled to 0..255 and rounded: with top 31, level 1 gives (255 + 15) / 31 =
        // 8 and level 31 gives 255; std::max keeps a zero-width channel from dividing by zero.
        const unsigned long top = channel->top();
        for (unsigned long level = 0; level <= top; ++level) {
          channel->levels.push_back(
              static_cast<std::uint32_t>((level * kChannelMax + top / 2) / std::max(top, 1ul)));
        }
      }
      return;
    }
    // One cell per colormap entry, asked of the server in a single XQueryColors call below.
    std::vector<XColor> cells(static_cast<std::size_t>(visual.map_entries));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // For DirectColor, cell i holds value i in all three channels at once, so the one query
      // yields each channel's table side by side.
      cells[i].pixel = visual.c_class == DirectColor
                           ? (i << red_.shift & red_.mask) | (i << green_.shift & green_.mask) |
                                 (i << blue_.shift & blue_.mask)
                           : i;
    }
    XQueryColors(display, attributes.colormap, cells.data(), static_cast<int>(cells.size()));
    if (visual.c_class == DirectColor) {
      for (const XColor& cell : cells) {
        // A channel narrower than map_entries takes only its first top() + 1 cells, so its table
        // has exactly one entry for each value the channel can hold.
        const auto add = [&](Channel& channel, unsigned short value) {
          if (channel.levels.size() <= channel.top()) {
            channel.levels.push_back(from_colormap(value));
          }
        };
        add(red_, cell.red);
        add(green_, cell.green);
        add(blue_, cell.blue);
      }
      return;
    }
    // Every other class looks the whole pixel up as an index into the colormap.
    for (const XColor& cell : cells) {
      whole_.push_back(from_colormap(cell.red) << 16 | from_colormap(cell.green) << 8 |
                       from_colormap(cell.blue));
    }
  }

  // Every pixel of `image`, row by row. The tables are read through plain pointers, which
  // keeps the tests' unoptimised sanitizer builds fast enough to see each frame.
  void convert(XImage& image, std::vector<std::uint32_t>& colours) const {
    // whole_ is filled only for classes other than TrueColor and DirectColor, so entries being
    // non-zero chooses the whole-pixel path below.
    const std::uint32_t* const whole = whole_.data();
    const std::size_t entries = whole_.size();
    const std::uint32_t* const red = red_.levels.data();
    const std::uint32_t* const green = green_.levels.data();
    const std::uint32_t* const blue = blue_.levels.data();
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const unsigned long pixel = XGetPixel(&image, x, y);
        if (entries != 0) {
          // A pixel beyond the colormap's entries is read as black.
          colours.push_back(pixel < entries ? whole[pixel] : 0);
        } else {
          // Masking and shifting keep each index within 0..top(), the range each channel's table
          // was filled for.
          colours.push_back(red[(pixel & red_.mask) >> red_.shift] << 16 |
                            green[(pixel & green_.mask) >> green_.shift] << 8 |
                            blue[(pixel & blue_.mask) >> blue_.shift]);
        }
      }
    }
  }

 private:
  Channel red_;
  Channel green_;
  Channel blue_;
  std::vector<std::uint32_t> whole_;
};

int mask_bits(unsigned long mask) {
  return std::popcount(mask);
}

// The distance, 0..255, between one 8-bit channel of two 0xRRGGBB colours, the channel lying
// `shift` bits up: 16 for red, 8 for green, 0 for blue.
int channel_difference(std::uint32_t a, std::uint32_t b, int shift) {
  return std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
}

// The UTF-8 text's characters; throws std::invalid_argument where it is not UTF-8.
std::u32string decode_utf8(std::string_view text) {
  // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx start sequences of one to four bytes; a
  // continuation byte or any other lead gives length 0 and is refused, as is a sequence cut short
  // by the text's end.
  std::u32string characters;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      throw std::invalid_argument("the text to type is not UTF-8");
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9: 0x03 << 6 | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next >> 6) != 0x2) {
        throw std::invalid_argument("the text to type is not UTF-8");
      }
      code = code << 6 | (next & 0x3F);
    }
    // Four bytes can carry up to 0x1FFFFF, beyond the last Unicode code point.
    if (code > kLastUnicode) {
      throw std::invalid_argument("the text to type is not UTF-8");
    }
    characters.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return characters;
}

// The keysym of a printable character: Latin-1 characters are their own keysyms.
KeySymbol keysym_of(char32_t character) {
  // C0 controls, DEL and the C1 range 0x80..0x9F are refused, so "\r" or "\x1b" throw here; Escape
  // goes through tap_escape instead. Examples: 'A' gives 0x41, U+20AC gives 0x10020AC.
  if (character < U' ' || character == U'\x7F' ||
      (character > U'\x7F' && character < kFirstLatin1Printable)) {
    throw std::invalid_argument("type() takes printable characters only, not code " +
                                std::to_string(static_cast<unsigned long>(character)));
  }
  return character <= kLastLatin1 ? character : kUnicodeKeysymBase + character;
}

VisualClass visual_class_of(int c_class) {
  switch (c_class) {
    case StaticGray:
      return VisualClass::kStaticGray;
    case GrayScale:
      return VisualClass::kGrayScale;
    case StaticColor:
      return VisualClass::kStaticColor;
    case PseudoColor:
      return VisualClass::kPseudoColor;
    case DirectColor:
      return VisualClass::kDirectColor;
    default:
      // Any class value not listed is reported as TrueColor.
      return VisualClass::kTrueColor;
  }
}

// Depth first, each window before its children, the children in the order XQueryTree gives them;
// the walk stops at the first window that visit accepts. A window whose query fails, such as one
// that has vanished, has its subtree skipped.
void visit_tree(Display* display, Window window, const std::function<bool(Window)>& visit,
                std::optional<Window>& found) {
  if (found) {
    return;
  }
  if (visit(window)) {
    found = window;
    return;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
    return;
  }
  // The list is owned from here, so it is freed however the loop ends.
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned i = 0; i < count && !found; ++i) {
    visit_tree(display, children[i], visit, found);
  }
}

}  // namespace

bool shows_colour(const WindowVisual& visual, std::uint32_t shown, std::uint32_t wanted) {
  // Allows one step of the visual's precision per channel, its bits capped at 8: with 5 bits,
  // steps is 31 and step (255 + 30) / 31 = 9; with 8 bits the step is 1.
  const auto within_a_step = [&](int bits, int shift) {
    const int steps = (1 << std::min(bits, 8)) - 1;
    const int step = (kChannelMax + steps - 1) / steps;
    return channel_difference(shown, wanted, shift) <= step;
  };
  return within_a_step(visual.red_bits, 16) && within_a_step(visual.green_bits, 8) &&
         within_a_step(visual.blue_bits, 0);
}

// XSetErrorHandler replaces the handler for the whole process, not for this connection only. The
// display is closed before the XTest throw, since a constructor that throws runs no destructor.
XClient::XClient(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to X display " + display_name);
  }
  XSetErrorHandler(ignore_error);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display_);
    throw std::runtime_error("X display " + display_name + " has no XTest extension");
  }
}

XClient::~XClient() {
  XCloseDisplay(display_);
}

WindowId XClient::root() const {
  return DefaultRootWindow(display_);
}

int XClient::screen_width() const {
  return DisplayWidth(display_, DefaultScreen(display_));
}

int XClient::screen_height() const {
  return DisplayHeight(display_, DefaultScreen(display_));
}

bool XClient::has_extension(const std::string& name) {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  return XQueryExtension(display_, name.c_str(), &opcode, &event_base, &error_base) != 0;
}

std::optional<WindowId> XClient::find_window(pid_t pid, const std::string& title) {
  // Only viewable windows are considered; a window matches if its _NET_WM_PID equals pid or,
  // failing that, its WM_NAME equals title, so either one alone is enough.
  const auto matches = [&](Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      return false;
    }
    const std::vector<unsigned long> owner = number_property(window, "_NET_WM_PID");
    if (!owner.empty() && owner.front() == static_cast<unsigned long>(pid)) {
      return true;
    }
    const auto name = text_property(window, "WM_NAME");
    return name && name->value == title;
  };
  std::optional<Window> found;
  visit_tree(display_, DefaultRootWindow(display_), matches, found);
  return found;
}

std::optional<TextProperty> XClient::text_property(WindowId window, const std::string& name) {
  const auto property = get_property(display_, window, name);
  // Only 8-bit properties of the types STRING, UTF8_STRING and COMPOUND_TEXT are taken; the bytes
  // are returned as they are, without conversion between these encodings.
  if (!property || property->format != 8) {
    return std::nullopt;
  }
  const std::string type = atom_name(display_, property->type);
  if (type != "STRING" && type != "UTF8_STRING" && type != "COMPOUND_TEXT") {
    return std::nullopt;
  }
  return TextProperty{
      type, std::string(reinterpret_cast<const char*>(property->data.get()), property->count)};
}

std::vector<unsigned long> XClient::number_property(WindowId window, const std::string& name) {
  const auto property = get_property(display_, window, name);
  // Empty both when the property is absent and when its format is not 32, so callers cannot tell
  // these apart.
  if (!property || property->format != 32) {
    return {};
  }
  // Xlib hands out 32-bit items as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(property->data.get());
  return std::vector<unsigned long>(items, items + property->count);
}

std::vector<std::string> XClient::protocols(WindowId window) {
  std::vector<std::string> names;
  // Each item of WM_PROTOCOLS is an atom, given back by name.
  for (const unsigned long atom : number_property(window, "WM_PROTOCOLS")) {
    names.push_back(atom_name(display_, atom));
  }
  return names;
}

std::optional<SizeLimits> XClient::size_limits(WindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  // Empty when the window has no WM_NORMAL_HINTS; a limit whose flag the hints lack is left unset
  // in the result.
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) {
    return std::nullopt;
  }
  SizeLimits limits;
  if ((hints.flags & PMinSize) != 0) {
    limits.minimum = std::pair(hints.min_width, hints.min_height);
  }
  if ((hints.flags & PMaxSize) != 0) {
    limits.maximum = std::pair(hints.max_width, hints.max_height);
  }
  return limits;
}

std::optional<WindowPlace> XClient::place(WindowId window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  WindowPlace place;
  Window child = 0;
  // The window's origin in root coordinates, which stay right even when a window manager has
  // reparented it into a frame; the size is the inside size, without the X border.
  if (XTranslateCoordinates(display_, window, attributes.root, 0, 0, &place.root_x, &place.root_y,
                            &child) == 0) {
    return std::nullopt;
  }
  place.width = attributes.width;
  place.height = attributes.height;
  place.viewable = attributes.map_state == IsViewable;
  return place;
}

std::optional<WindowVisual> XClient::visual(WindowId window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  const Visual* visual = attributes.visual;
  WindowVisual facts;
  facts.visual_class = visual_class_of(visual->c_class);
  facts.depth = attributes.depth;
  const auto bits = [&](unsigned long mask) {
    // A class with no channel masks reports the visual's bits_per_rgb for each channel.
    return mask != 0 ? mask_bits(mask) : visual->bits_per_rgb;
  };
  facts.red_bits = bits(visual->red_mask);
  facts.green_bits = bits(visual->green_mask);
  facts.blue_bits = bits(visual->blue_mask);
  int count = 0;
  const std::unique_ptr<Colormap, XFreeDeleter> installed(
      XListInstalledColormaps(display_, window, &count));
  // True only when the server lists the window's colormap among those installed; an empty list
  // gives false.
  facts.colormap_installed = installed && std::find(installed.get(), installed.get() + count,
                                                    attributes.colormap) != installed.get() + count;
  return facts;
}

std::optional<ScreenImage> XClient::read(WindowId window) {
  XWindowAttributes attributes;
  // An unmapped or hidden window is not read, since XGetImage fails on it.
  if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  const std::unique_ptr<XImage, ImageDeleter> image(
      XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  if (!image) {
    return std::nullopt;
  }
  ScreenImage result;
  result.width = attributes.width;
  result.height = attributes.height;
  result.pixels.reserve(static_cast<std::size_t>(result.width) *
                        static_cast<std::size_t>(result.height));
  // A new PixelColours for each read, so a colormap changed between reads is seen.
  PixelColours(display_, attributes).convert(*image, result.pixels);
  return result;
}

void XClient::resize(WindowId window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync waits until the server has handled the request, so a following query sees the new size,
  // or the window manager's answer to it.
  XSync(display_, False);
}

void XClient::request_fullscreen(WindowId window, bool fullscreen) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  // The request goes to the root window, where a window manager selecting SubstructureRedirect
  // receives it; data.l[2], a second state, stays 0.
  event.xclient.data.l[0] = fullscreen ? kNetWmStateAdd : kNetWmStateRemove;
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[3] = kSourceUserAction;
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

void XClient::move_pointer(int root_x, int root_y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  // XFlush sends the event without waiting for the server, unlike the XSync used elsewhere.
  XFlush(display_);
}

std::pair<int, int> XClient::pointer_position() {
  Window root = 0;
  Window child = 0;
  std::pair<int, int> position;
  int window_x = 0;
  int window_y = 0;
  unsigned buttons = 0;
  // The position is in the root window's coordinates.
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &position.first,
                &position.second, &window_x, &window_y, &buttons);
  return position;
}

int XClient::button_count() {
  // With a zero-length map, XGetPointerMapping only returns how many buttons the pointer has.
  return XGetPointerMapping(display_, nullptr, 0);
}

void XClient::press_button(unsigned button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XFlush(display_);
}

void XClient::release_button(unsigned button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XFlush(display_);
}

// A key of the layout that yields `keysym` on its plain or shifted level in the first
// group, else a spare key given it.
XClient::KeyStroke XClient::stroke_for(KeySymbol keysym) {
  if (const auto given = given_keysyms_.find(keysym); given != given_keysyms_.end()) {
    return {given->second, false};
  }
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display_, &first, &last);
  // Xlib's copy of the layout does not follow this client's own changes to it, so the
  // spare keys are left out: they yield only what given_keysyms_ says.
  const auto is_spare = [&](int keycode) {
    return spare_keycodes_ && std::find(spare_keycodes_->begin(), spare_keycodes_->end(),
                                        static_cast<unsigned>(keycode)) != spare_keycodes_->end();
  };
  // The plain level is searched across every key before the shifted one, so a key that yields the
  // keysym unshifted wins.
  for (const int level : {0, kShiftedLevel}) {
    for (int keycode = first; keycode <= last; ++keycode) {
      if (!is_spare(keycode) &&
          XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, level) == keysym) {
        return {static_cast<unsigned>(keycode), level == kShiftedLevel};
      }
    }
  }
  const unsigned keycode = spare_keycode();
  // The keysym goes on both levels, so that a Shift still held makes no difference, and XSync
  // makes sure the server has the new mapping before any key event for it.
  KeySym both_levels[] = {keysym, keysym};
  XChangeKeyboardMapping(display_, static_cast<int>(keycode), 2, both_levels, 1);
  XSync(display_, False);
  given_keysyms_[keysym] = keycode;
  return {keycode, false};
}

// A key that had no symbols in the server's layout and has been given no keysym yet.
// A key once given a keysym keeps it: a program that reads its events late looks their
// keys up in the layout as it is then, and would read a key given anew as its new keysym.
unsigned XClient::spare_keycode() {
  // The list is made once, from the server's layout as it stands at the first need, before this
  // client has given any key a keysym.
  if (!spare_keycodes_) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    int per_keycode = 0;
    const std::unique_ptr<KeySym, XFreeDeleter> map(
        XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &per_keycode));
    spare_keycodes_.emplace();
    for (int keycode = first; map && keycode <= last; ++keycode) {
      const KeySym* symbols =
          map.get() + static_cast<std::ptrdiff_t>(keycode - first) * per_keycode;
      if (std::all_of(symbols, symbols + per_keycode,
                      [](KeySym symbol) { return symbol == NoSymbol; })) {
        spare_keycodes_->push_back(static_cast<unsigned>(keycode));
      }
    }
  }
  // Spare keys are handed out in list order, the nth keysym given taking the nth spare key;
  // given_keysyms_ grows by one for each new keysym, which keeps the index fresh.
  if (given_keysyms_.size() >= spare_keycodes_->size()) {
    throw std::runtime_error("all " + std::to_string(spare_keycodes_->size()) +
                             " keys without symbols have been given keysyms");
  }
  return (*spare_keycodes_)[given_keysyms_.size()];
}

void XClient::press_key(KeySymbol keysym) {
  const KeyStroke stroke = stroke_for(keysym);
  // For a shifted stroke Shift_L goes down before the key, and release_key lifts it after the key,
  // so the program sees the key with Shift held.
  if (stroke.shifted) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), True, CurrentTime);
  }
  XTestFakeKeyEvent(display_, stroke.keycode, True, CurrentTime);
  XFlush(display_);
}

void XClient::release_key(KeySymbol keysym) {
  const KeyStroke stroke = stroke_for(keysym);
  XTestFakeKeyEvent(display_, stroke.keycode, False, CurrentTime);
  if (stroke.shifted) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), False, CurrentTime);
  }
  XFlush(display_);
}

void XClient::tap_key(KeySymbol keysym, std::initializer_list<KeySymbol> held) {
  // Modifiers are pressed in the order given and released in reverse, around one press and release
  // of the key.
  for (const KeySymbol modifier : held) {
    press_key(modifier);
  }
  press_key(keysym);
  release_key(keysym);
  for (auto modifier = std::rbegin(held); modifier != std::rend(held); ++modifier) {
    release_key(*modifier);
  }
}

void XClient::type(std::string_view text) {
  // The whole text is decoded before any key is sent, so text that is not UTF-8 types nothing; an
  // unprintable character throws only once the characters before it have been typed.
  for (const char32_t character : decode_utf8(text)) {
    tap_key(keysym_of(character));
  }
}

void XClient::tap_escape() {
  tap_key(XK_Escape);
}

void XClient::send_close_request(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // Sent straight to the window, as a window manager sends WM_DELETE_WINDOW; with no event mask it
  // goes to the client that made the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XClient::grab_server() {
  // Until release_server, the server handles no other client's requests; XSync makes the grab hold
  // before this returns.
  XGrabServer(display_);
  XSync(display_, False);
}

void XClient::release_server() {
  XUngrabServer(display_);
  XSync(display_, False);
}

std::optional<WindowId> XClient::focused_window() {
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(display_, &focus, &revert_to);
  // None, and PointerRoot where the focus follows the pointer, give no window; any other value is
  // returned as the server reports it.
  if (focus == None || focus == PointerRoot) {
    return std::nullopt;
  }
  return focus;
}

void XClient::sync() {
  XSync(display_, False);
}

}  // namespace e2e
