#pragma once
// Engine: the scene tree, the frame loop and the per-engine systems.
//
// One Tick runs, in order: input latch, main-thread queue, fixed steps, starts and
// updates, timers and routines, late updates, end-of-frame routines, deferred destroys,
// then a pending scene load. Time advances only by what Tick is given.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/dispatcher.h"
#include "platform/engine/drawable.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/physics2d.h"
#include "platform/engine/platform_hooks.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace khela {

struct SceneInfo {
  int index = -1;
  std::string name;
};

using SceneBuilder = std::function<void(Engine&)>;

struct EngineOptions {
  uint64_t seed = 5489u;
  double fixedDeltaTime = 0.02;
  Vec2 screenSize{1080, 1920};
  std::string dataDir = ".";
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- objects ---
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  GameObject& CreateObject(std::string name, GameObject& parent) { return CreateObject(std::move(name), &parent.transform()); }
  // Destroys the object and its children at the end of this frame (or after `delay` seconds).
  void Destroy(GameObject& object);
  void Destroy(GameObject& object, double delay);
  // Active, living objects only. A name with "/" is a path: the first active object named
  // by its first part, then children by name.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  std::vector<GameObject*> RootObjects() const;
  size_t ObjectCount() const { return objects_.size(); }

  template <typename T>
  T* FindComponent(bool includeInactive = false) const {
    for (Component* c : components_)
      if (!c->destroyed_ && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (!c->destroyed_ && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // --- scenes ---
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  bool HasScene(int index) const;
  int SceneIndexByName(std::string_view name) const;  // -1 when unknown
  std::vector<SceneInfo> Scenes() const;
  // Loads at the end of the current frame. The last request in a frame wins.
  void LoadScene(int index);
  void LoadScene(std::string_view name);
  // Loads before the first frame (or between frames, from outside any Tick).
  void LoadSceneNow(int index);
  const SceneInfo& activeScene() const { return activeScene_; }
  Event<int> sceneLoaded;  // raised after a scene was built, with its build index

  // --- frame ---
  void Tick(double deltaSeconds);
  const Time& time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  void SetTimeScale(double scale) { time_.timeScale = scale; }
  void SetFixedDeltaTime(double dt) { time_.fixedDeltaTime = dt; }
  bool InFrame() const { return inFrame_; }

  // --- systems ---
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Random& random() { return random_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  Physics2D& physics() { return physics_; }
  const Physics2D& physics() const { return physics_; }
  PlatformHooks& platform() { return *platform_; }
  void SetPlatform(std::unique_ptr<PlatformHooks> hooks) { platform_ = std::move(hooks); }
  const std::string& dataDir() const { return dataDir_; }
  void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }

  Vec2 screenSize() const { return screen_; }
  void SetScreenSize(Vec2 pixels) { screen_ = pixels; }
  // The first enabled camera tagged "MainCamera", else the first enabled camera.
  Camera* mainCamera() const;

  // Paints every active drawable into `out`.
  void Render(DrawList& out) const;

  // A per-engine system of type T (constructed from Engine& on first use), e.g. the
  // interface's pointer routing or the audio mixer. Lives as long as the engine.
  template <typename T>
  T& Get() {
    auto& slot = systems_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

  // Ends the scene tree from outside a frame: every object is destroyed (each component's
  // OnDestroy runs), routines and timers stop and a pending scene load is dropped. The
  // per-engine systems stay until the engine goes, so whoever owns services that
  // components reach calls this while those services still live. The destructor calls it
  // too; a second call finds nothing to end.
  void EndSceneTree();

  // Asks the host loop to stop after this frame.
  void Quit(int exitCode = 0) { quit_ = true; exitCode_ = exitCode; }
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }

  // Registered by components; used by Component.
  int StartRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, int id);
  void StopRoutines(Component& owner);
  void AddTimer(Component& owner, double delay, double period, bool repeat, std::function<void()> fn);
  void CancelTimers(Component& owner);
  bool HasTimers(const Component& owner) const;

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineEntry {
    int id;
    Component* owner;
    Routine::Handle handle;
    int64_t frame;     // frame it suspended in
    double resumeAt;   // for timed waits
    bool dead = false;
  };
  struct TimerEntry {
    Component* owner;
    double due;
    double period;
    bool repeat;
    std::function<void()> fn;
    bool dead = false;
  };
  struct SceneDef {
    int index;
    std::string name;
    SceneBuilder build;
  };

  void OnComponentAdded(Component& c);
  void Awaken(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void MarkDestroyed(GameObject& object);
  void MarkDestroyed(Component& c);
  void ProcessDestroys();
  void DoSceneLoad(int index);
  // Resumes a routine and files it again under what it now waits for.
  void Resume(RoutineEntry& e);
  void Schedule(RoutineEntry& e);
  void RunRoutines(bool endOfFrame);
  void RunTimers();
  void Cleanup();
  GameObject* FindFirstActive(std::string_view name) const;

  Time time_;
  double unscaledTime_ = 0;
  double fixedAccumulator_ = 0;
  Input input_;
  Random random_;
  Dispatcher dispatcher_;
  Physics2D physics_;
  std::unique_ptr<PlatformHooks> platform_;
  std::string dataDir_;
  Vec2 screen_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pendingStart_;
  std::vector<Drawable*> drawables_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::pair<Ref<GameObject>, double>> delayedDestroys_;
  int64_t nextSeq_ = 0;
  bool building_ = false;
  bool inFrame_ = false;

  std::vector<SceneDef> scenes_;
  SceneInfo activeScene_;
  int pendingScene_ = -1;

  std::vector<RoutineEntry> routines_;
  int nextRoutineId_ = 1;
  int64_t endPhase_ = 0;
  std::vector<TimerEntry> timers_;

  std::unordered_map<std::type_index, std::shared_ptr<void>> systems_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace khela
