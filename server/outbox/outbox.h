#pragma once
// Mail and text messages leave through files: DIR/outbox/mail/ and DIR/outbox/sms/,
// one file per message, written whole (temporary file, then rename).
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace khela {

class Outbox {
 public:
  explicit Outbox(std::filesystem::path dir);  // DIR/outbox; creates mail/ and sms/
  // Each returns the written file. Throws std::runtime_error when it cannot write.
  std::filesystem::path Mail(std::string_view to, std::string_view subject, std::string_view text);
  std::filesystem::path Sms(std::string_view to, std::string_view text);

  std::filesystem::path mail_dir() const { return dir_ / "mail"; }
  std::filesystem::path sms_dir() const { return dir_ / "sms"; }

 private:
  std::filesystem::path Write(const std::filesystem::path& folder, const std::string& content);
  std::filesystem::path dir_;
  std::atomic<unsigned> counter_{0};
};

}  // namespace khela
