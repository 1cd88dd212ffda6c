/*
 * Carries frames between a client and a server core in the same process, and lets a test delay
 * them, lose them or cut the link. Start makes the connection, so Send returns false before it.
 * The server's callback and the transport meet in one locked Shared state, and every later closing
 * goes through End, which reports it once.
 */
#include "support/in_process_transport.h"

#include "platform/services/service_error.h"
#include "server/core/server_core.h"

namespace khela {

InProcessTransport::InProcessTransport(ServerCore& core, bool refuse) : core_(core), refuse_(refuse) {}

InProcessTransport::~InProcessTransport() {
  {
    // The handler goes first, so whatever the closing sends reaches nobody. The lock ends before
    // Close because the frame callback takes the same mutex, which is not recursive.
    std::lock_guard lock(shared_->mu);
    shared_->onFrame = nullptr;
  }
  if (conn_) conn_->Close();
}

void InProcessTransport::Start(FrameHandler onFrame, StateHandler onState) {
  shared_->onFrame = std::move(onFrame);
  onState_ = std::move(onState);
  if (refuse_) {
    // Set before the report, so a later Close does not report Closed a second time.
    ended_ = true;
    onState_(LinkState::Closed, Error(ServiceError::Unreachable, "connection refused"));
    return;
  }
  // Weak, so a connection that outlives the transport drops its frames instead of touching freed
  // memory.
  std::weak_ptr<Shared> weak = shared_;
  conn_ = core_.Connect([weak](std::string frame) {
    auto s = weak.lock();
    if (!s) return;
    std::lock_guard lock(s->mu);
    if (s->hold) s->held.push_back(std::move(frame));
    else if (s->onFrame) s->onFrame(std::move(frame));
  });
  onState_(LinkState::Open, Error());
}

bool InProcessTransport::Send(std::string frame) {
  if (ended_ || !conn_) return false;
  ++sent_;
  conn_->Receive(frame);
  return true;
}

void InProcessTransport::Close() { End(Error(ServiceError::LinkLost, "closed by the app")); }

void InProcessTransport::Drop() {
  {
    std::lock_guard lock(shared_->mu);
    shared_->held.clear();
    shared_->hold = false;
  }
  End(Error(ServiceError::LinkLost, "connection reset"));
}

std::shared_ptr<ServerConnection> InProcessTransport::Sever() {
  {
    std::lock_guard lock(shared_->mu);
    shared_->held.clear();
    shared_->hold = false;
    shared_->onFrame = nullptr;  // what the server still sends on it is lost
  }
  // With conn_ moved out, End finds nothing to close and the server's side stays up.
  std::shared_ptr<ServerConnection> kept = std::move(conn_);
  End(Error(ServiceError::LinkLost, "network gone"));
  return kept;
}

void InProcessTransport::Hold() {
  std::lock_guard lock(shared_->mu);
  shared_->hold = true;
}

void InProcessTransport::Release() {
  std::lock_guard lock(shared_->mu);
  shared_->hold = false;
  // Delivered in order of arrival with the lock held, so the handler must not call Hold, Release
  // or Drop from here.
  for (auto& f : shared_->held)
    if (shared_->onFrame) shared_->onFrame(std::move(f));
  shared_->held.clear();
}

void InProcessTransport::End(const Error& why) {
  if (ended_) return;
  ended_ = true;
  if (conn_) conn_->Close();
  if (onState_) onState_(LinkState::Closed, why);
}

}  // namespace khela
