#pragma once
// One libpq connection and its statements: every value a parameter (never SQL
// text), results read by column, and a failure thrown with its SQLSTATE.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace khela::pg {

// A statement the server refused; `sqlstate` says why ("40001": serialization failure).
struct PgError : std::runtime_error {
  std::string sqlstate;
  bool link_lost = false;  // the connection broke: the server's state is not known
  PgError(const std::string& what, std::string state, bool lost)
      : std::runtime_error(what), sqlstate(std::move(state)), link_lost(lost) {}
  bool retry() const { return sqlstate == "40001" || sqlstate == "40P01"; }
};

// A parameter: text, a 64-bit integer (sent as text), bytes (binary) or null.
struct Param {
  enum Kind { Text, Bytes, Null } kind = Text;
  std::string value;
  Param(std::string_view text) : value(text) {}  // NOLINT: parameters read as their values
  Param(const std::string& text) : value(text) {}  // NOLINT
  Param(const char* text) : value(text) {}  // NOLINT
  Param(std::int64_t n) : value(std::to_string(n)) {}  // NOLINT
  Param(int n) : value(std::to_string(n)) {}  // NOLINT
  static Param Blob(std::string_view bytes) {
    Param p{bytes};
    p.kind = Bytes;
    return p;
  }
};

class Rows {
 public:
  explicit Rows(pg_result* r) : r_(r) {}
  ~Rows();
  Rows(Rows&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  int size() const;
  std::string Text(int row, int col) const;
  std::int64_t Int(int row, int col) const;
  std::string Bytes(int row, int col) const;  // a bytea column
  int Changed() const;  // rows an INSERT, UPDATE or DELETE changed

 private:
  pg_result* r_;
};

class Link {
 public:
  explicit Link(const std::string& conninfo);  // throws PgError
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  Rows Run(const char* sql, const std::vector<Param>& params = {});
  bool ok() const;
  // Set when a statement lost a serialization conflict (or a deadlock): the
  // transaction is doomed whatever its caller did with the error.
  bool conflicted = false;

 private:
  pg_conn* conn_;
};

}  // namespace khela::pg
