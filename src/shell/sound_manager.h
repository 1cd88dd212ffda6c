#pragma once
// SoundManager: the scene's shared sound player, reachable as SoundManager::instance(engine)
// (the last one of that engine that started). PlaySFX puts a clip on its effects source and plays it,
// replacing whatever that source was playing; every press of the primary pointer plays
// the Click clip. PlayAccent plays a clip that must not be cut short by the next
// effect (a capture, a win) on a source of its own. Nothing plays while the player has muted the game: the choice is kept in the
// stored settings (Muted / SetMuted, for any screen that offers the toggle).
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/media/audio_clip.h"

namespace khela {

class AudioSource;
class Engine;

class SoundManager : public Component {
 public:
  // The last SoundManager of `engine` that started, or null.
  static SoundManager* instance(Engine& engine);

  static constexpr const char* kMutedSetting = "sound_muted";

  AudioSource* effectsSource = nullptr;  // scene data; made on start when missing
  AudioSource* accentSource = nullptr;   // made on start when missing
  AudioClipPtr Click;

  void PlaySFX(AudioClipPtr clip);
  void PlayAccent(AudioClipPtr clip);

  // The stored sound choice of this engine's app.
  static bool Muted(Engine& engine);
  static void SetMuted(Engine& engine, bool muted);
  static void ToggleMuted(Engine& engine) { SetMuted(engine, !Muted(engine)); }

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace khela
