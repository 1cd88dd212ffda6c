/*
 * Finds objects by name, checks their state and feeds pointer and key input to the engine,
 * reporting failures as readable sentences. Lookups and checks pass no frame; what needs frames is
 * a small state machine whose Before queues input and whose After looks at the effect of the tick
 * between them. Run drives such an action on the driver's own frame time, and the synchronous
 * calls further down are thin wrappers that build one and run it. Clicks go through Aim first, so
 * the press is queued after the target has proved reachable.
 */
#include "platform/automation/driver.h"

#include <cstdio>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace khela {
namespace {

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// %g drops trailing zeros, so a point prints as (640, 360.5).
std::string Point(Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", p.x, p.y);
  return buf;
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

// Depth first, parents before children: the object itself wins over a descendant of the same name,
// and an earlier child's whole subtree is searched before the next child.
GameObject* FindInTree(GameObject& o, std::string_view name) {
  if (o.name() == name) return &o;
  for (Transform* c : o.transform().children())
    if (GameObject* f = FindInTree(c->gameObject(), name)) return f;
  return nullptr;
}

// The highest inactive object on the way up, for "its parent ... is inactive".
const GameObject* InactiveAncestor(const GameObject& o) {
  // Overwritten at each inactive step of the climb, so the last one kept is the topmost. With A
  // off, B on and C off in A/B/C, asking about C gives A. The object itself counts too; null means
  // that it and its ancestors are all switched on.
  const GameObject* found = nullptr;
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) found = &t->gameObject();
  return found;
}

std::string WhyInactive(std::string_view target, const GameObject& o) {
  const GameObject* off = InactiveAncestor(o);
  std::string s = Quote(target) + " is inactive";
  // An ancestor is named when it is the one to blame; if the object itself is the highest inactive
  // one, the first half of the sentence says enough.
  if (off && off != &o) s += " (" + Quote(Driver::PathOf(*off)) + " is hidden)";
  return s;
}

}  // namespace

Driver::Driver(Engine& engine, double frameSeconds) : engine_(engine), dt_(frameSeconds) {}

std::string Driver::PathOf(const GameObject& object) {
  std::string path = object.name();
  // Climbs from the parent to the root, putting each name in front: "Send" becomes "Form/Send",
  // then "Panel/Form/Send".
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

GameObject* Driver::Find(std::string_view target) const {
  if (GameObject* o = engine_.Find(target)) return o;  // active objects first
  size_t slash = target.find('/');
  // Without a slash the position is npos and substr keeps the whole target. "Panel/Form/Send"
  // gives the head "Panel" and leaves "Form/Send" to be looked up below it.
  std::string_view head = target.substr(0, slash);
  for (GameObject* root : engine_.RootObjects()) {
    if (slash == std::string_view::npos) {
      if (GameObject* f = FindInTree(*root, head)) return f;
      continue;
    }
    // A path starts at any object named by its first part.
    std::vector<GameObject*> stack{root};
    // Visits the whole tree under this root. An object that has the right name but lacks the rest
    // of the path does not end the search, so a second "Panel" elsewhere can still match. The
    // stack takes the last child first, so among several matches the order differs from the plain
    // name search above.
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (o->name() == head)
        if (Transform* t = o->transform().Find(target.substr(slash + 1))) return &t->gameObject();
      for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
  }
  return nullptr;
}

std::optional<std::string> Driver::ReadText(std::string_view target) const {
  GameObject* o = Find(target);
  // A missing object and one without text both give nullopt; CheckText looks the object up itself
  // first to tell the two apart.
  if (!o) return std::nullopt;
  if (auto* t = o->GetComponent<Text>()) return t->text;
  if (auto* f = o->GetComponent<InputField>()) return f->text();
  if (auto* t = o->GetComponentInChildren<Text>()) return t->text;
  return std::nullopt;
}

DriveResult Driver::CheckText(std::string_view target, TextMatch match, std::string_view expected) const {
  GameObject* o = Find(target);
  if (!o) return DriveResult::Fail("no object " + Quote(target));
  std::optional<std::string> text = ReadText(target);
  if (!text) return DriveResult::Fail(Quote(target) + " has no text");
  std::string seen = Quote(target) + " shows " + Quote(*text);
  // Hidden text fails even when it matches, since a player could not see it. The message still
  // quotes the text, which shows whether visibility is the sole problem.
  if (!o->activeInHierarchy()) return DriveResult::Fail(WhyInactive(target, *o) + "; it holds " + Quote(*text));
  bool ok = match == TextMatch::Equals ? *text == expected : text->find(expected) != std::string::npos;
  // The message is filled in on success as well as on failure; a timed-out wait appends it as the
  // last thing seen.
  return {ok, seen};
}

DriveResult Driver::CheckActive(std::string_view target, bool active) const {
  GameObject* o = Find(target);
  // A missing object counts as inactive: expecting it inactive passes, expecting it active fails.
  if (!o) return {!active, "no object " + Quote(target)};
  bool is = o->activeInHierarchy();
  return {is == active, is ? Quote(target) + " is active" : WhyInactive(target, *o)};
}

DriveResult Driver::CheckScene(int index) const {
  const SceneInfo& s = engine_.activeScene();
  return {s.index == index, "the scene is " + std::to_string(s.index) + (s.name.empty() ? "" : " (" + Quote(s.name) + ")")};
}

// The checks run from the object outwards (it exists, it is active, it can be used, it is on
// screen, nothing covers it) and the first that fails gives the reason. Both out pointers may be
// null and are written on success alone.
DriveResult Driver::Aim(std::string_view target, Vec2* screenPoint, Selectable** selectable) const {
  GameObject* o = Find(target);
  if (!o) return DriveResult::Fail("no object " + Quote(target));
  if (!o->activeInHierarchy()) return DriveResult::Fail(WhyInactive(target, *o));
  Selectable* s = o->GetComponent<Selectable>();
  if (!s) return DriveResult::Fail(Quote(target) + " is not a button, toggle, slider or input field");
  if (!s->enabled()) return DriveResult::Fail(Quote(target) + " is disabled");
  if (!s->interactable) return DriveResult::Fail(Quote(target) + " is not interactable");
  if (!CanvasGroup::On(*o).interactable)
    return DriveResult::Fail(Quote(target) + " is not interactable (a canvas group above it is not)");
  Canvas* canvas = s->canvas();
  if (!canvas) return DriveResult::Fail(Quote(target) + " is not on a canvas");
  // Layout must be current before the centre is read, or the press could aim at where the widget
  // was before the latest change.
  canvas->RebuildLayout();
  Vec2 p = s->rectTransform().ScreenCenter();
  Vec2 screen = engine_.screenSize();
  // The edges count as on screen: on a 1280 wide screen x = 1280 passes and 1281 fails.
  if (p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
    return DriveResult::Fail(Quote(target) + " is off screen, at " + Point(p));
  EventSystem::Hit hit = engine_.Get<EventSystem>().Raycast(p);
  if (!hit)
    return DriveResult::Fail(Quote(target) + " does not take the pointer at " + Point(p) +
                             " (a canvas group above it does not block raycasts)");
  // Compares the selectable that would handle the press, not the widget under the point. If
  // another one would take it, the message names the widget hit, or its layer when the hit has no
  // widget.
  if (hit.handler != s)
    return DriveResult::Fail(Quote(target) + " is covered by " +
                             Quote(PathOf(hit.widget ? hit.widget->gameObject() : hit.layer->gameObject())));
  if (screenPoint) *screenPoint = p;
  if (selectable) *selectable = s;
  return DriveResult::Ok();
}

Vec2 Driver::WorldToScreen(Vec2 world) const {
  // With a main camera the point goes through it; otherwise a view built from the screen size
  // alone does the conversion.
  if (Camera* cam = engine_.mainCamera()) return cam->WorldToScreen(world);
  View v{engine_.screenSize(), nullptr};
  return v.WorldToScreen(world);
}

// Looser than Aim: the object needs no selectable and may be covered or off screen. `out` must not
// be null, and is left untouched on failure.
DriveResult Driver::ScreenPointOf(std::string_view target, Vec2* out) const {
  GameObject* o = Find(target);
  if (!o) return DriveResult::Fail("no object " + Quote(target));
  if (!o->activeInHierarchy()) return DriveResult::Fail(WhyInactive(target, *o));
  // A rectangle without a canvas is treated like a world object and placed by its transform.
  if (auto* r = o->GetComponent<RectTransform>(); r && r->canvas()) {
    r->canvas()->RebuildLayout();
    *out = r->ScreenCenter();
  } else {
    *out = WorldToScreen(o->transform().position());
  }
  return DriveResult::Ok();
}

DriveResult Driver::Type(std::string_view target, std::string_view text) {
  GameObject* o = Find(target);
  // Asked before Aim so that a button gets this message rather than passing as a usable
  // selectable; the cast below relies on it. A missing or inactive target falls through, because
  // Aim words those failures.
  if (o && o->activeInHierarchy() && !o->GetComponent<InputField>())
    return DriveResult::Fail(Quote(target) + " is not an input field");
  Selectable* s = nullptr;
  if (DriveResult aim = Aim(target, nullptr, &s); !aim) return aim;
  auto* field = static_cast<InputField*>(s);
  field->ActivateInputField();
  // Activation may not take hold, and typing without the focus is reported rather than attempted.
  if (!field->isFocused()) return DriveResult::Fail(Quote(target) + " did not take the focus");
  if (!field->text().empty()) field->SetText("");  // as if the old text were selected and typed over
  field->Type(text);
  field->DeactivateInputField();
  return DriveResult::Ok();
}

// ---------------------------------------------------------------- actions

namespace {

// Press in one frame, release in the next, at a point found when the action starts.
class PointerAction : public Action {
 public:
  // Phases: 0 not started, 1 press queued, 2 press seen, 3 release queued. A click that works
  // takes two ticks: 0 to 1 before the first, 1 to 2 after it, 2 to 3 before the second, and
  // Released judges it after that one. A failing Start ends the action with no input queued.
  std::optional<DriveResult> Before(Driver& d) override {
    if (phase_ == 0) {
      if (DriveResult r = Start(d); !r) return r;
      d.engine().input().FeedPointerPress(point_);
      phase_ = 1;
    } else if (phase_ == 2) {
      d.engine().input().FeedPointerRelease(point_);
      phase_ = 3;
    }
    return std::nullopt;
  }
  std::optional<DriveResult> After(Driver& d) override {
    if (phase_ == 1) {
      phase_ = 2;
      return Pressed(d);
    }
    if (phase_ == 3) return Released(d);
    return std::nullopt;
  }

 protected:
  virtual DriveResult Start(Driver& d) = 0;
  // No result means carry on to the release. The defaults accept whatever happens, which is what a
  // tap uses; a click overrides both to check its target.
  virtual std::optional<DriveResult> Pressed(Driver&) { return std::nullopt; }
  virtual DriveResult Released(Driver&) { return DriveResult::Ok(); }
  // Set by Start and used for both press and release, so the release does not follow a target that
  // moves in between.
  Vec2 point_;

 private:
  int phase_ = 0;
};

class ClickAction : public PointerAction {
 public:
  explicit ClickAction(std::string target) : target_(std::move(target)) {}

 protected:
  DriveResult Start(Driver& d) override {
    Selectable* s = nullptr;
    DriveResult r = d.Aim(target_, &point_, &s);
    // Kept as a Ref because the frames that follow may destroy the selectable; Released tells that
    // case by the Ref being empty.
    target = s;
    return r;
  }
  std::optional<DriveResult> Pressed(Driver& d) override {
    Selectable* got = d.engine().Get<EventSystem>().pressed();
    // The first test matters when the target is gone and nothing is pressed: two nulls would
    // otherwise compare equal and pass.
    if (target && got == target.get()) return std::nullopt;
    return DriveResult::Fail("the press at " + Point(point_) + " did not reach " + Quote(target_) +
                             (got ? "; it went to " + Quote(Driver::PathOf(got->gameObject())) : ""));
  }
  DriveResult Released(Driver& d) override {
    EventSystem& es = d.engine().Get<EventSystem>();
    // The frame number ties the click to this release; an older click on the same target does not
    // count. This needs After to be called before the next tick.
    if (target && es.lastClicked() == target.get() && es.lastClickFrame() == d.engine().time().frameCount)
      return DriveResult::Ok();
    // A click whose handler loaded another scene has destroyed its button by now: the
    // press went to the target (checked above), and only the pressed selectable can
    // take this frame's click.
    if (!target && es.lastClickFrame() == d.engine().time().frameCount) return DriveResult::Ok();
    return DriveResult::Fail("released at " + Point(point_) + " but " + Quote(target_) + " took no click");
  }

 public:
  Ref<Selectable> target;

 private:
  std::string target_;
};

class ToggleAction : public Action {
 public:
  // target_ is declared before click_, so it is already filled when click_ copies it. Swapping the
  // two members would break this.
  ToggleAction(std::string target, bool on) : target_(std::move(target)), on_(on), click_(target_) {}
  std::optional<DriveResult> Before(Driver& d) override {
    if (!started_) {
      started_ = true;
      GameObject* o = d.Find(target_);
      Toggle* t = o ? o->GetComponent<Toggle>() : nullptr;
      if (o && !t) return DriveResult::Fail(Quote(target_) + " is not a toggle");
      // Already in the wanted state: done without a frame or a click, which would flip it the
      // wrong way. A missing or inactive toggle goes on to the click, whose Aim gives the reason.
      if (t && o->activeInHierarchy() && t->isOn() == on_) return DriveResult::Ok();
    }
    return click_.Before(d);
  }
  std::optional<DriveResult> After(Driver& d) override {
    std::optional<DriveResult> r = click_.After(d);
    // Passes on both "not finished yet" and a failed click; the state is compared only after a
    // click that worked.
    if (!r || !*r) return r;
    // The cast gives null for a toggle destroyed by its own click, and that is reported as a
    // failure.
    auto* t = dynamic_cast<Toggle*>(click_.target.get());
    if (t && t->isOn() == on_) return DriveResult::Ok();
    return DriveResult::Fail(Quote(target_) + " stayed " + (on_ ? "off" : "on") + " after the click");
  }

 private:
  std::string target_;
  bool on_;
  bool started_ = false;
  ClickAction click_;
};

class TapAction : public PointerAction {
 public:
  explicit TapAction(Vec2 world) : world_(world) {}
  explicit TapAction(std::string target) : target_(std::move(target)) {}

 protected:
  DriveResult Start(Driver& d) override {
    // An empty name selects the world point form; otherwise the object's position is looked up
    // when the tap starts, not when it is made.
    if (target_.empty()) {
      point_ = d.WorldToScreen(world_);
      return DriveResult::Ok();
    }
    return d.ScreenPointOf(target_, &point_);
  }

 private:
  Vec2 world_;
  std::string target_;
};

class KeyAction : public Action {
 public:
  explicit KeyAction(Key key) : key_(key) {}
  std::optional<DriveResult> Before(Driver& d) override {
    // Ends before the tick, so an unknown key costs no frame.
    if (key_ == Key::Unknown) return DriveResult::Fail("unknown key");
    d.engine().input().FeedKeyDown(key_);
    return std::nullopt;
  }
  std::optional<DriveResult> After(Driver& d) override {
    d.engine().input().FeedKeyUp(key_);  // held for exactly one frame
    return DriveResult::Ok();
  }

 private:
  Key key_;
};

class WaitAction : public Action {
 public:
  explicit WaitAction(double seconds) : seconds_(seconds) {}
  std::optional<DriveResult> Before(Driver& d) override {
    // A negative start means not begun yet. The clock starts at the first Before, so time between
    // making the action and running it does not count.
    if (start_ < 0) start_ = d.engine().unscaledTime();
    // Lets a wait of zero seconds finish without a tick; longer waits normally end in After.
    if (Elapsed(d)) return DriveResult::Ok();
    return std::nullopt;
  }
  std::optional<DriveResult> After(Driver& d) override {
    if (Elapsed(d)) return DriveResult::Ok();
    return std::nullopt;
  }

 private:
  // The epsilon absorbs rounding in the summed frame times. At 1/60 s a frame, a 0.05 s wait is
  // meant to end on the third tick, not slip to a fourth because the sum fell a hair short.
  bool Elapsed(const Driver& d) const { return d.engine().unscaledTime() - start_ + kTimeEpsilon >= seconds_; }
  double seconds_;
  double start_ = -1;
};

class WaitUntilAction : public Action {
 public:
  WaitUntilAction(std::function<DriveResult(const Driver&)> check, double timeout)
      : check_(std::move(check)), timeout_(timeout) {}
  std::optional<DriveResult> Before(Driver& d) override {
    if (start_ < 0) {
      start_ = d.engine().unscaledTime();
      // An immediate look, so a condition that already holds costs no frame. Later calls skip it,
      // as After has looked since the last tick.
      return Look(d);
    }
    return std::nullopt;
  }
  std::optional<DriveResult> After(Driver& d) override { return Look(d); }

 private:
  std::optional<DriveResult> Look(const Driver& d) {
    DriveResult r = check_(d);
    // The condition is tested before the deadline, so one that comes true on the very last frame
    // still passes. A timeout of 0 means a single look.
    if (r) return r;
    if (d.engine().unscaledTime() - start_ + kTimeEpsilon >= timeout_)
      return DriveResult::Fail("timed out after " + Seconds(timeout_) + "; " + r.message);
    return std::nullopt;
  }
  std::function<DriveResult(const Driver&)> check_;
  double timeout_;
  double start_ = -1;
};

}  // namespace

std::unique_ptr<Action> Driver::MakeClick(std::string target) { return std::make_unique<ClickAction>(std::move(target)); }
std::unique_ptr<Action> Driver::MakeToggle(std::string target, bool on) {
  return std::make_unique<ToggleAction>(std::move(target), on);
}
std::unique_ptr<Action> Driver::MakeKey(Key key) { return std::make_unique<KeyAction>(key); }
std::unique_ptr<Action> Driver::MakeTap(Vec2 world) { return std::make_unique<TapAction>(world); }
std::unique_ptr<Action> Driver::MakeTap(std::string target) { return std::make_unique<TapAction>(std::move(target)); }
std::unique_ptr<Action> Driver::MakeWait(double seconds) { return std::make_unique<WaitAction>(seconds); }
std::unique_ptr<Action> Driver::MakeWaitUntil(std::function<DriveResult(const Driver&)> check, double timeout) {
  return std::make_unique<WaitUntilAction>(std::move(check), timeout);
}

// The loop has no limit of its own; it relies on the action returning a result in the end, as a
// wait with a timeout does. A result from Before skips the tick.
DriveResult Driver::Run(Action& action) {
  while (true) {
    if (auto r = action.Before(*this)) return *r;
    engine_.Tick(dt_);
    if (auto r = action.After(*this)) return *r;
  }
}

DriveResult Driver::Click(std::string_view target) { return Run(*MakeClick(std::string(target))); }
DriveResult Driver::SetToggle(std::string_view target, bool on) { return Run(*MakeToggle(std::string(target), on)); }
void Driver::PressKey(Key key) { Run(*MakeKey(key)); }
void Driver::Tap(Vec2 world) { Run(*MakeTap(world)); }
DriveResult Driver::Tap(std::string_view target) { return Run(*MakeTap(std::string(target))); }
void Driver::Wait(double seconds) { Run(*MakeWait(seconds)); }

DriveResult Driver::WaitScene(int index, double timeout) {
  return Run(*MakeWaitUntil([index](const Driver& d) { return d.CheckScene(index); }, timeout));
}

DriveResult Driver::WaitText(std::string_view target, TextMatch match, std::string expected, double timeout) {
  // The closure holds its own copy of the name, since a string_view does not keep its characters
  // alive.
  std::string t(target);
  return Run(*MakeWaitUntil([t, match, expected](const Driver& d) { return d.CheckText(t, match, expected); }, timeout));
}

DriveResult Driver::WaitActive(std::string_view target, bool active, double timeout) {
  std::string t(target);
  return Run(*MakeWaitUntil([t, active](const Driver& d) { return d.CheckActive(t, active); }, timeout));
}

void Driver::Step(int frames) {
  // Zero or a negative count ticks nothing.
  for (int i = 0; i < frames; ++i) engine_.Tick(dt_);
}

}  // namespace khela
