/*
 * Binds the clip and source classes to string type names, such as the "$type" of a clip asset.
 */
#include "engine/audio/RegisterAudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/di/RegisterClass.h"

namespace engine {

void RegisterAudioTypes() {
  RegisterClass<AudioClip>("Engine.AudioClip, Engine");
  RegisterClass<AudioSource>("Engine.AudioSource, Engine");
}

}  // namespace engine
