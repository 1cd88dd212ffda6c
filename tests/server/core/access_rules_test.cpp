// The access rules, checked by the server on every op, and the coin rules:
// balances change only through the two validated sign-in writes or a wallet op.
#include "core_fixture.h"

namespace khela::testing {
namespace {

// Sends database requests as an anonymous client, a player and an admin, and compares the answers
// with what the store holds. Setup goes through core().database().Put, which takes no session, so
// a test can plant records that a client may not write. The first suite covers who may read or
// write which path; the second covers balances, where the stored CoinData has to agree with the
// sum of the player's ledger rows. EmailPlayer with its default arguments already writes a first
// record with the text balance "50", while passing false leaves the account without one.
class AccessRulesTest : public CoreTest {};

TEST_F(AccessRulesTest, NothingWithoutASignedInSession) {
  Client& anon = NewClient();
  // Planted directly so that the requests below aim at a node that exists; a 401 then comes from
  // the lack of a session and not from a missing path.
  core().database().Put(DbPath::Parse("users/x/Name"), "n");
  EXPECT_EQ(anon.Code("db.get", {{"path", "users/x"}}), 401);
  EXPECT_EQ(anon.Code("db.set", {{"path", "users/x/Name"}, {"value", "m"}}), 401);
  EXPECT_EQ(anon.Code("db.listen", {{"path", "users/x"}}), 401);
  // The expected value "n" matches the stored one, so the transaction's own comparison gives no
  // reason to refuse it.
  EXPECT_EQ(anon.Code("db.transaction", {{"ops", {{{"path", "users/x/Name"}, {"expect", "n"}, {"value", "m"}}}}}), 401);
  EXPECT_EQ(anon.Code("admin.unlock", {{"code", "x"}}), 401);
  EXPECT_EQ(anon.Code("file.upload", {{"path", "x/ProfilePic.png"}, {"contentType", "image/png"}, {"data", ""}}), 401);
  // The answers alone would not show that nothing was written, so the value is read past the
  // rules.
  EXPECT_EQ(*core().database().Get(DbPath::Parse("users/x/Name")), "n");
}

TEST_F(AccessRulesTest, PlayerReadsAndWritesOnlyItsOwnNodes) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  core().database().Put(DbPath::Parse("Admin/Code"), "secret code");
  // A stored log that belongs to neither player; it must come through the refused MatchLog writes
  // unchanged.
  core().database().Put(DbPath::Parse("MatchLog/zzVsyy"), "log");
  struct Case {
    std::string op;
    std::string path;
    int code;  // 0: allowed
  };
  const std::string A = a.player, B = b.player;
  // Parents are listed beside their children because reading "users" or the root would hand over
  // other players' nodes, which has to fail even though the player's own child is readable. The
  // MatchLog names try both player orders and both spellings of the separator, so taking part in a
  // match gives no write access.
  const std::vector<Case> cases = {
      {"get", "users/" + A, 0},
      {"get", "users/" + A + "/CoinData", 0},
      {"get", "users/" + B, 403},
      {"get", "users/" + B + "/CoinData", 403},
      {"get", "users", 403},
      {"get", "", 403},
      {"get", "Admin/Code", 403},
      {"get", "Admin", 403},
      {"get", "CoinRequest/List", 403},
      {"get", "CoinRequest/List/" + B, 403},
      {"get", "CoinRequest/List/" + A, 0},
      {"get", "WithDraw/List", 403},
      {"get", "WithDraw/List/" + A, 0},
      {"get", "MatchLog", 403},
      {"get", "MatchLog/" + A + "Vs" + B, 403},
      {"set", "users/" + A + "/Name", 0},
      {"set", "users/" + B + "/Name", 403},
      {"set", "Admin/Code", 403},
      {"set", "MatchLog/" + A + "Vs" + B, 403},
      {"set", "MatchLog/" + B + "Vs" + A, 403},
      {"set", "MatchLog/" + A + "vs" + B, 403},
      {"set", "Anything", 403},
      {"set", "CoinRequest/List/" + B, 403},
  };
  for (const auto& k : cases) {
    // A set sends the plain text "v", which is harmless to the one path where it is allowed, the
    // player's own Name.
    json r = k.op == "get" ? a.Send("db.get", {{"path", k.path}})
                           : a.Send("db.set", {{"path", k.path}, {"value", "v"}});
    if (k.code == 0) {
      EXPECT_EQ(r["ok"], true) << k.op << " " << k.path << ": " << r.dump();
    } else {
      EXPECT_EQ(r["ok"], false) << k.op << " " << k.path;
      EXPECT_EQ(r.value("code", 0), k.code) << k.op << " " << k.path;
      // Clients get the reason in words as well as the code, so the text is part of what is fixed
      // here.
      EXPECT_NE(r.value("message", "").find("permission denied"), std::string::npos) << r.dump();
    }
  }
  EXPECT_EQ(*core().database().Get(DbPath::Parse("Admin/Code")), "secret code");
  // "P" is the name EmailPlayer wrote for the second player; "v" here would mean a refused write
  // had landed anyway.
  EXPECT_EQ(*core().database().Get(DbPath::Parse("users/" + B + "/Name")), "P");
  EXPECT_EQ(*core().database().Get(DbPath::Parse("MatchLog/zzVsyy")), "log");
}

TEST_F(AccessRulesTest, RequestsAreFiledOnlyByTheServersOperations) {
  Client& a = EmailPlayer();
  std::string req = "CoinRequest/List/" + a.player;
  json record = {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "017"}, {"Amount", "500"}, {"Transaction", "T1"}};
  // A player may read its own request node, as the table in the previous test shows, yet may not
  // create it, even with a complete record.
  EXPECT_EQ(a.Code("db.setRaw", {{"path", req}, {"json", record.dump()}}), 403);
  EXPECT_EQ(a.Get(req)["exists"], false);
  // Stands in for the server filing the request; from here on the player can see the record but
  // neither edit nor remove it.
  core().database().Put(DbPath::Parse(req), record);
  EXPECT_EQ(a.Code("db.set", {{"path", req + "/Amount"}, {"value", "9999"}}), 403);
  EXPECT_EQ(a.Code("db.remove", {{"path", req}}), 403);
  // Still "500", so neither the edit of a single child nor the removal of the whole node took
  // effect.
  EXPECT_EQ(a.Get(req)["value"]["Amount"], "500");
  // The withdrawal list follows the same rule: a request there proves coins were charged.
  std::string wd = "WithDraw/List/" + a.player;
  EXPECT_EQ(a.Code("db.set", {{"path", wd}, {"value", {{"haveBkash", "True"}, {"HaveNagad", "False"}, {"PhoneNumber", "1"}, {"Amount", "100"}}}}), 403);
  EXPECT_EQ(a.Get(wd)["exists"], false);
}

TEST_F(AccessRulesTest, AdminReadsListsAndOtherPlayersButNeverAdminNodes) {
  Client& p = EmailPlayer();
  core().database().Put(DbPath::Parse("CoinRequest/List/" + p.player), json{{"Amount", "100"}});
  Client& admin = Admin();
  // The same list answers 403 to an ordinary player; unlocking the admin role on this session is
  // what opens it.
  EXPECT_EQ(admin.Get("CoinRequest/List")["value"][p.player]["Amount"], "100");
  EXPECT_EQ(admin.Get("users/" + p.player + "/CoinData")["value"], "50");
  // Admin() has just stored this code and presented it, but knowing the code gives no right to
  // read or replace the node.
  EXPECT_EQ(admin.Code("db.get", {{"path", "Admin/Code"}}), 403);
  EXPECT_EQ(admin.Code("db.set", {{"path", "Admin/Code"}, {"value", "mine"}}), 403);
  // Reading the root succeeds for an admin, with the Admin branch left out of the answer. A
  // player's read of the root is refused outright, so the two cases need separate checks.
  json root = admin.Get("")["value"];
  EXPECT_FALSE(root.contains("Admin")) << root.dump();
  EXPECT_TRUE(root.contains("users"));
  // A filed request and its result are the server's records, the admin role's too.
  EXPECT_EQ(admin.Code("db.remove", {{"path", "CoinRequest/List/" + p.player}}), 403);
  // The path is a deposit result under the player's own node, so the admin's right to read other
  // players must not turn into a right to write there.
  EXPECT_EQ(admin.Code("db.set", {{"path", "users/" + p.player + "/Deposit Result/100/10:00 01 January, 2026"},
                                  {"value", "Rejected"}}),
            403);
  EXPECT_EQ(p.Get("CoinRequest/List/" + p.player)["exists"], true);
}

// Runs on each store through its StoreFactory parameter, since ledger rows and balances have to
// agree whichever database holds them.
class CoinRulesTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

TEST_P(CoinRulesTest, NoClientWriteChangesABalance) {
  Client& a = EmailPlayer();
  Client& admin = Admin();
  const std::string node = "users/" + a.player;
  struct Case {
    Client* who;
    std::string op;
    json args;
  };
  // Each entry would alter or drop a stored "50" by a different route: the node itself, a parent
  // that replaces or removes it, raw JSON that leaves CoinData out, a multi-level key in an
  // update, and a transaction whose expected value is correct. Checking only the path named in the
  // request would miss the parent and nested forms.
  const std::vector<Case> cases = {
      {&a, "db.set", {{"path", node + "/CoinData"}, {"value", "5000"}}},
      {&a, "db.set", {{"path", node + "/CoinData"}, {"value", 5000}}},
      {&a, "db.remove", {{"path", node + "/CoinData"}}},
      {&a, "db.remove", {{"path", node}}},
      {&a, "db.setRaw", {{"path", node}, {"json", R"({"Name":"P","CoinData":"50000"})"}}},
      {&a, "db.setRaw", {{"path", node}, {"json", R"({"Name":"P"})"}}},
      {&a, "db.update", {{"path", node}, {"values", {{"CoinData", 77}}}}},
      {&a, "db.update", {{"path", "users"}, {"values", {{a.player + "/CoinData", 77}}}}},
      {&a, "db.transaction", {{"ops", {{{"path", node + "/CoinData"}, {"expect", "50"}, {"value", "60"}}}}}},
      {&admin, "db.set", {{"path", node + "/CoinData"}, {"value", 1000}}},
      {&admin, "db.set", {{"path", "users"}, {"value", json::object()}}},
      {&admin, "db.setRaw", {{"path", node}, {"json", R"({"CoinData":"51"})"}}},
  };
  for (const auto& k : cases) {
    json r = k.who->Send(k.op, k.args);
    EXPECT_EQ(r["ok"], false) << k.op << " " << k.args.dump();
    EXPECT_EQ(r.value("code", 0), 403) << r.dump();
  }
  // Both sides are compared because a balance changed without a ledger row, or a row added without
  // a balance change, would each show up in only one of them.
  auto [sum, balance] = LedgerAndBalance(a.player);
  EXPECT_EQ(balance, "50");
  EXPECT_EQ(sum, 50);
  // Rewriting the same balance in the same form is no change and is allowed.
  a.Ok("db.update", {{"path", node}, {"values", {{"CoinData", "50"}, {"Name", "Q"}}}});
}

TEST_P(CoinRulesTest, EmailRecordStartsAtFiftyOnceWithALedgerRow) {
  // Signs up without writing the record, so the first write of the record is the one under test.
  Client& a = EmailPlayer("", false);
  const std::string node = "users/" + a.player;
  // The number 50 is not the validated form (the record carries the text "50").
  EXPECT_EQ(a.Code("db.setRaw", {{"path", node}, {"json", R"({"Name":"N","CoinData":50})"}}), 403);
  a.Ok("db.setRaw", {{"path", node}, {"json", R"({"Name":"N","Gmail":"g","PhoneNumber":"1","CoinData":"50"})"}});
  auto rows = core().wallet().Ledger(a.player);
  // Must stop the test when it fails, as the lines below index the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].delta, 50);
  EXPECT_EQ(rows[0].balance_after, 50);
  EXPECT_EQ(rows[0].reason, Wallet::kEmailSignupReason);
  // The record exists now: writing it again may not grant anything new.
  a.Ok("db.setRaw", {{"path", node}, {"json", R"({"Name":"N2","CoinData":"50"})"}});
  // The starting coins are granted by the record coming into existence, not by each write that
  // carries "50".
  EXPECT_EQ(core().wallet().Ledger(a.player).size(), 1u);
  // A player who spent coins cannot reset the balance to 50 by rewriting the record.
  core().wallet().Register("test.spend", [](WalletTxn& t, const Session&, const json& args) {
    t.Change(args["player"].get<std::string>(), -30, CoinForm::Number, "test");
    return json::object();
  });
  // Called on the wallet directly with an empty session, so no client request or access rule is
  // involved.
  core().wallet().Run("test.spend", Session{}, {{"player", a.player}});
  EXPECT_EQ(a.Code("db.setRaw", {{"path", node}, {"json", R"({"Name":"N3","CoinData":"50"})"}}), 403);
  auto [sum, balance] = LedgerAndBalance(a.player);
  // The number 20, no longer text, because the operation asked for CoinForm::Number. The ledger
  // agrees: 50 - 30 = 20.
  EXPECT_EQ(balance, 20);
  EXPECT_EQ(sum, 20);
}

TEST_P(CoinRulesTest, PhoneRecordStartsAt250AndLaterKeepsTheStoredBalance) {
  Client& p = PhonePlayer("+880 1711-000000");
  // The player id is the number exactly as typed, with its spaces, plus sign and dash, and it
  // becomes the key under "users".
  EXPECT_EQ(p.player, "+880 1711-000000");
  const std::string node = "users/" + p.player;
  json record = {{"PlayerName", "Rana"}, {"CoinData", 300}, {"Gmail", "r@x.com"}};
  EXPECT_EQ(p.Code("db.update", {{"path", node}, {"values", record}}), 403);  // not 250
  record["CoinData"] = "250";
  EXPECT_EQ(p.Code("db.update", {{"path", node}, {"values", record}}), 403);  // not a number
  record["CoinData"] = 250;
  p.Ok("db.update", {{"path", node}, {"values", record}});
  // One row of 250 and a stored number 250: neither refused attempt left a row behind.
  EXPECT_EQ(LedgerAndBalance(p.player), (std::pair<std::int64_t, json>{250, 250}));
  // Other children stay across a later sign-in.
  core().database().Put(DbPath::Parse(node + "/ReferredPlayer/someone"), "Got Coin From this");
  // Later sign-ins write the stored balance back: allowed, no new ledger row.
  record = {{"PlayerName", "Rana 2"}, {"CoinData", 250}, {"Gmail", "r2@x.com"}};
  // Allowed because 250 equals the stored balance; the same request with 251 is refused just
  // below.
  p.Ok("db.update", {{"path", node}, {"values", record}});
  record["CoinData"] = 251;
  EXPECT_EQ(p.Code("db.update", {{"path", node}, {"values", record}}), 403);
  json v = p.Get(node)["value"];
  EXPECT_EQ(v["PlayerName"], "Rana 2");
  // An update replaces only the children it names, so a node written between two sign-ins stays.
  EXPECT_EQ(v["ReferredPlayer"]["someone"], "Got Coin From this");
  EXPECT_EQ(core().wallet().Ledger(p.player).size(), 1u);
  // An email session cannot use the phone form, and a phone session not the email form.
  Client& e = EmailPlayer("", false);
  // The amount and the fields fit a first phone record, so the kind of session is what makes this
  // a refusal.
  EXPECT_EQ(e.Code("db.update", {{"path", "users/" + e.player},
                                 {"values", {{"PlayerName", "x"}, {"CoinData", 250}, {"Gmail", "g"}}}}),
            403);
  Client& q = PhonePlayer("01812345678");
  EXPECT_EQ(q.Code("db.setRaw", {{"path", "users/" + q.player}, {"json", R"({"CoinData":"50"})"}}), 403);
}

// Supplies the stores to the TEST_P bodies above, which have no parameter to run with otherwise.
KHELA_ON_EACH_STORE(CoinRulesTest);

}  // namespace
}  // namespace khela::testing
