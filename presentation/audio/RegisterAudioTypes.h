#pragma once

namespace presentation {

// The audio data, the audio manager and its installer, the audio players, and the
// load contract of audio clips.
void RegisterAudioTypes();

}  // namespace presentation
