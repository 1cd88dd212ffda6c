#include "wallet/private_data.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace khela {
namespace {
// The surviving instance. Cleared when it is destroyed, so a later engine starts afresh.
Ref<PrivateData> g_instance;
}  // namespace

PrivateData* PrivateData::Instance() { return g_instance.get(); }

void PrivateData::SetCoin(int32_t value) {
  if (CoinText) CoinText->text = std::to_string(value);
  InternelCoin = value;
}

Transform* PrivateData::CoinLocation() const { return CoinText ? &CoinText->transform() : nullptr; }

void PrivateData::OnCreate() {
  gameObject().KeepAcrossScenes();
  if (PrivateData* first = g_instance.get(); first && first != this) {
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  g_instance = this;
}

void PrivateData::OnEnable() {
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
  if (g_instance.get() == this) g_instance = nullptr;
}

void PrivateData::OnSceneLoaded(int index) {
  if (index != 0 && canvas) canvas->alpha = 1;
}

}  // namespace khela
