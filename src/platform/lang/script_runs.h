#pragma once
// Splitting text by writing system, and finding where a user-perceived character (a
// grapheme cluster) ends. Plain code on UTF-8, no fonts: the painter picks a face per run
// and the line breaker steps by clusters.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace khela {

enum class Script {
  Bengali,  // the Bengali block (letters, signs, digits, the taka sign) and the dandas
  Latin,    // letters of every other writing system: drawn with the Latin face
  Common,   // digits, spaces, punctuation and signs shared by both
};

// The script of one code point. Joiners and combining marks report Common here;
// SplitScriptRuns keeps them with the character before them.
Script ScriptOf(char32_t c);

struct ScriptRun {
  Script script;
  size_t begin = 0, end = 0;  // byte offsets into the text
};

// Cuts `utf8` into maximal runs of one script. Spaces stay in the run before them (so
// the words of a Bengali phrase shape as one run); joiners and combining marks stay with
// the character they follow; other Common characters (digits, punctuation) form runs of
// their own, unless `bengaliHas` says the Bengali face has the character: then it stays
// in a Bengali run before it (so "৳ ১,২৫০" is one run when the face has the comma).
// Concatenating the runs gives back the text.
std::vector<ScriptRun> SplitScriptRuns(std::string_view utf8,
                                       const std::function<bool(char32_t)>& bengaliHas = nullptr);

// The byte offset where the grapheme cluster starting at `pos` ends. A cluster is a base
// character with its combining marks, vowel signs and joiners, and in Bengali the
// consonants joined to it by a virama (a conjunct); CR LF is one cluster. A malformed
// byte is a cluster of its own.
size_t ClusterEnd(std::string_view utf8, size_t pos);

// Every cluster boundary of `utf8`, from 0 to its size.
std::vector<size_t> ClusterBoundaries(std::string_view utf8);

// Decodes the code point at `pos` and its length; malformed bytes decode as U+FFFD of
// length 1.
char32_t DecodeAt(std::string_view utf8, size_t pos, size_t& length);

}  // namespace khela
