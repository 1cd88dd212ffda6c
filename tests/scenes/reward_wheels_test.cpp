// The reward and fortune wheels as the menu builds them, on the engine's clock: the sector
// under the flapper is the one a draw pays, the flapper ticks once per peg and springs
// back, the rim's lights follow the wheel, the balance holds still until a wheel lands
// and then counts up as the coins arrive, and the result card's words and signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ad_spinner.h"
#include "ads/fortune_wheel_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/text.h"
#include "scenes/coin_arrival.h"
#include "scenes/main_menu_scene.h"
#include "scenes/result_card.h"
#include "scenes/reward_screens.h"
#include "scenes/scenes.h"
#include "scenes/wheel_face.h"
#include "platform/media/audio_source.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"
#include "support/scratch_engine.h"
#include "wallet/private_data.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Menu {
  ScratchEngine engine;
  PrivateData* balance = nullptr;
  RewardScreens* screens = nullptr;

  Menu() {
    RegisterScenes(engine);
    engine.LoadSceneNow(kMainMenuSceneIndex);
    Run(3);
    balance = PrivateData::Instance(engine);
    screens = engine.FindComponent<RewardScreens>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  std::string Shown() const { return balance->CoinText->text; }
  // By path: the menu's bar has a button named "RewardWheel" too.
  WheelFace& Face(const char* path) { return *engine.Find(path)->GetComponent<WheelFace>(); }
  // The label on the sector under the flapper.
  std::string LabelAtTop(const char* wheel) {
    WheelFace& face = Face(wheel);
    const int sector = WheelFace::SectorAtTop(face.Turn(), face.sectors);
    return engine.Find(wheel)->transform().Find("Sector" + std::to_string(sector))->gameObject().GetComponent<Text>()->text;
  }
};

TEST(WheelFaceTest, TheSectorUnderTheFlapperIsTheOneAtTheTurnsRest) {
  struct Case { float turn; int sectors; int top; };
  const Case cases[] = {{0, 8, 0},     {855, 8, 3},    {44, 8, 1},    {-30, 12, 11}, {-1830, 12, 11},
                        {-180, 12, 6}, {22.4f, 8, 0},  {360, 7, 0},   {-45, 8, 7}};
  for (const Case& c : cases) EXPECT_EQ(WheelFace::SectorAtTop(c.turn, c.sectors), c.top) << c.turn << " of " << c.sectors;
}

// The reward wheel rests where the server's draw says; the label under the flapper is
// the prize the label "Coin:" announces. The fortune wheel pays what its pointer shows.
TEST(WheelFaceTest, WhatTheFlapperPointsAtIsWhatTheWheelPays) {
  Menu m;
  m.screens->OpenRewardWheel();
  AdSpinner& spinner = *m.screens->spinner;
  spinner.SetPrizes({5, 10, 2, 20, 1, 15, 3, 50});
  for (int sector = 0; sector < 8; ++sector) {
    spinner.StartRoutine(spinner.OtherSpinTheWheel(1, AdSpinner::TargetAngle(1, sector, 8), 0));
    m.Run(70);
    EXPECT_EQ(m.LabelAtTop("RewardWheelPanel/RewardWheel"), spinner.ListArrray[static_cast<size_t>(sector)]->text) << sector;
  }
  m.screens->OpenFortuneWheel();
  FortuneWheelManager& fortune = *m.engine.FindComponent<FortuneWheelManager>();
  for (int turn = 0; turn < 6; ++turn) {
    fortune.CurrentCoinsAmount = 1000;
    fortune.TurnWheel();
    m.Run(4 * 60 + 5);
    ASSERT_FALSE(fortune.isStarted());
    const int paid = FortuneWheelManager::AwardForRestAngle(static_cast<int>(fortune.startAngle()));
    EXPECT_EQ(m.LabelAtTop("FortuneWheelPanel/FortuneCircle"), std::to_string(paid)) << "rest " << fortune.startAngle();
  }
}

TEST(WheelFaceTest, TheFlapperTicksOncePerPegAndSpringsBackWhenTheWheelStops) {
  Menu m;
  m.screens->OpenRewardWheel();
  WheelFace& face = m.Face("RewardWheelPanel/RewardWheel");
  WheelFlapper& flapper = *face.gameObject().GetComponent<WheelFlapper>();
  WheelPointer& pointer = *m.engine.Find("RewardWheelPointer")->GetComponent<WheelPointer>();
  int raised = 0;
  flapper.onTick.Add([&] { ++raised; });
  m.Run(30);
  EXPECT_EQ(flapper.ticks(), 0) << "a still wheel does not tick";
  // Three whole sectors, slowly: three pegs pass, three ticks, each its own sound.
  const float start = face.transform().localRotation();
  float most = 0;
  for (int i = 1; i <= 90; ++i) {
    face.transform().SetLocalRotation(start + 135.0f * i / 90);
    m.Run(1);
    most = std::max(most, std::fabs(pointer.deflection));
  }
  EXPECT_EQ(flapper.ticks(), 3);
  EXPECT_EQ(raised, 3);
  EXPECT_GT(most, WheelFlapper::kMaxDeflection * 0.8f) << "each peg knocks the flapper aside";
  // Fast: two turns in one frame are sixteen pegs but one sound.
  face.transform().SetLocalRotation(start + 135.0f + 720.0f);
  m.Run(1);
  EXPECT_EQ(flapper.ticks(), 19);
  EXPECT_EQ(raised, 4);
  m.Run(60);
  EXPECT_LT(std::fabs(pointer.deflection), 0.5f) << "back at rest a second after the wheel stopped";
}

TEST(WheelFaceTest, TheRimsLightsWaitChaseAndFlashWithTheWheel) {
  Menu m;
  m.screens->OpenRewardWheel();
  WheelLights& rim = *m.engine.Find("RewardWheelLights")->GetComponent<WheelLights>();
  WheelFace& face = m.Face("RewardWheelPanel/RewardWheel");
  auto lit = [&] {
    int n = 0;
    for (int i = 0; i < rim.lights; ++i) n += rim.Lit(i);
    return n;
  };
  m.Run(10);
  EXPECT_EQ(lit(), rim.lights / 2) << "waiting: every other bulb";
  face.transform().SetLocalRotation(face.transform().localRotation() + 5);
  m.Run(1);
  face.transform().SetLocalRotation(face.transform().localRotation() + 5);
  m.Run(1);
  EXPECT_LE(lit(), rim.lights / 3 + 1) << "turning: one in three, chasing";
  EXPECT_GE(lit(), rim.lights / 3 - 1);
  // Landed: all the bulbs together, on and off, for a moment; then waiting again.
  bool allOn = false, allOff = false;
  for (int i = 0; i < 60; ++i) {
    m.Run(1);
    allOn = allOn || lit() == rim.lights;
    allOff = allOff || lit() == 0;
  }
  EXPECT_TRUE(allOn && allOff);
  m.Run(static_cast<int>(WheelLights::kLandedFlashSeconds * 60));
  EXPECT_EQ(lit(), rim.lights / 2);
}

// Each peg that passes plays the tick and the coins' landing plays theirs, through the
// scene's one sound manager; with the game muted neither plays.
TEST(WheelFaceTest, TicksAndTheCoinsLandingAreHeardUnlessMuted) {
  for (bool muted : {false, true}) {
    Menu m;
    SoundManager::SetMuted(m.engine, muted);
    m.balance->SetCoin(50);
    m.screens->OpenRewardWheel();
    AdSpinner& spinner = *m.screens->spinner;
    spinner.SetPrizes({5, 10, 2, 20, 1, 15, 3, 50});
    std::vector<const AudioClip*> heard;
    auto listen = [&] {
      SoundManager* sound = SoundManager::instance(m.engine);
      if (!sound) return;
      for (AudioSource* source : {sound->effectsSource, sound->accentSource})
        if (source && source->isPlaying() && (heard.empty() || heard.back() != source->clip.get()))
          heard.push_back(source->clip.get());
    };
    spinner.OnSpinStart.Raise();
    m.balance->SetCoin(70);
    spinner.StartRoutine(spinner.OtherSpinTheWheel(2, AdSpinner::TargetAngle(2, 3, 8), 20));
    for (int i = 0; i < 4 * 60; ++i) {
      m.Run(1);
      listen();
    }
    const GameSounds& s = GameSounds::Get();
    const auto count = [&](const AudioClip* clip) { return std::count(heard.begin(), heard.end(), clip); };
    if (muted) {
      EXPECT_TRUE(heard.empty());
    } else {
      EXPECT_GT(count(s.tick.get()), 0);
      EXPECT_EQ(count(s.coinsLanded.get()), 1);
    }
  }
}

// The server books a reward spin's prize before the wheel turns; the balance on show
// waits for the wheel, the coins fly to it, and only then it counts to the new balance.
TEST(RewardMomentTest, TheBalanceHoldsUntilTheWheelLandsThenTheCoinsArriveAndItCounts) {
  Menu m;
  m.balance->SetCoin(50);
  m.screens->OpenRewardWheel();
  AdSpinner& spinner = *m.screens->spinner;
  spinner.SetPrizes({5, 10, 2, 20, 1, 15, 3, 50});
  spinner.OnSpinStart.Raise();
  m.balance->SetCoin(70);  // the server's booking, heard through the balance listener
  spinner.StartRoutine(spinner.OtherSpinTheWheel(2, AdSpinner::TargetAngle(2, 3, 8), 20));
  m.Run(118);
  EXPECT_TRUE(spinner.transform().localRotation() != AdSpinner::TargetAngle(2, 3, 8));
  EXPECT_EQ(m.Shown(), "50") << "the prize is not given away while the wheel turns";
  EXPECT_EQ(m.balance->Coin(), 70);
  m.Run(4);  // landed
  ASSERT_EQ(spinner.data.Coin->text, "Coin:20");
  EXPECT_EQ(m.Shown(), "50") << "the coins are still on their way";
  GameObject* flights = m.engine.Find("CoinArrivalFlights");
  int flying = 0;
  for (Transform* t : flights->transform().children()) flying += t->gameObject().activeSelf();
  EXPECT_GT(flying, 0);
  CoinArrival& arrival = *CoinArrival::Of(m.engine);
  m.Run(static_cast<int>(CoinArrival::kFirstLanding * 60) + 2);
  EXPECT_EQ(m.Shown(), "70");
  EXPECT_EQ(arrival.landings(), 1);
  EXPECT_TRUE(m.engine.Find("CoinGain"));
  EXPECT_EQ(m.engine.Find("CoinGain")->GetComponent<Text>()->text, "+20");
  m.Run(static_cast<int>(CoinArrival::kPopSeconds * 60) + 2);
  EXPECT_EQ(m.engine.Find("CoinGain"), nullptr) << "the +20 has gone";
}

TEST(RewardMomentTest, AHeldBalanceIsLetGoByARefusalAClosedWheelATimeLimitAndTheNextScene) {
  Menu m;
  m.balance->SetCoin(50);
  m.screens->OpenRewardWheel();
  AdSpinner& spinner = *m.screens->spinner;
  struct Case {
    const char* how;
    std::function<void()> letGo;
    int frames;
  } cases[] = {
      {"refused", [&] { spinner.OnSpinRefused.Raise(); }, 1},
      {"closed mid-spin", [&] { m.screens->Close(); }, 1},
      {"time limit", [] {}, 21 * 60},
      {"scene load", [&] { m.engine.LoadSceneNow(kMainMenuSceneIndex); }, 1},
  };
  int32_t value = 50;
  for (const Case& c : cases) {
    if (!m.screens) m.screens = m.engine.FindComponent<RewardScreens>();
    spinner.OnSpinStart.Raise();
    m.balance->SetCoin(++value);
    m.Run(2);
    ASSERT_TRUE(m.balance->labelHeld()) << c.how;
    EXPECT_EQ(m.Shown(), std::to_string(value - 1)) << c.how;
    c.letGo();
    m.Run(c.frames);
    EXPECT_FALSE(m.balance->labelHeld()) << c.how;
    EXPECT_EQ(m.Shown(), std::to_string(value)) << c.how;
    m.screens = m.engine.FindComponent<RewardScreens>();
    m.screens->OpenRewardWheel();
  }
}

TEST(RewardMomentTest, BackClosesTheOpenWheelScreen) {
  Menu m;
  for (bool reward : {true, false}) {
    reward ? m.screens->OpenRewardWheel() : m.screens->OpenFortuneWheel();
    m.Run(1);
    ASSERT_TRUE(m.engine.Find(reward ? "RewardWheelPanel" : "FortuneWheelPanel"));
    m.engine.input().FeedKeyDown(Key::Escape);
    m.Run(1);
    m.engine.input().FeedKeyUp(Key::Escape);
    m.Run(1);
    EXPECT_EQ(m.engine.Find("RewardWheelPanel"), nullptr);
    EXPECT_EQ(m.engine.Find("FortuneWheelPanel"), nullptr);
  }
}

TEST(ResultMomentTest, TheResultSaysItInWordsWithTheCoinsSigned) {
  struct Case { int32_t net; const char* headline; const char* amount; };
  const Case cases[] = {{70, "You won!", "+70"}, {-195, "You lost", "-195"}, {0, "A draw", "0"},
                        {-2147483647 - 1, "You lost", "-2147483648"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(ResultMoment::HeadlineFor(c.net), c.headline) << c.net;
    EXPECT_EQ(ResultMoment::SignedAmount(c.net), c.amount) << c.net;
  }
}

TEST(ResultMomentTest, ConfettiFallsForAWinOnlyAndStops) {
  ScratchEngine engine;
  GameObject& card = engine.CreateObject("Card");
  ResultMoment& moment = AddResultMoment(engine, card, -100);
  moment.playsWinSound = false;
  engine.Tick(kFrame);
  moment.Show(-40);
  engine.Tick(kFrame);
  EXPECT_FALSE(moment.confetti->falling());
  moment.Show(40);
  engine.Tick(kFrame);
  EXPECT_TRUE(moment.confetti->falling());
  for (int i = 0; i < static_cast<int>(Confetti::kSeconds * 60) + 2; ++i) engine.Tick(kFrame);
  EXPECT_FALSE(moment.confetti->falling());
}

}  // namespace
}  // namespace khela
