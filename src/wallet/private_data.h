#pragma once
// PrivateData: the device's copy of the signed-in player's balance and its label. One
// instance survives scene loads; a duplicate brought by a reloaded scene removes itself.
// Assigning Coin shows the value and keeps it, nothing more: callers that change coins
// go through the server's wallet operations themselves.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class CanvasGroup;
class Text;

class PrivateData : public Component {
 public:
  // The surviving instance of an engine, or null.
  static PrivateData* Instance(Engine& engine);

  Ref<CanvasGroup> canvas;
  Ref<Text> CoinText;

  int32_t Coin() const { return InternelCoin; }
  void SetCoin(int32_t value);
  // Where the balance is shown (the label's transform); null without a label.
  Transform* CoinLocation() const;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(int index);

  int32_t InternelCoin = 0;
  int sceneHandle_ = 0;
  bool duplicate_ = false;
};

}  // namespace khela
