/*
 * Drives AudioSource through the runtime's clock and checks what it reports, since no sound is
 * produced. A test makes a source, gives it a clip, calls Play or PlayOneShot, and moves scene
 * time with AdvanceSeconds before reading isPlaying, time and the counters. The last two tests
 * also go through the type registry and the asset database, which need RegisterAudioTypes and a
 * root directory before anything is loaded.
 */
#include "engine/audio/audio_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/serial/scene_document.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

// The 0.25 s click is the clip behind most of the expected times, so changing its length changes
// them too.
class AudioSourceTest : public ::testing::Test {
  protected:
    // The object is inactive while the component is added, because playOnAwake is read on enabling
    // and has to be set before that. The source comes back enabled but without a clip, so even
    // playOnAwake = true starts nothing here.
    AudioSource& MakeSource(bool playOnAwake = false) {
        GameObject& object = GameObject::Create("speaker");
        object.SetActive(false);
        auto& source = object.AddComponent<AudioSource>();
        source.playOnAwake = playOnAwake;
        object.SetActive(true);
        return source;
    }

    Runtime& runtime = Runtime::Get();
    std::shared_ptr<AudioClip> click = AudioClip::Create("click", 0.25f);
};

TEST_F(AudioSourceTest, IsPlayingTurnsFalseOnceTheClipsLengthHasPassed) {
    AudioSource& source = MakeSource();
    source.clip = click;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    runtime.AdvanceSeconds(0.2);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.2f, 1e-4f);
    // 0.2 + 0.05 reaches the length exactly, so this also checks that the end itself counts as
    // over.
    runtime.AdvanceSeconds(0.05);
    EXPECT_FALSE(source.isPlaying()) << "0.25 s of scene time have passed";
    EXPECT_EQ(source.time(), 0.0f);
}

// What a pool of sources relies on: a script that waits for the clip's length finds its source free.
class PoolUser : public Component {
  public:
    AudioSource* source = nullptr;
    bool freeAfterWait = false;
    // Needs source and its clip set before it starts. Sources advance before scripts in a frame,
    // so when the wait ends the source has already finished; with the opposite order it could
    // still read as playing.
    Routine PlayAndWait() {
        source->Play();
        co_await WaitForSeconds{source->clip->length()};
        freeAfterWait = !source->isPlaying();
    }
};

TEST_F(AudioSourceTest, ARoutineWaitingForTheLengthFindsTheSourceFree) {
    AudioSource& source = MakeSource();
    source.clip = click;
    auto& user = source.gameObject().AddComponent<PoolUser>();
    user.source = &source;
    user.StartRoutine(user.PlayAndWait());
    runtime.AdvanceSeconds(0.3);
    // The flag starts false, so this also fails if the routine never resumes.
    EXPECT_TRUE(user.freeAfterWait);
}

// At pitch 2, half a second of scene time moves the clip 0.5 x 2 = 1.0 s, still inside its 2 s.
TEST_F(AudioSourceTest, ScaledTimeDrivesPlaybackAndPitchScalesIt) {
    AudioSource& source = MakeSource();
    source.clip = AudioClip::Create("narration", 2.0f);
    source.pitch = 2.0f;
    source.Play();
    runtime.AdvanceSeconds(0.5);
    EXPECT_NEAR(source.time(), 1.0f, 1e-3f);
    Time::SetTimeScale(0.0f);
    runtime.AdvanceSeconds(1.0);
    EXPECT_NEAR(source.time(), 1.0f, 1e-3f) << "a stopped scene clock holds the sound";
    // The scale is static state, not part of the source, so it is put back.
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, LoopPauseStopAndOneShots) {
    AudioSource& source = MakeSource();
    source.clip = click;
    source.loop = true;
    source.Play();
    runtime.AdvanceSeconds(0.6);
    EXPECT_TRUE(source.isPlaying());
    // 0.6 s is two full passes of 0.25 s and 0.1 s of the third.
    EXPECT_NEAR(source.time(), 0.1f, 1e-3f);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    runtime.AdvanceSeconds(0.1);
    EXPECT_NEAR(source.time(), 0.1f, 1e-3f);
    source.Play();
    EXPECT_NEAR(source.time(), 0.1f, 1e-3f) << "Play resumes a paused source";
    // Ends the main clip first, so that isPlaying below can only come from the one-shot voices.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());

    source.loop = false;
    source.PlayOneShot(AudioClip::Create("hit", 0.1f), 0.5f);
    source.PlayOneShot(AudioClip::Create("break", 0.3f));
    EXPECT_TRUE(source.isPlaying()) << "one-shot voices count";
    EXPECT_EQ(source.oneShotCount(), 2);
    // At 0.15 s the 0.1 s voice is gone and the 0.3 s one is halfway; 0.2 s later, at 0.35 s, both
    // are over.
    runtime.AdvanceSeconds(0.15);
    EXPECT_EQ(source.oneShotCount(), 1);
    runtime.AdvanceSeconds(0.2);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.lastPlayedClip()->name(), "break");
    EXPECT_EQ(source.playCount(), 4) << "two plays (one a resume) and two one-shots";
}

TEST_F(AudioSourceTest, WithoutAClipOrWhileDisabledNothingPlays) {
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.isPlaying());
    source.clip = click;
    source.SetEnabled(false);
    // Capture starts after the calls made without a clip, so the two warnings counted are one from
    // Play and one from PlayOneShot on the disabled source.
    LogCapture log;
    source.Play();
    source.PlayOneShot(click);
    EXPECT_FALSE(source.isPlaying()) << "it would never finish, so a pool would lose it";
    EXPECT_EQ(log.Count(LogLevel::Warning, "Can not play a disabled audio source"), 2u);
    source.SetVolume(3.0f);
    EXPECT_EQ(source.volume(), 1.0f);
}

// Builds its own object, because the clip must be in place before activation for playOnAwake to
// have something to play.
TEST_F(AudioSourceTest, PlayOnAwakeStartsWithItsObjectAndDisablingStops) {
    GameObject& object = GameObject::Create("ambient");
    object.SetActive(false);
    auto& source = object.AddComponent<AudioSource>();
    source.clip = click;
    source.loop = true;
    object.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    object.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, TheOutputGroupsMixerLevelReachesTheAudibleVolume) {
    RegisterAudioTypes(TypeRegistry::Get());
    AssetDatabase::Get().SetRoot(testing::SourceDir() / "assets");
    auto mixer = AssetDatabase::Get().Load<AudioMixer>("audio/LabMixer");
    AudioSource& source = MakeSource();
    source.outputAudioMixerGroup = mixer->FindGroup("Narration");
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(source.audibleVolume(), 0.5f);
    mixer->SetFloat("NarrationVolume", -6.0f);
    // -6 dB is a factor of 10^(-6/20) = 0.501187, which halves again with the source's own volume
    // to about 0.2506.
    EXPECT_NEAR(source.audibleVolume(), 0.5f * 0.501187f, 1e-4f);
    mixer->SetFloat("NarrationVolume", AudioMixer::kSilentDb);
    EXPECT_EQ(source.audibleVolume(), 0.0f);
    // Back to 0 dB, a factor of 1, so the zero that follows comes from mute alone.
    mixer->SetFloat("NarrationVolume", 0.0f);
    source.mute = true;
    EXPECT_EQ(source.audibleVolume(), 0.0f);
}

TEST_F(AudioSourceTest, SourcesMixersAndClipsComeFromDocuments) {
    RegisterAudioTypes(TypeRegistry::Get());
    testing::TempDir dir;
    AssetDatabase::Get().SetRoot(dir.Path());
    // The asset files must exist before Build, which resolves the component's "audio/..." paths
    // against this root. The paths leave out ".json", and the clip takes its name from the file.
    std::filesystem::create_directories(dir.Path() / "audio");
    std::ofstream(dir.Path() / "audio/Mixer.json")
        << R"({"type": "AudioMixer", "fields": {"groups": ["Master", "Sfx"]}})";
    std::ofstream(dir.Path() / "audio/Bubbles.json") << R"({"type": "AudioClip", "fields": {"length": 1.5}})";
    auto roots = SceneDocument::Build(JsonModel::ParseText(R"({"objects": [{"id": "sfx", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/Bubbles", "volume": 0.8, "loop": true,
         "playOnAwake": false, "outputAudioMixerGroup": {"mixer": "audio/Mixer", "group": "Sfx"}}}]}]})"),
                                      "scenes/Audio", SceneManager::GetActiveScene());
    auto* source = roots.front()->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name(), "Bubbles");
    EXPECT_FLOAT_EQ(source->clip->length(), 1.5f);
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    EXPECT_FALSE(source->isPlaying());
    ASSERT_NE(source->outputAudioMixerGroup, nullptr);
    EXPECT_EQ(source->outputAudioMixerGroup->name(), "Sfx");
    // Loading the mixer again must give the same object the group belongs to, or level changes
    // made through one would not reach the other.
    EXPECT_EQ(source->outputAudioMixerGroup->audioMixer(),
              AssetDatabase::Get().Load<AudioMixer>("audio/Mixer"));
}

}  // namespace
}  // namespace engine
