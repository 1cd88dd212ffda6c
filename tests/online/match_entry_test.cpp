// The main menu's match entry on the real menu: the checks and their texts in order,
// one pop-up at a time, private room codes, joining by code, and the scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "match/game_master.h"
#include "online/custom_match.h"
#include "online/pop_up_manager.h"
#include "online_fixture.h"

namespace khela::onlinetest {
namespace {

class MatchEntryTest : public OnlineTest {};

// Looked up again on each call, so no test keeps a pointer to the menu's object across a scene
// load.
CustomMatch& Entry(Device& d) { return *CustomMatch::Instance(*d.engine); }

TEST_F(MatchEntryTest, EachEntryChecksConnectionThenCoinsThenRoomAndSaysWhy) {
  enum class Setup { Linked, Unlinked, InRoom };
  // Each "before" row breaks two conditions at once, and the text shown tells which check came
  // first. With 249 coins and no link, the connection text must win over the coin text.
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
      // Refusing starts before the drop, so a quick reconnect cannot restore the link before the
      // button is clicked.
      server.SetRefusing(true);
      server.lastLink()->Drop();
      ASSERT_TRUE(Until([&] { return d.rooms->state() == ClientState::Disconnected; }));
      // Read once the device is disconnected, so the links made earlier do not count as the
      // attempt the click has to start.
      linksBefore = server.linksMade();
    } else if (c.setup == Setup::InRoom) {
      d.rooms->CreateRoom("R" + std::to_string(n));
      ASSERT_TRUE(Until([&] { return d.rooms->InRoom(); }));
    }
    // Create and join are reached through the private room window; the public match has its button
    // on the menu itself.
    if (std::string(c.button) != "PublicMatch") d.Click("PrivateRoom");
    d.Click(c.button);
    Frames(2);
    if (c.popUp) {
      // These are ASSERTs because the next lines use the menu's objects, which are gone if the
      // match scene opened after all.
      ASSERT_EQ(d.scene(), kMainMenu);
      PopUpManager* shown = Entry(d).ShownPopUp();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->PopUp->text, c.popUp);
    } else {
      EXPECT_EQ(d.scene(), 2);  // the menu and its pop-ups are gone
    }
    if (c.setup == Setup::Unlinked) {
      EXPECT_GT(server.linksMade(), linksBefore);  // a connection was started
      // The server outlives the case, so it must accept links again before the next player is
      // made.
      server.SetRefusing(false);
    }
    // This destroys the device, so d is not to be used after it.
    devices.clear();
  }
}

TEST_F(MatchEntryTest, OnePopUpAtATimeUntilItIsClosed) {
  Device& d = NewPlayer(100, "poor");
  d.Click("PrivateRoom");
  d.Click("JoinRoom");
  // With 100 coins both buttons refuse, but with different texts. The join text still showing
  // below proves that this second click was dropped, neither replacing the pop-up nor waiting in a
  // queue.
  d.Click("CreateRoom");
  Frames(2);
  EXPECT_EQ(d.engine->FindComponents<PopUpManager>().size(), 1u);
  EXPECT_EQ(Entry(d).ShownPopUp()->PopUp->text, "Not Enought Coin");
  d.Click("PopUpClose");
  Frames(2);
  EXPECT_EQ(Entry(d).ShownPopUp(), nullptr);
  // The same click that was ignored above now opens its own pop-up, so closing the first one
  // lifted the block.
  d.Click("CreateRoom");
  Frames(1);
  ASSERT_NE(Entry(d).ShownPopUp(), nullptr);
  EXPECT_EQ(Entry(d).ShownPopUp()->PopUp->text, "You must have 250 or more");
}

TEST_F(MatchEntryTest, RoomCodesAreTenCapitalsOrDigits) {
  Device& d = NewPlayer(300, "coder");
  const std::regex form("[A-Z0-9]{10}");
  // With 30 digits in 56 characters about 1071 of the 2000 draws are digits, far above the limit
  // of 666. An alphabet with each digit once, 10 in 36, would give about 556 and fail.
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

// The server refuses the private room (its duel minimum is above what the app checks):
// the waiting window closes instead of showing "Loading" for ever, and the pop-up says why.
TEST_F(MatchEntryTest, ARefusedPrivateRoomClosesTheWaitingWindowAndSaysWhy) {
  games::GameConfig config;
  config.duelMinimumBalance = 300;
  UseGames(config);
  Device& host = NewPlayer(260, "host");
  host.Click("PrivateRoom");
  host.Click("CreateRoom");
  EXPECT_EQ(host.Label("InviteCode"), "Loading");
  ASSERT_TRUE(Until([&] { return Entry(host).ShownPopUp() != nullptr; }));
  EXPECT_FALSE(host.Shown("WatingWindow"));
  const std::string said = Entry(host).ShownPopUp()->PopUp->text;
  EXPECT_NE(said.find("( returnCode:32028)"), std::string::npos) << said;
  EXPECT_FALSE(host.rooms->InRoom());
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

TEST_F(MatchEntryTest, TheBoardEntryOffersOnlyTheStakesTheBalanceCovers) {
  struct Case {
    int32_t coins;
    std::vector<int> offered;  // of 100, 250, 500
    int chosen;                // the stake Find a match plays; 0: it plays none
  } cases[] = {
      {99, {}, 0}, {100, {100}, 100}, {350, {100, 250}, 250}, {500, {100, 250, 500}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Device& d = NewPlayer(c.coins, "stake" + std::to_string(c.coins));
    d.Click("OnlineBoard");
    for (int stake : {100, 250, 500}) {
      const bool offered = std::find(c.offered.begin(), c.offered.end(), stake) != c.offered.end();
      EXPECT_EQ(d.Get<Button>(("Stake" + std::to_string(stake)).c_str())->interactable, offered) << stake;
    }
    EXPECT_EQ(d.Shown("NoStakeCovered"), c.chosen == 0);
    d.Click("Stake500");  // a player taps the dearest stake whether offered or not
    d.Click("OnlineBoardPlay");
    Frames(2);
    SaveStore& save = d.engine->Get<SaveStore>();
    if (c.chosen == 0) {
      EXPECT_EQ(d.scene(), kMainMenu);
      continue;
    }
    const int played = c.coins >= 500 ? 500 : c.chosen;  // a tap on an offered stake takes it
    EXPECT_EQ(save.GetInt("SetCoin"), played);
    EXPECT_EQ(d.scene(), 2);
  }
}

TEST_F(MatchEntryTest, TwoPlayersWhoLookForADuelOnTheSameFrameMeetInOneRoom) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  a.Click("PublicMatch");
  b.Click("PublicMatch");
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom() && b.rooms->InRoom() && a.rooms->PlayerCount() == 2; }))
      << a.rooms->RoomName() << " / " << b.rooms->RoomName();
  EXPECT_EQ(a.rooms->RoomName(), b.rooms->RoomName());
  EXPECT_NE(a.rooms->RoomName(), a.id);  // the server names the room, never after a player
  EXPECT_NE(a.rooms->RoomName(), b.id);
  EXPECT_EQ(service->lobby().RoomCount(), 1u);
  EXPECT_TRUE(Until([&] { return a.Shown("Duel") && b.Shown("Duel"); }));
}

TEST_F(MatchEntryTest, TwoPlayersWhoPickTheSameBoardStakeOnTheSameFrameMeetInOneRoom) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  for (Device* d : {&a, &b}) {
    d->Click("OnlineBoard");
    d->Click("Stake250");
  }
  a.Click("OnlineBoardPlay");
  b.Click("OnlineBoardPlay");
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom() && b.rooms->InRoom() && a.rooms->PlayerCount() == 2; }));
  EXPECT_EQ(a.rooms->RoomName(), b.rooms->RoomName());
  EXPECT_EQ(a.rooms->Lobby(), "board:250:2");
  EXPECT_EQ(service->lobby().RoomCount(), 1u);
  // The stakes were held from both when the room filled.
  EXPECT_TRUE(Until([&] { return Stored(a) == 750 && Stored(b) == 750; }));
}

}  // namespace
}  // namespace khela::onlinetest
