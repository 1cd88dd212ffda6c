#include "server/rooms/room_service.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

#include "server/auth/crypto.h"
#include "server/rooms/call_frame.h"
#include "server/core/server_core.h"
#include "server/db/database.h"
#include "server/wallet/balance.h"
#include "server/wallet/wallet.h"

namespace khela::rooms {

using nlohmann::json;

namespace {

// The op context of the request (or close) being handled on this thread: lobby events
// go through it so that they follow the request's response, as the core promises.
thread_local OpContext* tCurrent = nullptr;

struct CurrentScope {
  explicit CurrentScope(OpContext& ctx) : previous(tCurrent) { tCurrent = &ctx; }
  ~CurrentScope() { tCurrent = previous; }
  OpContext* previous;
};

json Checked(const OpResult& r) {
  if (!r.ok()) throw OpError(r.code, r.message);
  return r.result;
}

bool BoolOption(const json& o, const char* key, bool fallback) {
  if (!o.contains(key) || o[key].is_null()) return fallback;
  if (!o[key].is_boolean()) throw OpError(op_code::kBadRequest, std::string("options.") + key + " must be a bool");
  return o[key].get<bool>();
}

RoomOptions ParseOptions(const json& request) {
  RoomOptions out;
  if (!request.contains("options") || request["options"].is_null()) return out;
  const json& o = request["options"];
  if (!o.is_object()) throw OpError(op_code::kBadRequest, "options must be an object");
  out.visible = BoolOption(o, "visible", true);
  out.open = BoolOption(o, "open", true);
  out.cleanupCacheOnLeave = BoolOption(o, "cleanupCacheOnLeave", true);
  if (o.contains("maxPlayers") && !o["maxPlayers"].is_null()) {
    if (!o["maxPlayers"].is_number_integer()) throw OpError(op_code::kBadRequest, "options.maxPlayers must be an int");
    int64_t n = o["maxPlayers"].get<int64_t>();
    if (n < 0 || n > 255) throw OpError(op_code::kBadRequest, "options.maxPlayers must be 0 to 255");
    out.maxPlayers = static_cast<int>(n);
  }
  if (o.contains("stake") && !o["stake"].is_null()) {
    if (!o["stake"].is_number_integer()) throw OpError(op_code::kBadRequest, "options.stake must be an int");
    out.stake = o["stake"].get<int64_t>();
  }
  if (o.contains("logic") && !o["logic"].is_null()) {
    if (!o["logic"].is_string()) throw OpError(op_code::kBadRequest, "options.logic must be a string");
    out.logic = o["logic"].get<std::string>();
  }
  return out;
}

const json& Field(const json& request, const char* key) {
  static const json kNull;
  auto it = request.find(key);
  return it == request.end() ? kNull : *it;
}

}  // namespace

// Draws come from the server's one random source (seeded in tests). Transfers are
// wallet operations named by their reason.
class RoomService::Host final : public RoomHost {
 public:
  explicit Host(ServerCore& core) : core_(core) {}

  int Draw(int min, int max) override {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;  // up to 2^32
    uint32_t offset;
    if (span > UINT32_MAX) core_.random().Fill(&offset, sizeof offset);  // every value is in range
    else offset = core_.random().Uniform(static_cast<uint32_t>(span));
    return static_cast<int>(int64_t(min) + int64_t(offset));
  }

  WalletResult MoveCoins(const CoinMove& move) override {
    WalletResult out;
    if (move.amount <= 0 || move.from.empty() || move.to.empty() || move.from == move.to || move.reason.empty()) {
      out.code = op_code::kBadRequest;
      out.message = "bad transfer";
      return out;
    }
    Wallet& wallet = core_.wallet();
    {
      std::lock_guard lock(mu_);
      if (!wallet.Has(move.reason)) wallet.Register(move.reason, Transfer);
    }
    try {
      Database::Settled settled;
      json r = wallet.Run(move.reason, Session{}, json{{"from", move.from}, {"to", move.to}, {"amount", move.amount},
                                                       {"reference", move.reference}, {"upTo", move.upToBalance}});
      out.ok = true;
      out.fromBalance = r.value("from", int64_t{0});
      out.toBalance = r.value("to", int64_t{0});
      out.moved = r.value("moved", int64_t{0});
    } catch (const OpError& e) {
      out.code = e.code;
      out.message = e.what();
    } catch (const std::exception&) {
      return NotStored();
    }
    return out;
  }

  WalletResult HoldStakes(const std::string& pot, const std::vector<std::string>& players, int64_t stake,
                          const std::string& reason) override {
    if (pot.empty() || players.empty() || stake < 0 || reason.empty()) return WalletResult::Refused(op_code::kBadRequest, "bad stake");
    Ensure(reason, Hold);
    return RunPot(reason, json{{"pot", pot}, {"players", players}, {"stake", stake}});
  }

  WalletResult PayPot(const std::string& pot, const std::string& winner, const std::string& reason) override {
    if (pot.empty() || winner.empty() || reason.empty()) return WalletResult::Refused(op_code::kBadRequest, "bad payout");
    Ensure(reason, Pay);
    return RunPot(reason, json{{"pot", pot}, {"winner", winner}});
  }

  std::optional<int64_t> Balance(const std::string& player) override {
    try {
      auto stored = core_.database().Get(DbPath({"users", player, "CoinData"}));
      return stored ? ParseBalance(*stored) : std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;  // not a key: no such player
    }
  }

  std::string UniqueTag() override { return core_.wallet().UniqueTag(); }

  bool WriteMatchLog(const std::string& key, const std::string& text) override {
    if (key.empty() || key.size() > 256 || key.find('/') != std::string::npos) return false;
    Ensure(kMatchLogOp, [](WalletTxn& txn, const Session&, const json& args) {
      txn.Set("MatchLog/" + args.at("key").get<std::string>(), args.at("text"));
      return json::object();
    });
    try {
      Database::Settled settled;
      core_.wallet().Run(kMatchLogOp, Session{}, json{{"key", key}, {"text", text}});
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  static constexpr const char* kMatchLogOp = "room.matchLog";

  void Ensure(const std::string& name, WalletOperation op) {
    std::lock_guard lock(mu_);
    if (!core_.wallet().Has(name)) core_.wallet().Register(name, std::move(op));
  }

  // A booking the logic goes on from is stored before it returns (Settled): a commit that
  // fails refuses it, and the match never moves on from coins that were not moved.
  static WalletResult NotStored() {
    return WalletResult::Refused(op_code::kInternal, "internal error");
  }

  WalletResult RunPot(const std::string& reason, const json& args) {
    WalletResult out;
    try {
      Database::Settled settled;
      json r = core_.wallet().Run(reason, Session{}, args);
      if (r.contains("short")) {
        out.code = op_code::kCheckFailed;
        out.message = "Not enough coins for the stake";
        out.player = r["short"].get<std::string>();
        return out;
      }
      out.ok = true;
      out.moved = r.value("moved", int64_t{0});
      out.toBalance = r.value("balance", int64_t{0});
    } catch (const OpError& e) {
      out.code = e.code;
      out.message = e.what();
    } catch (const std::exception&) {
      return NotStored();
    }
    return out;
  }

  // Moves coins between two existing balances in one transaction; never creates coins.
  // With "upTo" a short balance gives what it has (a zero one moves nothing, no rows).
  static json Transfer(WalletTxn& txn, const Session&, const json& args) {
    const std::string from = args.at("from").get<std::string>();
    const std::string to = args.at("to").get<std::string>();
    int64_t amount = args.at("amount").get<int64_t>();
    const std::string ref = args.at("reference").get<std::string>();
    auto have = txn.Balance(from);
    auto theirs = txn.Balance(to);
    if (!have || !theirs) throw OpError(op_code::kCheckFailed, "no balance");
    if (*have < amount) {
      if (!args.value("upTo", false)) throw OpError(op_code::kCheckFailed, "not enough coins");
      amount = std::max<int64_t>(*have, 0);
    }
    if (amount == 0) return json{{"from", *have}, {"to", *theirs}, {"moved", 0}};
    int64_t fromAfter = txn.Change(from, -amount, CoinForm::Number, ref);
    int64_t toAfter = txn.Change(to, amount, CoinForm::Number, ref);
    return json{{"from", fromAfter}, {"to", toAfter}, {"moved", amount}};
  }

  // Stakes into a pot kept under Admin/Pots/{pot} (no client reads or writes Admin):
  // a row per player, balances as decimal text; all or nothing.
  static json Hold(WalletTxn& txn, const Session&, const json& args) {
    const std::string pot = args.at("pot").get<std::string>();
    const int64_t stake = args.at("stake").get<int64_t>();
    const std::string path = "Admin/Pots/" + pot;
    if (txn.Get(path)) throw OpError(op_code::kConflict, "a pot of this room is open");
    json players = args.at("players");
    // Checked before anything is written: a refusal names the player and changes nothing.
    for (const auto& p : players) {
      auto have = txn.Balance(p.get<std::string>());
      if (!have || *have < stake) return json{{"short", p}};
    }
    if (stake > 0)
      for (const auto& p : players) txn.Change(p.get<std::string>(), -stake, CoinForm::Text, pot);
    txn.Set(path, json{{"players", players}, {"stake", stake}, {"total", stake * int64_t(players.size())}});
    return json{{"moved", stake * int64_t(players.size())}};
  }

  // The whole pot to the winner, once: the pot's record goes in the same transaction.
  static json Pay(WalletTxn& txn, const Session&, const json& args) {
    const std::string pot = args.at("pot").get<std::string>();
    const std::string winner = args.at("winner").get<std::string>();
    const std::string path = "Admin/Pots/" + pot;
    auto held = txn.Get(path);
    if (!held || !held->is_object()) throw OpError(op_code::kNotFound, "no open pot");
    const int64_t total = held->value("total", int64_t{0});
    int64_t balance = 0;
    if (total > 0) balance = txn.Change(winner, total, CoinForm::Text, pot);
    else if (auto b = txn.Balance(winner)) balance = *b;
    txn.Set(path, nullptr);
    return json{{"moved", total}, {"balance", balance}};
  }

  ServerCore& core_;
  std::mutex mu_;
};

RoomService::RoomService(ServerCore& core, LobbyLimits limits) : core_(core), host_(std::make_unique<Host>(core)) {
  lobby_ = std::make_unique<Lobby>(
      [this](ConnectionId to, const json& event) {
        if (tCurrent) tCurrent->Push(to, event);
        else core_.Push(to, event);
      },
      [this] { return static_cast<double>(core_.NowMs()) / 1000.0; }, host_.get(), limits);
}

RoomService::~RoomService() = default;

int RoomService::RefundOpenPots(ServerCore& core) {
  static constexpr const char* kRefund = "board.refund";
  if (!core.wallet().Has(kRefund))
    core.wallet().Register(kRefund, [](WalletTxn& txn, const Session&, const json&) {
      auto pots = txn.Get("Admin/Pots");
      int refunded = 0;
      if (pots && pots->is_object())
        for (auto& [name, pot] : pots->items()) {
          const int64_t stake = pot.value("stake", int64_t{0});
          if (stake > 0 && pot.contains("players") && pot["players"].is_array())
            for (const auto& p : pot["players"])
              if (p.is_string() && txn.Balance(p.get<std::string>())) txn.Change(p.get<std::string>(), stake, CoinForm::Text, name);
          ++refunded;
        }
      if (refunded) txn.Set("Admin/Pots", nullptr);
      return json{{"refunded", refunded}};
    });
  return core.wallet().Run(kRefund, Session{}, json::object()).value("refunded", 0);
}

std::shared_ptr<RoomService> RoomService::Install(ServerCore& core, LobbyLimits limits) {
  RefundOpenPots(core);
  std::shared_ptr<RoomService> self(new RoomService(core, limits));
  self->RegisterOps(self);
  return self;
}

void RoomService::RegisterOps(const std::shared_ptr<RoomService>& self) {
  namespace op = wire::room_op;
  auto add = [&](const char* name, std::function<OpResult(Lobby&, const Caller&, const json&)> fn) {
    // Room ops never take the core's lock: the lobby has its own, and a relayed
    // call touches no database.
    core_.RegisterConcurrentOp(name, [self, fn = std::move(fn)](OpContext& ctx) -> json {
      const Session& s = ctx.RequireSignedIn();
      CurrentScope scope(ctx);
      return Checked(fn(*self->lobby_, Caller{s.connection, s.player_id}, ctx.request()));
    });
  };
  auto name = [](const json& req) {
    const json& n = Field(req, "name");
    if (n.is_null()) return std::string();
    if (!n.is_string()) throw OpError(op_code::kBadRequest, "name must be a string");
    return n.get<std::string>();
  };
  auto flag = [](const json& req, const char* key) {
    const json& v = Field(req, key);
    if (!v.is_boolean()) throw OpError(op_code::kBadRequest, std::string(key) + " must be a bool");
    return v.get<bool>();
  };

  add(op::kConnect, [](Lobby& l, const Caller& c, const json&) { return l.Connect(c); });
  add(op::kList, [](Lobby& l, const Caller& c, const json&) { return l.List(c); });
  add(op::kCreate, [name](Lobby& l, const Caller& c, const json& r) { return l.Create(c, name(r), ParseOptions(r)); });
  add(op::kJoin, [name](Lobby& l, const Caller& c, const json& r) {
    std::string n = name(r);
    if (n.empty()) throw OpError(op_code::kBadRequest, "name missing");
    return l.Join(c, n);
  });
  add(op::kJoinRandom, [](Lobby& l, const Caller& c, const json& r) {
    const json& lobby = Field(r, "lobby");
    if (!lobby.is_null() && !lobby.is_string()) throw OpError(op_code::kBadRequest, "lobby must be a string");
    // With options the join waits: no open room of the lobby opens one for the player.
    std::optional<RoomOptions> wait;
    if (!Field(r, "options").is_null()) wait = ParseOptions(r);
    return l.JoinRandom(c, lobby.is_string() ? lobby.get<std::string>() : std::string(), wait ? &*wait : nullptr);
  });
  add(op::kLeave, [](Lobby& l, const Caller& c, const json& r) {
    const json& v = Field(r, "becomeInactive");
    return l.Leave(c, v.is_boolean() && v.get<bool>());
  });
  add(op::kSetOpen, [flag](Lobby& l, const Caller& c, const json& r) { return l.SetOpen(c, flag(r, "open")); });
  add(op::kSetVisible, [flag](Lobby& l, const Caller& c, const json& r) {
    return l.SetVisible(c, flag(r, "visible"));
  });
  // A call sent with "ack": false gets no answer when relayed; a refusal still gets one.
  auto relay = [self](OpContext& ctx, bool ack, const auto& call) -> json {
    const Session& s = ctx.RequireSignedIn();
    CurrentScope scope(ctx);
    json result = Checked(call(*self->lobby_, Caller{s.connection, s.player_id}));
    if (!ack) ctx.OmitResponse();
    return result;
  };
  core_.RegisterConcurrentOp(op::kCall, [relay](OpContext& ctx) -> json {
    const json& r = ctx.request();
    const json& ack = Field(r, "ack");
    return relay(ctx, !ack.is_boolean() || ack.get<bool>(), [&](Lobby& l, const Caller& c) {
      return l.Call(c, Field(r, "view"), Field(r, "method"), Field(r, "args"));
    });
  });
  // Most calls come in one shape: read straight from the frame, printed straight from it.
  core_.RegisterFrameReader(op::kCall, [relay](std::string_view frame, FrameRun& run) -> std::optional<bool> {
    std::optional<CallFrame> read = ReadCallFrame(frame);
    if (!read) return std::nullopt;
    return run.Run(read->id, [&](OpContext& ctx) {
      return relay(ctx, read->ack, [&](Lobby& l, const Caller& c) { return l.Relay(c, read->call); });
    });
  });
  lobby_->SetPushText([this](ConnectionId to, const std::shared_ptr<const std::string>& event) {
    if (tCurrent) tCurrent->PushText(to, event);
    else core_.Push(to, json::parse(*event));
  });
  add(op::kLoadScene, [](Lobby& l, const Caller& c, const json& r) { return l.LoadScene(c, Field(r, "scene")); });
  add(op::kRequest, [](Lobby& l, const Caller& c, const json& r) {
    return l.Request(c, Field(r, "method"), Field(r, "args"));
  });

  core_.OnConnectionClosed([self](const Session& closed, OpContext& ctx) {
    CurrentScope scope(ctx);
    self->lobby_->Disconnected(closed.connection);
  });
  // Signing out ends the membership like a dropped link: the room is the player's.
  core_.OnSignedOut([self](const Session& before, OpContext& ctx) {
    CurrentScope scope(ctx);
    self->lobby_->Disconnected(before.connection);
  });
  // A room list held back by its interval goes out even when nobody sends anything.
  core_.OnTick([self] { self->lobby_->Tick(); });
}

}  // namespace khela::rooms
