/*
 * Starts test child processes with chosen streams, user, process group and file size limit, and
 * waits for them within time limits. start_child makes every argv and environment pointer and the
 * /dev/null descriptor before fork, so the child runs only become_program's system calls before
 * execve. reap_within polls waitpid without blocking, and terminate_and_reap and run_to_end build
 * on it, escalating to SIGKILL. MemoryFile wraps a memfd read back with pread from offset zero,
 * whatever file position a child's writes left behind.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kReapPoll{2};

// The pointers point into `texts`, which must outlive them and not be resized; the trailing null
// ends the array as execve requires.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// What the child does between fork and exec: async-signal-safe calls only.
[[noreturn]] void become_program(const ChildSetup& setup, pid_t parent, int null_fd,
                                 const rlimit& file_size, char* const argv[], char* const envp[]) {
  // Groups are dropped and the gid set before setuid, since a process that has already become the
  // user may no longer change them; status 126 tells this failure apart from a failed exec.
  if (setup.user && (setgroups(0, nullptr) != 0 || setgid(setup.user->gid) != 0 ||
                     setuid(setup.user->uid) != 0)) {
    _exit(126);
  }
  if (setup.own_process_group) {
    setpgid(0, 0);
  }
  // Set after the change of user, which clears it: nothing started here may outlive a test
  // process that dies.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that died before prctl ran would never send the signal, so the child checks it still
  // has the same parent.
  if (getppid() != parent) {
    _exit(127);
  }
  // null_fd is close-on-exec, so after dup2 only standard input keeps /dev/null open in the
  // program.
  dup2(null_fd, STDIN_FILENO);
  if (setup.output_fd != kInheritedStream) {
    dup2(setup.output_fd, STDOUT_FILENO);
  }
  if (setup.error_fd != kInheritedStream) {
    dup2(setup.error_fd, STDERR_FILENO);
  }
  if (setup.kept_fd >= 0) {
    // Clearing the descriptor flags drops FD_CLOEXEC, so this descriptor alone survives execve
    // under its number.
    fcntl(setup.kept_fd, F_SETFD, 0);
  }
  if (setup.file_size_limit) {
    // An ignored signal stays ignored across execve, so a write past the limit fails with EFBIG in
    // the program.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &file_size);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

ExitStatus ExitStatus::from_wait_status(int status) {
  if (WIFEXITED(status)) {
    return ExitStatus{true, WEXITSTATUS(status)};
  }
  // Any status that is not a normal exit is read as a death by signal.
  return ExitStatus{false, WTERMSIG(status)};
}

std::string ExitStatus::describe() const {
  if (exited) {
    return "exit status " + std::to_string(code);
  }
  return "killed by signal " + std::to_string(code) + " (" + strsignal(code) + ")";
}

std::optional<std::filesystem::path> find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Using <= lets an empty last entry be tried: with PATH "/a:" the folders tried are "/a" and
  // then "", which leaves `program` relative to the working directory.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> own_environment_without(std::initializer_list<std::string_view> names) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    // An entry without '=' has find give npos, so the whole entry counts as its name.
    const std::string_view name = variable.substr(0, variable.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      variables.emplace_back(variable);
    }
  }
  return variables;
}

std::vector<std::string> environment_without_display() {
  return own_environment_without({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
}

MemoryFile::MemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
  if (fd_ < 0) {
    throw std::runtime_error(std::string("cannot make the file in memory ") + name + ": " +
                             std::strerror(errno));
  }
}

MemoryFile::~MemoryFile() {
  close(fd_);
}

std::string MemoryFile::contents() const {
  std::string text;
  char buffer[65536];
  off_t offset = 0;
  ssize_t count = 0;
  // The loop stops at end of file (0) or on an error (-1), returning what was read until then.
  while ((count = pread(fd_, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
  return text;
}

pid_t start_child(const ChildSetup& setup) {
  assert(!setup.argv.empty() && "a child needs a program to run");
  const std::string& program = setup.argv.front();
  if (access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error(program + " cannot be run: " + std::strerror(errno));
  }
  // Everything the child needs is made before fork.
  std::vector<std::string> args = setup.argv;
  std::vector<std::string> variables = setup.environment;
  const std::vector<char*> argv = pointers_to(args);
  const std::vector<char*> envp = pointers_to(variables);
  rlimit file_size{};
  if (setup.file_size_limit) {
    file_size.rlim_cur = file_size.rlim_max = *setup.file_size_limit;
  }
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) {
    throw std::runtime_error("cannot open /dev/null to start " + program);
  }
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    close(null_fd);
    throw std::runtime_error("cannot fork to start " + program);
  }
  if (pid == 0) {
    become_program(setup, parent, null_fd, file_size, argv.data(), envp.data());
  }
  if (setup.own_process_group) {
    // Here as well as in the child, so that the group exists whichever runs first.
    setpgid(pid, pid);
  }
  close(null_fd);
  return pid;
}

std::optional<ExitStatus> reap_within(pid_t pid, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    assert(result >= 0 && "reap_within needs a child of this process that is not reaped yet");
    if (result == pid) {
      return ExitStatus::from_wait_status(status);
    }
    if (steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
}

void terminate_and_reap(pid_t pid, milliseconds timeout) {
  kill(pid, SIGTERM);
  // The second wait after SIGKILL is bounded by the same timeout, and its result is dropped.
  if (!reap_within(pid, timeout)) {
    kill(pid, SIGKILL);
    reap_within(pid, timeout);
  }
}

std::optional<ExitStatus> run_to_end(const ChildSetup& setup, milliseconds timeout) {
  const pid_t pid = start_child(setup);
  if (auto ending = reap_within(pid, timeout)) {
    return ending;
  }
  kill(pid, SIGKILL);
  // The child was just killed, so this blocking wait ends soon and leaves no zombie behind.
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

}  // namespace test_support
