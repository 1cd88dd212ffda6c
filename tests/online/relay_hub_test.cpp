// Who may act, the relay of taps and throws, and the room-only rules, on the real board.
#include <gtest/gtest.h>

#include "board/match_room.h"
#include "match/board_match.h"
#include "online/server_place_holder.h"
#include "platform/media/animator.h"
#include "support/scratch_engine.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;

// A room as the board sees it: an actor number and the messages it was asked to send.
struct FakeRoom : MatchRoom {
  int actor = 1;
  std::vector<int> rolls;
  std::vector<Vec2> taps;
  bool InRoom() const override { return true; }
  int LocalActorNumber() const override { return actor; }
  void SendRoll(int face) override { rolls.push_back(face); }
  void SendToken(float x, float y) override { taps.push_back({x, y}); }
};

ReciveData& Hub(BoardMatch& m) { return *m.engine.Find("ReciveData")->GetComponent<ReciveData>(); }

TEST(RelayHubTest, WhoMayActOnOneDeviceFollowsThePlayersOfTheShownDie) {
  struct { BoardMode mode; T shown; bool canTurn; } cases[] = {
      {BoardMode::TwoHumans, T::Blue, true},          {BoardMode::TwoHumans, T::Green, true},
      {BoardMode::HumanVsComputer, T::Blue, true},    {BoardMode::HumanVsComputer, T::Green, false},
      {BoardMode::ComputerVsComputer, T::Blue, false}, {BoardMode::ComputerVsComputer, T::Green, false},
  };
  for (auto c : cases) {
    BoardMatch m(c.mode, 7, false);
    m.dice->Init({T::Blue, T::Green});
    m.dice->ShowDice(c.shown);
    m.engine.Tick(kStep);
    EXPECT_EQ(ReciveData::CanTurn(m.engine), c.canTurn) << BoardModeName(c.mode) << " " << TokenTypeName(c.shown);
    m.dice->DeactivateAllDice();
    m.engine.Tick(kStep);
    EXPECT_FALSE(ReciveData::CanTurn(m.engine));
  }
}

TEST(RelayHubTest, InARoomActorOnePlaysBlueAndActorTwoGreen) {
  struct { int actor; T shown; bool canTurn; } cases[] = {
      {1, T::Blue, true}, {1, T::Green, false}, {2, T::Blue, false}, {2, T::Green, true}};
  for (auto c : cases) {
    BoardMatch m(BoardMode::TwoHumans, 7, false);
    auto room = std::make_shared<FakeRoom>();
    room->actor = c.actor;
    m.engine.Get<RoomLink>().room = room;
    m.dice->Init({T::Blue, T::Green});
    m.dice->ShowDice(c.shown);
    m.engine.Tick(kStep);
    EXPECT_EQ(ReciveData::CanTurn(m.engine), c.canTurn) << c.actor << " " << TokenTypeName(c.shown);
  }
}

TEST(RelayHubTest, ALocalTapIsSentInARoomAndAReplayedTapWaitsForTheOffer) {
  BoardMatch m(BoardMode::TwoHumans);
  auto room = std::make_shared<FakeRoom>();
  m.engine.Get<RoomLink>().room = room;
  // Actor 1 throws Blue's die by tapping it: the face goes to the room. The die here
  // carries the range 6..6 so the tap is sure to offer tokens.
  ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue) && ReciveData::CanTurn(m.engine); }));
  Dice* blueDie = m.dice->GetCurrentActiveDice();
  blueDie->minDiceNumber = blueDie->maxDiceNumber = 6;
  m.TapWorld(blueDie->transform().position());
  EXPECT_EQ(room->rolls, std::vector<int>{6});
  ASSERT_TRUE(m.RunUntil([&] { return m.Offered(T::Blue).size() == 4; }, 2));
  // The token tap sends its world point, then selects locally.
  const Vec2 slot3 = m.Blue(3).transform().position();
  m.TapToken(m.Blue(3));
  ASSERT_EQ(room->taps.size(), 1u);
  EXPECT_NEAR(room->taps[0].x, slot3.x, 0.01f);
  EXPECT_NEAR(room->taps[0].y, slot3.y, 0.01f);
  EXPECT_EQ(m.Blue(3).State(), S::Unlocking);
  m.Throw(T::Blue, 1);  // the extra throw moves the lone token; the turn passes
  // The other device's tap on Green(1)'s home slot arrives while nothing is offered.
  ReciveData& hub = Hub(m);
  const Vec2 slot = m.Green(1).Waypoints()->HomeBase()->position();
  hub.SendToken(slot.x, slot.y);
  for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);
  EXPECT_EQ(m.Green(1).State(), S::Locked);  // still waiting: nothing chosen
  // Green's turn: the replayed throw, then the board offers the tokens and the tap lands.
  room->actor = 1;
  ASSERT_TRUE(m.RunUntil([&] { return m.dice->activeDice == T::Green && m.engine.Find("DiceGreen"); }, 60));
  m.engine.Find("GreenDiceRelay")->GetComponent<ServerPlaceHolder>()->RPCRoll(6);
  ASSERT_TRUE(m.RunUntil([&] { return m.Green(1).State() != S::Locked; }, 5));
  EXPECT_EQ(m.Green(1).State(), S::Unlocking);
  for (int i : {0, 2, 3}) EXPECT_EQ(m.Green(i).State(), S::Locked);
  // The remote player's turn was replayed, not sent again.
  EXPECT_EQ(room->rolls.size(), 1u);
  EXPECT_EQ(room->taps.size(), 1u);
}

TEST(RelayHubTest, AReplayedTapOnATokenNotOfferedChangesNothing) {
  BoardMatch m(BoardMode::TwoHumans);
  m.Throw(T::Blue, 6);  // all four Blue tokens offered
  ReciveData& hub = Hub(m);
  const Vec2 green = m.Green(0).transform().position();
  hub.SendToken(green.x, green.y);
  m.engine.Tick(kStep);
  m.engine.Tick(kStep);
  EXPECT_EQ(m.Green(0).State(), S::Locked);
  EXPECT_EQ(m.Offered(T::Blue).size(), 4u);
}

TEST(RelayHubTest, ARemoteThrowWaitsForItsDieThenReportsTheSameFaceAfterOneSecond) {
  BoardMatch m(BoardMode::TwoHumans);
  std::vector<std::pair<int, T>> reported;
  m.dice->onDiceRolled.Add([&](int n, T t) { reported.emplace_back(n, t); });
  // A Green throw arrives while this device still shows Blue's die.
  m.engine.Find("GreenDiceRelay")->GetComponent<ServerPlaceHolder>()->RPCRoll(5);
  m.Throw(T::Blue, 2);  // Blue passes
  ASSERT_EQ(reported.size(), 1u);
  ASSERT_TRUE(m.RunUntil([&] { return m.engine.Find("DiceGreen") != nullptr; }, 3));
  const double shownAt = m.engine.time().time;
  ASSERT_TRUE(m.RunUntil([&] { return reported.size() == 2; }, 3));
  EXPECT_EQ(reported[1], std::make_pair(5, T::Green));
  EXPECT_NEAR(m.engine.time().time - shownAt, Dice::kRollSeconds, 3 * kStep);
}

TEST(RelayHubTest, TheSecondPlayerOfARoomSeesItsTokensTurnedRound) {
  for (int actor : {0, 1, 2}) {
    ScratchEngine e;
    e.RegisterScene(kBoardSceneIndex, kBoardSceneName, BuildBoardScene);
    if (actor > 0) {
      auto room = std::make_shared<FakeRoom>();
      room->actor = actor;
      e.Get<RoomLink>().room = room;
    }
    e.LoadSceneNow(kBoardSceneIndex);
    e.Tick(kStep);
    e.Tick(kStep);
    GameObject* token = e.Find("GreenToken2");
    ASSERT_NE(token, nullptr);
    EXPECT_FLOAT_EQ(token->transform().rotation(), actor == 2 ? 180.0f : 0.0f) << "actor " << actor;
    // Where it stands does not change: taps are sent as world points.
    EXPECT_EQ(token->GetComponent<Token>()->Waypoints()->HomeBase()->position(), token->transform().position());
  }
}

TEST(DiceTest, TapsThatMustNotThrowDoNothingAndSendNothing) {
  BoardMatch m(BoardMode::TwoHumans);
  auto room = std::make_shared<FakeRoom>();
  m.engine.Get<RoomLink>().room = room;
  ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
  Dice* die = m.dice->GetCurrentActiveDice();
  // The die's place follows the camera (turned round for the second player): read it at each tap.
  auto at = [die] { return die->transform().position(); };
  m.TapWorld(at() + Vec2{3, 0});  // elsewhere
  EXPECT_FALSE(die->rolling);
  die->enableUserInteraction = false;
  m.TapWorld(at());
  EXPECT_FALSE(die->rolling);
  die->enableUserInteraction = true;
  room->actor = 2;  // Blue's die is not this player's
  m.TapWorld(at());
  EXPECT_FALSE(die->rolling);
  room->actor = 1;
  m.engine.Tick(kStep);
  m.TapWorld(at());
  EXPECT_TRUE(die->rolling);
  m.TapWorld(at());  // while rolling
  EXPECT_EQ(room->rolls.size(), 1u);
}

TEST(DiceTest, TheKeyLThrowsASixOverTheDieOnOneDeviceOnly) {
  for (bool inRoom : {false, true}) {
    BoardMatch m(BoardMode::TwoHumans);
    auto room = std::make_shared<FakeRoom>();
    if (inRoom) m.engine.Get<RoomLink>().room = room;
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue) && ReciveData::CanTurn(m.engine); }));
    Dice* die = m.dice->GetCurrentActiveDice();
    std::vector<int> faces;
    die->onDiceRolled.Add([&](int n) { faces.push_back(n); });
    Camera* cam = m.engine.mainCamera();
    m.engine.input().FeedPointerMove(cam->WorldToScreen(die->transform().position() + Vec2{3, 0}));
    m.engine.input().FeedKeyDown(Key::L);
    m.engine.Tick(kStep);
    m.engine.input().FeedKeyUp(Key::L);
    m.engine.Tick(kStep);
    EXPECT_FALSE(die->rolling) << "pointer elsewhere";
    m.engine.input().FeedPointerMove(cam->WorldToScreen(die->transform().position()));
    m.engine.input().FeedKeyDown(Key::L);
    m.engine.Tick(kStep);
    m.engine.input().FeedKeyUp(Key::L);
    const double pressedAt = m.engine.time().time;
    if (inRoom) {
      EXPECT_FALSE(die->rolling);
      EXPECT_TRUE(room->rolls.empty());
      continue;
    }
    ASSERT_TRUE(m.RunUntil([&] { return !faces.empty(); }, 3));
    EXPECT_EQ(faces, std::vector<int>{6});
    EXPECT_NEAR(m.engine.time().time - pressedAt, Dice::kRollSeconds, 1.5 * kStep);
    EXPECT_EQ(die->animator->GetInteger("DiceNum"), 6);
  }
}

TEST(DiceTest, ShowDiceHidesTheLastDieAndShowsTheNew) {
  BoardMatch m(BoardMode::TwoHumans, 7, false);
  m.dice->Init({T::Blue, T::Green});
  EXPECT_FALSE(m.engine.Find("DiceBlue"));
  m.dice->ShowDice(T::Blue);
  m.dice->ShowDice(T::Green);
  EXPECT_FALSE(m.engine.Find("DiceBlue"));
  EXPECT_TRUE(m.engine.Find("DiceGreen"));
  EXPECT_EQ(m.dice->GetCurrentActiveDice()->gameObject().name(), "DiceGreen");
  EXPECT_FALSE(m.engine.FindWithTag("RedDicePlaceHolder"));  // Red does not play
  EXPECT_EQ(DiceManager::FindDiceFrom(m.dice->placeHolders[0], "DiceBlue"), m.dice->dices[0]);
  EXPECT_EQ(DiceManager::FindDiceFrom(m.dice->placeHolders[0], "DiceGreen"), nullptr);
}

}  // namespace
}  // namespace khela::test
