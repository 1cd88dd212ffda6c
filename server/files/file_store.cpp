/*
 * Stores uploads under a per-owner quota and hands them back to callers who present the current
 * token. Upload checks size and content type first, then sums the owner's files and writes the new
 * one in a single transaction. Url and Fetch only read, and both give nullopt when nothing
 * matches.
 */
#include "server/files/file_store.h"

#include "platform/services/wire/files.h"
#include "server/auth/crypto.h"
#include "server/base/op_error.h"
#include "server/db/database.h"

namespace khela {

std::string EncodePathForUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // '/' passes through so the path keeps its keys; a space becomes %20 and the two bytes C3 A9
    // become %C3%A9.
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
    : db_(db), random_(random), public_url_(std::move(public_url)) {}

std::string FileStore::MakeUrl(std::string_view path, std::string_view token) const {
  return public_url_ + "/files/" + EncodePathForUrl(path) + "?token=" + std::string(token);
}

nlohmann::json FileStore::Upload(std::string_view path, std::string_view content_type, std::string_view bytes,
                                 std::int64_t now_ms) {
  if (bytes.size() > kMaxFileBytes) throw OpError(op_code::kTooLarge, "file larger than 2 MiB");
  if (content_type.empty() || content_type.size() > 128)
    throw OpError(op_code::kBadRequest, "content type missing or too long");
  // Read as unsigned, bytes from 0x80 up are not mistaken for negative values below 0x20.
  for (unsigned char c : content_type)
    if (c < 0x20 || c == 0x7F) throw OpError(op_code::kBadRequest, "invalid content type");
  // Drawn outside the transaction, so a rerun of the lambda stores the same token that the
  // returned address carries.
  std::string token = random_.Hex(24);
  db_.Transact([&](DbTxn& txn) {
    // The files under one first key (a player's id) share one quota; the file this
    // upload replaces does not count.
    std::string owner(path.substr(0, path.find('/')));
    // A path without '/' is its own owner, because substr up to npos takes all of it. Reaching the
    // limit exactly is allowed: with 7 MiB held, 1 MiB more fits and one further byte throws
    // before Put.
    if (static_cast<std::size_t>(txn.files().BytesUnder(owner, path)) + bytes.size() > kMaxOwnerBytes)
      throw OpError(op_code::kTooLarge, "file quota reached: the files under one id hold at most 8 MiB");
    txn.files().Put(path, FileRow{std::string(content_type), token, std::string(bytes)}, now_ms);
  });
  return {{wire::files::kPath, std::string(path)}, {wire::files::kSize, bytes.size()}, {wire::files::kUrl, MakeUrl(path, token)}};
}

std::optional<std::string> FileStore::Url(std::string_view path) {
  std::optional<std::string> url;
  db_.Transact([&](DbTxn& txn) {
    url.reset();  // a store may run this again from the start
    if (auto token = txn.files().Token(path)) url = MakeUrl(path, *token);
  });
  return url;
}

std::optional<StoredFile> FileStore::Fetch(std::string_view path, std::string_view token) {
  std::optional<StoredFile> out;
  db_.Transact([&](DbTxn& txn) {
    out.reset();  // a store may run this again from the start
    auto file = txn.files().Get(path);
    // A missing file and a wrong token both leave `out` empty, so the caller cannot tell them
    // apart.
    if (file && ConstantTimeEquals(token, file->token)) out = StoredFile{file->content_type, std::move(file->bytes)};
  });
  return out;
}

}  // namespace khela
