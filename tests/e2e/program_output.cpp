#include "program_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

std::string describe(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) {
    text += (text.empty() ? "" : " ") + arg;
  }
  return text;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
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

std::string program_output(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, milliseconds timeout) {
  assert(!argv.empty() && "program_output needs a program to run");
  std::vector<std::string> args = argv;
  std::vector<std::string> variables = environment;
  std::vector<char*> arg_pointers = pointers_to(args);
  std::vector<char*> variable_pointers = pointers_to(variables);
  int output_pipe[2];
  int error_pipe[2];
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0 || pipe2(output_pipe, O_CLOEXEC) != 0 || pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipes for " + argv[0]);
  }
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork to start " + argv[0]);
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(output_pipe[1], STDOUT_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    execvpe(arg_pointers[0], arg_pointers.data(), variable_pointers.data());
    _exit(127);
  }
  close(null_fd);
  close(output_pipe[1]);
  close(error_pipe[1]);

  std::array<std::string, 2> texts;  // standard output, standard error
  std::array<pollfd, 2> readable = {pollfd{output_pipe[0], POLLIN, 0},
                                    pollfd{error_pipe[0], POLLIN, 0}};
  const auto deadline = steady_clock::now() + timeout;
  bool late = false;
  while (readable[0].fd >= 0 || readable[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    if (poll(readable.data(), readable.size(), static_cast<int>(left.count())) < 0 &&
        errno != EINTR) {
      break;
    }
    for (std::size_t i = 0; i < readable.size(); ++i) {
      if (readable[i].fd < 0 || readable[i].revents == 0) {
        continue;
      }
      char buffer[65536];
      const ssize_t count = read(readable[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[i].append(buffer, static_cast<std::size_t>(count));
      } else {
        close(readable[i].fd);
        readable[i].fd = -1;
      }
    }
  }
  for (const pollfd& pipe_end : readable) {
    if (pipe_end.fd >= 0) {
      close(pipe_end.fd);
    }
  }
  if (late) {
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (late) {
    throw std::runtime_error(describe(argv) + " did not end within " +
                             std::to_string(timeout.count()) + " ms; it said:\n" + texts[1]);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string ending = WIFEXITED(status)
                                   ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "signal " + std::to_string(WTERMSIG(status));
    throw std::runtime_error(describe(argv) + " failed (" + ending + "); it said:\n" + texts[1]);
  }
  return texts[0];
}

}  // namespace e2e
