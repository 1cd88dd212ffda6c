/*
 * Hands a message to a server when one is configured for its kind, and otherwise writes it as a
 * file. Mail and Sms each look only at their own URL, so mail can go out by SMTP while text
 * messages still land in their folder. Both build the full content first and leave the file work
 * to Write.
 */
#include "server/outbox/outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace khela {

Outbox::Outbox(std::filesystem::path dir, DeliveryConfig delivery)
    : dir_(std::move(dir)), delivery_(std::move(delivery)) {
  std::filesystem::create_directories(mail_dir());
  std::filesystem::create_directories(sms_dir());
}

std::filesystem::path Outbox::Write(const std::filesystem::path& folder, const std::string& content) {
  auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  // Zero-padded microseconds make names sort by time; the process id and counter separate messages
  // made in the same microsecond.
  char name[64];
  std::snprintf(name, sizeof name, "%020lld-%d-%06u.txt", static_cast<long long>(now), static_cast<int>(getpid()),
                counter_.fetch_add(1));
  std::filesystem::path final_path = folder / name;
  // The temporary file sits in the target folder because rename cannot cross file systems.
  std::filesystem::path tmp = folder / (std::string(".") + name + ".tmp");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("outbox: cannot create " + tmp.string());
  std::size_t off = 0;
  // write may take fewer bytes than asked, so the loop continues from off.
  while (off < content.size()) {
    ssize_t n = ::write(fd, content.data() + off, content.size() - off);
    if (n <= 0) {
      ::close(fd);
      std::filesystem::remove(tmp);
      throw std::runtime_error("outbox: cannot write " + tmp.string());
    }
    off += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  std::filesystem::rename(tmp, final_path);
  // The rename itself is durable only once the folder is synced.
  int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is no error here: the message already has its final name.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return final_path;
}

std::filesystem::path Outbox::Mail(std::string_view to, std::string_view subject, std::string_view text) {
  if (!delivery_.smtp_url.empty()) {
    SendMailSmtp(delivery_, to, subject, text);
    // The empty path tells the caller that no file exists.
    return {};
  }
  std::string content = "To: " + std::string(to) + "\nSubject: " + std::string(subject) + "\n\n" + std::string(text);
  if (content.empty() || content.back() != '\n') content += '\n';
  return Write(mail_dir(), content);
}

std::filesystem::path Outbox::Sms(std::string_view to, std::string_view text) {
  if (!delivery_.sms_url.empty()) {
    SendSmsGateway(delivery_, to, text);
    return {};
  }
  std::string content = "To: " + std::string(to) + "\n\n" + std::string(text);
  if (content.empty() || content.back() != '\n') content += '\n';
  return Write(sms_dir(), content);
}

}  // namespace khela
