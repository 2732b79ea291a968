// The eye, the diaphragm and the arm muscle of the body scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/chemistry_biology_earth/arm_muscle_controller.h"
#include "experiments/chemistry_biology_earth/diaphragm_controller.h"
#include "experiments/chemistry_biology_earth/eye_anatomy_controller.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using framework::ObjectiveID;
using framework::QuestEventManager;

// Counts the in-order reports of the objective.
class ReportCount {
  public:
    // The handler keeps this object's address, so the counter must stay where it is for as long as
    // reports can arrive. Objectives are compared by pointer, not by ID, so the tests need not
    // give theirs a name.
    explicit ReportCount(std::shared_ptr<ObjectiveID> objective) : _objective(std::move(objective)) {
        QuestEventManager::DoneTheQuestObjective.Add([this](const std::shared_ptr<ObjectiveID>& id) {
            if (id == _objective) ++count;
        });
    }
    int count = 0;

  private:
    std::shared_ptr<ObjectiveID> _objective;
};

class EyeAnatomyControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        animator = &testing::StageAnimator("Eye", {"Activate"});
        eye = &animator->gameObject().AddComponent<EighthGrade::EyeAnatomyController>();
        eye->_eyeAnimation = animator;
        eye->_setFlagsActiveEvent = testing::JournalledChannel("flags", journal);
        eye->_setDetailsToggleEvent = testing::JournalledChannel("details", journal);
        eye->_setFlagsToggleEvent = testing::JournalledChannel("flagsToggle", journal);
        Step();
    }
    // Returns the journal and empties it, so each comparison covers only what was sent since the
    // last one.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    engine::Animator* animator = nullptr;
    EighthGrade::EyeAnatomyController* eye = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EyeAnatomyControllerTest, OpeningDisablesTheTogglesUntilTheEyeHasOpenedFiveSecondsLater) {
    eye->DoAnimationAndFlagActivation();
    EXPECT_TRUE(animator->GetBool("Activate"));
    EXPECT_EQ(Take(), (std::vector<std::string>{"details false", "flagsToggle false"}));
    // The delayed step is due at 5 s: nothing has been sent at 4.95 s, and both messages are there
    // at 5.05 s.
    Advance(4.95);
    EXPECT_FALSE(eye->_animationPlayed);
    EXPECT_TRUE(journal.empty());
    Advance(0.1);
    EXPECT_TRUE(eye->_animationPlayed);
    EXPECT_EQ(Take(), (std::vector<std::string>{"flagsToggle true", "details true"}))
        << "flags, then details";
}

TEST_F(EyeAnatomyControllerTest, ClosingHidesTheFlagsAtOnceAndGivesTheDetailsBackAfterTheDelay) {
    eye->DoAnimationAndFlagActivation();
    // Lets the opening finish, since a press counts as closing only once _animationPlayed is true;
    // the messages of the opening are then thrown away.
    Advance(5.05);
    Take();
    eye->DoAnimationAndFlagActivation();
    EXPECT_FALSE(animator->GetBool("Activate"));
    EXPECT_FALSE(eye->_animationPlayed);
    // The list is exact, repeated entry included: a closing press sends "flagsToggle false" twice
    // before it hides the flags.
    EXPECT_EQ(Take(), (std::vector<std::string>{"details false", "flagsToggle false", "flagsToggle false",
                                                "flags false"}));
    Advance(5.05);
    EXPECT_EQ(Take(), (std::vector<std::string>{"details true"})) << "the flags toggle stays off";
}

TEST_F(EyeAnatomyControllerTest, ASecondPressBeforeTheEyeHasOpenedOpensItAgainWithItsOwnDelayedStep) {
    eye->DoAnimationAndFlagActivation();
    // At 2 s _animationPlayed is still false, so the next press opens again instead of closing.
    // Neither press cancels the other's wait: the first ends at 5 s and the second at 7 s, and
    // each sends its own pair of messages.
    Advance(2);
    eye->DoAnimationAndFlagActivation();
    EXPECT_TRUE(animator->GetBool("Activate"));
    Take();
    Advance(3.05);
    EXPECT_EQ(Take(), (std::vector<std::string>{"flagsToggle true", "details true"}))
        << "the first wait ends";
    Advance(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"flagsToggle true", "details true"}))
        << "and then the second";
}

// A handle dragged between its top at 1 and its bottom at -1 bends a mesh of one blend shape.
class DiaphragmControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& handle = GameObject::Create("Handle");
        handle.transform().SetLocalPosition({0, 1, 0});
        mover = &handle.AddComponent<framework::DragObject>();
        // The limits give the handle a travel of 2, so the expected weight is (1 - y) / 2 * 100: 0
        // at the top, 50 in the middle and 100 at the bottom.
        mover->minLimit = {0, -1, 0};
        mover->maxLimit = {0, 1, 0};
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices({{0, 0, 0}});
        mesh->AddBlendShapeFrame("Bend", 100, {{0, -1, 0}});
        auto& holder = GameObject::Create("Diaphragm");
        // Kept inactive until the controller has its references, because it reads the handle's
        // position when it starts.
        holder.SetActive(false);
        skinned = &holder.AddComponent<engine::SkinnedMeshRenderer>();
        skinned->SetSharedMesh(mesh);
        hint = &GameObject::Create("Hint");
        hint->SetActive(false);
        diaphragm = &holder.AddComponent<NinthGrade::DiaphragmController>();
        diaphragm->_moverDragObject = mover;
        diaphragm->_diaphragmMesh = skinned;
        diaphragm->_pointerHighLight = hint;
        diaphragm->_moveDiaphragmObjectiveID = objective;
        holder.SetActive(true);
        Step();
    }

    framework::DragObject* mover = nullptr;
    engine::SkinnedMeshRenderer* skinned = nullptr;
    GameObject* hint = nullptr;
    NinthGrade::DiaphragmController* diaphragm = nullptr;
    std::shared_ptr<ObjectiveID> objective = std::make_shared<ObjectiveID>();
    // Must be declared after objective, since members are initialised in order of declaration and
    // this one copies that pointer.
    ReportCount reports{objective};
};

TEST_F(DiaphragmControllerTest, TheHandlesHeightBendsTheDiaphragmAndShowsTheHintNearTheTop) {
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 0) << "read from the handle at the top when the scene starts";
    EXPECT_TRUE(hint->activeSelf());
    struct Case {
        float y;
        float weight;
        bool hint;
    };
    // For y = 0.9 the weight is (1 - 0.9) / 2 * 100 = 5, and for 0.7 it is 15, where the hint is
    // already gone. The last two heights lie beyond the limits and are held to 100 and 0.
    for (const Case c : {Case{0.9f, 5, true}, Case{0.7f, 15, false}, Case{0, 50, false}, Case{-1, 100, false},
                         Case{-3, 100, false}, Case{2, 0, true}}) {
        diaphragm->OnMoverValueChanged(c.y);
        EXPECT_NEAR(skinned->GetBlendShapeWeight(0), c.weight, 1e-4) << c.y;
        EXPECT_EQ(hint->activeSelf(), c.hint) << c.y;
    }
}

TEST_F(DiaphragmControllerTest, APullPastEightyReportsFiveSecondsLaterWithOneReportWaitingAtATime) {
    // (1 + 0.6) / 2 * 100 = 80, exactly on the threshold, which does not count as past it.
    diaphragm->OnMoverValueChanged(-0.6f);
    EXPECT_FALSE(diaphragm->reportPending()) << "80 is not past 80";
    // A held handle sends its value again and again. While one report is waiting, further values
    // past 80 must neither queue another nor start the wait afresh.
    for (int frame = 0; frame < 100; ++frame) {
        diaphragm->OnMoverValueChanged(-0.7f);  // 85 % of the way down
        Step();
    }
    EXPECT_EQ(reports.count, 0);
    // Together with the loop's hundred frames this passes five seconds from the first pull, but
    // not from the last, so a wait restarted by each value would not have reported yet.
    Advance(4.05);
    EXPECT_EQ(reports.count, 1) << "once, five seconds after the first pull";
    diaphragm->OnMoverValueChanged(-0.7f);
    Advance(5.05);
    EXPECT_EQ(reports.count, 2) << "a later pull reports again";
}

TEST_F(DiaphragmControllerTest, AHandleWithoutTravelGivesNoBend) {
    // Equal limits make the travel zero, and dividing by it would give no usable weight; the
    // expected result is a plain 0.
    mover->minLimit.y = mover->maxLimit.y;
    diaphragm->OnMoverValueChanged(-5);
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 0);
}

class ArmMuscleControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        animator = &testing::StageAnimator("Arm", {}, "ArmMuscleAnim");
        // Inactive while the fields are set, so the controller starts with its animator and
        // objective in place.
        animator->gameObject().SetActive(false);
        arm = &animator->gameObject().AddComponent<EighthGrade::ArmMuscleController>();
        arm->_armAnimation = animator;
        arm->_changeSliderValueObjectiveID = objective;
        animator->gameObject().SetActive(true);
        Step();
    }
    // The position within the current state as a fraction, 0 at its start and 1 at its end, which
    // is the scale the slider uses too.
    float Pose() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

    engine::Animator* animator = nullptr;
    EighthGrade::ArmMuscleController* arm = nullptr;
    std::shared_ptr<ObjectiveID> objective = std::make_shared<ObjectiveID>();
    ReportCount reports{objective};
};

TEST_F(ArmMuscleControllerTest, OnlyASliderValueAboveHalfReportsAndEveryOneDoes) {
    EXPECT_EQ(animator->speed(), 0) << "the animation never runs by itself";
    arm->OnSliderChanged(0.5f);
    EXPECT_EQ(reports.count, 0);
    // Two values above half give two reports: the controller has no once-only guard, and 0.5
    // itself does not count.
    arm->OnSliderChanged(0.6f);
    arm->OnSliderChanged(0.9f);
    EXPECT_EQ(reports.count, 2);
}

TEST_F(ArmMuscleControllerTest, ThePoseFollowsTheSliderByTheDampingFormula) {
    arm->OnSliderChanged(0.8f);
    // Widened from the float, not written as 0.8, because the comparison below allows only a few
    // units in the last place of a double and the controller receives a float.
    const double target = static_cast<double>(0.8f);
    double current = 0;
    double velocity = 0;
    // Computes the same damping beside the controller, with the same frame time, and carries
    // position and velocity from frame to frame, so an error in either shows up in a later frame.
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        // omega = 2 / 0.3, x = omega dt, k = 1 / (1 + x + 0.48 x^2 + 0.235 x^3)
        const double dt = static_cast<double>(engine::Time::deltaTime());
        const double omega = 2.0 / static_cast<double>(0.3f);
        const double x = omega * dt;
        const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
        // Negative while the pose is below the target. For a first frame with x = 0.1, change is
        // -0.8, temp is -0.08 and k is about 0.905, so current becomes 0.8 - 0.88 * 0.905, about
        // 0.004: the pose starts slowly.
        const double change = current - target;
        const double temp = (velocity + omega * change) * dt;
        velocity = (velocity - omega * temp) * k;
        current = target + (change + temp) * k;
        ASSERT_DOUBLE_EQ(arm->currentNormalizedTime, current) << frame;
        ASSERT_FLOAT_EQ(Pose(), static_cast<float>(current)) << "posed in the same frame";
    }
    // Ten times the 0.3 s of the formula, by when the remaining distance is far below the
    // tolerance.
    Advance(3);
    EXPECT_NEAR(Pose(), 0.8f, 1e-4f);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
