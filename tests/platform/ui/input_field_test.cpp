// Typing into a field: focus by a press, typed text, Backspace, Return, content types.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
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
        ContentCase{ContentType::Name, 0, "rahim uddin", "Rahim Uddin", "Rahim Uddin"}));

TEST_F(InputFieldTest, SetTextFiltersAndNotifiesOnlyOnChange) {
  field.contentType = ContentType::IntegerNumber;
  field.SetText("12ab3");
  EXPECT_EQ(field.text(), "123");
  field.SetText("123");
  field.SetTextWithoutNotify("7");
  EXPECT_EQ(log, (std::vector<std::string>{"changed:123"}));
  EXPECT_EQ(field.text(), "7");
}

}  // namespace
}  // namespace khela::test
