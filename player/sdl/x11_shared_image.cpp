#include "x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace player {
namespace {

constexpr int kBitsPerPixel = 32;
constexpr int kOwnerReadWrite = 0600;

// Whether the X server can read this program's shared memory: MIT-SHM is there and the
// connection is a local socket, so the server runs on this machine.
bool can_share_memory(Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  return XShmQueryExtension(display) == True &&
         getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) ==
             0 &&
         address.ss_family == AF_UNIX;
}

std::string system_failure(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// One colour component scaled into the bits of a true-colour visual's mask.
std::uint32_t component(std::uint8_t value, unsigned long mask) {
  const auto bits = static_cast<unsigned>(std::popcount(mask));
  const auto shift = static_cast<unsigned>(std::countr_zero(mask));
  const std::uint32_t largest = (1U << bits) - 1;
  return ((value * largest + 127) / 255) << shift;
}

std::uint32_t pixel_of(const Visual& visual, const Rgb& colour) {
  return component(colour.red, visual.red_mask) | component(colour.green, visual.green_mask) |
         component(colour.blue, visual.blue_mask);
}

int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::unique_ptr<SharedClientImage> SharedClientImage::create(Display* display, ::Window window) {
  if (!can_share_memory(display)) {
    return nullptr;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    throw std::runtime_error("cannot read the window's attributes");
  }
  const Visual& visual = *attributes.visual;
  if (visual.c_class != TrueColor && visual.c_class != DirectColor) {
    return nullptr;
  }
  auto image = std::unique_ptr<SharedClientImage>(new SharedClientImage(display, window));
  image->image_ =
      XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                      nullptr, &image->segment_, kClientWidth, kClientHeight);
  if (image->image_ == nullptr) {
    throw std::runtime_error("cannot make the window's shared image");
  }
  constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (image->image_->bits_per_pixel != kBitsPerPixel ||
      image->image_->byte_order != kHostByteOrder) {
    return nullptr;
  }
  image->map_memory();
  draw_picture_box(image->client(), [&](const Rgb& colour) { return pixel_of(visual, colour); });
  image->expansion_.emplace(pixel_of(visual, {0, 0, 0}), pixel_of(visual, {255, 255, 255}));
  image->completion_type_ = XShmGetEventBase(display) + ShmCompletion;
  if (!image->attach()) {
    return nullptr;
  }
  return image;
}

SharedClientImage::SharedClientImage(Display* display, ::Window window)
    : display_(display), window_(window), context_(XCreateGC(display, window, 0, nullptr)) {}

SharedClientImage::~SharedClientImage() {
  if (attached_) {
    XShmDetach(display_, &segment_);
  }
  if (image_ != nullptr) {
    XDestroyImage(image_);
  }
  if (segment_.shmaddr != nullptr) {
    shmdt(segment_.shmaddr);
  }
  XFreeGC(display_, context_);
}

bool SharedClientImage::show(const Picture& picture) {
  wait_until_read();
  std::optional<RowSpan> changed = RowSpan{0, kFrameHeight - 1};
  if (drawn_) {
    changed = expansion_->draw_changes(client().inner(), *picture, *drawn_);
  } else {
    expansion_->draw(client().inner(), *picture);
  }
  drawn_ = picture;
  if (changed && !put(kPictureBorderWidth + changed->first, kPictureBorderWidth + changed->last)) {
    std::cerr << kProgramName << ": cannot put the frame into the window\n";
    return false;
  }
  return true;
}

bool SharedClientImage::put_again() {
  wait_until_read();
  return put(0, kClientHeight - 1);
}

void SharedClientImage::note(const XEvent& event) {
  if (is_completion(event)) {
    being_read_ = false;
  }
}

PixelArea SharedClientImage::client() const {
  return {reinterpret_cast<std::uint8_t*>(image_->data), image_->bytes_per_line};
}

void SharedClientImage::map_memory() {
  segment_.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * kClientHeight,
             IPC_CREAT | kOwnerReadWrite);
  if (segment_.shmid < 0) {
    throw std::runtime_error(system_failure("cannot make shared memory for the window"));
  }
  void* address = shmat(segment_.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    const std::string failure = system_failure("cannot map shared memory for the window");
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    throw std::runtime_error(failure);
  }
  segment_.shmaddr = static_cast<char*>(address);
  segment_.readOnly = True;
  image_->data = segment_.shmaddr;
}

// Gives the server the image's memory and tells whether it took it: a server in another
// IPC namespace, such as outside a container, cannot. Xlib reports a failed request only
// to its process-wide error handler, so these requests run under one that ignores
// errors, and the answer is whether a one-pixel put into the hidden window completed.
bool SharedClientImage::attach() {
  XSync(display_, False);  // errors of earlier requests still go to the usual handler
  const XErrorHandler usual = XSetErrorHandler(&ignore_error);
  XShmAttach(display_, &segment_);
  XShmPutImage(display_, window_, context_, image_, 0, 0, 0, 0, 1, 1, True);
  XSync(display_, False);
  XSetErrorHandler(usual);
  // The server holds the segment now if it ever will; marked for removal, it goes when
  // both sides let go of it, also when this program ends abruptly.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  XEvent completion;
  attached_ = XCheckIfEvent(display_, &completion, &completion_predicate,
                            reinterpret_cast<XPointer>(this)) == True;
  return attached_;
}

bool SharedClientImage::is_completion(const XEvent& event) const {
  return event.type == completion_type_ &&
         reinterpret_cast<const XShmCompletionEvent&>(event).drawable == window_;
}

Bool SharedClientImage::completion_predicate(Display*, XEvent* event, XPointer image) {
  return reinterpret_cast<const SharedClientImage*>(image)->is_completion(*event) ? True : False;
}

// The completion has normally long arrived, and SDL may have read it already, which
// note() has seen. Takes the completion alone from the queue, leaving every other event
// to SDL in its order.
void SharedClientImage::wait_until_read() {
  if (!being_read_) {
    return;
  }
  XEvent completion;
  XIfEvent(display_, &completion, &completion_predicate, reinterpret_cast<XPointer>(this));
  being_read_ = false;
}

// Puts client rows `first` to `last` on the screen without waiting for the server.
bool SharedClientImage::put(int first, int last) {
  if (XShmPutImage(display_, window_, context_, image_, 0, first, 0, first, kClientWidth,
                   static_cast<unsigned>(last - first + 1), True) == False) {
    return false;
  }
  being_read_ = true;
  XFlush(display_);
  return true;
}

}  // namespace player
