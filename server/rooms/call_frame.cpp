#include "server/rooms/call_frame.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace khela::rooms {

namespace {

// A cursor over the frame; every Read* returns false when the text is not of the
// expected form (then the whole frame goes the general way).
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return p_ == end_; }
  const char* pos() const { return p_; }
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool Take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool Take(std::string_view word) {
    if (std::string_view(p_, end_ - p_).substr(0, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // A string without escapes or control characters, of well-formed UTF-8: printed
  // back, it is the same text. `inner` is its content without the quotes.
  bool ReadPlainString(std::string_view& inner) {
    if (!Take('"')) return false;
    const char* start = p_;
    while (p_ != end_) {
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        inner = std::string_view(start, p_ - start);
        ++p_;
        return true;
      }
      if (c == '\\' || c < 0x20) return false;
      if (c < 0x80) {
        ++p_;
        continue;
      }
      if (!ReadUtf8Tail(c)) return false;
    }
    return false;
  }

  // An integer as the printer prints it: no leading zeros, no "-0", at most `digits`
  // digits, no fraction or exponent after it.
  bool ReadInteger(std::int64_t& value, int digits) {
    const char* start = p_;
    bool negative = Take('-');
    const char* first = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    auto n = p_ - first;
    if (n == 0 || n > digits || (n > 1 && *first == '0')) return false;
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    auto [end, ec] = std::from_chars(start, p_, value);
    if (ec != std::errc() || end != p_) return false;
    return !(negative && value == 0);
  }

  // A number that prints back as the same text (integers as above; a fraction or an
  // exponent as the printer's shortest form of its double), finite within a float.
  bool ReadNumber() {
    const char* start = p_;
    std::int64_t whole;
    if (ReadInteger(whole, 18)) return true;
    p_ = start;
    Take('-');
    while (p_ != end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' || *p_ == '+' ||
                          *p_ == '-'))
      ++p_;
    std::string_view token(start, p_ - start);
    if (token.empty() || token.size() > 32) return false;
    double d = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
    if (ec != std::errc() || end != token.data() + token.size()) return false;
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    return nlohmann::json(d).dump() == token;
  }

  // The arguments: an array of one-key objects {"i": int32}, {"f": number}, {"b": bool},
  // {"s": string}, printed without spaces.
  bool ReadArgs(std::size_t& count) {
    count = 0;
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!Take("{\"") || p_ == end_) return false;
      char kind = *p_++;
      if (!Take("\":")) return false;
      std::string_view text;
      std::int64_t n;
      switch (kind) {
        case 'i':
          if (!ReadInteger(n, 10) || n < std::numeric_limits<std::int32_t>::min() ||
              n > std::numeric_limits<std::int32_t>::max())
            return false;
          break;
        case 'f':
          if (!ReadNumber()) return false;
          break;
        case 'b':
          if (!Take("true") && !Take("false")) return false;
          break;
        case 's':
          if (!ReadPlainString(text)) return false;
          break;
        default: return false;
      }
      if (!Take('}')) return false;
      ++count;
    } while (Take(','));
    return Take(']');
  }

 private:
  // The rest of one multi-byte UTF-8 sequence led by `lead` (at p_), as the Unicode
  // standard's table of well-formed sequences allows.
  bool ReadUtf8Tail(unsigned char lead) {
    int more;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) more = 1;
    else if (lead == 0xE0) more = 2, lo = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) more = 2;
    else if (lead == 0xED) more = 2, hi = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) more = 2;
    else if (lead == 0xF0) more = 3, lo = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) more = 3;
    else if (lead == 0xF4) more = 3, hi = 0x8F;
    else return false;
    ++p_;
    for (int i = 0; i < more; ++i, ++p_) {
      if (p_ == end_) return false;
      auto c = static_cast<unsigned char>(*p_);
      if (c < lo || c > hi) return false;
      lo = 0x80, hi = 0xBF;
    }
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<CallFrame> ReadCallFrame(std::string_view frame) {
  constexpr unsigned kOp = 1, kId = 2, kAck = 4, kView = 8, kMethod = 16, kArgs = 32;
  constexpr unsigned kNeeded = kOp | kId | kView | kMethod | kArgs;
  CallFrame out;
  Reader r(frame);
  unsigned seen = 0;
  r.SkipSpace();
  if (!r.Take('{')) return std::nullopt;
  do {
    r.SkipSpace();
    std::string_view key;
    if (!r.ReadPlainString(key)) return std::nullopt;
    r.SkipSpace();
    if (!r.Take(':')) return std::nullopt;
    r.SkipSpace();
    unsigned member = key == "op"       ? kOp
                      : key == "id"     ? kId
                      : key == "ack"    ? kAck
                      : key == "view"   ? kView
                      : key == "method" ? kMethod
                      : key == "args"   ? kArgs
                                        : 0u;
    if (member == 0 || (seen & member)) return std::nullopt;
    seen |= member;
    switch (member) {
      case kOp: {
        std::string_view op;
        if (!r.ReadPlainString(op) || op != wire::room_op::kCall) return std::nullopt;
        break;
      }
      case kId:
        if (!r.ReadInteger(out.id, 18)) return std::nullopt;
        break;
      case kAck:
        if (r.Take("true")) out.ack = true;
        else if (r.Take("false")) out.ack = false;
        else return std::nullopt;
        break;
      case kView: {
        std::int64_t view;
        if (!r.ReadInteger(view, 10) || view < 0 || view > std::numeric_limits<std::int32_t>::max())
          return std::nullopt;
        out.call.view = static_cast<std::int32_t>(view);
        break;
      }
      case kMethod: {
        const char* start = r.pos();
        std::string_view name;
        if (!r.ReadPlainString(name) || name.empty()) return std::nullopt;
        out.call.methodBytes = name.size();
        out.call.methodJson = std::string_view(start, r.pos() - start);
        break;
      }
      case kArgs: {
        const char* start = r.pos();
        if (!r.ReadArgs(out.call.argCount)) return std::nullopt;
        out.call.argsJson = std::string_view(start, r.pos() - start);
        out.call.argsBytes = out.call.argsJson.size();
        break;
      }
    }
    r.SkipSpace();
  } while (r.Take(','));
  if (!r.Take('}')) return std::nullopt;
  r.SkipSpace();
  if (!r.AtEnd() || (seen & kNeeded) != kNeeded) return std::nullopt;
  out.call.typed = true;
  out.call.decodes = true;
  return out;
}

}  // namespace khela::rooms
