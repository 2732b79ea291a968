/*
 * Runs the soil controller on a bench built in code and follows its pours, mixing and watering
 * through time. Build wires a controller on an inactive object, Begin switches it on, and a test
 * then clicks bags and moves the clock with Advance, often stopping just before and just after a
 * step is due. Started players, changes of the watering button and finished objectives write into
 * one shared record, so a comparison checks their order as well as their presence. Reading the
 * record empties it, so each comparison covers what came since the previous reading.
 */
#include "experiments/chemistry_biology_earth/agricultural_soil_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;

// The soil bench with its bags, its bowl of three slots and `pots` pots; each state is given as
// (sand, clay). What the watering channel and the quest hub hear is written down.
class SoilTest : public testing::LabTest {
  protected:
    void Build(const std::vector<std::pair<int, int>>& states, int pots = 3) {
        auto& object = GameObject::Create("Soil");
        // The object stays inactive until Begin, because the controller's Start needs the lists
        // and references that the rest of this function fills in.
        object.SetActive(false);
        soil = &object.AddComponent<AgriculturalSoilController>();
        soil->rootSequencePlayer = Director("Drops");
        soil->shovelSpinSequencePlayer = Director("Shovel");
        soil->sandDropSequence = Timeline();
        soil->clayDropSequence = Timeline();
        for (const bool sand : {true, false}) {
            const std::string name = sand ? "SandBag" : "ClayBag";
            auto& clickable = GameObject::Create(name).AddComponent<framework::ClickableObject>();
            // No test clicks one bag more than seven times, so this limit stays out of the
            // results.
            clickable.maximumClickCount = 1000;
            // The listener looks up soil at the time of the click, so after a second Build in one
            // test the bags drive the newest controller.
            clickable.OnClick.AddListener(
                [this, sand] { sand ? soil->SandBagClicked() : soil->ClayBagClicked(); });
            auto& highlight = GameObject::Create(name + "Highlight");
            (sand ? soil->sandBagClickableObject : soil->clayBagClickableObject) = clickable;
            (sand ? soil->sandBagHighlightObject : soil->clayBagHighlightObject) = highlight;
        }
        // One layer and one particle system for each of the three units of a full bowl. The layers
        // start hidden and the particles silent, so a test that finds one active or playing knows
        // that a pour did it.
        for (int i = 0; i < 3; ++i) {
            auto& layer = GameObject::Create("Layer" + std::to_string(i));
            Painted(layer);
            layer.SetActive(false);
            soil->bowlSoilList.push_back(layer);
            auto& particles =
                GameObject::Create("Particles" + std::to_string(i)).AddComponent<engine::ParticleSystem>();
            particles.main().playOnAwake = false;
            soil->bowlSoilParticels.push_back(particles);
        }
        for (int i = 0; i < pots; ++i) {
            GlassPot pot;
            auto& can = GameObject::Create("Can" + std::to_string(i));
            can.SetActive(false);
            pot.WateringCan = can;
            pot.WateringCanSequencePlayer = Director("Watering" + std::to_string(i));
            pot.BowlSequencePlayer = Director("Pouring" + std::to_string(i));
            pot.SoilMesh = Painted(GameObject::Create("PotSoil" + std::to_string(i)));
            pot.BowlSoilMesh = Painted(GameObject::Create("PotPour" + std::to_string(i)));
            auto& group =
                GameObject::Create("PotLabels" + std::to_string(i)).AddComponent<engine::CanvasGroup>();
            // The labels start invisible, so an alpha of 1 later proves that they were faded in.
            group.SetAlpha(0.0f);
            pot.TextGroup = group;
            pot.SandAmountText = Label("PotSand" + std::to_string(i));
            pot.ClayAmountText = Label("PotClay" + std::to_string(i));
            // The wetness differs from pot to pot, 0.25, 0.5 and 0.75 for three pots, so a test
            // can tell that a pot took its own value and not its neighbour's.
            pot.wetSliderValue = 0.25f * static_cast<float>(i + 1);
            pot.powerValue = 2.0f;
            pot.color = engine::Color(0.2f, 0.1f, 0.05f, 1.0f);
            soil->glassPotList.push_back(pot);
        }
        for (const auto& [sand, clay] : states) {
            auto state = std::make_shared<SoilCombinationStateSO>();
            state->SandCount = sand;
            state->ClayCount = clay;
            // An identity of its own lets the quest handler below tell states apart by pointer,
            // even when two ask for the same units.
            state->QuestObjectiveID = std::make_shared<framework::ObjectiveID>();
            soil->combinationStateSOs.push_back(state);
        }
        soil->bowlMetal = GameObject::Create("Bowl");
        auto& circle = GameObject::Create("WaterCircle");
        Painted(circle);
        circle.SetActive(false);
        soil->waterCircle = circle;
        soil->clayPotTopWater = GameObject::Create("TopWater").transform();
        soil->sandText = Label("SandLabel");
        soil->clayText = Label("ClayLabel");
        soil->metalBowlText = Label("BowlLabel");
        soil->metalBowlLabelGroup = GameObject::Create("BowlLabels").AddComponent<engine::CanvasGroup>();
        soil->wateringButtonInteractableEvent = watering;
        auto& listenerObject = GameObject::Create("WateringButton");
        // The listener is completed while its object is inactive, so it wakes with its channel and
        // response already set.
        listenerObject.SetActive(false);
        auto& listener = listenerObject.AddComponent<framework::BoolScriptableEventListener>();
        listener.scriptableEvent = watering;
        listener.response.AddListener(
            [this](bool on) { heard.push_back(on ? "watering on" : "watering off"); });
        listenerObject.SetActive(true);
        // The hub's delegate outlives the fixture while this handler captures the fixture, so the
        // token must be kept for the removal. A reported objective is turned into the index of its
        // state.
        token = framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](std::shared_ptr<framework::ObjectiveID> id) {
                for (std::size_t i = 0; i < soil->combinationStateSOs.size(); ++i)
                    if (soil->combinationStateSOs[i]->QuestObjectiveID == id)
                        heard.push_back("state " + std::to_string(i));
            });
    }
    void TearDown() override {
        // The handler goes first, so nothing reported while the base class tears down can reach
        // it.
        framework::QuestEventManager::DoneTheQuestObjective.Remove(token);
        LabTest::TearDown();
    }
    // Start runs in here, so a test that wants unusual states or short lists must change them
    // between Build and Begin.
    void Begin() {
        soil->gameObject().SetActive(true);
        Step();
    }
    // Players don't start by themselves, so a play line in the record stands for a start by the
    // controller. The line for the drops reads the same for sand and clay; only the player's asset
    // tells which was poured.
    engine::PlayableDirector* Director(const std::string& name) {
        auto& director = GameObject::Create(name).AddComponent<engine::PlayableDirector>();
        director.playOnAwake = false;
        director.SetPlayableAsset(Timeline());
        director.played.Add([this, name](engine::PlayableDirector&) { heard.push_back("play " + name); });
        return &director;
    }
    static std::shared_ptr<engine::TimelineAsset> Timeline() {
        auto timeline = std::make_shared<engine::TimelineAsset>();
        // Fixed length gives a timeline without tracks a duration, here two seconds.
        timeline->durationMode = engine::TimelineDurationMode::FixedLength;
        timeline->fixedDuration = 2.0;
        return timeline;
    }
    // A click on the bag, as the scene's click detection gives it.
    void ClickSand() { soil->sandBagClickableObject->Click(); }
    void ClickClay() { soil->clayBagClickableObject->Click(); }
    // A renderer with a material of its own to write to, as every soil mesh of the scene has.
    static engine::MeshRenderer* Painted(GameObject& object) {
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(std::make_shared<engine::Material>());
        return &renderer;
    }
    static engine::Text* Label(const std::string& name) {
        return &GameObject::Create(name).AddComponent<engine::Text>();
    }
    std::string Text(const engine::Ref<engine::Text>& label) const { return label->text(); }
    // Reads the lock alone. A bag whose kind is used up is told by its layer, so tests check the
    // two separately.
    bool Clickable(const engine::Ref<framework::ClickableObject>& bag) const { return !bag->isUnclickable; }
    std::string Layer(const engine::Ref<framework::ClickableObject>& bag) const {
        return engine::LayerMask::LayerToName(bag->gameObject().layer());
    }
    float Slider(const engine::Ref<engine::MeshRenderer>& renderer, const char* property) const {
        return renderer.Get()->material()->GetFloat(property);
    }
    // The slider is 1 while a layer is still dissolved and falls to 0 as its unit settles.
    float Dissolve(std::size_t slot) const {
        return soil->bowlSoilList[slot]->GetComponent<engine::MeshRenderer>()->material()->GetFloat(
            "_DissolveSlider");
    }
    // The exchange hands the record over and leaves it empty, so a bare call also serves to drop
    // lines a test doesn't care about.
    std::vector<std::string> Heard() { return std::exchange(heard, {}); }
    // What was heard apart from the players started.
    std::vector<std::string> HeardBesidesPlayers() {
        std::vector<std::string> kept;
        for (std::string& line : Heard())
            if (!line.starts_with("play ")) kept.push_back(std::move(line));
        return kept;
    }

    // The controller and the listener share this one channel, which is how a raised value reaches
    // the record.
    std::shared_ptr<framework::BoolScriptableEvent> watering =
        std::make_shared<framework::BoolScriptableEvent>();
    AgriculturalSoilController* soil = nullptr;
    std::vector<std::string> heard;
    engine::DelegateToken token;
};

// Takes a bowl of two sand and one clay through three pours. Counted from the first click, the
// layer appears at 1 s, dissolves over the next 3 s and the pour ends at 4 s, so the checks fall
// at 0.95, 1.05, 3.95 and 4.05 s.
TEST_F(SoilTest, TheLabelsCountDownTheClayAtOnceAndTheSandWhenItsUnitHasSettled) {
    Build({{2, 1}});
    Begin();
    EXPECT_EQ(Heard(), std::vector<std::string>{"watering off"});
    // Labels are compared down to the last space. The bag labels show the units still to pour; the
    // bowl label gives the full size and then the units in it, so 3/0 is an empty bowl.
    EXPECT_EQ(Text(soil->sandText), "2 واحد ماسه ");
    EXPECT_EQ(Text(soil->clayText), "1 واحد خاک رس ");
    EXPECT_EQ(Text(soil->metalBowlText), "3/0 خاک ریخته شده ");

    ClickSand();
    EXPECT_EQ(soil->rootSequencePlayer->playableAsset(), soil->sandDropSequence);
    EXPECT_EQ(Heard(), std::vector<std::string>{"play Drops"});
    EXPECT_FALSE(Clickable(soil->sandBagClickableObject)) << "both bags wait for the unit";
    EXPECT_FALSE(Clickable(soil->clayBagClickableObject));
    Advance(0.95);
    EXPECT_FALSE(soil->bowlSoilList[0]->activeSelf());
    EXPECT_FLOAT_EQ(Dissolve(0), 1.0f) << "dissolved in within 0.1 s";
    Advance(0.1);
    EXPECT_TRUE(soil->bowlSoilList[0]->activeSelf()) << "the layer shows after 1 s";
    EXPECT_EQ(soil->bowlSoilParticels[0]->main().startColor.color,
              *engine::ColorUtility::TryParseHtmlString("#FFD47F"));
    EXPECT_TRUE(soil->bowlSoilParticels[0]->isPlaying());
    EXPECT_LT(Dissolve(0), 1.0f) << "and dissolves out again over 3 s";
    Advance(2.9);
    EXPECT_EQ(Text(soil->sandText), "2 واحد ماسه ") << "still 2 just before 4 s";
    EXPECT_FALSE(Clickable(soil->clayBagClickableObject));
    Advance(0.1);
    EXPECT_EQ(Text(soil->sandText), "1 واحد ماسه ");
    EXPECT_EQ(Text(soil->metalBowlText), "3/1 خاک ریخته شده ");
    EXPECT_FLOAT_EQ(Dissolve(0), 0.0f);
    EXPECT_TRUE(Clickable(soil->clayBagClickableObject));

    ClickClay();
    EXPECT_EQ(soil->rootSequencePlayer->playableAsset(), soil->clayDropSequence);
    EXPECT_EQ(Text(soil->clayText), "0 واحد خاک رس ") << "at once";
    // The state still needs one sand unit and the bowl holds only two of three, so the lock is the
    // one reason for this click not to count.
    ClickSand();
    EXPECT_EQ(soil->sandClickCount, 1) << "ignored while the bags wait";
    Advance(4.05);
    EXPECT_EQ(Layer(soil->clayBagClickableObject), "Locked") << "no clay left to pour";
    EXPECT_FALSE(soil->clayBagHighlightObject->activeSelf());
    EXPECT_EQ(Layer(soil->sandBagClickableObject), "Default");
    // Slots follow the order of pouring and not the kind: the clay was the second unit, so its
    // colour is found in slot 1.
    EXPECT_EQ(soil->bowlSoilParticels[1]->main().startColor.color,
              *engine::ColorUtility::TryParseHtmlString("#652711"));

    ClickSand();
    Advance(3.9);
    EXPECT_EQ(Text(soil->metalBowlText), "3/2 خاک ریخته شده ");
    Advance(0.15);
    EXPECT_EQ(Text(soil->metalBowlText), "3/3 خاک ریخته شده ") << "after the third unit's routine";
    EXPECT_FALSE(Clickable(soil->sandBagClickableObject)) << "the full bowl keeps the bags locked";
}

TEST_F(SoilTest, AStateWithoutClayLocksTheClayBagFromTheStart) {
    Build({{3, 0}});
    Begin();
    EXPECT_EQ(Layer(soil->clayBagClickableObject), "Locked");
    EXPECT_FALSE(soil->clayBagHighlightObject->activeSelf());
    EXPECT_TRUE(soil->sandBagHighlightObject->activeSelf());
    // Click goes straight to the bag and not through the click ray, so the layer alone can't be
    // what stops this pour.
    ClickClay();
    EXPECT_EQ(soil->currentBagClickCount, 0);
    EXPECT_TRUE(Clickable(soil->sandBagClickableObject));
    EXPECT_TRUE(Heard() == std::vector<std::string>{"watering off"}) << "nothing poured";
}

// Counted from the third click, the shovel starts at 4 s, the mixture is poured out at 7 s, and at
// 10 s the pot is labelled and the next state begins. The advances put the checks just before and
// after these moments, at 3.95 and 4.05, 6.95 and 7.05, 9.95 and 10.05 s.
TEST_F(SoilTest, TheFullBowlIsMixedPouredIntoTheFirstPotAndTheNextStateBegins) {
    Build({{1, 2}, {3, 0}});
    Begin();
    Heard();
    ClickSand();
    Advance(4.05);
    ClickClay();
    Advance(4.05);
    ClickClay();
    Heard();
    // A reference and not a copy, because IsFilled is a plain value that the controller changes in
    // the list itself.
    const GlassPot& pot = soil->glassPotList[0];
    Advance(3.95);
    EXPECT_TRUE(Heard().empty());
    Advance(0.1);
    EXPECT_EQ(Heard(), std::vector<std::string>{"play Shovel"}) << "4 s after the third unit";
    Advance(2.9);
    EXPECT_TRUE(soil->bowlMetal->activeSelf());
    Advance(0.1);
    EXPECT_EQ(Heard(), std::vector<std::string>{"play Pouring0"}) << "3 s later";
    Step();
    // The slider holds the clay's share of the bowl, 2 / (1 + 2).
    EXPECT_FLOAT_EQ(Slider(pot.BowlSoilMesh, "_Slider"), 2.0f / 3.0f) << "1 sand and 2 clay, at once";
    Advance(0.55);
    EXPECT_FALSE(soil->bowlMetal->activeSelf()) << "the bowl shrinks away in 0.5 s";
    EXPECT_FLOAT_EQ(Slider(pot.SoilMesh, "_Slider"), 2.0f / 3.0f);
    Advance(2.35);
    EXPECT_EQ(Text(pot.SandAmountText), "");
    Advance(0.1);
    EXPECT_EQ(Text(pot.SandAmountText), "1 واحد ماسه ");
    EXPECT_EQ(Text(pot.ClayAmountText), "2 واحد خاک  رس ");
    EXPECT_EQ(Heard(), std::vector<std::string>{"state 0"});
    EXPECT_TRUE(pot.IsFilled);
    EXPECT_TRUE(soil->bowlMetal->activeSelf()) << "back for the next state";
    EXPECT_FALSE(soil->bowlSoilList[0]->activeSelf());
    EXPECT_EQ(soil->currentSoilCombinationState, soil->combinationStateSOs[1]);
    EXPECT_TRUE(soil->combinationStateSOs[1]->IsCurrent);
    EXPECT_FALSE(soil->combinationStateSOs[0]->IsCurrent);
    EXPECT_EQ(Text(soil->sandText), "3 واحد ماسه ");
    EXPECT_EQ(Layer(soil->clayBagClickableObject), "Locked");
    // Two of the three pots are still empty, so the bags open again here instead of staying
    // locked.
    EXPECT_TRUE(Clickable(soil->sandBagClickableObject));
    Advance(0.55);
    EXPECT_FLOAT_EQ(pot.TextGroup->alpha(), 1.0f);
    EXPECT_EQ(soil->bowlMetal->transform().localScale(), engine::Vector3::one());
}

TEST_F(SoilTest, AfterTheLastPotTheWateringButtonWakesTheBowlLabelsGoAndTheBagsStayLocked) {
    Build({{3, 0}}, 2);
    Begin();
    for (int pot = 0; pot < 2; ++pot)
        for (int unit = 0; unit < 3; ++unit) {
            // The third unit gets 10.05 s because it sets off the whole chain: 4 s of pouring, 3 s
            // of mixing and 3 s of emptying into the pot. The first two need only their own 4 s.
            ClickSand();
            Advance(unit < 2 ? 4.05 : 10.05);
        }
    EXPECT_EQ(HeardBesidesPlayers(),
              (std::vector<std::string>{"watering off", "state 0", "state 0", "watering on"}))
        << "more pots than states: the last state is offered again";
    EXPECT_FALSE(Clickable(soil->sandBagClickableObject));
    EXPECT_FALSE(Clickable(soil->clayBagClickableObject));
    Advance(0.5);
    EXPECT_FLOAT_EQ(soil->metalBowlLabelGroup->alpha(), 0.0f);
    // The count went back to 0 with the emptied bowl, so a click that got through would show as 1.
    ClickSand();
    EXPECT_EQ(soil->currentBagClickCount, 0);
}

// DoWatering is called directly while both pots are empty, which tests the schedule apart from the
// pouring. Counted from that call, the checks fall at 2.55, 3.55, 4.55, 8.45, 8.55, 12.55 and
// 13.55 s.
TEST_F(SoilTest, WateringWetsEveryPotAndShowsTheWaterCircleOnItsSchedule) {
    Build({{3, 0}}, 2);
    Begin();
    Heard();
    soil->DoWatering();
    // The off sent at the start was dropped by the reading above, so this one comes from
    // DoWatering itself.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"watering off", "play Watering0", "play Watering1"}));
    EXPECT_TRUE(soil->glassPotList[1].WateringCan->activeSelf());
    Advance(2.55);
    EXPECT_NEAR(soil->clayPotTopWater->localScale().y, 0.0012f, 1e-6f)
        << "the standing water rises from 1.5 s";
    Advance(1.0);
    EXPECT_FALSE(soil->glassPotList[0].WateringCan->activeSelf()) << "the cans go at 3.5 s";
    EXPECT_FLOAT_EQ(Slider(soil->glassPotList[0].SoilMesh, "_Wet_Power"), 2.0f);
    EXPECT_EQ(soil->glassPotList[0].SoilMesh->material()->GetColor("_WetColor"), soil->glassPotList[0].color);
    Advance(1.0);
    // The water doesn't vanish: its height comes down from 0.0012 to 0.0005.
    EXPECT_NEAR(soil->clayPotTopWater->localScale().y, 0.0005f, 1e-6f) << "and sinks";
    Advance(3.9);
    EXPECT_FALSE(soil->waterCircle->activeSelf());
    Advance(0.1);
    EXPECT_TRUE(soil->waterCircle->activeSelf()) << "8.5 s after the button";
    Advance(4.0);
    EXPECT_FLOAT_EQ(soil->waterCircle->GetComponent<engine::MeshRenderer>()->material()->color().a, 0.8f);
    // At 12.55 s the circle has reached its opacity, but the second pot is still on its way to
    // 0.5.
    EXPECT_LT(Slider(soil->glassPotList[1].SoilMesh, "_Wet_Slider"), 0.5f);
    Advance(1.0);
    EXPECT_FLOAT_EQ(Slider(soil->glassPotList[1].SoilMesh, "_Wet_Slider"), 0.5f) << "at 13.5 s";
    EXPECT_FLOAT_EQ(Slider(soil->glassPotList[0].SoilMesh, "_Wet_Slider"), 0.25f);
}

TEST_F(SoilTest, ASecondRunStartsAtTheFirstStateWhateverTheStatesRemember) {
    Build({{3, 0}, {0, 3}});
    // Set by hand to stand for a flag kept from an earlier run. It is put on the second state
    // because a controller that went by the flag would then begin there.
    soil->combinationStateSOs[1]->IsCurrent = true;
    Begin();
    EXPECT_TRUE(soil->combinationStateSOs[0]->IsCurrent);
    EXPECT_FALSE(soil->combinationStateSOs[1]->IsCurrent) << "left over from an earlier run";
    EXPECT_EQ(soil->currentSoilCombinationState, soil->combinationStateSOs[0]);
}

TEST_F(SoilTest, ABenchWithoutItsStatesOrBowlSlotsSaysSoOnceAndSwitchesOff) {
    struct Case {
        const char* why;
        bool noStates;
        std::size_t slots;
    };
    // Each case breaks one requirement and keeps the other: no states with three slots, or one
    // state with the last slot cut off.
    for (const Case& c : {Case{"no state", true, 3}, Case{"two layer slots", false, 2}}) {
        Build({{3, 0}});
        if (c.noStates) soil->combinationStateSOs.clear();
        soil->bowlSoilList.resize(c.slots);
        // The expectation has to stand before Begin, since the error is logged during it.
        ExpectError("AgriculturalSoilController: the scene needs a combination state");
        Begin();
        EXPECT_FALSE(soil->enabled()) << c.why;
        ClickSand();
        EXPECT_EQ(soil->currentBagClickCount, 0) << c.why;
        VerifyLog();
        // The next Build overwrites the token, so the old handler is removed first. Left in place,
        // it would write each reported objective a second time.
        framework::QuestEventManager::DoneTheQuestObjective.Remove(token);
        heard.clear();
    }
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
