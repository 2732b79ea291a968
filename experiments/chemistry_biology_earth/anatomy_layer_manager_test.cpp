/*
 * Runs the layer manager on a small body and follows each switch from both sides: the cut-off the
 * manager has recorded and the one that has reached the renderers. Tests select layers through the
 * public methods or by writing the index field, then advance the clock to points inside and just
 * past the 0.8 s fade. The fixture leaves the first layer, the skin, already shown, so the first
 * switch in a test fades the skin out.
 */
#include "experiments/chemistry_biology_earth/anatomy_layer_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;

// A body of four layers: the skin, the muscles, the veins (whose second renderer is gone) and a
// layer left unnamed, each with its own object and one renderer.
class AnatomyLayerManagerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        body = &GameObject::Create("Body");
        // The manager must not start before its layers are listed, since Start builds the name
        // index and hides the layers from that list.
        body->SetActive(false);
        manager = &body->AddComponent<AnatomyLayerManager>();
        for (const char* name : {"Skin", "Muscles", "Veins", ""}) {
            auto& object = GameObject::Create(std::string("Layer") + name, *body);
            auto& renderer = object.AddComponent<engine::MeshRenderer>();
            renderers.push_back(&renderer);
            AnatomyLayerManager::AnatomyLayer layer;
            layer.layerName = name;
            layer.renderers.push_back(&renderer);
            layer.layerObject = &object;
            manager->layers.push_back(layer);
        }
        // Listed while it exists and destroyed afterwards, which leaves a dead reference in the
        // veins' list; each later write to that layer has to pass over it.
        auto& gone = GameObject::Create("Gone").AddComponent<engine::MeshRenderer>();
        manager->layers[2].renderers.push_back(&gone);
        GameObject::Destroy(gone.gameObject());
        body->SetActive(true);
        Step();
    }

    // Reads the value back from the renderer itself, unlike Cutoff, which gives the manager's own
    // record.
    float Written(int layer) const {
        engine::MaterialPropertyBlock block;
        renderers[static_cast<std::size_t>(layer)]->GetPropertyBlock(block);
        return block.GetFloat("_CutoffHeight");
    }
    bool ObjectOn(int layer) const {
        return manager->layers[static_cast<std::size_t>(layer)].layerObject->activeSelf();
    }

    GameObject* body = nullptr;
    AnatomyLayerManager* manager = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
};

TEST_F(AnatomyLayerManagerTest, TheSkinIsShownAtOnceAndEveryOtherLayerHiddenWhenTheSceneStarts) {
    EXPECT_EQ(manager->activeLayerIndex, 0);
    EXPECT_FLOAT_EQ(Written(0), 2) << "no fade for the skin";
    EXPECT_TRUE(ObjectOn(0));
    for (int layer : {1, 2, 3}) {
        EXPECT_FLOAT_EQ(Written(layer), -1) << layer;
        EXPECT_FALSE(ObjectOn(layer)) << layer;
    }
    EXPECT_EQ(manager->layerNameToIndex.at("Layer_3"), 3) << "an unnamed layer goes by its index";
}

TEST_F(AnatomyLayerManagerTest, ASwitchFadesTheOldLayerOutAndTheNewOneInTogetherOverEightTenths) {
    manager->ShowMuscles();
    EXPECT_TRUE(ObjectOn(1)) << "the new layer's object is on from the start of its fade";
    Advance(0.4);
    // Half-way through an in-out sine is half-way between the ends.
    EXPECT_NEAR(Written(0), 0.5f, 0.05f);
    EXPECT_NEAR(Written(1), 0.5f, 0.05f);
    EXPECT_TRUE(ObjectOn(0)) << "the skin fades out too";
    // Now 0.85 s in, past the 0.8 s fade. The exact comparisons hold because the end of a fade
    // writes its target directly.
    Advance(0.45);
    EXPECT_EQ(Written(0), -1.0f);
    EXPECT_EQ(Written(1), 2.0f);
    EXPECT_FALSE(ObjectOn(0)) << "switched off at the end of its fade";
    EXPECT_TRUE(manager->activeTweens.empty());

    manager->ShowSkin();
    EXPECT_FLOAT_EQ(Written(0), 2) << "the skin comes back at once";
    EXPECT_TRUE(ObjectOn(0));
    Advance(0.85);
    EXPECT_EQ(Written(1), -1.0f);
}

TEST_F(AnatomyLayerManagerTest, ASwitchDuringAFadeRestartsBothFadesFromTheirCurrentCutoffs) {
    manager->ShowMuscles();
    Advance(0.4);
    const float muscles = manager->Cutoff(1);
    manager->ShowVeins();
    // One frame is enough for a fade restarted from the wrong end to show, while a right one has
    // hardly moved.
    Step();
    EXPECT_NEAR(manager->Cutoff(1), muscles, 0.01f) << "from where it was, not from 2";
    // With the step before it this is about 0.4 s, half of the new fade. From about 0.5 down to
    // -1, half-way is (0.5 - 1) / 2 = -0.25.
    Advance(0.39);
    EXPECT_NEAR(manager->Cutoff(1), (muscles - 1) / 2, 0.05f) << "a whole new fade of 0.8 s down to -1";
    EXPECT_NEAR(Written(2), 0.5f, 0.05f);
    Advance(0.45);
    EXPECT_EQ(Written(1), -1.0f);
    EXPECT_EQ(Written(2), 2.0f);
    EXPECT_EQ(manager->activeLayerIndex, 2);
    EXPECT_EQ(manager->selectedLayerIndex, 2);
}

TEST_F(AnatomyLayerManagerTest, TheShownLayerAnUnknownNameAndAnIndexOutOfRangeChangeNothing) {
    manager->ShowMuscles();
    Advance(0.4);
    const float halfway = manager->Cutoff(1);
    manager->ShowMuscles();
    manager->SelectLayer(std::string("Heart"));
    // The valid indices are 0 to 3, so 4 and -1 are the nearest ones outside on either side.
    manager->SelectLayer(4);
    manager->SelectLayer(-1);
    Step();
    EXPECT_GT(manager->Cutoff(1), halfway) << "the fade in goes on as it was";
    EXPECT_EQ(manager->activeLayerIndex, 1);
    // About 0.85 s after the first call. Had the second ShowMuscles restarted the fade at 0.4 s,
    // it would run until 1.2 s and not yet be at 2.
    Advance(0.45);
    EXPECT_EQ(Written(1), 2.0f);
}

TEST_F(AnatomyLayerManagerTest, ALayerIndexSetWhileRunningIsSelectedInTheNextFrame) {
    // Written straight to the field, without SelectLayer, so it is Update that has to notice it.
    manager->selectedLayerIndex = 3;
    Step();
    EXPECT_EQ(manager->activeLayerIndex, 3);
    EXPECT_TRUE(ObjectOn(3));
}

TEST_F(AnatomyLayerManagerTest, TheFadesDieWithTheManager) {
    manager->ShowMuscles();
    Advance(0.2);
    // Destroys the component alone; the body and its renderers live on, so the cut-off can still
    // be read afterwards.
    GameObject::Destroy(*manager);
    Step();
    const float muscles = Written(1);
    EXPECT_EQ(engine::TweenManager::Get().ActiveCount(), 0);
    // Longer than a whole fade, so a surviving one would have changed the value.
    Advance(1);
    EXPECT_EQ(Written(1), muscles);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
