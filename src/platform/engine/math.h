/*
 * Small value types for points, colours and rectangles, with their arithmetic inline so that they
 * can be passed and returned by value. Operators return new values, except the compound
 * assignments, which change the vector in place. Equality compares floats exactly, with no
 * tolerance, so two results reached by different arithmetic may differ.
 */
#pragma once
// Plain 2D value types shared by the engine, the renderer and the game.
#include <cmath>
#include <cstdint>

namespace khela {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
  // A zero vector stays zero instead of dividing by zero, so callers can test for a missing
  // direction.
  Vec2 Normalized() const { float l = Length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  // `t` is not clamped: 0 gives a, 1 gives b, and values beyond that range extrapolate.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  // Rotates by `degrees` counter-clockwise.
  Vec2 Rotated(float degrees) const {
    if (degrees == 0) return *this;  // the common case, without trigonometry
    float r = degrees * 3.14159265358979f / 180.0f, c = std::cos(r), s = std::sin(r);
    // With y pointing up, (1, 0) turned by 90 degrees becomes about (0, 1).
    return {x * c - y * s, x * s + y * c};
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color RGB8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // Replaces the alpha rather than multiplying it.
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// An axis-aligned rectangle: `min` is the lower-left corner.
struct Rect {
  Vec2 min, size;
  constexpr Vec2 Center() const { return {min.x + size.x / 2, min.y + size.y / 2}; }
  constexpr Vec2 Max() const { return {min.x + size.x, min.y + size.y}; }
  constexpr bool Contains(Vec2 p) const {
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  constexpr bool operator==(const Rect&) const = default;
};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace khela
