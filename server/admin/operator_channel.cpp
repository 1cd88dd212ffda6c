/*
 * Carries operator writes over a Unix-domain socket from an admin command to the running server.
 * Start makes the socket and a wake pipe, and the channel's thread waits on both in Serve. It
 * handles one connection at a time: Answer checks the peer, reads one line of JSON, lets Run make
 * the write and sends one line back. The destructor writes to the pipe to end that thread.
 * AskRunningServer is the command's end and shares the helpers for reading, writing and timeouts.
 */
#include "server/admin/operator_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/admin/operator_writes.h"
#include "server/base/op_error.h"
#include "server/db/path.h"

namespace khela {

namespace {

// The server gives a command 5 s to send its request; a command waits up to 60 s for
// the answer (the write waits for its commit).
constexpr int kPeerTimeoutSeconds = 5;
constexpr int kAnswerTimeoutSeconds = 60;

// False when the path does not fit together with its closing zero byte, which the memset leaves in
// place: with Linux's 108-byte sun_path, 107 bytes fit and 108 do not.
bool SocketAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.data(), s.size());
  return true;
}

// The limit holds for each blocking read or send. A call that runs out fails, and ReadMessage and
// WriteAll then give up.
void SetTimeouts(int fd, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Reads up to the first newline (or the end); false when the message is too large
// or the peer stalls.
bool ReadMessage(int fd, std::string& out) {
  char buf[4096];
  while (out.find('\n') == std::string::npos) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of input stands in for the newline once some text has come; a close with nothing sent,
    // an error or a timeout is a failure.
    if (n <= 0) return n == 0 && !out.empty();
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > OperatorChannel::kMaxMessageBytes) return false;
  }
  // Also drops whatever followed the newline in the same read, since a connection carries one
  // message each way.
  out.resize(out.find('\n'));
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would by default
    // end the process. send may take only part of the data, so the loop goes on from `done`.
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Throws on a request it does not know, which Answer turns into an `ok: false` answer. A set must
// contain `value`, but that value may be null.
nlohmann::json Run(Database& db, const nlohmann::json& request) {
  const std::string command = request.value("command", "");
  if (command == "set" && request.contains("path") && request["path"].is_string() && request.contains("value")) {
    OperatorSet(db, DbPath::Parse(request["path"].get<std::string>()), request["value"]);
  } else if (command == "set-code" && request.contains("code") && request["code"].is_string()) {
    OperatorSetCode(db, request["code"].get<std::string>());
  } else {
    throw OpError(op_code::kBadRequest, "unknown operator request");
  }
  return {{"ok", true}};
}

}  // namespace

std::unique_ptr<OperatorChannel> OperatorChannel::Start(Database& db, const std::filesystem::path& data_dir,
                                                        std::string& error) {
  const std::filesystem::path socket_path = data_dir / kSocketName;
  sockaddr_un addr;
  if (!SocketAddress(socket_path, addr)) {
    error = "the socket path " + socket_path.string() + " is too long for a socket address";
    return nullptr;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  unlink(socket_path.c_str());
  // Made 0600 from the start: nobody else may connect even for a moment.
  mode_t old_mask = umask(0177);
  // A socket's 0777 masked with 0177 gives 0600. The mask belongs to the whole process, so it is
  // put back right after bind.
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  int wake[2] = {-1, -1};
  if (bound != 0 || listen(fd, 8) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
    error = socket_path.string() + ": " + std::strerror(errno);
    close(fd);
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
    return nullptr;
  }
  // The private constructor rules out make_unique. From here on the channel owns all three
  // descriptors.
  return std::unique_ptr<OperatorChannel>(new OperatorChannel(db, socket_path, fd, wake[0], wake[1]));
}

OperatorChannel::OperatorChannel(Database& db, std::filesystem::path socket, int listen_fd, int wake_read,
                                 int wake_write)
    : db_(db), socket_(std::move(socket)), listen_fd_(listen_fd), wake_read_(wake_read), wake_write_(wake_write) {
  // Started in the body, when the members that Serve reads have been set.
  thread_ = std::thread([this] { Serve(); });
}

OperatorChannel::~OperatorChannel() {
  char byte = 1;
  while (write(wake_write_, &byte, 1) < 0 && errno == EINTR) {
  }
  // Joined before the closes, because until Serve returns it may still poll these descriptors or
  // be finishing an Answer that uses db_.
  thread_.join();
  close(listen_fd_);
  close(wake_read_);
  close(wake_write_);
  unlink(socket_.c_str());
}

void OperatorChannel::Serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the listener, so a stop wins over waiting connections.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    close(fd);
  }
}

void OperatorChannel::Answer(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  // The kernel supplies these credentials, not the peer. A process of another user is dropped
  // without a reply.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid()) return;
  SetTimeouts(fd, kPeerTimeoutSeconds);
  std::string text;
  if (!ReadMessage(fd, text)) return;
  nlohmann::json answer;
  try {
    answer = Run(db_, nlohmann::json::parse(text));
  } catch (const OpError& e) {
    answer = {{"ok", false}, {"code", e.code}, {"message", e.what()}};
  } catch (const std::exception& e) {
    answer = {{"ok", false}, {"code", op_code::kInternal}, {"message", e.what()}};
  }
  // dump() escapes line breaks inside strings, so the newline added here is the first one and
  // marks the end of the message.
  WriteAll(fd, answer.dump() + "\n");
}

std::optional<nlohmann::json> AskRunningServer(const std::filesystem::path& data_dir, const nlohmann::json& request) {
  sockaddr_un addr;
  if (!SocketAddress(data_dir / OperatorChannel::kSocketName, addr)) return std::nullopt;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // No socket, or one a stopped server left behind: nobody is listening.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return std::nullopt;
  }
  SetTimeouts(fd, kAnswerTimeoutSeconds);
  std::string text;
  // Kept when the exchange fails after connecting. It is an answer and not nullopt because the
  // server may already have made the write, and nullopt would make the command write the database
  // as well.
  nlohmann::json answer = {{"ok", false}, {"code", op_code::kInternal}, {"message", "the running server did not answer"}};
  if (WriteAll(fd, request.dump() + "\n") && ReadMessage(fd, text)) {
    try {
      answer = nlohmann::json::parse(text);
    } catch (const std::exception&) {
    }
  }
  close(fd);
  return answer;
}

}  // namespace khela
