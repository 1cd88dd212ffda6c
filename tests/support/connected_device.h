#pragma once
// One device of the app on an in-process server: an engine with a data folder of its
// own whose GameServices are a ServiceConnection to a TestServer, and helpers that find
// and drive the objects on its screen. Fixtures add what their tests need on top.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/services/game_services.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "support/test_server.h"

namespace khela {

struct ConnectedDevice {
  ConnectedDevice(TestServer& server, const std::string& dataDir) {
    EngineOptions options;
    options.dataDir = dataDir;
    engine = std::make_unique<Engine>(options);
    ServiceConnectionOptions o;
    o.dataDir = dataDir;
    // Each link the connection opens is this device's.
    TransportFactory links = server.Links();
    TestServer* srv = &server;
    connection = std::make_unique<ServiceConnection>(
        engine->dispatcher(),
        [this, links, srv] {
          auto t = links();
          link = srv->lastLink();
          return t;
        },
        o);
    GameServices& s = engine->Get<GameServices>();
    s.auth = connection.get();
    s.database = connection.get();
    s.files = connection.get();
    s.channel = connection.get();
  }
  ~ConnectedDevice() {
    engine.reset();
    connection.reset();
  }
  ConnectedDevice(const ConnectedDevice&) = delete;
  ConnectedDevice& operator=(const ConnectedDevice&) = delete;

  int scene() const { return engine->activeScene().index; }
  GameObject* Find(const char* name) const { return engine->Find(name); }
  template <typename T>
  T* Get(const char* name) const {
    GameObject* o = engine->Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  void Type(const char* field, const std::string& text) {
    InputField* f = Get<InputField>(field);
    ASSERT_NE(f, nullptr) << field;
    f->SetText(text);
  }
  std::string Label(const char* name) const {
    Text* t = Get<Text>(name);
    return t ? t->text : "<no label " + std::string(name) + ">";
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<ServiceConnection> connection;
  // The device's newest link (null before the first). framesSent() of a link counts
  // what went out on it.
  InProcessTransport* link = nullptr;
};

}  // namespace khela
