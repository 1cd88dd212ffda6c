#pragma once
// The player plates beside the yards: for each colour in the match a plate in the band
// above or below its yard holding the player's avatar, name, balance (the signed-in
// player's own) and the colour's die slot. The plate of the colour whose turn it is
// glows, pulsing on the engine clock, and says "Tap to roll" while this device's player
// may throw. The plate itself is world art (it turns with the camera); its words are
// interface labels kept over it every frame, and take no taps.
#include <string>

#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class DiceManager;
class Engine;
class GameObject;
class IconWidget;
class SpriteRenderer;
class Text;
class TokenManager;
class TurnManager;

namespace board_plates {

// Where a colour's plate, avatar, words and die sit (world units, camera unturned): the
// band above the board for Red and Green, below it for Blue and Yellow, at the yard's side.
Vec2 PlateCentre(Token::TokenType colour);
Vec2 AvatarCentre(Token::TokenType colour);
Vec2 WordsCentre(Token::TokenType colour);
Vec2 DieCentre(Token::TokenType colour);
// How much further from the board a plate sits when it shows below it.
Vec2 LowerShift(Token::TokenType colour, bool cameraTurned);
inline constexpr Vec2 kPlateSize{7.44f, 2.42f};
inline constexpr float kAvatar = 1.55f;
inline constexpr float kWordsWidth = 2.8f;
inline constexpr float kLowerBandExtra = 1.2f;

}  // namespace board_plates

class PlayerPlate : public Component {
 public:
  static constexpr const char* kTapToRoll = "Tap to roll";
  static constexpr const char* kYou = "You";
  static constexpr const char* kOpponent = "Opponent";
  static constexpr const char* kComputer = "Computer";
  static constexpr double kPulsePeriod = 1.1;

  Token::TokenType colour = Token::TokenType::Blue;
  TurnManager* turns = nullptr;
  DiceManager* dice = nullptr;
  TokenManager* tokens = nullptr;
  GameObject* art = nullptr;       // the world plate (shown while the colour plays)
  SpriteRenderer* glow = nullptr;  // the turn's outline
  GameObject* words = nullptr;     // the interface labels' group
  Text* name = nullptr;
  Text* detail = nullptr;
  Text* tap = nullptr;
  IconWidget* coin = nullptr;
  IconWidget* person = nullptr;
  SpriteRenderer* picture = nullptr;  // the signed-in player's own picture, when kept on this device

  // Who plays the colour, as the plate names them: the signed-in player's name or "You"
  // for this device's own player, "Opponent" for the other device's, "Computer", or the
  // colour's name when several people share this device.
  std::string Who() const;
  // Whether this device's player may throw the colour's die now.
  bool InvitesThrow() const;
  // Whether the colour's turn it is (the plate glows).
  bool HasTurn() const;

 protected:
  void OnLateUpdate() override;

 private:
  bool Mine() const;
  bool Plays() const;
};

// Builds the four plates (hidden until their colour plays): the art under a world object
// "PlayerPlates", painted from `order` upwards, the words under `canvas`.
void BuildPlayerPlates(Engine& engine, GameObject& canvas, TurnManager& turns, DiceManager& dice,
                       TokenManager& tokens, int order);

}  // namespace khela
