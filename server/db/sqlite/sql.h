#pragma once
// A prepared SQLite statement with bound parameters: the only way the server
// talks SQL (paths, keys and values are always parameters, never SQL text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace khela {

class Query {
 public:
  Query(sqlite3* db, const char* sql);  // throws std::runtime_error
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Parameters are numbered from 1.
  Query& Bind(int index, std::string_view text);
  Query& Bind(int index, std::int64_t value);
  Query& BindBlob(int index, std::string_view bytes);
  Query& BindNull(int index);

  // Runs to the next row: true while there is one. Throws on an SQLite error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  std::string Blob(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  std::vector<sqlite3_stmt*>* idle_ = nullptr;  // where the statement goes back
  sqlite3_stmt* stmt_ = nullptr;
};

// Finalizes the statements kept for `db`; call before closing it.
void FinalizeStatements(sqlite3* db);
// Runs SQL text that has no parameters (schema, pragmas).
void ExecSql(sqlite3* db, const char* sql);
// Number of rows the last statement changed.
int ChangedRows(sqlite3* db);

}  // namespace khela
