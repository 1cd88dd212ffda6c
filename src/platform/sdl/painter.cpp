#include "platform/sdl/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/mask_clip.h"
#include "platform/lang/script_runs.h"
#include "platform/log/log.h"
#include "platform/media/image.h"
#include "platform/sdl/shape_cache.h"
#include "platform/sdl/text_layout.h"

namespace khela {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

struct ImageTexture {
  std::weak_ptr<const Image> image;  // expired: the image is gone and the texture goes too
  SDL_Texture* texture = nullptr;
  uint64_t version = 0;
  int width = 0, height = 0;
};

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int64_t lastUsed = 0;
};

// A text command's lines as broken for one font size and width: breaking measures
// every run of every candidate line, so it is done once, not every frame.
struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  int64_t lastUsed = 0;
};
using LayoutKey = std::tuple<std::string, int, bool, bool, bool, int>;  // text, size, bold, display, wrap, width

// Which face draws a run: Bengali runs the Bengali face; the rest the interface face,
// or the display face in titles.
enum class Face { Latin, Bengali, Display, BengaliDisplay };

// Text lines and layouts not drawn for this many frames are dropped from the caches.
constexpr int64_t kTextKeepFrames = 120;
constexpr int kMinFontPx = 4, kMaxFontPx = 512;

}  // namespace

struct Painter::Impl {
  SDL_Renderer* renderer;
  FontFiles files;
  std::string fontError;
  std::map<std::tuple<int, bool, Face>, TTF_Font*> fonts;
  std::unordered_map<const Image*, ImageTexture> images;
  std::map<std::tuple<std::string, int, bool, bool>, TextTexture> texts;
  std::map<LayoutKey, TextLayout> layouts;
  // Widths asked for by the interface (a field's caret every frame), by text, size, bold.
  struct Width {
    float px = 0;
    int64_t lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, bool>, Width, std::less<>> widths;
  std::unique_ptr<ShapeCache> shapes;
  int64_t frame = 0;

  ~Impl() {
    shapes.reset();
    for (auto& [k, t] : images) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts) SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
  }

  static int SizeOf(float sizePx) { return std::clamp(static_cast<int>(std::lround(sizePx)), kMinFontPx, kMaxFontPx); }

  // The face at a size. Each face is opened with its script set, so the shaper
  // reorders and joins Bengali (vowel signs before their consonant, conjuncts). Without
  // a Bengali face, Bengali runs fall back to the interface one; without a display
  // face, titles are set in the bold interface face.
  TTF_Font* Font(int size, bool bold, Face face = Face::Latin) {
    if (face == Face::BengaliDisplay && files.bengaliDisplay.empty()) {
      face = Face::Bengali;
      bold = true;
    }
    if (face == Face::BengaliDisplay) bold = false;
    if (face == Face::Bengali && files.bengali.empty()) face = Face::Latin;
    if (face == Face::Display && files.display.empty()) {
      face = Face::Latin;
      bold = true;
    }
    if (face == Face::Display) bold = false;
    auto key = std::make_tuple(size, bold, face);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    const std::string& regular = face == Face::Bengali          ? files.bengali
                                 : face == Face::BengaliDisplay ? files.bengaliDisplay
                                 : face == Face::Display        ? files.display
                                                                : files.regular;
    const std::string& boldFile = face == Face::Bengali ? files.bengaliBold : files.bold;
    bool ownBold = bold && !boldFile.empty();
    TTF_Font* f = TTF_OpenFont((ownBold ? boldFile : regular).c_str(), size);
    if (!f) {
      Log::Error(std::string("Font: ") + TTF_GetError());
      return fonts[key] = nullptr;
    }
    if (bold && !ownBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, face == Face::Bengali || face == Face::BengaliDisplay ? "Beng" : "Latn");
    return fonts[key] = f;
  }

  // The text's script runs, each with the font that draws it. A title's Bengali runs
  // are set in the Bengali display face (the Latin display face has no Bengali
  // letters), or the bold Bengali face without one.
  struct Run {
    std::string_view text;
    TTF_Font* font;
  };
  std::vector<Run> Runs(std::string_view text, int size, bool bold, bool display) {
    std::vector<Run> out;
    TTF_Font* latin = Font(size, bold, display ? Face::Display : Face::Latin);
    TTF_Font* bengali = display ? Font(size, true, Face::BengaliDisplay) : Font(size, bold, Face::Bengali);
    if (files.bengali.empty() && (!display || files.bengaliDisplay.empty())) bengali = nullptr;
    auto has = [bengali](char32_t c) { return bengali && c <= 0xFFFF && TTF_GlyphIsProvided32(bengali, c); };
    for (const ScriptRun& r : SplitScriptRuns(text, has)) {
      TTF_Font* f = r.script == Script::Bengali && bengali ? bengali : latin;
      std::string_view piece = text.substr(r.begin, r.end - r.begin);
      if (!out.empty() && out.back().font == f) {
        out.back().text = std::string_view(out.back().text.data(), out.back().text.size() + piece.size());
      } else {
        out.push_back({piece, f});
      }
    }
    return out;
  }

  float Measure(std::string_view text, int size, bool bold, bool display) {
    float total = 0;
    for (const Run& r : Runs(text, size, bold, display)) {
      if (!r.font) continue;
      int w = 0, h = 0;
      std::string str(r.text);
      TTF_SizeUTF8(r.font, str.c_str(), &w, &h);
      total += static_cast<float>(w);
    }
    return total;
  }

  TextLayout& LayoutOf(const DrawCommand& cmd, int size) {
    int width = static_cast<int>(std::lround(cmd.rect.size.x));
    LayoutKey key{cmd.text, size, cmd.bold, cmd.display, cmd.wrap && width > 0, cmd.wrap ? width : 0};
    if (auto it = layouts.find(key); it != layouts.end()) {
      it->second.lastUsed = frame;
      return it->second;
    }
    bool bold = cmd.bold, display = cmd.display;
    auto measure = [this, size, bold, display](std::string_view s) -> float {
      return s.empty() ? 0 : Measure(s, size, bold, display);
    };
    TextLayout layout;
    layout.lines = BreakLines(cmd.text, cmd.rect.size.x, cmd.wrap, measure);
    // Lines are as tall as the tallest face the text uses, so Latin text keeps its
    // height and Bengali text (taller above and below) is not cut.
    int skip = TTF_FontLineSkip(Font(size, bold, display ? Face::Display : Face::Latin));
    for (const Run& r : Runs(cmd.text, size, bold, display))
      if (r.font) skip = std::max(skip, TTF_FontLineSkip(r.font));
    layout.lineHeight = static_cast<float>(skip);
    layout.lastUsed = frame;
    return layouts[key] = std::move(layout);
  }

  SDL_Texture* ImageTex(const std::shared_ptr<const Image>& image) {
    if (!image || image->empty()) return nullptr;
    auto& entry = images[image.get()];
    if (entry.texture && (entry.image.expired() || entry.image.lock() != image)) {
      // The address was reused by a different image.
      SDL_DestroyTexture(entry.texture);
      entry = {};
    }
    if (entry.texture && entry.version == image->version()) return entry.texture;
    if (!entry.texture || entry.width != image->width() || entry.height != image->height()) {
      if (entry.texture) SDL_DestroyTexture(entry.texture);
      entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image->width(),
                                        image->height());
      if (!entry.texture) {
        Log::Warning(std::string("Texture: ") + SDL_GetError());
        images.erase(image.get());
        return nullptr;
      }
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      entry.width = image->width();
      entry.height = image->height();
    }
    SDL_UpdateTexture(entry.texture, nullptr, image->pixels().data(), image->width() * 4);
    entry.image = image;
    entry.version = image->version();
    return entry.texture;
  }

  // One line drawn white (the command's colour is applied by colour and alpha
  // modulation): each run with its own face, side by side on a shared baseline.
  SDL_Surface* RenderLine(const std::string& text, int size, bool bold, bool display) {
    const SDL_Color white{255, 255, 255, 255};
    std::vector<Run> runs = Runs(text, size, bold, display);
    if (runs.size() == 1) return runs[0].font ? TTF_RenderUTF8_Blended(runs[0].font, text.c_str(), white) : nullptr;
    std::vector<std::pair<SDL_Surface*, int>> pieces;  // surface, ascent
    int width = 0, ascent = 0, below = 0;
    for (const Run& r : runs) {
      if (!r.font) continue;
      SDL_Surface* piece = TTF_RenderUTF8_Blended(r.font, std::string(r.text).c_str(), white);
      if (!piece) continue;
      int a = TTF_FontAscent(r.font);
      pieces.emplace_back(piece, a);
      width += piece->w;
      ascent = std::max(ascent, a);
      below = std::max(below, piece->h - a);
    }
    SDL_Surface* line = pieces.empty() ? nullptr
                                       : SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(ascent + below, 1),
                                                                        32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (auto& [piece, a] : pieces) {
      if (line) {
        SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);  // runs do not overlap: copy alpha as it is
        SDL_Rect at{x, ascent - a, piece->w, piece->h};
        SDL_BlitSurface(piece, nullptr, line, &at);
      }
      x += piece->w;
      SDL_FreeSurface(piece);
    }
    return line;
  }

  TextTexture* TextTex(const std::string& text, int size, bool bold, bool display) {
    auto key = std::make_tuple(text, size, bold, display);
    if (auto it = texts.find(key); it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    SDL_Surface* s = RenderLine(text, size, bold, display);
    if (!s) return nullptr;
    TextTexture t;
    t.texture = SDL_CreateTextureFromSurface(renderer, s);
    t.width = s->w;
    t.height = s->h;
    t.lastUsed = frame;
    SDL_FreeSurface(s);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return &(texts[key] = t);
  }

  void Triangles(const DrawCommand& cmd) {
    if (cmd.vertices.size() < 3) return;
    // A masked command is cut to its side of the mask before it is painted.
    std::vector<DrawVertex> cut;
    if (!cmd.mask.empty())
      cut = ClipToMask(cmd.vertices, cmd.mask, cmd.maskOutside ? MaskSide::Outside : MaskSide::Inside);
    const std::vector<DrawVertex>& source = cmd.mask.empty() ? cmd.vertices : cut;
    if (source.size() < 3) return;
    std::vector<SDL_Vertex> v;
    v.reserve(source.size());
    for (const auto& d : source) v.push_back({{d.pos.x, d.pos.y}, ToSdl(d.color), {d.uv.x, d.uv.y}});
    if (!cmd.texture && shapes) {
      shapes->Paint(v, frame);
      return;
    }
    SDL_Texture* tex = ImageTex(cmd.texture);
    int n = static_cast<int>(v.size() - v.size() % 3);
    SDL_RenderGeometry(renderer, tex, v.data(), n, nullptr, 0);
  }

  void Text(const DrawCommand& cmd) {
    int size = SizeOf(cmd.fontSize);
    if (!Font(size, cmd.bold, cmd.display ? Face::Display : Face::Latin)) return;
    TextLayout& layout = LayoutOf(cmd, size);
    std::vector<TextLine>& lines = layout.lines;
    PlaceLines(lines, cmd.rect, layout.lineHeight, cmd.align, cmd.valign);
    SDL_Color c = ToSdl(cmd.color);
    for (const auto& line : lines) {
      if (line.text.empty()) continue;
      TextTexture* t = TextTex(line.text, size, cmd.bold, cmd.display);
      if (!t) continue;
      SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t->texture, c.a);
      SDL_FRect dst{std::round(line.topLeft.x), std::round(line.topLeft.y), static_cast<float>(t->width),
                    static_cast<float>(t->height)};
      SDL_RenderCopyF(renderer, t->texture, nullptr, &dst);
    }
  }

  void DropUnused() {
    if (shapes) shapes->DropUnused(frame);
    for (auto it = images.begin(); it != images.end();) {
      if (it->second.image.expired()) {
        SDL_DestroyTexture(it->second.texture);
        it = images.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > kTextKeepFrames) {
        SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(layouts, [this](const auto& entry) { return frame - entry.second.lastUsed > kTextKeepFrames; });
    std::erase_if(widths, [this](const auto& entry) { return frame - entry.second.lastUsed > kTextKeepFrames; });
  }
};

Painter::Painter(SDL_Renderer* renderer, FontFiles fonts) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  // Only the software renderer fills triangles pixel by pixel on the processor; the
  // others fill them fast, so they paint every shape directly.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string_view(info.name) == "software")
    impl_->shapes = std::make_unique<ShapeCache>(renderer);
  impl_->files = std::move(fonts);
  // The font renderer counts its users; each painter holds one reference.
  ttf_ = TTF_Init() == 0;
  if (!ttf_) impl_->fontError = std::string("Cannot start the font renderer: ") + TTF_GetError();
  else if (!impl_->Font(16, false)) impl_->fontError = "cannot open the font " + impl_->files.regular;
  else if (impl_->files.bengali.empty())
    Log::Warning("No Bengali font found (Debian package fonts-noto-core): Bengali text shows missing glyphs");
}

Painter::~Painter() {
  impl_.reset();  // fonts close before the font renderer stops
  if (ttf_) TTF_Quit();
}

float Painter::MeasureWidth(std::string_view text, float sizePx, bool bold) {
  if (text.empty()) return 0;
  int size = Impl::SizeOf(sizePx);
  auto key = std::make_tuple(std::string(text), size, bold);
  auto it = impl_->widths.find(key);
  if (it == impl_->widths.end()) it = impl_->widths.emplace(key, Impl::Width{impl_->Measure(text, size, bold, false)}).first;
  it->second.lastUsed = impl_->frame;
  return it->second.px;
}

size_t Painter::cachedImages() const { return impl_->images.size(); }
size_t Painter::cachedTextLines() const { return impl_->texts.size(); }
size_t Painter::cachedLayouts() const { return impl_->layouts.size(); }
size_t Painter::cachedShapes() const { return impl_->shapes ? impl_->shapes->stored() : 0; }

bool Painter::Ready(std::string& error) const {
  error = impl_->fontError;
  return error.empty();
}

void Painter::Paint(const DrawList& list, Rect viewport, Color barColor) {
  SDL_Renderer* r = impl_->renderer;
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_Color bar = ToSdl(barColor);
  SDL_SetRenderDrawColor(r, bar.r, bar.g, bar.b, 255);
  SDL_RenderClear(r);
  SDL_Rect vp{static_cast<int>(std::lround(viewport.min.x)), static_cast<int>(std::lround(viewport.min.y)),
              static_cast<int>(std::lround(viewport.size.x)), static_cast<int>(std::lround(viewport.size.y))};
  SDL_Color bg = ToSdl(list.clearColor);
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(r, &vp);
  SDL_RenderSetViewport(r, &vp);
  PaintCommands(list);
  SDL_RenderSetViewport(r, nullptr);
}

void Painter::Paint(const DrawList& list) {
  SDL_Renderer* r = impl_->renderer;
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_Color bg = ToSdl(list.clearColor);
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(r);
  PaintCommands(list);
}

void Painter::PaintCommands(const DrawList& list) {
  SDL_Renderer* r = impl_->renderer;
  ++impl_->frame;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  for (const auto& cmd : list.commands) {
    if (cmd.clip && (cmd.clip->size.x <= 0 || cmd.clip->size.y <= 0)) continue;  // clipped away
    if (cmd.clip) {
      SDL_Rect clip{static_cast<int>(std::floor(cmd.clip->min.x)), static_cast<int>(std::floor(cmd.clip->min.y)),
                    static_cast<int>(std::ceil(cmd.clip->size.x)), static_cast<int>(std::ceil(cmd.clip->size.y))};
      SDL_RenderSetClipRect(r, &clip);
    }
    if (cmd.kind == DrawCommand::Kind::Text) {
      impl_->Text(cmd);
    } else {
      impl_->Triangles(cmd);
    }
    if (cmd.clip) SDL_RenderSetClipRect(r, nullptr);
  }
  impl_->DropUnused();
}

}  // namespace khela
