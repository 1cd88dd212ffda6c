#include "platform/lang/script_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace khela {
namespace {

struct Piece {
  Script script;
  std::string text;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> Pieces(std::string_view s, const std::function<bool(char32_t)>& has = nullptr) {
  std::vector<Piece> out;
  for (const ScriptRun& r : SplitScriptRuns(s, has)) out.push_back({r.script, std::string(s.substr(r.begin, r.end - r.begin))});
  return out;
}

std::ostream& operator<<(std::ostream& o, const Piece& p) {
  return o << static_cast<int>(p.script) << ":" << p.text;
}

constexpr Script B = Script::Bengali, L = Script::Latin, C = Script::Common;

TEST(SplitScriptRuns, CutsWhereTheWritingSystemChanges) {
  struct Case {
    const char* text;
    std::vector<Piece> runs;
  } cases[] = {
      {"", {}},
      {"Sign in", {{L, "Sign in"}}},
      {"খেলা কয়েন", {{B, "খেলা কয়েন"}}},  // the space stays inside the Bengali phrase
      {"খেলা Khela", {{B, "খেলা "}, {L, "Khela"}}},
      {"Khela খেলা", {{L, "Khela "}, {B, "খেলা"}}},
      {"৳ ১,২৫০", {{B, "৳ ১"}, {C, ","}, {B, "২৫০"}}},  // Bengali digits and the taka sign are Bengali
      {"Coins: 120", {{L, "Coins"}, {C, ": 120"}}},
      {"120 কয়েন", {{C, "120 "}, {B, "কয়েন"}}},
      {"  ab", {{C, "  "}, {L, "ab"}}},
      {"ক্\u200Dষ", {{B, "ক্\u200Dষ"}}},                 // a joiner stays with its conjunct
      {"e\u0301!", {{L, "e\u0301"}, {C, "!"}}},        // a combining accent stays on its letter
      {"নীল: একটি গুটি", {{B, "নীল"}, {C, ": "}, {B, "একটি গুটি"}}},
      {"café", {{L, "café"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Pieces(c.text), c.runs);
  }
}

TEST(SplitScriptRuns, KeepsSignsTheBengaliFaceHasInsideTheBengaliRun) {
  auto hasComma = [](char32_t c) { return c == U','; };
  EXPECT_EQ(Pieces("৳ ১,২৫০", hasComma), (std::vector<Piece>{{B, "৳ ১,২৫০"}}));
  // A sign the face lacks still gets a run of its own, and the Latin face for it.
  EXPECT_EQ(Pieces("৳ ১:২", hasComma), (std::vector<Piece>{{B, "৳ ১"}, {C, ":"}, {B, "২"}}));
  // After Latin text the face's signs change nothing.
  EXPECT_EQ(Pieces("a,b", hasComma), (std::vector<Piece>{{L, "a"}, {C, ","}, {L, "b"}}));
}

TEST(SplitScriptRuns, RunsCoverTheWholeTextInOrder) {
  for (std::string_view s : {"খেলা Khela 12, ৳ ১,২৫০!", "\xff\xfe broken খ", "a\u200Db"}) {
    SCOPED_TRACE(s);
    size_t at = 0;
    for (const ScriptRun& r : SplitScriptRuns(s)) {
      EXPECT_EQ(r.begin, at);
      EXPECT_GT(r.end, r.begin);
      at = r.end;
    }
    EXPECT_EQ(at, s.size());
  }
}

std::vector<std::string> Clusters(std::string_view s) {
  std::vector<std::string> out;
  auto b = ClusterBoundaries(s);
  for (size_t i = 1; i < b.size(); ++i) out.emplace_back(s.substr(b[i - 1], b[i] - b[i - 1]));
  return out;
}

TEST(ClusterBoundaries, KeepsMarksAndConjunctsWithTheirBase) {
  struct Case {
    const char* text;
    std::vector<std::string> clusters;
  } cases[] = {
      {"abc", {"a", "b", "c"}},
      {"খেলা", {"খে", "লা"}},                        // vowel signs stay on their consonant
      {"কয়েন", {"ক", "য়ে", "ন"}},                     // য + nukta + e-kar
      {"ক্ষমা", {"ক্ষ", "মা"}},                        // ka + virama + ssa: one conjunct
      {"স্ত্রী", {"স্ত্রী"}},                           // three consonants in one conjunct
      {"বাংলা", {"বাং", "লা"}},                       // anusvara stays
      {"ক্\u200Cষ", {"ক্\u200C", "ষ"}},               // a non-joiner breaks the conjunct
      {"আমি", {"আ", "মি"}},                           // an independent vowel starts a cluster
      {"e\u0301x", {"e\u0301", "x"}},
      {"a\r\nb", {"a", "\r\n", "b"}},
      {"৳ ১", {"৳", " ", "১"}},
      {"\xff" "a", {"\xff", "a"}},                     // a malformed byte stands alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Clusters(c.text), c.clusters);
  }
}

TEST(ScriptOf, ClassifiesDigitsSignsAndLetters) {
  struct Case {
    char32_t c;
    Script script;
  } cases[] = {
      {U'a', L}, {U'Z', L}, {U'é', L}, {U'Ж', L}, {U'7', C}, {U' ', C}, {U'%', C}, {U'•', C},
      {0x0995, B}, {0x09E7, B}, {0x09F3, B}, {0x0964, B}, {0x09CD, B},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptOf(c.c), c.script) << static_cast<uint32_t>(c.c);
}

}  // namespace
}  // namespace khela
