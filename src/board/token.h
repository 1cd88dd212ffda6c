#pragma once
// Token: one playing piece. Owns its progress along its colour's path, runs its state
// machine, animates itself every physics step (gliding out of its home slot, hopping
// forward square by square, walking back home when captured), registers on the square it
// lands on and captures opponents there, and reports taps on itself. It never decides
// whose turn it is or what a throw means.
#include <memory>
#include <optional>

#include "board/object_template.h"
#include "board/token_waypoints.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace khela {

class Animator;
class Collider2D;
class Physics2D;
class AudioClip;
class GameObject;
class Square;
class SpriteRenderer;

class Token : public Component {
 public:
  enum class TokenType : int32_t { Blue = 0, Red = 1, Green = 2, Yellow = 3 };
  enum class TokenPlayer : int32_t { Human = 0, Computer = 1 };
  enum class TokenState : int32_t { Locked = 0, Unlocking = 1, Idle = 2, MovingForward = 3, ReturningHome = 4, Finish = 5 };

  using OnStateChanged = Event<TokenState, TokenState>;
  using OnTokenSelected = Event<GameObject*>;

  static constexpr float DISTANCE_TOLERANT = 0.01f;

  OnStateChanged onStateChanged;
  OnTokenSelected onTokenSelected;
  TokenType type = TokenType::Blue;
  std::shared_ptr<const AudioClip> jumpAudioClip;
  std::shared_ptr<const AudioClip> captureAudioClip;  // played when this token is captured
  ObjectTemplate tokenTrailTemplate;
  float moveForwardSpeed = 2.0f;
  float moveScaleFactor = 0.3f;
  float returnSpeed = 8.0f;
  GameObject* indicatorGO = nullptr;
  SpriteRenderer* m_renderer = nullptr;

  // --- set-up ---
  void SetupWaypoints(const TokenWaypoints::Path& waypoints, Transform* homeBase);

  // --- reads ---
  TokenType Type() const { return type; }
  TokenState State() const { return state; }
  int CurrentWaypointIndex() const { return waypoints ? waypoints->CurrentWaypointIndex() : 0; }
  // The square of the current waypoint; null while the token's target is its home slot.
  Square* CurrentSquare() const;
  const TokenWaypoints* Waypoints() const { return waypoints ? &*waypoints : nullptr; }
  TokenWaypoints* Waypoints() { return waypoints ? &*waypoints : nullptr; }
  bool SelectionMode() const { return selectionMode; }
  void SetSelectionMode(bool value);
  TokenPlayer Player() const { return player; }
  void SetPlayer(TokenPlayer p) { player = p; }

  // --- squares along the token's own path ---
  Square* GetNextSquare(int offset) const;
  Square* GetPreviousSquare(int offset) const;
  Square* GetPreviousSquareFrom(int fromIdx) const;

  // --- moves ---
  bool IsValidMove(int count) const;
  bool MoveToken(int count);
  // Accepted only along the state table; anything else is ignored without an event.
  void SetState(TokenState newState);
  void Lock() { SetState(TokenState::Locked); }
  void Unlock() { SetState(TokenState::Unlocking); }
  void StartMoving() { SetState(TokenState::MovingForward); }
  bool IsAnimating() const { return state != TokenState::Locked && state != TokenState::Idle; }
  // Raises onTokenSelected, but only in selection mode (used to replay a remote tap).
  void SelectToken();
  // Captured: walks back along its path to its home slot.
  void ReturnToHome();

  // --- steps of the animation, public for the board's tests ---
  void AsignToCurrentSquare();
  void RemoveFromCurrentSquare();
  void StopMoving();
  void LeaveTrail();
  float MoveTowardsNextWaypoint(float speed);
  float MoveToStartingPoint(float speed);
  void ScaleBaseOnDistance(float distance);

  // Side length of the box that probes a tap, in world units.
  static constexpr float kTapBox = 0.4f;
  // The collider a tap at `world` lands on: of those the probe box touches, the one whose
  // centre is nearest the tap (tokens crowded on one square overlap the box; the one
  // under the finger wins), the first made among equals. Null when it touches none.
  static Collider2D* TapTarget(const Physics2D& physics, Vec2 world);

 protected:
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  Square* SquareAt(int index) const;
  void DetectTap();
  float StepDelta() const;

  std::optional<TokenWaypoints> waypoints;
  bool selectionMode = false;
  TokenState state = TokenState::Locked;
  TokenPlayer player = TokenPlayer::Human;
};

const char* TokenTypeName(Token::TokenType type);
const char* TokenStateName(Token::TokenState state);

}  // namespace khela
