#include "shell/board_sounds.h"

namespace khela {
namespace {

AudioClipPtr Share(AudioClip clip) { return std::make_shared<const AudioClip>(std::move(clip)); }

// One strike of the die on the table: a click of noise over a short wooden tone.
AudioClip Knock(double hz, float volume, uint32_t seed) {
  const Envelope hit{0.001, 0.025, 0.15f, 0.02};
  return AudioClip::Noise("Knock", 0.03, volume * 0.7f, hit, seed)
      .With(AudioClip::Tone("Knock", hz, 0.06, volume, hit, Waveform::Triangle));
}

AudioClip Silence(double seconds) { return AudioClip::Tone("Gap", 1, seconds, 0); }

BoardSounds Make() {
  BoardSounds s;
  // The strikes come quicker, then slower and softer as the tumble eases out: about
  // 0.85 s in all, under the roll's second, so the landing's knock stands alone.
  AudioClip roll = AudioClip::Noise("Shake", 0.12, 0.18f, {0.01, 0.05, 0.4f, 0.04}, 5);
  const double gaps[] = {0.03, 0.04, 0.05, 0.07, 0.09, 0.12};
  const double pitch[] = {520, 470, 560, 430, 500, 410};
  for (int i = 0; i < 6; ++i)
    roll = roll.Then(Silence(gaps[i])).Then(Knock(pitch[i], 0.32f - 0.035f * static_cast<float>(i), 20 + i));
  s.roll = Share(roll);
  // The landing: a lower, fuller knock and a softer bounce after it.
  s.land = Share(Knock(300, 0.38f, 41).Then(Silence(0.05)).Then(Knock(340, 0.16f, 43)));
  // The capture: a thump, then a falling slide as the pawn runs back to its yard.
  const AudioClip thump = AudioClip::Tone("Thump", 110, 0.12, 0.42f, {0.002, 0.06, 0.3f, 0.05}, Waveform::Sine)
                              .With(AudioClip::Noise("Thump", 0.06, 0.22f, {0.001, 0.03, 0.2f, 0.02}, 9));
  const AudioClip slide = AudioClip::Chirp("Slide", 880, 196, 0.34, 0.24f, {0.01, 0.05, 0.7f, 0.12},
                                           Waveform::Triangle);
  s.capture = Share(thump.Then(slide));
  return s;
}

}  // namespace

const BoardSounds& BoardSounds::Get() {
  static const BoardSounds sounds = Make();
  return sounds;
}

}  // namespace khela
