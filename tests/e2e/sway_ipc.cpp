/*
 * Speaks the i3 IPC protocol over sway's Unix socket. The constructor connects and sets a receive
 * timeout, and each public call goes through request, which writes one header and payload and then
 * reads one header and one reply. Requests and replies pair up in order on the single socket, so a
 * reply whose magic or type differs from the request's is treated as out of turn rather than
 * skipped. The two helpers loop because send and recv may move fewer bytes than asked.
 */
#include "sway_ipc.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

// The i3 IPC protocol that sway speaks: a magic string, the payload's length and the
// message type, both 32 bits in the machine's byte order, then the payload.
constexpr std::array<char, 6> kMagic = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetOutputs = 3;
constexpr std::uint32_t kGetTree = 4;

// Sway answers at once; this long means it hangs.
constexpr timeval kReplyTimeout{5, 0};  // seconds, microseconds

void send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns writing to a socket sway has closed into an EPIPE error here, instead of
    // a SIGPIPE that would end the test process.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) {
      throw std::runtime_error("cannot write to sway's IPC socket: " +
                               std::string(std::strerror(errno)));
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
}

void receive_all(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t received = recv(fd, data, size, 0);
    // Zero means sway closed its end. A negative result includes the timeout set by SO_RCVTIMEO in
    // the constructor, so a silent sway fails after five seconds instead of blocking forever.
    if (received <= 0) {
      throw std::runtime_error(received == 0 ? "sway closed its IPC socket"
                                             : "no answer on sway's IPC socket: " +
                                                   std::string(std::strerror(errno)));
    }
    data += received;
    size -= static_cast<std::size_t>(received);
  }
}

}  // namespace

SwayIpc::SwayIpc(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating null, so a path exactly as long as sun_path is refused
  // as well.
  if (path.native().size() >= sizeof address.sun_path) {
    throw std::runtime_error("sway's IPC socket path is too long: " + path.string());
  }
  std::strcpy(address.sun_path, path.c_str());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 ||
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &kReplyTimeout, sizeof kReplyTimeout) != 0 ||
      connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // errno is saved first because close may overwrite it.
    const int error = errno;
    if (fd_ >= 0) {
      close(fd_);
    }
    const std::string message =
        "cannot connect to sway's IPC socket " + path.string() + ": " + std::strerror(error);
    // A refused connection means the socket file exists but nothing accepts on it yet, so it gets
    // its own exception type, apart from every other failure.
    if (error == ECONNREFUSED) {
      throw SwayNotListening(message);
    }
    throw std::runtime_error(message);
  }
}

SwayIpc::~SwayIpc() {
  close(fd_);
}

void SwayIpc::run_command(const std::string& command) {
  const nlohmann::json results = request(kRunCommand, command);
  // A command reply is an array with one result object per command. Any result lacking a true
  // "success" fails the whole call with sway's "error" text.
  for (const nlohmann::json& result : results) {
    if (!result.value("success", false)) {
      throw std::runtime_error("sway rejected \"" + command +
                               "\": " + result.value("error", std::string("(no reason)")));
    }
  }
}

nlohmann::json SwayIpc::tree() {
  return request(kGetTree, "");
}

nlohmann::json SwayIpc::outputs() {
  return request(kGetOutputs, "");
}

nlohmann::json SwayIpc::request(std::uint32_t type, const std::string& payload) {
  std::array<char, kHeaderSize> header{};
  // The header's length field is 32 bits, so the payload size is narrowed to fit it.
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  std::memcpy(header.data() + kMagic.size(), &length, sizeof length);
  std::memcpy(header.data() + kMagic.size() + sizeof length, &type, sizeof type);
  send_all(fd_, header.data(), header.size());
  send_all(fd_, payload.data(), payload.size());

  receive_all(fd_, header.data(), header.size());
  std::uint32_t reply_length = 0;
  std::uint32_t reply_type = 0;
  std::memcpy(&reply_length, header.data() + kMagic.size(), sizeof reply_length);
  std::memcpy(&reply_type, header.data() + kMagic.size() + sizeof reply_length, sizeof reply_type);
  if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0 || reply_type != type) {
    throw std::runtime_error("sway's IPC socket answered out of turn");
  }
  // The reply is sized from the header's length field, so exactly one message is consumed and the
  // next request starts on a fresh header.
  std::string reply(reply_length, '\0');
  receive_all(fd_, reply.data(), reply.size());
  return nlohmann::json::parse(reply);
}

}  // namespace e2e
