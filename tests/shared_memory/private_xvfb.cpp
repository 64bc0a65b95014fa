/*
 * Starts an Xvfb child process and learns its display number through the -displayfd pipe, on which
 * the server writes the number once it accepts connections. The constructor makes the pipe, a
 * memory file for the server's output and the argument list before fork; the child redirects its
 * standard streams, keeps only the pipe's write end across exec and runs Xvfb from PATH. The
 * parent reads one line from the pipe within a time limit; on failure it stops the child and
 * throws with the captured output, otherwise it records the pid and ":" plus the number. The
 * destructor sends SIGTERM and waits for the child.
 */
#include "private_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace shared_memory_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Upper bound on the whole wait for the display number.
constexpr milliseconds kStartTimeout{15000};
constexpr char kXvfb[] = "Xvfb";
constexpr char kScreenGeometry[] = "640x480x24";  // width x height x depth, pixels and bits

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

std::string read_all(int fd) {
  std::string text;
  // The child wrote through a shared offset that now sits at the end, so reading starts again from
  // the beginning.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// The display number that Xvfb writes to its -displayfd once it takes connections; empty
// when it ends or the time is up first.
std::string read_display_number(int fd) {
  std::string number;
  const auto deadline = steady_clock::now() + kStartTimeout;
  while (steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    // Waits at least 1 ms, so that a deadline under a millisecond away does not become a
    // zero-timeout poll; a timeout or interrupted poll goes back to the deadline check.
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left, 1))) <= 0) {
      continue;
    }
    char c = 0;
    // A read that fails or finds end of file, as once Xvfb has exited, gives no number.
    if (read(fd, &c, 1) != 1) {
      return {};
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
  return {};
}

}  // namespace

PrivateXvfb::PrivateXvfb(const std::vector<std::string>& options) {
  const int log_fd = memfd_create("xvfb-log", MFD_CLOEXEC);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int ready[2];
  if (log_fd < 0 || null_fd < 0 || pipe2(ready, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipes for Xvfb");
  }
  // Everything the child needs is made before fork.
  std::vector<std::string> args = {kXvfb,       "-displayfd", std::to_string(ready[1]),
                                   "-screen",   "0",          kScreenGeometry,
                                   "-nolisten", "tcp"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  // Taken before fork, so the child can tell if the parent died before prctl took effect.
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork to start Xvfb");
  }
  if (pid == 0) {
    // The server must not outlive a test process that dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    // Clears close-on-exec on the write end only, so Xvfb inherits it and can write the number.
    fcntl(ready[1], F_SETFD, 0);
    execvp(kXvfb, argv.data());
    _exit(127);
  }
  // The parent drops its own write end, so the read sees end of file when Xvfb exits.
  close(ready[1]);
  close(null_fd);
  const std::string number = read_display_number(ready[0]);
  close(ready[0]);
  if (number.empty()) {
    stop(pid);
    const std::string log = read_all(log_fd);
    close(log_fd);
    throw std::runtime_error("Xvfb did not start; it said:\n" + log);
  }
  close(log_fd);
  pid_ = pid;
  display_name_ = ":" + number;
}

PrivateXvfb::~PrivateXvfb() {
  stop(pid_);
}

}  // namespace shared_memory_test
