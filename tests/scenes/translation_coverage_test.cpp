// Every text the app's screens and messages show has its Bangla entry. On failure the
// message lists each English text missing from lang/bn.json, ready to be added there.
#include <gtest/gtest.h>

#include "accounts/auth_messages.h"
#include "accounts/phone_auth.h"
#include "accounts/profile_picture.h"
#include "accounts/update_download.h"
#include "wallet/request_results.h"
#include "board/token.h"
#include "wallet/nagad.h"
#include "match/turn_banner.h"
#include "scenes/board_plates.h"
#include "platform/engine/engine.h"
#include "platform/engine/error.h"
#include "platform/services/auth.h"
#include "platform/lang/language.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "scenes/scenes.h"
#include "ads/ad_spinner.h"
#include "scenes/result_card.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

// Every translatable text and placeholder of a freshly built scene, hidden panels too.
void CollectSceneTexts(Engine& engine, std::vector<std::string>& out) {
  for (Text* t : engine.FindComponents<Text>(true))
    if (t->translate) out.push_back(t->text);
  for (InputField* f : engine.FindComponents<InputField>(true)) out.push_back(f->placeholder);
}

TEST(TranslationCoverage, BanglaHasEveryTextTheAppShows) {
  std::vector<std::string> shown;
  std::vector<std::string> scenes;
  {
    ScratchEngine engine;
    RegisterScenes(engine);
    for (const SceneInfo& scene : engine.Scenes()) {
      engine.LoadSceneNow(scene.index);
      size_t before = shown.size();
      CollectSceneTexts(engine, shown);
      if (shown.size() > before) scenes.push_back(scene.name);
    }
  }
  // The sign-in, menu and board scenes at least: a scene that built no texts would
  // make this check pass without looking.
  EXPECT_GE(scenes.size(), 3u);

  // Messages put into labels at run time, made by the code that makes them.
  for (AuthForm form : {AuthForm::Login, AuthForm::Register, AuthForm::Forget})
    for (int code = -1; code <= 64; ++code) shown.push_back(AuthFailureMessage(form, code));
  for (auto type : {Token::TokenType::Blue, Token::TokenType::Red, Token::TokenType::Green, Token::TokenType::Yellow})
    shown.push_back(TokenTypeName(type));
  for (int code : {40, 41, 42, 44, static_cast<int>(AuthError::TooManyRequests), 0})
    shown.push_back(CodeFailureMessage(Error{code, "the server's reason"}));
  for (int thrown : {3, 6}) shown.push_back(TurnBanner::NoMoveNote(Token::TokenType::Green, thrown));
  shown.push_back(TurnBanner::ThreeSixesNote(Token::TokenType::Red));
  for (const char* who : {PlayerPlate::kYou, PlayerPlate::kOpponent, PlayerPlate::kComputer}) shown.push_back(who);
  shown.push_back(CropSizeText(512, 512));
  shown.push_back(UpdateDownload::ProgressLabel(0.5f));
  shown.push_back(UpdateDownload::kUpToDate);
  for (auto kind : {RequestResult::Kind::Deposit, RequestResult::Kind::Withdrawal})
    for (bool accepted : {true, false})
      for (const char* amount : {"500", "invalid"})
        shown.push_back(RequestResultMessage({kind, amount, "09:05 01 May, 2026", accepted}));
  shown.push_back(Nagad::kUsedReference);
  shown.push_back("Next free spin in " + AdSpinner::Countdown(18'753'000));
  shown.push_back("No spin left: next free spin in " + AdSpinner::Countdown(18'753'000));
  for (int32_t net : {70, -70, 0}) shown.push_back(ResultMoment::HeadlineFor(net));
  // The duel's refusals the player reads on the status line (the server's words).
  for (const char* refusal : {"The match has ended", "The wheel is still turning", "Not your turn"})
    shown.push_back(refusal);

  std::vector<std::string> missing = BuiltInTable(LanguageId::Bangla).Missing(shown);
  std::string list;
  for (const auto& m : missing) list += "\n  \"" + m + "\"";
  EXPECT_TRUE(missing.empty()) << "texts without a Bangla entry in lang/bn.json:" << list;
}

}  // namespace
}  // namespace khela
