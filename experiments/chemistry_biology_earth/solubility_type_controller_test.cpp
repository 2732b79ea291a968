/*
 * Checks the solubility bench through the labels, events and objects it changes. The fixture wires
 * the controller to labels, a scaler, a heap and a particle system, and one journal takes the
 * amount event, the button event and the objective in the order they arrive. The tests pour and
 * choose powders, read the label texts at once, and let time pass before they look at how far
 * something has grown. Clearing the journal between phases leaves a later check with just the
 * events of its own phase.
 */
#include "experiments/chemistry_biology_earth/solubility_type_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::EighthGrade {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

engine::Text& Label(const std::string& name) {
    return GameObject::Create(name).AddComponent<engine::Text>();
}

// Two powders: 10 g a pour of which 25 g dissolve, and 12.5 g a pour that all dissolve.
class SolubilityTypeControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& bench = GameObject::Create("Bench");
        // The bench stays inactive while its references are filled in, so that it is complete when
        // the activation below starts it.
        bench.SetActive(false);
        c = &bench.AddComponent<SolubilityTypeController>();
        auto& undissolved = GameObject::Create("Undissolved");
        scaler = &undissolved.AddComponent<StageScaler>();
        // Stage 0 is the zero size, applied at once. Stages 1 and 2 take half a second each, which
        // sets how long a test must wait for growth.
        scaler->stages = {{Vector3(0, 0, 0), 0}, {Vector3(1, 1, 1), 0.5f}, {Vector3(2, 2, 2), 0.5f}};
        c->stageScaler = scaler;
        c->powderBlendShapeController =
            &GameObject::Create("Heap").AddComponent<PowderBlendShapeController>();
        c->blendingParticle = &GameObject::Create("Blend").AddComponent<engine::ParticleSystem>();
        c->scaleText = &Label("Balance");
        c->remainingPowderText = &Label("Remaining");
        c->solvedPowderText = &Label("Solved");
        c->remainingValueFlag = &GameObject::Create("Flag").transform();
        // Four pours of the first powder make 40 g: 25 dissolve and 15 remain, growing to stage 2
        // from pour 3. Four of the second make 50 g, under its limit of 60, so nothing remains,
        // and its bound of 5 lies past the last pour.
        c->powderDatas = {{10, 25, 15, 2, 3, false}, {12.5f, 60, 0, 1, 5, false}};
        c->powderDropObjectiveID = std::make_shared<framework::ObjectiveID>();
        c->powderDropObjectiveID->ID = "DropPowder";
        c->setPouringButtonInteractable = testing::JournalledChannel("button", journal);
        c->setPowderAmountScriptableEvent = std::make_shared<framework::StringScriptableEvent>();
        auto& amount =
            GameObject::Create("Amount listener").AddComponent<framework::StringScriptableEventListener>();
        amount.scriptableEvent = c->setPowderAmountScriptableEvent;
        // Registered before the bench is activated, as the amount shown at start-up is the first
        // journal entry a test expects.
        c->setPowderAmountScriptableEvent->RegisterListener(amount);
        amount.response.AddListener([this](std::string text) { journal.push_back("amount '" + text + "'"); });
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.push_back("objective " + id->ID); });
        bench.SetActive(true);
        Step();
    }

    std::string Text(const engine::Ref<engine::Text>& label) const { return label->text(); }

    SolubilityTypeController* c = nullptr;
    StageScaler* scaler = nullptr;
    std::vector<std::string> journal;
};

TEST_F(SolubilityTypeControllerTest, FourPoursDissolveUpToTheSolubilityAndTheFourthShowsWhatIsLeft) {
    EXPECT_THAT(journal, ElementsAre("amount '10 gr '", "button true"));
    EXPECT_EQ(Text(c->scaleText), "100");
    EXPECT_EQ(Text(c->solvedPowderText), "0gr");
    EXPECT_EQ(Text(c->remainingPowderText), "0gr");
    journal.clear();
    const struct {
        const char* solved;
        const char* balance;
    } pours[] = {{"10gr", "110"}, {"20gr", "120"}, {"25gr", "130"}, {"25gr", "140"}};
    // The balance gains 10 per pour whether or not the powder dissolves, while the dissolved
    // amount is capped: the third pour brings the total to 30, but 25 is shown.
    for (const auto& p : pours) {
        c->PourPowder();
        EXPECT_EQ(Text(c->solvedPowderText), p.solved);
        EXPECT_EQ(Text(c->scaleText), p.balance);
        Step();
    }
    EXPECT_TRUE(c->blendingParticle->isPlaying());
    EXPECT_EQ(Text(c->remainingPowderText), "15gr");
    EXPECT_THAT(journal, ElementsAre("button false", "objective DropPowder"));
    // Growing to stage 2 takes 0.5 s, and the scaler changes its stage number when the transition
    // ends, so after 0.6 s the number must read 2.
    Advance(0.6);
    EXPECT_EQ(c->remainingValueFlag->localScale(), Vector3(0.7f, 0.7f, 0.7f));
    EXPECT_EQ(scaler->currentStage(), 2) << "grown from the third pour";

    c->PourPowder();
    Step();
    EXPECT_EQ(Text(c->scaleText), "140") << "a fifth pour changes nothing";
    EXPECT_EQ(c->powderPouringCount, 4);
}

TEST_F(SolubilityTypeControllerTest, ChoosingAPowderAgainRestartsItWithoutReportingItTwice) {
    for (int i = 0; i < 4; ++i) c->PourPowder();
    c->PowderChanged(0);
    EXPECT_EQ(c->powderPouringCount, 0);
    EXPECT_EQ(Text(c->scaleText), "100");
    EXPECT_EQ(Text(c->solvedPowderText), "0gr");
    EXPECT_FALSE(c->blendingParticle->isPlaying());
    EXPECT_EQ(scaler->transform().localScale(), Vector3(0, 0, 0));
    // The first run's objective is in the journal by now; with it cleared, an objective found
    // below could only be a second report.
    journal.clear();
    for (int i = 0; i < 4; ++i) c->PourPowder();
    EXPECT_THAT(journal, ElementsAre("button false")) << "no second objective";

    c->PowderChanged(1);
    c->PourPowder();
    EXPECT_EQ(Text(c->solvedPowderText), "12.5gr");
    EXPECT_EQ(Text(c->scaleText), "112.5");
    // With the pour above these make four and complete this powder's first run. Its done flag is
    // separate from the first powder's, so the objective is reported again.
    for (int i = 0; i < 3; ++i) c->PourPowder();
    // One second is longer than either timed stage, so a growth started by mistake would have
    // ended and changed the stage number.
    Advance(1);
    EXPECT_EQ(scaler->currentStage(), 0) << "a bound past the fourth pour never grows it";
    EXPECT_EQ(journal.back(), "objective DropPowder");

    // The list holds two powders, so 2 is the first index outside it, and the choice must stay at
    // 1.
    c->PowderChanged(2);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no powder 2"), 1u);
    EXPECT_EQ(c->currentPowderIndex, 1);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::EighthGrade
