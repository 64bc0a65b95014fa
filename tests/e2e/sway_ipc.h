// A client of sway's IPC socket, as swaymsg is: runs sway commands and asks for its
// window tree and outputs.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace e2e {

// Sway has made its IPC socket but does not take connections on it yet.
class SwayNotListening : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SwayIpc {
 public:
  // Connects to the socket at `path`. Throws SwayNotListening when nothing listens there
  // yet, std::runtime_error for any other failure.
  explicit SwayIpc(const std::filesystem::path& path);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  // Runs `command` as swaymsg would; throws std::runtime_error with sway's reason when
  // sway rejects it.
  void run_command(const std::string& command);
  nlohmann::json tree();     // swaymsg -t get_tree
  nlohmann::json outputs();  // swaymsg -t get_outputs

 private:
  nlohmann::json request(std::uint32_t type, const std::string& payload);

  int fd_ = -1;
};

}  // namespace e2e
