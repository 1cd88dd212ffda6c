#pragma once
// Connects the game's services to khela-server at `url` ("ws://host:port", or the
// same server's "http://host:port"): one
// ServiceConnection over the WebSocket transport, keeping its sign-in in the engine's
// data folder, bound to the engine's reachability and put into GameServices. The
// returned connection must outlive every frame the engine runs.
#include <memory>
#include <string>

namespace khela {

class Engine;
class ServiceConnection;

std::unique_ptr<ServiceConnection> ConnectGameServices(Engine& engine, const std::string& url);

// The update manifest's address on the server at `url` (ws:// or http://, with or without
// a trailing "/" or "/ws"): its http(s) address followed by "/updates/manifest.json".
std::string DefaultUpdateAddress(const std::string& url);

}  // namespace khela
