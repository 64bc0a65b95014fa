/*
 * Reads the kernel's table of System V shared memory segments and keeps the ones whose creating
 * process is `creator`. The first line is a heading and is skipped. Each later line is split into
 * its columns in order, with the permissions column read in octal so the removal flag can be
 * tested as a bit. A line that does not parse throws rather than being skipped.
 */
#include "shared_memory.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace e2e {
namespace {

constexpr char kSegmentList[] = "/proc/sysvipc/shm";
constexpr unsigned kMarkedForRemoval = 01000;  // SHM_DEST in the permissions column

}  // namespace

std::vector<SharedMemorySegment> shared_memory_segments_of(pid_t creator) {
  std::ifstream list(kSegmentList);
  std::string line;
  if (!list || !std::getline(list, line)) {
    throw std::runtime_error(std::string("cannot read ") + kSegmentList);
  }
  // After the heading, one segment a line: key shmid perms size cpid lpid nattch ...
  std::vector<SharedMemorySegment> segments;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    long long key = 0;
    SharedMemorySegment segment;
    unsigned permissions = 0;
    pid_t last_user = 0;
    // The permissions column is octal, so the stream switches to std::oct for it and back to
    // std::dec before size; otherwise the size and the pids would be read as octal too.
    fields >> key >> segment.id >> std::oct >> permissions >> std::dec >> segment.size >>
        segment.creator >> last_user >> segment.attachments;
    if (!fields) {
      throw std::runtime_error(std::string("cannot make sense of this line of ") + kSegmentList +
                               ": " + line);
    }
    segment.marked_for_removal = (permissions & kMarkedForRemoval) != 0;
    if (segment.creator == creator) {
      segments.push_back(segment);
    }
  }
  return segments;
}

}  // namespace e2e
