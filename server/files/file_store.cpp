/*
 * Keeps uploads as rows of one SQLite table and hands out links to them, each operation running
 * its statements inside one database transaction. Upload draws a new token and stores it beside
 * the bytes, Url rebuilds the link from the stored token, and Fetch returns the bytes only to a
 * caller who presents that token.
 */
#include "server/files/file_store.h"

#include "server/auth/crypto.h"
#include "server/core/op.h"
#include "server/db/database.h"
#include "server/db/sql.h"

namespace khela {

std::string EncodePathForUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: std::isalnum is undefined for most negative values, and a negative
  // byte would index kHex below zero. A space (0x20) becomes %20.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

FileStore::FileStore(Database& db, SecureRandom& random, std::string public_url)
    : db_(db), random_(random), public_url_(std::move(public_url)) {
  db_.Transact([](DbTxn& txn) {
    ExecSql(txn.handle(),
            "CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, content_type TEXT NOT NULL,"
            " token TEXT NOT NULL, bytes BLOB NOT NULL, updated_ms INTEGER NOT NULL)");
  });
}

std::string FileStore::MakeUrl(std::string_view path, std::string_view token) const {
  return public_url_ + "/files/" + EncodePathForUrl(path) + "?token=" + std::string(token);
}

nlohmann::json FileStore::Upload(std::string_view path, std::string_view content_type, std::string_view bytes,
                                 std::int64_t now_ms) {
  if (bytes.size() > kMaxFileBytes) throw OpError(op_code::kTooLarge, "file larger than 2 MiB");
  if (content_type.empty() || content_type.size() > 128)
    throw OpError(op_code::kBadRequest, "content type missing or too long");
  for (unsigned char c : content_type)
    if (c < 0x20 || c == 0x7F) throw OpError(op_code::kBadRequest, "invalid content type");
  std::string token = random_.Hex(24);
  db_.Transact([&](DbTxn& txn) {
    // The files under one first key (a player's id) share one quota; the file this
    // upload replaces does not count.
    std::string owner(path.substr(0, path.find('/')));
    // SUM over no rows is NULL, so COALESCE makes an owner's first upload count from 0.
    Query used(txn.handle(),
               "SELECT COALESCE(SUM(LENGTH(bytes)), 0) FROM files WHERE path >= ?1 AND path < ?2 AND path != ?3");
    // '0' is the character right after '/' in ASCII, so for owner "ann" the range from "ann/" up
    // to "ann0" holds just the paths that begin with "ann/".
    used.Bind(1, owner + "/").Bind(2, owner + "0").Bind(3, path);
    used.Step();
    // With 7 MiB in other files, a 2 MiB upload makes 9 MiB and is refused. The throw comes before
    // the insert, so the old file and its token stay.
    if (static_cast<std::size_t>(used.Int(0)) + bytes.size() > kMaxOwnerBytes)
      throw OpError(op_code::kTooLarge, "file quota reached: the files under one id hold at most 8 MiB");
    Query q(txn.handle(),
            "INSERT INTO files(path, content_type, token, bytes, updated_ms) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(path) DO UPDATE SET content_type = ?2, token = ?3, bytes = ?4, updated_ms = ?5");
    q.Bind(1, path).Bind(2, content_type).Bind(3, token).BindBlob(4, bytes).Bind(5, now_ms);
    q.Run();
  });
  return {{"path", std::string(path)}, {"size", bytes.size()}, {"url", MakeUrl(path, token)}};
}

std::optional<std::string> FileStore::Url(std::string_view path) {
  std::optional<std::string> url;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT token FROM files WHERE path = ?1");
    q.Bind(1, path);
    if (q.Step()) url = MakeUrl(path, q.Text(0));
  });
  return url;
}

std::optional<StoredFile> FileStore::Fetch(std::string_view path, std::string_view token) {
  std::optional<StoredFile> out;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT content_type, token, bytes FROM files WHERE path = ?1");
    q.Bind(1, path);
    // A missing path and a wrong token both end in nullopt, so the caller cannot tell them apart.
    if (q.Step() && ConstantTimeEquals(token, q.Text(1))) out = StoredFile{q.Text(0), q.Blob(2)};
  });
  return out;
}

}  // namespace khela
