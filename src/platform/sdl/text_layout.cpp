#include "platform/sdl/text_layout.h"

#include "platform/lang/script_runs.h"

namespace khela {
namespace {

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Breaks one paragraph (no '\n') into lines no wider than maxWidth.
void BreakParagraph(std::string_view para, float maxWidth, const MeasureText& measure, std::vector<TextLine>& out) {
  std::string line;
  bool broke = false;  // the current line began at a break: its leading spaces are dropped
  auto flush = [&] {
    std::string_view kept = TrimRight(line);
    out.push_back({std::string(kept), measure(kept), {}});
    line.clear();
    broke = true;
  };
  size_t i = 0;
  while (i < para.size()) {
    size_t j = i;
    bool space = para[i] == ' ';
    while (j < para.size() && (para[j] == ' ') == space) ++j;
    std::string_view piece = para.substr(i, j - i);
    i = j;
    if (space) {
      if (!(broke && line.empty())) line += piece;
      continue;
    }
    if (!TrimRight(line).empty() && measure(line + std::string(piece)) > maxWidth) flush();
    if (TrimRight(line).empty() && measure(line + std::string(piece)) > maxWidth) {
      // A word too wide for a line of its own: break it between grapheme clusters
      // (a Bengali conjunct or a letter with its vowel sign stays whole; an
      // indentation before it would only make an empty first line).
      line.clear();
      for (size_t k = 0; k < piece.size();) {
        size_t n = ClusterEnd(piece, k) - k;
        std::string_view ch = piece.substr(k, n);
        if (!line.empty() && measure(line + std::string(ch)) > maxWidth) flush();
        line += ch;
        k += n;
      }
      continue;
    }
    line += piece;
  }
  std::string_view kept = TrimRight(line);
  out.push_back({std::string(kept), measure(kept), {}});
}

}  // namespace

std::vector<TextLine> BreakLines(std::string_view text, float maxWidth, bool wrap, const MeasureText& measure) {
  std::vector<TextLine> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (wrap && maxWidth > 0) {
      BreakParagraph(para, maxWidth, measure, out);
    } else {
      out.push_back({std::string(para), measure(para), {}});
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void PlaceLines(std::vector<TextLine>& lines, Rect rect, float lineHeight, TextAlign align, TextVAlign valign) {
  float total = lineHeight * static_cast<float>(lines.size());
  float y = rect.min.y;
  if (valign == TextVAlign::Middle) y += (rect.size.y - total) / 2;
  if (valign == TextVAlign::Bottom) y += rect.size.y - total;
  for (auto& line : lines) {
    float x = rect.min.x;
    if (align == TextAlign::Center) x += (rect.size.x - line.width) / 2;
    if (align == TextAlign::Right) x += rect.size.x - line.width;
    line.topLeft = {x, y};
    y += lineHeight;
  }
}

}  // namespace khela
