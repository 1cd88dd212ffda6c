#pragma once
// BoardSounds: the board's own effects, synthesised once from tones, sweeps and noise
// like the rest of the game's sounds (no sound files):
//   roll     the die rattling in the hand and tumbling, as long as the roll's tumble
//   land     the die settling on its face, a short wooden knock
//   capture  a token knocked off its square: a thump, then the pawn sliding home
// Every one plays through the scene's SoundManager, so the game's one mute silences it.
#include "platform/media/audio_clip.h"

namespace khela {

struct BoardSounds {
  AudioClipPtr roll;
  AudioClipPtr land;
  AudioClipPtr capture;

  static const BoardSounds& Get();
};

}  // namespace khela
