#include "x11_shared_memory.h"

#include <X11/Xlib-xcb.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace player {
namespace {

constexpr int kOwnerReadWrite = 0600;
constexpr std::uint8_t kServerReadsOnly = 1;
constexpr char kMemoryFileName[] = "qor-player-image";  // shows in /proc/PID/maps

// What the server offers for sharing memory with this program.
struct Offer {
  bool system_v = false;
  bool passed_file = false;  // MIT-SHM 1.2 and later
};

std::string system_failure(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Over anything but a local socket the server is on another machine, or cannot be
// told apart from one.
bool connected_locally(Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  return getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) ==
             0 &&
         address.ss_family == AF_UNIX;
}

Offer offer(Display* display) {
  if (!connected_locally(display)) {
    return {};
  }
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) {
    return {};
  }
  xcb_generic_error_t* error = nullptr;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), &error);
  std::free(error);
  if (version == nullptr) {
    return {};
  }
  const bool passes_files =
      version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  std::free(version);
  return {true, passes_files};
}

// Whether the server carried out a checked request: a refusal or a broken connection is
// a no.
bool carried_out(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  const bool refused = error != nullptr;
  std::free(error);
  return !refused && xcb_connection_has_error(connection) == 0;
}

}  // namespace

std::unique_ptr<SharedMemory> SharedMemory::attach(Display* display, std::size_t bytes) {
  const Offer offered = offer(display);
  if (offered.passed_file) {
    return share_passed_file(display, bytes);
  }
  if (offered.system_v) {
    return share_system_v(display, bytes);
  }
  return nullptr;
}

std::unique_ptr<SharedMemory> SharedMemory::attach(Display* display, std::size_t bytes,
                                                   Sharing sharing) {
  const Offer offered = offer(display);
  switch (sharing) {
    case Sharing::kPassedFile:
      return offered.passed_file ? share_passed_file(display, bytes) : nullptr;
    case Sharing::kSystemV:
      return offered.system_v ? share_system_v(display, bytes) : nullptr;
  }
  return nullptr;
}

SharedMemory::SharedMemory(Display* display, Sharing sharing, void* address, int shmid,
                           std::size_t bytes)
    : display_(display), sharing_(sharing), size_(bytes) {
  segment_.shmid = shmid;
  segment_.shmaddr = static_cast<char*>(address);
  segment_.readOnly = True;
}

SharedMemory::~SharedMemory() {
  if (attached_) {
    xcb_shm_detach(XGetXCBConnection(display_), static_cast<xcb_shm_seg_t>(segment_.shmseg));
  }
  if (sharing_ == Sharing::kPassedFile) {
    munmap(segment_.shmaddr, size_);
  } else {
    shmdt(segment_.shmaddr);
  }
}

std::unique_ptr<SharedMemory> SharedMemory::share_passed_file(Display* display, std::size_t bytes) {
  assert(bytes > 0 && "shared memory holds at least one byte");
  const int file = memfd_create(kMemoryFileName, MFD_CLOEXEC);
  if (file < 0) {
    throw std::runtime_error(system_failure("cannot make shared memory for the window"));
  }
  void* address = MAP_FAILED;
  if (ftruncate(file, static_cast<off_t>(bytes)) == 0) {
    address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  if (address == MAP_FAILED) {
    const std::string failure = system_failure("cannot map shared memory for the window");
    close(file);
    throw std::runtime_error(failure);
  }
  auto memory = std::unique_ptr<SharedMemory>(
      new SharedMemory(display, Sharing::kPassedFile, address, -1, bytes));
  xcb_connection_t* connection = XGetXCBConnection(display);
  memory->segment_.shmseg = xcb_generate_id(connection);
  // xcb closes the descriptor once it is sent: the mapping here and the server's own keep
  // the memory, which goes when both are gone.
  const xcb_void_cookie_t cookie = xcb_shm_attach_fd_checked(
      connection, static_cast<xcb_shm_seg_t>(memory->segment_.shmseg), file, kServerReadsOnly);
  if (!carried_out(connection, cookie)) {
    return nullptr;
  }
  memory->attached_ = true;
  return memory;
}

std::unique_ptr<SharedMemory> SharedMemory::share_system_v(Display* display, std::size_t bytes) {
  assert(bytes > 0 && "shared memory holds at least one byte");
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | kOwnerReadWrite);
  if (id < 0) {
    throw std::runtime_error(system_failure("cannot make shared memory for the window"));
  }
  void* address = shmat(id, nullptr, 0);
  const int attach_error = errno;
  // Marked for removal the moment it is attached here, the segment goes when the last
  // process attached to it lets go, however this program or the server ends. Linux still
  // lets the server attach a segment so marked, by its id, as long as it exists, which this
  // program's attachment ensures. Only the two calls above run with the segment unmarked.
  if (shmctl(id, IPC_RMID, nullptr) != 0) {
    const std::string failure = system_failure("cannot mark shared memory for removal");
    if (address != reinterpret_cast<void*>(-1)) {
      shmdt(address);
    }
    throw std::runtime_error(failure);
  }
  if (address == reinterpret_cast<void*>(-1)) {
    errno = attach_error;
    throw std::runtime_error(system_failure("cannot map shared memory for the window"));
  }
  auto memory = std::unique_ptr<SharedMemory>(
      new SharedMemory(display, Sharing::kSystemV, address, id, bytes));
  xcb_connection_t* connection = XGetXCBConnection(display);
  memory->segment_.shmseg = xcb_generate_id(connection);
  const xcb_void_cookie_t cookie =
      xcb_shm_attach_checked(connection, static_cast<xcb_shm_seg_t>(memory->segment_.shmseg),
                             static_cast<std::uint32_t>(id), kServerReadsOnly);
  if (!carried_out(connection, cookie)) {
    return nullptr;
  }
  memory->attached_ = true;
  return memory;
}

}  // namespace player
