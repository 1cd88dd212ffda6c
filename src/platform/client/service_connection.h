#pragma once
// ServiceConnection: the app's one link to khela-server. It implements the database,
// sign-in and file-store interfaces and the generic channel over a Transport:
// requests carry increasing ids, responses complete their Task, "db.value" events feed
// the value listeners, other events go to the handlers registered by name.
//
// Threads: call it from the main thread only. Whatever the transport delivers (on its
// own thread) is queued on the Dispatcher, so every completion, listener and handler
// runs on the main thread when the engine drains the queue, once per frame.
//
// Links: a transport does not reconnect; this object makes new ones from the factory.
// When a link closes, operations in flight fail (ServiceError::LinkLost) and the
// engine's internet reachability reads false. With an engine bound
// (BindReachability) and `reconnect` on, a new link is tried after a delay on the
// engine's clock that doubles from `reconnectFirstDelay` to `reconnectMaxDelay`; it
// resumes the session and every value listener listens again (getting the current
// value first). Without reconnection, listeners get their error handler instead. A
// CheckDependencies on a closed link makes a new link at once, the same way.
//
// Kept sign-in: the session token of the last sign-in is kept in
// DATA_DIR/credentials (mode 0600, never logged), apart from the save store, and
// resumed by CheckDependencies at start; SignOut deletes it.
//
// Money requests (CallOnce) carry a request key; one whose answer a closed link took
// waits for the next link and goes again with the same key, after the session's
// resume, so the server answers it as it answered the first.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/client/transport.h"
#include "platform/engine/dispatcher.h"
#include "platform/services/auth.h"
#include "platform/services/cloud_database.h"
#include "platform/services/cloud_file_store.h"
#include "platform/services/service_channel.h"

namespace khela {

class Engine;

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

struct ServiceConnectionOptions {
  // Folder of the kept sign-in; empty keeps nothing on disk.
  std::string dataDir;
  // Compare-and-set attempts of one transaction before it fails with TransactionRetries.
  int transactionAttempts = 64;
  // New links after a lost one (engine seconds, unscaled).
  bool reconnect = true;
  double reconnectFirstDelay = 0.5;
  double reconnectMaxDelay = 30.0;
  // Sends of one CallOnce request (the first and its repeats after lost answers).
  int keyedSends = 5;
  // The server's address as the log names it ("ws://127.0.0.1:7350").
  std::string serverName = "the server";
};

class ServiceConnection final : public CloudDatabase, public Auth, public CloudFileStore, public ServiceChannel {
 public:
  ServiceConnection(Dispatcher& mainThread, TransportFactory makeTransport, ServiceConnectionOptions options = {});
  ~ServiceConnection() override;
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  // Keeps the engine's internet-reachability answer in step with the link (false once
  // a link closed, true again when one opens) and gives reconnection its clock. Call
  // once, with an engine that outlives this object.
  void BindReachability(Engine& engine);
  // Starts a link unless one is connecting or open (CheckDependencies does this too).
  void Connect();
  // Closes the link for good (operations in flight fail with LinkLost; no reconnection).
  void Disconnect();
  // The path of the kept sign-in file ("" when none is kept).
  std::string credentialsPath() const;

  // ServiceChannel
  Task<nlohmann::json> Call(std::string_view op, nlohmann::json args) override;
  Task<nlohmann::json> CallOnce(std::string_view op, nlohmann::json args) override;
  HandlerId OnEvent(std::string name, EventHandler handler) override;
  HandlerId OnLinkChanged(LinkHandler handler) override;
  void RemoveHandler(HandlerId id) override;
  LinkState linkState() const override;

  // CloudDatabase
  Task<DataSnapshot> Read(const std::string& path) override;
  Task<Unit> Write(const std::string& path, nlohmann::json value) override;
  Task<Unit> Update(const std::string& path, nlohmann::json children) override;
  Task<Unit> Remove(const std::string& path) override;
  ValueListenerId Listen(const std::string& path, ValueListener onChange, ListenerErrorHandler onError) override;
  ValueListenerId ListenChildren(const std::string& path, ChildListener onChild,
                                 ListenerErrorHandler onError) override;
  void Unlisten(ValueListenerId id) override;
  Task<TransactionResult> Transact(const std::string& path, TransactionUpdate update) override;

  // Auth
  Task<DependencyStatus> CheckDependencies() override;
  std::optional<UserInfo> CurrentUser() const override;
  Task<UserInfo> SignInWithEmail(std::string_view email, std::string_view password) override;
  Task<UserInfo> CreateUserWithEmail(std::string_view email, std::string_view password) override;
  Task<Unit> SetDisplayName(std::string_view name) override;
  Task<Unit> SendPasswordResetEmail(std::string_view email) override;
  Task<std::string> SendPhoneCode(std::string_view phoneNumber) override;
  Task<UserInfo> SignInWithPhoneCode(std::string_view verificationId, std::string_view code) override;
  Task<Unit> UnlockAdmin(std::string_view code) override;
  void SignOut() override;

  // CloudFileStore
  Task<Unit> Upload(std::string_view path, std::vector<uint8_t> bytes, std::string_view contentType) override;
  Task<std::string> GetDownloadUrl(std::string_view path) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace khela
