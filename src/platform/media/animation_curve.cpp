/*
 * Keeps keys sorted by time, with no two at the same time, and blends the two around a requested
 * time. The constructor and the factories pass each key through AddKey, so they accept keys in any
 * order. Evaluate relies on that order for its binary search.
 */
#include "platform/media/animation_curve.h"

#include <algorithm>

namespace khela {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With equal times the slope would divide by zero; AddKey then lets the second key replace the
  // first, leaving a constant v1.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  // Past these two checks t lies strictly between the first and last key, so the search below
  // finds a key with another before it.
  if (t >= keys_.back().time) return keys_.back().value;
  // First key later than t; the segment is [it-1, it].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // Tangents are slopes per second, so dt scales them to the segment. EaseInOut(0, 0, 2, 10) at
  // 0.5 has s = 0.25, h01 = 0.15625 and gives 1.5625.
  float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float v) { return k.time < v; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    // Inserting may move the storage, so the returned iterator replaces the old one before the
    // index is taken.
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  if (index < 0 || index >= length() || keys_.size() < 2) return;
  auto slope = [this](int i) {  // of the segment from key i to key i + 1
    float dt = keys_[i + 1].time - keys_[i].time;
    return dt > 0 ? (keys_[i + 1].value - keys_[i].value) / dt : 0.0f;
  };
  float m;
  if (index == 0)
    m = slope(0);
  else if (index == length() - 1)
    m = slope(index - 1);
  else
    m = (slope(index - 1) + slope(index)) / 2;
  // Neighbouring slopes 2 and 4 give 3; weight 0.5 halves that to 1.5.
  m *= 1 - std::clamp(weight, 0.0f, 1.0f);
  keys_[index].inTangent = keys_[index].outTangent = m;
}

}  // namespace khela
