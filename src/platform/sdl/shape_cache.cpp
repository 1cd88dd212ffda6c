#include "platform/sdl/shape_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace khela {
namespace {

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
         a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
}

bool SameShape(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameVertex(a[i], b[i])) return false;
  return true;
}

// FNV-1a over the positions' bits and the colours.
uint64_t HashShape(const std::vector<SDL_Vertex>& v, int width, int height) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&width, sizeof width);
  mix(&height, sizeof height);
  for (const SDL_Vertex& x : v) {
    mix(&x.position, sizeof x.position);
    mix(&x.color, sizeof x.color);
  }
  return h;
}

struct Entry {
  std::vector<SDL_Vertex> shape;  // relative to the box's whole-pixel corner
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
  std::vector<SDL_Vertex> shape(vertices.begin(), vertices.begin() + n);
  for (SDL_Vertex& v : shape) {
    v.position.x -= left;
    v.position.y -= top;
  }
  uint64_t key = HashShape(shape, width, height);
  Entry* entry = nullptr;
  auto [from, to] = impl_->entries.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second.width == width && it->second.height == height && SameShape(it->second.shape, shape)) {
      entry = &it->second;
      break;
    }
  SDL_Texture* texture = nullptr;
  if (entry) {
    // Stored once it is drawn a second frame running.
    texture = entry->texture ? entry->texture : (entry->lastUsed == frame - 1 ? impl_->Store(*entry) : nullptr);
    entry->lastUsed = frame;
  } else {
    Entry fresh;
    fresh.shape = std::move(shape);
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
