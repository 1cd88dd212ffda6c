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
  // While held, the label keeps the balance it shows and Coin() alone follows new
  // values, so a prize is not shown before its wheel lands. The hold ends on
  // ReleaseLabel, after `seconds` of engine time, or at the next scene load.
  void HoldLabel(double seconds);
  void ReleaseLabel();
  bool labelHeld() const { return held_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  void OnSceneLoaded(int index);

  int32_t InternelCoin = 0;
  int sceneHandle_ = 0;
  bool duplicate_ = false;
  bool held_ = false;
  double heldUntil_ = 0;
};

}  // namespace khela
