// HTTP requests on the plain routes, with their targets, percent-encoded paths, headers and
// bodies. The input is the request as lines: the method, the target, header lines up to a
// blank line, then the body; "TOKEN" and "UID" in the target and headers stand for a real
// signed-in player's session token and id, so the database and file routes are reached
// past their sign-in. Whatever the request, the answer is a status a client can act on:
// never a 500 (no client input may break a route), a JSON body that is valid JSON, and a
// /db/ target's path is one the path rules take or the request is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/db/path.h"
#include "server/http/http_routes.h"

namespace {

using nlohmann::json;

struct Server {
  std::unique_ptr<khela::ServerCore> core;
  std::string token, uid;
  Server() {
    khela::ServerConfig config;
    config.data_dir = FuzzScratchFolder("http") / "server";
    config.now_ms = [] { return std::int64_t{1767225600000}; };
    config.random_seed = 11;
    config.minimum_password_cost = true;
    config.hash_workers = 1;
    core = khela::AssembleCore(std::move(config));
    khela::HttpRequest signup;
    signup.method = "POST";
    signup.target = "/auth/signup";
    signup.headers["content-type"] = "application/json";
    signup.body = R"({"email":"fuzz@example.com","password":"correct horse battery"})";
    signup.peer = "198.51.100.9";
    const json answer = json::parse(khela::HandleHttp(*core, signup).body);
    token = answer.value("token", "");
    uid = answer.value("uid", answer.value("playerId", ""));
    if (token.empty()) {
      std::fprintf(stderr, "http fuzz: sign-up gave no token: %s\n", answer.dump().c_str());
      std::abort();
    }
  }
};

std::string Fill(std::string text, const Server& s) {
  for (auto [mark, value] : {std::pair<std::string_view, const std::string&>{"TOKEN", s.token}, {"UID", s.uid}})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  return text;
}

std::string_view NextLine(std::string_view& rest) {
  const size_t nl = rest.find('\n');
  std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server& server = *new Server;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  khela::HttpRequest req;
  req.method = std::string(NextLine(rest));
  req.target = Fill(std::string(NextLine(rest)), server);
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    if (line.empty()) break;
    const size_t colon = line.find(':');
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    req.headers[name] = Fill(value, server);
  }
  req.body = std::string(rest);
  req.peer = "198.51.100.10";

  std::string dbPath;
  if (khela::DbPathOfTarget(req.target, dbPath)) {
    try {
      khela::DbPath::Parse(dbPath);
    } catch (const khela::OpError& e) {
      FUZZ_CHECK(e.code == 400 || e.code == 413, "a bad /db/ path is refused as malformed or too long");
    }
  }
  const khela::HttpResponse res = khela::HandleHttp(*server.core, req);
  if (res.status == 500) std::fprintf(stderr, "500 for %s %s: %s\n", req.method.c_str(), req.target.c_str(), res.body.c_str());
  FUZZ_CHECK(res.status >= 200 && res.status < 600 && res.status != 500, "a request gets a status it can act on");
  if (res.content_type == "application/json" && !res.body.empty())
    FUZZ_CHECK(json::accept(res.body), "a JSON answer is valid JSON");
  return 0;
}
