#include "shell/game_sounds.h"

namespace khela {
namespace {

AudioClipPtr Share(AudioClip clip) { return std::make_shared<const AudioClip>(std::move(clip)); }

GameSounds Make() {
  const Envelope pluck{0.002, 0.04, 0.3f, 0.03};
  const Envelope soft{0.01, 0, 1, 0.06};
  GameSounds s;
  s.click = Share(AudioClip::Tone("Click", 1400, 0.025, 0.22f, {0.001, 0.01, 0.4f, 0.01}, Waveform::Triangle));
  // Three short rattles of noise, then the die settling.
  const AudioClip rattle = AudioClip::Noise("Rattle", 0.05, 0.28f, {0.002, 0.02, 0.3f, 0.02}, 7);
  const AudioClip gap = AudioClip::Tone("Gap", 1, 0.03, 0);
  s.diceThrow = Share(rattle.Then(gap)
                          .Then(AudioClip::Noise("Rattle", 0.04, 0.22f, {0.002, 0.02, 0.3f, 0.02}, 11))
                          .Then(gap)
                          .Then(AudioClip::Noise("Rattle", 0.06, 0.26f, {0.002, 0.03, 0.2f, 0.03}, 13)));
  s.hop = Share(AudioClip::Chirp("Hop", 520, 880, 0.07, 0.28f, pluck, Waveform::Triangle));
  s.capture = Share(AudioClip::Chirp("Capture", 700, 160, 0.28, 0.32f, soft, Waveform::Square)
                        .With(AudioClip::Noise("Thud", 0.08, 0.2f, {0.001, 0.03, 0.2f, 0.04}, 3)));
  s.myTurn = Share(AudioClip::Chirp("MyTurn", 440, 880, 0.16, 0.28f, soft));
  s.otherTurn = Share(AudioClip::Chirp("OtherTurn", 660, 330, 0.16, 0.24f, soft));
  s.coin = Share(AudioClip::Tone("Coin", 1320, 0.06, 0.25f, pluck, Waveform::Square)
                     .Then(AudioClip::Tone("Coin", 1760, 0.14, 0.25f, pluck, Waveform::Square)));
  // A rising major arpeggio held on its top note.
  AudioClip win = AudioClip::Tone("Win", 523.25, 0.11, 0.3f, pluck, Waveform::Triangle);
  for (double hz : {659.25, 783.99}) win = win.Then(AudioClip::Tone("Win", hz, 0.11, 0.3f, pluck, Waveform::Triangle));
  s.win = Share(win.Then(AudioClip::Tone("Win", 1046.5, 0.4, 0.32f, {0.005, 0.1, 0.6f, 0.15}, Waveform::Triangle)));
  // A short woody click: a high square blip over a breath of noise, quiet enough to
  // repeat a dozen times a second.
  s.tick = Share(AudioClip::Tone("Tick", 2100, 0.012, 0.16f, {0.0005, 0.006, 0.2f, 0.004}, Waveform::Square)
                     .With(AudioClip::Noise("Tick", 0.01, 0.08f, {0.0005, 0.004, 0.1f, 0.004}, 5)));
  // Coins pouring in: bright clinks stepping upward, the last one ringing.
  AudioClip clinks = AudioClip::Tone("Coins", 1568, 0.05, 0.22f, pluck, Waveform::Triangle);
  for (double hz : {1976.0, 1760.0, 2349.3})
    clinks = clinks.Then(AudioClip::Tone("Coins", hz, 0.05, 0.22f, pluck, Waveform::Triangle));
  s.coinsLanded = Share(clinks.Then(AudioClip::Tone("Coins", 2637, 0.22, 0.24f, {0.002, 0.05, 0.4f, 0.12})));
  return s;
}

}  // namespace

const GameSounds& GameSounds::Get() {
  // The function's static is initialised on the first call only, so that call bears the cost of
  // synthesis.
  static const GameSounds sounds = Make();
  return sounds;
}

}  // namespace khela
