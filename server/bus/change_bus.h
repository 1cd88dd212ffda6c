#pragma once
// The change bus: how the paths a commit wrote reach the listeners of every node
// that serves the same store. A node tells the bus what it committed; the bus hands
// each node the paths the others committed, and says when it may have lost some
// (a broken link), so that node reads every watched node again once. Only paths
// travel, never values: each node reads what its listeners need from the store.
//
// One node on its own store needs nothing from other nodes: the in-process bus
// (below) is the default. server/bus/nats carries changes between nodes on NATS.
#include <functional>
#include <memory>
#include <vector>

#include "server/db/path.h"

namespace khela {

class ChangeBus {
 public:
  // `paths` were written by another node's commit and are committed.
  using OnRemote = std::function<void(const std::vector<DbPath>& paths)>;
  // Changes may have been lost since the last call: every watched node must be read again.
  using OnMissed = std::function<void()>;

  virtual ~ChangeBus() = default;
  ChangeBus() = default;
  ChangeBus(const ChangeBus&) = delete;
  ChangeBus& operator=(const ChangeBus&) = delete;

  // Starts hearing other nodes. The handlers may run on the bus's own threads, one
  // call at a time per handler, until Stop returns.
  virtual void Start(OnRemote on_remote, OnMissed on_missed) = 0;
  // Tells the other nodes of paths this node committed (after the commit).
  virtual void Publish(const std::vector<DbPath>& paths) = 0;
  // No handler runs once this returns.
  virtual void Stop() = 0;
};

// Nodes inside one process that share one store: what one member publishes reaches
// every other member at once, on the publisher's thread. A hub with one member is the
// bus of a single server.
class InProcessChangeHub {
 public:
  static std::shared_ptr<InProcessChangeHub> Make();
  // A new member's bus.
  std::unique_ptr<ChangeBus> Join();

 private:
  InProcessChangeHub() = default;
  class Member;
  friend class Member;
  struct State;
  std::shared_ptr<State> state_;
};

// The bus of a server that is the only node on its store.
std::unique_ptr<ChangeBus> MakeSingleNodeBus();

}  // namespace khela
