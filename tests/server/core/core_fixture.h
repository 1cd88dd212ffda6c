#pragma once
// A server core in a fresh temporary folder on a clock the test moves, and
// clients that speak JSON frames through in-process connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch_dir.h"
#include "support/store_factories.h"

#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/db/database.h"
#include "server/wallet/wallet.h"

namespace khela::testing {

using nlohmann::json;

// One connection (from `address`, as the socket front names a client); frames
// pushed to it are collected in order.
class Client {
 public:
  explicit Client(ServerCore& core, std::string address = "")
      : frames_(std::make_shared<Frames>()) {
    auto frames = frames_;
    conn_ = core.Connect([frames](std::string f) {
      std::lock_guard lock(frames->mu);
      frames->list.push_back(json::parse(f));
    }, std::move(address));
  }

  // Sends a request and returns its response frame.
  json Send(const std::string& op, json args = json::object()) {
    args["op"] = op;
    args["id"] = ++next_id_;
    return SendRaw(args.dump(), next_id_);
  }
  json SendRaw(const std::string& frame, json id) {
    conn_->Receive(frame);
    std::lock_guard lock(frames_->mu);
    for (auto it = frames_->list.begin(); it != frames_->list.end(); ++it) {
      if (it->contains("id") && (*it)["id"] == id) {
        json r = *it;
        frames_->list.erase(it);
        return r;
      }
    }
    ADD_FAILURE() << "no response to " << frame;
    return json();
  }
  // The result of a successful op (fails the test otherwise).
  json Ok(const std::string& op, json args = json::object()) {
    json r = Send(op, std::move(args));
    EXPECT_EQ(r.value("ok", false), true) << op << ": " << r.dump();
    return r.value("result", json());
  }
  // The error code of a failed op (fails the test when it succeeded).
  int Code(const std::string& op, json args = json::object()) {
    json r = Send(op, std::move(args));
    EXPECT_EQ(r.value("ok", true), false) << op << " succeeded: " << r.dump();
    return r.value("code", 0);
  }
  // Pushed events received so far (and forgets them).
  std::vector<json> TakeEvents() {
    std::lock_guard lock(frames_->mu);
    std::vector<json> out;
    for (auto& f : frames_->list)
      if (f.contains("event")) out.push_back(f);
    frames_->list.clear();
    return out;
  }

  // Every frame received so far, responses and events (and forgets them).
  std::vector<json> TakeAll() {
    std::lock_guard lock(frames_->mu);
    return std::exchange(frames_->list, {});
  }

  json Get(const std::string& path) { return Ok("db.get", {{"path", path}}); }
  ServerConnection& conn() { return *conn_; }

  std::string token;
  std::string player;

 private:
  struct Frames {
    std::mutex mu;
    std::vector<json> list;
  };
  std::shared_ptr<Frames> frames_;
  std::shared_ptr<ServerConnection> conn_;
  int next_id_ = 0;
};

// On the store of the running test (StoreOfThisTest): a suite whose fixture also
// takes a StoreFactory parameter runs on each store (KHELA_ON_EACH_STORE).
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { Open(); }

  void Open() {
    ServerConfig c;
    c.data_dir = dir_.path();
    c.now_ms = [this] { return now_.load(); };
    c.random_seed = 0;
    c.minimum_password_cost = true;
    c.public_url = "http://127.0.0.1:7350";
    if (configure_) configure_(c);
    core_ = AssembleCore(c, StoreOfThisTest().open(dir_.path(), c.now_ms));
  }
  void Reopen() {
    clients_.clear();
    core_.reset();
    Open();
  }

  // What a fixture changes in the server's settings: set it, then Reopen().
  std::function<void(ServerConfig&)> configure_;

  ServerCore& core() { return *core_; }
  void AdvanceMs(std::int64_t ms) { now_ += ms; }

  Client& NewClient() {
    clients_.push_back(std::make_unique<Client>(*core_));
    return *clients_.back();
  }

  // An email player with its first record written (balance "50").
  Client& EmailPlayer(const std::string& email = "", bool with_record = true) {
    Client& c = NewClient();
    std::string e = email.empty() ? "p" + std::to_string(++players_) + "@example.com" : email;
    json acc = c.Ok("auth.signUp", {{"email", e}, {"password", "secret-pass"}});
    c.token = acc.value("token", "");
    c.player = acc.value("playerId", "");
    if (with_record)
      c.Ok("db.setRaw", {{"path", "users/" + c.player},
                         {"json", json{{"Name", "P"}, {"Gmail", e}, {"PhoneNumber", "0170"}, {"CoinData", "50"}}.dump()}});
    return c;
  }

  // A phone player signed in by the code from the text-message outbox.
  Client& PhonePlayer(const std::string& phone) {
    Client& c = NewClient();
    std::string vid = c.Ok("auth.phoneStart", {{"phone", phone}}).value("verificationId", "");
    json acc = c.Ok("auth.phoneVerify", {{"verificationId", vid}, {"code", LastSmsCode()}});
    c.token = acc.value("token", "");
    c.player = acc.value("playerId", "");
    return c;
  }

  // An admin: a signed-in player that presented the right code.
  Client& Admin() {
    core().database().Put(DbPath({"Admin", "Code"}), "Open Sesame 1");
    Client& c = EmailPlayer("", false);
    c.Ok("admin.unlock", {{"code", "Open Sesame 1"}});
    return c;
  }

  std::vector<std::string> OutboxFiles(const std::string& kind) const {
    std::vector<std::filesystem::path> paths;
    auto dir = dir_.path() / "outbox" / kind;
    if (std::filesystem::exists(dir))
      for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".txt") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> out;
    for (const auto& p : paths) {
      std::ifstream in(p);
      std::stringstream ss;
      ss << in.rdbuf();
      out.push_back(ss.str());
    }
    return out;
  }

  std::string LastSmsCode() const {
    auto sms = OutboxFiles("sms");
    if (sms.empty()) return "";
    const std::string& text = sms.back();
    auto pos = text.find("code is ");
    return pos == std::string::npos ? "" : text.substr(pos + 8, 6);
  }

  // Sum of ledger deltas of a player and the stored balance, read directly.
  std::pair<std::int64_t, json> LedgerAndBalance(const std::string& player) {
    std::int64_t sum = 0;
    for (const auto& r : core().wallet().Ledger(player)) sum += r.delta;
    auto v = core().database().Get(DbPath({"users", player, "CoinData"}));
    return {sum, v ? *v : json()};
  }

  ScratchDir dir_;
  std::atomic<std::int64_t> now_{1767225600000};  // 2026-01-01 00:00 UTC
  std::unique_ptr<ServerCore> core_;
  std::vector<std::unique_ptr<Client>> clients_;
  int players_ = 0;
};

}  // namespace khela::testing
