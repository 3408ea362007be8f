// The headless audio source: the play position, the end of a clip, pause and the
// cases where a play does not start.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Ref<AudioClip>(clip));
  }

  World world;
  AudioClip clip{"Chime", 1.0f};
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, ThePositionFollowsUnscaledTimeTimesThePitchAndAClipStopsAtItsEnd) {
  Time::SetTimeScale(0);
  source->SetPitch(2);
  source->Play();
  world.StepSeconds(0.25);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
  world.StepSeconds(0.25);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0);

  source->SetPitch(1);
  source->SetLoop(true);
  source->Play();
  world.StepSeconds(1.5);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndStopOrDisablingEndsThePlay) {
  source->Play();
  world.StepSeconds(0.5);
  source->Pause();
  world.StepSeconds(2);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
  source->UnPause();
  world.StepSeconds(0.25);
  EXPECT_NEAR(source->Time(), 0.75f, 1e-3f);

  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();  // not on a disabled source
  EXPECT_FALSE(source->IsPlaying());
  source->SetEnabled(true);
  source->SetClip(nullptr);
  source->Play();  // nor without a clip
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->PlayCount(), 1);

  source->SetVolume(3);
  EXPECT_EQ(source->Volume(), 1);
}

}  // namespace
}  // namespace engine
