#pragma once
// Access to the audio configuration, and its installer.
#include <string>

#include "engine/di/Installer.h"
#include "engine/di/Resolver.h"
#include "presentation/audio/AudioData.h"

namespace presentation {

class AudioManager : public engine::di::IInitializable {
 public:
  void Construct(engine::di::Named<"audioConfig", engine::Ref<AudioConfig>> audioConfig);
  void Initialize() override {}

  engine::Ref<AudioData> GetAudioData(const std::string& key) const;

 private:
  engine::Ref<AudioConfig> _audioConfig;
};

// Registers AudioManager as a single-instance entry point with "audioConfig".
class AudioManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<AudioConfig> _audioConfig;
};

}  // namespace presentation
