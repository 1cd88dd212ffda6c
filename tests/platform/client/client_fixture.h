#pragma once
// Clients of one in-process server, all on one engine's main thread: every
// completion and listener call arrives when a frame drains the dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/services/service_error.h"
#include "platform/services/wire/frame.h"
#include "support/test_server.h"

namespace khela {

class ClientTest : public ::testing::Test {
 protected:
  // A new client on a new in-process link; `dataDir` keeps its sign-in.
  ServiceConnection& NewClient(const std::string& dataDir = "") {
    ServiceConnectionOptions o;
    o.dataDir = dataDir;
    return NewClient(o);
  }
  ServiceConnection& NewClient(const ServiceConnectionOptions& o) {
    clients_.push_back(std::make_unique<ServiceConnection>(engine.dispatcher(), server.Links(), o));
    return *clients_.back();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(1.0 / 60.0);
  }

  // Runs frames until the task completes (bounded: the in-process server answers
  // within a frame or two).
  template <typename T>
  const Task<T>& Await(const Task<T>& t) {
    for (int i = 0; i < 50 && !t.IsCompleted(); ++i) Frames(1);
    EXPECT_TRUE(t.IsCompleted()) << "task still pending after 50 frames";
    return t;
  }

  template <typename T>
  bool Ok(const Task<T>& t) {
    Await(t);
    if (t.IsFaulted()) ADD_FAILURE() << "failed: " << t.error().code << " " << t.error().message;
    return t.IsCompletedSuccessfully();
  }

  template <typename T>
  int FailCode(const Task<T>& t) {
    Await(t);
    EXPECT_TRUE(t.IsFaulted()) << "expected a failure";
    return t.IsFaulted() ? t.error().code : 0;
  }

  // Signs up an email account on `c` and creates its record the way registration
  // does; returns the player id.
  std::string SignUpPlayer(ServiceConnection& c, const std::string& email, const std::string& name = "Rana") {
    auto t = c.CreateUserWithEmail(email, "secret123");
    if (!Ok(t)) return {};
    const std::string id = t.Result().userId;
    nlohmann::json record = {{"Name", name}, {"Gmail", email}, {"PhoneNumber", "01700000000"}, {"CoinData", "50"}};
    Ok(c.RootReference().Child("users").Child(id).SetRawJsonValue(record.dump()));
    return id;
  }

  TestServer server;
  Engine engine;

 private:
  std::vector<std::unique_ptr<ServiceConnection>> clients_;
};

}  // namespace khela
