/*
 * Runs one die from tap to reported number. Each frame checks for a tap and for the practice key;
 * a throw accepted by either starts a coroutine that holds the rolling flag for a second and then
 * raises onDiceRolled. The number comes from the local random source, or, in a room whose server
 * throws, from a face delivered while the coroutine waits. The rolling flag is what keeps two
 * throws from overlapping.
 */
#include "match/dice.h"

#include "board/board_input.h"
#include "board/board_turn.h"
#include "board/match_room.h"
#include "board/sound_player.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics2d.h"
#include "platform/media/animator.h"

namespace khela {

void Dice::OnCreate() {
  if (!animator) animator = gameObject().GetComponent<Animator>();
  rolling = false;
  enableUserInteraction = true;
}

void Dice::OnUpdate() {
  if (animator) animator->SetBool("CanTurn", enableUserInteraction);
  Roll();
  RollCheat();
}

// Only the collider that the physics query returns counts, so a tap on another object's collider
// reported at that point is not a tap on the die. Without a main camera there is no hit.
bool Dice::PointerOverThis() const {
  Camera* cam = engine().mainCamera();
  if (!cam) return false;
  const Vec2 p = cam->ScreenToWorld(engine().input().PointerPosition());
  Collider2D* hit = engine().physics().OverlapPoint(p);
  return hit && &hit->gameObject() == &gameObject();
}

void Dice::Roll() {
  if (!enableUserInteraction || rolling || !engine().Get<BoardTurn>().canTurn || !engine().input().PointerPressed())
    return;
  if (!BoardTakesPointer(engine()) || !PointerOverThis()) return;
  PlaySfx(engine(), DiceRolleSFX);
  if (RoomLink& link = engine().Get<RoomLink>(); link.InRoom() && link.room->ServerThrows()) {
    StartRoutine(RollForServer());
    // The refusal may come back after the die has been destroyed; the Ref then yields null and the
    // callback does nothing.
    Ref<Dice> self(this);
    link.room->AskRoll([self] {
      if (Dice* d = self.get()) d->CancelServerRoll();
    });
    return;
  }
  // The upper bound is exclusive, hence the + 1: the default 1 and 6 become Range(1, 7).
  const int d = engine().random().Range(minDiceNumber, maxDiceNumber + 1);
  StartRoutine(RollDice(d));
  onThrowDrawn.Raise(d);
}

Routine Dice::RollForServer() {
  rolling = true;
  awaitingFace_ = true;
  // Zero means that no face has come yet, so the value of an earlier throw must be cleared before
  // waiting.
  serverFace_ = 0;
  if (animator) {
    animator->SetTrigger("RollDice");
    animator->SetInteger("DiceNum", 0);
  }
  // The roll lasts at least the full second: a face that comes after 0.3 s is shown at 1 s, one
  // that comes after 1.4 s on the next frame check. A refusal ends the wait too, but not before
  // the second is over.
  co_await Seconds(kRollSeconds);
  while (awaitingFace_ && serverFace_ == 0) co_await NextFrame();
  rolling = false;
  if (!awaitingFace_) co_return;  // refused: no face, the die may be thrown again
  awaitingFace_ = false;
  const int face = serverFace_;
  if (animator) animator->SetInteger("DiceNum", face);
  if (onDiceRolled.HasListeners()) onDiceRolled.Raise(face);
  co_await NextFrame();
}

void Dice::RollCheat() {
  if (!enableUserInteraction || rolling || !engine().Get<BoardTurn>().canTurn || !engine().input().KeyPressed(Key::L))
    return;
  // A room match never takes the practice six: the opponent must not face a certain throw.
  if (engine().Get<RoomLink>().InRoom()) return;
  if (!BoardTakesKeys(engine()) || !PointerOverThis()) return;
  PlaySfx(engine(), DiceRolleSFX);
  StartRoutine(RollDice(6));
  onThrowDrawn.Raise(6);
}

Routine Dice::RollDice(int i) { return RollRoutine(i); }
Routine Dice::RPCRollCrotoin(int i) { return RollRoutine(i); }

Routine Dice::RollRoutine(int i) {
  // A second throw during a roll is dropped, not queued, and reports nothing.
  if (rolling) {
    co_await NextFrame();
    co_return;
  }
  rolling = true;
  if (animator) {
    animator->SetTrigger("RollDice");
    animator->SetInteger("DiceNum", 0);
  }
  co_await Seconds(kRollSeconds);
  // Cleared before the event is raised, so listeners already see an idle die.
  rolling = false;
  if (animator) animator->SetInteger("DiceNum", i);
  if (onDiceRolled.HasListeners()) onDiceRolled.Raise(i);
  co_await NextFrame();
}

}  // namespace khela
