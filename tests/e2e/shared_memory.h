// The System V shared memory segments that a process made, as the kernel lists them: to
// tell whether a program left any behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace e2e {

struct SharedMemorySegment {
  int id = 0;            // shmid
  std::size_t size = 0;  // bytes
  pid_t creator = 0;
  int attachments = 0;  // processes that have it attached now
  // shmctl(IPC_RMID) was called: it goes with its last detachment.
  bool marked_for_removal = false;
};

// The segments that process `creator` made and that still exist, from
// /proc/sysvipc/shm. Throws std::runtime_error when that cannot be read.
std::vector<SharedMemorySegment> shared_memory_segments_of(pid_t creator);

}  // namespace e2e
