/*
 * Creates a match's tokens at their home slots, answers questions about them by colour, and merges
 * their separate events into board-wide ones. Init or InitChosen fills the per-colour lists, and
 * Subscribe must follow, since it hooks up only tokens that already exist. After that, a token
 * coming to rest makes the manager check the others before it reports that the animations are
 * done.
 */
#include "board/token_manager.h"

#include <string>

#include "board/home_base_manager.h"
#include "board/waypoint_manager.h"
#include "platform/engine/engine.h"

namespace khela {

namespace {
// GetTokensOfType returns a reference, so the empty answer for an absent colour needs an object
// that outlives the call.
const std::vector<Token*> kNoTokens;
}

// Lists of different lengths or with more than four colours are refused before anything changes.
// With Green as Computer and Red as Human chosen, Green is played by the computer, Blue falls back
// to Human and Red gets no tokens.
void TokenManager::Init(WaypointManager& wm, HomeBaseManager& hbManager, const std::vector<Token::TokenType>& selected,
                        const std::vector<Token::TokenPlayer>& playerTypes) {
  if (selected.size() > 4 || selected.size() != playerTypes.size()) return;
  waypointManager = &wm;
  homeBaseManager = &hbManager;
  tokens.clear();
  // A match is always Blue against Green. Each side plays as the kind chosen for its
  // colour, Human when the colour was not chosen.
  auto kindOf = [&](Token::TokenType t) {
    for (size_t i = 0; i < selected.size(); ++i)
      if (selected[i] == t) return playerTypes[i];
    return Token::TokenPlayer::Human;
  };
  CreateTokens(Token::TokenType::Blue, kindOf(Token::TokenType::Blue));
  CreateTokens(Token::TokenType::Green, kindOf(Token::TokenType::Green));
  Subscribe();
}

// Plays exactly the chosen colours, in the given order, which is also the order of the token
// lists. Fewer than two colours, or a list that fails the other checks, leaves the manager as it
// was.
void TokenManager::InitChosen(WaypointManager& wm, HomeBaseManager& hbManager,
                              const std::vector<Token::TokenType>& selected,
                              const std::vector<Token::TokenPlayer>& playerTypes) {
  if (selected.size() > 4 || selected.size() < 2 || selected.size() != playerTypes.size()) return;
  // A colour may appear once only: lookups stop at the first list of a colour, so the tokens of a
  // second one would never be found.
  for (size_t i = 0; i < selected.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (selected[i] == selected[j]) return;
  waypointManager = &wm;
  homeBaseManager = &hbManager;
  tokens.clear();
  for (size_t i = 0; i < selected.size(); ++i) CreateTokens(selected[i], playerTypes[i]);
  Subscribe();
}

// Also rebuilds the flat list that AnyAnimatingToken scans. The listeners capture this manager, so
// it must stay alive as long as the tokens can raise events.
void TokenManager::Subscribe() {
  tokenComps.clear();
  for (auto& [type, list] : tokens)
    for (Token* t : list) {
      t->onStateChanged.Add([this](Token::TokenState a, Token::TokenState b) { TokenStateChanged(a, b); });
      t->onTokenSelected.Add([this](GameObject* go) { TokenSelected(go); });
      tokenComps.push_back(t);
    }
}

const ObjectTemplate& TokenManager::TemplateFor(Token::TokenType type) const {
  switch (type) {
    case Token::TokenType::Blue: return playerBlueTemplate;
    case Token::TokenType::Red: return playerRedTemplate;
    case Token::TokenType::Green: return playerGreenTemplate;
    case Token::TokenType::Yellow: return playerYellowTemplate;
  }
  return playerBlueTemplate;
}

void TokenManager::CreateTokens(Token::TokenType tokenType, Token::TokenPlayer playerType) {
  if (!waypointManager || !homeBaseManager) return;
  const ObjectTemplate& tmpl = TemplateFor(tokenType);
  const WaypointManager::Path* path = nullptr;
  const HomeBaseManager::Slots* slots = nullptr;
  switch (tokenType) {
    case Token::TokenType::Blue: path = &waypointManager->BlueWaypoints(); slots = &homeBaseManager->BlueHomeBase(); break;
    case Token::TokenType::Red: path = &waypointManager->RedWaypoints(); slots = &homeBaseManager->RedHomeBase(); break;
    case Token::TokenType::Green: path = &waypointManager->GreenWaypoints(); slots = &homeBaseManager->GreenHomeBase(); break;
    case Token::TokenType::Yellow: path = &waypointManager->YellowWaypoints(); slots = &homeBaseManager->YellowHomeBase(); break;
  }
  std::vector<Token*> list(slots->size(), nullptr);
  for (size_t i = 0; i < slots->size(); ++i) {
    Transform* slot = (*slots)[i];
    // Calling an empty template would throw, and a null slot has no position to build at; either
    // leaves a gap in the list.
    if (!tmpl || !slot) continue;
    GameObject& go = tmpl(engine(), slot->position(), 0);
    // Numbered by slot, not by place in the final list: if slot 1 is missing, Token2 ends up at
    // position 1.
    go.SetName(std::string(TokenTypeName(tokenType)) + "Token" + std::to_string(i));
    Token* token = go.GetComponent<Token>();
    if (!token) continue;
    token->SetupWaypoints(*path, slot);
    token->SetPlayer(playerType);
    list[i] = token;
  }
  // Closes the gaps, so readers of the lists need no null checks.
  std::erase(list, nullptr);
  // Added even when no token could be built, so HasType answers true for a colour with an empty
  // list.
  tokens.emplace_back(tokenType, std::move(list));
}

bool TokenManager::HasType(Token::TokenType type) const {
  for (auto& [t, list] : tokens)
    if (t == type) return true;
  return false;
}

const std::vector<Token*>& TokenManager::GetTokensOfType(Token::TokenType type) const {
  for (auto& [t, list] : tokens)
    if (t == type) return list;
  return kNoTokens;
}

std::vector<Token*> TokenManager::GetLockedTokens(Token::TokenType type) const {
  std::vector<Token*> out;
  for (Token* t : GetTokensOfType(type))
    if (t->State() == Token::TokenState::Locked) out.push_back(t);
  return out;
}

// Includes tokens still in motion, among them captured ones on their way home.
std::vector<Token*> TokenManager::GetUnlockedTokens(Token::TokenType type) const {
  std::vector<Token*> out;
  for (Token* t : GetTokensOfType(type))
    if (t->State() != Token::TokenState::Locked && t->State() != Token::TokenState::Finish) out.push_back(t);
  return out;
}

std::vector<Token*> TokenManager::GetMovableTokens(Token::TokenType type, int diceNum) const {
  std::vector<Token*> out;
  for (Token* t : GetTokensOfType(type)) {
    if (t->State() == Token::TokenState::Finish) continue;
    const bool locked = t->State() == Token::TokenState::Locked;
    // A locked token leaves home only on a 6 and is not tested against the path. On a 3, only
    // tokens already out whose path has room for three more steps are returned.
    if ((locked && diceNum == 6) || (!locked && t->IsValidMove(diceNum))) out.push_back(t);
  }
  return out;
}

void TokenManager::SetSelectionModeEnable(Token::TokenType type, bool enable) {
  for (Token* t : GetTokensOfType(type)) t->SetSelectionMode(enable);
}

bool TokenManager::AnyAnimatingToken() const {
  for (Token* t : tokenComps)
    if (t->State() != Token::TokenState::Locked && t->State() != Token::TokenState::Idle) return true;
  return false;
}

void TokenManager::TokenStateChanged(Token::TokenState, Token::TokenState newState) {
  using S = Token::TokenState;
  if (!onTokenAnimationsDone.HasListeners()) return;
  if (newState != S::Locked && newState != S::Idle && newState != S::Finish) return;
  // Holds the event back until the last token settles. When a move ends in a capture, the mover's
  // Idle finds the victim still returning and raises nothing; the victim's Locked then raises it.
  if (AnyAnimatingToken()) return;
  onTokenAnimationsDone.Raise();
}

// One pick ends the choice for the whole colour, so a second token cannot be picked for the same
// throw.
void TokenManager::TokenSelected(GameObject* selectedToken) {
  if (!selectedToken) return;
  if (Token* t = selectedToken->GetComponent<Token>()) SetSelectionModeEnable(t->Type(), false);
}

}  // namespace khela
