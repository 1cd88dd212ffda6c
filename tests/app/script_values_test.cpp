/*
 * Tests the filling in of named values in a script's text, and the lookup that supplies them in a
 * real run. The expander takes the lookup as an argument, so the first test passes a fixed table
 * while the second sets environment variables and queries the real one. An empty optional from a
 * lookup means the name has no value, which makes the expander refuse the text.
 */
#include "app/script_values.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace khela {
namespace {

// A known name with an empty value differs from an unknown name: the first expands to nothing, the
// second is refused.
std::optional<std::string> Values(std::string_view name) {
  if (name == "OUTBOX") return std::string("/data/server/outbox/sms");
  if (name == "RUN") return std::string("1767");
  if (name == "ODD") return std::string("a\"b\\c\nd");
  if (name == "EMPTY") return std::string();
  return std::nullopt;
}

TEST(ExpandScriptValues, FillsInNamesAndRefusesUnknownOnes) {
  struct Case {
    std::string text;
    std::optional<std::string> want;  // nullopt: refused
    std::string error;                // part of the refusal
  } cases[] = {
      {R"({"type": {"target": "OtpField", "text_from_file": "${OUTBOX}"}})",
       R"({"type": {"target": "OtpField", "text_from_file": "/data/server/outbox/sms"}})", ""},
      {R"({"text": "rana+${RUN}@example.com ${RUN}"})", R"({"text": "rana+1767@example.com 1767"})", ""},
      // Quotes, backslashes and line breaks of a value stay inside the JSON string.
      {R"({"text": "${ODD}"})", R"({"text": "a\"b\\c\nd"})", ""},
      {R"({"text": "[${EMPTY}]"})", R"({"text": "[]"})", ""},
      {"no values here: $5 and $ {x}", "no values here: $5 and $ {x}", ""},
      {"# ${NOT_A_VALUE} in a comment\n{\"wait\": 1}", "# ${NOT_A_VALUE} in a comment\n{\"wait\": 1}", ""},
      {"{\"wait\": 1}\n{\"text\": \"${MISSING}\"}", std::nullopt, "line 2: ${MISSING} has no value"},
      {"{\"text\": \"${OUTBOX\"}\n{\"wait\": 1}}", std::nullopt, "line 1: \"${\" is not closed"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto got = ExpandScriptValues(c.text, Values, error);
    EXPECT_EQ(got, c.want) << c.text;
    if (!c.want) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

// A real run's values: the environment first, then the data root and a run number.
TEST(RunScriptValues, TheEnvironmentThenTheTwoDefaults) {
  ::setenv("KHELA_SCRIPT_VALUE_TEST", "from the environment", 1);
  ::unsetenv("KHELA_DATA");
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  // The lookup is created while KHELA_DATA is unset and is kept for the later checks.
  auto values = RunScriptValues();
  EXPECT_EQ(values("KHELA_SCRIPT_VALUE_TEST"), "from the environment");
  EXPECT_EQ(values("KHELA_DATA"), "/x/data/khela");
  auto run = values("KHELA_RUN");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->size(), 8u) << *run;
  EXPECT_EQ(run->find_first_not_of("0123456789"), std::string::npos) << *run;
  // Asking again must not draw a new number, or names built from it would differ within one run.
  EXPECT_EQ(values("KHELA_RUN"), run) << "one number for the whole run";
  EXPECT_NE(RunScriptValues()("KHELA_RUN"), std::nullopt);
  ::setenv("KHELA_DATA", "/srv/khela", 1);
  // The same lookup now returns the new setting, so the environment is read at each request and
  // not copied at creation.
  EXPECT_EQ(values("KHELA_DATA"), "/srv/khela");
  EXPECT_EQ(values("KHELA_NO_SUCH_VALUE_ANYWHERE"), std::nullopt);
  ::unsetenv("KHELA_DATA");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("KHELA_SCRIPT_VALUE_TEST");
}

}  // namespace
}  // namespace khela
