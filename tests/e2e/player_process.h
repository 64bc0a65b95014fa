// The program under test as a child process: started with a chosen display, its
// standard error collected, its end awaited with a timeout, and never left running.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace e2e {

class PlayerProcess {
 public:
  // Starts `executable` with DISPLAY set to `display`, or with no display at all.
  // Throws std::runtime_error when it cannot be started.
  PlayerProcess(const std::filesystem::path& executable, const std::optional<std::string>& display);
  // Starts `executable` with exactly `environment` ("NAME=value" each).
  PlayerProcess(const std::filesystem::path& executable, std::vector<std::string> environment);
  // Kills the program and whatever it started, if they still run.
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  pid_t pid() const { return pid_; }

  // How the program ended, once it has; nothing while it runs.
  std::optional<test_support::ExitStatus> exit_status();
  // Waits up to `timeout` for the program to end.
  std::optional<test_support::ExitStatus> wait_for_exit(std::chrono::milliseconds timeout);

  // Stops the program where it is (SIGSTOP) and waits until it has stopped; false when
  // it has ended instead.
  bool pause();
  // Lets a paused program go on (SIGCONT).
  void resume();
  // Waits up to `timeout` until the program's main thread sleeps in the kernel, as while
  // it waits for the X server's reply; false when it still runs then.
  bool wait_until_sleeping(std::chrono::microseconds timeout) const;

  // All the program has written to its standard error so far; after its end, all of it.
  std::string standard_error();

 private:
  void collect_standard_error(int fd);
  void kill_group_and_reap();

  pid_t pid_ = -1;
  std::optional<test_support::ExitStatus> status_;
  std::mutex error_mutex_;
  std::string error_text_;
  std::atomic<bool> stop_collecting_{false};
  std::atomic<bool> collected_{false};  // the pipe has closed
  std::thread collector_;
};

}  // namespace e2e
