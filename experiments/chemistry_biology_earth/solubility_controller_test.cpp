/*
 * Runs the controller together with the real effects handler and heap animator on a bench built in
 * code, and moves time forward by hand to look at the state between steps. Results are read from
 * the label texts, the effect and material parameters, the stirrer's tween and a journal in which
 * button events and objectives appear in the order they were raised. Most waits sit just before or
 * just after a delay, so changing a duration in the controller or the effects means changing the
 * times here.
 */
#include "experiments/chemistry_biology_earth/solubility_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/chemistry_biology_earth/powder_heap_testing.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

// The label is made a child of its own panel object, because the controller shows and hides an
// amount through the label's parent.
engine::Text& PanelLabel(const std::string& name) {
    auto& panel = GameObject::Create(name + " panel");
    return GameObject::Create(name, panel).AddComponent<engine::Text>();
}

std::shared_ptr<framework::ObjectiveID> Objective(const char* id) {
    auto objective = std::make_shared<framework::ObjectiveID>();
    objective->ID = id;
    return objective;
}

// Two powders of 50 g portions: one that dissolves 36 g, one that dissolves 120 g; two sediment layers.
class SaturatedSolutionTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& bench = GameObject::Create("Bench");
        // Kept inactive while it is wired, so that the components start with their references in
        // place; SetActive(true) at the end sets them off.
        bench.SetActive(false);
        effects = &bench.AddComponent<E_ParticleHandler>();
        auto fallAsset = std::make_shared<engine::VisualEffectAsset>();
        // The properties have to be declared on the asset, since the handler only warns about one
        // that an effect does not have.
        fallAsset->AddProperty("InitialSDFPosition", engine::VisualEffectPropertyType::Vector3);
        fallAsset->AddProperty("InitialSDFScale", engine::VisualEffectPropertyType::Vector3);
        auto& fall = GameObject::Create("Fall").AddComponent<engine::VisualEffect>();
        fall.SetVisualEffectAsset(fallAsset);
        effects->fallVfx = &fall;
        auto whirlAsset = std::make_shared<engine::VisualEffectAsset>();
        whirlAsset->AddProperty("AlphaClipping Threshold", engine::VisualEffectPropertyType::Float);
        auto& whirlTemplate = GameObject::Create("Whirlpool");
        // The template itself stays inactive; the tests look at the copies in whirpoolVfxList.
        whirlTemplate.SetActive(false);
        whirlTemplate.AddComponent<engine::VisualEffect>().SetVisualEffectAsset(whirlAsset);
        effects->whirpoolVfx = whirlTemplate.GetComponent<engine::VisualEffect>();
        effects->whirpoolVfxTf = &GameObject::Create("Whirlpools").transform();
        heap = &testing::PowderHeap("Heap");
        // Deliberately not one, the default of powderPrevScale, so that growing back to 2 shows
        // the heap's own scale was remembered.
        heap->transform().SetLocalScale(Vector3(2, 2, 2));
        effects->powderMeshRenderer = heap;
        effects->appearParticle = &GameObject::Create("Puff").AddComponent<engine::ParticleSystem>();
        effects->powderTfAppear = &GameObject::Create("Spoon").transform();
        effects->powderTfAppear->SetPosition(Vector3(1, 2, 3));
        // The tests wait 0.8 s after a choice for the heap to be back before they pour.
        effects->appearDelay = 0.5f;
        effects->firstPos = Vector3(0, 1, 0);
        effects->fifthPos = Vector3(0, 5, 0);
        // Two layers, so that a third saturating pour finds none left.
        for (int i = 0; i < 2; ++i) {
            auto& layer =
                GameObject::Create("Sediment" + std::to_string(i)).AddComponent<engine::MeshRenderer>();
            layer.SetSharedMaterial(std::make_shared<engine::Material>());
            effects->tahNeshinMeshes.emplace_back(&layer);
        }
        auto& animator = GameObject::Create("Animator").AddComponent<PowderBlendShapeAnimator>();
        animator.powderMeshRenderer = heap;
        animator.initialPos = 2;
        effects->powderBlendShapeAnimator = &animator;
        effects->hamzanTf = &GameObject::Create("Stirrer").transform();

        c = &bench.AddComponent<SolubilityController>();
        c->particleHandler = effects;
        c->balanceTxt = &GameObject::Create("Balance").AddComponent<engine::Text>();
        c->solubilityAmountTxt = &PanelLabel("Dissolved");
        c->additionalAmountTxt = &PanelLabel("Excess");
        c->setPowderButtonActiveEvent = testing::JournalledChannel("button", journal);
        // In order: material, solubility, portion, pour objective reported, choice reported.
        // Powder 0 is saturated by its first pour, powder 1 only by its third.
        c->powders = {{nullptr, 36, 50, false, false}, {nullptr, 120, 50, false, false}};
        c->powderDropObjectiveID = Objective("DropPowder");
        c->changeSliderObjectiveID = Objective("ChangeSlider");
        // Subscribed before the bench is activated, so that the choice Start makes is journalled
        // too.
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.push_back("objective " + id->ID); });
        bench.SetActive(true);
        Step();
    }

    // In the order balance, dissolved, excess.
    std::vector<std::string> Shown() const {
        return {c->balanceTxt->text(), c->solubilityAmountTxt->text(), c->additionalAmountTxt->text()};
    }
    static bool PanelShown(const engine::Ref<engine::Text>& label) {
        return label->transform().parent()->gameObject().activeSelf();
    }
    float Opacity(int layer) const {
        return effects->tahNeshinMeshes[static_cast<std::size_t>(layer)]->material()->GetFloat("_Opacity");
    }
    // The stirrer counts as turning for as long as a tween runs on its transform.
    bool Stirring() const { return engine::Tweens::IsTweening(effects->hamzanTf.Get()); }
    float Clipping(int whirlpool) const {
        return effects->whirpoolVfxList[static_cast<std::size_t>(whirlpool)]->GetFloat(
            "AlphaClipping Threshold");
    }

    E_ParticleHandler* effects = nullptr;
    SolubilityController* c = nullptr;
    engine::SkinnedMeshRenderer* heap = nullptr;
    std::vector<std::string> journal;
};

TEST_F(SaturatedSolutionTest, ASaturatingPourShowsTheExcessLaterLaysASedimentAndStopsTheStirrer) {
    // Both entries come from Start choosing powder 0, before the test has done anything.
    EXPECT_THAT(journal, ElementsAre("button true", "objective ChangeSlider"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"100", "0", "0"}));
    EXPECT_FALSE(PanelShown(c->solubilityAmountTxt));
    Advance(0.8);
    c->PouringPowder();
    EXPECT_TRUE(Stirring());
    // 1.95 s and then 0.1 s more put one look on either side of the two-second text delay.
    Advance(1.95);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"100", "0", "0"})) << "shown 2 s after the pour";
    Advance(0.1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"150", "36", "14"}));
    EXPECT_TRUE(PanelShown(c->solubilityAmountTxt));
    EXPECT_TRUE(PanelShown(c->additionalAmountTxt));
    EXPECT_GT(Opacity(0), 0.0f);
    Advance(1);
    EXPECT_FLOAT_EQ(Opacity(0), 1) << "faded in after its delay and duration";
    EXPECT_FLOAT_EQ(Clipping(0), 0.25f) << "a saturated pour's whirlpool fades in whole and stays";
    EXPECT_TRUE(Stirring());
    // Now 5.05 s after the pour, just past the delayed stop; at 3.05 s the stirrer was still
    // turning.
    Advance(2);
    EXPECT_FALSE(Stirring()) << "stopped 5 s after the saturating pour";
    EXPECT_EQ(effects->hamzanTf->rotation(), engine::Quaternion::identity());

    c->PouringPowder();
    Advance(2.05);
    // Nothing more dissolves, so the whole second portion is excess: 200 - 36 - 100 = 64.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"200", "36", "64"}));
    EXPECT_EQ(effects->tahneshinIndex, 2);
    c->PouringPowder();
    EXPECT_EQ(effects->tahneshinIndex, 2) << "no third layer to show";
}

// The saturating pour's stop, five seconds on, does not cut short what the next powder stirs.
TEST_F(SaturatedSolutionTest, AnotherPowderChosenBeforeTheDelayedStopKeepsItsOwnStirring) {
    // Counted from the start, the first pour falls at 0.8 s and its stop would come at 5.8 s. The
    // second powder is poured at 2.6 s and looked at again at 6.6 s. That pour stays below its
    // limit of 120 and so sets no stop of its own.
    Advance(0.8);
    c->PouringPowder();
    Advance(1);
    c->SwitchPowders(1);
    EXPECT_FALSE(Stirring());
    Advance(0.8);
    c->PouringPowder();
    Advance(4);
    EXPECT_TRUE(Stirring()) << "past the first powder's stop";
    // 7.6 s after the second pour, just past the three turns' 7.5 s.
    Advance(3.6);
    EXPECT_FALSE(Stirring()) << "three turns of 2.5 s end by themselves";
}

TEST_F(SaturatedSolutionTest, APowderThatDissolvesLongerFillsFivePoursAndReportsOnce) {
    Advance(0.8);
    c->SwitchPowders(1);
    Advance(0.8);
    // Balance, dissolved and excess after each pour. The third takes the dissolved amount from 100
    // to its limit of 120, not 150, and leaves 250 - 120 - 100 = 30 as excess.
    const char* shown[][3] = {{"150", "50", "0"},
                              {"200", "100", "0"},
                              {"250", "120", "30"},
                              {"300", "120", "80"},
                              {"350", "120", "130"}};
    for (const auto& s : shown) {
        c->PouringPowder();
        Advance(2.05);
        EXPECT_EQ(Shown(), (std::vector<std::string>{s[0], s[1], s[2]}));
        EXPECT_EQ(PanelShown(c->additionalAmountTxt), std::string(s[2]) != "0");
    }
    c->PouringPowder();
    Advance(2.05);
    EXPECT_EQ(c->balanceTxt->text(), "350") << "a sixth press changes nothing";
    // The first two entries belong to powder 0 at the start. Powder 1 needs five pours for its
    // objective, so the report and the switched-off button come from the same pour, the report
    // first.
    EXPECT_THAT(journal, ElementsAre("button true", "objective ChangeSlider", "button true",
                                     "objective ChangeSlider", "objective DropPowder", "button false"));

    journal.clear();
    // Powder 0's choice was reported at the start, so only the button is journalled now. Four
    // pours are enough for its objective but stay below the five that switch the button off, and
    // the second round of four finds the flag already set.
    c->SwitchPowders(0);
    Advance(0.8);
    for (int i = 0; i < 4; ++i) c->PouringPowder();
    c->SwitchPowders(0);
    Advance(0.8);
    for (int i = 0; i < 4; ++i) c->PouringPowder();
    EXPECT_THAT(journal, ElementsAre("button true", "objective DropPowder", "button true"))
        << "each choice and each pour objective once";
    // The list has two powders, so 7 is refused.
    c->SwitchPowders(7);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no powder 7"), 1u);
}

TEST_F(SaturatedSolutionTest, EachPourAddsAWhirlpoolThatFadesAndTheHeapReturnClearsThem) {
    Advance(0.8);
    EXPECT_EQ(heap->transform().localScale(), Vector3(2, 2, 2)) << "grown back after the delay";
    EXPECT_EQ(heap->transform().position(), Vector3(1, 2, 3));
    c->SwitchPowders(1);
    Advance(0.8);
    c->PouringPowder();
    ASSERT_EQ(effects->whirpoolVfxList.size(), 1u);
    EXPECT_EQ(effects->fallVfx->GetVector3("InitialSDFPosition"), Vector3(0, 1, 0));
    Advance(0.75);
    EXPECT_FLOAT_EQ(Clipping(0), 0) << "waits 0.8 s";
    Advance(1.05);
    // Half way through the 2 s fade-in, eased out: 0.25 * (1 - 0.5²).
    EXPECT_NEAR(Clipping(0), 0.1875f, 0.003f) << "fading in from 0.8 s";
    Advance(3.5);
    EXPECT_FLOAT_EQ(Clipping(0), 0) << "faded out over 2.4 s after 2 s";
    // These are pours two to five. The third reaches the limit, so sediment layers are laid as
    // well and the resets checked below have something to undo.
    for (int i = 0; i < 4; ++i) c->PouringPowder();
    EXPECT_EQ(effects->fallVfx->GetVector3("InitialSDFPosition"), Vector3(0, 5, 0)) << "the fifth start";

    // An asset with no properties at all, for the case where the tween must be skipped with a
    // warning.
    auto& bare = GameObject::Create("Bare").AddComponent<engine::VisualEffect>();
    bare.SetVisualEffectAsset(std::make_shared<engine::VisualEffectAsset>());
    effects->TweenEffectParameter(bare, "AlphaClipping Threshold", 1, 1, 0, engine::Ease::Linear);
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "VFX property 'AlphaClipping Threshold' not found on Bare"),
        1u);

    // Copied first because the handler empties its own list; these references then tell whether
    // the objects themselves are gone.
    std::vector<engine::Ref<engine::VisualEffect>> copies = effects->whirpoolVfxList;
    c->SwitchPowders(0);
    // Just past the 0.5 s appear delay, when the reset has been made.
    Advance(0.6);
    EXPECT_TRUE(effects->whirpoolVfxList.empty());
    for (const auto& copy : copies) EXPECT_FALSE(copy) << "the whirlpools are destroyed";
    EXPECT_EQ(effects->tahneshinIndex, 0);
    EXPECT_FLOAT_EQ(Opacity(0), 0);
    EXPECT_EQ(effects->_fallIndex, 0);
}

TEST_F(SaturatedSolutionTest, LeavingWhileTheHeapWaitsToComeBackTouchesNothing) {
    Advance(0.8);
    c->SwitchPowders(1);
    Step();
    EXPECT_EQ(heap->transform().localScale(), Vector3::zero());
    // This destroys the bench with handler and controller, while the heap is an object of its own
    // and can still be read. The wait that follows is longer than the appear delay, so a routine
    // that had survived would have scaled the heap up by then.
    engine::Object::Destroy(effects->gameObject());
    Advance(1);
    EXPECT_EQ(heap->transform().localScale(), Vector3::zero());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
