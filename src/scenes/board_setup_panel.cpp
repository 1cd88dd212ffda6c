/*
 * Drives the set-up card through open, choose, then play or close. The toggles hold the live
 * choice, and the change events, the start and Play all go through one routine that copies it into
 * the component's fields. Whether the match is against the computer comes from Open instead. Play
 * stores all three values in GameMaster before asking for the board scene, because that scene
 * starts its match from them.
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
#include "scenes/ui_kit.h"

namespace khela {

void BoardSetup::OnStart() {
  // Each widget raises its event for the toggle switched off as well as the one switched
  // on, so the choice is read from the toggles themselves.
  if (counts) counts->onPlayerCountSelected.Add([this](int) { ReadToggles(); });
  if (colours) colours->onTokenTypeSelected.Add([this](Token::TokenType) { ReadToggles(); });
  // The toggles got their first state without notifying, so no event has reported it; this call
  // picks it up.
  ReadToggles();
}

void BoardSetup::ReadToggles() {
  // Only the four-player toggle is asked: off means 2, even if neither toggle is on.
  if (counts && counts->fourPlayerToggle) playerCount_ = counts->fourPlayerToggle->isOn() ? 4 : 2;
  if (!colours) return;
  const std::pair<Toggle*, Token::TokenType> pairs[] = {{colours->blueToggle, Token::TokenType::Blue},
                                                        {colours->redToggle, Token::TokenType::Red},
                                                        {colours->greenToggle, Token::TokenType::Green},
                                                        {colours->yellowToggle, Token::TokenType::Yellow}};
  // With no toggle on, colour_ keeps its earlier value. With two on, the later in the list wins:
  // Blue and Green together give Green.
  for (auto [toggle, type] : pairs)
    if (toggle && toggle->isOn()) colour_ = type;
}

// Leaves the toggles alone, so a reopened panel still shows the last choice of players and colour.
void BoardSetup::Open(bool againstComputer) {
  againstComputer_ = againstComputer;
  if (title) title->text = againstComputer ? kComputerTitle : kDeviceTitle;
  gameObject().SetActive(true);
}

void BoardSetup::Close() { gameObject().SetActive(false); }

void BoardSetup::Play() {
  // Reads once more so that the match gets what the toggles show at this moment.
  ReadToggles();
  GameMaster::Ensure(engine()).SetLocalMatch(playerCount_, colour_, againstComputer_);
  engine().LoadScene(kBoardSceneIndex);
}

namespace {

// Makes one option of a group: a coloured toggle with a caption stretched over it. Positions count
// from the parent's top centre, so a negative y goes down.
Toggle& Choice(Engine& e, GameObject& parent, const char* name, const char* caption, Vec2 pos, Vec2 size, Color fill,
               ToggleGroup& group, bool on) {
  GameObject& o = e.CreateObject(name, parent);
  RectTransform::Of(o).Place({0.5f, 1}, pos, size);
  Toggle& t = o.AddComponent<Toggle>();
  t.colors.normal = fill;
  t.checkColor = Color::White().WithAlpha(0.35f);  // the chosen one lightens; its label stays readable
  t.SetGroup(&group);
  t.SetIsOnWithoutNotify(on);
  GameObject& label = e.CreateObject("Text", o);
  RectTransform::Of(label).Stretch();
  Text& text = label.AddComponent<Text>(caption, board_theme::kBodyFont);
  text.color = Color::White();
  text.bold = true;
  // The caption covers the whole toggle, so it must let presses through to it.
  text.raycastTarget = false;
  return t;
}

}  // namespace

BoardSetup& BuildBoardSetupPanel(Engine& e, GameObject& canvas) {
  using namespace ui_kit;
  using board_theme::kColours;
  // A layer over the whole menu (its scrim dims it); Escape closes it like Back.
  Layer& layer = Overlay(e, canvas, "BoardSetup");
  GameObject& panel = layer.gameObject();
  GameObject& card = Card(e, panel, "Card", {0, 0}, {960, 1000}, {0.5f, 0.5f});
  BoardSetup& setup = panel.AddComponent<BoardSetup>();
  layer.closesOnEscape = true;
  // The callback keeps a reference to setup, which sits on the layer's own object and so lives as
  // long as it.
  layer.onEscape = [&setup] { setup.Close(); };
  setup.title = &Label(e, card, "SetupTitle", BoardSetup::kComputerTitle, board_theme::kTitleFont * 0.75f, {0, -60},
                       {900, 100});
  setup.title->bold = true;

  Label(e, card, "PlayersLabel", "Players", board_theme::kBodyFont, {0, -200}, {900, 70});
  // The toggles are children of the card, not of this object; they belong to the group only
  // through SetGroup.
  ToggleGroup& countGroup = e.CreateObject("PlayerCountGroup", card).AddComponent<ToggleGroup>();
  PlayerCountRadioGroup& counts = countGroup.gameObject().AddComponent<PlayerCountRadioGroup>();
  // Two players starts on, matching the default of playerCount_.
  counts.twoPlayerToggle = &Choice(e, card, "TwoPlayers", "2", {-150, -290}, {240, 110}, board_theme::kInk, countGroup, true);
  counts.fourPlayerToggle = &Choice(e, card, "FourPlayers", "4", {150, -290}, {240, 110}, board_theme::kInk, countGroup, false);
  setup.counts = &counts;

  Label(e, card, "ColourLabel", "Your colour", board_theme::kBodyFont, {0, -450}, {900, 70});
  ToggleGroup& colourGroup = e.CreateObject("ColourGroup", card).AddComponent<ToggleGroup>();
  TokensRadioGroup& colours = colourGroup.gameObject().AddComponent<TokensRadioGroup>();
  const char* names[4] = {"Blue", "Red", "Green", "Yellow"};
  Toggle* toggles[4];
  // The centres fall at x = -330, -110, 110 and 330, and a width of 200 leaves gaps of 20. Only
  // Blue starts on, matching the default of colour_.
  for (int k = 0; k < 4; ++k)
    toggles[k] = &Choice(e, card, (std::string(names[k]) + "Colour").c_str(), names[k],
                         {-330 + 220.0f * static_cast<float>(k), -540}, {200, 110}, kColours[k], colourGroup, k == 0);
  // These indices must follow the order of names and of kColours: Blue, Red, Green, Yellow.
  colours.blueToggle = toggles[0];
  colours.redToggle = toggles[1];
  colours.greenToggle = toggles[2];
  colours.yellowToggle = toggles[3];
  setup.colours = &colours;

  ButtonWith(e, card, "BoardSetupPlay", "Play", {0, -720}, [&setup] { setup.Play(); }, {600, 120});
  ButtonWith(e, card, "BoardSetupBack", "Back", {0, -860}, [&setup] { setup.Close(); }, {600, 110}, ButtonKind::Quiet);
  panel.SetActive(false);
  return setup;
}

}  // namespace khela
