// The sign-in screens' own behaviour: the code panel's resend button
// counts its wait down on the engine's clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/player_id_card.h"
#include "scenes/scenes.h"
#include "scenes/sign_in_resend.h"
#include "scenes/sign_in_scene.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

// Opens the sign-in scene's hidden code panel in a scratch engine and follows its resend button by
// state and caption. Time passes by fixed ticks, so a thirty-second wait costs no real waiting.
constexpr double kFrame = 1.0 / 60.0;

// The true argument takes in inactive objects, which the code panel is until opened. The first
// match is returned, or nullptr.
GameObject* Hidden(Engine& engine, const std::string& name) {
  for (RectTransform* r : engine.FindComponents<RectTransform>(true))
    if (r->gameObject().name() == name) return &r->gameObject();
  return nullptr;
}

TEST(SignInFormTest, ResendWaitsThirtySecondsOnTheEngineClockAndAgainAfterEachPress) {
  ScratchEngine engine;
  RegisterScenes(engine);
  engine.LoadSceneNow(kSignInSceneIndex);
  engine.Tick(kFrame);
  GameObject* otp = Hidden(engine, "OtpPanel");
  ASSERT_NE(otp, nullptr);
  otp->SetActive(true);
  engine.Tick(kFrame);
  Button* resend = engine.Find("ResendOtp")->GetComponent<Button>();
  Text* caption = resend->gameObject().GetComponentInChildren<Text>();
  auto runFor = [&](double seconds) {
    // The small margin keeps rounding in the summed t from adding a frame: 29.5 seconds is 1770
    // ticks.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) engine.Tick(kFrame);
  };
  EXPECT_FALSE(resend->interactable);
  EXPECT_EQ(caption->text, "Resend in 30 s");
  // About half a second is left, which the caption rounds up to 1; the 0.6 seconds after it pass
  // the thirty.
  runFor(29.5);
  EXPECT_FALSE(resend->interactable);
  EXPECT_EQ(caption->text, "Resend in 1 s");
  runFor(0.6);
  EXPECT_TRUE(resend->interactable);
  EXPECT_EQ(caption->text, ResendCountdown::kReady);
  resend->onClick.Raise();
  engine.Tick(kFrame);
  EXPECT_FALSE(resend->interactable) << "a resend starts the wait again";
  EXPECT_EQ(caption->text, "Resend in 30 s");
  // Closing and opening the panel again starts a fresh wait too.
  runFor(31);
  // The wait has run out by now, so a disabled button after reopening proves a restart.
  otp->SetActive(false);
  engine.Tick(kFrame);
  otp->SetActive(true);
  engine.Tick(kFrame);
  EXPECT_FALSE(resend->interactable);
}


}  // namespace
}  // namespace khela
