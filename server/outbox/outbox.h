#pragma once
// Mail and text messages leave through files: DIR/outbox/mail/ and DIR/outbox/sms/,
// one file per message, written whole (temporary file, then rename).
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/outbox/delivery.h"

namespace khela {

class Outbox {
 public:
  // DIR/outbox; creates mail/ and sms/. A configured mail server or SMS gateway
  // takes over its kind of message.
  explicit Outbox(std::filesystem::path dir, DeliveryConfig delivery = {});
  // Each returns the written file (empty when sent instead). Throws
  // std::runtime_error when the message could be neither written nor sent.
  std::filesystem::path Mail(std::string_view to, std::string_view subject, std::string_view text);
  std::filesystem::path Sms(std::string_view to, std::string_view text);

  std::filesystem::path mail_dir() const { return dir_ / "mail"; }
  std::filesystem::path sms_dir() const { return dir_ / "sms"; }

 private:
  std::filesystem::path Write(const std::filesystem::path& folder, const std::string& content);
  std::filesystem::path dir_;
  DeliveryConfig delivery_;
  std::atomic<unsigned> counter_{0};
};

}  // namespace khela
