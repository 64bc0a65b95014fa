#include "x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <bit>
#include <functional>
#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

constexpr unsigned kLeftButton = 1;
constexpr int kShiftedLevel = 1;  // keyboard level that Shift selects
constexpr long kMaxPropertyItems = 1024;

// Windows come and go while the harness looks at them, and the program may end at any
// moment, so a request on a vanished window is an ordinary outcome: each call reports
// it in its result instead of Xlib's default handler ending the test process.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// XDestroyImage is a macro, so it needs a function around it.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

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
  property.data.reset(data);
  if (property.type == None) {
    return std::nullopt;
  }
  return property;
}

std::string atom_name(Display* display, Atom atom) {
  std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, atom));
  return name ? std::string(name.get()) : std::string();
}

// A colour component scaled to 0..255 from its mask in the visual.
std::uint32_t component(unsigned long pixel, unsigned long mask) {
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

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
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned i = 0; i < count && !found; ++i) {
    visit_tree(display, children[i], visit, found);
  }
}

}  // namespace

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

int XClient::screen_width() const {
  return DisplayWidth(display_, DefaultScreen(display_));
}

int XClient::screen_height() const {
  return DisplayHeight(display_, DefaultScreen(display_));
}

std::optional<WindowId> XClient::find_window(pid_t pid, const std::string& title) {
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
  if (!property || property->format != 32) {
    return {};
  }
  // Xlib hands out 32-bit items as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(property->data.get());
  return std::vector<unsigned long>(items, items + property->count);
}

std::vector<std::string> XClient::protocols(WindowId window) {
  std::vector<std::string> names;
  for (const unsigned long atom : number_property(window, "WM_PROTOCOLS")) {
    names.push_back(atom_name(display_, atom));
  }
  return names;
}

std::optional<SizeLimits> XClient::size_limits(WindowId window) {
  XSizeHints hints{};
  long supplied = 0;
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
  if (XTranslateCoordinates(display_, window, attributes.root, 0, 0, &place.root_x, &place.root_y,
                            &child) == 0) {
    return std::nullopt;
  }
  place.width = attributes.width;
  place.height = attributes.height;
  place.viewable = attributes.map_state == IsViewable;
  return place;
}

std::optional<ScreenImage> XClient::read(WindowId window) {
  XWindowAttributes attributes;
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
  const Visual* visual = attributes.visual;
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.width; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      result.pixels.push_back(component(pixel, visual->red_mask) << 16 |
                              component(pixel, visual->green_mask) << 8 |
                              component(pixel, visual->blue_mask));
    }
  }
  return result;
}

void XClient::move_pointer(int root_x, int root_y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  XFlush(display_);
}

void XClient::press_button() {
  XTestFakeButtonEvent(display_, kLeftButton, True, CurrentTime);
  XFlush(display_);
}

void XClient::release_button() {
  XTestFakeButtonEvent(display_, kLeftButton, False, CurrentTime);
  XFlush(display_);
}

void XClient::type(std::string_view text) {
  for (const char c : text) {
    // Printable ASCII characters are their own keysyms.
    const KeySym keysym = static_cast<unsigned char>(c);
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (c < ' ' || c > '~' || keycode == 0) {
      throw std::invalid_argument(std::string("no key types '") + c + "'");
    }
    if (XkbKeycodeToKeysym(display_, keycode, 0, 0) == keysym) {
      tap_key(keycode, false);
    } else if (XkbKeycodeToKeysym(display_, keycode, 0, kShiftedLevel) == keysym) {
      tap_key(keycode, true);
    } else {
      throw std::invalid_argument(std::string("no key types '") + c + "' with or without Shift");
    }
  }
  XFlush(display_);
}

void XClient::tap_escape() {
  tap_key(XKeysymToKeycode(display_, XK_Escape), false);
  XFlush(display_);
}

void XClient::tap_key(unsigned keycode, bool shifted) {
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
  if (shifted) {
    XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  }
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  if (shifted) {
    XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  }
}

void XClient::send_close_request(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XClient::grab_server() {
  XGrabServer(display_);
  XSync(display_, False);
}

void XClient::release_server() {
  XUngrabServer(display_);
  XSync(display_, False);
}

void XClient::sync() {
  XSync(display_, False);
}

}  // namespace e2e
