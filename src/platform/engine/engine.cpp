/*
 * Runs the scene tree and the frame loop. Objects are owned by objects_, while components_,
 * pendingStart_, drawables_ and the routine and timer entries hold plain pointers to components,
 * so destruction has two stages: objects and components are first queued, then ProcessDestroys
 * runs the hooks, purges those pointers and frees the memory. Tick drives the stages in a fixed
 * order and leaves frees and scene loads to its end, when no hook loop is still walking the lists.
 * Hooks and routines may add entries while a list is being walked, so the loops go by index up to
 * a count taken beforehand.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/log/log.h"

namespace khela {

Engine::Engine(EngineOptions options)
    : random_(options.seed),
      platform_(std::make_unique<PlatformHooks>()),
      dataDir_(options.dataDir),
      screen_(options.screenSize) {
  time_.fixedDeltaTime = options.fixedDeltaTime;
}

Engine::~Engine() {
  // The tree goes before the systems, so an OnDestroy hook can still reach a system through Get.
  EndSceneTree();
  systems_.clear();
}

void Engine::EndSceneTree() {
  // Marking the roots is enough, because MarkDestroyed descends into the children.
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform_.parent()) MarkDestroyed(*o);
  ProcessDestroys();
  // Cleanup erases an entry in the same call that destroys its handle, so the entries left here
  // still own their coroutine frame and none is destroyed twice.
  for (auto& e : routines_) e.handle.destroy();
  routines_.clear();
  timers_.clear();
  delayedDestroys_.clear();
  pendingScene_ = -1;
  objects_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  // The sequence number records creation order. DoSceneLoad uses it to tell new objects from kept
  // ones, and Render uses it to break ties.
  obj->seq_ = nextSeq_++;
  GameObject& ref = *obj;
  objects_.push_back(std::move(obj));
  if (parent) ref.transform_.SetParent(parent, false);
  return ref;
}

void Engine::Destroy(GameObject& object) {
  if (!object.destroyed_) MarkDestroyed(object);
}

void Engine::Destroy(GameObject& object, double delay) {
  if (delay <= 0) return Destroy(object);
  // The due time is in game time, so a time scale of 0 holds the countdown. The Ref lets Tick
  // notice an object that went away earlier.
  delayedDestroys_.emplace_back(Ref<GameObject>(object), time_.time + delay);
}

// Sets the flag at once, so the Find methods skip the object from here on, but its components keep
// their own flag clear and still get hooks until ProcessDestroys. Children already marked are
// skipped, which keeps an object from being queued twice.
void Engine::MarkDestroyed(GameObject& object) {
  object.destroyed_ = true;
  destroyQueue_.push_back(&object);
  for (Transform* c : object.transform_.children())
    if (!c->gameObject().destroyed_) MarkDestroyed(c->gameObject());
}

// Leaves destroyed_ unset until ProcessDestroys, which needs it clear to run the hooks. The same
// component may therefore be queued twice; the second entry is skipped there.
void Engine::MarkDestroyed(Component& c) {
  if (c.destroyed_) return;
  componentDestroyQueue_.push_back(&c);
}

void Engine::ProcessDestroys() {
  // Hooks may destroy more: keep going until nothing new is queued.
  std::vector<GameObject*> deadObjects;
  std::vector<Component*> deadComponents;
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queues are emptied into locals so that hooks can append to them without disturbing the
    // loops below; the outer loop then picks up what they added.
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (GameObject* o : objs)
      for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) {
      // A component can be listed both by itself and through its object. Setting the flag before
      // the hooks means each one is handled once, even if a hook destroys it again.
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
      // A component whose object was never active has not had OnCreate, so it gets no OnDestroy
      // either.
      if (c->created_) c->OnDestroy();
      deadComponents.push_back(c);
    }
    deadObjects.insert(deadObjects.end(), objs.begin(), objs.end());
  }
  if (deadComponents.empty() && deadObjects.empty()) return;

  // Nothing is freed yet: routines and timers are marked dead here and dropped by Cleanup while
  // their owner pointers are still valid.
  for (Component* c : deadComponents) {
    StopRoutines(*c);
    CancelTimers(*c);
    c->Kill();
  }
  for (GameObject* o : deadObjects) o->Kill();
  Cleanup();
  physics_.RemoveDestroyed();
  // These lists must be purged before the components are freed, because the tests read destroyed_
  // through the pointers.
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(drawables_, [](Drawable* d) { return dynamic_cast<Component*>(d)->destroyed_; });

  // Components removed from living objects.
  for (Component* c : deadComponents) {
    // Components of a dead object are left in place; they are freed with it below.
    GameObject& o = *c->object_;
    if (!o.destroyed_)
      std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  // Objects: detach each dead subtree from a living parent, then free them.
  for (GameObject* o : deadObjects) {
    // Parent pointers are still valid because objects are freed last. Just the top of a dead
    // subtree needs detaching, since links inside it vanish with it.
    Transform* p = o->transform_.parent();
    if (p && !p->gameObject().destroyed_) p->DetachChild(&o->transform_);
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

GameObject* Engine::FindFirstActive(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

// A path such as "A/B/C" splits into head "A" and rest "B/C". If one active object named "A" has
// no active match for the rest, the next object with that name is tried.
GameObject* Engine::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) return FindFirstActive(nameOrPath);
  std::string_view head = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
  for (auto& o : objects_) {
    if (o->destroyed_ || o->name_ != head || !o->activeInHierarchy()) continue;
    if (Transform* t = o->transform_.Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
  return out;
}

Camera* Engine::mainCamera() const {
  Camera* first = nullptr;
  for (Component* c : components_) {
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    if (auto* cam = dynamic_cast<Camera*>(c)) {
      if (cam->gameObject().CompareTag("MainCamera")) return cam;
      if (!first) first = cam;
    }
  }
  return first;
}

// ---------------------------------------------------------------- components

void Engine::OnComponentAdded(Component& c) {
  components_.push_back(&c);
  if (auto* col = dynamic_cast<Collider2D*>(&c)) physics_.Add(col);
  if (auto* d = dynamic_cast<Drawable*>(&c)) drawables_.push_back(d);
  // During a scene build the hooks wait for DoSceneLoad. On an inactive object they wait too.
  if (!building_ && c.gameObject().activeInHierarchy()) Awaken(c);
}

void Engine::Awaken(Component& c) {
  c.created_ = true;
  c.OnCreate();
  // OnCreate may have destroyed, disabled or deactivated the component, or already enabled it, so
  // everything is checked again; the live_ test prevents a second OnEnable.
  if (!c.destroyed_ && c.enabled_ && !c.live_ && c.gameObject().activeInHierarchy()) Enable(c);
}

void Engine::Enable(Component& c) {
  c.live_ = true;
  c.OnEnable();
  // Toggling a component before its first start queues it more than once; Tick tests started_, so
  // OnStart still runs once.
  if (!c.started_) pendingStart_.push_back(&c);
}

void Engine::Disable(Component& c) {
  c.live_ = false;
  c.OnDisable();
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int index, std::string name, SceneBuilder builder) {
  // Registering an index again replaces the earlier scene. Sorting by index means a name used
  // twice resolves to the lowest index.
  std::erase_if(scenes_, [index](const SceneDef& s) { return s.index == index; });
  scenes_.push_back({index, std::move(name), std::move(builder)});
  std::sort(scenes_.begin(), scenes_.end(), [](const SceneDef& a, const SceneDef& b) { return a.index < b.index; });
}

bool Engine::HasScene(int index) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [index](const SceneDef& s) { return s.index == index; });
}

int Engine::SceneIndexByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s.name == name) return s.index;
  return -1;
}

std::vector<SceneInfo> Engine::Scenes() const {
  std::vector<SceneInfo> out;
  for (auto& s : scenes_) out.push_back({s.index, s.name});
  return out;
}

void Engine::LoadScene(int index) {
  // An unknown scene leaves an earlier pending request in place.
  if (!HasScene(index)) {
    Log::Error("Scene " + std::to_string(index) + " is not registered");
    return;
  }
  pendingScene_ = index;
}

void Engine::LoadScene(std::string_view name) {
  int index = SceneIndexByName(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) + "' is not registered");
    return;
  }
  pendingScene_ = index;
}

void Engine::LoadSceneNow(int index) {
  if (!HasScene(index)) {
    Log::Error("Scene " + std::to_string(index) + " is not registered");
    return;
  }
  DoSceneLoad(index);
}

void Engine::DoSceneLoad(int index) {
  const SceneDef* def = nullptr;
  for (auto& s : scenes_)
    if (s.index == index) def = &s;
  if (!def) return;

  // keep_ is tested on roots alone, so a kept root carries its whole subtree into the next scene.
  for (GameObject* root : RootObjects())
    if (!root->keep_) MarkDestroyed(*root);
  ProcessDestroys();

  // Build the whole scene first, so every reference is set before any OnCreate runs.
  int64_t firstSeq = nextSeq_;
  building_ = true;
  def->build(*this);
  // Cleared before the pass below, so components that an OnCreate adds to active objects are
  // awakened immediately. The created_ test then keeps the pass from awakening them again.
  building_ = false;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->seq_ < firstSeq || o->destroyed_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (!c->created_ && !c->destroyed_) Awaken(*c);
    }
  }
  activeScene_ = {def->index, def->name};
  sceneLoaded.Raise(index);
}

// ---------------------------------------------------------------- routines

int Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return 0;
  if (owner.destroyed_ || !owner.gameObject().activeInHierarchy()) {
    Log::Warning("Routine not started: its object '" + owner.gameObject().name() + "' is inactive");
    return 0;
  }
  int id = nextRoutineId_++;
  Routine::Handle h = routine.Release();
  routines_.push_back({id, &owner, h, time_.frameCount, 0});
  Resume(routines_.back());
  return id;
}

void Engine::Resume(RoutineEntry& entry) {
  // Resuming may start other routines and grow routines_: keep only the index.
  size_t index = static_cast<size_t>(&entry - routines_.data());
  Routine::Handle h = entry.handle;
  h.resume();
  RoutineEntry& e = routines_[index];
  if (h.done()) {
    std::shared_ptr<bool> done = h.promise().done;
    *done = true;
    // Must be set before the loop: resuming a parent can reallocate routines_ and leave e
    // dangling. The handle itself stays until Cleanup.
    e.dead = true;
    // A parent waiting on this routine carries on in the same frame.
    for (size_t i = 0; i < routines_.size(); ++i) {
      RoutineEntry& p = routines_[i];
      if (!p.dead && p.handle.promise().wait.kind == RoutineWait::Kind::Child &&
          p.handle.promise().wait.childDone == done && !p.owner->destroyed_)
        Resume(p);
    }
    return;
  }
  Schedule(e);
}

void Engine::Schedule(RoutineEntry& e) {
  RoutineWait& w = e.handle.promise().wait;
  e.frame = time_.frameCount;
  // At time 2.0 a wait of 0.5 seconds is due at 2.5. Realtime waits use the unscaled clock and so
  // go on while the time scale is 0.
  if (w.kind == RoutineWait::Kind::Seconds) e.resumeAt = (w.realtime ? unscaledTime_ : time_.time) + w.seconds;
  // Here resumeAt holds a phase number. A routine that waits in phase 7 stores 7 and is ready once
  // the next end-of-frame pass makes it 8; if it waits again during that pass it stores 8, and 8 <
  // 8 holds it until the following frame.
  if (w.kind == RoutineWait::Kind::EndOfFrame) e.resumeAt = static_cast<double>(endPhase_);
}

void Engine::RunRoutines(bool endOfFrame) {
  if (endOfFrame) ++endPhase_;
  // Routines started during this pass lie beyond n. They have already run their first stretch
  // inside StartRoutine.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.dead) continue;
    if (e.owner->destroyed_) { e.dead = true; continue; }
    const RoutineWait& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::EndOfFrame:
        ready = endOfFrame && e.resumeAt < static_cast<double>(endPhase_);
        break;
      case RoutineWait::Kind::Seconds:
        // The frame test makes even a wait of zero seconds last until a later frame. The epsilon
        // absorbs rounding: ten additions of 0.1 come out just under 1.0.
        ready = !endOfFrame && time_.frameCount > e.frame &&
                (w.realtime ? unscaledTime_ : time_.time) + kTimeEpsilon >= e.resumeAt;
        break;
      case RoutineWait::Kind::NextFrame:
      case RoutineWait::Kind::None:
        ready = !endOfFrame && time_.frameCount > e.frame;
        break;
      case RoutineWait::Kind::Until:
        ready = !endOfFrame && time_.frameCount > e.frame && w.until();
        break;
      case RoutineWait::Kind::Child:
        // A finished child resumes its parent directly from Resume. This case catches a child that
        // was stopped, whose flag Cleanup sets at the end of the frame.
        ready = !endOfFrame && *w.childDone;
        break;
    }
    if (ready) Resume(routines_[i]);
  }
}

void Engine::StopRoutine(Component& owner, int id) {
  for (auto& e : routines_)
    if (e.id == id && e.owner == &owner) e.dead = true;
}

void Engine::StopRoutines(Component& owner) {
  for (auto& e : routines_)
    if (e.owner == &owner) e.dead = true;
}

// Must not run from inside a routine, since destroying a coroutine that is not suspended is
// undefined behaviour.
void Engine::Cleanup() {
  for (auto& e : routines_)
    if (e.dead) {
      // A routine stopped before it finished counts as done for anything waiting on it.
      *e.handle.promise().done = true;
      e.handle.destroy();
    }
  std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead; });
  std::erase_if(timers_, [](const TimerEntry& t) { return t.dead; });
}

// ---------------------------------------------------------------- timers

void Engine::AddTimer(Component& owner, double delay, double period, bool repeat, std::function<void()> fn) {
  if (owner.destroyed_) return;
  // A negative delay counts as zero. Such a timer fires in the same frame if added before
  // RunTimers, for example from OnUpdate; one added by a timer callback waits for the next pass.
  timers_.push_back({&owner, time_.time + std::max(0.0, delay), period, repeat, std::move(fn)});
}

void Engine::CancelTimers(Component& owner) {
  for (auto& t : timers_)
    if (t.owner == &owner) t.dead = true;
}

bool Engine::HasTimers(const Component& owner) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerEntry& t) { return t.owner == &owner && !t.dead; });
}

void Engine::RunTimers() {
  size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    if (timers_[i].dead) continue;
    if (timers_[i].owner->destroyed_) { timers_[i].dead = true; continue; }
    if (time_.time + kTimeEpsilon < timers_[i].due) continue;
    // The callback may add timers (reallocating timers_): call a copy, then update by index.
    auto fn = timers_[i].fn;
    if (timers_[i].repeat) {
      // A period of zero or less repeats at the frame's own pace.
      double period = timers_[i].period > 0 ? timers_[i].period : time_.deltaTime;
      // Counting from the due time keeps the rhythm: due 1.0 with period 0.5, run at 1.1, is next
      // due at 1.5. Run at 2.2 instead, 1.5 is already past, so the next is 2.7 and the missed
      // calls are dropped.
      timers_[i].due += period;
      if (timers_[i].due + kTimeEpsilon < time_.time) timers_[i].due = time_.time + period;
    } else {
      // The entry is updated before the call, so a one-shot timer no longer counts in HasTimers
      // during its own callback, and a cancel made there is not overwritten.
      timers_[i].dead = true;
    }
    fn();
  }
}

// ---------------------------------------------------------------- frame

void Engine::Tick(double deltaSeconds) {
  if (deltaSeconds < 0) deltaSeconds = 0;
  inFrame_ = true;
  ++time_.frameCount;
  time_.deltaTime = deltaSeconds * time_.timeScale;
  time_.time += time_.deltaTime;
  unscaledTime_ += deltaSeconds;

  input_.Latch();
  dispatcher_.Drain();

  // Taking the list first means a component enabled by an OnStart starts in the next frame. One
  // that is disabled by now is skipped and queued again by Enable.
  auto starts = std::move(pendingStart_);
  pendingStart_.clear();
  for (Component* c : starts)
    if (!c->destroyed_ && c->live_ && !c->started_) {
      c->started_ = true;
      c->OnStart();
    }

  // Fixed steps catch up with game time; at most 8 a frame so a long stall cannot spiral.
  fixedAccumulator_ += time_.deltaTime;
  for (int steps = 0; fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && steps < 8; ++steps) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (!c->destroyed_ && c->started_ && c->live_) c->OnFixedUpdate();
    }
  }
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. A frame of 1.0 runs
  // eight steps and leaves 0.84, which is dropped here.
  if (fixedAccumulator_ > time_.fixedDeltaTime) fixedAccumulator_ = 0;

  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c->destroyed_ && c->started_ && c->live_) c->OnUpdate();
  }

  RunTimers();
  RunRoutines(false);

  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c->destroyed_ && c->started_ && c->live_) c->OnLateUpdate();
  }

  RunRoutines(true);

  for (auto& [ref, due] : delayedDestroys_)
    if (ref && time_.time + kTimeEpsilon >= due) Destroy(*ref);
  // Uses the same test as the loop above, so entries just acted on go, along with those whose
  // object is already gone.
  std::erase_if(delayedDestroys_, [this](const auto& d) { return !d.first || time_.time + kTimeEpsilon >= d.second; });
  ProcessDestroys();
  // ProcessDestroys returns early when nothing died, so finished routines and spent timers need
  // this call of their own.
  Cleanup();

  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before loading, so a LoadScene made by a hook of the new scene is kept for the end
    // of the next frame.
    pendingScene_ = -1;
    DoSceneLoad(index);
  }
  inFrame_ = false;
}

// ---------------------------------------------------------------- drawing

void Engine::Render(DrawList& out) const {
  View view{screen_, mainCamera()};
  if (view.camera) out.clearColor = view.camera->backgroundColor;
  struct Item {
    Drawable* d;
    int layer, order;
    int64_t seq;
  };
  std::vector<Item> items;
  items.reserve(drawables_.size());
  for (Drawable* d : drawables_) {
    auto* c = dynamic_cast<Component*>(d);
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    items.push_back({d, d->DrawLayer(), d->DrawOrder(), c->gameObject().seq_});
  }
  // Drawables on one object compare equal when layer and order match; the stable sort then keeps
  // them in the order they were added.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && (items[i].layer != items[i - 1].layer || items[i].order != items[i - 1].order)) out.Seal();
    items[i].d->Draw(out, view);
  }
}

Vec2 View::WorldToScreen(Vec2 world) const {
  if (camera) return camera->WorldToScreen(world);
  // Without a camera one unit is one pixel, with the origin at the screen centre and y pointing
  // up: on a 1080 by 1920 screen, (100, 200) maps to (640, 760).
  return {screen.x / 2 + world.x, screen.y / 2 - world.y};
}

float View::PixelsPerUnit() const { return camera ? camera->PixelsPerUnit() : 1.0f; }

}  // namespace khela
