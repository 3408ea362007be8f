/*
 * Registers the audio classes by name, and the load contract for clips, in a single call.
 */
#include "presentation/audio/RegisterAudioTypes.h"

#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "presentation/RegisterClass.h"
#include "presentation/audio/AudioData.h"
#include "presentation/audio/AudioManager.h"
#include "presentation/audio/AudioPlayers.h"

namespace presentation {

// The strings are the registered names and are independent of the C++ names: renaming a class
// leaves its entry unchanged.
void RegisterAudioTypes() {
  Add<AudioData>("AudioData");
  Add<SingleAudioData>("SingleAudioData");
  Add<PlaylistAudioData>("PlaylistAudioData");
  Add<AudioConfig>("AudioConfig");
  // Registered directly with the type registry under a longer, qualified name, unlike the classes
  // that go through Add.
  engine::TypeRegistry::RegisterName<AudioManager>("Implementations.Presentation.AudioManager, Presentation");
  Add<AudioManagerInstaller>("AudioManagerInstaller");
  Add<AudioPlayer>("AudioPlayer");
  Add<SingleAudioPlayer>("SingleAudioPlayer");
  Add<AutoSingleAudioPlayer>("AutoSingleAudioPlayer");
  Add<InteractableSingleAudioPlayer>("InteractableSingleAudioPlayer");
  Add<PlaylistAudioPlayer>("PlaylistAudioPlayer");
  Add<AutoPlaylistAudioPlayer>("AutoPlaylistAudioPlayer");
  fundamentals::RegisterLoadContract<engine::AudioClip>();
}

}  // namespace presentation
