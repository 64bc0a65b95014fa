#include "wayland_session.h"

#include <pwd.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "child_process.h"
#include "ppm_image.h"
#include "program_output.h"
#include "sway_ipc.h"
#include "virtual_input.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTimeout{10000};
constexpr milliseconds kStartPoll{5};
constexpr milliseconds kStopTimeout{5000};
constexpr milliseconds kWindowPoll{10};
// Sway shows a change of a window's place or border once the program has drawn after
// it, or after 200 ms, its transaction timeout: a window unchanged longer has settled.
constexpr milliseconds kWindowSettle{300};
constexpr milliseconds kGrimTimeout{5000};

// Sway will not run as root; a root test process runs it as this user.
constexpr char kUnprivilegedUser[] = "nobody";

// Short, as socket paths must be, and open to the user that runs sway whatever TMPDIR
// says.
constexpr char kRuntimeDirectoryTemplate[] = "/tmp/qor-wayland-XXXXXX";
constexpr char kIpcSocketName[] = "sway-ipc.sock";
constexpr char kConfigName[] = "sway.config";

// A user's defaults, less what would start other programs (Xwayland, a bar, a
// wallpaper), on an output of a known size.
std::string sway_config() {
  return "xwayland disable\n"
         "output * resolution " +
         std::to_string(WaylandSession::kOutputWidth) + "x" +
         std::to_string(WaylandSession::kOutputHeight) + " scale 1\n";
}

// The name that sway gives the session's virtual pointer, as an input device.
constexpr char kPointerIdentifier[] = "0:0:virtual_pointer";

std::filesystem::path installed(std::string_view program) {
  if (const auto path = test_support::find_on_path(program)) {
    return *path;
  }
  throw WaylandUnavailable(std::string(program) + " is not installed (not found on PATH)");
}

std::optional<WaylandWindow> window_in(const nlohmann::json& node, pid_t pid, bool floating) {
  if (node.value("pid", -1) == pid) {
    const nlohmann::json& rect = node.at("rect");
    const nlohmann::json& inner = node.at("window_rect");
    WaylandWindow window;
    window.title = node.at("name").is_string() ? node.at("name").get<std::string>() : "";
    window.content = {rect.at("x").get<int>() + inner.at("x").get<int>(),
                      rect.at("y").get<int>() + inner.at("y").get<int>(),
                      inner.at("width").get<int>(), inner.at("height").get<int>()};
    window.floating = floating;
    window.focused = node.value("focused", false);
    return window;
  }
  for (const auto& [list, floating_list] : {std::pair{"nodes", false}, {"floating_nodes", true}}) {
    for (const nlohmann::json& child : node.value(list, nlohmann::json::array())) {
      if (auto window = window_in(child, pid, floating_list)) {
        return window;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

WaylandSession::WaylandSession() {
  try {
    start();
    wait_until_ready();
    input_ = std::make_unique<VirtualInput>(runtime_directory_ / wayland_display_);
  } catch (...) {
    stop();
    throw;
  }
}

WaylandSession::~WaylandSession() {
  stop();
}

void WaylandSession::start() {
  const std::filesystem::path sway = installed("sway");
  installed("grim");

  std::string folder = kRuntimeDirectoryTemplate;
  if (mkdtemp(folder.data()) == nullptr) {
    throw std::runtime_error("cannot make a runtime directory for sway: " +
                             std::string(std::strerror(errno)));
  }
  runtime_directory_ = folder;
  const std::filesystem::path config = runtime_directory_ / kConfigName;
  std::ofstream(config) << sway_config();
  std::filesystem::permissions(
      config, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);

  // A root test process hands the runtime directory, which must be the user's own and
  // private, to the user that runs sway.
  std::optional<test_support::ChildSetup::User> user;
  if (geteuid() == 0) {
    const passwd* entry = getpwnam(kUnprivilegedUser);
    if (entry == nullptr) {
      throw WaylandUnavailable(std::string("sway will not run as root, and there is no user ") +
                               kUnprivilegedUser + " to run it as");
    }
    user = test_support::ChildSetup::User{entry->pw_uid, entry->pw_gid};
    if (chown(runtime_directory_.c_str(), user->uid, user->gid) != 0) {
      throw std::runtime_error("cannot hand " + runtime_directory_.string() + " to " +
                               kUnprivilegedUser + ": " + std::strerror(errno));
    }
  }

  log_.emplace("sway-log");
  pid_ = test_support::start_child({
      .argv = {sway.string(), "--config", config.string()},
      .environment =
          {
              "XDG_RUNTIME_DIR=" + runtime_directory_.string(),
              "SWAYSOCK=" + (runtime_directory_ / kIpcSocketName).string(),
              "HOME=" + runtime_directory_.string(),
              "PATH=/usr/bin:/bin",
              // No screens, no input devices, no GPU: outputs in memory, drawn by the CPU.
              "WLR_BACKENDS=headless",
              "WLR_LIBINPUT_NO_DEVICES=1",
              "WLR_RENDERER=pixman",
          },
      .output_fd = log_->fd(),
      .error_fd = log_->fd(),
      .user = user,
  });
}

// Sway takes clients once its IPC answers and its output is on; its Wayland socket is
// the one wayland-N in the runtime directory.
void WaylandSession::wait_until_ready() {
  const std::filesystem::path ipc_socket = runtime_directory_ / kIpcSocketName;
  const std::regex socket_name("wayland-[0-9]+");
  const auto deadline = steady_clock::now() + kStartTimeout;
  while (steady_clock::now() < deadline) {
    if (const auto ending = test_support::reap_within(pid_, milliseconds{0})) {
      pid_ = -1;
      throw WaylandUnavailable("sway ended as it started (" + ending->describe() + "); it said:\n" +
                               log());
    }
    // The socket is there once sway has bound it, a moment before it listens.
    if (!ipc_ && std::filesystem::exists(ipc_socket)) {
      try {
        ipc_ = std::make_unique<SwayIpc>(ipc_socket);
      } catch (const SwayNotListening&) {
        // Not yet: the next look tries again, until the time for starting is up.
      }
    }
    if (ipc_) {
      bool output_on = false;
      for (const nlohmann::json& output : ipc_->outputs()) {
        output_on = output_on || output.value("active", false);
      }
      for (const auto& entry : std::filesystem::directory_iterator(runtime_directory_)) {
        const std::string name = entry.path().filename().string();
        if (output_on && entry.is_socket() && std::regex_match(name, socket_name)) {
          wayland_display_ = name;
          return;
        }
      }
    }
    std::this_thread::sleep_for(kStartPoll);
  }
  throw WaylandUnavailable("sway did not take clients within " +
                           std::to_string(kStartTimeout.count()) + " ms; it said:\n" + log());
}

void WaylandSession::stop() {
  input_.reset();
  ipc_.reset();
  if (pid_ > 0) {
    test_support::terminate_and_reap(pid_, kStopTimeout);
    pid_ = -1;
  }
  log_.reset();
  if (!runtime_directory_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(runtime_directory_, error);
    if (error) {
      std::cerr << "cannot remove sway's runtime directory " << runtime_directory_ << ": "
                << error.message() << '\n';
    }
    runtime_directory_.clear();
  }
}

std::vector<std::string> WaylandSession::client_environment() const {
  // Less what would steer a program to another display or session.
  std::vector<std::string> variables =
      test_support::own_environment_without({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                             "XDG_RUNTIME_DIR", "SWAYSOCK", "SDL_VIDEODRIVER"});
  variables.push_back("XDG_RUNTIME_DIR=" + runtime_directory_.string());
  variables.push_back("WAYLAND_DISPLAY=" + wayland_display_);
  return variables;
}

std::optional<WaylandWindow> WaylandSession::find_window(pid_t pid) {
  return window_in(ipc_->tree(), pid, false);
}

std::optional<WaylandWindow> WaylandSession::wait_for_window(pid_t pid, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  std::optional<WaylandWindow> window = find_window(pid);
  auto unchanged_since = steady_clock::now();
  while (!window || steady_clock::now() - unchanged_since < kWindowSettle) {
    if (steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kWindowPoll);
    std::optional<WaylandWindow> now = find_window(pid);
    if (now != window) {
      window = std::move(now);
      unchanged_since = steady_clock::now();
    }
  }
  return window;
}

ScreenImage WaylandSession::read_screen(const OutputArea& area) {
  assert(area.width > 0 && area.height > 0 && "read_screen needs an area");
  const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                               std::to_string(area.width) + "x" + std::to_string(area.height);
  const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime_directory_.string(),
                                                "WAYLAND_DISPLAY=" + wayland_display_};
  ScreenImage image = parse_ppm(
      program_output({"grim", "-t", "ppm", "-g", geometry, "-"}, environment, kGrimTimeout));
  if (image.width != area.width || image.height != area.height) {
    throw std::runtime_error("grim read " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels for " + geometry);
  }
  return image;
}

void WaylandSession::type_text(std::string_view text) {
  input_->type_text(text);
}

void WaylandSession::press_key(std::string_view key_name) {
  input_->press_key(key_name);
}

void WaylandSession::move_pointer(int x, int y) {
  input_->move_pointer(x, y, kOutputWidth, kOutputHeight);
}

void WaylandSession::press_button(int button) {
  input_->press_button(button);
}

void WaylandSession::release_button(int button) {
  input_->release_button(button);
}

void WaylandSession::click(int button) {
  press_button(button);
  release_button(button);
}

void WaylandSession::attach_pointer_to_seat(std::string_view seat) {
  sway_command("seat " + std::string(seat) + " attach " + kPointerIdentifier);
}

void WaylandSession::request_close(pid_t pid) {
  sway_command("[pid=" + std::to_string(pid) + "] kill");
}

void WaylandSession::sway_command(const std::string& command) {
  ipc_->run_command(command);
}

std::string WaylandSession::log() const {
  return log_ ? log_->contents() : std::string();
}

}  // namespace e2e
