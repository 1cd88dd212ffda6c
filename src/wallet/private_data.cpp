/*
 * Keeps a coin balance beside the label that displays it, and lets the two differ for a while. A
 * write reaches the number at once but the label only when no hold is active; ending the hold
 * copies the number back to the label. OnCreate decides which instance fills the engine's slot,
 * and OnDestroy empties the slot only for that instance.
 */
#include "wallet/private_data.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace khela {
namespace {
// The surviving instance, one per engine (each test device has its own).
struct PrivateDataSlot {
  explicit PrivateDataSlot(Engine&) {}
  Ref<PrivateData> instance;
};
}  // namespace

PrivateData* PrivateData::Instance(Engine& engine) { return engine.Get<PrivateDataSlot>().instance.get(); }

void PrivateData::SetCoin(int32_t value) {
  if (CoinText && !held_) CoinText->text = std::to_string(value);
  InternelCoin = value;
}

void PrivateData::HoldLabel(double seconds) {
  held_ = true;
  // Calling this again while held replaces the end time, even with an earlier one.
  heldUntil_ = engine().time().time + seconds;
}

void PrivateData::ReleaseLabel() {
  if (!held_) return;
  held_ = false;
  if (CoinText) CoinText->text = std::to_string(InternelCoin);
}

void PrivateData::OnUpdate() {
  if (held_ && engine().time().time >= heldUntil_) ReleaseLabel();
}

Transform* PrivateData::CoinLocation() const { return CoinText ? &CoinText->transform() : nullptr; }

void PrivateData::OnCreate() {
  gameObject().KeepAcrossScenes();
  Ref<PrivateData>& slot = engine().Get<PrivateDataSlot>().instance;
  // A second instance leaves the slot alone and sets duplicate_, so OnEnable subscribes nothing
  // for it.
  if (PrivateData* first = slot.get(); first && first != this) {
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  slot = this;
}

void PrivateData::OnEnable() {
  // Handle 0 stands for no subscription, so enabling twice adds one handler and OnDestroy can
  // repeat OnDisable.
  if (duplicate_ || sceneHandle_) return;
  sceneHandle_ = engine().sceneLoaded.Add([this](int index) { OnSceneLoaded(index); });
}

void PrivateData::OnDisable() {
  if (!sceneHandle_) return;
  engine().sceneLoaded.Remove(sceneHandle_);
  sceneHandle_ = 0;
}

void PrivateData::OnDestroy() {
  OnDisable();
  Ref<PrivateData>& slot = engine().Get<PrivateDataSlot>().instance;
  if (slot.get() == this) slot = nullptr;
}

void PrivateData::OnSceneLoaded(int index) {
  ReleaseLabel();
  if (index != 0 && canvas) canvas->alpha = 1;
}

}  // namespace khela
