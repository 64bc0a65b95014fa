// Part of the platform layer: memory of this program that the X server reads MIT-SHM images
// from, shared so that nothing of it can outlive the program at any moment. Where the
// server takes a file descriptor (MIT-SHM 1.2) the memory is an anonymous memory file
// handed over the connection and no System V segment exists at all; otherwise it is a
// System V segment marked for removal before the server attaches it.
//
// Use: make the XImage with XShmCreateImage (data nullptr, a XShmSegmentInfo of the
// caller's), attach bytes_per_line * height bytes, copy segment() into that
// XShmSegmentInfo and point the image's data at data(); then XShmPutImage as usual.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace player {

class SharedMemory {
 public:
  // How the memory reaches the server.
  enum class Sharing {
    kPassedFile,  // a memory file descriptor sent over the connection
    kSystemV,     // a System V segment, by its id
  };

  // `bytes` of memory that the server has attached, shared the best way it offers.
  // Nothing when the server cannot read this program's memory: it lacks MIT-SHM, the
  // connection is not a local socket, or it refuses the memory (as a server in another
  // IPC namespace does a segment), so the caller can put images without shared memory.
  // Throws std::runtime_error when the memory itself cannot be had here.
  static std::unique_ptr<SharedMemory> attach(Display* display, std::size_t bytes);
  // The same, shared only in the given way: nothing also when the server does not offer it.
  static std::unique_ptr<SharedMemory> attach(Display* display, std::size_t bytes, Sharing sharing);

  // Detaches the memory on the server and releases it here. Must run before the display
  // is closed.
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  std::uint8_t* data() const { return reinterpret_cast<std::uint8_t*>(segment_.shmaddr); }
  std::size_t size() const { return size_; }
  Sharing sharing() const { return sharing_; }

  // The memory as XShmPutImage names it: shmseg and shmaddr; shmid is -1 for a passed
  // file; readOnly is True, as the server only reads images from it.
  const XShmSegmentInfo& segment() const { return segment_; }

 private:
  SharedMemory(Display* display, Sharing sharing, void* address, int shmid, std::size_t bytes);

  static std::unique_ptr<SharedMemory> share_passed_file(Display* display, std::size_t bytes);
  static std::unique_ptr<SharedMemory> share_system_v(Display* display, std::size_t bytes);

  Display* display_;
  Sharing sharing_;
  std::size_t size_;
  XShmSegmentInfo segment_{};
  bool attached_ = false;  // by the server
};

}  // namespace player
