/*
 * Runs statements on one libpq connection and turns the answers into C++ values or a PgError. A
 * Link connects in its constructor, and Run hands a good result to a Rows, which owns it and frees
 * it when destroyed. A failed statement becomes an exception that says whether the connection
 * broke. The column readers decode the text form of each value.
 */
#include "server/db/postgres/pg_link.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace khela::pg {

Rows::~Rows() {
  if (r_) PQclear(r_);
}
int Rows::size() const { return PQntuples(r_); }
std::string Rows::Text(int row, int col) const {
  return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
}
std::int64_t Rows::Int(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
std::string Rows::Bytes(int row, int col) const {
  // Results come as text: bytea in its hex form ("\x...").
  std::size_t n = 0;
  unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
  if (!raw) throw PgError("postgres: a bytea value could not be read", "", false);
  std::string out(reinterpret_cast<char*>(raw), n);
  PQfreemem(raw);
  return out;
}
int Rows::Changed() const { return std::atoi(PQcmdTuples(r_)); }

Link::Link(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    // PQconnectdb returns null only when it cannot allocate, and PQstatus reports null as a bad
    // connection, so both failures arrive here. The message is copied before PQfinish frees it,
    // and the destructor will not run after this throw.
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    PQfinish(conn_);
    // The address may hold a password: it is never part of the message.
    throw PgError("postgres: cannot connect: " + why, "", true);
  }
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Link::~Link() { PQfinish(conn_); }

bool Link::ok() const { return PQstatus(conn_) == CONNECTION_OK; }

Rows Link::Run(const char* sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    // A null pointer is how libpq receives SQL NULL. The others point into `params`, which
    // outlives the call.
    values.push_back(p.kind == Param::Null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.kind == Param::Bytes ? 1 : 0);
  }
  // Text without parameters (the schema) may hold several statements.
  PGresult* r = params.empty() ? PQexec(conn_, sql)
                               : PQexecParams(conn_, sql, static_cast<int>(params.size()), nullptr, values.data(),
                                              lengths.data(), formats.data(), 0);
  ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Rows(r);
  // This points into `r`, so it is copied into `code` before PQclear.
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string what = std::string("postgres: ") + PQerrorMessage(conn_);
  std::string code = state ? state : "";
  PQclear(r);
  PgError error(what, code, PQstatus(conn_) != CONNECTION_OK);
  if (error.retry()) conflicted = true;
  throw error;
}

}  // namespace khela::pg
