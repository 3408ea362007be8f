// The audio players over the real asset pipeline: fades, pitch, pause, the playlist
// order, the click player, and the mended faults (a restart with a fade-out, a play
// before the clip loaded, a disabled playlist with auto-next).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableLoadProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "presentation/RegisterTypes.h"
#include "presentation/audio/AudioPlayers.h"
#include "units/input/Interactable.h"

using namespace engine;
using namespace presentation;

namespace {

// Shared ground for the audio tests: a world on the test assets, a container with the assets and
// audio services, and a config that each test fills through Sound and Playlist before it makes a
// player. `source` is the audio source of the newest player, so the helpers and checks that read
// it follow the last one made.
class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  // The providers and the config are set before the installers run. The services installer itself
  // is injected last, because that takes the built container.
  void SetUp() override {
    services._assetsProviders = {std::make_shared<frame::AddressableLoadProvider>()};
    di::ContainerBuilder builder;
    services.Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    AudioManagerInstaller audio;
    audio._audioConfig = Ref<AudioConfig>(config);
    audio.Install(builder);
    scope = builder.Build();
    scope->Inject(services);
  }
  void TearDown() override { scope->Dispose(); }

  // The config holds just a reference, while `owned` keeps the data alive. Moving the unique_ptr
  // into the vector doesn't move the object, so the returned reference stays good and a test can
  // still change settings through it.
  SingleAudioData& Sound(const std::string& key, const std::string& clip) {
    auto data = std::make_unique<SingleAudioData>();
    data->_audioClipContract = std::make_shared<SingleAudioData::ClipContract>(AssetReference(clip));
    config._audioDatas[key] = Ref<AudioData>(data.get());
    SingleAudioData& made = *data;
    owned.emplace_back(std::move(data));
    return made;
  }
  // A second playlist under the same key takes over the config entry; the earlier one stays in
  // `owned` until the fixture goes.
  PlaylistAudioData& Playlist(const std::string& key, std::vector<std::string> keys) {
    auto data = std::make_unique<PlaylistAudioData>();
    data->_keys = std::move(keys);
    config._audioDatas[key] = Ref<AudioData>(data.get());
    PlaylistAudioData& made = *data;
    owned.emplace_back(std::move(data));
    return made;
  }

  // A player of the key on a new object, injected before it is first enabled.
  template <class P>
  P& Player(const std::string& key, bool enabled = true) {
    // The object is inactive while its source, key and dependencies are set, so an automatic
    // player can't start half set up. With `enabled` false it stays inactive.
    GameObject* object = world.CreateObject(key);
    object->SetActive(false);
    source = object->AddComponent<AudioSource>();
    auto* player = object->AddComponent<P>();
    player->SetAudioSource(Ref<AudioSource>(source));
    player->SetKey(key);
    scope->InjectGameObject(*object);
    object->SetActive(enabled);
    return *player;
  }

  // Steps until the player's clip has loaded (at most a second).
  void Loaded(const SingleAudioPlayer& player) {
    // A failed ASSERT leaves just this helper: the test records the failure and still goes on to
    // its next line.
    for (int i = 0; i < 60 && !player.Clip(); ++i) world.Step();
    ASSERT_TRUE(player.Clip());
  }
  // Steps until the source plays (at most a second).
  void UntilPlaying() {
    for (int i = 0; i < 60 && !source->IsPlaying(); ++i) world.Step();
    ASSERT_TRUE(source->IsPlaying());
  }

  // Declared first because DataFiles takes it on construction. Members are destroyed in reverse,
  // so the container, the installer and the sound data go before the world.
  World world{[] {
    WorldSettings s;
    s.assetsRoot = GAME_TEST_DATA_DIR "/assets";
    return s;
  }()};
  DataFiles data{world};
  AudioConfig config;
  std::vector<std::unique_ptr<AudioData>> owned;
  frame::AssetsServiceInstaller services;
  std::shared_ptr<di::Container> scope;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, FadesFollowTheirCurvesOverScaledTimeAndEndExactlyAtTheVolumeOrSilence) {
  SingleAudioData& hum = Sound("Hum", "Audio/Long");
  hum._volume = 0.8f;
  hum._fadeInTime = 0.5f;
  hum._fadeOutTime = 1;
  auto& player = Player<SingleAudioPlayer>("Hum");
  Loaded(player);

  // At half speed 0.5 s of scaled time lasts 1 s of world steps, 60 steps in all. The scale is a
  // static setting, not part of the world, so it is put back to 1 before the fade-out.
  Time::SetTimeScale(0.5f);  // so the fade in takes a second
  player.Play().Forget();
  std::vector<float> volumes;
  // 70 steps are about 1.17 s, a little past the end of the one-second fade.
  for (int i = 0; i < 70; ++i) {
    world.Step();
    volumes.push_back(source->Volume());
  }
  EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end()));
  // Index 29 is the volume after 30 steps: 0.5 s of steps, 0.25 s scaled, half of the fade, hence
  // about 0.4.
  EXPECT_NEAR(volumes[29], 0.8f * 0.5f, 0.02f);
  // After 56 steps (0.93 s) the fade must still be running. If it ignored the time scale, it would
  // have ended at step 30.
  EXPECT_LT(volumes[55], 0.8f);
  // Compared exactly: the last step has to land on the set volume and not on a rounded value near
  // it.
  EXPECT_EQ(volumes.back(), 0.8f);

  Time::SetTimeScale(1);
  // The task is kept to see when the fade ends. IsPlayed turns false as soon as Stop is called,
  // although the source sounds on until the fade is over.
  Task<void> stop = player.Stop();
  EXPECT_FALSE(player.IsPlayed());
  // Half of the one-second fade-out, so the volume falls from 0.8 to about 0.4.
  world.StepSeconds(0.5);
  EXPECT_NEAR(source->Volume(), 0.4f, 0.02f);
  EXPECT_TRUE(source->IsPlaying());
  // 1.05 s in total, just past the end of the fade, when the source must be silent and stopped.
  world.StepSeconds(0.55);
  EXPECT_TRUE(stop.IsDone());
  EXPECT_EQ(source->Volume(), 0);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ARandomPitchStaysInItsClosedRangeAndRepeatsUnderTheSameSeed) {
  SingleAudioData& click = Sound("Click", "Audio/Short");
  // Pitch 1 with amplitude 0.1 gives the closed range 0.9 to 1.1.
  click._pitch = 1;
  click._pitchAmplitude = 0.1f;
  click._randomPitch = true;
  auto& player = Player<SingleAudioPlayer>("Click");
  Loaded(player);
  // Seeds the shared generator and collects 200 pitches. No step is needed between plays, since
  // the pitch is already on the source when Play returns; that relies on the clip having loaded
  // beforehand.
  auto pitches = [&](std::uint32_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 200; ++i) {
      player.Play().Forget();
      out.push_back(source->Pitch());
    }
    return out;
  };
  std::vector<float> first = pitches(7);
  EXPECT_EQ(first, pitches(7));
  auto [low, high] = std::minmax_element(first.begin(), first.end());
  EXPECT_GE(*low, 0.9f);
  EXPECT_LE(*high, 1.1f);
  // With 200 draws some should fall within 0.01 of each end, which shows that the whole range is
  // used and not just its middle. The fixed seed makes the result the same on each run.
  EXPECT_LT(*low, 0.91f);
  EXPECT_GT(*high, 1.09f);

  // The setting is changed in the data the player already uses and counts from the next play. The
  // amplitude is still 0.1 but no longer matters.
  click._randomPitch = false;
  player.Play().Forget();
  EXPECT_EQ(source->Pitch(), 1.0f);
}

TEST_F(AudioTest, ARestartWithAFadeOutKeepsTheNewPlay) {
  SingleAudioData& hum = Sound("Hum", "Audio/Long");
  hum._volume = 0.6f;
  hum._fadeOutTime = 0.5f;
  auto& player = Player<SingleAudioPlayer>("Hum");
  Loaded(player);
  player.Play().Forget();
  world.StepSeconds(0.2);
  // The second play comes while the first still sounds, so the fade-out setting comes into play.
  player.Play().Forget();
  // One second is twice the fade-out time. A leftover fade of the first play would have silenced
  // or stopped the source by now.
  world.StepSeconds(1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Volume(), 0.6f);
  EXPECT_TRUE(player.IsPlayed());
}

TEST_F(AudioTest, APlayStartedBeforeTheClipLoadedWaitsForIt) {
  Sound("Ambience", "Audio/Long")._loop = true;
  auto& player = Player<SingleAudioPlayer>("Ambience");
  // Nothing has stepped since the player was made, so its clip is still missing here, as the next
  // check confirms.
  player.Play().Forget();
  EXPECT_FALSE(player.Clip());
  UntilPlaying();
  EXPECT_TRUE(player.IsPlayed());
  EXPECT_EQ(source->Clip()->Length(), 10.0f);
  EXPECT_TRUE(source->Loop());

  // A second player of the same key, this time one that starts by itself. `source` now points to
  // its source, so the wait below is about the new player and not the one already sounding.
  Player<AutoSingleAudioPlayer>("Ambience");
  UntilPlaying();
}

TEST_F(AudioTest, PausingKeepsThePlayAndResumeWithoutAPauseDoesNothing) {
  Sound("Hum", "Audio/Long");
  auto& player = Player<AutoSingleAudioPlayer>("Hum");
  UntilPlaying();
  // Not paused yet, so this call must leave the state as it is.
  player.Resume();
  EXPECT_FALSE(player.IsPaused());
  player.Pause();
  world.StepSeconds(1);
  EXPECT_TRUE(player.IsPlayed());
  EXPECT_TRUE(player.IsPaused());
  // Read after a second spent in pause; the sound has to go on from this position once resumed.
  float at = source->Time();
  player.Resume();
  world.StepSeconds(0.5);
  EXPECT_NEAR(source->Time(), at + 0.5f, 0.02f);
  player.Mute();
  EXPECT_TRUE(source->Mute());
  player.Unmute();
  EXPECT_FALSE(source->Mute());

  // A key that is not configured: nothing plays.
  auto& unknown = Player<AutoSingleAudioPlayer>("Missing");
  // `source` is now that of the unknown player; half a second gives it time to start if it were
  // going to.
  world.StepSeconds(0.5);
  EXPECT_FALSE(unknown.IsPlayed());
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, TheClickPlayerSoundsOnClicksWhileEnabled) {
  Sound("Click", "Audio/Short");
  // The clicked object and the sounding one are separate, linked by SetInteractable.
  GameObject* button = world.CreateObject("Button");
  auto* interactable = button->AddComponent<units::Interactable>();
  GameObject* object = world.CreateObject("Click");
  // Built by hand instead of through Player, because the interactable too must be set before the
  // object is first enabled.
  object->SetActive(false);
  source = object->AddComponent<AudioSource>();
  auto* player = object->AddComponent<InteractableSingleAudioPlayer>();
  player->SetAudioSource(Ref<AudioSource>(source));
  player->SetKey("Click");
  player->SetInteractable(Ref<units::Interactable>(interactable));
  scope->InjectGameObject(*object);
  object->SetActive(true);
  Loaded(*player);

  units::InputData touch;
  // A press and a release on the same object make one click.
  interactable->PointerDown(touch);
  interactable->PointerUp(touch);
  EXPECT_TRUE(source->IsPlaying());
  // Disabling cuts the running sound at once, and the click that follows must not start another.
  player->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  interactable->PointerDown(touch);
  interactable->PointerUp(touch);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->PlayCount(), 1);
}

// The keys a playlist starts, in order, over `seconds`.
std::vector<std::string> Played(World& world, AudioSource& source, const PlaylistAudioPlayer& player, double seconds) {
  std::vector<std::string> keys;
  // Starts from the current count, so a sound that is already playing is not listed.
  int count = source.PlayCount();
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    world.Step();
    // Looks once per step (60 a second), so two starts within one step would give one key, the
    // later.
    if (source.PlayCount() != count) keys.push_back(player.LastAudioKey());
    count = source.PlayCount();
  }
  return keys;
}

TEST_F(AudioTest, APlaylistPlaysItsKeysInOrderOrShuffledOnceOrInALoop) {
  for (const char* key : {"a", "b", "c"}) Sound(key, "Audio/Short");
  struct Case {
    const char* name;
    bool loop;
    bool random;
  };
  for (const Case& c : {Case{"once", false, false}, Case{"loop", true, false}, Case{"shuffled", false, true},
                        Case{"shuffled loop", true, true}}) {
    SCOPED_TRACE(c.name);
    // Seeded again for each case, so a shuffled order doesn't depend on the cases before it.
    Random::Seed(11);
    PlaylistAudioData& list = Playlist("Music", {"a", "b", "c"});
    list._loop = c.loop;
    list._randomSequence = c.random;
    list._autoPlayNext = true;
    auto& player = Player<AutoPlaylistAudioPlayer>("Music");
    std::vector<std::string> keys = Played(world, *source, player, 5);
    if (c.loop) {
      ASSERT_GE(keys.size(), 9u);  // about ten sounds of half a second
      keys.resize(9);
    } else {
      ASSERT_EQ(keys.size(), 3u);
    }
    // Goes through the passes of three keys. Unshuffled passes must be a, b, c as they stand;
    // shuffled ones just have to hold each key once, so they are compared after sorting.
    for (std::size_t group = 0; group < keys.size(); group += 3) {
      std::vector<std::string> three(keys.begin() + static_cast<long>(group), keys.begin() + static_cast<long>(group) + 3);
      if (!c.random) {
        EXPECT_EQ(three, (std::vector<std::string>{"a", "b", "c"}));
      }
      std::sort(three.begin(), three.end());
      EXPECT_EQ(three, (std::vector<std::string>{"a", "b", "c"}));
    }
    if (!c.loop) {
      player.Play().Forget();  // the playlist is over for good
      EXPECT_FALSE(source->IsPlaying());
    }
    // Ends this case's player before the next one is made. `source` belongs to the destroyed
    // object, so it can't be used until Player sets it again.
    Object::DestroyImmediate(&player.GetGameObject());
  }
}

TEST_F(AudioTest, AStoppedPlaylistMovesOnButADisabledOneStaysWhereItWas) {
  // The long clip lasts 10 s, so no sound ends by itself during this test and each change comes
  // from the calls below.
  for (const char* key : {"a", "b"}) Sound(key, "Audio/Long");
  PlaylistAudioData& list = Playlist("Music", {"a", "b"});
  list._loop = true;
  list._autoPlayNext = true;
  auto& player = Player<AutoPlaylistAudioPlayer>("Music");
  UntilPlaying();
  EXPECT_EQ(player.LastAudioKey(), "a");

  // An explicit stop ends the sound; the ended wait starts the next one.
  player.Stop().Forget();
  std::vector<std::string> keys = Played(world, *source, player, 0.5);
  EXPECT_EQ(keys, (std::vector<std::string>{"b"}));

  player.SetEnabled(false);
  // Taken after disabling, so the checks below cover the whole second in which nothing may move.
  int index = player.OrderIndex();
  int plays = source->PlayCount();
  world.StepSeconds(1);
  EXPECT_EQ(player.OrderIndex(), index);
  EXPECT_EQ(source->PlayCount(), plays);

  player.SetEnabled(true);  // the automatic player goes on with the next sound
  // After b the looping list wraps around, so the next key is a.
  keys = Played(world, *source, player, 0.5);
  EXPECT_EQ(keys, (std::vector<std::string>{"a"}));
}

}  // namespace
