#pragma once
// HouseAdPlayer: draws one house ad full screen on its own top canvas and runs its
// countdown on the engine's clock. A short animated creative (a backdrop, a headline,
// a line of text, a pulsing badge and a shrinking progress bar) plays for the ad's
// length; the countdown label says how long is left. An interstitial shows "Skip" once
// its skip delay has passed; a rewarded ad can be closed early (it then counts as
// skipped) and completes when it has played to its end.
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/services/ad_service.h"

namespace khela {

class Button;
class GameObject;
class ImageWidget;
class Text;

struct HouseAd {
  std::string unit;
  bool rewarded = false;
  std::string title;
  std::string text;
  Color color = Color::RGB8(0x1f, 0x6f, 0x5c);
  double length = 0;     // seconds
  double skipAfter = 0;  // seconds; the skip button shows from then on
  bool testMode = false;
};

class HouseAdPlayer : public Component {
 public:
  // Builds the overlay under this object and starts playing. `ended` runs once, when
  // the ad has played to its end (Completed) or was skipped or closed (Skipped).
  void Play(HouseAd ad, std::function<void(AdShowCompletion)> ended);
  bool playing() const { return playing_; }
  double elapsed() const { return elapsed_; }
  // The whole seconds left, rounded up, as the countdown shows them.
  int secondsLeft() const;
  // The player's press of the skip or close button.
  void Skip();

 protected:
  void OnUpdate() override;

 private:
  void Build();
  void Refresh();
  void End(AdShowCompletion how);

  HouseAd ad_;
  std::function<void(AdShowCompletion)> ended_;
  bool playing_ = false;
  double elapsed_ = 0;
  GameObject* root_ = nullptr;
  Text* title_ = nullptr;
  Text* line_ = nullptr;
  Text* countdown_ = nullptr;
  Text* skipText_ = nullptr;
  Button* skip_ = nullptr;
  ImageWidget* backdrop_ = nullptr;
  ImageWidget* badge_ = nullptr;
  ImageWidget* progress_ = nullptr;
};

}  // namespace khela
