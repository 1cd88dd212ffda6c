/*
 * Checks two prize wheels on an engine that is stepped by hand, so animations run on fixed frames
 * and not on the wall clock. Spinner and Fortune each build a small scene around one wheel
 * component, and the tests then tick it through its turn. The AdSpinner tests end with a spin
 * against the test server, where the label, the resting sector and the stored balance must agree.
 * The FortuneWheelManager tests follow the coins from the cost to the prize, which is looked up by
 * rest angle.
 */
#include "accounts/accounts_fixture.h"
#include "ads/ad_spinner.h"
#include "ads/fortune_wheel_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "server/ads/ad_service.h"

namespace khela {
namespace {

// Steps whole frames of 1/60 s. Adding 0.5 rounds to the nearest frame, so a product just under a
// whole number does not lose one: 1.05 s gives 63 frames.
void RunFor(Engine& e, double seconds) {
  int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) e.Tick(1.0 / 60.0);
}

// Holds one sector text per prize, because the tests read the prize of sector i from
// ListArrray[i].
struct Spinner {
  explicit Spinner(Engine& e) {
    GameObject& root = e.CreateObject("Wheel");
    root.AddComponent<Canvas>();
    label = &e.CreateObject("Coin", root).AddComponent<Text>();
    spinner = &root.AddComponent<AdSpinner>();
    spinner->data.Coin = label;
    spinner->data.prize = {5, 10, 2, 20, 1, 15, 3, 50};
    spinner->data.animationCurves = {AnimationCurve::EaseInOut(0, 0, 1, 1), AnimationCurve::Linear(0, 0, 1, 1)};
    for (int i = 0; i < 8; ++i) spinner->ListArrray.push_back(&e.CreateObject("Sector" + std::to_string(i), root).AddComponent<Text>());
  }
  AdSpinner* spinner;
  Text* label;
};

TEST(AdSpinnerTest, TargetAngleIsWholeTurnsPlusSectorsOfIntegerWidth) {
  struct Case { int turns, sector, sectors; float angle; };
  // The sector width is an integer division: seven sectors are 51 degrees wide, so {1, 6, 7} gives
  // 360 + 6 * 51 = 666. Eight divide evenly, and {2, 3, 8} gives 720 + 3 * 45 = 855.
  const Case cases[] = {{2, 3, 8, 855}, {1, 0, 8, 360}, {3, 7, 8, 1395}, {1, 6, 7, 666}, {2, 1, 7, 771}};
  for (const Case& c : cases)
    EXPECT_EQ(AdSpinner::TargetAngle(c.turns, c.sector, c.sectors), c.angle) << c.turns << " " << c.sector << " " << c.sectors;
}

TEST(AdSpinnerTest, RestsExactlyAtTheTargetAfterTSecondsWithTheLabel) {
  Engine e;
  Spinner s(e);
  e.Tick(1.0 / 60.0);
  EXPECT_EQ(s.spinner->ListArrray[3]->text, "20");
  // The target is absolute, whatever the start. 135 already points the same way as 855 (855 -
  // 720), so that case shows the full angle is reached and not just an equivalent one.
  for (float start : {0.f, 135.f, -40.f}) {
    s.spinner->transform().SetLocalRotation(start);
    s.spinner->StartRoutine(s.spinner->OtherSpinTheWheel(2, AdSpinner::TargetAngle(2, 3, 8), 20));
    int stops = 0;
    int handle = s.spinner->OnSpinStop.Add([&] { ++stops; });
    RunFor(e, 1.0);
    EXPECT_NE(s.spinner->transform().localRotation(), 855.f);
    EXPECT_NE(s.label->text, "Coin:20");
    RunFor(e, 1.05);
    EXPECT_EQ(s.spinner->transform().localRotation(), 855.f) << "from " << start;
    EXPECT_EQ(s.label->text, "Coin:20");
    EXPECT_EQ(stops, 1);
    // The callback captures this pass's stops by reference, so it has to go before the next one.
    // Clearing the label keeps the old Coin:20 out of the next mid-spin check.
    s.spinner->OnSpinStop.Remove(handle);
    s.label->text.clear();
  }
}

class ServerWheelTest : public AccountsTest {
 protected:
  ServerWheelTest() { ads::InstallAdService(server.core()); }
};

TEST_F(ServerWheelTest, SpinPaysExactlyTheLabelsPrizeAndASecondSpinIsRefused) {
  std::string id = MakeEmailPlayer("a@b.com");
  Device d(server, DeviceDir("A"));
  d.Await(d.connection->SignInWithEmail("a@b.com", "secret123"));
  d.save().SetString("PlayerID", id);
  Spinner s(*d.engine);
  s.spinner->data.prize = {1, 1, 1, 1, 1, 1, 1, 1};  // replaced by the server's list
  s.spinner->Status = &d.engine->CreateObject("Status").AddComponent<Text>();
  // The local list ends in 1, so a 50 in the last sector shows that the server's list has arrived.
  ASSERT_TRUE(d.RunUntil([&] { return s.spinner->ListArrray[7]->text == "50"; }));
  EXPECT_EQ(s.spinner->Status->text, "Spins left: 1");
  s.spinner->Spin();
  ASSERT_TRUE(d.RunUntil([&] { return !s.spinner->spinning(); }, 400));
  std::string label = s.label->text;
  ASSERT_EQ(label.rfind("Coin:", 0), 0u);
  int prize = std::stoi(label.substr(5));
  EXPECT_EQ(server.OperatorGet("users/" + id + "/CoinData"), 50 + prize);
  float rest = s.spinner->transform().localRotation();
  // Turns the rest angle back into a sector: 855 leaves 135, and 135 / 45 + 0.5 = 3.5 is cut to 3.
  // The modulo brings an angle just short of a full turn back to sector 0.
  int sector = static_cast<int>(std::fmod(rest, 360.f) / 45.f + 0.5f) % 8;
  EXPECT_EQ(std::stoi(s.spinner->ListArrray[sector]->text), prize);

  s.spinner->Spin();
  ASSERT_TRUE(d.RunUntil([&] { return !s.spinner->spinning(); }));
  EXPECT_EQ(s.spinner->transform().localRotation(), rest);
  EXPECT_EQ(server.OperatorGet("users/" + id + "/CoinData"), 50 + prize);
  // The refusal counts down to the server's next free spin on the engine's clock.
  // It says why, then when the free spin comes.
  ASSERT_TRUE(d.RunUntil([&] { return s.spinner->Status->text.rfind("No spin left: next free spin in ", 0) == 0; }))
      << s.spinner->Status->text;
  ASSERT_TRUE(s.spinner->countingDown());
  const std::string first = s.spinner->Status->text;
  for (int i = 0; i < 150; ++i) d.engine->Tick(1.0 / 60.0);  // 2.5 s
  const std::string later = s.spinner->Status->text;
  auto seconds = [](const std::string& t) {
    const std::string clock = t.substr(t.size() - 8);  // hh:mm:ss
    return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
  };
  // Rounding up lets 2.5 s show as either step: 10.7 s to 8.2 s reads 11 then 9, while 10.2 s to
  // 7.7 s reads 11 then 8.
  const int gone = seconds(first) - seconds(later);  // whole seconds shown, rounded up
  EXPECT_TRUE(gone == 2 || gone == 3) << first << " then " << later;
}

TEST(AdSpinnerTest, TheWaitForTheFreeSpinReadsAsAClockRoundedUpToTheSecond) {
  struct Case { std::int64_t ms; const char* shown; };
  // Hours do not wrap at 24, and a wait that is already past is held at zero.
  const Case cases[] = {{0, "00:00:00"},          {1, "00:00:01"},          {59'001, "00:01:00"},
                        {3'600'000, "01:00:00"},  {86'399'500, "24:00:00"}, {18'753'000, "05:12:33"},
                        {-5, "00:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(AdSpinner::Countdown(c.ms), c.shown) << c.ms;
}

struct Fortune {
  explicit Fortune(Engine& e, int coins) {
    GameObject& root = e.CreateObject("Fortune");
    root.AddComponent<Canvas>();
    GameObject& buttonObject = e.CreateObject("TurnButton", root);
    image = &buttonObject.AddComponent<ImageWidget>();
    button = &buttonObject.AddComponent<Button>();
    circle = &e.CreateObject("Circle", root).transform();
    delta = &e.CreateObject("CoinsDeltaText", root).AddComponent<Text>();
    current = &e.CreateObject("CurrentCoinsText", root).AddComponent<Text>();
    // The wheel is added and wired while its object is inactive, so it becomes active only with
    // its coins and references set.
    root.SetActive(false);
    wheel = &root.AddComponent<FortuneWheelManager>();
    wheel->CurrentCoinsAmount = coins;
    wheel->TurnButton = button;
    wheel->Circle = circle;
    wheel->CoinsDeltaText = delta;
    wheel->CurrentCoinsText = current;
    root.SetActive(true);
  }
  FortuneWheelManager* wheel;
  Button* button;
  ImageWidget* image;
  Transform* circle;
  Text* delta;
  Text* current;
};

TEST(FortuneWheelTest, BelowTheCostNothingTurnsAndTheButtonIsHalfTransparent) {
  Engine e;
  Fortune f(e, 299);
  e.Tick(1.0 / 60.0);
  EXPECT_EQ(f.current->text, "299");
  // Calls the wheel directly, not through the button, so the wheel itself has to refuse.
  f.wheel->TurnWheel();
  e.Tick(1.0 / 60.0);
  EXPECT_FALSE(f.wheel->isStarted());
  EXPECT_EQ(f.wheel->CurrentCoinsAmount, 299);
  EXPECT_FALSE(f.button->interactable);
  EXPECT_EQ(f.image->color.a, 0.5f);
}

TEST(FortuneWheelTest, ExactlyTheCostTurnsOnceCountsDownToZeroThenUpByThePrize) {
  Engine e;
  Fortune f(e, 300);
  e.Tick(1.0 / 60.0);
  EXPECT_TRUE(f.button->interactable);
  EXPECT_EQ(f.image->color.a, 1.f);
  f.wheel->TurnWheel();
  EXPECT_EQ(f.delta->text, "-300");
  RunFor(e, 0.6);
  EXPECT_EQ(f.current->text, "0");
  EXPECT_TRUE(f.wheel->isStarted());
  EXPECT_FALSE(f.button->interactable);
  EXPECT_EQ(f.image->color.a, 0.5f);
  RunFor(e, 3.5);
  ASSERT_FALSE(f.wheel->isStarted());
  float rest = f.wheel->startAngle();
  EXPECT_GT(rest, -360.f);
  EXPECT_LE(rest, 0.f);
  // startAngle is expected within one turn, as the prize lookup needs, while the circle is held to
  // the unreduced finalAngle.
  EXPECT_EQ(f.circle->localRotation(), f.wheel->finalAngle());
  int award = FortuneWheelManager::AwardForRestAngle(static_cast<int>(rest));
  EXPECT_GT(award, 0);
  EXPECT_EQ(f.delta->text, "+" + std::to_string(award));
  RunFor(e, 0.6);
  EXPECT_EQ(f.wheel->CurrentCoinsAmount, award);
  EXPECT_EQ(f.current->text, std::to_string(award));
  RunFor(e, 1.0);
  EXPECT_FALSE(f.delta->gameObject().activeSelf());
}

TEST(FortuneWheelTest, PrizeTableByRestAngle) {
  struct Case { int key, coins; };
  // The paying keys are the twelve multiples of 30 from -330 to 0. The lookup is exact: -45 falls
  // between sectors and 30 has the wrong sign, so both give 0.
  const Case cases[] = {{-30, 100}, {-60, 300}, {-90, 700}, {-120, 100}, {-150, 200}, {-180, 900}, {-210, 100},
                        {-240, 300}, {-270, 500}, {-300, 100}, {-330, 200}, {0, 1000}, {-45, 0}, {30, 0}};
  for (const Case& c : cases) EXPECT_EQ(FortuneWheelManager::AwardForRestAngle(c.key), c.coins) << c.key;
  // The 360 sector's final angle -2160 rests at key 0.
  EXPECT_EQ(static_cast<int>(std::fmod(-2160.f, 360.f)), 0);
}

TEST(FortuneWheelTest, EveryTurnEndsOnASectorAndTheCounterKeepsTheBooks) {
  Engine e;
  Fortune f(e, 3000);
  e.Tick(1.0 / 60.0);
  std::set<int> keys;
  int expected = 3000;
  // The smallest prize is 100, so a turn loses at most 200 and 3000 coins last at least 14 turns,
  // enough to expect more than three different sectors.
  for (int i = 0; i < 40 && f.wheel->CurrentCoinsAmount >= 300; ++i) {
    f.wheel->TurnWheel();
    expected -= 300;
    RunFor(e, 4.2);
    int key = static_cast<int>(f.wheel->startAngle());
    keys.insert(key);
    expected += FortuneWheelManager::AwardForRestAngle(key);
    EXPECT_GT(FortuneWheelManager::AwardForRestAngle(key), 0) << key;
    EXPECT_EQ(f.wheel->CurrentCoinsAmount, expected);
  }
  EXPECT_GT(keys.size(), 3u);
}

}  // namespace
}  // namespace khela
