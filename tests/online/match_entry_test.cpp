// The main menu's match entry on the real menu: the checks and their texts in order,
// one pop-up at a time, private room codes, joining by code, and the scene loads.
#include <gtest/gtest.h>

#include <regex>

#include "match/game_master.h"
#include "online/custom_match.h"
#include "online/pop_up_manager.h"
#include "online_fixture.h"

namespace khela::onlinetest {
namespace {

class MatchEntryTest : public OnlineTest {};

CustomMatch& Entry(Device& d) { return *CustomMatch::Instance(*d.engine); }

TEST_F(MatchEntryTest, EachEntryChecksConnectionThenCoinsThenRoomAndSaysWhy) {
  enum class Setup { Linked, Unlinked, InRoom };
  struct Case {
    const char* name;
    int32_t coins;
    Setup setup;
    const char* button;
    const char* popUp;  // null: no refusal, the match scene opens
  } cases[] = {
      {"public at 250 passes", 250, Setup::Linked, "PublicMatch", nullptr},
      {"public at 249", 249, Setup::Linked, "PublicMatch", "Not Enought Coin"},
      {"create at 249", 249, Setup::Linked, "CreateRoom", "You must have 250 or more"},
      {"join at 249", 249, Setup::Linked, "JoinRoom", "Not Enought Coin"},
      {"unlinked before coins", 249, Setup::Unlinked, "PublicMatch", "ConnectingToMasterServer"},
      {"coins before room", 249, Setup::InRoom, "CreateRoom", "You must have 250 or more"},
      {"in a room", 300, Setup::InRoom, "JoinRoom", "Already in a Room"},
      {"empty code", 300, Setup::Linked, "JoinRoom", "Enter your Room ID."},
  };
  int n = 0;
  size_t linksBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device& d = NewPlayer(c.coins, "p" + std::to_string(n++));
    if (c.setup == Setup::Unlinked) {
      server.SetRefusing(true);
      server.lastLink()->Drop();
      ASSERT_TRUE(Until([&] { return d.rooms->state() == ClientState::Disconnected; }));
      linksBefore = server.linksMade();
    } else if (c.setup == Setup::InRoom) {
      d.rooms->CreateRoom("R" + std::to_string(n));
      ASSERT_TRUE(Until([&] { return d.rooms->InRoom(); }));
    }
    if (std::string(c.button) != "PublicMatch") d.Click("PrivateRoom");
    d.Click(c.button);
    Frames(2);
    if (c.popUp) {
      ASSERT_EQ(d.scene(), kMainMenu);
      PopUpManager* shown = Entry(d).ShownPopUp();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->PopUp->text, c.popUp);
    } else {
      EXPECT_EQ(d.scene(), 2);  // the menu and its pop-ups are gone
    }
    if (c.setup == Setup::Unlinked) {
      EXPECT_GT(server.linksMade(), linksBefore);  // a connection was started
      server.SetRefusing(false);
    }
    devices.clear();
  }
}

TEST_F(MatchEntryTest, OnePopUpAtATimeUntilItIsClosed) {
  Device& d = NewPlayer(100, "poor");
  d.Click("PrivateRoom");
  d.Click("JoinRoom");
  d.Click("CreateRoom");
  Frames(2);
  EXPECT_EQ(d.engine->FindComponents<PopUpManager>().size(), 1u);
  EXPECT_EQ(Entry(d).ShownPopUp()->PopUp->text, "Not Enought Coin");
  d.Click("PopUpClose");
  Frames(2);
  EXPECT_EQ(Entry(d).ShownPopUp(), nullptr);
  d.Click("CreateRoom");
  Frames(1);
  ASSERT_NE(Entry(d).ShownPopUp(), nullptr);
  EXPECT_EQ(Entry(d).ShownPopUp()->PopUp->text, "You must have 250 or more");
}

TEST_F(MatchEntryTest, RoomCodesAreTenCapitalsOrDigits) {
  Device& d = NewPlayer(300, "coder");
  const std::regex form("[A-Z0-9]{10}");
  int digits = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string code = Entry(d).Code();
    ASSERT_TRUE(std::regex_match(code, form)) << code;
    for (char ch : code) digits += ch >= '0' && ch <= '9';
  }
  // Digits are 30 of the alphabet's 56 characters: well over a third of 2000 draws.
  EXPECT_GT(digits, 2000 / 3);
}

TEST_F(MatchEntryTest, AFriendJoinsByTheExactCodeAndBothOpenTheDuelOnce) {
  Device& host = NewPlayer(400, "host");
  Device& guest = NewPlayer(400, "guest");
  Device& third = NewPlayer(400, "third");
  int hostLoads = 0, guestLoads = 0;
  host.engine->sceneLoaded.Add([&](int i) { hostLoads += i == 2; });
  guest.engine->sceneLoaded.Add([&](int i) { guestLoads += i == 2; });

  host.Click("PrivateRoom");
  host.Click("CreateRoom");
  EXPECT_EQ(host.Label("InviteCode"), "Loading");
  EXPECT_TRUE(host.Shown("WatingWindow"));
  ASSERT_TRUE(Until([&] { return host.rooms->InRoom(); }));
  const std::string code = host.Label("InviteCode");
  ASSERT_EQ(code, host.rooms->RoomName());

  // Lower case does not find the room: the service's message and code, and the joining
  // screen goes 2 s later.
  std::string lower = code;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  guest.Click("PrivateRoom");
  guest.Type("RoomID", lower);
  guest.Click("JoinRoom");
  EXPECT_TRUE(guest.Shown("Loading"));
  ASSERT_TRUE(Until([&] { return !guest.Label("ErrorText").empty(); }));
  EXPECT_EQ(guest.Label("ErrorText"), "Room does not exist( returnCode:32002)");
  EXPECT_FALSE(guest.Shown("LoadingCercal"));
  EXPECT_TRUE(guest.Shown("Loading"));
  Frames(static_cast<int>(2.1 / kStep));
  EXPECT_FALSE(guest.Shown("Loading"));

  guest.Type("RoomID", code);
  guest.Click("JoinRoom");
  ASSERT_TRUE(Until([&] { return host.scene() == 2 && guest.scene() == 2; }));
  ASSERT_NE(GameMaster::instance(*host.engine), nullptr);
  EXPECT_EQ(GameMaster::instance(*host.engine)->Kind(), MatchKind::Duel);
  // Both are in the room already: the duel starts at once on both.
  ASSERT_TRUE(Until([&] { return host.Shown("Duel") && guest.Shown("Duel"); }));

  // A third player with the code: no second load on the two devices.
  third.Click("PrivateRoom");
  third.Type("RoomID", code);
  third.Click("JoinRoom");
  Frames(60);
  EXPECT_EQ(third.Label("ErrorText"), "Room is full( returnCode:32003)");
  EXPECT_EQ(hostLoads, 1);
  EXPECT_EQ(guestLoads, 1);
}

TEST_F(MatchEntryTest, TheOnlineBoardEntryKeepsStakeAndPlayersForTheBoard) {
  Device& d = NewPlayer(1000, "boarder");
  d.Click("OnlineBoard");
  EXPECT_TRUE(d.Shown("OnlineBoardWindow"));
  d.Click("Stake500");
  d.Click("Players2");
  d.Click("OnlineBoardPlay");
  Frames(2);
  SaveStore& save = d.engine->Get<SaveStore>();
  EXPECT_EQ(save.GetInt("SetCoin"), 500);
  EXPECT_EQ(save.GetInt("MaxPlayer"), 2);
  EXPECT_EQ(d.scene(), 2);
  EXPECT_EQ(GameMaster::instance(*d.engine)->Kind(), MatchKind::OnlineBoard);
}

}  // namespace
}  // namespace khela::onlinetest
