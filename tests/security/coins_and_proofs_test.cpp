// Coins and proofs under attack: a referral claimed again after the markers are
// gone, one number typed two ways, and every plain write of a node that proves
// something (referral markers, request results, match logs, filed requests).
#include <sqlite3.h>

#include "hostile_fixture.h"

#include "server/accounts/referral_op.h"
#include "server/wallet/wallet.h"

namespace khela::testing {
namespace {

// Empties the paid-once table of a closed SQLite data folder, as it was before the
// server kept one.
void ForgetPaidOnceRecords(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DELETE FROM paid_once", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class CoinsTest : public HostileTest, public ::testing::WithParamInterface<StoreFactory> {
 protected:
  // The operation is installed on one core, so a test that reopens the server has to install it
  // again.
  void SetUp() override { InstallReferralOp(core()); }
};

TEST_P(CoinsTest, AReferralPairIsPaidOnceWhateverHappensToTheMarkers) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  ASSERT_EQ(b.Ok("wallet.referral", {{"code", a.player}})["paid"], 15);
  const std::string mine = "users/" + b.player + "/ReferredPlayer";
  const std::string theirs = "users/" + a.player + "/ReferredPlayer";
  struct Attempt {
    std::string what;
    Client* who;
    std::string op;
    json args;
  };
  const std::vector<Attempt> attempts = {
      {"remove own markers", &b, "db.remove", {{"path", mine}}},
      {"remove one marker", &b, "db.remove", {{"path", mine + "/" + a.player}}},
      {"overwrite a marker", &b, "db.set", {{"path", mine + "/" + a.player}, {"value", nullptr}}},
      {"rewrite the record without markers", &b, "db.setRaw",
       {{"path", "users/" + b.player}, {"json", R"({"Name":"P","Gmail":"g","PhoneNumber":"0","CoinData":"65"})"}}},
      {"update the markers away", &b, "db.update", {{"path", "users/" + b.player}, {"values", {{"ReferredPlayer", nullptr}}}}},
      {"transaction on the marker", &b, "db.transaction",
       {{"ops", {{{"path", mine + "/" + a.player}, {"expect", "Got Coin From this"}, {"value", nullptr}}}}}},
      {"the referrer removes its marker", &a, "db.remove", {{"path", theirs}}},
      {"forge a marker", &b, "db.set", {{"path", mine + "/somebody"}, {"value", "Got Coin From this"}}},
  };
  for (const auto& k : attempts) EXPECT_EQ(k.who->Code(k.op, k.args), 403) << k.what;
  EXPECT_EQ(Http("DELETE", "/db/" + mine, b.token).status, 403);
  EXPECT_EQ(b.Code("wallet.referral", {{"code", a.player}}), 409);
  EXPECT_EQ(a.Code("wallet.referral", {{"code", b.player}}), 409);
  // Even with every marker gone (an operator's slip), the server's own record holds.
  core().database().Put(DbPath::Parse(mine), nullptr);
  core().database().Put(DbPath::Parse(theirs), nullptr);
  EXPECT_EQ(b.Code("wallet.referral", {{"code", a.player}}), 409);
  EXPECT_EQ(a.Code("wallet.referral", {{"code", b.player}}), 409);
  EXPECT_EQ(Balance(a.player), "65");
  EXPECT_EQ(Balance(b.player), "65");
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_P(CoinsTest, PairsPaidBeforeTheServerKeptItsRecordAreFoundInTheLedger) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  b.Ok("wallet.referral", {{"code", a.player}});
  const std::string a_id = a.player, b_token = b.token;
  if (GetParam().name != "sqlite") GTEST_SKIP() << "data folders from before are SQLite files";
  // As a data folder from before: no server record, markers removed by hand.
  core().database().Put(DbPath({"users", a.player, "ReferredPlayer"}), nullptr);
  core().database().Put(DbPath({"users", b.player, "ReferredPlayer"}), nullptr);
  clients_.clear();  // `a` and `b` are gone with their connections
  core_.reset();
  ForgetPaidOnceRecords(dir_.path() / "khela.db");
  Open();
  InstallReferralOp(core());
  Client& b2 = NewClient();
  b2.Ok("auth.resume", {{"token", b_token}});
  EXPECT_EQ(b2.Code("wallet.referral", {{"code", a_id}}), 409);
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_P(CoinsTest, OneNumberTypedTwoWaysGetsOneSignUpBonus) {
  Client& first = PhoneRecord("+8801711000002");
  struct Typing {
    std::string phone;
  };
  const std::vector<Typing> typings = {{"+880 1711 000002"}, {"8801711000002"}, {"(880) 1711-000002"}};
  for (const auto& t : typings) {
    Client& again = PhonePlayer(t.phone);
    json r = again.Send("db.update", {{"path", "users/" + again.player},
                                      {"values", {{"PlayerName", "N"}, {"CoinData", 250}, {"Gmail", "g"}}}});
    EXPECT_EQ(r["ok"], false) << t.phone;
    EXPECT_EQ(r.value("code", 0), 403) << t.phone;
    EXPECT_NE(r.value("message", "").find("+8801711000002"), std::string::npos) << r.dump();
    EXPECT_TRUE(Balance(again.player).is_null()) << t.phone;
    EXPECT_TRUE(core().wallet().Ledger(again.player).empty()) << t.phone;
  }
  // The first typing signs in again as before, keeping its balance.
  Client& back = PhonePlayer("+8801711000002");
  back.Ok("db.update", {{"path", "users/" + back.player},
                        {"values", {{"PlayerName", "N2"}, {"CoinData", 250}, {"Gmail", "g"}}}});
  EXPECT_EQ(Balance(first.player), 250);
  // Another number is another bonus.
  PhoneRecord("+8801711000003");
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_P(CoinsTest, APhonePlayersCodeWorksHoweverTheNumberIsTyped) {
  Client& owner = PhoneRecord("+880 1711 000004");
  Client& near = PhoneRecord("+880 1711 000005");
  struct Claim {
    std::string code;
    int code_or_paid;  // 0: paid to `owner`, else the refusal's code
  };
  // Each claimant is fresh, so a pair never repeats.
  const std::vector<Claim> claims = {
      {"+8801711000004", 0},   // the app drops the spaces
      {"8801711000004", 0},    // no plus
      {"+880 1711 000004", 0}, // exactly as typed
      {"+8801711000006", 404}, // nobody's number
      {"8801711", 404},        // a part of it is not it
  };
  int paid = 0;
  for (const auto& k : claims) {
    Client& c = EmailPlayer();
    json r = c.Send("wallet.referral", {{"code", k.code}});
    if (k.code_or_paid == 0) {
      EXPECT_EQ(r["ok"], true) << k.code << ": " << r.dump();
      ++paid;
      EXPECT_TRUE(core().database().Get(DbPath({"users", owner.player, "ReferredPlayer", c.player})).has_value());
    } else {
      EXPECT_EQ(r.value("code", 0), k.code_or_paid) << k.code;
    }
  }
  EXPECT_EQ(paid, 3);
  EXPECT_EQ(Balance(owner.player), std::to_string(250 + 15 * paid));
  EXPECT_EQ(Balance(near.player), 250);  // a neighbouring number is never mistaken for it
  ExpectEveryBalanceMatchesItsLedger();
}

// Needs no referral operation, since the markers it defends are put into the database directly.
class ProofsTest : public HostileTest {};

// Nodes that prove something refuse every plain write, the admin role included,
// in every form; the server's own operations still write them.
TEST_F(ProofsTest, ServerRecordsRefuseEveryPlainWrite) {
  Client& p = EmailPlayer();
  const std::string me = p.player;
  const std::string node = "users/" + me;
  // The records have to exist before the attacks, so that a removal or an overwrite would have
  // something to damage.
  core().database().Put(DbPath::Parse(node + "/ReferredPlayer/x"), "Got Coin From this");
  core().database().Put(DbPath::Parse(node + "/Deposit Result/100/10:00 01 January, 2026"), "Accepted");
  core().database().Put(DbPath::Parse(node + "/WithDraw Result/100/10:00 01 January, 2026"), "Rejected");
  core().database().Put(DbPath::Parse("MatchLog/" + me + "Vsq"), R"({"MyName":"a"})");
  const std::string request = "CoinRequest/List/" + me;
  core().database().Put(DbPath::Parse(request), json{{"Amount", "100"}, {"Transaction", "T1"}});
  Client& admin = Admin();
  // A plausible player record with none of the proof nodes in it; written over the player's node,
  // it would drop them all without naming one.
  const std::string record_json = R"({"Name":"P","Gmail":"g","PhoneNumber":"0","CoinData":"50"})";
  struct Attempt {
    std::string what;
    Client* who;
    std::string op;
    json args;
    int code;
  };
  std::vector<Attempt> attempts;
  const std::vector<std::string> records = {node + "/ReferredPlayer", node + "/Deposit Result",
                                            node + "/WithDraw Result", "MatchLog/" + me + "Vsq"};
  for (Client* who : {&p, &admin}) {
    const std::string by = who == &p ? "player: " : "admin: ";
    for (const auto& r : records) {
      // The same five forms are tried on every record: the node itself, a child below it, raw
      // JSON, removal and a transaction. A rule that covers only the exact path would let the
      // child through.
      attempts.push_back({by + "set " + r, who, "db.set", {{"path", r}, {"value", "forged"}}, 403});
      attempts.push_back({by + "set below " + r, who, "db.set", {{"path", r + "/y"}, {"value", "forged"}}, 403});
      attempts.push_back({by + "setRaw " + r, who, "db.setRaw", {{"path", r}, {"json", R"({"y":"Accepted"})"}}, 403});
      attempts.push_back({by + "remove " + r, who, "db.remove", {{"path", r}}, 403});
      attempts.push_back({by + "transaction " + r, who, "db.transaction",
                          {{"ops", {{{"path", r + "/y"}, {"expect", nullptr}, {"value", "forged"}}}}}, 403});
    }
    // The path is the player's own node and the record appears only in the key of the value, so
    // each key has to be checked along with the path.
    attempts.push_back({by + "update into records", who, "db.update",
                        {{"path", node}, {"values", {{"Deposit Result/500/t", "Accepted"}}}}, 403});
    attempts.push_back({by + "update a record away", who, "db.update",
                        {{"path", node}, {"values", {{"WithDraw Result", nullptr}}}}, 403});
    attempts.push_back({by + "replace the parent", who, "db.setRaw", {{"path", node}, {"json", record_json}}, 403});
    attempts.push_back({by + "a new match log", who, "db.set", {{"path", "MatchLog/" + me + "Vsz"}, {"value", "x"}}, 403});
    // A null at a parent would delete everything below it, so writes above the records have to be
    // refused too.
    attempts.push_back({by + "replace the match logs", who, "db.set", {{"path", "MatchLog"}, {"value", nullptr}}, 403});
    attempts.push_back({by + "replace users", who, "db.set", {{"path", "users"}, {"value", nullptr}}, 403});
    attempts.push_back({by + "change a filed request", who, "db.set", {{"path", request + "/Amount"}, {"value", "9999"}}, 403});
    attempts.push_back({by + "remove a filed request", who, "db.remove", {{"path", request}}, 403});
    attempts.push_back({by + "replace the request list", who, "db.set", {{"path", "CoinRequest/List"}, {"value", nullptr}}, 403});
    // The expected value equals the stored request, so the transaction cannot fail merely because
    // its comparison does not match.
    attempts.push_back({by + "request in a transaction", who, "db.transaction",
                        {{"ops", {{{"path", request}, {"expect", {{"Amount", "100"}, {"Transaction", "T1"}}}, {"value", nullptr}}}}},
                        403});
  }
  attempts.push_back({"player: refile over an open request", &p, "db.setRaw", {{"path", request}, {"json", R"({"Amount":"1"})"}}, 403});
  // No withdrawal is open here, so this is refused for being filed by a plain write, which would
  // take no coins.
  attempts.push_back({"player: file a withdrawal without its charge", &p, "db.setRaw",
                      {{"path", "WithDraw/List/" + me}, {"json", R"({"Amount":"1"})"}}, 403});
  attempts.push_back({"admin: file for a player", &admin, "db.setRaw",
                      {{"path", "WithDraw/List/" + me}, {"json", R"({"Amount":"1"})"}}, 403});
  // Taken at the root after the setup and before the first attempt, so any later difference comes
  // from the attempts.
  json before = *core().database().Get(DbPath());
  for (const auto& k : attempts) {
    json r = k.who->Send(k.op, k.args);
    EXPECT_EQ(r["ok"], false) << k.what << ": " << r.dump();
    EXPECT_EQ(r.value("code", 0), k.code) << k.what << ": " << r.dump();
    if (k.code == 403) {
      EXPECT_NE(r.value("message", "").find("permission denied"), std::string::npos) << r.dump();
    }
  }
  // The space in the node's name is written as %20, as a request path needs.
  for (const auto& target : {"/db/" + node + "/Deposit%20Result", "/db/MatchLog/" + me + "Vsq", "/db/" + request})
    for (const char* method : {"PUT", "DELETE"}) {
      EXPECT_EQ(Http(method, target, p.token, R"({"Amount":"1"})").status, 403) << method << " " << target;
    }
  // Also catches an attempt that was answered with a refusal but had already written a part of its
  // values.
  EXPECT_EQ(*core().database().Get(DbPath()), before);
  // The player's other children stay writable, and the server's operations write records.
  p.Ok("db.update", {{"path", node}, {"values", {{"Name", "Q"}, {"Box/a", 1}}}});
  // Stands for the server's own operations: it writes a result, removes the request, adds a match
  // log and changes the balance in one run, touching the kinds of node refused above.
  core().wallet().Register("test.settle", [](WalletTxn& t, const Session&, const json& args) {
    std::string who = args["player"];
    t.Set("users/" + who + "/Deposit Result/100/11:00 01 January, 2026", "Accepted");
    t.Set("CoinRequest/List/" + who, nullptr);
    t.Set("MatchLog/" + who + "Vsr", "{}");
    t.Change(who, 100, CoinForm::Text, "deposit");
    return json::object();
  });
  // Runs with an empty session, so the right to write comes from being an operation and not from
  // who is signed in.
  core().wallet().Run("test.settle", Session{}, {{"player", me}});
  // Both results lie under the amount 100: the one put there at the start (10:00) and the new one
  // (11:00).
  EXPECT_EQ(p.Get(node + "/Deposit Result/100")["value"].size(), 2u);
  EXPECT_EQ(p.Get(request)["exists"], false);
  // The starting "50" plus the 100 that the operation added, kept as text.
  EXPECT_EQ(Balance(me), "150");
  ExpectEveryBalanceMatchesItsLedger();
}

KHELA_ON_EACH_STORE(CoinsTest);

}  // namespace
}  // namespace khela::testing
