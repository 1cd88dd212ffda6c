#pragma once
// SoundAD: ties the slider on its object to an audio source's volume.
#include "platform/engine/component.h"

namespace khela {

class AudioSource;

class SoundAD : public Component {
 public:
  // Sets the source's volume to the value of the slider on this object.
  void ChangeSound(AudioSource* source);
};

}  // namespace khela
