#pragma once
// AnimationCurve: a value over time through key frames, cubic Hermite between keys
// (each key's out tangent leaves it, the next key's in tangent arrives), and held at
// the first and last key's value outside the key range. An empty curve is 0 everywhere.
#include <vector>

namespace khela {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope (value per second) arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), starting and ending flat.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  float Evaluate(float time) const;

  // Inserts in time order; a key at the time of an existing key replaces it. Returns its index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void RemoveKey(int index);
  // Sets both tangents of key `index` to the mean of the slopes of the segments on either
  // side (the one segment's slope at the first and last key), so the curve passes through
  // the key without a kink. `weight` (0..1) flattens the tangent towards zero: 0 keeps the
  // mean slope, 1 makes the key flat.
  void SmoothTangents(int index, float weight = 0);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace khela
