/*
 * Describes ads to signed-in players, pays for rewarded views and runs a prize wheel.
 * InstallAdService checks the configuration and registers the operations; those that touch a
 * player's records go through the wallet, whose handlers work on a transaction. A rewarded view
 * goes from Start, which records the earliest time it may be paid, to Complete, which pays it or
 * closes it as skipped. A paid view also earns a spin credit, which Spin can use up. The stored
 * player book and view record link these steps, and times come from the core's clock, not from the
 * client.
 */
#include "server/ads/ad_service.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "server/ads/ad_book.h"
#include "server/auth/crypto.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/db/path.h"
#include "server/wallet/wallet.h"

namespace khela::ads {
namespace {

// Both limits are compared with size(), so they count bytes.
constexpr std::size_t kMaxGameId = 64;
constexpr std::size_t kMaxViewId = 64;

// The kind decides the lengths Load reports and whether a unit can be started: only a Rewarded one
// can.
enum class UnitKind { Rewarded, Interstitial, Banner };

struct Unit {
  const char* name;
  UnitKind kind;
};
// Init lists these names in this order, and FindUnit refuses a name that is not here.
constexpr Unit kUnits[] = {{kRewardedUnit, UnitKind::Rewarded},
                           {kInterstitialAndroidUnit, UnitKind::Interstitial},
                           {kInterstitialIosUnit, UnitKind::Interstitial},
                           {kBannerUnit, UnitKind::Banner}};

// The house creatives: a headline, a line under it and the backdrop colour.
struct Creative {
  const char* title;
  const char* text;
  const char* color;
};
// Load picks one at random whatever the unit. The count comes from the array's size, so an entry
// can be added here alone.
constexpr Creative kCreatives[] = {
    {"Spin duel", "Two players, one wheel: every spin moves coins", "#1f6f5c"},
    {"Board race", "Race your tokens home against the computer", "#7a3b8f"},
    {"Invite a friend", "Share your player id: 15 coins each", "#b5542a"},
};

// The reference points into the static table, so it stays valid after the call.
const Unit& FindUnit(const std::string& name) {
  for (const Unit& u : kUnits)
    if (name == u.name) return u;
  throw OpError(op_code::kNotFound, "No ad unit named " + name);
}

// Each kind has its own case; the empty string after the switch covers only a value outside the
// enum.
const char* KindName(UnitKind k) {
  switch (k) {
    case UnitKind::Rewarded: return wire::ads::kRewarded;
    case UnitKind::Interstitial: return wire::ads::kInterstitial;
    case UnitKind::Banner: return wire::ads::kBanner;
  }
  return "";
}

std::string NoSpinMessage() {
  return "No spin left: the next free spin comes at 00:00 UTC, and every rewarded ad watched to its end gives one more";
}

// Keeps no player's state between calls: the handlers load it from the WalletTxn and store it back
// there.
class AdService {
 public:
  AdService(ServerCore& core, AdConfig config) : core_(core), config_(std::move(config)) {}

  // The handlers share the service, so it lives as long as the core's registry.
  static void Install(const std::shared_ptr<AdService>& self) {
    // This refers to the core itself, so the lambdas that capture it by reference remain valid
    // after Install returns.
    ServerCore& core_ = self->core_;
    AdService* service = self.get();
    // Wraps a handler so that it also holds `self`, which keeps the bare `service` pointer inside
    // it valid for as long as the handler exists.
    auto keep = [self](auto fn) { return [self, fn](auto&&... a) { return fn(std::forward<decltype(a)>(a)...); }; };
    core_.RegisterOp(wire::ads::kInitOp, keep([service](OpContext& ctx) { return service->Init(ctx); }));
    core_.RegisterOp(wire::ads::kLoadOp, keep([service](OpContext& ctx) { return service->Load(ctx); }));
    core_.wallet().Register(kStartOp, keep([service](WalletTxn& t, const Session& s, const nlohmann::json& a) {
      return service->Start(t, s, a);
    }));
    // An operation that needs the wallet has two halves under one name: the outer one checks the
    // caller and the arguments, then Run passes them to the handler registered with the wallet.
    core_.RegisterOp(kStartOp, [&core_](OpContext& ctx) -> nlohmann::json {
      const Session& caller = ctx.RequireSignedIn();
      const Unit& unit = FindUnit(ctx.StringArg(wire::ads::kUnit));
      if (unit.kind != UnitKind::Rewarded)
        throw OpError(op_code::kBadRequest, "Only a rewarded unit is watched for a reward");
      // Starting pays nothing, and no request key is passed here, unlike in the complete and spin
      // operations, which can change a balance.
      return core_.wallet().Run(wire::ads::kStartOp, caller, {{wire::ads::kUnit, unit.name}});
    });
    core_.wallet().Register(kCompleteOp, keep([service](WalletTxn& t, const Session& s, const nlohmann::json& a) {
      return service->Complete(t, s, a);
    }));
    core_.RegisterOp(kCompleteOp, [&core_](OpContext& ctx) -> nlohmann::json {
      const Session& caller = ctx.RequireSignedIn();
      std::string view = ctx.StringArg(wire::ads::kView);
      if (view.empty() || view.size() > kMaxViewId) throw OpError(op_code::kBadRequest, "view must be an ad view id");
      // The id becomes one key in the view's path, so it must be valid as a single key.
      DbPath::CheckKey(view);
      // A request without the field counts as watched, while a value that is not a boolean is
      // refused and not read as false.
      bool skipped = false;
      if (ctx.request().contains(wire::ads::kSkipped)) {
        const auto& s = ctx.request()[wire::ads::kSkipped];
        if (!s.is_boolean()) throw OpError(op_code::kBadRequest, "skipped must be true or false");
        skipped = s.get<bool>();
      }
      return core_.wallet().Run(kCompleteOp, caller, {{wire::ads::kView, view}, {wire::ads::kSkipped, skipped}}, ctx.RequestKeyOf(caller));
    });
    core_.RegisterOp(wire::ads::kWheelInfoOp, [&core_](OpContext& ctx) -> nlohmann::json {
      const Session& caller = ctx.RequireSignedIn();
      return core_.wallet().Run(wire::ads::kWheelInfoOp, caller, nlohmann::json::object());
    });
    core_.wallet().Register(wire::ads::kWheelInfoOp, keep([service](WalletTxn& t, const Session& s, const nlohmann::json&) {
      return service->WheelInfo(t, s);
    }));
    core_.wallet().Register(kSpinOp, keep([service](WalletTxn& t, const Session& s, const nlohmann::json&) {
      return service->Spin(t, s);
    }));
    core_.RegisterOp(kSpinOp, [&core_](OpContext& ctx) -> nlohmann::json {
      const Session& caller = ctx.RequireSignedIn();
      return core_.wallet().Run(kSpinOp, caller, nlohmann::json::object(), ctx.RequestKeyOf(caller));
    });
  }

 private:
  // Stores nothing: it checks the two arguments, echoes them and lists the unit names.
  nlohmann::json Init(OpContext& ctx) {
    ctx.RequireSignedIn();
    std::string game = ctx.StringArg(wire::ads::kGameId);
    if (game.empty() || game.size() > kMaxGameId)
      throw OpError(op_code::kBadRequest, "gameId must be 1 to 64 bytes");
    const auto& test = ctx.Arg(wire::ads::kTestMode);
    if (!test.is_boolean()) throw OpError(op_code::kBadRequest, "testMode must be true or false");
    nlohmann::json units = nlohmann::json::array();
    for (const Unit& u : kUnits) units.push_back(u.name);
    return {{wire::ads::kGameId, game}, {wire::ads::kTestMode, test}, {wire::ads::kUnits, units}};
  }

  nlohmann::json Load(OpContext& ctx) {
    ctx.RequireSignedIn();
    const Unit& unit = FindUnit(ctx.StringArg(wire::ads::kUnit));
    // With three creatives the draw is 0, 1 or 2, so the index stays inside the array.
    const Creative& c = kCreatives[core_.random().Uniform(sizeof kCreatives / sizeof kCreatives[0])];
    std::int64_t length = 0, skip = 0;
    // A rewarded ad's skip delay equals its length, by default 15000 ms for both. A banner matches
    // neither test and keeps 0 for both.
    if (unit.kind == UnitKind::Rewarded) length = skip = config_.rewarded_ms;
    if (unit.kind == UnitKind::Interstitial) {
      length = config_.interstitial_ms;
      skip = config_.skip_ms;
    }
    return {{wire::ads::kUnit, unit.name},
            {wire::ads::kKind, KindName(unit.kind)},
            {wire::ads::kLengthMs, length},
            {wire::ads::kSkipAfterMs, skip},
            {wire::ads::kCreative, {{wire::ads::kTitle, c.title}, {wire::ads::kText, c.text}, {wire::ads::kColor, c.color}}}};
  }

  nlohmann::json Start(WalletTxn& txn, const Session& caller, const nlohmann::json& args) {
    const std::string& me = caller.player_id;
    std::int64_t now = core_.NowMs();
    PlayerBook book = LoadPlayer(txn, me);
    // Rolled before the cap is tested, or the count of an earlier day would be held against today.
    book.RollTo(UtcDay(now));
    // The cap counts paid views, not started ones. With the default of 50, a start is refused once
    // 50 have been paid that day; a cap of 0 refuses every start.
    if (book.paidToday >= config_.rewarded_per_day)
      throw OpError(op_code::kCheckFailed, "No more rewarded ads today");
    // A new show ends the one still open (it was never finished) and forgets the
    // closed one before it.
    ForgetView(txn, book.open);
    ForgetView(txn, book.last);
    // Cleared so that the stored book does not name a view that has just been forgotten.
    book.last.clear();
    // Unguessable, and never a view id of an earlier start (it names the payment's
    // ledger reference, "ad:<view>").
    book.open = core_.wallet().UniqueTag() + "-" + core_.random().Hex(12);
    // The earliest time is fixed now: a view started at 1,000,000 with a length of 15,000 ms is
    // refused at 1,014,999 and paid at 1,015,000.
    StoreView(txn, book.open, {me, args.value(wire::ads::kUnit, ""), now, now + config_.rewarded_ms, "open"});
    StorePlayer(txn, me, book);
    return {{wire::ads::kView, book.open}, {wire::ads::kLengthMs, config_.rewarded_ms}};
  }

  nlohmann::json Complete(WalletTxn& txn, const Session& caller, const nlohmann::json& args) {
    const std::string& me = caller.player_id;
    const std::string view = args.value(wire::ads::kView, "");
    std::int64_t now = core_.NowMs();
    ViewRecord record;
    // The view must exist, belong to the caller and still be open. A closed view gets a different
    // refusal for paid and for skipped.
    if (!LoadView(txn, view, record)) throw OpError(op_code::kNotFound, "No such ad view");
    if (record.player != me) throw OpError(op_code::kForbidden, "This ad view belongs to another player");
    if (record.state == "paid") throw OpError(op_code::kConflict, "This ad view has already been paid");
    if (record.state == "skipped") throw OpError(op_code::kCheckFailed, "This ad was skipped");
    PlayerBook book = LoadPlayer(txn, me);
    // A view started before 00:00 UTC and completed after it counts towards the new day.
    book.RollTo(UtcDay(now));
    // Only the local copy changes here. The refusal of an early finish below throws before
    // anything is stored, so the view stays open and can be completed later.
    book.open.clear();
    book.last = view;
    // A skip is accepted at any time. It closes the view for good but leaves paidToday alone, so
    // it uses up nothing of the daily cap.
    if (args.value(wire::ads::kSkipped, false)) {
      record.state = "skipped";
      StoreView(txn, view, record);
      StorePlayer(txn, me, book);
      return {{wire::ads::kPaid, 0}, {wire::ads::kWhy, "skipped"}, {wire::ads::kSpinsLeft, book.SpinsLeft(UtcDay(now))}};
    }
    if (now < record.earliest)
      throw OpError(op_code::kCheckFailed, "The ad has not been watched to its end");
    // The draw starts at 0, so 1 is added: with reward_max 5, draws of 0 to 4 pay 1 to 5 coins.
    auto reward = static_cast<std::int64_t>(core_.random().Uniform(static_cast<std::uint32_t>(config_.reward_max))) + 1;
    std::int64_t balance = txn.Change(me, reward, CoinForm::Number, "ad:" + view);
    // This state is what makes a second completion of the same view fail with a conflict.
    record.state = "paid";
    StoreView(txn, view, record);
    // The cap is not tested again: Start let this view begin below the cap, and a player has at
    // most one open view at a time.
    book.paidToday += 1;
    book.spinCredits += 1;
    StorePlayer(txn, me, book);
    return {{wire::ads::kPaid, reward}, {wire::ads::kBalance, balance}, {wire::ads::kSpinsLeft, book.SpinsLeft(UtcDay(now))}};
  }

  // Only reads. The book need not be rolled to today, because the spins left depend on freeSpinDay
  // and spinCredits, not on the daily count.
  nlohmann::json WheelInfo(WalletTxn& txn, const Session& caller) {
    std::int64_t now = core_.NowMs();
    std::int64_t today = UtcDay(now);
    PlayerBook book = LoadPlayer(txn, caller.player_id);
    // The next free spin is now or at the next UTC midnight: at 200,000,000 ms the day is 2, so
    // once that day's free spin is used the next comes at 3 * 86,400,000 = 259,200,000.
    return {{wire::ads::kPrizes, config_.wheel_prizes},
            {wire::ads::kSpinsLeft, book.SpinsLeft(today)},
            {wire::ads::kFreeSpin, book.FreeSpinLeft(today)},
            {wire::ads::kNextFreeMs, book.FreeSpinLeft(today) ? now : (today + 1) * kDayMs},
            {wire::ads::kNow, now}};
  }

  nlohmann::json Spin(WalletTxn& txn, const Session& caller) {
    const std::string& me = caller.player_id;
    std::int64_t now = core_.NowMs();
    std::int64_t today = UtcDay(now);
    PlayerBook book = LoadPlayer(txn, me);
    if (book.SpinsLeft(today) <= 0) throw OpError(op_code::kCheckFailed, NoSpinMessage());
    // The free spin goes first because it lapses at midnight while credits stay. If it is already
    // used, SpinsLeft above 0 means at least one credit, so the count cannot drop below 0.
    if (book.FreeSpinLeft(today)) book.freeSpinDay = today;
    else book.spinCredits -= 1;
    auto n = static_cast<std::uint32_t>(config_.wheel_prizes.size());
    // CheckConfig refuses an empty prize list, so there is at least one sector to draw from.
    std::uint32_t sector = core_.random().Uniform(n);
    // From 1 to 3 turns, reported to the caller only; the prize depends on the sector alone.
    std::uint32_t turns = core_.random().Uniform(3) + 1;
    std::int32_t prize = config_.wheel_prizes[sector];
    std::int64_t balance = txn.Change(me, prize, CoinForm::Number, "wheel:" + core_.wallet().UniqueTag());
    // Stored through the same transaction as the payment, so the used spin and the prize belong
    // together.
    StorePlayer(txn, me, book);
    return {{wire::ads::kSector, sector},
            {wire::ads::kTurns, turns},
            {wire::ads::kPrize, prize},
            {wire::ads::kBalance, balance},
            {wire::ads::kSpinsLeft, book.SpinsLeft(today)},
            {wire::ads::kNextFreeMs, book.FreeSpinLeft(today) ? now : (today + 1) * kDayMs}};
  }

  ServerCore& core_;
  AdConfig config_;
};

}  // namespace

// Returns the first problem found. The handlers rely on these limits and do not test them again.
std::string CheckConfig(const AdConfig& c) {
  if (c.rewarded_ms < 0 || c.rewarded_ms > 600000) return "the rewarded ad's length must be 0 to 600 seconds";
  // The skip delay may equal the length, which makes the ad unskippable before its end.
  if (c.interstitial_ms < 0 || c.skip_ms < 0 || c.skip_ms > c.interstitial_ms)
    return "the interstitial's skip delay must lie within its length";
  if (c.wheel_prizes.empty() || c.wheel_prizes.size() > kMaxWheelSectors)
    return "the wheel needs 1 to " + std::to_string(kMaxWheelSectors) + " prizes";
  for (std::int32_t p : c.wheel_prizes)
    if (p < 1 || p > kMaxWheelPrize) return "every wheel prize must be 1 to " + std::to_string(kMaxWheelPrize);
  if (c.rewarded_per_day < 0) return "the daily cap of rewarded ads must not be negative";
  // Start's draw range depends on this: a negative value would turn into a huge one when Complete
  // casts it to unsigned.
  if (c.reward_max < 1) return "the ad reward must be at least 1";
  return "";
}

bool ParsePrizeList(const std::string& text, std::vector<std::int32_t>& out) {
  std::vector<std::int32_t> prizes;
  std::size_t pos = 0;
  // `<=` lets a trailing comma be seen: for "5," the second pass starts at 2, the text's size,
  // finds an empty item and fails. Empty text fails the same way.
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // Nine digits reach at most 999,999,999, which fits an int32, so stol cannot overflow. Signs
    // and spaces are refused; 0 passes here and is left to CheckConfig.
    if (item.empty() || item.size() > 9 || item.find_first_not_of("0123456789") != std::string::npos) return false;
    prizes.push_back(static_cast<std::int32_t>(std::stol(item)));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  // Assigned only after the whole text has parsed, which leaves `out` untouched on failure.
  out = std::move(prizes);
  return true;
}

void InstallAdService(ServerCore& core, AdConfig config) {
  std::string why = CheckConfig(config);
  // Thrown before anything is registered, so a bad configuration leaves the core without any of
  // these operations.
  if (!why.empty()) throw std::invalid_argument("ad service: " + why);
  AdService::Install(std::make_shared<AdService>(core, std::move(config)));
}

}  // namespace khela::ads
