#pragma once
// Connects the game's services to khela-server at `url` ("ws://host:port" or
// "wss://host:port", or the same server's "http://" or "https://" address): one
// ServiceConnection over the WebSocket transport, keeping its sign-in in the engine's
// data folder, bound to the engine's reachability and put into GameServices. TLS
// links and downloads verify the server against `trust`; plain ones reach only this
// machine. The returned connection must outlive every frame the engine runs.
#include <memory>
#include <string>

#include "platform/client/tls_trust.h"

namespace khela {

class Engine;
class ServiceConnection;

std::unique_ptr<ServiceConnection> ConnectGameServices(Engine& engine, const std::string& url,
                                                       const TlsTrust& trust = {});

// The update manifest's address on the server at `url` (ws:// or http://, with or without
// a trailing "/" or "/ws"): its http(s) address followed by "/updates/manifest.json".
std::string DefaultUpdateAddress(const std::string& url);

}  // namespace khela
