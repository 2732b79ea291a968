// The rest of the gas-solubility vessel: the bubbles, the compressor and the preset hub between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "experiments/mechanics_pressure_heat/bubble_pressure_bubbles.h"
#include "experiments/mechanics_pressure_heat/gas_solubility_testing.h"
#include "experiments/mechanics_pressure_heat/object_vibration.h"
#include "experiments/mechanics_pressure_heat/pressure_state_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using Mode = BubblePressureBubbles::BubbleMode;

// The fixture registers its material under this key, and the bubble template finds it by the same
// key.
constexpr const char* kBubbleMaterial = "tests/BubbleMaterial";

// On the bubble template: counts every bubble made, even one gone within the frame it came.
class SpawnCounter : public engine::Component {
  public:
    // The count is static and outlives a test, so the fixture sets it back to zero, as does each
    // case that counts afresh.
    static inline int made = 0;
    void Awake() override { ++made; }
};

// Calls what it is given from its Update, as the slider's event reaches the hub inside a frame.
class FrameCaller : public engine::Component {
  public:
    std::function<void()> pending;
    void Update() override {
        // The call is taken out of `pending` before it runs, so it happens once, and a call that
        // queues another does not lose it.
        if (auto call = std::exchange(pending, nullptr)) call();
    }
};

// Bubbles in a vessel of the default size whose bubble template's renderer has a colour with
// transparency; a label sits under the bubbles' object as the scene might place one.
class BubblesTest : public lab::testing::LabTest {
  protected:
    // The order counts here: the material and the SpawnCounter type are registered before the
    // template that names both is built. The alpha of 0.8 is the level the fade tests measure
    // against.
    void SetUp() override {
        LabTest::SetUp();
        testing::CountingSeeds();
        material = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kLitName));
        material->SetColor("_Color", engine::Color(1, 1, 1, 0.8f));
        engine::AssetDatabase::Get().Add(kBubbleMaterial, material);
        engine::TypeRegistry::Get().RegisterComponent<SpawnCounter>("SpawnCounter");
        SpawnCounter::made = 0;
        caller = &GameObject::Create("Slider").AddComponent<FrameCaller>();
        auto& vessel = GameObject::Create("Bubbles");
        label = &GameObject::Create("Label", vessel);
        bubbles = &vessel.AddComponent<BubblePressureBubbles>();
        bubbles->bubbleTemplate =
            testing::BodyTemplate("Bubble", kBubbleMaterial, R"([{"type": "SpawnCounter"}])");
        Step();
    }

    // The preset reaches the bubbles during the next frame's updates.
    void Change(int preset, BubblePressureBubbles* target = nullptr) {
        // Without a target the change goes to the fixture's own bubbles. Tests that build a
        // further vessel pass it in.
        BubblePressureBubbles* b = target != nullptr ? target : bubbles;
        caller->pending = [b, preset] { b->OnPresetChanged(preset); };
        Step();
    }

    // Every frame until `seconds` have passed: when each bubble was first and last seen alive.
    struct Life {
        // A time of -1 means not seen yet, so a life whose `gone` is still -1 belongs to a bubble
        // that was alive when the watch ended.
        double born = -1;
        double gone = -1;
        GameObject* object = nullptr;
    };
    // Bubbles are followed by id, since entries of the component's list can empty or move. Both
    // times are the frame in which the change was noticed, so a measured life can be off by about
    // a frame. Departures are marked before newcomers are added. A bubble made and destroyed
    // within one frame is missed here, and SpawnCounter covers that.
    std::map<std::uint64_t, Life> Watch(double seconds) {
        std::map<std::uint64_t, Life> lives;
        const double end = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < end - 1e-9) {
            Step();
            const double now = engine::Time::timeAsDouble();
            for (auto& [id, life] : lives)
                if (life.gone < 0 && !alive(id)) life.gone = now;
            for (const auto& bubble : bubbles->bubbles())
                if (bubble && !bubble->destroyQueued() && !lives.contains(bubble->id()))
                    lives[bubble->id()] = {now, -1, bubble.Get()};
        }
        return lives;
    }
    // A bubble queued for destruction counts as gone already, although its reference may still be
    // valid in this frame.
    bool alive(std::uint64_t id) const {
        for (const auto& bubble : bubbles->bubbles())
            if (bubble && bubble->id() == id && !bubble->destroyQueued()) return true;
        return false;
    }
    // The list's size is no measure of living bubbles, because it can hold empty references and
    // bubbles waiting to be destroyed. Both are left out.
    int Alive() const {
        int n = 0;
        for (const auto& bubble : bubbles->bubbles()) n += bubble && !bubble->destroyQueued() ? 1 : 0;
        return n;
    }

    std::shared_ptr<engine::Material> material;
    BubblePressureBubbles* bubbles = nullptr;
    FrameCaller* caller = nullptr;
    engine::Ref<GameObject> label;
};

TEST_F(BubblesTest, RisingPressureMakesClingingBubblesThatFadeAboutOnePointSixSecondsLater) {
    Change(2);
    // Twenty bubbles 0.02 s apart take about 0.4 s to appear and the last lives 1.6 s, so 2.5 s
    // sees every one go.
    const auto lives = Watch(2.5);
    ASSERT_EQ(SpawnCounter::made, 20) << "ten per preset step";
    ASSERT_EQ(lives.size(), 20u);
    std::vector<double> births;
    for (const auto& [id, life] : lives) {
        births.push_back(life.born);
        EXPECT_GT(life.gone, 0) << "every clinging bubble goes";
        EXPECT_NEAR(life.gone - life.born, 1.6, 0.025) << "1.2 s clinging, then a 0.4 s fade";
    }
    // The map is ordered by id, so the birth times are sorted before the gaps between neighbours
    // are taken. The tolerance of 0.011 allows for births landing on whole frames.
    std::sort(births.begin(), births.end());
    for (std::size_t i = 1; i < births.size(); ++i) EXPECT_NEAR(births[i] - births[i - 1], 0.02, 0.011);
    EXPECT_EQ(material->GetColor("_Color").a, 0.8f)
        << "each bubble faded its own material, not the shared one";
    EXPECT_TRUE(label.IsAlive()) << "the label under the bubbles' object is no bubble";
}

// A bubble's place draws the wall-or-floor choice, the angle and the height (or radius), then its size.
TEST_F(BubblesTest, ABubbleTakesItsPlaceAndSizeFromTheDrawsInOrder) {
    // A ratio of 1 puts the bubble on the wall and 0 puts it on the floor, whatever the first draw
    // gives, so both branches can be checked with one seed.
    const struct {
        float wallSpawnRatio;
        bool onWall;
    } cases[] = {{1.0f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        // The seed source is replaced before the component is made. Its generator and the `draws`
        // below then start from the same seed and yield the same sequence.
        engine::RandomGenerator::SetSeedSource([] { return 5; });
        auto& b = GameObject::Create("Vessel").AddComponent<BubblePressureBubbles>();
        b.bubbleTemplate = bubbles->bubbleTemplate;
        b.wallSpawnRatio = c.wallSpawnRatio;
        Change(1, &b);
        Step();
        ASSERT_FALSE(b.bubbles().empty());
        engine::RandomGenerator draws(5);
        // The value is not used, but the draw must still be taken. Without it the angle, height
        // and size would each be read one place too early.
        draws.NextDouble();  // wall or floor, decided by the ratio here
        const double angle = 2 * std::numbers::pi * draws.NextDouble();
        // On the wall this draw is the height, running from -0.05 up to 0. On the floor it gives
        // the distance from the centre through a square root, which spreads bubbles evenly over
        // the disc: 0.25 gives 0.02, half the radius, which encloses a quarter of the area.
        const double u3 = draws.NextDouble();
        // The size lies between 0.0015 and 0.003, so a draw of 0.5 gives 0.00225.
        const double size = 0.0015 + (0.003 - 0.0015) * draws.NextDouble();
        const engine::Transform& t = b.bubbles().front()->transform();
        EXPECT_NEAR(t.localScale().x, size, 1e-7) << c.onWall;
        // The first frame of clinging trembles it by at most half the jitter about its place.
        const double r = c.onWall ? 0.04 : std::sqrt(u3) * 0.04;
        const double y = c.onWall ? -0.05 + 0.05 * u3 : -0.05;
        // 0.0003 is the half jitter allowed sideways. The height gets no such allowance because
        // the trembling is horizontal.
        EXPECT_NEAR(t.localPosition().x, r * std::cos(angle), 0.0003 + 1e-6) << c.onWall;
        EXPECT_NEAR(t.localPosition().z, r * std::sin(angle), 0.0003 + 1e-6) << c.onWall;
        EXPECT_NEAR(t.localPosition().y, y, 1e-6) << c.onWall;
    }
}

TEST_F(BubblesTest, AFadingBubbleLosesItsOwnAlphaOnly) {
    Change(1);
    // By now the first bubble has finished its 1.2 s of clinging and has begun to fade, but it is
    // still there to be picked up.
    Advance(1.25);
    auto* first = bubbles->bubbles().front().Get();
    ASSERT_NE(first, nullptr);
    auto* renderer = first->GetComponentInChildren<engine::Renderer>(true);
    // The bubble is now about 1.45 s old, some 0.25 s into its 0.4 s fade. Its alpha must have
    // left 0.8 clearly without reaching zero, hence the wide band from 0.24 to 0.56.
    Advance(0.2);
    ASSERT_TRUE(renderer->HasMaterialInstance());
    EXPECT_LT(renderer->material()->GetColor("_Color").a, 0.8f * 0.7f);
    EXPECT_GT(renderer->material()->GetColor("_Color").a, 0.8f * 0.3f);
}

TEST_F(BubblesTest, ClingingBubblesTrembleInStep) {
    bubbles->wallSpawnRatio = 0;  // all on the floor, away from the wall's clamp
    Change(1);
    // All ten bubbles of one step are out after about 0.2 s and none fades before 1.2 s, so the
    // list stays the same while positions are compared.
    Advance(0.3);
    const auto& list = bubbles->bubbles();
    ASSERT_GE(list.size(), 5u);
    std::vector<Vector3> before;
    for (const auto& bubble : list) before.push_back(bubble->transform().localPosition());
    Step(3);
    // The first bubble's shift is the yardstick. The others must match it in x and z, which holds
    // only if they share one offset rather than each drawing its own.
    const Vector3 shift = list[0]->transform().localPosition() - before[0];
    EXPECT_GT(shift.magnitude(), 0) << "they tremble";
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Vector3 p = list[i]->transform().localPosition();
        EXPECT_NEAR(p.x - before[i].x, shift.x, 1e-7f);
        EXPECT_NEAR(p.z - before[i].z, shift.z, 1e-7f);
        EXPECT_EQ(p.y, bubbles->bottomY);
    }
}

TEST_F(BubblesTest, FallingPressureRemovesTheClingingBubblesAtOnceThenRisesFourteenToTheSurface) {
    Change(2);
    // Half a second is enough for all twenty to appear, and too short for the first to start
    // fading, so the later drop to zero can only come from the change of preset.
    Advance(0.5);
    ASSERT_EQ(Alive(), 20);
    Change(1);
    EXPECT_EQ(Alive(), 0) << "the clinging twenty went in the frame of the change";
    Step();
    EXPECT_EQ(Alive(), 1) << "the first rising one comes the next frame";

    // The last height seen for each bubble, by id, so that a bubble is compared with itself even
    // when others leave the list.
    std::map<std::uint64_t, float> lastHeight;
    bool rose = true;
    for (double t = 0; t < 2.0; t += 0.01) {
        Step();
        for (const auto& bubble : bubbles->bubbles()) {
            if (!bubble || bubble->destroyQueued()) continue;
            const Vector3 p = bubble->transform().localPosition();
            EXPECT_LE(std::hypot(p.x, p.z), bubbles->radius + 1e-6f);
            EXPECT_LT(p.y, bubbles->waterLevelY) << "a bubble at the surface is gone";
            // The first sighting just stores the height. From the second on, the bubble must be
            // strictly higher than in the frame before.
            auto [it, fresh] = lastHeight.try_emplace(bubble->id(), p.y);
            if (!fresh) {
                rose = rose && p.y > it->second;
                it->second = p.y;
            }
        }
    }
    EXPECT_TRUE(rose);
    // One step down makes 14 rising bubbles, on top of the 20 clinging ones from the two steps up.
    EXPECT_EQ(SpawnCounter::made, 20 + 14);
    EXPECT_EQ(Alive(), 0) << "each rose to the surface within two seconds";
    EXPECT_TRUE(label.IsAlive()) << "a transition acts on its own bubbles only";
}

TEST_F(BubblesTest, RisingAgainEndsTheRisingBubblesInTheTransitionFrame) {
    Change(2);
    Advance(0.5);
    Change(1);
    // The change comes while bubbles are still being released, so it has to stop the spawning as
    // well as remove those already out.
    Advance(0.2);
    ASSERT_GT(Alive(), 5);
    const int before = SpawnCounter::made;
    Change(3);
    EXPECT_EQ(Alive(), 0) << "the transition frame ended every rising bubble";
    Advance(1.0);
    // The counter includes bubbles that vanish within their frame, so a rising spawn left running
    // would push the difference above 20.
    EXPECT_EQ(SpawnCounter::made - before, 20)
        << "the rising spawn stopped; two steps up made twenty clinging";
}

TEST_F(BubblesTest, TheModeDecidesThePhase) {
    struct Case {
        Mode mode;
        std::vector<int> presets;
        std::size_t bubbles;
        bool rising;
    };
    // The number follows the size of the preset change, and a forced mode applies its own rate in
    // both directions. Rising bubbles come 14 a step: {2} gives 28, and {2, 1} gives 28 + 14 = 42.
    // Clinging ones come 10 a step: {3, 1} gives 30 + 20 = 50. A repeated preset gives none.
    const Case cases[] = {
        {Mode::ForceDecreasing, {2}, 28, true},
        {Mode::ForceDecreasing, {2, 1}, 42, true},
        {Mode::ForceIncreasing, {3, 1}, 50, false},
        {Mode::Disabled, {3}, 0, false},
        {Mode::Auto, {0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        auto& object = GameObject::Create("Vessel");
        auto& b = object.AddComponent<BubblePressureBubbles>();
        b.bubbleTemplate = bubbles->bubbleTemplate;
        b.mode = c.mode;
        SpawnCounter::made = 0;
        bool allRising = true;
        for (int preset : c.presets) {
            Change(preset, &b);
            // Each spawn must finish before the next preset arrives, since a transition cuts it
            // short. The longest, 30 clinging bubbles 0.02 s apart, needs about 0.6 s.
            for (int frame = 0; frame < 80; ++frame) {
                Step();
                if (!b.bubbles().empty())
                    allRising = allRising && b.activePhase == BubblePressureBubbles::ActivePhase::Decreasing;
            }
        }
        EXPECT_EQ(SpawnCounter::made, static_cast<int>(c.bubbles)) << static_cast<int>(c.mode);
        // Without bubbles `allRising` keeps its starting value and says nothing about the phase,
        // so it is not compared.
        if (c.bubbles > 0) {
            EXPECT_EQ(allRising, c.rising) << static_cast<int>(c.mode);
        }
        // The vessel goes before the next case, so nothing it might still spawn enters the shared
        // count.
        engine::Object::Destroy(object);
        Step();
    }
}

TEST_F(BubblesTest, ABubbleThatCannotFadeGoesWhenItsClingEnds) {
    // A shader without properties gives a material that has no _Color, so this bubble does have a
    // renderer but nothing on it can be faded.
    auto noColor = std::make_shared<engine::Shader>("Tests/NoColor", std::vector<engine::ShaderProperty>{});
    engine::Shader::Add(noColor);
    engine::AssetDatabase::Get().Add("tests/NoColorMaterial", std::make_shared<engine::Material>(noColor));
    struct Case {
        const char* why;
        std::shared_ptr<engine::Template> bubble;
    };
    const Case cases[] = {
        {"no renderer", std::make_shared<engine::Template>(
                            engine::Json::parse(R"({"objects": [{"name": "Bubble", "components": []}]})"))},
        {"no _Color", testing::BodyTemplate("Bubble", "tests/NoColorMaterial")},
    };
    for (const Case& c : cases) {
        bubbles->bubbleTemplate = c.bubble;
        // Going one above the current preset makes each case a rise of one step: 0 to 1, then 1 to
        // 2.
        Change(bubbles->currentPresetIndex + 1);
        const auto lives = Watch(1.6);
        ASSERT_FALSE(lives.empty()) << c.why;
        for (const auto& [id, life] : lives)
            if (life.gone > 0) {
                // The life is the 1.2 s of clinging alone. With the fade it would be 1.6 s.
                EXPECT_NEAR(life.gone - life.born, 1.2, 0.025) << c.why;
            }
    }
}

TEST_F(BubblesTest, WithoutATemplateTheSpawnSaysSoOnce) {
    bubbles->bubbleTemplate = nullptr;
    Change(1);
    Advance(0.2);
    // The second rise tries to spawn again without a template, and the count of one shows that the
    // warning is not repeated for it.
    Change(3);
    Advance(0.2);
    EXPECT_TRUE(bubbles->bubbles().empty());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no bubbleTemplate"), 1u);
}

// A compressor with a needle at rest at 0 degrees and a glowing part of intensity 0.5.
class CompressorTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& body = GameObject::Create("Compressor");
        // A place away from the origin lets the shake test tell trembling about the start position
        // from trembling about zero.
        body.transform().SetLocalPosition({1, 2, 3});
        compressor = &body.AddComponent<ObjectVibration>();
        auto& needle = GameObject::Create("Needle", body);
        compressor->needle = &needle.transform();
        glow = std::make_shared<engine::Material>(engine::Shader::Find("Lab/Glow"));
        glow->SetColor("_Emissive_Color", engine::Color(0.5f, 0.25f, 0, 1));
        auto& part = GameObject::Create("Lamp", body).AddComponent<engine::MeshRenderer>();
        part.SetSharedMaterial(glow);
        compressor->emissionTarget = &part;
        auto& hubObject = GameObject::Create("Hub");
        hub = &hubObject.AddComponent<PressureStateManager>();
        // The hub reaches the compressor through this reference. Its other systems stay unset in
        // this fixture.
        hub->vibrationSystem = compressor;
        Step();
    }

    // Euler angles are read here as 0 to 360, so a needle slightly below zero would read near 360.
    // Angles above 180 are moved down a full turn: 358 becomes -2.
    float NeedleZ() const {
        const float z = compressor->needle->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    // Intensity is the largest colour channel, 0.5 for the lamp's starting colour. It is read from
    // the compressor's own material instance, since the shared one is not meant to change.
    float Intensity() const {
        const engine::Color c = compressor->matInstance->GetColor("_Emissive_Color");
        return std::max({c.r, c.g, c.b});
    }

    ObjectVibration* compressor = nullptr;
    PressureStateManager* hub = nullptr;
    std::shared_ptr<engine::Material> glow;
};

TEST_F(CompressorTest, RunsAtEveryPresetButZeroAndStopsFourTenthsAfterZero) {
    hub->SetPreset(1);
    EXPECT_TRUE(compressor->isWorking) << "on at once";
    hub->SetPreset(0);
    // The two waits bracket the delay: at 0.35 s the compressor still runs, at 0.45 s it has
    // stopped.
    Advance(0.35);
    EXPECT_TRUE(compressor->isWorking);
    Advance(0.1);
    EXPECT_FALSE(compressor->isWorking) << "off 0.4 s after preset 0";

    hub->SetPreset(2);
    hub->SetPreset(0);
    Advance(0.2);
    hub->SetPreset(1);
    // 0.7 s have now passed since preset 0, well beyond the 0.4 s at which an uncancelled stop
    // would have struck.
    Advance(0.5);
    EXPECT_TRUE(compressor->isWorking) << "leaving 0 within 0.4 s cancels the stop";
    EXPECT_FALSE(hub->vibrationOffRoutine.IsRunning());

    hub->SetPreset(1);
    EXPECT_EQ(hub->GetCurrentPreset(), 1);
    hub->ForceRefresh();
    EXPECT_TRUE(compressor->isWorking) << "a refresh sends the same preset again";
}

TEST_F(CompressorTest, TheTargetAngleFollowsTheGaugeValue) {
    // The angle falls evenly from 90 at value 0 to 60 at value 100, so 50 gives 90 - 0.5 * 30 =
    // 75. Values outside that range are held at its ends, as -5 and 250 show.
    const std::pair<float, float> cases[] = {{50, 75}, {-5, 90}, {0, 90}, {100, 60}, {250, 60}};
    for (const auto& [value, angle] : cases) {
        compressor->SetTargetValue(value);
        EXPECT_FLOAT_EQ(compressor->targetAngleZ, angle) << value;
    }
}

TEST_F(CompressorTest, TheNeedleTurnsAtItsSpeedTremblesOnTargetAndReturns) {
    compressor->SetIsWorking(true);
    // 0.25 s at 180 degrees a second is 45 degrees. The tolerance is a little more than the 1.8
    // degrees turned in one frame of 0.01 s.
    Advance(0.25);
    EXPECT_NEAR(NeedleZ(), 45, 1.9f) << "180 degrees a second";
    // The needle needs 0.5 s to reach 90 and has had 0.55 s, so from here on it should be
    // trembling about the target.
    Advance(0.3);
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        EXPECT_NEAR(NeedleZ(), 90, 2.0f + 1.8f + 1e-3f) << "it trembles about the target";
    }
    compressor->SetIsWorking(false);
    Advance(0.2);
    // After 0.2 s the needle has come back 48 degrees, to about 42. The 6 degrees of slack cover
    // the trembling it started from and the frame steps.
    EXPECT_LT(NeedleZ(), 90 - 240 * 0.2f + 6) << "back at 240 degrees a second";
    // The whole way back takes 90 / 240 = 0.375 s, so it must be at rest after 0.5 s.
    Advance(0.3);
    EXPECT_NEAR(NeedleZ(), 0, 1e-3f);
}

TEST_F(CompressorTest, ThePartGlowsWhileRunningAndTheGlowIsRestoredWhenSwitchedOff) {
    compressor->SetIsWorking(true);
    Advance(0.5);
    // The glow climbs from its own 0.5, not from zero: 0.5 + 5 * 0.5 = 3. The tolerance is just
    // over the 0.05 gained in one frame.
    EXPECT_NEAR(Intensity(), 0.5f + 5 * 0.5f, 0.06f) << "five a second";
    // Another second at that rate would reach 8, so the reading of 5 is the upper limit.
    Advance(1.0);
    EXPECT_FLOAT_EQ(Intensity(), 5);
    const engine::Color c = compressor->matInstance->GetColor("_Emissive_Color");
    EXPECT_FLOAT_EQ(c.g / c.r, 0.5f) << "the colour keeps its hue";
    EXPECT_EQ(glow->GetColor("_Emissive_Color"), engine::Color(0.5f, 0.25f, 0, 1))
        << "the shared material stays";

    // No frame is stepped after this, so the starting glow has to be back as soon as the component
    // is disabled.
    compressor->SetEnabled(false);
    EXPECT_FLOAT_EQ(Intensity(), 0.5f);
}

TEST_F(CompressorTest, ItShakesAboutWhereItStartedAndSettlesBack) {
    compressor->SetIsWorking(true);
    for (int frame = 0; frame < 50; ++frame) {
        Step();
        // The offset is taken from the place set in the fixture, and the amplitude bounds it on
        // each axis separately, not as a length.
        const Vector3 offset = compressor->transform().localPosition() - Vector3(1, 2, 3);
        EXPECT_LE(std::fabs(offset.x), compressor->amplitude + 1e-6f);
        EXPECT_LE(std::fabs(offset.y), compressor->amplitude + 1e-6f);
        EXPECT_LE(std::fabs(offset.z), compressor->amplitude + 1e-6f);
    }
    compressor->SetIsWorking(false);
    Advance(1.0);
    EXPECT_LT((compressor->transform().localPosition() - Vector3(1, 2, 3)).magnitude(), 1e-5f);
}

// The hub fans a preset out to whichever systems are there and running.
class PresetHubTest : public lab::testing::LabTest {};

TEST_F(PresetHubTest, PassesEachNewPresetOnAndSkipsMissingOrInactiveSystems) {
    auto& vessel = GameObject::Create("Vessel");
    auto& henry = vessel.AddComponent<HenryLawSimulator>();
    henry.moleculeTemplate = testing::BodyTemplate("Molecule");
    auto& bubbleObject = GameObject::Create("Bubbles");
    auto& bubbles = bubbleObject.AddComponent<BubblePressureBubbles>();
    bubbles.bubbleTemplate = testing::BodyTemplate("Bubble");
    auto& hub = GameObject::Create("Hub").AddComponent<PressureStateManager>();
    hub.henrySystem = &henry;
    // The hub's vibrationSystem is left unset on purpose, so every preset sent below also covers a
    // missing system.
    hub.bubbleSystem = &bubbles;
    Step();

    hub.SetPreset(5);
    EXPECT_EQ(hub.GetCurrentPreset(), 3) << "clamped";
    EXPECT_EQ(henry.selectedPreset, HenryLawSimulator::PresetChoice::P100);
    EXPECT_EQ(bubbles.currentPresetIndex, 3);

    // The vessel carries only the simulator, so switching it off leaves the bubbles, on an object
    // of their own, able to receive the next preset.
    vessel.SetActive(false);
    hub.SetPreset(1);
    EXPECT_EQ(henry.selectedPreset, HenryLawSimulator::PresetChoice::P100)
        << "an inactive simulator is passed over";
    EXPECT_EQ(bubbles.currentPresetIndex, 1) << "the others still get the preset";

    hub.SetEnabled(false);
    hub.SetPreset(2);
    // The preset stays at 1, the last one accepted while the hub was enabled.
    EXPECT_EQ(hub.GetCurrentPreset(), 1) << "a disabled hub ignores presets";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
