/*
 * Builds and reads the protocol's JSON frames, and holds the snapshot and base64 helpers for their
 * contents. The builders assemble an object and dump it as compact text. ParseFrame goes the other
 * way, sorting text into event, request or response by the members it finds; anything else stays
 * Invalid with a reason in the message. No state is kept between calls.
 */
#include "platform/services/wire/frame.h"

#include <limits>

#include "platform/services/wire/json_text.h"

namespace khela::wire {

namespace {
void Merge(nlohmann::json& into, const nlohmann::json& members) {
  if (!members.is_object()) return;
  for (auto it = members.begin(); it != members.end(); ++it) into[it.key()] = it.value();
}
}  // namespace

std::string MakeRequest(int64_t id, std::string_view op, const nlohmann::json& args) {
  nlohmann::json f = nlohmann::json::object();
  // Merged first, so an "id" or "op" among the arguments is overwritten by the frame's own.
  Merge(f, args);
  f["id"] = id;
  f["op"] = op;
  return f.dump();
}

std::string MakeSuccess(const nlohmann::json& id, const nlohmann::json& result) {
  nlohmann::json f = {{"id", id}, {"ok", true}, {"result", result}};
  return f.dump();
}

std::string MakeFailure(const nlohmann::json& id, int code, std::string_view message) {
  nlohmann::json f = {{"id", id}, {"ok", false}, {"code", code}, {"message", message}};
  // The first three arguments are the defaults for compact output; they are spelled out only to
  // reach the error handler.
  return f.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string MakeEvent(std::string_view name, const nlohmann::json& body) {
  nlohmann::json f = nlohmann::json::object();
  Merge(f, body);
  // Set after the merge, so the body cannot change the event's name.
  f["event"] = name;
  return f.dump();
}

Frame ParseFrame(std::string_view text) {
  Frame f;
  nlohmann::json j;
  // A frame carries a stored value below its path: deeper than a request may be.
  ParseJsonText(text, std::numeric_limits<std::size_t>::max(), j, Limits::kReceivedJsonDepth);
  // ParseJsonText leaves j null on failure, so text that is malformed or nested too deeply also
  // ends here.
  if (!j.is_object()) {
    f.message = "frame is not a JSON object";
    return f;
  }
  // Tested first: a frame with both "event" and "op" counts as an event.
  if (auto ev = j.find("event"); ev != j.end()) {
    if (!ev->is_string()) {
      f.message = "\"event\" is not a string";
      return f;
    }
    f.kind = Frame::Kind::Event;
    // Copied out before j is moved into the body, because ev points into j.
    f.name = ev->get<std::string>();
    f.body = std::move(j);
    return f;
  }
  // Stored before the kind is known, so a malformed request still carries its id.
  if (auto id = j.find("id"); id != j.end()) f.id = *id;
  if (auto op = j.find("op"); op != j.end()) {
    if (!op->is_string() || !f.id.is_number_integer()) {
      f.message = "a request needs an integer \"id\" and a string \"op\"";
      return f;
    }
    f.kind = Frame::Kind::Request;
    f.name = op->get<std::string>();
    f.body = std::move(j);
    return f;
  }
  if (auto ok = j.find("ok"); ok != j.end() && ok->is_boolean()) {
    f.kind = Frame::Kind::Response;
    f.ok = ok->get<bool>();
    if (f.ok) {
      if (auto r = j.find("result"); r != j.end()) f.result = *r;
    } else {
      auto c = j.find("code");
      // A failed response without an integer code is reported as Internal, so it does not keep the
      // default 0.
      f.code = (c != j.end() && c->is_number_integer()) ? c->get<int>() : Code::Internal;
      auto m = j.find("message");
      f.message = (m != j.end() && m->is_string()) ? m->get<std::string>() : std::string();
    }
    f.body = std::move(j);
    return f;
  }
  f.message = "frame is neither a request, a response nor an event";
  return f;
}

nlohmann::json MakeSnapshot(std::string_view path, const nlohmann::json& value) {
  size_t slash = path.rfind('/');
  // Takes what follows the last slash: "users/7" gives "7", and the root gives an empty key.
  std::string key(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return {{"path", path}, {"key", key}, {"exists", !value.is_null()}, {"value", value}};
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Reverses kAlphabet; -1 marks a character outside it, including '=', which the decoder handles
// beforehand.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  // Rounds up to whole groups of three bytes: 4 bytes make 2 groups, so 8 characters.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < size; i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte fills two characters, with zeros in the low four bits: 0x4D becomes "TQ==".
  if (size - i == 1) {
    uint32_t v = uint32_t(data[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool Base64Decode(std::string_view text, std::string& out) {
  out.clear();
  // Empty text passes and decodes to no bytes.
  if (text.size() % 4 != 0) return false;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding only at the very end, and only in the last two places.
        if (!last || k < 2) return false;
        ++pad;
        // Padding still shifts six zero bits in, so the bytes below sit at the same positions in
        // each group.
        v <<= 6;
        continue;
      }
      // Refuses a character after padding, as in "TQ=A".
      if (pad) return false;
      int s = Sextet(c);
      if (s < 0) return false;
      v = (v << 6) | uint32_t(s);
    }
    out += char((v >> 16) & 0xFF);
    // Each '=' drops one byte from the group: "TQ==" yields one byte, and a single '=' yields two.
    if (pad < 2) out += char((v >> 8) & 0xFF);
    if (pad < 1) out += char(v & 0xFF);
  }
  return true;
}

}  // namespace khela::wire
