#include "server/rooms/room_service.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/services/wire/players.h"
#include "server/auth/crypto.h"
#include "server/rooms/call_frame.h"
#include "server/rooms/request_slots.h"
#include "server/core/server_core.h"
#include "server/db/database.h"
#include "server/wallet/balance.h"
#include "server/wallet/wallet.h"

namespace khela::rooms {

using nlohmann::json;
namespace arg = wire::room_arg;

namespace {

// The op context of the request (or close) being handled on this thread: lobby events
// go through it so that they follow the request's response, as the core promises.
thread_local OpContext* tCurrent = nullptr;

// The request key of the keyed room request being handled on this thread: the first
// coins its logic books keep it (a second booking of the same request keeps none).
struct BookingKey {
  RequestKey key;
  bool taken = false;
};
thread_local BookingKey* tBookingKey = nullptr;

RequestKey TakeBookingKey() {
  if (!tBookingKey || tBookingKey->taken) return {};
  tBookingKey->taken = true;
  RequestKey key = tBookingKey->key;
  key.fresh_only = true;
  return key;
}

// Restores the previous context rather than null, so a nested scope leaves the outer one in force.
// The destructor also runs when a handler throws, so the thread never keeps a pointer to a
// finished context.
struct CurrentScope {
  explicit CurrentScope(OpContext& ctx) : previous(tCurrent) { tCurrent = &ctx; }
  ~CurrentScope() { tCurrent = previous; }
  OpContext* previous;
};

json Checked(const OpResult& r) {
  if (!r.ok()) r.Throw();
  return r.result;
}

// Missing and null both mean the fallback, while a wrong type such as 1 or "true" is refused
// rather than converted.
bool BoolOption(const json& o, const char* key, bool fallback) {
  if (!o.contains(key) || o[key].is_null()) return fallback;
  if (!o[key].is_boolean()) throw OpError(op_code::kBadRequest, std::string("options.") + key + " must be a bool");
  return o[key].get<bool>();
}

RoomOptions ParseOptions(const json& request) {
  RoomOptions out;
  if (!request.contains(arg::kOptions) || request[arg::kOptions].is_null()) return out;
  const json& o = request[arg::kOptions];
  if (!o.is_object()) throw OpError(op_code::kBadRequest, "options must be an object");
  out.visible = BoolOption(o, arg::kVisible, true);
  out.open = BoolOption(o, arg::kOpen, true);
  out.cleanupCacheOnLeave = BoolOption(o, arg::kCleanupCacheOnLeave, true);
  if (o.contains(arg::kMaxPlayers) && !o[arg::kMaxPlayers].is_null()) {
    if (!o[arg::kMaxPlayers].is_number_integer()) throw OpError(op_code::kBadRequest, "options.maxPlayers must be an int");
    int64_t n = o[arg::kMaxPlayers].get<int64_t>();
    if (n < 0 || n > 255) throw OpError(op_code::kBadRequest, "options.maxPlayers must be 0 to 255");
    out.maxPlayers = static_cast<int>(n);
  }
  if (o.contains(arg::kStake) && !o[arg::kStake].is_null()) {
    if (!o[arg::kStake].is_number_integer()) throw OpError(op_code::kBadRequest, "options.stake must be an int");
    out.stake = o[arg::kStake].get<int64_t>();
  }
  if (o.contains(arg::kLogic) && !o[arg::kLogic].is_null()) {
    if (!o[arg::kLogic].is_string()) throw OpError(op_code::kBadRequest, "options.logic must be a string");
    out.logic = o[arg::kLogic].get<std::string>();
  }
  return out;
}

// Gives a reference into the request, or to a shared null when the key is absent, so callers test
// one value for both cases. The result must not outlive the request.
const json& Field(const json& request, const char* key) {
  // Static because a reference to it is returned; a local value would be gone by then.
  static const json kNull;
  auto it = request.find(key);
  return it == request.end() ? kNull : *it;
}

}  // namespace

// Draws come from the server's one random source (seeded in tests). Coins move by
// typed calls to the wallet, booked under the move's reason; a refusal comes back
// as the wallet's code and message.
class RoomService::Host final : public RoomHost {
 public:
  explicit Host(ServerCore& core) : core_(core) {}

  // Both ends are included: for 1 to 6 the span is 6, the offset 0 to 5 and the result 1 to 6. An
  // empty or reversed range gives min without using up a random value.
  int Draw(int min, int max) override {
    if (max <= min) return min;
    // Widened before subtracting, since the distance between two ints can overflow an int.
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;  // up to 2^32
    uint32_t offset;
    // The full int range has a span of 2^32, which does not fit Uniform's 32-bit argument and
    // would be cut to 0. Four random bytes cover exactly that range.
    if (span > UINT32_MAX) core_.random().Fill(&offset, sizeof offset);  // every value is in range
    else offset = core_.random().Uniform(static_cast<uint32_t>(span));
    return static_cast<int>(int64_t(min) + int64_t(offset));
  }

  WalletResult MoveCoins(const CoinMove& move) override {
    return Booked([&](WalletResult& out) {
      TransferDone done = core_.wallet().Transfer(
          move.reason, CoinTransfer{move.from, move.to, move.amount, move.reference, move.upToBalance},
          TakeBookingKey());
      out.fromBalance = done.from_balance;
      out.toBalance = done.to_balance;
      out.moved = done.moved;
    });
  }

  WalletResult HoldStakes(const std::string& pot, const std::vector<std::string>& players, int64_t stake,
                          const std::string& reason) override {
    if (pot.empty() || players.empty() || stake < 0 || reason.empty()) return WalletResult::Refused(op_code::kBadRequest, "bad stake");
    return Booked([&](WalletResult& out) {
      core_.wallet().Book(reason, [&](WalletTxn& txn) { out = Hold(txn, pot, players, stake); }, TakeBookingKey());
    });
  }

  WalletResult PayPot(const std::string& pot, const std::string& winner, const std::string& reason) override {
    if (pot.empty() || winner.empty() || reason.empty()) return WalletResult::Refused(op_code::kBadRequest, "bad payout");
    return Booked([&](WalletResult& out) {
      core_.wallet().Book(reason, [&](WalletTxn& txn) { out = Pay(txn, pot, winner); }, TakeBookingKey());
    });
  }

  std::optional<int64_t> Balance(const std::string& player) override {
    try {
      auto stored = core_.database().Get(DbPath({wire::players::kUsers, player, wire::players::kCoinData}));
      return stored ? ParseBalance(*stored) : std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;  // not a key: no such player
    }
  }

  std::string UniqueTag() override { return core_.wallet().UniqueTag(); }

  bool WriteMatchLog(const std::string& key, const std::string& text) override {
    if (key.empty() || key.size() > 256 || key.find('/') != std::string::npos) return false;
    try {
      Database::Settled settled;
      core_.wallet().Book(kMatchLogOp, [&](WalletTxn& txn) { txn.Set("MatchLog/" + key, text); });
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  static constexpr const char* kMatchLogOp = "room.matchLog";

  // Runs a booking that fills `out`; a refusal becomes its code and message. The match goes
  // on from a booking at once, so it is stored before it returns (Settled, whatever deferral
  // the op runs in): a commit that fails refuses it, and no match moves on from coins that
  // were not moved.
  template <class Fn>
  static WalletResult Booked(Fn&& book) {
    WalletResult out;
    try {
      Database::Settled settled;
      book(out);
    } catch (const OpError& e) {
      out = WalletResult{};
      static_cast<OpError&>(out) = e;
    } catch (const std::exception&) {
      out = WalletResult::Refused(op_code::kInternal, "internal error");
    }
    return out;
  }

  // Stakes into a pot kept under Admin/Pots/{pot} (no client reads or writes Admin):
  // a row per player, balances as decimal text; all or nothing.
  static WalletResult Hold(WalletTxn& txn, const std::string& pot, const std::vector<std::string>& players,
                           int64_t stake) {
    const std::string path = "Admin/Pots/" + pot;
    if (txn.Get(path)) throw OpError(op_code::kConflict, "a pot of this room is open");
    // Checked before anything is written: a refusal names the player and changes nothing.
    for (const auto& p : players) {
      auto have = txn.Balance(p);
      if (!have || *have < stake) return WalletResult::Refused(op_code::kCheckFailed, "Not enough coins for the stake", p);
    }
    if (stake > 0)
      for (const auto& p : players) txn.Change(p, -stake, CoinForm::Text, pot);
    txn.Set(path, json{{"players", players}, {"stake", stake}, {"total", stake * int64_t(players.size())}});
    WalletResult out;
    out.moved = stake * int64_t(players.size());
    return out;
  }

  // The whole pot to the winner, once: the pot's record goes in the same transaction.
  static WalletResult Pay(WalletTxn& txn, const std::string& pot, const std::string& winner) {
    const std::string path = "Admin/Pots/" + pot;
    auto held = txn.Get(path);
    if (!held || !held->is_object()) throw OpError(op_code::kNotFound, "no open pot");
    const int64_t total = held->value("total", int64_t{0});
    int64_t balance = 0;
    if (total > 0) balance = txn.Change(winner, total, CoinForm::Text, pot);
    else if (auto b = txn.Balance(winner)) balance = *b;
    txn.Set(path, nullptr);
    WalletResult out;
    out.moved = total;
    out.toBalance = balance;
    return out;
  }

  ServerCore& core_;
};

// host_ is built first because the Lobby keeps a plain pointer to it. The header declares the
// members in that order, so the Lobby is also destroyed before the Host. The clock given to the
// Lobby is in seconds: 1500 ms becomes 1.5.
RoomService::RoomService(ServerCore& core, LobbyLimits limits) : core_(core), host_(std::make_unique<Host>(core)) {
  lobby_ = std::make_unique<Lobby>(
      [this](ConnectionId to, const json& event) {
        // Without a current context, as during a tick, there is no response to wait for and the
        // event goes straight to the core.
        if (tCurrent) tCurrent->Push(to, event);
        else core_.Push(to, event);
      },
      [this] { return static_cast<double>(core_.NowMs()) / 1000.0; }, host_.get(), limits);
}

// Defined here because unique_ptr needs the complete Host type to delete it, and the header only
// declares it.
RoomService::~RoomService() = default;

int RoomService::RefundOpenPots(ServerCore& core) {
  static constexpr const char* kRefund = "board.refund";
  int refunded = 0;
  core.wallet().Book(kRefund, [&](WalletTxn& txn) {
    refunded = 0;
    auto pots = txn.Get("Admin/Pots");
    if (pots && pots->is_object())
      for (auto& [name, pot] : pots->items()) {
        const int64_t stake = pot.value("stake", int64_t{0});
        if (stake > 0 && pot.contains("players") && pot["players"].is_array())
          for (const auto& p : pot["players"])
            if (p.is_string() && txn.Balance(p.get<std::string>())) txn.Change(p.get<std::string>(), stake, CoinForm::Text, name);
        ++refunded;
      }
    if (refunded) txn.Set("Admin/Pots", nullptr);
  });
  return refunded;
}

// The refund must come first: once the ops are registered a new match could open a pot, and the
// refund would take it for a leftover.
std::shared_ptr<RoomService> RoomService::Install(ServerCore& core, LobbyLimits limits) {
  RefundOpenPots(core);
  // Uses new because the constructor is private and make_shared could not call it.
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
    const json& n = Field(req, arg::kName);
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
  // How many calls of the room a returning device got: a whole number >= 0, or none.
  auto after = [](const json& req) -> std::optional<uint64_t> {
    const json& v = Field(req, arg::kAfter);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number_unsigned()) throw OpError(op_code::kBadRequest, "after must be a whole number of calls");
    return v.get<uint64_t>();
  };
  add(op::kJoin, [name, after](Lobby& l, const Caller& c, const json& r) {
    std::string n = name(r);
    if (n.empty()) throw OpError(op_code::kBadRequest, "name missing");
    return l.Join(c, n, after(r));
  });
  add(op::kResume, [name, after](Lobby& l, const Caller& c, const json& r) {
    std::string n = name(r);
    if (n.empty()) throw OpError(op_code::kBadRequest, "name missing");
    return l.ResumeSeat(c, n, after(r));
  });
  add(op::kJoinRandom, [](Lobby& l, const Caller& c, const json& r) {
    const json& lobby = Field(r, arg::kLobby);
    if (!lobby.is_null() && !lobby.is_string()) throw OpError(op_code::kBadRequest, "lobby must be a string");
    // With options the join waits: no open room of the lobby opens one for the player.
    std::optional<RoomOptions> wait;
    if (!Field(r, arg::kOptions).is_null()) wait = ParseOptions(r);
    return l.JoinRandom(c, lobby.is_string() ? lobby.get<std::string>() : std::string(), wait ? &*wait : nullptr);
  });
  add(op::kLeave, [](Lobby& l, const Caller& c, const json& r) {
    const json& v = Field(r, arg::kBecomeInactive);
    return l.Leave(c, v.is_boolean() && v.get<bool>());
  });
  add(op::kSetOpen, [flag](Lobby& l, const Caller& c, const json& r) { return l.SetOpen(c, flag(r, arg::kOpen)); });
  add(op::kSetVisible, [flag](Lobby& l, const Caller& c, const json& r) {
    return l.SetVisible(c, flag(r, arg::kVisible));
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
    const json& ack = Field(r, arg::kAck);
    return relay(ctx, !ack.is_boolean() || ack.get<bool>(), [&](Lobby& l, const Caller& c) {
      return l.Call(c, Field(r, arg::kView), Field(r, arg::kMethod), Field(r, arg::kArgs));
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
  add(op::kLoadScene, [](Lobby& l, const Caller& c, const json& r) { return l.LoadScene(c, Field(r, arg::kScene)); });
  // A keyed request that booked coins answers its repeats as it was answered ({})
  // without reaching the room again; one that booked nothing kept no key. Only keys
  // that booked in this run of the server are looked up (a room does not outlive
  // it), so the requests of a match do not wait for the database.
  auto slots = std::make_shared<RequestSlots>();
  core_.RegisterConcurrentOp(op::kRequest, [self, slots](OpContext& ctx) -> json {
    const Session& s = ctx.RequireSignedIn();
    RequestKey key = ctx.RequestKeyOf(s);
    key.op = op::kRequest;
    CurrentScope scope(ctx);
    const json& r = ctx.request();
    Caller caller{s.connection, s.player_id};
    if (key.empty()) return Checked(self->lobby_->Request(caller, Field(r, arg::kMethod), Field(r, arg::kArgs)));
    RequestSlots::Hold hold(*slots, key.player, key.key);
    if (slots->Booked(key.player, key.key))
      if (auto kept = self->core_.wallet().Kept(key)) {
        if (kept->op != key.op) throw OpError(op_code::kConflict, "This request key was used for another operation");
        return json::object();
      }
    BookingKey booking{key};
    struct Scope {
      explicit Scope(BookingKey& b) { tBookingKey = &b; }
      ~Scope() { tBookingKey = nullptr; }
    } in_scope(booking);
    OpResult out = self->lobby_->Request(caller, Field(r, arg::kMethod), Field(r, arg::kArgs));
    if (booking.taken) slots->NoteBooked(key.player, key.key);
    return Checked(out);
  });

  core_.OnConnectionClosed([self](const Session& closed, OpContext& ctx) {
    CurrentScope scope(ctx);
    self->lobby_->Disconnected(closed.connection);
  });
  // Signing out ends the membership like a leave: a seat is held only for a lost link.
  core_.OnSignedOut([self](const Session& before, OpContext& ctx) {
    CurrentScope scope(ctx);
    self->lobby_->Disconnected(before.connection, /*holdSeat=*/false);
  });
  // A room list held back by its interval goes out even when nobody sends anything.
  core_.OnTick([self] { self->lobby_->Tick(); });
}

}  // namespace khela::rooms
