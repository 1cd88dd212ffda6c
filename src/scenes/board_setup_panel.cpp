/*
 * Lets the player choose the count and colour for a local board match and starts it.
 * BuildBoardSetupPanel makes the chips and leaves the panel hidden, Open records the kind of
 * opponent and shows it, and Play stores the choice and changes scene. The toggles hold the real
 * choice; playerCount_ and colour_ are copies that ReadToggles refreshes.
 */
#include "scenes/board_setup_panel.h"

#include <string>

#include "match/game_master.h"
#include "match/player_count_radio_group.h"
#include "match/tokens_radio_group.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "scenes/board_scene.h"
#include "scenes/board_theme.h"
#include "scenes/choice_chip.h"
#include "scenes/dismiss_control.h"
#include "scenes/ui_kit.h"

namespace khela {

void BoardSetup::OnStart() {
  // Each widget raises its event for the toggle switched off as well as the one switched
  // on, so the choice is read from the toggles themselves.
  if (counts) counts->onPlayerCountSelected.Add([this](int) { ReadToggles(); });
  if (colours) colours->onTokenTypeSelected.Add([this](Token::TokenType) { ReadToggles(); });
  // The chips take their starting state without raising an event, so this first read brings the
  // fields in line with them.
  ReadToggles();
}

void BoardSetup::ReadToggles() {
  // Only the four-player chip is asked, so neither chip being on counts as two players. Without
  // the widget or that toggle, the last count stays.
  if (counts && counts->fourPlayerToggle) playerCount_ = counts->fourPlayerToggle->isOn() ? 4 : 2;
  if (!colours) return;
  const std::pair<Toggle*, Token::TokenType> pairs[] = {{colours->blueToggle, Token::TokenType::Blue},
                                                        {colours->redToggle, Token::TokenType::Red},
                                                        {colours->greenToggle, Token::TokenType::Green},
                                                        {colours->yellowToggle, Token::TokenType::Yellow}};
  // With no colour on, colour_ keeps its value. If two are on together, the later in the list
  // wins: Blue and Green give Green.
  for (auto [toggle, type] : pairs)
    if (toggle && toggle->isOn()) colour_ = type;
}

// Count and colour are not reset here, so reopening the panel shows the earlier choice.
void BoardSetup::Open(bool againstComputer) {
  againstComputer_ = againstComputer;
  if (title) title->text = againstComputer ? kComputerTitle : kDeviceTitle;
  gameObject().SetActive(true);
}

void BoardSetup::Close() { gameObject().SetActive(false); }

void BoardSetup::Play() {
  // Reading again here means the match does not depend on a change event having reached this
  // component first.
  ReadToggles();
  // The settings must be stored before the scene loads, because the board starts its match from
  // what GameMaster holds.
  GameMaster::Ensure(engine()).SetLocalMatch(playerCount_, colour_, againstComputer_);
  engine().LoadScene(kBoardSceneIndex);
}

BoardSetup& BuildBoardSetupPanel(Engine& e, GameObject& canvas) {
  using namespace ui_kit;
  using board_theme::kColours;
  // A layer over the whole menu (its scrim dims it); Escape closes it like the X.
  Layer& layer = Overlay(e, canvas, "BoardSetup");
  GameObject& panel = layer.gameObject();
  GameObject& card = Card(e, panel, "Card", {0, 0}, {960, 1000}, {0.5f, 0.5f});
  // BoardSetup sits on the layer's own object, so SetActive in Open and Close switches the scrim
  // and the card together.
  BoardSetup& setup = panel.AddComponent<BoardSetup>();
  layer.closesOnEscape = true;
  // One line beside the X, set smaller where the words are long (Bangla's are).
  setup.title = &Title(e, card, "SetupTitle", BoardSetup::kComputerTitle, {-30, -90}, {680, 100});
  setup.title->wrap = false;
  setup.title->shrinkToFit = true;

  Label(e, card, "PlayersLabel", "Players", theme::kTypeHeading, {0, -210}, {900, 70}, theme::kInkMuted);
  ToggleGroup& countGroup = e.CreateObject("PlayerCountGroup", card).AddComponent<ToggleGroup>();
  PlayerCountRadioGroup& counts = countGroup.gameObject().AddComponent<PlayerCountRadioGroup>();
  counts.twoPlayerToggle = &Chip(e, card, "TwoPlayers", "2", {-170, -300}, {300, 132}, countGroup, true);
  counts.fourPlayerToggle = &Chip(e, card, "FourPlayers", "4", {170, -300}, {300, 132}, countGroup, false);
  setup.counts = &counts;

  Label(e, card, "ColourLabel", "Your colour", theme::kTypeHeading, {0, -440}, {900, 70}, theme::kInkMuted);
  ToggleGroup& colourGroup = e.CreateObject("ColourGroup", card).AddComponent<ToggleGroup>();
  TokensRadioGroup& colours = colourGroup.gameObject().AddComponent<TokensRadioGroup>();
  // This order must match Token::TokenType: k picks the caption, the tone in kColours and the
  // toggle wired up below.
  const char* names[4] = {"Blue", "Red", "Green", "Yellow"};
  Toggle* toggles[4];
  for (int k = 0; k < 4; ++k) {
    // Two columns and two rows: k = 2 lands at (-220, -680), which puts Green under Blue.
    const Vec2 at{k % 2 == 0 ? -220.0f : 220.0f, k < 2 ? -530.0f : -680.0f};
    // Only k = 0 starts on, in agreement with colour_'s default of Blue.
    toggles[k] = &Chip(e, card, (std::string(names[k]) + "Colour").c_str(), names[k], at, {420, 132}, colourGroup,
                       k == 0, kColours[k]);
  }
  colours.blueToggle = toggles[0];
  colours.redToggle = toggles[1];
  colours.greenToggle = toggles[2];
  colours.yellowToggle = toggles[3];
  setup.colours = &colours;

  Button& play = ButtonWith(e, card, "BoardSetupPlay", "Play", {0, -860}, [&setup] { setup.Play(); }, {600, 132});
  SetDefaultButton(card, play);
  // The panel's one way out: the X in the corner, which Escape and Back match.
  DismissControl(e, card, "BoardSetupBack", [&setup] { setup.Close(); }, &layer);
  panel.SetActive(false);
  return setup;
}

}  // namespace khela
