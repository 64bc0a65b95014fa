#include "wayland_session.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "ppm_image.h"
#include "program_output.h"
#include "sway_ipc.h"
#include "virtual_input.h"

extern char** environ;

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTimeout{10000};
constexpr milliseconds kStartPoll{5};
constexpr milliseconds kStopTimeout{5000};
constexpr milliseconds kReapPoll{5};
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

// The variables that would steer a program to another display or session.
bool names_a_display(std::string_view variable) {
  const std::string_view name = variable.substr(0, variable.find('='));
  return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "WAYLAND_SOCKET" ||
         name == "XDG_RUNTIME_DIR" || name == "SWAYSOCK" || name == "SDL_VIDEODRIVER";
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

std::filesystem::path installed(std::string_view program) {
  if (const auto path = find_on_path(program)) {
    return *path;
  }
  throw WaylandUnavailable(std::string(program) + " is not installed (not found on PATH)");
}

// True once `pid` has ended and been reaped.
bool reaped_within(pid_t pid, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid || (result < 0 && errno == ECHILD)) {
      return true;
    }
    if (steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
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
  const bool as_root = geteuid() == 0;
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (as_root) {
    const passwd* user = getpwnam(kUnprivilegedUser);
    if (user == nullptr) {
      throw WaylandUnavailable(std::string("sway will not run as root, and there is no user ") +
                               kUnprivilegedUser + " to run it as");
    }
    uid = user->pw_uid;
    gid = user->pw_gid;
    if (chown(runtime_directory_.c_str(), uid, gid) != 0) {
      throw std::runtime_error("cannot hand " + runtime_directory_.string() + " to " +
                               kUnprivilegedUser + ": " + std::strerror(errno));
    }
  }

  std::vector<std::string> args = {sway.string(), "--config", config.string()};
  std::vector<std::string> variables = {
      "XDG_RUNTIME_DIR=" + runtime_directory_.string(),
      "SWAYSOCK=" + (runtime_directory_ / kIpcSocketName).string(),
      "HOME=" + runtime_directory_.string(),
      "PATH=/usr/bin:/bin",
      // No screens, no input devices, no GPU: outputs in memory, drawn by the CPU.
      "WLR_BACKENDS=headless",
      "WLR_LIBINPUT_NO_DEVICES=1",
      "WLR_RENDERER=pixman",
  };
  std::vector<char*> argv = pointers_to(args);
  std::vector<char*> envp = pointers_to(variables);
  log_fd_ = memfd_create("sway-log", MFD_CLOEXEC);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log_fd_ < 0 || null_fd < 0) {
    if (null_fd >= 0) {
      close(null_fd);
    }
    throw std::runtime_error("cannot set up the log for sway");
  }
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    close(null_fd);
    throw std::runtime_error("cannot fork to start sway");
  }
  if (pid == 0) {
    if (as_root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      _exit(126);
    }
    // Set after the change of user, which clears it: sway must not outlive the test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd_, STDOUT_FILENO);
    dup2(log_fd_, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(null_fd);
  pid_ = pid;
}

// Sway takes clients once its IPC answers and its output is on; its Wayland socket is
// the one wayland-N in the runtime directory.
void WaylandSession::wait_until_ready() {
  const std::filesystem::path ipc_socket = runtime_directory_ / kIpcSocketName;
  const std::regex socket_name("wayland-[0-9]+");
  const auto deadline = steady_clock::now() + kStartTimeout;
  while (steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      const std::string ending = WIFEXITED(status)
                                     ? "exit status " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status));
      throw WaylandUnavailable("sway ended as it started (" + ending + "); it said:\n" + log());
    }
    if (!ipc_ && std::filesystem::exists(ipc_socket)) {
      ipc_ = std::make_unique<SwayIpc>(ipc_socket);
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
    kill(pid_, SIGTERM);
    if (!reaped_within(pid_, kStopTimeout)) {
      kill(pid_, SIGKILL);
      reaped_within(pid_, kStopTimeout);
    }
    pid_ = -1;
  }
  if (log_fd_ >= 0) {
    close(log_fd_);
    log_fd_ = -1;
  }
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
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!names_a_display(*entry)) {
      variables.emplace_back(*entry);
    }
  }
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

void WaylandSession::request_close(pid_t pid) {
  ipc_->run_command("[pid=" + std::to_string(pid) + "] kill");
}

std::string WaylandSession::log() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t count = 0;
  while ((count = pread(log_fd_, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
  return text;
}

}  // namespace e2e
