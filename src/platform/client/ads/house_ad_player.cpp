/*
 * Plays one ad at a time as an overlay of engine objects driven by the frame clock. Play stores
 * the ad and the callback, builds the overlay on first use and shows it. From then on OnUpdate
 * adds frame time to elapsed_, and Refresh sets the countdown, bar, skip button and badge from
 * that one number. End hides the overlay and reports the outcome, reached either by the clock or
 * by Skip.
 */
#include "platform/client/ads/house_ad_player.h"

#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace khela {
namespace {

constexpr double kPi = 3.14159265358979323846;

Text& AddLabel(Engine& engine, GameObject& parent, const char* name, float size, Vec2 position, Vec2 box) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 0.5f}, position, box);
  Text& text = object.AddComponent<Text>("", size);
  text.color = Color::White();
  // Labels let presses through, so the one on the skip button does not take the press meant for
  // the button.
  text.raycastTarget = false;
  return text;
}

}  // namespace

void HouseAdPlayer::Play(HouseAd ad, std::function<void(AdShowCompletion)> ended) {
  ad_ = std::move(ad);
  ended_ = std::move(ended);
  elapsed_ = 0;
  playing_ = true;
  if (!root_) Build();
  root_->SetActive(true);
  title_->text = ad_.testMode ? "Test ad: " + ad_.title : ad_.title;
  line_->text = ad_.text;
  backdrop_->color = ad_.color;
  Refresh();
}

void HouseAdPlayer::Build() {
  Engine& e = engine();
  GameObject& root = e.CreateObject("HouseAd", gameObject());
  root.AddComponent<Canvas>().sortingOrder = 1000;  // above every scene's canvas
  RectTransform::Of(root);
  GameObject& back = e.CreateObject("HouseAdBackdrop", root);
  RectTransform::Of(back).Stretch();
  backdrop_ = &back.AddComponent<ImageWidget>(ad_.color);  // catches every press below the ad

  GameObject& badge = e.CreateObject("HouseAdBadge", root);
  RectTransform::Of(badge).Place({0.5f, 0.5f}, {0, 380}, {360, 360});
  badge_ = &badge.AddComponent<ImageWidget>(Color(1, 1, 1, 0.9f));
  badge_->shape = ImageWidget::Shape::Circle;
  badge_->raycastTarget = false;
  Text& mark = AddLabel(e, badge, "HouseAdMark", 150, {0, 0}, {360, 360});
  mark.text = "K";
  mark.bold = true;
  mark.color = Color::RGB8(0x1d, 0x2b, 0x3a);

  title_ = &AddLabel(e, root, "HouseAdTitle", 96, {0, 60}, {1000, 140});
  title_->bold = true;
  line_ = &AddLabel(e, root, "HouseAdText", 52, {0, -110}, {960, 160});

  GameObject& track = e.CreateObject("HouseAdTrack", root);
  RectTransform::Of(track).Place({0.5f, 0.5f}, {0, -360}, {800, 24});
  track.AddComponent<ImageWidget>(Color(1, 1, 1, 0.3f)).raycastTarget = false;
  GameObject& bar = e.CreateObject("HouseAdProgress", track);
  RectTransform::Of(bar).Stretch();
  progress_ = &bar.AddComponent<ImageWidget>(Color::White());
  progress_->fillMethod = ImageWidget::FillMethod::Horizontal;
  progress_->raycastTarget = false;

  countdown_ = &AddLabel(e, root, "HouseAdCountdown", 56, {0, -460}, {900, 90});

  GameObject& skip = e.CreateObject("HouseAdSkip", root);
  RectTransform::Of(skip).Place({1, 1}, {-170, -110}, {260, 110});
  skip_ = &skip.AddComponent<Button>();
  skip_->colors.normal = Color(0, 0, 0, 0.55f);
  skip_->colors.pressed = Color(0, 0, 0, 0.8f);
  // The handler holds a Ref and tests it, so a press after this player is gone does nothing.
  Ref<HouseAdPlayer> self(this);
  skip_->onClick.Add([self] {
    if (self) self->Skip();
  });
  skipText_ = &AddLabel(e, skip, "HouseAdSkipText", 44, {0, 0}, {260, 110});
  skipText_->bold = true;
  root_ = &root;
}

int HouseAdPlayer::secondsLeft() const {
  double left = ad_.length - elapsed_;
  // The epsilon absorbs rounding in the summed frame times: with 2.7 s left this shows 3, and a
  // hair over 3 shows 3 as well, not 4.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - kTimeEpsilon));
}

void HouseAdPlayer::Refresh() {
  int left = secondsLeft();
  countdown_->text = ad_.rewarded ? "Reward in " + std::to_string(left) + " s" : "Ad ends in " + std::to_string(left) + " s";
  // Shrinks from 1 to 0: 5 s into a 20 s ad it is 0.75. A zero length cannot be divided by, so it
  // gives an empty bar.
  progress_->fillAmount = ad_.length > 0 ? static_cast<float>(1 - elapsed_ / ad_.length) : 0.f;
  if (ad_.rewarded) {
    skip_->gameObject().SetActive(true);
    skipText_->text = "Close";
  } else {
    bool canSkip = elapsed_ + kTimeEpsilon >= ad_.skipAfter;
    skip_->gameObject().SetActive(true);
    skip_->interactable = canSkip;
    double wait = ad_.skipAfter - elapsed_;
    skipText_->text = canSkip ? "Skip" : "Skip in " + std::to_string(static_cast<int>(std::ceil(wait - kTimeEpsilon)));
  }
  // The creative's motion: the badge breathes and sways once a second.
  double phase = std::sin(elapsed_ * 2 * kPi);
  float size = static_cast<float>(360 + 30 * phase);
  RectTransform& badge = RectTransform::Of(badge_->gameObject());
  badge.sizeDelta = {size, size};
  // A full sway from side to side takes two seconds: 40 to the right at 0.5 s, 40 to the left at
  // 1.5 s.
  badge.anchoredPosition = {static_cast<float>(40 * std::sin(elapsed_ * kPi)), 380};
}

void HouseAdPlayer::Skip() {
  if (!playing_) return;
  // Repeats the test Refresh uses for the button, because Skip is public and can be called without
  // a press. A rewarded ad has no delay.
  if (!ad_.rewarded && elapsed_ + kTimeEpsilon < ad_.skipAfter) return;
  End(AdShowCompletion::Skipped);
}

void HouseAdPlayer::OnUpdate() {
  if (!playing_) return;
  elapsed_ += engine().time().deltaTime;
  if (elapsed_ + kTimeEpsilon >= ad_.length) {
    // Clamped so that a long last frame ends on 0 s and an empty bar, not past them.
    elapsed_ = ad_.length;
    Refresh();
    End(AdShowCompletion::Completed);
    return;
  }
  Refresh();
}

// The callback is moved out and playing_ cleared before it runs, so it may call Play for the next
// ad without that ad's own callback being wiped here.
void HouseAdPlayer::End(AdShowCompletion how) {
  playing_ = false;
  if (root_) root_->SetActive(false);
  auto ended = std::move(ended_);
  ended_ = nullptr;
  if (ended) ended(how);
}

}  // namespace khela
