#include "x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace player {
namespace {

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

int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::unique_ptr<SharedImageDrawing> SharedImageDrawing::create(Display* display, ::Window window) {
  if (!can_share_memory(display)) {
    return nullptr;
  }
  auto drawing = std::unique_ptr<SharedImageDrawing>(new SharedImageDrawing(display, window));
  X11Canvas& canvas = drawing->canvas_;
  drawing->image_ =
      XShmCreateImage(display, canvas.visual(), static_cast<unsigned>(canvas.depth()), ZPixmap,
                      nullptr, &drawing->segment_, kClientWidth, kClientHeight);
  if (drawing->image_ == nullptr) {
    throw std::runtime_error("cannot make the window's shared image");
  }
  drawing->map_memory();
  canvas.start(*drawing->image_);
  drawing->completion_type_ = XShmGetEventBase(display) + ShmCompletion;
  if (!drawing->attach()) {
    return nullptr;
  }
  return drawing;
}

SharedImageDrawing::SharedImageDrawing(Display* display, ::Window window)
    : canvas_(display, window) {}

SharedImageDrawing::~SharedImageDrawing() {
  if (attached_) {
    XShmDetach(canvas_.display(), &segment_);
  }
  if (image_ != nullptr) {
    XDestroyImage(image_);
  }
  if (segment_.shmaddr != nullptr) {
    shmdt(segment_.shmaddr);
  }
}

void SharedImageDrawing::show(const Picture& picture) {
  wait_until_read();
  if (const std::optional<RowSpan> changed = canvas_.show(picture)) {
    put(changed->first, changed->last);
  }
}

void SharedImageDrawing::repaint() {
  wait_until_read();
  put(0, kClientHeight - 1);
}

void SharedImageDrawing::note(const SDL_SysWMmsg& message) {
  if (message.subsystem == SDL_SYSWM_X11 && is_completion(message.msg.x11.event)) {
    being_read_ = false;
  }
}

void SharedImageDrawing::map_memory() {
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
bool SharedImageDrawing::attach() {
  Display* display = canvas_.display();
  XSync(display, False);  // errors of earlier requests still go to the usual handler
  const XErrorHandler usual = XSetErrorHandler(&ignore_error);
  XShmAttach(display, &segment_);
  XShmPutImage(display, canvas_.window(), canvas_.context(), image_, 0, 0, 0, 0, 1, 1, True);
  XSync(display, False);
  XSetErrorHandler(usual);
  // The server holds the segment now if it ever will; marked for removal, it goes when
  // both sides let go of it, also when this program ends abruptly.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  XEvent completion;
  attached_ = XCheckIfEvent(display, &completion, &completion_predicate,
                            reinterpret_cast<XPointer>(this)) == True;
  return attached_;
}

bool SharedImageDrawing::is_completion(const XEvent& event) const {
  return event.type == completion_type_ &&
         reinterpret_cast<const XShmCompletionEvent&>(event).drawable == canvas_.window();
}

Bool SharedImageDrawing::completion_predicate(Display*, XEvent* event, XPointer drawing) {
  return reinterpret_cast<const SharedImageDrawing*>(drawing)->is_completion(*event) ? True : False;
}

// The completion has normally long arrived, and SDL may have read it already, which
// note() has seen. Takes the completion alone from the queue, leaving every other event
// to SDL in its order.
void SharedImageDrawing::wait_until_read() {
  if (!being_read_) {
    return;
  }
  XEvent completion;
  XIfEvent(canvas_.display(), &completion, &completion_predicate, reinterpret_cast<XPointer>(this));
  being_read_ = false;
}

// Puts client rows `first` to `last` on the screen without waiting for the server; the
// server clips them to the window's size.
void SharedImageDrawing::put(int first, int last) {
  if (XShmPutImage(canvas_.display(), canvas_.window(), canvas_.context(), image_, 0, first, 0,
                   first, kClientWidth, static_cast<unsigned>(last - first + 1), True) == False) {
    throw std::runtime_error("cannot put the frame into the window");
  }
  being_read_ = true;
  XFlush(canvas_.display());
}

}  // namespace player
