#pragma once
// Where mail and text messages go. Without a mail server or SMS gateway they are
// written to the outbox folder; with one, they are sent and nothing is written.
#include <string>
#include <string_view>

namespace khela {

struct DeliveryConfig {
  // Mail server, for example "smtps://mail.example.com:465" or "smtp://mail.example.com:587".
  // TLS is required (STARTTLS on smtp://) unless the host is this machine (a local relay).
  std::string smtp_url;
  std::string smtp_user;
  std::string smtp_password;
  std::string smtp_from;  // sender address
  // SMS gateway: an HTTPS endpoint that takes POST {"to": number, "text": message}
  // with "Authorization: Bearer <sms_token>". Plain http only to this machine.
  std::string sms_url;
  std::string sms_token;

  // KHELA_SMTP_URL, KHELA_SMTP_USER, KHELA_SMTP_PASSWORD, KHELA_SMTP_FROM,
  // KHELA_SMS_URL, KHELA_SMS_TOKEN (secrets stay out of the command line).
  static DeliveryConfig FromEnvironment();
};

// Each throws std::runtime_error when the message was not accepted; the error
// text names the server, never the message or a credential.
void SendMailSmtp(const DeliveryConfig& config, std::string_view to, std::string_view subject, std::string_view text);
void SendSmsGateway(const DeliveryConfig& config, std::string_view to, std::string_view text);

// True for URLs whose host is 127.0.0.1, ::1 or localhost.
bool IsLoopbackUrl(std::string_view url);

}  // namespace khela
