/*
 * Checks the audio manager from the outside: the tests raise hub events, move time on and read the
 * resulting levels back from the mixer. Build assembles a manager with its sources and switches it
 * on, and most tests then advance 0.11 s to get past the wait in StatusCheck before they look at
 * levels. The last test builds no manager and listens to the hub itself, to see which loop events
 * the player button raises.
 */
#include "experiment_framework/audio/audio_manager.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/serial/asset_database.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "experiment_framework/audio/audio_emitters.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class AudioManagerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The lab's mixer as the app ships it: a mixer made in code exposes no levels.
        mixer = engine::AssetDatabase::Get().Load<engine::AudioMixer>("audio/LabMixer");
    }

    engine::AudioSource& Source(const std::string& name, bool loop = false) {
        auto& source = GameObject::Create(name).AddComponent<engine::AudioSource>();
        source.playOnAwake = false;
        source.loop = loop;
        return source;
    }

    // The object stays inactive while its fields are filled in, so OnEnable and Start first run
    // with sources, mixer and clip in place.
    AudioManager& Build() {
        auto& object = GameObject::Create("Audio");
        object.SetActive(false);
        auto& manager = object.AddComponent<AudioManager>();
        manager.audioMixer = mixer;
        manager.minVolume = -20;
        manager.ambientAudioSource = &Source("Ambient", true);
        manager.narrationAudioSource = &Source("Narration");
        for (int i = 0; i < 2; ++i) manager.audioSfx.push_back(&Source("Sfx" + std::to_string(i)));
        // Ten sources match kLoopSlots, so the pool and the slot limit run out together.
        for (int i = 0; i < 10; ++i)
            manager.audioSfxLoop.push_back(&Source("Loop" + std::to_string(i), true));
        manager.audioAmbient = engine::AudioClip::Create("ambient", 30);
        object.SetActive(true);
        return manager;
    }

    // The order is narration, ambient, effects; the expected triples below rely on it.
    std::vector<float> Levels() const {
        std::vector<float> levels(3);
        mixer->GetFloat("NarrationVolume", levels[0]);
        mixer->GetFloat("AmbientVolume", levels[1]);
        mixer->GetFloat("SfxVolume", levels[2]);
        return levels;
    }

    std::shared_ptr<engine::AudioMixer> mixer;
};

TEST_F(AudioManagerTest, TheThreeDViewPlaysAtTheAuthoredLevelsWithEffectsHeldLow) {
    auto& manager = Build();
    Advance(0.11);
    // The opening value of 0 reaches narration and ambient as it is, while the effects are capped
    // at -30.
    EXPECT_EQ(Levels(), (std::vector<float>{0, 0, -30}));
    EXPECT_TRUE(manager.ambientAudioSource->isPlaying());
}

TEST_F(AudioManagerTest, AnARViewIsSilentWhileItsTargetIsNotTracked) {
    // The mode must be set before StatusCheck reads it, 0.1 s after the manager starts.
    ChangeViewMode::viewMode = 1;
    auto& marker = GameObject::Create("Marker");
    // The marker is inactive, so this also proves that the manager connects to observers on
    // inactive objects.
    marker.SetActive(false);
    auto& observer = marker.AddComponent<engine::ImageTargetObserver>();
    auto& manager = Build();
    Advance(0.11);
    EXPECT_EQ(Levels(), (std::vector<float>{-80, -80, -80}));
    observer.OnTargetFound.Invoke();
    EXPECT_EQ(Levels(), (std::vector<float>{0, 0, -30}));
    observer.OnTargetLost.Invoke();
    EXPECT_EQ(Levels(), (std::vector<float>{-80, -80, -80}));
    AudioEventManager::InvokeSetAmbientAudio(true);
    // Only the ambient entry moves, from -80 to 0: SetAmbient writes its own parameter and leaves
    // the mute flag as it was.
    EXPECT_EQ(Levels(), (std::vector<float>{-80, 0, -80})) << "the ambient switch acts at once";
    EXPECT_TRUE(manager.isMute);
}

TEST_F(AudioManagerTest, NarrationDucksPlaysAndRestoresAndASecondOneStartsOver) {
    auto& manager = Build();
    Advance(0.11);
    auto clip = engine::AudioClip::Create("narration", 1.0f);
    AudioEventManager::InvokeStartNarrationAudio(clip);
    // Halfway through the 0.5 s fade from 0 to -20. The bounds are wide so that the test does not
    // depend on the exact curve.
    Advance(0.25);
    EXPECT_LT(Levels()[1], -5) << "on its way down";
    EXPECT_GT(Levels()[1], -20);
    // Now 0.55 s have passed, so the fade is complete and the clip has started. The effects still
    // read -30, since a value of -20 is capped there.
    Advance(0.3);
    EXPECT_EQ(Levels(), (std::vector<float>{0, -20, -30}));
    EXPECT_TRUE(manager.narrationAudioSource->isPlaying());

    AudioEventManager::InvokeStartNarrationAudio(clip);  // the first is cut short and never restores
    // The old clip stops inside the event call itself, before any time passes; the new one has to
    // wait for its own fade.
    EXPECT_FALSE(manager.narrationAudioSource->isPlaying());
    Advance(0.05);
    // A tenth of the way into the new fade. Had it gone on from the ducked level, the ambient
    // would still be near -20.
    EXPECT_GT(Levels()[1], -10) << "ducks again from 0 dB";
    // Together with the 0.05 s above this makes 2.15 s, past the 2 s of fade, clip and restore.
    Advance(0.5 + 1.0 + 0.6);
    EXPECT_EQ(Levels(), (std::vector<float>{0, 0, -30}));

    AudioEventManager::InvokeSetAmbientAudio(false);
    AudioEventManager::InvokeStartNarrationAudio(clip);
    // Covers a whole narration of 2 s, so both fades have had their chance to raise the ambient.
    Advance(2.2);
    EXPECT_EQ(Levels()[1], -80) << "an ambient switched off stays off through ducking";
}

TEST_F(AudioManagerTest, TheLoopPoolHoldsTenNamedLoops) {
    auto& manager = Build();
    auto loop = engine::AudioClip::Create("loop", 5);
    // Slots 0 and 1 share the name "fire"; the others are called "l2" to "l9".
    for (int i = 0; i < 10; ++i)
        AudioEventManager::InvokeSfxLoopPlay(loop, i < 2 ? "fire" : "l" + std::to_string(i), 1);
    AudioEventManager::InvokeSfxLoopPlay(loop, "eleventh", 1);
    // With all ten sources playing, the request is dropped and must leave no name behind.
    EXPECT_EQ(std::count(manager.audioLoopName.begin(), manager.audioLoopName.end(), "eleventh"), 0);
    AudioEventManager::InvokeSfxLoopStop("fire");
    EXPECT_FALSE(manager.audioSfxLoop[0]->isPlaying());
    EXPECT_TRUE(manager.audioSfxLoop[1]->isPlaying()) << "one stop stops the first of a name only";
    AudioEventManager::InvokeSfxLoopPlay(loop, "eleventh", 1);
    // The stop freed slot 0, and the search for an idle source begins there, so the repeated
    // request lands in it.
    EXPECT_EQ(manager.audioLoopName[0], "eleventh");
}

TEST_F(AudioManagerTest, DestroyingTheManagerKillsOnlyItsScenesTweens) {
    auto& manager = Build();
    auto& sceneObject = GameObject::Create("Spinning");
    engine::TweenScale(sceneObject.transform(), 2.0f, 5.0f);
    auto& kept = GameObject::Create("PopupLayer");
    // Takes the object out of the scene's roots, which is where KillSceneTweens begins its walk.
    engine::SceneManager::DontDestroyOnLoad(kept);
    engine::TweenScale(kept.transform(), 2.0f, 5.0f);
    engine::Object::DestroyImmediate(manager.gameObject());
    // No time has passed since the tweens were started, so a missing one was killed and did not
    // simply finish.
    EXPECT_FALSE(engine::TweenManager::Get().IsTweening(&sceneObject.transform()));
    EXPECT_TRUE(engine::TweenManager::Get().IsTweening(&kept.transform()));
}

TEST_F(AudioManagerTest, ThePlayerButtonTogglesItsLoopAndStopsItByItself) {
    std::vector<std::string> events;
    AudioEventManager::StartSfxAudioLoop.Add(
        [&](auto, std::string name, float) { events.push_back("start " + name); });
    AudioEventManager::StopSfxAudioLoop.Add([&](std::string name) { events.push_back("stop " + name); });
    auto& button = GameObject::Create("Player").AddComponent<AudioPlayerButton>();
    button.audioName = "pump";
    button.OnclickButton();
    // One step lets the routine started by the click run and raise its event.
    Step();
    button.OnclickButton();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"start pump", "stop pump"}));
    button.DelayToEnd = 3;
    button.OnclickButton();
    // The loop starts and, 3 s later, ends without a second click; the extra 0.05 s leaves a
    // margin.
    Advance(3.05);
    EXPECT_EQ(events.back(), "stop pump");
    EXPECT_FALSE(button.isActive);
    // The automatic stop cleared isActive, so this click starts the loop again instead of stopping
    // it.
    button.OnclickButton();
    Step();
    EXPECT_EQ(events.back(), "start pump");
}

}  // namespace
}  // namespace lab::framework
