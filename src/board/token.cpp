/*
 * Moves one piece through its states and along its path. Calls such as MoveToken only set a
 * destination and a state; OnFixedUpdate then glides the piece to the current waypoint and, on
 * arrival, picks the next waypoint or state. While the piece moves, the current waypoint is the
 * one it is heading for, so it must leave its square before that waypoint changes. Taps run
 * separately in OnUpdate, which raises events and starts no move itself.
 */
#include "board/token.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "board/board_input.h"
#include "board/board_turn.h"
#include "board/match_room.h"
#include "board/sound_player.h"
#include "board/square.h"
#include "board/utils.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics2d.h"
#include "platform/media/animator.h"
#include "platform/media/sprite_renderer.h"
#include "rules/board_rules.h"

namespace khela {

const char* TokenTypeName(Token::TokenType type) {
  switch (type) {
    case Token::TokenType::Blue: return "Blue";
    case Token::TokenType::Red: return "Red";
    case Token::TokenType::Green: return "Green";
    case Token::TokenType::Yellow: return "Yellow";
  }
  return "?";
}

const char* TokenStateName(Token::TokenState state) {
  switch (state) {
    case Token::TokenState::Locked: return "Locked";
    case Token::TokenState::Unlocking: return "Unlocking";
    case Token::TokenState::Idle: return "Idle";
    case Token::TokenState::MovingForward: return "MovingForward";
    case Token::TokenState::ReturningHome: return "ReturningHome";
    case Token::TokenState::Finish: return "Finish";
  }
  return "?";
}

// Until this is called, path queries give null or false and the physics step does nothing. A
// second call discards the earlier progress, since emplace builds a new object.
void Token::SetupWaypoints(const TokenWaypoints::Path& path, Transform* homeBase) { waypoints.emplace(path, homeBase); }

void Token::OnStart() {
  // The second player of a room sees the board turned round; turn the piece with it so
  // it looks upright there.
  if (engine().Get<RoomLink>().LocalActorNumber() == 2) transform().SetLocalRotation(transform().localRotation() + 180);
  engine().Get<BoardTurn>().Add(this);
  m_renderer = gameObject().GetComponent<SpriteRenderer>();
  if (Transform* ind = transform().Find("Indicator")) indicatorGO = &ind->gameObject();
  // Runs after the lookup above, so an indicator found there gets its Idle trigger too.
  SetSelectionMode(false);
}

// BoardTurn keeps raw pointers, so a destroyed token must not stay in its list.
void Token::OnDestroy() { engine().Get<BoardTurn>().Remove(this); }

Square* Token::CurrentSquare() const {
  if (!waypoints) return nullptr;
  Transform* cur = waypoints->CurrentWaypoint();
  if (!cur || cur == waypoints->HomeBase()) return nullptr;
  return cur->gameObject().GetComponent<Square>();
}

void Token::SetSelectionMode(bool value) {
  selectionMode = value;
  if (auto* col = gameObject().GetComponent<BoxCollider2D>()) col->SetEnabled(value);
  if (indicatorGO)
    if (auto* anim = indicatorGO->GetComponent<Animator>()) anim->SetTrigger(value ? "Landed" : "Idle");
}

Square* Token::SquareAt(int index) const {
  if (!waypoints || index < 0 || index >= static_cast<int>(waypoints->Waypoints().size())) return nullptr;
  return waypoints->Waypoints()[index]->gameObject().GetComponent<Square>();
}

Square* Token::GetNextSquare(int offset) const { return SquareAt(std::abs(CurrentWaypointIndex() + offset)); }
Square* Token::GetPreviousSquare(int offset) const { return SquareAt(CurrentWaypointIndex() - offset); }
Square* Token::GetPreviousSquareFrom(int fromIdx) const { return SquareAt(fromIdx - 1); }

bool Token::IsValidMove(int count) const {
  if (!waypoints) return false;
  return rules::FitsPath(waypoints->DestWaypointIndex(), count, static_cast<int>(waypoints->Waypoints().size()));
}

// Call this on an Idle token, the only state from which SetState accepts MovingForward. From index
// 3 with count 2, the destination becomes 5 and the first target is 4.
bool Token::MoveToken(int count) {
  if (!IsValidMove(count)) return false;
  waypoints->SetDestWaypointIndex(waypoints->DestWaypointIndex() + count);
  // Must come before the waypoint advances, because the square to leave is looked up through the
  // current waypoint.
  RemoveFromCurrentSquare();
  waypoints->GoToNextWaypoint();
  SetState(TokenState::MovingForward);
  return true;
}

void Token::SetState(TokenState newState) {
  using S = TokenState;
  bool ok = false;
  switch (state) {
    case S::Locked: ok = newState == S::Unlocking; break;
    case S::Unlocking: ok = newState == S::Idle; break;
    case S::Idle: ok = newState == S::MovingForward || newState == S::ReturningHome; break;
    case S::MovingForward: ok = newState == S::Idle || newState == S::Finish; break;
    case S::ReturningHome: ok = newState == S::Locked; break;
    case S::Finish: ok = false; break;
  }
  if (!ok) return;
  const TokenState old = state;
  // Stored before the event is raised, so a listener that reads State() sees the new state.
  state = newState;
  if (onStateChanged.HasListeners()) onStateChanged.Raise(old, newState);
}

// Unlike DetectTap, this does not raise onLocalTap, so a replayed remote tap is not passed on to
// the room again.
void Token::SelectToken() {
  if (selectionMode && onTokenSelected.HasListeners()) onTokenSelected.Raise(&gameObject());
}

void Token::ReturnToHome() {
  // Only a token at rest on a square can be captured.
  if (state != TokenState::Idle || !waypoints) return;
  SetState(TokenState::ReturningHome);
  PlayAccentSfx(engine(), captureAudioClip);
  RemoveFromCurrentSquare();
  waypoints->GoToPreviousWaypoint();
  // Destination 0 is not the end of the walk: OnFixedUpdate goes one step further, from index 0 to
  // the home slot.
  waypoints->SetDestWaypointIndex(0);
}

void Token::AsignToCurrentSquare() {
  Square* square = CurrentSquare();
  if (!square) return;
  square->AddToken(*this);
  if (square->Safe()) return;
  // Collected first because ReturnToHome takes each victim off this square, which changes the list
  // being looped over.
  std::vector<Token*> victims;
  for (Token* t : square->Tokens())
    if (t->type != type) victims.push_back(t);
  for (Token* t : victims) t->ReturnToHome();
}

void Token::RemoveFromCurrentSquare() {
  if (Square* square = CurrentSquare()) square->RemoveToken(*this);
}

void Token::StopMoving() { SetState(TokenState::Idle); }

void Token::LeaveTrail() {
  if (tokenTrailTemplate) tokenTrailTemplate(engine(), transform().position(), 0);
}

float Token::StepDelta() const { return static_cast<float>(engine().time().fixedDeltaTime * engine().time().timeScale); }

// Returns the distance left after the step. Without a target it returns 0, which a caller reads as
// arrival.
float Token::MoveTowardsNextWaypoint(float speed) {
  Transform* target = waypoints ? waypoints->CurrentWaypoint() : nullptr;
  if (!target) return 0;
  const Vec2 pos = transform().position(), goal = target->position();
  const Vec2 delta = goal - pos;
  const float dist = delta.Length(), maxStep = speed * StepDelta();
  // Snaps to the goal when the step would reach it, so the piece cannot overshoot. With speed 2, a
  // step of 0.02 and distance 1, it moves 0.04 and 0.96 is left.
  transform().SetPosition(dist <= maxStep || dist == 0 ? goal : pos + delta * (maxStep / dist));
  return Vec2::Distance(transform().position(), goal);
}

float Token::MoveToStartingPoint(float speed) {
  Transform* start = waypoints ? waypoints->StartingWaypoint() : nullptr;
  if (!start) return 0;
  // Covers a fraction of the remaining distance, so the glide slows as it nears and
  // DISTANCE_TOLERANT has to end it. With speed 4 and a step of 0.02, t is 0.08 and 92% of the
  // distance remains after each step.
  const float t = Clamp01(speed * StepDelta());
  transform().SetPosition(Vec2::Lerp(transform().position(), start->position(), t));
  return Vec2::Distance(transform().position(), start->position());
}

void Token::ScaleBaseOnDistance(float distance) {
  const float d0 = waypoints ? waypoints->DistFromPrevWaypoint() : 0;
  float s = 1;
  if (d0 > 0) {
    // The scale rises to the midpoint of the hop and falls again. With d0 = 2 and factor 0.3,
    // distance 2 gives 1, distance 1 gives 1.3 and distance 0.5 gives 1.15.
    const float m = std::min(d0 - distance, distance);
    s = moveScaleFactor * (m / (d0 * 0.5f)) + 1;
  }
  transform().SetLocalScale({s, s});
}

void Token::OnFixedUpdate() {
  if (!waypoints) return;
  switch (state) {
    case TokenState::Unlocking: {
      const float d = MoveToStartingPoint(2 * moveForwardSpeed);
      if (d < DISTANCE_TOLERANT) {
        // Must be set before joining, since AsignToCurrentSquare finds the square through the
        // current waypoint.
        waypoints->SetCurrentWaypoint(waypoints->StartingWaypoint());
        AsignToCurrentSquare();
        StopMoving();
      }
      break;
    }
    case TokenState::MovingForward: {
      const float d = MoveTowardsNextWaypoint(moveForwardSpeed);
      // Comes before the landing below, where the square's layout replaces this hop scale with its
      // own.
      ScaleBaseOnDistance(d);
      if (d < DISTANCE_TOLERANT) {
        // Squares passed on the way are not joined, so captures happen only where the move ends.
        if (waypoints->CurrentWaypointIndex() < waypoints->DestWaypointIndex()) {
          waypoints->GoToNextWaypoint();
          LeaveTrail();
        } else {
          AsignToCurrentSquare();
          LeaveTrail();
          StopMoving();
        }
        PlaySfx(engine(), jumpAudioClip);
      }
      break;
    }
    case TokenState::ReturningHome: {
      const float d = MoveTowardsNextWaypoint(returnSpeed);
      if (d < DISTANCE_TOLERANT) {
        // Walks back to index 0, then takes one more step to the home slot, and locks only on
        // arriving there.
        if (waypoints->CurrentWaypointIndex() > waypoints->DestWaypointIndex()) {
          waypoints->GoToPreviousWaypoint();
        } else if (waypoints->CurrentWaypoint() != waypoints->HomeBase()) {
          waypoints->GoToPreviousWaypoint();
        } else {
          SetState(TokenState::Locked);
        }
      }
      break;
    }
    default: break;
  }
}

void Token::OnUpdate() { DetectTap(); }

Collider2D* Token::TapTarget(const Physics2D& physics, Vec2 world) {
  const auto hits = physics.BoxCastAll(world, {kTapBox, kTapBox}, 0, Vec2{}, std::numeric_limits<float>::infinity());
  Collider2D* best = nullptr;
  float bestDist = std::numeric_limits<float>::infinity();
  for (const Hit2D& h : hits) {
    const float d = Vec2::Distance(h.collider->WorldShape().center, world);
    if (d < bestDist) {
      best = h.collider;
      bestDist = d;
    }
  }
  return best;
}

void Token::DetectTap() {
  BoardTurn& turn = engine().Get<BoardTurn>();
  if (!selectionMode || !turn.canTurn || !engine().input().PointerPressed()) return;
  if (!BoardTakesPointer(engine())) return;
  Camera* cam = engine().mainCamera();
  if (!cam) return;
  const Vec2 p = cam->ScreenToWorld(engine().input().PointerPosition());
  const Vec2 box{kTapBox, kTapBox};
  const float unlimited = std::numeric_limits<float>::infinity();
  Collider2D* hit = TapTarget(engine().physics(), p);
  Utils::DrawBoxCast2D(engine(), p, box, 0, Vec2{}, unlimited, hit ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
  // Every token in selection mode probes the same press; only the owner of the nearest collider
  // goes on, so one tap selects one piece even on a crowded square.
  if (hit && &hit->gameObject() == &gameObject() && onTokenSelected.HasListeners()) {
    turn.onLocalTap.Raise(p.x, p.y);
    onTokenSelected.Raise(&gameObject());
  }
}

void Token::OnLateUpdate() {
  if (!m_renderer) return;
  Camera* cam = engine().mainCamera();
  if (!cam) return;
  // Screen y measured up from the bottom edge, so pieces lower on the screen paint later.
  const float upY = engine().screenSize().y - cam->WorldToScreen(transform().position()).y;
  // On a screen 800 high, a piece at y 600 gets -200 and one at y 100 gets -700.
  m_renderer->sortingOrder = -static_cast<int>(std::trunc(upY));
}

}  // namespace khela
