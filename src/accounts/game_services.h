#pragma once
// GameServices: the hosted services the game's components reach, one set per engine
// (engine.Get<GameServices>()). The app fills it with its ServiceConnection; tests fill
// it with a connection to an in-process server. Empty members mean "no such service":
// components then behave as after a failed start-up check.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/task.h"

namespace khela {

class Auth;
class CloudDatabase;
class CloudFileStore;
class Engine;
class ServiceChannel;

// Fetches an address over plain HTTP (a file-store download address); the bytes, or a
// failure for no connection or a status that is not success.
using HttpFetch = std::function<Task<std::vector<uint8_t>>(const std::string& url)>;

struct GameServices {
  explicit GameServices(Engine&) {}
  Auth* auth = nullptr;
  CloudDatabase* database = nullptr;
  CloudFileStore* files = nullptr;
  ServiceChannel* channel = nullptr;  // the server's own ops (wallet operations)
  HttpFetch fetch;
};

}  // namespace khela
