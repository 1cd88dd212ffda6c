#pragma once
// GameSounds: every sound effect of the game, synthesised once from tones, sweeps and
// noise (no sound files). Built on first use; the scenes take their clips from it.
#include "platform/media/audio_clip.h"

namespace khela {

struct GameSounds {
  AudioClipPtr click;      // a button or tap
  AudioClipPtr diceThrow;  // the die rattling out of the hand
  AudioClipPtr hop;        // a token reaching a square
  AudioClipPtr capture;    // a token knocked back to its base
  AudioClipPtr myTurn;     // the turn passes to this device's player
  AudioClipPtr otherTurn;  // the turn passes to someone else
  AudioClipPtr coin;       // coins added or taken
  AudioClipPtr win;        // a match won
  AudioClipPtr tick;         // a wheel's flapper striking a peg
  AudioClipPtr coinsLanded;  // won coins reaching the balance

  static const GameSounds& Get();
};

}  // namespace khela
