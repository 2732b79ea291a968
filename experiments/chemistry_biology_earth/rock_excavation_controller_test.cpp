/*
 * Checks the rock through its public calls, its scene events and, in the last test, real trigger
 * entries. Build wires an inactive rock with its shell, zones and sounds, and Begin activates it,
 * so Awake sees the finished zone list. Tests then strike by collider or by point and read the hit
 * counts, the plays of the audio source and the order of events gathered in heard. Expected
 * distances follow from the boxes: a zone at x with scale 0.5 reaches from x - 0.25 to x + 0.25.
 */
#include "experiments/chemistry_biology_earth/rock_excavation_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animator_controller.h"
#include "engine/render/mesh_renderer.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// A rock on the x axis: its shell, and zones of half-width 0.25 (scale 0.5) at the given x, each
// drawn by a renderer on a child, as a zone model usually is.
class RockExcavationTest : public testing::LabTest {
  protected:
    void Build(const std::vector<float>& zonesAt, int hitsRequired = 3) {
        auto& object = Made(GameObject::Create("Rock"));
        // Adding the controller to an active object could wake it before the zones exist, and
        // zoneLookup would then stay empty.
        object.SetActive(false);
        source = &object.AddComponent<engine::AudioSource>();
        rock = &object.AddComponent<RockExcavationController>();
        auto& shell = Made(GameObject::Create("Shell"));
        // Starts hidden so that the check for a visible shell proves Start has shown it.
        shell.SetActive(false);
        rock->rockShell = shell;
        rock->hitSound = std::make_shared<engine::AudioClip>();
        rock->breakSound = std::make_shared<engine::AudioClip>();
        for (float x : zonesAt) {
            auto& zone = Made(GameObject::Create("Zone" + std::to_string(rock->zones.size())));
            zone.transform().SetPosition({x, 0, 0});
            zone.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
            auto& collider = zone.AddComponent<engine::BoxCollider>();
            collider.SetIsTrigger(true);
            // Not passed to Made: as a child of the zone it goes when the zone is destroyed.
            auto& model = GameObject::Create("Model");
            model.transform().SetParent(&zone.transform(), false);
            renderers.push_back(&model.AddComponent<engine::MeshRenderer>());
            RockZone record;
            record.visual = zone;
            record.zoneCollider = collider;
            record.hitsRequired = hitsRequired;
            rock->zones.push_back(record);
        }
        // One shared list for the three events, so a test can compare their order as well as their
        // number.
        rock->onShellBroken.AddListener([this] { heard.push_back("shell"); });
        rock->onZoneBroken.AddListener([this] { heard.push_back("zone"); });
        rock->onAllZonesCleared.AddListener([this] { heard.push_back("cleared"); });
    }
    GameObject& Made(GameObject& object) {
        made.push_back(object);
        return object;
    }
    // Takes the rock away for the next case of a table.
    void Clear() {
        // rock and source are left pointing at destroyed objects, so Build has to run before
        // either is used again.
        for (const auto& object : made) engine::Object::Destroy(object.Get());
        made.clear();
        renderers.clear();
        heard.clear();
        Step();
    }
    void Begin() {
        // Woken once the zones are set, as a loaded scene wires them before Awake.
        rock->gameObject().SetActive(true);
        Step();
    }
    engine::Collider* ZoneCollider(int i) const {
        return rock->zones[static_cast<std::size_t>(i)].zoneCollider.Get();
    }
    int Hits(int i) const { return rock->zones[static_cast<std::size_t>(i)].currentHits; }

    engine::AudioSource* source = nullptr;
    RockExcavationController* rock = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
    std::vector<std::string> heard;
    std::vector<engine::Ref<GameObject>> made;
};

TEST_F(RockExcavationTest, TheFirstStrikeBreaksTheShellUncoversTheZonesAndStrikesAZoneInReach) {
    Build({0.0f, 1.0f});
    Begin();
    EXPECT_TRUE(rock->rockShell->activeSelf()) << "shown at start";
    EXPECT_FALSE(renderers[0]->enabled()) << "the zones wait under the shell";
    EXPECT_FALSE(renderers[1]->enabled());

    // The first zone ends at 0.25, so it is 0.15 away and within the default reach of 0.2. The
    // second begins at 0.75, 0.35 away.
    rock->ReceiveHitAtPoint({0.4f, 0, 0});
    EXPECT_TRUE(rock->shellBroken);
    EXPECT_FALSE(rock->rockShell->activeSelf());
    EXPECT_TRUE(renderers[0]->enabled());
    EXPECT_TRUE(renderers[1]->enabled());
    EXPECT_EQ(Hits(0), 1) << "0.15 from the first zone";
    EXPECT_EQ(Hits(1), 0);
    EXPECT_EQ(heard, std::vector<std::string>{"shell"});

    // This strike counts on the first zone too, its second of three, so no zone event joins the
    // list.
    rock->ReceiveHitAtPoint({0.4f, 0, 0});
    EXPECT_EQ(heard.size(), 1u) << "the shell breaks once";
}

TEST_F(RockExcavationTest, AStrikeByPointGoesToTheNearestUnbrokenZoneInReach) {
    struct Case {
        const char* why;
        std::vector<float> zonesAt;
        float pointX;
        int struck;  // -1: none
    };
    // With the reach of 0.25 set below, 0.7 is 0.05 from the second zone and 0.45 from the first.
    // In the tie both edges are 0.15 from the point. In the last case the point is 0.04 outside
    // the first zone but inside the second, at distance 0.
    const std::vector<Case> cases = {
        {"the nearer of two", {0.0f, 1.0f}, 0.7f, 1},
        {"a tie goes to the zone earlier in the list", {-0.4f, 0.4f}, 0.0f, 0},
        {"the same tie with the list the other way", {0.4f, -0.4f}, 0.0f, 0},
        {"exactly at the reach counts", {0.0f}, 0.5f, 0},
        {"just beyond it does not", {0.0f}, 0.5001f, -1},
        {"a point inside a zone", {0.0f, 0.3f}, 0.29f, 1},
    };
    for (const Case& c : cases) {
        Clear();
        Build(c.zonesAt);
        // 0.25 and 0.5 are exact in binary, so the case at the very reach compares equal values
        // and isn't decided by rounding.
        rock->hitSearchRadius = 0.25f;
        Begin();
        rock->ReceiveHitAtPoint({c.pointX, 0, 0});
        for (int i = 0; i < static_cast<int>(c.zonesAt.size()); ++i)
            EXPECT_EQ(Hits(i), i == c.struck ? 1 : 0) << c.why << ", zone " << i;
    }
}

TEST_F(RockExcavationTest, AZoneBreaksOnItsLastStrikeAndTheLastZoneClearsTheRock) {
    Build({0.0f, 2.0f});
    Begin();
    // Starts with the second zone, so its index, its hit count and the broken count can't be
    // mistaken for those of the first.
    rock->ReceiveHit(ZoneCollider(1), {2, 0, 0});
    rock->ReceiveHit(ZoneCollider(1), {2, 0, 0});
    EXPECT_FALSE(rock->zones[1].isBroken);
    rock->ReceiveHit(ZoneCollider(1), {2, 0, 0});
    EXPECT_TRUE(rock->zones[1].isBroken) << "the third of three";
    EXPECT_FALSE(rock->zones[1].visual->activeSelf());
    EXPECT_FALSE(ZoneCollider(1)->enabled());
    EXPECT_EQ(rock->brokenZoneCount, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"shell", "zone"}));
    // Breaking the shell adds no play of its own.
    EXPECT_EQ(source->playCount(), 4) << "three strikes and one break";
    EXPECT_EQ(source->lastPlayedClip(), rock->breakSound);

    // The other zone ends at 0.25, 1.75 from this point, so no zone takes the strike.
    rock->ReceiveHitAtPoint({2, 0, 0});
    EXPECT_EQ(Hits(1), 3) << "the point search passes a broken zone over";
    for (int i = 0; i < 3; ++i) rock->ReceiveHit(ZoneCollider(0), {0, 0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"shell", "zone", "zone", "cleared"}));

    const int plays = source->playCount();
    // The lookup still finds the broken zone by its collider, so it is StrikeZone that turns this
    // strike away.
    rock->ReceiveHit(ZoneCollider(0), {0, 0, 0});
    EXPECT_EQ(Hits(0), 3) << "a strike on a broken zone is ignored";
    EXPECT_EQ(rock->brokenZoneCount, 2);
    EXPECT_EQ(heard.size(), 4u) << "no second break or clearing";
    EXPECT_EQ(source->playCount(), plays);
}

TEST_F(RockExcavationTest, TheHammerTriggerIsSetAtMostOncePerCooldownWhileEveryStrikeCounts) {
    // Ten strikes are required so that the zone outlasts the test and each strike can be counted.
    Build({0.0f}, 10);
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddParameter("Hit", engine::AnimatorControllerParameterType::Trigger);
    controller->AddLayer("Base");
    auto& hammer = GameObject::Create("Hammer").AddComponent<engine::Animator>();
    hammer.SetRuntimeAnimatorController(controller);
    rock->hammerAnimator = hammer;
    Begin();

    const auto strike = [&] {
        // Cleared first, so the result tells whether this strike set the trigger and not an
        // earlier one.
        hammer.ResetTrigger("Hit");
        rock->ReceiveHit(ZoneCollider(0), {0, 0, 0});
        return hammer.IsTriggerSet("Hit");
    };
    EXPECT_TRUE(strike());
    Advance(0.1);
    EXPECT_FALSE(strike()) << "0.1 s after the last";
    // 0.21 s after the first strike but 0.11 s after the skipped one, so this would fail if a
    // skipped strike restarted the cooldown.
    Advance(0.11);
    EXPECT_TRUE(strike()) << "0.21 s after the last";
    EXPECT_EQ(Hits(0), 3);

    // No time has passed since the last strike; 0 is not less than 0, so the trigger is set again.
    rock->hammerHitAnimationCooldown = 0.0f;
    EXPECT_TRUE(strike()) << "0: no limit";
}

TEST_F(RockExcavationTest, StrikesInQuickSuccessionShakeTheZoneAndLeaveItAtRest) {
    Build({0.0f}, 10);
    auto& zone = rock->zones[0].visual->transform();
    // Placed before Begin, because Start records the rest position. A place away from the origin
    // would show up a return to zero.
    zone.SetLocalPosition({1, 2, 3});
    Begin();
    rock->ReceiveHit(ZoneCollider(0), {1, 2, 3});
    float largest = 0.0f;
    for (int i = 0; i < 5; ++i) {
        Step();
        const Vector3 offset = zone.localPosition() - Vector3(1, 2, 3);
        EXPECT_FLOAT_EQ(offset.z, 0.0f) << "in the zone's own plane";
        largest = std::max(largest, offset.magnitude());
    }
    // Scale 0.5 on every axis: |scale| / 1.732 is 0.5, so the offset stays within 0.03 x 0.5.
    EXPECT_GT(largest, 0.0f);
    // The small margin allows for rounding when the rest position is added and taken away again.
    EXPECT_LE(largest, 0.015f + 1e-6f);

    rock->ReceiveHit(ZoneCollider(0), {1, 2, 3});
    Step(3);
    rock->ReceiveHit(ZoneCollider(0), {1, 2, 3});
    // Longer than the 0.12 s of a shake, so the last one runs to its end. The exact comparison
    // holds because the routine finishes by writing the rest position itself.
    Advance(0.2);
    EXPECT_EQ(zone.localPosition(), Vector3(1, 2, 3)) << "three overlapping shakes end at rest";
}

TEST_F(RockExcavationTest, DustIsCopiedAtTheStrikeAndGoneAfterItsDurationAndLongestLife) {
    Build({0.0f}, 10);
    auto& dust = GameObject::Create("Dust").AddComponent<engine::ParticleSystem>();
    dust.main().duration = 1.0f;
    // Two constants, so the longest life is the larger, 2 s, and the copy is due to go at 1 + 2 =
    // 3 s.
    dust.main().startLifetime = engine::MinMaxCurve(0.5f, 2.0f);
    dust.main().playOnAwake = false;
    rock->dustPrefab = dust;
    Begin();
    rock->ReceiveHit(ZoneCollider(0), {0.1f, 0.2f, 0.3f});
    // The search also finds the original dust object, hence the 1 taken off.
    const auto copies = [] { return engine::FindObjectsOfType<engine::ParticleSystem>().size() - 1; };
    ASSERT_EQ(copies(), 1u);
    engine::ParticleSystem* copy = nullptr;
    for (auto* system : engine::FindObjectsOfType<engine::ParticleSystem>())
        if (system != &dust) copy = system;
    EXPECT_EQ(copy->transform().position(), Vector3(0.1f, 0.2f, 0.3f));
    // Looks on both sides of the 3 s: at 2.9 s the copy is there, at 3.1 s it is gone.
    Advance(2.9);
    EXPECT_EQ(copies(), 1u);
    Advance(0.2);
    EXPECT_EQ(copies(), 0u) << "1 s of duration and 2 s of the longest life";
}

TEST_F(RockExcavationTest, TheHammerEnteringTheShellOrAZoneStrikesThroughTheRelays) {
    Build({0.1f});
    auto& zoneObject = rock->zones[0].visual.Get()->transform();
    zoneObject.SetLocalScale({0.2f, 0.2f, 0.2f});  // spans 0 to 0.2
    auto& zoneRelay = zoneObject.gameObject().AddComponent<RockZoneHitRelay>();
    zoneRelay.controller = rock;
    auto& shell = *rock->rockShell.Get();
    shell.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    auto& shellRelay = shell.AddComponent<RockZoneHitRelay>();
    shellRelay.controller = rock;
    shellRelay.isShell = true;
    auto& hammer = GameObject::Create("Hammer");
    // Outside both colliders, so that the moves below are entries.
    hammer.transform().SetPosition({3, 0, 0});
    hammer.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    hammer.AddComponent<engine::BoxCollider>();
    hammer.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    Begin();

    // The hammer now spans 0.35 to 0.55: inside the shell, which reaches 0.5, but clear of the
    // zone, which ends at 0.2. The shell's relay alone passes on a strike.
    hammer.transform().SetPosition({0.45f, 0, 0});
    Step(3);
    EXPECT_TRUE(rock->shellBroken);
    EXPECT_EQ(Hits(0), 1) << "the hammer's nearest point to the shell, 0.35, is 0.15 from the zone";

    hammer.transform().SetPosition({3, 0, 0});
    Step(3);
    // The shell was switched off by the first strike, so the second hit can come from the zone's
    // relay alone.
    hammer.transform().SetPosition({0.1f, 0, 0});
    Step(3);
    EXPECT_EQ(Hits(0), 2) << "the zone's own relay";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
