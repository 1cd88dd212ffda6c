#include "platform/sdl/shape_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace khela {
namespace {

// The vertices moved by (-dx, -dy): the shape relative to its box's corner.
struct Relative {
  const SDL_Vertex* v;
  size_t n;
  float dx, dy;
  SDL_FPoint At(size_t i) const { return {v[i].position.x - dx, v[i].position.y - dy}; }
};

bool SameShape(const std::vector<SDL_Vertex>& stored, const Relative& r) {
  if (stored.size() != r.n) return false;
  for (size_t i = 0; i < r.n; ++i) {
    SDL_FPoint p = r.At(i);
    const SDL_Vertex& s = stored[i];
    const SDL_Color& c = r.v[i].color;
    if (s.position.x != p.x || s.position.y != p.y || s.color.r != c.r || s.color.g != c.g || s.color.b != c.b ||
        s.color.a != c.a)
      return false;
  }
  return true;
}

// FNV-1a over the relative positions' bits and the colours.
uint64_t HashShape(const Relative& r, int width, int height) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&width, sizeof width);
  mix(&height, sizeof height);
  for (size_t i = 0; i < r.n; ++i) {
    SDL_FPoint p = r.At(i);
    mix(&p, sizeof p);
    mix(&r.v[i].color, sizeof r.v[i].color);
  }
  return h;
}

// A shape seen in the last frame (only its hash and box), or stored with its picture.
struct Entry {
  std::vector<SDL_Vertex> shape;  // once stored: relative to the box's whole-pixel corner
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int64_t lastUsed = 0;
};

}  // namespace

struct ShapeCache::Impl {
  SDL_Renderer* renderer;
  std::unordered_multimap<uint64_t, Entry> entries;
  SDL_Texture* Store(Entry& entry);
};

ShapeCache::ShapeCache(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) { impl_->renderer = renderer; }

ShapeCache::~ShapeCache() {
  for (auto& [k, e] : impl_->entries)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

size_t ShapeCache::stored() const {
  size_t n = 0;
  for (const auto& [k, e] : impl_->entries) n += e.texture ? 1 : 0;
  return n;
}

void ShapeCache::Paint(const std::vector<SDL_Vertex>& vertices, int64_t frame) {
  int n = static_cast<int>(vertices.size() - vertices.size() % 3);
  if (n < 3) return;
  float minX = vertices[0].position.x, minY = vertices[0].position.y, maxX = minX, maxY = minY;
  for (int i = 0; i < n; ++i) {
    minX = std::min(minX, vertices[i].position.x);
    minY = std::min(minY, vertices[i].position.y);
    maxX = std::max(maxX, vertices[i].position.x);
    maxY = std::max(maxY, vertices[i].position.y);
  }
  // A pixel of margin round the box: the rasteriser's edge rule may fill the pixel a
  // shape's edge only touches.
  float left = std::floor(minX) - 1, top = std::floor(minY) - 1;
  int width = static_cast<int>(std::ceil(maxX) - left) + 1, height = static_cast<int>(std::ceil(maxY) - top) + 1;
  if (width * static_cast<int64_t>(height) < kMinArea || width > kMaxSide || height > kMaxSide) {
    SDL_RenderGeometry(impl_->renderer, nullptr, vertices.data(), n, nullptr, 0);
    return;
  }
  const Relative shape{vertices.data(), static_cast<size_t>(n), left, top};
  uint64_t key = HashShape(shape, width, height);
  Entry* entry = nullptr;
  auto [from, to] = impl_->entries.equal_range(key);
  for (auto it = from; it != to && !entry; ++it) {
    Entry& e = it->second;
    // A stored picture is used only for exactly its shape; a shape merely seen is known
    // by its hash (storing it draws the shape in hand, so a rare collision costs nothing).
    if (e.width == width && e.height == height && (!e.texture || SameShape(e.shape, shape))) entry = &e;
  }
  SDL_Texture* texture = nullptr;
  if (entry) {
    // Stored once it is drawn a second frame running.
    if (!entry->texture && entry->lastUsed == frame - 1) {
      entry->shape.resize(shape.n);
      for (size_t i = 0; i < shape.n; ++i) entry->shape[i] = {shape.At(i), vertices[i].color, vertices[i].tex_coord};
      impl_->Store(*entry);
    }
    texture = entry->texture;
    entry->lastUsed = frame;
  } else {
    Entry fresh;
    fresh.width = width;
    fresh.height = height;
    fresh.lastUsed = frame;
    impl_->entries.emplace(key, std::move(fresh));
  }
  if (!texture) {
    SDL_RenderGeometry(impl_->renderer, nullptr, vertices.data(), n, nullptr, 0);
    return;
  }
  SDL_Rect dst{static_cast<int>(left), static_cast<int>(top), width, height};
  SDL_RenderCopy(impl_->renderer, texture, nullptr, &dst);
}

SDL_Texture* ShapeCache::Impl::Store(Entry& entry) {
  // The shape is blended onto a clear picture the way it would be onto the frame, so
  // its own overlaps (a card over its shadow, the felt's pattern over its gradient) mix
  // as they would there. That leaves colours multiplied by their coverage; dividing it
  // back out makes the copy's usual alpha blending give what filling the triangles gives.
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, entry.width, entry.height);
  if (!target) return nullptr;
  // The target switch drops the viewport and clip; they are put back after.
  SDL_Rect viewport, clip;
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderGetClipRect(renderer, &clip);
  bool clipped = SDL_RenderIsClipEnabled(renderer);
  std::vector<Uint32> pixels(static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height));
  bool drawn = SDL_SetRenderTarget(renderer, target) == 0;
  if (drawn) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, nullptr, entry.shape.data(), static_cast<int>(entry.shape.size()), nullptr, 0);
    drawn = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), entry.width * 4) == 0;
  }
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_DestroyTexture(target);
  SDL_RenderSetViewport(renderer, &viewport);
  SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
  if (!drawn) return nullptr;
  for (Uint32& p : pixels) {
    Uint32 a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto undo = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
    p = (a << 24) | (undo((p >> 16) & 0xff) << 16) | (undo((p >> 8) & 0xff) << 8) | undo(p & 0xff);
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, entry.width, entry.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, pixels.data(), entry.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  entry.texture = texture;
  return texture;
}

void ShapeCache::DropUnused(int64_t frame) {
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();) {
    // A shape seen once and not the next frame is forgotten at once; stored ones are kept
    // a while.
    int64_t keep = it->second.texture ? kKeepFrames : 1;
    if (frame - it->second.lastUsed > keep) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = impl_->entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace khela
