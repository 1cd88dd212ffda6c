/*
 * Looks up the four colour holders and their dice by tag and name, then keeps at most one die
 * visible through ShowDice. Every die found reports to DiceRolled, which passes the number on
 * together with activeDice. Init shows the holders of the playing colours, but their dice stay
 * hidden until ShowDice.
 */
#include "match/dice_manager.h"

#include <algorithm>
#include <string>

#include "match/dice.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela {

namespace {
// Both tables are indexed by the colour cast to int, so their order must match Token::TokenType.
constexpr const char* kHolderTags[4] = {"BlueDicePlaceHolder", "RedDicePlaceHolder", "GreenDicePlaceHolder",
                                        "YellowDicePlaceHolder"};
constexpr const char* kDiceNames[4] = {"DiceBlue", "DiceRed", "DiceGreen", "DiceYellow"};
}  // namespace

void DiceManager::OnCreate() {
  for (int i = 0; i < 4; ++i) {
    placeHolders[i] = engine().FindWithTag(kHolderTags[i]);
    dices[i] = FindDiceFrom(placeHolders[i], kDiceNames[i]);
    if (dices[i])
      if (Dice* d = dices[i]->GetComponent<Dice>()) d->onDiceRolled.Add([this](int n) { DiceRolled(n); });
  }
  DeactivateAllDice();
}

// Searches direct children only; a missing parent or name gives null, which the callers accept.
GameObject* DiceManager::FindDiceFrom(GameObject* parent, std::string_view diceName) {
  if (!parent) return nullptr;
  for (Transform* c : parent->transform().children())
    if (c->gameObject().name() == diceName) return &c->gameObject();
  return nullptr;
}

void DiceManager::DeactivateAllDice() {
  for (int i = 0; i < 4; ++i) {
    if (placeHolders[i]) placeHolders[i]->SetActive(false);
    if (dices[i]) dices[i]->SetActive(false);
  }
}

void DiceManager::Init(const std::vector<Token::TokenType>& selected) {
  DeactivateAllDice();
  Log::Debug("Dice for " + std::to_string(selected.size()) + " colours");
  for (size_t i = 0; i < std::min<size_t>(selected.size(), 4); ++i)
    if (GameObject* h = placeHolders[static_cast<int>(selected[i])]) h->SetActive(true);
}

void DiceManager::ShowDice(Token::TokenType type) {
  // Hiding comes first so that showing the colour already active leaves its die visible. That hide
  // also resets any roll in progress on it.
  if (GameObject* d = dices[static_cast<int>(activeDice)]) d->SetActive(false);
  if (GameObject* d = dices[static_cast<int>(type)]) d->SetActive(true);
  activeDice = type;
}

Dice* DiceManager::GetCurrentActiveDice() const {
  GameObject* d = dices[static_cast<int>(activeDice)];
  return d ? d->GetComponent<Dice>() : nullptr;
}

void DiceManager::DiceRolled(int diceNum) {
  // The colour is read when the throw ends, so it is that of the die last shown.
  if (onDiceRolled.HasListeners()) onDiceRolled.Raise(diceNum, activeDice);
}

}  // namespace khela
