// WebSocket text frames, read on both sides of the link. The client's reader sorts any
// text into a request, a response, an event or an invalid frame, and what it reads prints
// back (through the frame builders) to a frame it reads the same. The server's connection
// answers every frame: exactly one response to a frame that names an integer id and an op,
// carrying that id, and at most one (with "id": null) to anything else; every frame it
// pushes is a JSON object, and the connection stays open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "platform/services/wire/frame.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"

namespace {

using nlohmann::json;
namespace wire = khela::wire;

json Without(json body, std::initializer_list<const char*> keys) {
  for (const char* k : keys) body.erase(k);
  return body;
}

void CheckClientReader(std::string_view text) {
  const wire::Frame f = wire::ParseFrame(text);
  switch (f.kind) {
    case wire::Frame::Kind::Invalid:
      FUZZ_CHECK(!f.message.empty(), "an invalid frame says why");
      return;
    case wire::Frame::Kind::Request: {
      FUZZ_CHECK(f.id.is_number_integer() && f.body.at("op") == f.name, "a request has an integer id and its op");
      if (f.id.is_number_unsigned() && f.id.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) return;
      const wire::Frame again = wire::ParseFrame(wire::MakeRequest(f.id.get<std::int64_t>(), f.name, Without(f.body, {"id", "op"})));
      FUZZ_CHECK(again.kind == f.kind && again.name == f.name && again.body == f.body, "a request prints back the same");
      return;
    }
    case wire::Frame::Kind::Response: {
      const wire::Frame again = f.ok ? wire::ParseFrame(wire::MakeSuccess(f.id, f.result))
                                     : wire::ParseFrame(wire::MakeFailure(f.id, f.code, f.message));
      FUZZ_CHECK(again.kind == f.kind && again.ok == f.ok && again.id == f.id, "a response prints back the same");
      FUZZ_CHECK(f.ok ? again.result == f.result : (again.code == f.code && again.message == f.message),
                 "its result or failure prints back the same");
      return;
    }
    case wire::Frame::Kind::Event: {
      const wire::Frame again = wire::ParseFrame(wire::MakeEvent(f.name, Without(f.body, {"event"})));
      FUZZ_CHECK(again.kind == f.kind && again.name == f.name && again.body == f.body, "an event prints back the same");
      return;
    }
  }
}

struct Server {
  std::unique_ptr<khela::ServerCore> core;
  Server() {
    khela::ServerConfig config;
    config.data_dir = FuzzScratchFolder("ws") / "server";
    config.now_ms = [] { return std::int64_t{1767225600000}; };
    config.random_seed = 7;
    config.minimum_password_cost = true;
    config.hash_workers = 1;
    core = khela::AssembleCore(std::move(config));
  }
};

void CheckServerConnection(std::string_view text) {
  static Server& server = *new Server;
  std::vector<std::string> pushed;
  auto conn = server.core->Connect([&](std::string frame) { pushed.push_back(std::move(frame)); }, "198.51.100.7");
  conn->Receive(text);
  // A raw NUL byte makes any text invalid JSON (the library's parser would stop at it).
  const json request = text.find('\0') == std::string_view::npos ? json::parse(text, nullptr, false) : json();
  const bool names = request.is_object() && request.contains("id") && request["id"].is_number_integer() &&
                     request.contains("op") && request["op"].is_string();
  size_t responses = 0;
  for (const std::string& frame : pushed) {
    const json out = json::parse(frame, nullptr, false);
    FUZZ_CHECK(out.is_object(), "every pushed frame is a JSON object");
    if (!out.contains("ok")) continue;
    ++responses;
    FUZZ_CHECK(out["ok"].is_boolean(), "a response says whether it succeeded");
    if (names) FUZZ_CHECK(out["id"] == request["id"], "the response carries the request's id");
  }
  if (names) FUZZ_CHECK(responses == 1, "a request gets exactly one response");
  else FUZZ_CHECK(responses <= 1, "a frame gets at most one answer");
  FUZZ_CHECK(!conn->closed(), "a bad frame leaves the connection open");
  conn->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckClientReader(text);
  CheckServerConnection(text);
  return 0;
}
