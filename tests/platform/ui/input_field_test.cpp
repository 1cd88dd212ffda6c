// Typing into a field: focus by a press, typed text, Backspace, Return, content types.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_metrics.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

class InputFieldTest : public UiTest {
 protected:
  InputFieldTest() : field(Add<InputField>("emailLoginField", {540, 1000}, {800, 120})) {
    field.onValueChanged.Add([this](const std::string& t) { log.push_back("changed:" + t); });
    field.onEndEdit.Add([this](const std::string& t) { log.push_back("end:" + t); });
  }
  void TypeFrame(const std::string& text) {
    engine.input().FeedText(text);
    Frame();
  }
  void KeyFrame(Key k) {
    engine.input().FeedKeyDown(k);
    Frame();
    engine.input().FeedKeyUp(k);
    Frame();
  }

  InputField& field;
  std::vector<std::string> log;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndRaisesTheChangeAndEndEvents) {
  TypeFrame("ignored");
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(log.empty());

  Tap({540, 1000});
  EXPECT_TRUE(field.isFocused());
  TypeFrame("ab");
  KeyFrame(Key::Backspace);
  TypeFrame("c");
  KeyFrame(Key::Return);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(log, (std::vector<std::string>{"changed:a", "changed:ab", "changed:a", "changed:ac", "end:ac"}));
  EXPECT_EQ(field.text(), "ac");

  // Not focused any more: typing does nothing.
  TypeFrame("zz");
  EXPECT_EQ(field.text(), "ac");
}

// Game code (a debug key, the board's roll key, the back key) reads the keyboard the way
// this recorder does; it must see none of what is typed into a focused field.
struct KeyRecorder : Component {
  std::vector<Key> watched;
  std::vector<Key> seen;
  int anyFrames = 0;
  void OnUpdate() override {
    const Input& in = engine().input();
    for (Key k : watched)
      if (in.KeyPressed(k) || in.KeyHeld(k)) seen.push_back(k);
    if (in.AnyKeyPressed()) ++anyFrames;
  }
};

TEST_F(InputFieldTest, KeysTypedIntoAFocusedFieldNeverReachGameCode) {
  struct Case {
    Key key;
    const char* typed;  // the text the key types, if any
    bool endsEdit;
  } cases[] = {
      {Key::A, "a", false},           {Key::L, "l", false},     {Key::Num5, "5", false}, {Key::Space, " ", false},
      {Key::Up, "", false},           {Key::Backspace, "", false}, {Key::Return, "", true}, {Key::Escape, "", true},
  };
  std::vector<Key> all;
  for (const Case& c : cases) all.push_back(c.key);
  KeyRecorder& game = engine.CreateObject("Game").AddComponent<KeyRecorder>();
  game.watched = all;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KeyName(c.key)));
    game.seen.clear();
    game.anyFrames = 0;
    field.SetText("x");
    Tap({540, 1000});
    ASSERT_TRUE(field.isFocused());
    engine.input().FeedKeyDown(c.key);
    if (*c.typed) engine.input().FeedText(c.typed);
    Frame();
    EXPECT_EQ(field.isFocused(), !c.endsEdit);
    if (*c.typed) {
      EXPECT_EQ(field.text(), std::string("x") + c.typed);  // the field got it
    }
    Frame();  // still held, the frame after
    engine.input().FeedKeyUp(c.key);
    Frame();
    EXPECT_TRUE(game.seen.empty());
    EXPECT_EQ(game.anyFrames, 0);
    // With the edit over the same key is the game's again.
    if (field.isFocused()) Tap({540, 200});
    ASSERT_FALSE(field.isFocused());
    KeyFrame(c.key);
    EXPECT_EQ(game.seen, (std::vector<Key>{c.key}));
    EXPECT_EQ(game.anyFrames, 1);
  }
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
  Tap({540, 1000});
  TypeFrame("x");
  Tap({540, 200});  // empty space
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(log.back(), "end:x");
  EXPECT_EQ(engine.Get<EventSystem>().selected(), nullptr);
}

TEST_F(InputFieldTest, ANonInteractableFieldCannotBeFocused) {
  field.interactable = false;
  Tap({540, 1000});
  TypeFrame("x");
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(field.text(), "");
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharactersAndStopsAtEmpty) {
  Tap({540, 1000});
  TypeFrame("\xE0\xA6\x95" "a");  // a Bengali letter, then "a"
  KeyFrame(Key::Backspace);
  EXPECT_EQ(field.text(), "\xE0\xA6\x95");
  KeyFrame(Key::Backspace);
  KeyFrame(Key::Backspace);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(log.size(), 4u) << "Backspace on an empty field changes nothing";
}

struct ContentCase {
  ContentType type;
  int limit;
  std::string typed;
  std::string text;
  std::string shown;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class ContentTypes : public UiTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentTypes, TypedCharactersPassTheFilterAndTheLimit) {
  const ContentCase& c = GetParam();
  InputField& f = Add<InputField>("Field", {540, 960}, {800, 120});
  f.contentType = c.type;
  f.characterLimit = c.limit;
  f.ActivateInputField();
  f.Type(c.typed);
  EXPECT_EQ(f.text(), c.text);
  EXPECT_EQ(f.DisplayText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ContentTypes,
    ::testing::Values(
        ContentCase{ContentType::Standard, 0, "Hi there!", "Hi there!", "Hi there!"},
        ContentCase{ContentType::Standard, 4, "abcdef", "abcd", "abcd"},
        ContentCase{ContentType::IntegerNumber, 0, "-12a-3.5", "-1235", "-1235"},
        ContentCase{ContentType::IntegerNumber, 3, "98765", "987", "987"},
        ContentCase{ContentType::DecimalNumber, 0, "1.2.3x", "1.23", "1.23"},
        ContentCase{ContentType::Pin, 0, "12-34", "1234",
                    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
        ContentCase{ContentType::Password, 0, "p@ss", "p@ss", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
        ContentCase{ContentType::EmailAddress, 0, "a b@c@d.com", "ab@cd.com", "ab@cd.com"},
        ContentCase{ContentType::Alphanumeric, 0, "ab_12 !", "ab12", "ab12"},
        ContentCase{ContentType::Name, 0, "rahim uddin", "Rahim Uddin", "Rahim Uddin"},
        // Bengali: names take letters, vowel signs and conjuncts as typed; number and
        // code fields keep Latin digits whichever digits were typed.
        ContentCase{ContentType::Name, 0, "রাফি ইসলাম", "রাফি ইসলাম", "রাফি ইসলাম"},
        ContentCase{ContentType::Name, 0, "লক্ষ্মী-১", "লক্ষ্মী-১", "লক্ষ্মী-১"},
        ContentCase{ContentType::Standard, 0, "০১৭১২ ৩৪৫", "01712 345", "01712 345"},
        ContentCase{ContentType::IntegerNumber, 0, "১২a৩", "123", "123"},
        ContentCase{ContentType::DecimalNumber, 0, "১.৫", "1.5", "1.5"},
        ContentCase{ContentType::Pin, 6, "১২৩৪৫৬৭", "123456", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
        ContentCase{ContentType::Alphanumeric, 0, "ab১২", "ab12", "ab12"},
        ContentCase{ContentType::Password, 0, "১a", "১a", "\xE2\x80\xA2\xE2\x80\xA2"}));

TEST_F(InputFieldTest, SetTextFiltersAndNotifiesOnlyOnChange) {
  field.contentType = ContentType::IntegerNumber;
  field.SetText("12ab3");
  EXPECT_EQ(field.text(), "123");
  field.SetText("123");
  field.SetTextWithoutNotify("7");
  EXPECT_EQ(log, (std::vector<std::string>{"changed:123"}));
  EXPECT_EQ(field.text(), "7");
}

// The field is 800 wide with 24 of padding each side: its text area runs from x 164 to
// 916 (752 units). Without a font, each character measures 0.55 of the size: 22 units.
constexpr float kChar = 40 * TextMetrics::kEstimateEm;
constexpr float kAreaLeft = 164, kAreaWidth = 752;

TEST_F(InputFieldTest, TheCaretMovesWithTheArrowKeysAndEditsHappenAtIt) {
  Tap({540, 1000});
  TypeFrame("hello");
  struct Step {
    Key key;              // Key::Unknown: type `typed` instead
    const char* typed;
    const char* text;
    int caret;
  } steps[] = {
      {Key::Left, "", "hello", 4},      {Key::Left, "", "hello", 3},    {Key::Unknown, "X", "helXlo", 4},
      {Key::Home, "", "helXlo", 0},     {Key::Left, "", "helXlo", 0},   {Key::Unknown, "A", "AhelXlo", 1},
      {Key::End, "", "AhelXlo", 7},     {Key::Right, "", "AhelXlo", 7}, {Key::Delete, "", "AhelXlo", 7},
      {Key::Backspace, "", "AhelXl", 6}, {Key::Home, "", "AhelXl", 0},  {Key::Delete, "", "helXl", 0},
      {Key::Backspace, "", "helXl", 0}, {Key::Right, "", "helXl", 1},   {Key::Backspace, "", "elXl", 0},
  };
  for (const Step& s : steps) {
    if (s.key == Key::Unknown) TypeFrame(s.typed);
    else KeyFrame(s.key);
    EXPECT_EQ(field.text(), s.text) << KeyName(s.key) << " " << s.typed;
    EXPECT_EQ(field.caret(), s.caret) << KeyName(s.key) << " " << s.typed;
  }
}

TEST_F(InputFieldTest, TextLongerThanTheFieldStaysInsideItAndTheViewFollowsTheCaret) {
  Tap({540, 1000});
  TypeFrame(std::string(60, 'w'));  // 1320 units of text in a 752 wide area
  ASSERT_EQ(field.text().size(), 60u);
  const Rect areaPx = canvas->CanvasToScreen(field.TextArea());

  struct Step {
    Key key;
    int repeat;
    int caret;
  } steps[] = {{Key::Unknown, 0, 60}, {Key::Home, 1, 0}, {Key::Right, 40, 40}, {Key::Left, 35, 5}, {Key::End, 1, 60}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.repeat; ++i) KeyFrame(s.key);
    ASSERT_EQ(field.caret(), s.caret) << KeyName(s.key);
    DrawList dl;
    engine.Render(dl);
    const DrawCommand* text = nullptr;
    const DrawCommand* caretBar = nullptr;
    for (const DrawCommand& c : dl.commands) {
      if (c.kind == DrawCommand::Kind::Text && c.text == field.text()) text = &c;
      if (c.kind == DrawCommand::Kind::Triangles && !c.vertices.empty() && c.vertices[0].color == field.caretColor)
        caretBar = &c;
    }
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->clip.has_value()) << "long text is clipped";
    EXPECT_EQ(*text->clip, areaPx) << "to the field's text area";
    EXPECT_FALSE(text->wrap);
    // The text starts left of the area by the scroll, and the caret sits where its
    // character boundary lands.
    EXPECT_NEAR(text->rect.min.x, kAreaLeft - field.scroll(), 0.01f) << KeyName(s.key);
    ASSERT_NE(caretBar, nullptr) << "the caret shows right after a key";
    float caretX = caretBar->vertices[0].pos.x + field.caretWidth / 2;
    EXPECT_NEAR(caretX, kAreaLeft - field.scroll() + s.caret * kChar, 0.01f) << KeyName(s.key);
    EXPECT_GE(caretX, areaPx.min.x) << KeyName(s.key);
    EXPECT_LE(caretX, areaPx.min.x + areaPx.size.x) << KeyName(s.key);
  }
  // At the end the text's end meets the area's right edge; at the start nothing is scrolled.
  EXPECT_NEAR(field.scroll(), 60 * kChar - kAreaWidth + field.caretWidth, 0.01f);
  KeyFrame(Key::Home);
  EXPECT_EQ(field.scroll(), 0);

  // Short text never scrolls.
  field.SetText("short");
  EXPECT_EQ(field.scroll(), 0);
}

TEST_F(InputFieldTest, AClickPutsTheCaretAtTheNearestCharacterBoundary) {
  field.SetText("abcdefghij");  // 220 units from x 164
  struct Case {
    float x;
    int caret;
  } cases[] = {
      {kAreaLeft + 3 * kChar + 5, 3},   // just after the third boundary
      {kAreaLeft + 3 * kChar + 15, 4},  // nearer the fourth
      {kAreaLeft - 20, 0},              // in the left padding
      {kAreaLeft + 600, 10},            // past the end of the text
  };
  for (const Case& c : cases) {
    Tap({c.x, 1000});
    EXPECT_TRUE(field.isFocused());
    EXPECT_EQ(field.caret(), c.caret) << c.x;
  }
  TypeFrame("_");
  EXPECT_EQ(field.text(), "abcdefghij_");
  Tap({kAreaLeft + 2 * kChar, 1000});
  TypeFrame("_");
  EXPECT_EQ(field.text(), "ab_cdefghij_") << "typing goes in at the clicked caret";
}

// The text a render of the field paints, and the caret's x (canvas units; the test
// canvas maps one to one), or -1 while the caret is off.
struct Painted {
  std::string text;
  float caretX = -1;
};
Painted PaintedField(Engine& engine, const InputField& field) {
  DrawList dl;
  engine.Render(dl);
  Painted p;
  for (const DrawCommand& c : dl.commands) {
    if (c.kind == DrawCommand::Kind::Text) p.text = c.text;
    if (c.kind == DrawCommand::Kind::Triangles && !c.vertices.empty() && c.vertices[0].color == field.caretColor)
      p.caretX = c.vertices[0].pos.x + field.caretWidth / 2;
  }
  return p;
}

TEST_F(InputFieldTest, TheCaretStepsOverWholeBengaliLetters) {
  Tap({540, 1000});
  // "কে" is a letter and its vowel sign, "ক্ষ" a conjunct: two characters for the caret,
  // five code points.
  TypeFrame("কেক্ষ");
  ASSERT_EQ(field.caret(), 5);
  struct Step {
    Key key;
    const char* text;
    int caret;
  } steps[] = {
      {Key::Left, "কেক্ষ", 2},  {Key::Left, "কেক্ষ", 0}, {Key::Right, "কেক্ষ", 2},
      {Key::Delete, "কে", 2},  {Key::Home, "কে", 0},     {Key::Delete, "", 0},
  };
  for (const Step& s : steps) {
    KeyFrame(s.key);
    EXPECT_EQ(field.text(), s.text) << KeyName(s.key);
    EXPECT_EQ(field.caret(), s.caret) << KeyName(s.key);
  }
  // Backspace takes back what was typed last: the vowel sign, then the letter.
  TypeFrame("কে");
  KeyFrame(Key::Backspace);
  EXPECT_EQ(field.text(), "ক");
  // A click lands on a letter's edge, never between it and its vowel sign.
  field.SetText("কেকে");
  Tap({kAreaLeft + 1 * kChar, 1000});
  EXPECT_EQ(field.caret(), 0);
  Tap({kAreaLeft + 1.2f * kChar, 1000});
  EXPECT_EQ(field.caret(), 2);
}

TEST_F(InputFieldTest, AnInputMethodsCompositionShowsAtTheCaretAndJoinsTheTextWhenCommitted) {
  Tap({540, 1000});
  TypeFrame("আর");
  KeyFrame(Key::Left);
  engine.input().FeedComposition("মি");
  Frame();
  EXPECT_EQ(field.text(), "আর");  // not yet part of the text
  Painted p = PaintedField(engine, field);
  EXPECT_EQ(p.text, "আমির");
  EXPECT_NEAR(p.caretX, kAreaLeft + 3 * kChar, 0.01f) << "the caret follows the composition";
  KeyFrame(Key::Backspace);  // the input method's own edit: the text keeps its letters
  KeyFrame(Key::Left);
  EXPECT_EQ(field.text(), "আর");
  EXPECT_EQ(field.caret(), 1);
  TypeFrame("মি");  // committed
  EXPECT_EQ(field.text(), "আমির");
  EXPECT_EQ(PaintedField(engine, field).text, "আমির");
  KeyFrame(Key::Backspace);  // nothing composing: Backspace edits the text again
  EXPECT_EQ(field.text(), "আমর");
  // A masked field never shows what is being composed.
  field.contentType = ContentType::Password;
  engine.input().FeedComposition("x");
  Frame();
  EXPECT_EQ(PaintedField(engine, field).text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
}

}  // namespace
}  // namespace khela::test
