// khela in a browser: the same engine, scenes and services as the desktop window, with
// the browser owning the frame loop. The page (src/platform/web/page) mounts the kept
// data folder before this runs, hands over its settings through Module.khela, and
// calls back into the exported functions below for the back gesture.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts/connect_services.h"
#include "platform/services/game_services.h"
#include "app/app_session.h"
#include "app/scene_choice.h"
#include "match/game_master.h"
#include "online/match_restore.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/automation/driver.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/lang/language.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_mixer.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_fit.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/web/browser_hooks.h"
#include "scenes/scenes.h"

namespace {

// One setting of the page's Module.khela ("" when unset), a copy the caller frees.
EM_JS(char*, khela_page_setting, (const char* name), {
  var settings = Module['khela'] || {};
  var value = settings[UTF8ToString(name)];
  var text = value === undefined || value === null ? "" : String(value);
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// Tells the page how a script run ended (the browser tests wait for it).
EM_JS(void, khela_page_script_ended, (int code, const char* failure), {
  if (Module['onScriptEnded']) Module['onScriptEnded'](code, UTF8ToString(failure));
});

// Tells the page which kind of text field took the keyboard ("" when none did), and its
// text, so the page's hidden input can open the phone's keyboard and mirror the field.
EM_JS(void, khela_page_field, (const char* kind, const char* text), {
  if (Module['onFieldChanged']) Module['onFieldChanged'](UTF8ToString(kind), UTF8ToString(text));
});

std::string PageSetting(const char* name) {
  char* raw = khela_page_setting(name);
  std::string value(raw);
  free(raw);
  return value;
}

struct WebApp;

// The app around each frame: the script steps, and the page hears when it ends.
class PageHook : public khela::FrameHook {
 public:
  explicit PageHook(WebApp& app) : app_(app) {}
  void BeforeTick(khela::WindowFrame&) override;
  bool AfterFrame(khela::WindowFrame&) override;

 private:
  WebApp& app_;
};

struct WebApp {
  std::unique_ptr<khela::Engine> engine;
  std::unique_ptr<khela::ServiceConnection> services;
  std::unique_ptr<khela::RoomClient> rooms;
  // The script now running; a new one handed over by the page replaces it.
  std::unique_ptr<khela::AppSession> session;
  bool reported = false;
  std::unique_ptr<PageHook> hook;
  std::unique_ptr<khela::WindowLoop> loop;
  bool releaseEscape = false;
  // Keys the page pressed for the phone's keyboard, released in the next frame.
  std::vector<khela::Key> held;
  // What the page was last told about the focused field.
  std::string fieldKind = "";
  std::string fieldText = "";
};

void PageHook::BeforeTick(khela::WindowFrame&) { app_.session->BeforeTick(); }

bool PageHook::AfterFrame(khela::WindowFrame&) {
  bool more = app_.session->AfterTick();
  if (!more && !app_.reported && app_.session->script()) {
    app_.reported = true;
    khela_page_script_ended(app_.session->exitCode(), app_.session->failure().c_str());
  }
  return true;  // the page stays when a script ends
}

// The page lives as long as the tab: the app is never torn down.
WebApp* g_app = nullptr;

// The kind the page's input takes for a field's content: the keyboard a phone shows.
const char* FieldKind(const khela::InputField& field) {
  using khela::ContentType;
  switch (field.contentType) {
    case ContentType::IntegerNumber: return "number";
    case ContentType::DecimalNumber: return "decimal";
    case ContentType::EmailAddress: return "email";
    case ContentType::Password: return "password";
    case ContentType::Pin: return "pin";
    default: return "text";
  }
}

// After each frame: the page hears when the focused field changes or its text does.
void TellPageAboutField() {
  khela::EventSystem& events = g_app->engine->Get<khela::EventSystem>();
  auto* field = dynamic_cast<khela::InputField*>(events.selected());
  std::string kind = field && field->isFocused() ? FieldKind(*field) : "";
  std::string text = kind.empty() ? "" : field->text();
  if (kind == g_app->fieldKind && text == g_app->fieldText) return;
  g_app->fieldKind = kind;
  g_app->fieldText = text;
  // A secret is never copied into the page: it gets as many stars (so Backspace still
  // has something to take).
  if (kind == "password" || kind == "pin") {
    std::size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    text.assign(chars, '*');
  }
  khela_page_field(kind.c_str(), text.c_str());
}

void Frame() {
  khela::Input& input = g_app->engine->input();
  if (g_app->releaseEscape) {
    input.FeedKeyUp(khela::Key::Escape);
    g_app->releaseEscape = false;
  }
  for (khela::Key k : g_app->held) input.FeedKeyUp(k);
  g_app->held.clear();
  g_app->loop->Step();
  TellPageAboutField();
}

// A point of the engine's screen as CSS pixels from the canvas's top-left corner: the
// portrait screen sits letter-boxed in the canvas's pixels, which the page shows at its
// CSS size.
nlohmann::json CanvasCssPoint(khela::Vec2 screen) {
  int w = 0, h = 0;
  double cssW = 0, cssH = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  if (w <= 0 || h <= 0) return nullptr;
  const khela::Rect viewport = khela::PortraitViewport({static_cast<float>(w), static_cast<float>(h)});
  return {(viewport.min.x + screen.x) * cssW / w, (viewport.min.y + screen.y) * cssH / h};
}

// Every active object of that exact name, depth first from the roots.
void CollectNamed(khela::Transform& t, const std::string& name, std::vector<khela::GameObject*>& out) {
  khela::GameObject& o = t.gameObject();
  if (!o.activeInHierarchy()) return;
  if (o.name() == name) out.push_back(&o);
  for (khela::Transform* child : t.children()) CollectNamed(*child, name, out);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  // A hidden tab runs no frames; on return the clock resumes without a catch-up burst
  // (a frame counts at most a tenth of a second).
  if (e->hidden) emscripten_pause_main_loop();
  else emscripten_resume_main_loop();
  return EM_FALSE;
}

}  // namespace

extern "C" {
// Brings in the runtime functions SDL's audio needs (src/platform/web/page/library.js).
void khela_page_libraries();

// The back gesture closes one level, as Escape does on the desktop.
EMSCRIPTEN_KEEPALIVE void khela_back() {
  if (!g_app || g_app->releaseEscape) return;
  g_app->engine->input().FeedKeyDown(khela::Key::Escape);
  g_app->releaseEscape = true;
}

// Runs one frame at once: the page calls it inside a tap's handler, so a tap that
// focused a text field can open the phone's keyboard while the gesture still counts.
EMSCRIPTEN_KEEPALIVE void khela_frame_now() {
  if (g_app && g_app->loop) Frame();
}

// The phone's keyboard, through the page's hidden input: text it committed, the
// composition it is building (shown in the field, not yet typed), and its keys.
EMSCRIPTEN_KEEPALIVE void khela_type(const char* utf8) {
  if (g_app) g_app->engine->input().FeedText(utf8);
}
EMSCRIPTEN_KEEPALIVE void khela_compose(const char* utf8) {
  if (g_app) g_app->engine->input().FeedComposition(utf8);
}
// "Backspace" or "Return" (Enter and the keyboard's Done), held for one frame.
EMSCRIPTEN_KEEPALIVE void khela_press(const char* name) {
  if (!g_app) return;
  khela::Key k = khela::KeyFromName(name);
  if (k != khela::Key::Backspace && k != khela::Key::Return) return;
  g_app->engine->input().FeedKeyDown(k);
  g_app->held.push_back(k);
}

// What a player's finger needs to find an object (the browser tests tap by touch): as
// JSON, whether it is shown, its text, where a press on it would land and whether it
// would reach it ("aim": "" or why not), the world points on screen of every shown
// object of that name (the four pawns of a colour share one), and which button took the
// last click in which frame. Points are CSS pixels from the canvas's top-left corner.
// The caller frees it.
EMSCRIPTEN_KEEPALIVE char* khela_inspect(const char* target) {
  nlohmann::json out = nlohmann::json::object();
  if (g_app && g_app->loop) {
    khela::Engine& engine = *g_app->engine;
    khela::Driver driver(engine);
    khela::GameObject* o = driver.Find(target);
    out["found"] = o != nullptr;
    out["active"] = o && o->activeInHierarchy();
    if (auto text = driver.ReadText(target)) out["text"] = *text;
    khela::Vec2 p;
    khela::DriveResult aim = driver.Aim(target, &p);
    out["aim"] = aim ? "" : aim.message;
    if (aim || driver.ScreenPointOf(target, &p)) out["point"] = CanvasCssPoint(p);
    std::vector<khela::GameObject*> named;
    for (khela::GameObject* root : engine.RootObjects()) CollectNamed(root->transform(), target, named);
    nlohmann::json points = nlohmann::json::array();
    for (khela::GameObject* each : named) points.push_back(CanvasCssPoint(driver.WorldToScreen(each->transform().position())));
    out["points"] = points;
    khela::EventSystem& events = engine.Get<khela::EventSystem>();
    khela::Selectable* clicked = events.lastClicked();
    out["clicked"] = clicked ? khela::Driver::PathOf(clicked->gameObject()) : "";
    out["clickFrame"] = events.lastClickFrame();
    out["frame"] = engine.time().frameCount;
  }
  // A label's text is the player's; bytes that are not UTF-8 come out replaced.
  std::string text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Runs a JSON-lines script (the desktop's automation steps) from the page: the script
// the page wrote to `path`. Its end is reported through Module.onScriptEnded; 0 when it
// started, 2 with the reason logged when it could not be read.
EMSCRIPTEN_KEEPALIVE int khela_run_script(const char* path) {
  if (!g_app || !g_app->loop) return 2;
  auto session = std::make_unique<khela::AppSession>(*g_app->engine, -1);
  std::string error;
  if (!session->LoadScript(path, error)) {
    khela::Log::Error(error);
    return 2;
  }
  g_app->session = std::move(session);
  g_app->reported = false;
  return 0;
}
}

int main() {
  using namespace khela;
  khela_page_libraries();
  LogLevel logLevel = LogLevel::Plain;
  if (Log::ParseLevel(PageSetting("logLevel"), logLevel)) Log::SetLevel(logLevel);

  g_app = new WebApp();
  EngineOptions engineOptions;
  engineOptions.fixedDeltaTime = 0.02;
  engineOptions.dataDir = PageSetting("dataDir");
  g_app->engine = std::make_unique<Engine>(engineOptions);
  Engine& engine = *g_app->engine;
  RegisterScenes(engine);

  // The server that served the page.
  const std::string server = PageSetting("server");
  if (!server.empty()) {
    g_app->services = ConnectGameServices(engine, server);
    ServiceConnection& services = *g_app->services;
    g_app->rooms = std::make_unique<RoomClient>(engine, services, [&services] { return services.CheckDependencies(); });
    // A reload within a match seat's held time takes the seat back, as a restart does on
    // the desktop.
    OpenRestoredMatches(engine, *g_app->rooms);
    // On the web the page itself is the update: no package is ever fetched.
    engine.Get<GameServices>().updateAddress.clear();
  }

  Language& language = engine.Get<Language>();
  language.Restore();
  if (auto id = ParseLanguageId(PageSetting("language"))) language.Use(*id);

  std::string error;
  int scene = ChooseScene(engine, PageSetting("scene"), error);
  if (scene < 0) {
    Log::Error(error);
    return 2;
  }
  g_app->session = std::make_unique<AppSession>(engine, -1);
  engine.LoadSceneNow(scene);

  WindowOptions window;
  window.width = 412;
  window.height = 915;
  window.highDensity = true;
  window.hostPaced = true;
  window.keepAspect = false;
  window.makeHooks = [] { return std::make_unique<BrowserHooks>(); };
  AudioMixer& mixer = engine.Get<AudioMixer>();
  window.audio = [&mixer](float* out, int frames) { mixer.Mix(out, frames, 2); };
  window.audioFormat = {kAudioSampleRate, 2};
  g_app->hook = std::make_unique<PageHook>(*g_app);
  g_app->loop = std::make_unique<WindowLoop>(engine, window, *g_app->hook);
  if (int status = g_app->loop->Open(); status != 0) return status;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
