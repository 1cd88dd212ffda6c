#pragma once
// The change bus: how the paths a commit wrote reach the listeners of every node
// that serves the same store. A node tells the bus what it committed; the bus hands
// each node the paths the others committed, and says when it may have lost some
// (a broken link), so that node reads every watched node again once. Only paths
// travel, never values: each node reads what its listeners need from the store.
//
// One node on its own store has nobody to tell and nobody to hear: its bus (below)
// is the default. server/bus/nats carries changes between nodes on NATS.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/db/path.h"

namespace khela {

// Sessions a node ended (a sign-out ends one token, a new password every session of
// its player): the other nodes end them on their connections too.
struct SessionEnd {
  enum class Kind { kToken, kPlayer };
  Kind kind = Kind::kToken;
  std::string key;  // the token's hash, or the player id
  bool operator==(const SessionEnd&) const = default;
};

class ChangeBus {
 public:
  // `paths` were written by another node's commit and are committed.
  using OnRemote = std::function<void(const std::vector<DbPath>& paths)>;
  // Changes may have been lost since the last call: every watched node must be read again.
  using OnMissed = std::function<void()>;
  // Another node ended these sessions.
  using OnEnded = std::function<void(const SessionEnd& end)>;

  virtual ~ChangeBus() = default;
  ChangeBus() = default;
  ChangeBus(const ChangeBus&) = delete;
  ChangeBus& operator=(const ChangeBus&) = delete;

  // Starts hearing other nodes. The handlers may run on the bus's own threads, one
  // call at a time per handler, until Stop returns.
  virtual void Start(OnRemote on_remote, OnMissed on_missed, OnEnded on_ended) = 0;
  // Tells the other nodes of paths this node committed (after the commit).
  virtual void Publish(const std::vector<DbPath>& paths) = 0;
  // Tells the other nodes of sessions this node ended (after the store forgot them).
  virtual void PublishEnded(const SessionEnd& end) = 0;
  // No handler runs once this returns.
  virtual void Stop() = 0;
};

// The bus of a server that is the only node on its store: its commits already reach
// its own listeners, and no other node commits to its store.
std::unique_ptr<ChangeBus> MakeSingleNodeBus();

}  // namespace khela
