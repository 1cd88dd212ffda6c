/*
 * Paints into an SDL surface in memory and copies the result out as an Image. Create finds the
 * fonts, then builds surface, software renderer and painter in that order, each needing the one
 * before; any failure returns null with the reason. Paint can then be called repeatedly on the
 * same surface.
 */
#include "platform/sdl/offscreen.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/font_files.h"
#include "platform/sdl/painter.h"

namespace khela {

struct OffscreenPainter::Surface {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The renderer draws into the surface, so it goes first.
  ~Surface() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

std::unique_ptr<OffscreenPainter> OffscreenPainter::Create(int width, int height, std::string& error) {
  FontFiles fonts;
  if (!FindFontFiles(DefaultFontDirs(), fonts, error)) return nullptr;
  std::unique_ptr<OffscreenPainter> out(new OffscreenPainter());
  out->surface_ = std::make_unique<Surface>();
  out->surface_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (out->surface_->surface) out->surface_->renderer = SDL_CreateSoftwareRenderer(out->surface_->surface);
  // Also catches a failed surface, which leaves the renderer null.
  if (!out->surface_->renderer) {
    error = std::string("Cannot create an offscreen renderer: ") + SDL_GetError();
    return nullptr;
  }
  out->painter_ = std::make_unique<Painter>(out->surface_->renderer, fonts);
  if (!out->painter_->Ready(error)) return nullptr;
  return out;
}

OffscreenPainter::~OffscreenPainter() {
  painter_.reset();  // its textures belong to the renderer
}

Image OffscreenPainter::Paint(const DrawList& list) {
  painter_->Paint(list);
  // SDL may queue draw calls; without the flush the pixels could be read too early.
  SDL_RenderFlush(surface_->renderer);
  SDL_Surface* s = surface_->surface;
  Image image(s->w, s->h);
  auto& px = image.pixels();
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * s->w * 4], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return image;
}

}  // namespace khela
