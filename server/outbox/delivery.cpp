/*
 * Sends one mail over SMTP or one text message as an HTTP POST, each as a single blocking libcurl
 * transfer. Every send builds its own handle and strings, so sends share only the process-wide
 * libcurl setup that the first NewHandle call makes. The settings come from a DeliveryConfig,
 * which FromEnvironment fills from environment variables. HostOf feeds both the loopback test,
 * which decides how strict the transport must be, and the error texts, which name a host rather
 * than the whole URL.
 */
#include "server/outbox/delivery.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace khela {

namespace {

// An unset variable reads as an empty string, the same as one set to nothing; a std::string must
// not be built from the null that getenv returns.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct CurlInit {
  CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static runs curl_global_init once, before the first handle exists, even when
// several threads arrive together. The deleter cleans the handle up on each way out, including a
// throw.
std::unique_ptr<CURL, void (*)(CURL*)> NewHandle() {
  static CurlInit init;
  CURL* h = curl_easy_init();
  if (!h) throw std::runtime_error("delivery: cannot start a transfer");
  return {h, curl_easy_cleanup};
}

struct Payload {
  std::string data;
  // Bytes already handed to libcurl; never larger than data.size(), so the subtraction in
  // ReadPayload cannot wrap.
  std::size_t offset = 0;
};

// libcurl calls this until it returns 0, which marks the end of the upload. With 10 bytes of data
// and room for 4, the calls return 4, 4, 2 and then 0.
std::size_t ReadPayload(char* out, std::size_t size, std::size_t n, void* user) {
  auto* p = static_cast<Payload*>(user);
  std::size_t room = size * n;
  std::size_t left = p->data.size() - p->offset;
  std::size_t take = left < room ? left : room;
  p->data.copy(out, take, p->offset);
  p->offset += take;
  return take;
}

// Reporting fewer bytes than were offered would make libcurl abort the transfer, and with no
// callback it would print the response to stdout.
std::size_t Discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

// Host part of scheme://[user@]host[:port]/...
std::string HostOf(std::string_view url) {
  auto s = url.find("://");
  if (s == std::string_view::npos) return {};
  url.remove_prefix(s + 3);
  url = url.substr(0, url.find('/'));
  if (auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  if (!url.empty() && url.front() == '[') return std::string(url.substr(1, url.find(']') - 1));
  // Without a port, find gives npos and substr keeps the whole rest.
  return std::string(url.substr(0, url.find(':')));
}

// Lines of a header must not carry a line break of their own.
std::string OneLine(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace

DeliveryConfig DeliveryConfig::FromEnvironment() {
  DeliveryConfig c;
  c.smtp_url = Env("KHELA_SMTP_URL");
  c.smtp_user = Env("KHELA_SMTP_USER");
  c.smtp_password = Env("KHELA_SMTP_PASSWORD");
  c.smtp_from = Env("KHELA_SMTP_FROM");
  c.sms_url = Env("KHELA_SMS_URL");
  c.sms_token = Env("KHELA_SMS_TOKEN");
  return c;
}

bool IsLoopbackUrl(std::string_view url) {
  std::string host = HostOf(url);
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

void SendMailSmtp(const DeliveryConfig& c, std::string_view to, std::string_view subject, std::string_view text) {
  auto h = NewHandle();
  Payload payload;
  std::string body;
  for (char ch : text) {  // SMTP lines end in CRLF
    if (ch == '\n') body += "\r\n";
    else body += ch;
  }
  // The blank line ends the headers. OneLine on each value keeps a line break in an address or
  // subject from starting another header.
  payload.data = "To: " + OneLine(to) + "\r\nFrom: " + OneLine(c.smtp_from) + "\r\nSubject: " + OneLine(subject) +
                 "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
  std::string rcpt = "<" + OneLine(to) + ">";
  std::string from = "<" + OneLine(c.smtp_from) + ">";
  curl_slist* rcpts = curl_slist_append(nullptr, rcpt.c_str());
  curl_easy_setopt(h.get(), CURLOPT_URL, c.smtp_url.c_str());
  curl_easy_setopt(h.get(), CURLOPT_MAIL_FROM, from.c_str());
  // libcurl keeps the pointers to this list and to payload instead of copying them, so both must
  // live until curl_easy_perform returns.
  curl_easy_setopt(h.get(), CURLOPT_MAIL_RCPT, rcpts);
  curl_easy_setopt(h.get(), CURLOPT_READFUNCTION, ReadPayload);
  curl_easy_setopt(h.get(), CURLOPT_READDATA, &payload);
  curl_easy_setopt(h.get(), CURLOPT_UPLOAD, 1L);
  // Keeps libcurl from using signals for its timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.get(), CURLOPT_TIMEOUT, 30L);
  // A local relay may lack TLS, so there it is used only if offered; for other hosts the transfer
  // fails without it.
  curl_easy_setopt(h.get(), CURLOPT_USE_SSL, IsLoopbackUrl(c.smtp_url) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  if (!c.smtp_user.empty()) {
    curl_easy_setopt(h.get(), CURLOPT_USERNAME, c.smtp_user.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PASSWORD, c.smtp_password.c_str());
  }
  CURLcode rc = curl_easy_perform(h.get());
  curl_slist_free_all(rcpts);
  if (rc != CURLE_OK)
    throw std::runtime_error("mail server " + HostOf(c.smtp_url) + " refused the message: " + curl_easy_strerror(rc));
}

void SendSmsGateway(const DeliveryConfig& c, std::string_view to, std::string_view text) {
  // rfind with position 0 is a prefix test that looks nowhere else in the string.
  if (c.sms_url.rfind("https://", 0) != 0 && !IsLoopbackUrl(c.sms_url))
    throw std::runtime_error("SMS gateway must be https:// (plain http only on this machine)");
  auto h = NewHandle();
  std::string body = nlohmann::json{{"to", std::string(to)}, {"text", std::string(text)}}.dump();
  std::string auth = "Authorization: Bearer " + OneLine(c.sms_token);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  if (!c.sms_token.empty()) headers = curl_slist_append(headers, auth.c_str());
  curl_easy_setopt(h.get(), CURLOPT_URL, c.sms_url.c_str());
  curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers);
  // Setting the fields also makes the request a POST. libcurl does not copy them, so body must
  // outlive the transfer.
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.get(), CURLOPT_TIMEOUT, 30L);
  CURLcode rc = curl_easy_perform(h.get());
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK)
    throw std::runtime_error("SMS gateway " + HostOf(c.sms_url) + " unreachable: " + curl_easy_strerror(rc));
  // An HTTP error still ends with CURLE_OK, so the status needs its own check. Redirects are not
  // followed by default, so a 302 counts as refused too.
  if (status < 200 || status >= 300)
    throw std::runtime_error("SMS gateway " + HostOf(c.sms_url) + " refused the message: HTTP " +
                             std::to_string(status));
}

}  // namespace khela
