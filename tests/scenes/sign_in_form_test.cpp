// The sign-in screens' own behaviour: the password is asked for once (the form's hidden
// copy follows it, so the two-field check still holds), the code panel's resend button
// counts its wait down on the engine's clock, and the menu masks the phone number.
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

constexpr double kFrame = 1.0 / 60.0;

GameObject* Hidden(Engine& engine, const std::string& name) {
  for (RectTransform* r : engine.FindComponents<RectTransform>(true))
    if (r->gameObject().name() == name) return &r->gameObject();
  return nullptr;
}

TEST(SignInFormTest, ThePasswordIsTypedOnceAndItsHiddenCopyFollowsIt) {
  ScratchEngine engine;
  RegisterScenes(engine);
  engine.LoadSceneNow(kSignInSceneIndex);
  engine.Tick(kFrame);
  GameObject* verify = Hidden(engine, "passwordLoginVerifyField");
  ASSERT_NE(verify, nullptr);
  EXPECT_FALSE(verify->activeInHierarchy()) << "no second password field on the sign-in form";
  InputField* password = engine.Find("passwordLoginField")->GetComponent<InputField>();
  for (const char* typed : {"secret123", "", "another one"}) {
    password->SetText(typed);
    EXPECT_EQ(verify->GetComponent<InputField>()->text(), typed);
  }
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
    for (double t = 0; t < seconds - 1e-9; t += kFrame) engine.Tick(kFrame);
  };
  EXPECT_FALSE(resend->interactable);
  EXPECT_EQ(caption->text, "Resend in 30 s");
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
  otp->SetActive(false);
  engine.Tick(kFrame);
  otp->SetActive(true);
  engine.Tick(kFrame);
  EXPECT_FALSE(resend->interactable);
}

TEST(SignInFormTest, ThePhoneNumberIsMaskedButItsEndsShow) {
  struct Case {
    const char* phone;
    const char* shown;
  };
  const Case cases[] = {
      {"01711000000", "017\u2022\u2022\u2022\u2022\u2022000"},
      {"+8801711000999", "+88\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022999"},
      {"০১৭১১০০০০০০", "০১৭\u2022\u2022\u2022\u2022\u2022০০০"},  // typed with Bengali digits
      {"12345", "\u2022\u2022\u202245"},
      {"12", "12"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedPhone(c.phone), c.shown) << c.phone;
}

}  // namespace
}  // namespace khela
