#pragma once
// Painter: paints a DrawList with a window's renderer. Keeps the uploaded textures of
// images (re-uploaded when an image's version changes, dropped when the image is gone)
// and of recently drawn text lines, and the line breaking of recent text commands; on
// the software renderer also the pictures of shapes drawn the same way frame after
// frame (ShapeCache).
//
// Text is split into script runs (platform/lang/script_runs.h): Bengali runs are
// shaped with the Bengali face and its script set, the rest with the Latin face; a
// line's runs are measured and drawn together, so alignment and wrapping see one line.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/draw_list.h"
#include "platform/sdl/font_files.h"

struct SDL_Renderer;

namespace khela {

class Painter {
 public:
  Painter(SDL_Renderer* renderer, FontFiles fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // False (with the reason) when the font cannot be opened.
  bool Ready(std::string& error) const;
  // Clears to the list's clear colour and paints its commands in order. With a viewport
  // (renderer pixels), the list is painted into that part of the target only, and the
  // rest is cleared to `barColor` (letter-boxing).
  void Paint(const DrawList& list);
  void Paint(const DrawList& list, Rect viewport, Color barColor);

  // The width in pixels of one line of interface text as painted (every script run in
  // its face).
  float MeasureWidth(std::string_view text, float sizePx, bool bold);

  // Textures held for images, text lines and shapes (for tests and diagnostics).
  size_t cachedImages() const;
  size_t cachedTextLines() const;
  size_t cachedLayouts() const;
  size_t cachedShapes() const;

 private:
  void PaintCommands(const DrawList& list);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ttf_ = false;  // this painter holds a reference on the font renderer
};

}  // namespace khela
