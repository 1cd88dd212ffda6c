/*
 * Turns references by path into calls on the database behind them. A reference is a small value
 * holding a database pointer, a path and a validity flag; moving to a child or parent returns a
 * changed copy and contacts no database. Reads, writes, listeners and transactions check valid()
 * first and answer a bad reference locally, so the database receives normalised paths from here.
 */
#include "platform/services/cloud_database.h"

#include <utility>

#include "platform/services/db_path.h"
#include "platform/services/service_error.h"

namespace khela {

DatabaseReference::DatabaseReference(CloudDatabase* db, std::string_view path) : db_(db) {
  auto keys = ParsePath(path);
  if (keys) {
    path_ = JoinKeys(*keys);
  } else {
    // The text is kept as given so that the error from Unusable can quote it.
    path_ = std::string(path);
    pathValid_ = false;
  }
}

std::string DatabaseReference::Key() const { return PathKey(path_); }

DatabaseReference DatabaseReference::Child(std::string_view relativePath) const {
  auto keys = ParsePath(relativePath);
  DatabaseReference out = *this;
  // An empty list is the root for the constructor but an error here: Child("") or Child("/") would
  // otherwise name this same node.
  if (!keys || keys->empty()) {
    out.path_ = path_ + "/" + std::string(relativePath);
    out.pathValid_ = false;
    return out;
  }
  std::string tail = JoinKeys(*keys);
  // The root's path is empty, so no slash is put before its children: "" and "users" give "users",
  // while "users" and "7/CoinData" give "users/7/CoinData".
  out.path_ = path_.empty() ? tail : path_ + "/" + tail;
  return out;
}

DatabaseReference DatabaseReference::Parent() const {
  // The copy carries the validity flag, so the parent of an invalid reference stays invalid.
  // "users/7" leads to "users"; a single key and the root both lead to the root.
  DatabaseReference out = *this;
  size_t slash = path_.rfind('/');
  out.path_ = slash == std::string::npos ? std::string() : path_.substr(0, slash);
  return out;
}

template <typename T>
Task<T> DatabaseReference::Unusable() const {
  // Tested before the path, so a default-constructed reference reports NotReady, not a bad path.
  if (!db_) return Task<T>::FromError(Error(ServiceError::NotReady, "No database behind this reference"));
  return Task<T>::FromError(Error(ServiceError::InvalidArgument, "Invalid path (empty key): \"" + path_ + "\""));
}

Task<DataSnapshot> DatabaseReference::GetValue() const {
  if (!valid()) return Unusable<DataSnapshot>();
  return db_->Read(path_);
}

Task<Unit> DatabaseReference::SetValue(nlohmann::json value) const {
  if (!valid()) return Unusable<Unit>();
  return db_->Write(path_, std::move(value));
}

Task<Unit> DatabaseReference::SetRawJsonValue(std::string_view json) const {
  if (!valid()) return Unusable<Unit>();
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a parse error comes back as a discarded value, which must be caught
  // before it reaches Write.
  if (parsed.is_discarded())
    return Task<Unit>::FromError(Error(ServiceError::InvalidJson, "Invalid JSON: nothing was written"));
  return db_->Write(path_, std::move(parsed));
}

Task<Unit> DatabaseReference::UpdateChildren(nlohmann::json children) const {
  if (!valid()) return Unusable<Unit>();
  if (!children.is_object())
    return Task<Unit>::FromError(Error(ServiceError::InvalidArgument, "UpdateChildren needs an object of children"));
  return db_->Update(path_, std::move(children));
}

Task<Unit> DatabaseReference::RemoveValue() const {
  if (!valid()) return Unusable<Unit>();
  return db_->Remove(path_);
}

ValueListenerId DatabaseReference::AddValueListener(ValueListener onChange, ListenerErrorHandler onError) const {
  if (!valid()) {
    // The handler runs before this call returns, so the caller has no id yet; the 0 that follows
    // means nothing was registered.
    if (onError) onError(Unusable<Unit>().error());
    return 0;
  }
  return db_->Listen(path_, std::move(onChange), std::move(onError));
}

ValueListenerId DatabaseReference::AddChildListener(ChildListener onChild, ListenerErrorHandler onError) const {
  if (!valid()) {
    if (onError) onError(Unusable<Unit>().error());
    return 0;
  }
  return db_->ListenChildren(path_, std::move(onChild), std::move(onError));
}

void DatabaseReference::RemoveValueListener(ValueListenerId id) const {
  // Needs the database but not a valid path, since removal goes by id alone.
  if (db_) db_->Unlisten(id);
}

Task<TransactionResult> DatabaseReference::RunTransaction(TransactionUpdate update) const {
  if (!valid()) return Unusable<TransactionResult>();
  return db_->Transact(path_, std::move(update));
}

DatabaseReference CloudDatabase::GetReference(std::string_view path) { return DatabaseReference(this, path); }

}  // namespace khela
