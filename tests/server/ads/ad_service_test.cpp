/*
 * Plays rewarded ads and the prize wheel through test clients against an in-process core, then
 * compares the answers with the wallet's ledger, the stored balance and the database. A view id
 * from ad.start goes back in ad.complete once the test clock has passed the ad's length; a
 * finished view pays coins and also earns a wheel spin. The service has to be installed on a core
 * before these requests are made, and again after the store is reopened. The last tests check
 * prize lists, configurations and day numbers without a server.
 */
#include "server/ads/ad_service.h"

#include <set>
#include <string>
#include <vector>

#include "server/ads/ad_book.h"
#include "tests/server/core/core_fixture.h"

namespace khela::testing {
namespace {

class AdServiceTest : public CoreTest {
 protected:
  // The base class has built the core by the time this body runs, so the service can be installed
  // on it. The default argument is worked out before the fixture exists, which is why Config is
  // static.
  explicit AdServiceTest(ads::AdConfig config = Config()) { ads::InstallAdService(core(), std::move(config)); }
  static ads::AdConfig Config() {
    ads::AdConfig c;
    // A high cap keeps the daily limit out of tests that show many ads, such as the one with 120
    // views; the other settings stay at their defaults.
    c.rewarded_per_day = 1000;
    return c;
  }

  // The balance can be stored in two forms: as text such as "50" after sign-up, and as a number
  // once an ad has paid. Both must be read, or comparisons across a payment would fail.
  std::int64_t Coins(Client& c) {
    json v = c.Get("users/" + c.player + "/CoinData").value("value", json());
    return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<std::int64_t>();
  }
  // An answer without a view id yields an empty string, which a test can assert on before using
  // it.
  std::string StartView(Client& c) {
    return c.Ok("ad.start", {{"unit", ads::kRewardedUnit}}).value("view", "");
  }
  // Every coin the player holds beyond the sign-up 50 has a ledger row, and the rows
  // add up to the stored balance.
  void ExpectLedgerExplains(Client& c) {
    // The ledger sum includes the sign-up row, so it is compared with the full balance: 50 from
    // sign-up and a reward of 3 must give 53.
    auto [sum, stored] = LedgerAndBalance(c.player);
    EXPECT_EQ(sum, Coins(c)) << stored.dump();
  }
};

TEST_F(AdServiceTest, RewardedViewPaysOnceAndOnlyAfterItsLength) {
  Client& p = EmailPlayer();
  std::string view = StartView(p);
  ASSERT_FALSE(view.empty());
  // One millisecond short of the 15000 the ad lasts. The refusal must leave the view open, since
  // the same id is paid after one more millisecond.
  AdvanceMs(14999);
  json early = p.Send("ad.complete", {{"view", view}});
  EXPECT_EQ(early.value("code", 0), 422);
  EXPECT_EQ(early.value("message", ""), "The ad has not been watched to its end");
  EXPECT_EQ(Coins(p), 50);

  AdvanceMs(1);
  json paid = p.Ok("ad.complete", {{"view", view}});
  std::int64_t reward = paid.value("paid", 0);
  EXPECT_GE(reward, 1);
  EXPECT_LE(reward, 5);
  EXPECT_EQ(Coins(p), 50 + reward);
  EXPECT_EQ(paid.value("balance", 0), 50 + reward);
  // Stored as a number by this flow.
  EXPECT_TRUE(p.Get("users/" + p.player + "/CoinData")["value"].is_number_integer());
  auto rows = core().wallet().Ledger(p.player);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().reason, ads::kCompleteOp);
  EXPECT_EQ(rows.back().reference, "ad:" + view);
  EXPECT_EQ(rows.back().delta, reward);

  // The paid view's record is still there, so a repeat is answered with 409 and not with the 404
  // of an unknown view. The balance must not move a second time.
  json again = p.Send("ad.complete", {{"view", view}});
  EXPECT_EQ(again.value("code", 0), 409);
  EXPECT_EQ(Coins(p), 50 + reward);
  ExpectLedgerExplains(p);
}

TEST_F(AdServiceTest, AdAndWheelReferencesNeverRepeatAcrossARestartOfTheStore) {
  // Two lives of one database on one test seed (so the random source repeats itself):
  // in each, two players watch an ad and spin the wheel at the same moment.
  configure_ = [](ServerConfig& c) { c.random_seed = 7; };
  std::set<std::string> seen;
  for (int life = 1; life <= 2; ++life) {
    // Reopen applies configure_ and replaces the core, so the service has to be installed anew and
    // the clients made again. The emails carry the life's number because the accounts of the first
    // life are still in the database.
    Reopen();
    ads::InstallAdService(core(), Config());
    Client& a = EmailPlayer("a" + std::to_string(life) + "@example.com");
    Client& b = EmailPlayer("b" + std::to_string(life) + "@example.com");
    // Both views start before the clock moves and are completed without moving it again, so the
    // time alone cannot tell the two players' references apart.
    const std::string va = StartView(a), vb = StartView(b);
    AdvanceMs(15000);
    for (auto [c, view] : {std::pair{&a, va}, std::pair{&b, vb}}) {
      c->Ok("ad.complete", {{"view", view}});
      c->Ok("wheel.spin");
      for (const auto& r : core().wallet().Ledger(c->player)) {
        if (r.reason == "signup.email") continue;
        EXPECT_TRUE(seen.insert(r.reference).second) << r.reference << " again in life " << life;
      }
    }
  }
  // Two lives, two players and two rows for each, one from the ad and one from the wheel, make 8.
  // Fewer would mean that a payment left no row or that a reference came back.
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(AdServiceTest, RefusedCompletionsPayNothingAndSayWhy) {
  Client& owner = EmailPlayer();
  Client& other = EmailPlayer();
  std::string owned = StartView(owner);
  std::string skipped = StartView(other);
  // Skipping is a successful request that pays 0. The view stays on record as skipped, which is
  // why completing it later gives 422 and not 404.
  EXPECT_EQ(other.Ok("ad.complete", {{"view", skipped}, {"skipped", true}}).value("paid", -1), 0);
  // Past the full 15000, so none of the refusals below can be put down to an ad that was still
  // running.
  AdvanceMs(20000);
  struct Case {
    const char* what;
    Client* who;
    json args;
    int code;
    const char* message;
  };
  // A null message means that only the code is compared. The bad arguments are sent by the view's
  // owner after the ad's length has passed, so the argument is the one thing left to refuse.
  const Case cases[] = {
      {"another player's view", &other, {{"view", owned}}, 403, "This ad view belongs to another player"},
      {"an unknown view", &owner, {{"view", "0123456789abcdef"}}, 404, "No such ad view"},
      {"a skipped view", &other, {{"view", skipped}}, 422, "This ad was skipped"},
      {"no view", &owner, json::object(), 400, nullptr},
      {"a path as view", &owner, {{"view", "a/b"}}, 400, nullptr},
      {"an over-long view", &owner, {{"view", std::string(65, 'a')}}, 400, nullptr},
      {"skipped not a flag", &owner, {{"view", owned}, {"skipped", "yes"}}, 400, nullptr},
  };
  for (const Case& c : cases) {
    json r = c.who->Send("ad.complete", c.args);
    EXPECT_EQ(r.value("code", 0), c.code) << c.what;
    if (c.message) {
      EXPECT_EQ(r.value("message", ""), c.message) << c.what;
    }
  }
  EXPECT_EQ(Coins(owner), 50);
  EXPECT_EQ(Coins(other), 50);
  EXPECT_EQ(core().wallet().Ledger(owner.player).size(), 1u);  // the sign-up row only
  // The refusals left the owner's view open: it still pays once.
  EXPECT_GE(owner.Ok("ad.complete", {{"view", owned}}).value("paid", 0), 1);
}

TEST_F(AdServiceTest, ShowsAreRefusedForUnknownAndUnrewardedUnitsAndWithoutSignIn) {
  Client& p = EmailPlayer();
  // A name the service does not know gives 404, while a known unit that pays no reward gives 400.
  EXPECT_EQ(p.Code("ad.start", {{"unit", "Nope"}}), 404);
  EXPECT_EQ(p.Code("ad.start", {{"unit", ads::kInterstitialAndroidUnit}}), 400);
  EXPECT_EQ(p.Code("ad.load", {{"unit", "Nope"}}), 404);
  Client& anonymous = NewClient();
  // One set of arguments covers what the various requests need, so that the 401 comes from the
  // missing sign-in and not from a missing field.
  for (const char* op : {"ad.init", "ad.load", "ad.start", "ad.complete", "wheel.info", "wheel.spin"})
    EXPECT_EQ(anonymous.Code(op, {{"unit", ads::kRewardedUnit}, {"view", "x"}, {"gameId", "g"}, {"testMode", true}}),
              401)
        << op;
}

TEST_F(AdServiceTest, LoadDescribesEachUnit) {
  Client& p = EmailPlayer();
  struct Case {
    const char* unit;
    const char* kind;
    std::int64_t length, skip;
  };
  // A rewarded ad may be skipped at 15000, its full length, so there is no early way out; an
  // interstitial lets go halfway, at 5000 of 10000. A banner has no length, so both values are 0.
  const Case cases[] = {{ads::kRewardedUnit, "rewarded", 15000, 15000},
                        {ads::kInterstitialAndroidUnit, "interstitial", 10000, 5000},
                        {ads::kInterstitialIosUnit, "interstitial", 10000, 5000},
                        {ads::kBannerUnit, "banner", 0, 0}};
  for (const Case& c : cases) {
    json ad = p.Ok("ad.load", {{"unit", c.unit}});
    EXPECT_EQ(ad.value("kind", ""), c.kind) << c.unit;
    EXPECT_EQ(ad.value("lengthMs", -1), c.length) << c.unit;
    EXPECT_EQ(ad.value("skipAfterMs", -1), c.skip) << c.unit;
    EXPECT_FALSE(ad["creative"].value("title", "").empty()) << c.unit;
  }
  json init = p.Ok("ad.init", {{"gameId", "5012345"}, {"testMode", true}});
  EXPECT_EQ(init["units"].size(), 4u);
  EXPECT_EQ(p.Code("ad.init", {{"gameId", ""}, {"testMode", true}}), 400);
  // The flag must be a JSON boolean: 1 is refused and not read as true.
  EXPECT_EQ(p.Code("ad.init", {{"gameId", "g"}, {"testMode", 1}}), 400);
}

TEST_F(AdServiceTest, RewardIsOneToFiveAndEveryValueOccurs) {
  Client& p = EmailPlayer();
  std::set<std::int64_t> seen;
  // If the five values are equally likely, the chance that 120 draws miss one of them is about 5 ×
  // 0.8^120, near 1 in 10^11, so a missing value points to the draw and not to luck.
  for (int i = 0; i < 120; ++i) {
    std::string view = StartView(p);
    AdvanceMs(15000);
    std::int64_t reward = p.Ok("ad.complete", {{"view", view}}).value("paid", 0);
    ASSERT_GE(reward, 1);
    ASSERT_LE(reward, 5);
    seen.insert(reward);
  }
  EXPECT_EQ(seen, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
  ExpectLedgerExplains(p);
  // 120 payments and the sign-up row.
  EXPECT_EQ(core().wallet().Ledger(p.player).size(), 121u);
}

TEST_F(AdServiceTest, ANewShowForgetsTheUnfinishedOneAndRecordsStayBounded) {
  Client& p = EmailPlayer();
  std::string first = StartView(p);
  std::string second = StartView(p);
  AdvanceMs(15000);
  // Enough time has passed for the first view too, so the 404 can only come from the second show
  // having dropped its record.
  EXPECT_EQ(p.Code("ad.complete", {{"view", first}}), 404);
  EXPECT_GE(p.Ok("ad.complete", {{"view", second}}).value("paid", 0), 1);
  for (int i = 0; i < 5; ++i) StartView(p);
  auto views = core().database().Get(DbPath({"Admin", "Ads", "Views"}));
  ASSERT_TRUE(views.has_value());
  EXPECT_EQ(views->size(), 1u);  // the open one; the paid one was forgotten by the next show
  // Clients never see the records.
  EXPECT_EQ(p.Code("db.get", {{"path", "Admin/Ads"}}), 403);
}

TEST_F(AdServiceTest, WheelSpinPaysThePrizeOfTheDrawnSectorOncePerDayPlusOnePerAd) {
  Client& p = EmailPlayer();
  json info = p.Ok("wheel.info");
  // The fixture leaves the wheel at its defaults, so a freshly made AdConfig holds the prizes to
  // expect.
  EXPECT_EQ(info["prizes"], json(ads::AdConfig{}.wheel_prizes));
  EXPECT_EQ(info.value("spinsLeft", -1), 1);
  std::int64_t before = Coins(p);
  json spin = p.Ok("wheel.spin");
  // The sector is an index into the prize list that wheel.info returned, so it must be
  // range-checked before it is used to look up the prize.
  int sector = spin.value("sector", -1);
  ASSERT_GE(sector, 0);
  ASSERT_LT(sector, static_cast<int>(info["prizes"].size()));
  EXPECT_EQ(spin.value("prize", 0), info["prizes"][sector].get<int>());
  EXPECT_GE(spin.value("turns", 0), 1);
  EXPECT_LE(spin.value("turns", 0), 3);
  EXPECT_EQ(Coins(p), before + spin.value("prize", 0));
  EXPECT_EQ(core().wallet().Ledger(p.player).back().reason, ads::kSpinOp);

  // Beyond the gate: refused with its reason, nothing moves.
  std::int64_t after = Coins(p);
  json refused = p.Send("wheel.spin");
  EXPECT_EQ(refused.value("code", 0), 422);
  EXPECT_NE(refused.value("message", "").find("next free spin"), std::string::npos);
  EXPECT_EQ(Coins(p), after);
  // Taking off the remainder gives the start of the current UTC day, and adding a day gives the
  // next midnight: a quarter of the way into day 3, this is the start of day 4.
  EXPECT_EQ(p.Ok("wheel.info").value("nextFreeMs", std::int64_t{0}), now_.load() - now_.load() % ads::kDayMs + ads::kDayMs);

  // A completed rewarded view earns one more spin; a skipped one does not.
  std::string skipped = StartView(p);
  p.Ok("ad.complete", {{"view", skipped}, {"skipped", true}});
  EXPECT_EQ(p.Code("wheel.spin"), 422);
  std::string watched = StartView(p);
  AdvanceMs(15000);
  p.Ok("ad.complete", {{"view", watched}});
  EXPECT_EQ(p.Ok("wheel.info").value("spinsLeft", 0), 1);
  p.Ok("wheel.spin");
  EXPECT_EQ(p.Code("wheel.spin"), 422);

  // The next UTC day brings the free spin back.
  AdvanceMs(ads::kDayMs);
  p.Ok("wheel.spin");
  // The new day brings one spin, not two: the ad watched the day before earns nothing further.
  EXPECT_EQ(p.Code("wheel.spin"), 422);
  ExpectLedgerExplains(p);
}

TEST_F(AdServiceTest, WheelSectorsAndTurnsAreAllDrawn) {
  // One player takes each day's free spin for 300 days: enough draws that a
  // sector never coming up means it cannot be drawn (a fair wheel misses one
  // of its 8 sectors in 300 draws with odds below 1 in 10^16).
  Client& p = EmailPlayer();
  std::set<int> sectors, turns;
  for (int i = 0; i < 300; ++i) {
    std::int64_t before = Coins(p);
    json spin = p.Ok("wheel.spin");
    // A missing field would put -1 into the set. The exact comparison of turns below would then
    // fail.
    sectors.insert(spin.value("sector", -1));
    turns.insert(spin.value("turns", -1));
    ASSERT_EQ(Coins(p), before + spin.value("prize", 0));
    // A full day later the free spin is back, so the loop needs no ads to go on spinning.
    AdvanceMs(ads::kDayMs);
  }
  EXPECT_EQ(sectors.size(), ads::AdConfig{}.wheel_prizes.size());
  EXPECT_EQ(turns, (std::set<int>{1, 2, 3}));
}

TEST_F(AdServiceTest, SpinWithoutABalanceIsRefusedAndKeepsTheFreeSpin) {
  Client& p = EmailPlayer("", false);
  EXPECT_EQ(p.Code("wheel.spin"), 422);
  // The refusal must come before the spin is recorded; otherwise a player with no balance to pay
  // into would lose the day's free spin for nothing.
  EXPECT_EQ(p.Ok("wheel.info").value("spinsLeft", 0), 1);
}

class CappedAdServiceTest : public AdServiceTest {
 protected:
  // Capped() runs before the base class is constructed, so it must be static and touch no member
  // of the fixture.
  CappedAdServiceTest() : AdServiceTest(Capped()) {}
  static ads::AdConfig Capped() {
    ads::AdConfig c;
    c.rewarded_per_day = 2;
    c.rewarded_ms = 1000;
    c.wheel_prizes = {7, 9};
    return c;
  }
};

TEST_F(CappedAdServiceTest, DailyCapRefusesTheNextShowUntilTheNextDay) {
  Client& p = EmailPlayer();
  // Two finished views use up the cap of 2. The refusal then meets the next ad.start, before the
  // player has watched an ad that could not pay.
  for (int i = 0; i < 2; ++i) {
    std::string v = StartView(p);
    AdvanceMs(1000);
    p.Ok("ad.complete", {{"view", v}});
  }
  json r = p.Send("ad.start", {{"unit", ads::kRewardedUnit}});
  EXPECT_EQ(r.value("code", 0), 422);
  EXPECT_EQ(r.value("message", ""), "No more rewarded ads today");
  EXPECT_EQ(p.Ok("wheel.info")["prizes"], json({7, 9}));
  AdvanceMs(ads::kDayMs);
  EXPECT_FALSE(StartView(p).empty());
}

TEST(AdConfigTest, ChecksAndPrizeLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::int32_t> prizes;
  };
  // Empty entries, a trailing comma and negative numbers are refused. "1234567890" would fit in 32
  // bits, so its refusal shows a tighter bound than the integer type's own.
  const Case lists[] = {{"5,10,2", true, {5, 10, 2}}, {"7", true, {7}}, {"", false, {}},
                        {"5,,2", false, {}},          {"5,-2", false, {}}, {"1,2,", false, {}},
                        {"1234567890", false, {}}};
  for (const Case& c : lists) {
    // The 99 is a marker: a refused list must leave the output as it was, with no half-parsed
    // prizes in it.
    std::vector<std::int32_t> out = {99};
    EXPECT_EQ(ads::ParsePrizeList(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.prizes : std::vector<std::int32_t>{99}) << c.text;
  }
  ads::AdConfig good;
  EXPECT_EQ(ads::CheckConfig(good), "");
  // An empty string from CheckConfig means the configuration is accepted. Each bad case starts
  // again from the good one and changes one setting, so that setting alone accounts for the
  // refusal.
  ads::AdConfig c = good;
  c.wheel_prizes = {};
  EXPECT_NE(ads::CheckConfig(c), "");
  c = good;
  c.wheel_prizes = {5, 0};
  EXPECT_NE(ads::CheckConfig(c), "");
  c = good;
  // One millisecond past the interstitial's length: the skip would only open after the ad had
  // ended.
  c.skip_ms = c.interstitial_ms + 1;
  EXPECT_NE(ads::CheckConfig(c), "");
  c = good;
  c.wheel_prizes.assign(ads::kMaxWheelSectors + 1, 1);
  EXPECT_NE(ads::CheckConfig(c), "");
}

TEST(UtcDayTest, DaysStartAtMidnightUtc) {
  EXPECT_EQ(ads::UtcDay(0), 0);
  EXPECT_EQ(ads::UtcDay(ads::kDayMs - 1), 0);
  EXPECT_EQ(ads::UtcDay(ads::kDayMs), 1);
  // Days before 1970 round down: plain integer division would put -1 in day 0 and make that day
  // twice as long.
  EXPECT_EQ(ads::UtcDay(-1), -1);
}

}  // namespace
}  // namespace khela::testing
