/*
 * Checks AudioMixer in two forms: one made in code, which has just its built-in group, and the
 * lab's mixer loaded from the source tree's assets. The tests cover setting, reading and clearing
 * levels, refusing unknown names, sharing group objects and converting decibels. Variables passed
 * to GetFloat start at odd values, so a test can tell a written result from an untouched one.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_types.h"
#include "engine/serial/asset_database.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

// The app's mixer: levels "NarrationVolume", "AmbientVolume" and "SfxVolume" on the groups of those
// names, under "Master".
std::shared_ptr<AudioMixer> LabMixer() {
    // The types are registered and the root is set before Load, which needs both to find the asset
    // and build it as an AudioMixer.
    RegisterAudioTypes(TypeRegistry::Get());
    AssetDatabase::Get().SetRoot(testing::SourceDir() / "assets");
    return AssetDatabase::Get().Load<AudioMixer>("audio/LabMixer");
}

TEST(AudioMixerTest, AMixerMadeInCodeHasOnlyTheMasterGroupAndExposesNothing) {
    auto mixer = std::make_shared<AudioMixer>();
    EXPECT_EQ(mixer->FindMatchingGroups("").size(), 1u);
    EXPECT_NE(mixer->FindGroup("Master"), nullptr);
    float read = 5.0f;
    EXPECT_FALSE(mixer->GetFloat("NarrationVolume", read));
}

TEST(AudioMixerTest, ExposedLevelsReadBackWhatWasSet) {
    auto mixer = LabMixer();
    struct Case {
        const char* name;
        float value;
    };
    // The values include the silent limit and a level above 0, so any clamping on the way in or
    // out would show.
    const Case cases[] = {{"NarrationVolume", -12.5f}, {"AmbientVolume", -80.0f}, {"SfxVolume", 3.0f}};
    for (const auto& c : cases) {
        float read = 99.0f;
        EXPECT_TRUE(mixer->GetFloat(c.name, read)) << c.name;
        EXPECT_EQ(read, 0.0f) << c.name << " starts at the authored level";
        EXPECT_TRUE(mixer->SetFloat(c.name, c.value)) << c.name;
        EXPECT_TRUE(mixer->GetFloat(c.name, read)) << c.name;
        EXPECT_EQ(read, c.value) << c.name;
    }
    EXPECT_TRUE(mixer->ClearFloat("SfxVolume"));
    float read = 1.0f;
    mixer->GetFloat("SfxVolume", read);
    EXPECT_EQ(read, 0.0f);
}

TEST(AudioMixerTest, UnknownNamesChangeNothing) {
    auto mixer = LabMixer();
    float read = 7.0f;
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", -3.0f));
    EXPECT_FALSE(mixer->GetFloat("MusicVolume", read));
    // The 7 from before the call must survive, which shows that a failed read leaves the output
    // alone.
    EXPECT_EQ(read, 7.0f);
    EXPECT_FALSE(mixer->ClearFloat("MusicVolume"));
}

TEST(AudioMixerTest, GroupsAndDecibels) {
    auto mixer = LabMixer();
    auto sfx = mixer->FindGroup("Sfx");
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(mixer->FindGroup("Sfx"), sfx) << "one object per group";
    EXPECT_EQ(sfx->audioMixer(), mixer);
    EXPECT_EQ(mixer->FindGroup("Music"), nullptr);
    EXPECT_EQ(mixer->FindMatchingGroups("").size(), 4u);
    EXPECT_EQ(mixer->FindMatchingGroups("Amb").front()->name(), "Ambient");
    // Only the "Sfx" level changes, so "Ambient" must stay at 0: levels do not leak between
    // sibling groups.
    mixer->SetFloat("SfxVolume", -20.0f);
    EXPECT_EQ(mixer->GetGroupLevel(*sfx), -20.0f);
    EXPECT_EQ(mixer->GetGroupLevel(*mixer->FindGroup("Ambient")), 0.0f);

    EXPECT_EQ(AudioMixer::DecibelToLinear(-80.0f), 0.0f);
    EXPECT_EQ(AudioMixer::DecibelToLinear(-100.0f), 0.0f);
    EXPECT_FLOAT_EQ(AudioMixer::DecibelToLinear(0.0f), 1.0f);
    EXPECT_NEAR(AudioMixer::DecibelToLinear(-20.0f), 0.1f, 1e-6f);
    EXPECT_EQ(AudioMixer::LinearToDecibel(0.0f), -80.0f);
    EXPECT_NEAR(AudioMixer::LinearToDecibel(0.1f), -20.0f, 1e-4f);

    auto own = std::make_shared<AudioMixer>();
    auto master = own->FindGroup("Master");
    // This drops the only strong reference to the mixer. `master` still owns the group, so it can
    // be asked for its mixer and must answer null.
    own.reset();
    EXPECT_EQ(master->audioMixer(), nullptr) << "a group never keeps its mixer alive";
}

}  // namespace
}  // namespace engine
