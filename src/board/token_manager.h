#pragma once
// TokenManager: creates the tokens of a match (Blue, then Green, one per home slot; or
// the colours a player chose for a local match),
// owns them for the life of the board scene, answers which tokens of a colour are
// locked, unlocked or movable, switches their selection mode, and raises
// onTokenAnimationsDone when every token has come to rest.
#include <utility>
#include <vector>

#include "board/object_template.h"
#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class HomeBaseManager;
class WaypointManager;

class TokenManager : public Component {
 public:
  using OnTokenAnimationsDone = Event<>;
  // Colour -> its tokens in home-slot order; iterates in creation order.
  using TokenMap = std::vector<std::pair<Token::TokenType, std::vector<Token*>>>;

  OnTokenAnimationsDone onTokenAnimationsDone;
  ObjectTemplate playerBlueTemplate, playerRedTemplate, playerGreenTemplate, playerYellowTemplate;
  WaypointManager* waypointManager = nullptr;
  HomeBaseManager* homeBaseManager = nullptr;

  void Init(WaypointManager& waypointManager, HomeBaseManager& hbManager, const std::vector<Token::TokenType>& selected,
            const std::vector<Token::TokenPlayer>& playerTypes);
  // A local match set up by the player: exactly the colours of `selected`, in that
  // (turn) order, each played as its entry of `playerTypes`. Refused like Init (more
  // than four colours, uneven arrays), and also for none, one, or a colour twice.
  void InitChosen(WaypointManager& waypointManager, HomeBaseManager& hbManager,
                  const std::vector<Token::TokenType>& selected, const std::vector<Token::TokenPlayer>& playerTypes);
  void CreateTokens(Token::TokenType tokenType, Token::TokenPlayer playerType);

  const TokenMap& Tokens() const { return tokens; }
  const std::vector<Token*>& TokenComps() const { return tokenComps; }
  bool HasType(Token::TokenType type) const;
  // Empty for a colour that was not created.
  const std::vector<Token*>& GetTokensOfType(Token::TokenType type) const;
  std::vector<Token*> GetLockedTokens(Token::TokenType type) const;
  std::vector<Token*> GetUnlockedTokens(Token::TokenType type) const;
  std::vector<Token*> GetMovableTokens(Token::TokenType type, int diceNum) const;
  void EnableSelectionMode(Token::TokenType type) { SetSelectionModeEnable(type, true); }
  void SetSelectionModeEnable(Token::TokenType type, bool enable);
  bool AnyAnimatingToken() const;

  // Listeners put on every token.
  void TokenStateChanged(Token::TokenState lastState, Token::TokenState newState);
  void TokenSelected(GameObject* selectedToken);

 private:
  void Subscribe();
  const ObjectTemplate& TemplateFor(Token::TokenType type) const;

  TokenMap tokens;
  std::vector<Token*> tokenComps;
};

}  // namespace khela
