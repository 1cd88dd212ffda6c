#pragma once
// PlaySfx: plays a clip through the scene's shared sound player, when there is one.
#include <memory>

namespace khela {

class AudioClip;
class Engine;

void PlaySfx(Engine& engine, const std::shared_ptr<const AudioClip>& clip);
// The same on the player's accent source, which the next effect does not cut short.
void PlayAccentSfx(Engine& engine, const std::shared_ptr<const AudioClip>& clip);

}  // namespace khela
