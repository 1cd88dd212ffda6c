#pragma once
// NetworkView: a network identity on a scene object. The same id on every device makes
// a call sent from one device's view run the handler of the same name on the view with
// that id on every other device of the room. Handlers are registered by message name;
// a call for an unknown view or method, or with arguments of other types than the
// handler takes, is dropped on the receiver with a log line.
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/client/rooms/room_client.h"
#include "platform/engine/component.h"

namespace khela {

class NetworkView;

// The views of one engine by id, and the engine's room client. An engine system
// (engine.Get<NetworkViewRegistry>()).
struct NetworkViewRegistry {
  explicit NetworkViewRegistry(Engine&) {}
  RoomClient* client = nullptr;
  std::unordered_map<int32_t, NetworkView*> views;
};

class NetworkView : public Component {
 public:
  using Handler = std::function<void(const wire::RpcArgs& args, const CallInfo& info)>;

  // The network identity: the same on every device (scene data). Changing it while
  // enabled moves the view's registration to the new id.
  int32_t viewId() const { return viewId_; }
  void SetViewId(int32_t id);

  // A handler that checks its arguments itself.
  void OnRaw(std::string method, Handler handler) { handlers_[std::move(method)] = std::move(handler); }

  // A handler with typed parameters (int32_t, float, bool, std::string): it runs only
  // when the call carries exactly these types, in this order.
  template <typename... A, typename F>
  void On(std::string method, F fn) {
    std::string name = method;
    handlers_[std::move(method)] = [name, fn = std::move(fn)](const wire::RpcArgs& args, const CallInfo&) {
      if (!Matches<A...>(args, std::index_sequence_for<A...>{})) {
        DropMismatch(name, args.size(), sizeof...(A));
        return;
      }
      Invoke<A...>(fn, args, std::index_sequence_for<A...>{});
    };
  }
  bool Handles(const std::string& method) const { return handlers_.count(method) != 0; }

  // Sends a call to this view on every other member of the room. False when it cannot
  // be sent (no room client, in no room, an argument without a wire form).
  bool Send(const std::string& method, const wire::RpcArgs& args = {});

  // Runs the handler of `method` (RoomClient calls this); false when there is none.
  bool Deliver(const std::string& method, const wire::RpcArgs& args, const CallInfo& info);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  template <typename... A, size_t... I>
  static bool Matches(const wire::RpcArgs& args, std::index_sequence<I...>) {
    return args.size() == sizeof...(A) && (std::holds_alternative<A>(args[I]) && ...);
  }
  template <typename... A, typename F, size_t... I>
  static void Invoke(const F& fn, const wire::RpcArgs& args, std::index_sequence<I...>) {
    fn(std::get<A>(args[I])...);
  }
  static void DropMismatch(const std::string& method, size_t got, size_t want);

  void Claim();
  void Release();

  int32_t viewId_ = 0;
  std::unordered_map<std::string, Handler> handlers_;
  bool registered_ = false;
};

}  // namespace khela
