/*
 * Parses a whole script into steps, then plays them one at a time through a Driver while a loop
 * ticks the engine. Since parsing comes first, a bad line leaves the run failed with nothing
 * played. MakeAction either performs a step on the spot or returns an Action that BeforeFrame and
 * AfterFrame poll around the tick. Both report to Finish, which advances next_ or passes the
 * failure to Fail. BeforeFrame must precede the tick and AfterFrame follow it, because one queues
 * input and the other reads its effect.
 */
#include "platform/automation/script_runner.h"

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/automation/text_source.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela {

using nlohmann::json;

// One parsed script line. Which fields carry meaning depends on kind: ParseStep fills those its
// kind needs, and MakeAction reads the same ones back.
struct ScriptStep {
  enum class Kind {
    Click, Type, TypeFromFile, Toggle, Key, TapPoint, TapObject, Wait, WaitScene, WaitText, WaitActive,
    ExpectText, ExpectActive, Screenshot,
  };
  // Counted from 1 over the whole script, blank and comment lines included, so an error points at
  // the line an editor shows.
  int line = 0;
  std::string source;  // the line as written
  Kind kind = Kind::Click;
  std::string target;
  std::string text;    // typed text, expected text, file path or screenshot path
  std::regex regex;
  TextMatch match = TextMatch::Equals;
  bool flag = false;   // toggle on / expected active
  Key key = Key::Unknown;
  Vec2 point;
  double seconds = 0;
  double timeout = 10;
  int scene = 0;
};

namespace {

constexpr double kDefaultTimeout = 10;

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // A line of nothing but whitespace gives an empty string, which the constructor skips.
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  // Both ends are inclusive, hence the +1: for two spaces, "a b" and a carriage return, a is 2 and
  // b is 4, so 3 characters are kept.
  return std::string(s.substr(a, b - a + 1));
}

// Each reader returns "" or what is wrong.
std::string ReadString(const json& j, const char* key, std::string* out) {
  auto it = j.find(key);
  if (it == j.end()) return std::string("missing \"") + key + "\"";
  if (!it->is_string()) return std::string("\"") + key + "\" must be a string";
  *out = it->get<std::string>();
  return {};
}

std::string ReadBool(const json& j, const char* key, bool* out) {
  auto it = j.find(key);
  if (it == j.end()) return std::string("missing \"") + key + "\"";
  if (!it->is_boolean()) return std::string("\"") + key + "\" must be true or false";
  *out = it->get<bool>();
  return {};
}

// Rejects a key outside the allowed list, so a misspelt field fails at load instead of being
// silently ignored.
std::string OnlyKeys(const json& j, std::initializer_list<const char*> allowed) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) return "unexpected key \"" + it.key() + "\"";
  }
  return {};
}

std::string ReadTextCheck(const json& v, ScriptStep& s) {
  if (!v.is_object()) return "expects {\"target\": ..., \"equals\" or \"contains\": ...}";
  if (std::string e = OnlyKeys(v, {"target", "equals", "contains"}); !e.empty()) return e;
  if (std::string e = ReadString(v, "target", &s.target); !e.empty()) return e;
  bool eq = v.contains("equals"), has = v.contains("contains");
  // The two flags are equal both when neither key is given and when both are, so one test covers
  // the two mistakes.
  if (eq == has) return "needs exactly one of \"equals\" and \"contains\"";
  s.match = eq ? TextMatch::Equals : TextMatch::Contains;
  return ReadString(v, eq ? "equals" : "contains", &s.text);
}

std::string ReadActiveCheck(const json& v, ScriptStep& s) {
  if (!v.is_object()) return "expects {\"target\": ..., \"active\": true or false}";
  if (std::string e = OnlyKeys(v, {"target", "active"}); !e.empty()) return e;
  if (std::string e = ReadString(v, "target", &s.target); !e.empty()) return e;
  return ReadBool(v, "active", &s.flag);
}

std::string ParseStep(const json& j, ScriptStep& s) {
  if (!j.is_object() || j.empty()) return "a step is an object such as {\"click\": \"Name\"}";
  // A line with a typing step is known as one before anything else is read, so no error
  // about it (another step beside it, a timeout, a bad field) repeats the text it types.
  if (j.contains("type")) {
    // Kind and target are filled in early because Shown builds its text from them; with the kind
    // set, an error prints the target and not the source line.
    s.kind = ScriptStep::Kind::Type;
    const json& v = j.at("type");
    if (v.is_object() && v.contains("target") && v.at("target").is_string()) s.target = v.at("target").get<std::string>();
  }
  std::string name;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "timeout") {
      // For {"click": "A", "wait": 1} the first key sets name and the second fails here, so the
      // order in which two steps would run never has to be decided.
      if (!name.empty()) return "one step a line (found \"" + name + "\" and \"" + it.key() + "\")";
      name = it.key();
    }
  if (name.empty()) return "no step, only a timeout";
  const json& v = j.at(name);
  bool waits = name == "wait_scene" || name == "wait_text" || name == "wait_active";
  if (j.contains("timeout")) {
    if (!waits) return "\"timeout\" belongs to wait_scene, wait_text and wait_active only";
    const json& t = j.at("timeout");
    // Zero is accepted; a negative number is not.
    if (!t.is_number() || t.get<double>() < 0) return "\"timeout\" must be a number of seconds";
    s.timeout = t.get<double>();
  } else {
    s.timeout = kDefaultTimeout;
  }

  using K = ScriptStep::Kind;
  if (name == "click") {
    s.kind = K::Click;
    if (!v.is_string()) return "click expects an object name";
    s.target = v.get<std::string>();
    return {};
  }
  if (name == "type") {
    if (!v.is_object()) return "type expects {\"target\": ..., \"text\": ...}";
    if (std::string e = ReadString(v, "target", &s.target); !e.empty()) return e;
    // The presence of "text" picks the form. If "text_from_file" stands beside it, OnlyKeys
    // rejects the line, so the two sources can't be mixed.
    if (v.contains("text")) {
      s.kind = K::Type;
      if (std::string e = OnlyKeys(v, {"target", "text"}); !e.empty()) return e;
      return ReadString(v, "text", &s.text);
    }
    s.kind = K::TypeFromFile;
    if (std::string e = OnlyKeys(v, {"target", "text_from_file", "regex"}); !e.empty()) return e;
    if (std::string e = ReadString(v, "text_from_file", &s.text); !e.empty()) return "needs \"text\" or \"text_from_file\"";
    std::string re;
    if (std::string e = ReadString(v, "regex", &re); !e.empty()) return e;
    // The pattern is compiled at load, so a malformed one fails the script before any step has
    // touched the app. The file itself is not opened until the step's turn comes.
    try {
      s.regex = std::regex(re, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      return std::string("bad regex: ") + e.what();
    }
    return {};
  }
  if (name == "toggle") {
    s.kind = K::Toggle;
    if (!v.is_object()) return "toggle expects {\"target\": ..., \"on\": true or false}";
    if (std::string e = OnlyKeys(v, {"target", "on"}); !e.empty()) return e;
    if (std::string e = ReadString(v, "target", &s.target); !e.empty()) return e;
    return ReadBool(v, "on", &s.flag);
  }
  if (name == "key") {
    s.kind = K::Key;
    if (!v.is_string()) return "key expects a key name such as \"Escape\"";
    s.key = KeyFromName(v.get<std::string>());
    // KeyFromName reports a name it doesn't know as Key::Unknown, which is turned into a load
    // error here so that no such key reaches MakeKey.
    if (s.key == Key::Unknown) return "unknown key \"" + v.get<std::string>() + "\"";
    return {};
  }
  if (name == "tap") {
    // The JSON type chooses the kind: a string names an object, while an array of exactly two
    // numbers is a world point.
    if (v.is_string()) {
      s.kind = K::TapObject;
      s.target = v.get<std::string>();
      return {};
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
      s.kind = K::TapPoint;
      s.point = {v[0].get<float>(), v[1].get<float>()};
      return {};
    }
    return "tap expects [x, y] or an object name";
  }
  if (name == "wait") {
    s.kind = K::Wait;
    if (!v.is_number() || v.get<double>() < 0) return "wait expects a number of seconds";
    s.seconds = v.get<double>();
    return {};
  }
  if (name == "wait_scene") {
    s.kind = K::WaitScene;
    // A number written with a fraction, such as 1.0, is refused too, because the JSON library
    // stores it as floating point.
    if (!v.is_number_integer()) return "wait_scene expects a scene index";
    s.scene = v.get<int>();
    return {};
  }
  if (name == "wait_text" || name == "expect_text") {
    // The waiting and the immediate form share one reader and differ in kind alone; MakeAction
    // later decides whether the check is repeated or made once.
    s.kind = name == "wait_text" ? K::WaitText : K::ExpectText;
    return ReadTextCheck(v, s);
  }
  if (name == "wait_active" || name == "expect_active") {
    s.kind = name == "wait_active" ? K::WaitActive : K::ExpectActive;
    return ReadActiveCheck(v, s);
  }
  if (name == "screenshot") {
    s.kind = K::Screenshot;
    if (!v.is_string() || v.get<std::string>().empty()) return "screenshot expects a file path";
    s.text = v.get<std::string>();
    return {};
  }
  return "unknown step \"" + name + "\"";
}

// Whether a line that is not valid JSON may still be a typing step ("type" as a key).
bool MayType(const std::string& line) { return line.find("type") != std::string::npos; }

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, std::string_view script) : driver_(engine) {
  std::istringstream in{std::string(script)};
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Counted before the skip below, so that ignored lines still advance the number.
    ++line;
    std::string text = Trim(raw);
    if (text.empty() || text[0] == '#') continue;
    ScriptStep step;
    step.line = line;
    step.source = text;
    std::string problem;
    try {
      // Both the parser and the typed reads throw types derived from json::exception, so the
      // handler below turns either into an ordinary load failure.
      problem = ParseStep(json::parse(text), step);
    } catch (const json::exception& e) {
      // The parser's message quotes what it last read; on a line that may be typing,
      // that could be the text, so only the line's shape is named.
      if (MayType(text)) {
        step.kind = ScriptStep::Kind::Type;
        problem = "bad JSON";
      } else {
        problem = std::string("bad JSON: ") + e.what();
      }
    }
    if (!problem.empty()) {
      Fail(step, problem);
      // Stops at the first bad line. Steps already parsed stay in steps_, but the Failed state
      // keeps BeforeFrame from playing them.
      return;
    }
    steps_.push_back(std::move(step));
  }
  // With nothing to play, the run has passed before the first frame. Otherwise it stays Running,
  // and next_ is a valid index for as long as it does.
  if (steps_.empty()) state_ = State::Passed;
}

// Defined here because the header only forward-declares ScriptStep, and destroying the vector of
// steps needs the complete type.
ScriptRunner::~ScriptRunner() = default;

size_t ScriptRunner::stepCount() const { return steps_.size(); }

// An empty file also returns an empty string, so a caller has to look at error to tell it from a
// failed read. On success error is left untouched, so it should start out empty.
std::string ScriptRunner::ReadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read script \"" + path + "\"";
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
// A step as the log shows it: typed text (a password, a code) is never repeated.
std::string Shown(const ScriptStep& s) {
  if (s.kind == ScriptStep::Kind::Type || s.kind == ScriptStep::Kind::TypeFromFile)
    return "type into \"" + s.target + "\"";
  return s.source;
}
}  // namespace

// Leaves next_ where it is, so stepsDone() still counts just the steps that finished. Dropping
// current_ ends an action that was halfway through.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& what) {
  state_ = State::Failed;
  error_ = "line " + std::to_string(step.line) + ": " + Shown(step) + ": " + what;
  current_.reset();
}

void ScriptRunner::Abort(const std::string& why) {
  // The first outcome stands: aborting after a pass or a failure changes neither the state nor the
  // message.
  if (finished()) return;
  if (next_ < steps_.size()) return Fail(steps_[next_], why);
  state_ = State::Failed;
  error_ = why;
}

// Starts a step in one of two ways. A returned Action needs polling and immediate is then
// meaningless; a null return means the step is already over and immediate holds its result.
std::unique_ptr<Action> ScriptRunner::MakeAction(const ScriptStep& s, DriveResult* immediate) {
  using K = ScriptStep::Kind;
  *immediate = DriveResult::Ok();
  switch (s.kind) {
    case K::Click: return Driver::MakeClick(s.target);
    case K::Toggle: return Driver::MakeToggle(s.target, s.flag);
    case K::Key: return Driver::MakeKey(s.key);
    case K::TapPoint: return Driver::MakeTap(s.point);
    case K::TapObject: return Driver::MakeTap(s.target);
    case K::Wait: return Driver::MakeWait(s.seconds);
    case K::WaitScene: {
      int index = s.scene;
      // The lambda copies what it checks, so the action does not depend on the step it was made
      // from. The WaitText and WaitActive cases do the same.
      return Driver::MakeWaitUntil([index](const Driver& d) { return d.CheckScene(index); }, s.timeout);
    }
    case K::WaitText: {
      std::string t = s.target, x = s.text;
      TextMatch m = s.match;
      return Driver::MakeWaitUntil([t, x, m](const Driver& d) { return d.CheckText(t, m, x); }, s.timeout);
    }
    case K::WaitActive: {
      std::string t = s.target;
      bool on = s.flag;
      return Driver::MakeWaitUntil([t, on](const Driver& d) { return d.CheckActive(t, on); }, s.timeout);
    }
    case K::Type:
      *immediate = driver_.Type(s.target, s.text);
      return nullptr;
    // The file is read when the step is reached, so it can hold text that appeared as a result of
    // earlier steps.
    case K::TypeFromFile: {
      TextFromFile got = ExtractTextFromFile(s.text, s.regex);
      *immediate = got.text ? driver_.Type(s.target, *got.text) : DriveResult::Fail(got.error);
      return nullptr;
    }
    case K::ExpectText:
      *immediate = driver_.CheckText(s.target, s.match, s.text);
      return nullptr;
    case K::ExpectActive:
      *immediate = driver_.CheckActive(s.target, s.flag);
      return nullptr;
    case K::Screenshot:
      if (!screenshot_) {
        *immediate = DriveResult::Fail("screenshots need window mode; this run has no window");
      } else if (std::string e = screenshot_(s.text); !e.empty()) {
        *immediate = DriveResult::Fail(e);
      }
      return nullptr;
  }
  return nullptr;
}

// Closes the step at next_, so it must be called only while a step is in progress. With 3 steps,
// finishing the one at index 2 makes next_ 3 and the run passes.
void ScriptRunner::Finish(const DriveResult& r) {
  if (!r) return Fail(steps_[next_], r.message);
  current_.reset();
  ++next_;
  if (next_ >= steps_.size()) state_ = State::Passed;
}

// Plays on until a step needs a frame. For type, type, click, both texts are entered in this one
// call, then the click starts and the loop returns once its action asks for a tick.
void ScriptRunner::BeforeFrame() {
  while (!finished()) {
    if (!current_) {
      const ScriptStep& s = steps_[next_];
      Log::Debug("script line " + std::to_string(s.line) + ": " + Shown(s));
      DriveResult now;
      current_ = MakeAction(s, &now);
      // No action means the step was done inside MakeAction. The loop continues so the next step
      // can start before this frame, unless Finish has just ended the run.
      if (!current_) {
        Finish(now);
        continue;
      }
    }
    // An action carried over from an earlier frame resumes here, since creation is skipped while
    // current_ is set.
    std::optional<DriveResult> r = current_->Before(driver_);
    if (!r) return;  // needs a frame
    Finish(*r);
  }
}

void ScriptRunner::AfterFrame() {
  // At most one step ends here, and its successor waits for the next BeforeFrame, which gives a
  // windowed loop the chance to paint in between.
  if (finished() || !current_) return;
  if (std::optional<DriveResult> r = current_->After(driver_)) Finish(*r);
}

bool ScriptRunner::RunHeadless(double dt) {
  Engine& engine = driver_.engine();
  while (!finished()) {
    BeforeFrame();
    // The last step may have ended without needing a frame, in which case no further tick is run.
    if (finished()) break;
    // Tested after BeforeFrame, so checks that need no frame still run once the app has asked to
    // quit. A script whose last step is such a check can pass; one still waiting for a frame is
    // aborted.
    if (engine.quitRequested()) {
      Abort("the app quit before the script ended");
      break;
    }
    engine.Tick(dt);
    AfterFrame();
  }
  return passed();
}

}  // namespace khela
