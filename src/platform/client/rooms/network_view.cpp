#include "platform/client/rooms/network_view.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"

namespace khela {

void NetworkView::OnEnable() { Claim(); }
void NetworkView::OnDisable() { Release(); }

void NetworkView::SetViewId(int32_t id) {
  if (id == viewId_) return;
  bool wasRegistered = registered_;
  Release();
  viewId_ = id;
  // A view that lost its old id to another still tries the new one if it is enabled. A disabled
  // view just keeps the id for OnEnable.
  if (wasRegistered || isActiveAndEnabled()) Claim();
}

void NetworkView::Claim() {
  if (registered_) return;
  auto& reg = engine().Get<NetworkViewRegistry>();
  // emplace leaves an existing entry alone, so the first view keeps the id. The loser stays
  // unregistered and its Release does nothing.
  auto [it, added] = reg.views.emplace(viewId_, this);
  if (!added) {
    Log::Warning("NetworkView " + std::to_string(viewId_) + " on " + gameObject().name() +
                 " is already taken by " + it->second->gameObject().name() + "; this view gets no calls");
    return;
  }
  registered_ = true;
}

void NetworkView::Release() {
  if (!registered_) return;
  auto& reg = engine().Get<NetworkViewRegistry>();
  auto it = reg.views.find(viewId_);
  // Erases the entry only if it still points here, so another view's claim survives.
  if (it != reg.views.end() && it->second == this) reg.views.erase(it);
  registered_ = false;
}

bool NetworkView::Send(const std::string& method, const wire::RpcArgs& args) {
  RoomClient* client = engine().Get<NetworkViewRegistry>().client;
  if (!client) {
    Log::Warning("NetworkView " + std::to_string(viewId_) + ": no room client to send " + method);
    return false;
  }
  return client->SendCall(viewId_, method, args);
}

bool NetworkView::Deliver(const std::string& method, const wire::RpcArgs& args, const CallInfo& info) {
  auto it = handlers_.find(method);
  if (it == handlers_.end()) return false;
  Handler h = it->second;  // the handler may replace itself
  h(args, info);
  return true;
}

void NetworkView::DropMismatch(const std::string& method, size_t got, size_t want) {
  Log::Debug("Dropped call " + method + ": " + std::to_string(got) + " arguments of other types than the " +
            std::to_string(want) + " its handler takes");
}

}  // namespace khela
