#pragma once
// CloudDatabase: the realtime JSON database as the game sees it: references by path, one-off reads
// that yield a DataSnapshot, writes, value listeners and transactions.
//
//   DatabaseReference coin = db.RootReference().Child("users").Child(id).Child("CoinData");
//   Task<DataSnapshot> t = coin.GetValue();   // poll in a routine: co_await Done(t)
//
// Every Task completes, and every listener is called, on the main thread (the engine's
// dispatcher). A CloudDatabase outlives the references made from it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/error.h"
#include "platform/services/data_snapshot.h"
#include "platform/services/task.h"

namespace khela {

class CloudDatabase;

using ValueListenerId = uint64_t;
using ValueListener = std::function<void(const DataSnapshot&)>;
// Called once if the listener is refused or its link is lost; it is then removed.
using ListenerErrorHandler = std::function<void(const Error&)>;

// What happened to one child of a node a child listener follows.
enum class ChildEvent { Added, Changed, Removed };
// Called with the event and the child's snapshot (a removed child's does not exist).
using ChildListener = std::function<void(ChildEvent, const DataSnapshot& child)>;

struct TransactionResult {
  bool committed = false;   // false when the update function aborted
  DataSnapshot snapshot;    // the node after the transaction (as last seen when aborted)
};
// Given the node's current value (null when absent), returns its new value (null
// removes it), or nullopt to abort. It may run several times: once per attempt.
using TransactionUpdate = std::function<std::optional<nlohmann::json>(const nlohmann::json& current)>;

class DatabaseReference {
 public:
  DatabaseReference() = default;
  // An invalid `path` (an empty key inside it) gives a reference whose operations fail.
  DatabaseReference(CloudDatabase* db, std::string_view path);

  const std::string& path() const { return path_; }
  std::string Key() const;  // last key; "" for the root
  // `relativePath` may hold several keys ("Deposit Result/100"); an empty one, or an
  // empty key inside it, gives an invalid reference (so an empty id never points at
  // the parent node).
  DatabaseReference Child(std::string_view relativePath) const;
  DatabaseReference Parent() const;
  bool valid() const { return db_ != nullptr && pathValid_; }

  Task<DataSnapshot> GetValue() const;
  // Writes a string, number, boolean or object; null removes the node.
  Task<Unit> SetValue(nlohmann::json value) const;
  // Replaces the node with the given JSON text; invalid JSON fails the task and writes nothing.
  Task<Unit> SetRawJsonValue(std::string_view json) const;
  // Writes each named child (a key may be a path below this node); other children stay.
  Task<Unit> UpdateChildren(nlohmann::json children) const;
  Task<Unit> RemoveValue() const;
  // The listener is called with the current value at once (on a later frame) and after
  // every change at or below this node, from any client.
  ValueListenerId AddValueListener(ValueListener onChange, ListenerErrorHandler onError = {}) const;
  void RemoveValueListener(ValueListenerId id) const;
  // Follows this node's children instead of its whole value: each existing child
  // comes as Added first (in key order, on a later frame), then each change brings
  // one call per child it added, changed (at any depth below it) or removed. A
  // growing list so costs one small event per new child, not the whole list. After
  // a lost link the listener catches up on the next one with only the differences.
  // Removed with RemoveValueListener.
  ValueListenerId AddChildListener(ChildListener onChild, ListenerErrorHandler onError = {}) const;
  Task<TransactionResult> RunTransaction(TransactionUpdate update) const;

 private:
  template <typename T>
  Task<T> Unusable() const;

  CloudDatabase* db_ = nullptr;
  std::string path_;
  bool pathValid_ = true;
};

class CloudDatabase {
 public:
  virtual ~CloudDatabase() = default;

  DatabaseReference RootReference() { return DatabaseReference(this, ""); }
  DatabaseReference GetReference(std::string_view path);

  // This client keeps no on-device copy of the tree, so there is nothing to switch off:
  // the flag is remembered for callers that ask, and changes nothing.
  void SetPersistenceEnabled(bool enabled) { persistence_ = enabled; }
  bool persistenceEnabled() const { return persistence_; }

  // The operations behind DatabaseReference, by normalised path.
  virtual Task<DataSnapshot> Read(const std::string& path) = 0;
  virtual Task<Unit> Write(const std::string& path, nlohmann::json value) = 0;
  virtual Task<Unit> Update(const std::string& path, nlohmann::json children) = 0;
  virtual Task<Unit> Remove(const std::string& path) = 0;
  virtual ValueListenerId Listen(const std::string& path, ValueListener onChange, ListenerErrorHandler onError) = 0;
  virtual ValueListenerId ListenChildren(const std::string& path, ChildListener onChild,
                                         ListenerErrorHandler onError) = 0;
  virtual void Unlisten(ValueListenerId id) = 0;
  virtual Task<TransactionResult> Transact(const std::string& path, TransactionUpdate update) = 0;

 private:
  bool persistence_ = true;
};

}  // namespace khela
