#pragma once
// Registers "Engine.AudioClip, Engine" and "Engine.AudioSource, Engine".
namespace engine {
void RegisterAudioTypes();
}
