#include "platform/sdl/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/mask_clip.h"
#include "platform/media/image.h"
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

// Text lines not drawn for this many frames are dropped from the cache.
constexpr int64_t kTextKeepFrames = 120;
constexpr int kMinFontPx = 4, kMaxFontPx = 512;

}  // namespace

struct Painter::Impl {
  SDL_Renderer* renderer;
  FontFiles files;
  std::string fontError;
  std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts;
  std::unordered_map<const Image*, ImageTexture> images;
  std::map<std::tuple<std::string, int, bool, bool>, TextTexture> texts;
  int64_t frame = 0;

  ~Impl() {
    for (auto& [k, t] : images) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts) SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
  }

  TTF_Font* Font(float sizePx, bool bold, bool display = false) {
    int size = std::clamp(static_cast<int>(std::lround(sizePx)), kMinFontPx, kMaxFontPx);
    // Without a display face, titles are set in the bold interface face.
    if (display && files.display.empty()) {
      display = false;
      bold = true;
    }
    if (display) bold = false;
    auto key = std::make_tuple(size, bold, display);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    bool ownBold = bold && !files.bold.empty();
    const std::string& file = display ? files.display : (ownBold ? files.bold : files.regular);
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
      Log::Error(std::string("Font: ") + TTF_GetError());
      return fonts[key] = nullptr;
    }
    if (bold && !ownBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    return fonts[key] = f;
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

  TextTexture* TextTex(const std::string& text, int size, bool bold, bool display, TTF_Font* font) {
    auto key = std::make_tuple(text, size, bold, display);
    if (auto it = texts.find(key); it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    // Rendered white; the run's colour is applied by colour and alpha modulation.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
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
    SDL_Texture* tex = cmd.texture ? ImageTex(cmd.texture) : nullptr;
    int n = static_cast<int>(v.size() - v.size() % 3);
    SDL_RenderGeometry(renderer, tex, v.data(), n, nullptr, 0);
  }

  void Text(const DrawCommand& cmd) {
    TTF_Font* font = Font(cmd.fontSize, cmd.bold, cmd.display);
    if (!font) return;
    int size = std::clamp(static_cast<int>(std::lround(cmd.fontSize)), kMinFontPx, kMaxFontPx);
    auto measure = [font](std::string_view s) -> float {
      if (s.empty()) return 0;
      int w = 0, h = 0;
      std::string str(s);
      TTF_SizeUTF8(font, str.c_str(), &w, &h);
      return static_cast<float>(w);
    };
    auto lines = BreakLines(cmd.text, cmd.rect.size.x, cmd.wrap, measure);
    PlaceLines(lines, cmd.rect, static_cast<float>(TTF_FontLineSkip(font)), cmd.align, cmd.valign);
    SDL_Color c = ToSdl(cmd.color);
    for (const auto& line : lines) {
      if (line.text.empty()) continue;
      TextTexture* t = TextTex(line.text, size, cmd.bold, cmd.display, font);
      if (!t) continue;
      SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t->texture, c.a);
      SDL_FRect dst{std::round(line.topLeft.x), std::round(line.topLeft.y), static_cast<float>(t->width),
                    static_cast<float>(t->height)};
      SDL_RenderCopyF(renderer, t->texture, nullptr, &dst);
    }
  }

  void DropUnused() {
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
  }
};

Painter::Painter(SDL_Renderer* renderer, FontFiles fonts) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->files = std::move(fonts);
  // The font renderer counts its users; each painter holds one reference.
  ttf_ = TTF_Init() == 0;
  if (!ttf_) impl_->fontError = std::string("Cannot start the font renderer: ") + TTF_GetError();
  else if (!impl_->Font(16, false)) impl_->fontError = "cannot open the font " + impl_->files.regular;
}

Painter::~Painter() {
  impl_.reset();  // fonts close before the font renderer stops
  if (ttf_) TTF_Quit();
}

float Painter::MeasureWidth(std::string_view text, float sizePx, bool bold) {
  if (text.empty()) return 0;
  TTF_Font* font = impl_->Font(sizePx, bold);
  if (!font) return 0;
  int w = 0, h = 0;
  std::string s(text);
  TTF_SizeUTF8(font, s.c_str(), &w, &h);
  return static_cast<float>(w);
}

size_t Painter::cachedImages() const { return impl_->images.size(); }
size_t Painter::cachedTextLines() const { return impl_->texts.size(); }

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
