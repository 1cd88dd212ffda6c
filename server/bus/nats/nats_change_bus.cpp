#include "server/bus/nats/nats_change_bus.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <nats/nats.h>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace khela {

// libnats calls back with a pointer to this; it lives until the link is closed and
// every callback of the link has run (the closed callback is the last one).
struct NatsChangeBus::Link {
  natsConnection* conn = nullptr;
  natsSubscription* sub = nullptr;
  natsSubscription* sessions_sub = nullptr;

  // Held while a handler runs, so Stop waits for one under way and none runs after it.
  std::mutex mu;
  OnRemote on_remote;
  OnMissed on_missed;
  OnEnded on_ended;
  bool running = false;

  std::mutex closed_mu;
  std::condition_variable closed_cv;
  bool closed = false;

  // Set when a publish could not be handed to libnats (said once until the link is back).
  std::mutex publish_mu;
  bool dropped = false;

  void Missed();
  void PublishText(const char* subject, const std::string& text);
};

namespace {

void OnMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
  auto* link = static_cast<NatsChangeBus::Link*>(closure);
  std::string_view text(natsMsg_GetData(msg), static_cast<std::size_t>(natsMsg_GetDataLength(msg)));
  std::vector<DbPath> paths;
  bool ok = NatsChangeBus::Decode(text, paths);
  natsMsg_Destroy(msg);
  if (!ok) {
    Log::Warning("change bus: a message that is not a change was ignored");
    return;
  }
  std::lock_guard lock(link->mu);
  if (link->running && link->on_remote && !paths.empty()) link->on_remote(paths);
}

void OnSessionMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
  auto* link = static_cast<NatsChangeBus::Link*>(closure);
  std::string_view text(natsMsg_GetData(msg), static_cast<std::size_t>(natsMsg_GetDataLength(msg)));
  SessionEnd end;
  bool ok = NatsChangeBus::DecodeEnded(text, end);
  natsMsg_Destroy(msg);
  if (!ok) {
    Log::Warning("change bus: a message that is not an ended session was ignored");
    return;
  }
  std::lock_guard lock(link->mu);
  if (link->running && link->on_ended) link->on_ended(end);
}

void OnDisconnected(natsConnection*, void* closure) {
  auto* link = static_cast<NatsChangeBus::Link*>(closure);
  {
    std::lock_guard lock(link->mu);
    if (!link->running) return;  // the link closes because this node stops
  }
  Log::Warning("change bus: the NATS link is down; changes from other nodes wait for it");
}

void OnReconnected(natsConnection*, void* closure) {
  Log::Info("change bus: the NATS link is back; every watched node is read again");
  static_cast<NatsChangeBus::Link*>(closure)->Missed();
}

void OnClosed(natsConnection*, void* closure) {
  auto* link = static_cast<NatsChangeBus::Link*>(closure);
  std::lock_guard lock(link->closed_mu);
  link->closed = true;
  link->closed_cv.notify_all();
}

void Check(natsStatus s, const char* what) {
  if (s != NATS_OK) throw std::runtime_error(std::string("change bus: ") + what + ": " + natsStatus_GetText(s));
}

}  // namespace

void NatsChangeBus::Link::Missed() {
  {
    std::lock_guard lock(mu);
    if (!running) return;  // before Start nothing is watched and nothing was published
    if (on_missed) on_missed();
  }
  {
    std::lock_guard lock(publish_mu);
    dropped = false;
  }
  // What this node published just before the break may be lost too: the others read again.
  PublishText(kSubject, Encode({DbPath()}).front());
}

void NatsChangeBus::Link::PublishText(const char* subject, const std::string& text) {
  std::lock_guard lock(publish_mu);
  natsStatus s = natsConnection_Publish(conn, subject, text.data(), static_cast<int>(text.size()));
  if (s != NATS_OK && !dropped) {
    dropped = true;
    Log::Warning(std::string("change bus: a change could not be sent (") + natsStatus_GetText(s) +
                 "); the other nodes read again when the link is back");
  }
}

NatsChangeBus::NatsChangeBus(const std::string& servers) : link_(std::make_unique<Link>()) {
  natsOptions* opts = nullptr;
  Check(natsOptions_Create(&opts), "options");
  std::unique_ptr<natsOptions, void (*)(natsOptions*)> owned(opts, natsOptions_Destroy);
  // One address or several separated by commas: libnats takes a list of them.
  std::vector<std::string> urls;
  for (std::size_t at = 0; at <= servers.size();) {
    std::size_t comma = servers.find(',', at);
    if (comma == std::string::npos) comma = servers.size();
    if (comma > at) urls.push_back(servers.substr(at, comma - at));
    at = comma + 1;
  }
  if (urls.empty()) throw std::runtime_error("change bus: no NATS address given");
  std::vector<const char*> list;
  for (const auto& u : urls) list.push_back(u.c_str());
  Check(natsOptions_SetServers(opts, list.data(), static_cast<int>(list.size())), "the NATS address");
  // Every node in the order given: a node's own NATS server first, then the others.
  Check(natsOptions_SetNoRandomize(opts, true), "options");
  Check(natsOptions_SetName(opts, "khela-server"), "options");
  Check(natsOptions_SetNoEcho(opts, true), "options");
  // Reconnect forever, soon: listeners lag while the link is down.
  Check(natsOptions_SetMaxReconnect(opts, -1), "options");
  Check(natsOptions_SetReconnectWait(opts, 250), "options");
  Check(natsOptions_SetPingInterval(opts, 2000), "options");
  Check(natsOptions_SetMaxPingsOut(opts, 2), "options");
  Check(natsOptions_SetDisconnectedCB(opts, OnDisconnected, link_.get()), "options");
  Check(natsOptions_SetReconnectedCB(opts, OnReconnected, link_.get()), "options");
  Check(natsOptions_SetClosedCB(opts, OnClosed, link_.get()), "options");
  // A first link made late counts as a link that came back.
  Check(natsOptions_SetRetryOnFailedConnect(opts, true, OnReconnected, link_.get()), "options");
  natsStatus s = natsConnection_Connect(&link_->conn, opts);
  if (s != NATS_OK && s != NATS_NOT_YET_CONNECTED) Check(s, "connecting to NATS");
  if (s == NATS_NOT_YET_CONNECTED) Log::Warning("change bus: NATS is not reachable yet; trying again in the background");
  s = natsConnection_Subscribe(&link_->sub, link_->conn, kSubject, OnMessage, link_.get());
  if (s == NATS_OK)
    s = natsConnection_Subscribe(&link_->sessions_sub, link_->conn, kSessionsSubject, OnSessionMessage, link_.get());
  if (s != NATS_OK) {
    natsSubscription_Destroy(link_->sub);
    natsConnection_Destroy(link_->conn);
    Check(s, "subscribing");
  }
}

NatsChangeBus::~NatsChangeBus() {
  Stop();
  natsConnection_Close(link_->conn);
  {
    // Every callback that names the link has run once the closed callback has.
    std::unique_lock lock(link_->closed_mu);
    link_->closed_cv.wait_for(lock, std::chrono::seconds(5), [this] { return link_->closed; });
  }
  natsSubscription_Destroy(link_->sessions_sub);
  natsSubscription_Destroy(link_->sub);
  natsConnection_Destroy(link_->conn);
}

void NatsChangeBus::Start(OnRemote on_remote, OnMissed on_missed, OnEnded on_ended) {
  std::lock_guard lock(link_->mu);
  link_->on_remote = std::move(on_remote);
  link_->on_missed = std::move(on_missed);
  link_->on_ended = std::move(on_ended);
  link_->running = true;
}

void NatsChangeBus::Publish(const std::vector<DbPath>& paths) {
  if (paths.empty()) return;
  for (const auto& text : Encode(paths)) link_->PublishText(kSubject, text);
}

void NatsChangeBus::PublishEnded(const SessionEnd& end) { link_->PublishText(kSessionsSubject, EncodeEnded(end)); }

void NatsChangeBus::Stop() {
  std::lock_guard lock(link_->mu);
  link_->running = false;
  link_->on_remote = nullptr;
  link_->on_missed = nullptr;
  link_->on_ended = nullptr;
}

std::vector<std::string> NatsChangeBus::Encode(const std::vector<DbPath>& paths) {
  std::vector<std::string> out;
  nlohmann::json list = nlohmann::json::array();
  std::size_t bytes = 0;
  auto close = [&] {
    out.push_back(nlohmann::json{{"paths", std::move(list)}}.dump(-1, ' ', false,
                                                                   nlohmann::json::error_handler_t::replace));
    list = nlohmann::json::array();
    bytes = 0;
  };
  constexpr std::size_t kFrame = 16;  // {"paths":[]} and slack
  for (const auto& p : paths) {
    std::string text = p.str();
    // A key's quotes and escapes: at most six bytes for one byte of text.
    std::size_t cost = text.size() * 6 + 3;
    if (!list.empty() && kFrame + bytes + cost > kMaxMessageBytes) close();
    bytes += cost;
    list.push_back(std::move(text));
  }
  if (!list.empty()) close();
  return out;
}

bool NatsChangeBus::Decode(std::string_view message, std::vector<DbPath>& paths) {
  paths.clear();
  if (message.size() > kMaxMessageBytes) return false;
  auto doc = nlohmann::json::parse(message, nullptr, false);
  if (!doc.is_object() || !doc.contains("paths") || !doc["paths"].is_array()) return false;
  std::vector<DbPath> parsed;
  for (const auto& p : doc["paths"]) {
    if (!p.is_string()) return false;
    try {
      parsed.push_back(DbPath::Parse(p.get<std::string>()));
    } catch (const std::exception&) {
      return false;
    }
  }
  paths = std::move(parsed);
  return true;
}

std::string NatsChangeBus::EncodeEnded(const SessionEnd& end) {
  const char* field = end.kind == SessionEnd::Kind::kToken ? "token_hash" : "player";
  return nlohmann::json{{field, end.key}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool NatsChangeBus::DecodeEnded(std::string_view message, SessionEnd& end) {
  if (message.size() > 1024) return false;
  auto doc = nlohmann::json::parse(message, nullptr, false);
  if (!doc.is_object() || doc.size() != 1) return false;
  const std::string field = doc.begin().key();
  const nlohmann::json& key = doc.begin().value();
  if (!key.is_string()) return false;
  std::string text = key.get<std::string>();
  if (text.empty() || text.size() > 256) return false;
  if (field == "token_hash") end.kind = SessionEnd::Kind::kToken;
  else if (field == "player") end.kind = SessionEnd::Kind::kPlayer;
  else return false;
  end.key = std::move(text);
  return true;
}

}  // namespace khela
