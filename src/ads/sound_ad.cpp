/*
 * Copies the slider's value to the source's volume when called; without a source or slider nothing
 * changes.
 */
#include "ads/sound_ad.h"

#include "platform/engine/game_object.h"
#include "platform/media/audio_source.h"
#include "platform/ui/slider.h"

namespace khela {

void SoundAD::ChangeSound(AudioSource* source) {
  Slider* slider = gameObject().GetComponent<Slider>();
  if (source && slider) source->volume = slider->value();
}

}  // namespace khela
