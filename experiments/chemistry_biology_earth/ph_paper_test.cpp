/*
 * Takes a pH strip and several solution detectors through whole measurements in simulated time,
 * checking the copy's motion and colour, the strip's return, the use count and the quest reports.
 * The fixture builds one rack, strip and detector; Solution adds detectors, DropOn puts the strip
 * into a zone and calls the detector directly, and Dipped finds the copy left under the dip point.
 * Quest events are written as text into a shared journal, so a test can tell which event fired and
 * how often. The strip's use count carries over from drop to drop within a test, so the order of
 * drops matters.
 */
#include "experiments/chemistry_biology_earth/ph_paper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

// A strip of three uses resting on its rack, dragged away, and a solution's detector dipping it
// by -0.05 with a lift of 0.
class PhPaperTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& rack = GameObject::Create("Rack");
        rack.transform().SetPosition({0, 1, 0});
        auto& rest = GameObject::Create("RestPoint", rack);
        // Rack height 1 and this offset give the world position (0.2, 1, 0) that later checks
        // expect of a returned strip.
        rest.transform().SetLocalPosition({0.2f, 0, 0});
        // A scale other than one shows whether the return takes over the rest point's scale as
        // well as its position.
        rest.transform().SetLocalScale({2, 2, 2});
        auto& object = GameObject::Create("Strip", rack);
        // The strip stays inactive until its references are filled, so it is switched on as a
        // complete component.
        object.SetActive(false);
        strip = &object.AddComponent<PhPaper>();
        strip->_collider = &object.AddComponent<engine::BoxCollider>();
        strip->draggable = &object.AddComponent<framework::Draggable>();
        auto& look = GameObject::Create("Look", object);
        look.AddComponent<engine::MeshRenderer>().SetSharedMaterial(std::make_shared<engine::Material>());
        strip->paperMesh = &look;
        strip->parent = &rack.transform();
        strip->initialTransform = &rest.transform();
        strip->_totalNumberOfUse = 3;
        object.SetActive(true);
        detector = &Solution("Solution", Color(0, 0, 1, 1));
        // The four quest events write four different texts, so a report sent through the wrong
        // event fails the comparison.
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { journal.push_back("ordered " + id->ID); });
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.push_back("unordered " + id->ID); });
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            journal.push_back("ordered " + id->ID + " after " + engine::ToString(delay));
        });
        framework::QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add([this](auto id, float delay) {
            journal.push_back("unordered " + id->ID + " after " + engine::ToString(delay));
        });
        Step();
    }

    // The flag starts inactive, so finding it active later proves a measurement. The upward value
    // keeps its default 0, which makes the expected lift the negated dip, 0.05.
    PhPaperDetector& Solution(const std::string& name, Color color) {
        auto& object = GameObject::Create(name);
        object.transform().SetPosition({3, 0, 0});
        auto& d = object.AddComponent<PhPaperDetector>();
        d.phFinalColor = color;
        d.animationStartTransform = &GameObject::Create("DipPoint", object).transform();
        d.phPaperDownwardMoveValue = -0.05f;
        d.phFlag = &GameObject::Create(name + "Flag");
        d.phFlag->SetActive(false);
        d.questObjective = std::make_shared<framework::ObjectiveID>();
        d.questObjective->ID = "Measure";
        d.cooldown = &object.AddComponent<framework::Cooldown>();
        return d;
    }
    // The strip carried into the detector's zone, its ring full.
    void DropOn(PhPaperDetector& d) {
        // The drag state and the detachment from the rack are set by hand; without them the checks
        // for the return and the ended drag would pass even if nothing had happened.
        strip->draggable->isDragging = true;
        strip->transform().SetParent(nullptr, true);
        strip->transform().SetPosition({3, 0.5f, 0});
        d.cooldown->triggeredObject = &strip->gameObject();
        d.OnPhPaperDetected();
    }
    // The dip point is created without children, so its first child is the dipped copy; null means
    // that nothing was measured.
    GameObject* Dipped(const PhPaperDetector& d) const {
        auto* point = d.animationStartTransform.Get();
        return point->childCount() > 0 ? &point->GetChild(0)->gameObject() : nullptr;
    }

    PhPaper* strip = nullptr;
    PhPaperDetector* detector = nullptr;
    std::vector<std::string> journal;
};

TEST_F(PhPaperTest, TheCopyDipsByTheValueTakesTheColourAndRisesToTheNegatedDip) {
    DropOn(*detector);
    EXPECT_TRUE(detector->phAlreadyDetected);
    // Checked before time advances: the copy exists and the strip is back on its rack as soon as
    // the detector's call returns.
    GameObject* copy = Dipped(*detector);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(strip->transform().parent(), strip->parent.Get()) << "back on its rack";
    EXPECT_EQ(strip->transform().position(), Vector3(0.2f, 1, 0));
    EXPECT_EQ(strip->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(strip->draggable->isDragging);
    EXPECT_FALSE(strip->draggable->enabled());
    // Just past one second the dip has ended, and the flag, the drag and the quest report are
    // expected together.
    Advance(1.01);
    EXPECT_NEAR(copy->transform().localPosition().y, -0.05f, 1e-4f) << "down by the dip";
    auto material = copy->GetComponent<engine::MeshRenderer>()->material();
    EXPECT_EQ(material->GetColor("_PHColor"), Color(0, 0, 1, 1));
    EXPECT_TRUE(detector->phFlag->activeSelf());
    EXPECT_TRUE(strip->draggable->enabled()) << "in the 3D view the strip can be taken again";
    EXPECT_THAT(journal, ElementsAre("ordered Measure"));
    // At about 2.01 seconds the colour slider stands at 0.7 while the lift is still under way;
    // half a second later the lift is complete.
    Advance(1.0);
    EXPECT_NEAR(material->GetFloat("_Slider"), 0.7f, 1e-4f);
    EXPECT_LT(copy->transform().localPosition().y, 0.05f);
    Advance(0.5);
    EXPECT_NEAR(copy->transform().localPosition().y, 0.05f, 1e-4f) << "lifted to the negated dip";
}

TEST_F(PhPaperTest, TheThirdUseDisablesTheStripAndAMeasuredSolutionIgnoresASecondCompletion) {
    DropOn(*detector);
    Advance(1.1);
    // The same solution again: the refused drop must leave the count at 2, add no copy and not
    // take the strip out of the hand.
    DropOn(*detector);
    EXPECT_EQ(detector->animationStartTransform->childCount(), 1) << "no second copy";
    EXPECT_EQ(strip->_currentNumberOfUse, 2) << "no use counted";
    EXPECT_TRUE(strip->draggable->isDragging) << "the strip is left in hand";
    Advance(1.1);
    EXPECT_EQ(journal.size(), 1u) << "no second report";

    auto& second = Solution("Second", Color(1, 0, 0, 1));
    DropOn(second);
    EXPECT_TRUE(strip->_collider->enabled());
    Advance(1.1);
    auto& third = Solution("Third", Color(0, 1, 0, 1));
    DropOn(third);
    EXPECT_FALSE(strip->_collider->enabled()) << "the last allowed use";
    EXPECT_EQ(strip->transform().position(), Vector3(0.2f, 1, 0)) << "on the rack, for good";
    // Counting from 1, the three measurements lead to 2, 3 and 4; the refused drop adds nothing.
    EXPECT_EQ(strip->_currentNumberOfUse, 4);
    EXPECT_NE(Dipped(*detector), nullptr) << "the dipped copies stay";
}

TEST_F(PhPaperTest, AZoneWithoutAStripMeasuresNothingAndStaysUnmeasured) {
    // The first call finds no object in the zone, the second finds one without a strip component;
    // neither may mark the solution as measured.
    detector->OnPhPaperDetected();
    detector->cooldown->triggeredObject = &GameObject::Create("Spoon");
    detector->OnPhPaperDetected();
    EXPECT_FALSE(detector->phAlreadyDetected);
    EXPECT_EQ(Dipped(*detector), nullptr);
    DropOn(*detector);
    EXPECT_TRUE(detector->phAlreadyDetected) << "a later drop still measures it";
}

TEST_F(PhPaperTest, InAnArViewTheStripsDragStaysOff) {
    // Two passes use two of the three allowed measurements, so the strip is not used up here.
    for (const bool cube : {false, true}) {
        auto& d = Solution(cube ? "Cube" : "Marker", Color::white());
        if (cube)
            framework::EventManager::InvokeIsCubeARMode(true);
        else
            framework::EventManager::InvokeIsARMode(true);
        // The drag component switches itself off in AR; here only the strip's own flag may keep it off.
        strip->draggable->SetEnabled(true);
        DropOn(d);
        Advance(1.1);
        EXPECT_FALSE(strip->draggable->enabled()) << (cube ? "cube" : "marker");
        EXPECT_TRUE(d.phFlag->activeSelf());
        // Both modes are cleared, so that the next pass depends on a single flag.
        framework::EventManager::InvokeIsARMode(false);
        framework::EventManager::InvokeIsCubeARMode(false);
    }
}

TEST_F(PhPaperTest, TheObjectiveIsReportedByOrderAndDelayAsTheDetectorSays) {
    const struct {
        bool withoutOrder;
        float delay;
        const char* report;
    } kinds[] = {
        {false, 0, "ordered Measure"},
        {false, 2, "ordered Measure after 2"},
        {true, 0, "unordered Measure"},
        {true, 2, "unordered Measure after 2"},
    };
    // Five drops follow, four kinds and the silent one, which would exceed the fixture's limit of
    // three.
    strip->_totalNumberOfUse = 10;
    for (const auto& kind : kinds) {
        auto& d = Solution("Kind", Color::white());
        d.doneQuestWithoutOrder = kind.withoutOrder;
        d.questDelay = kind.delay;
        journal.clear();
        DropOn(d);
        // The delay of 2 travels with the event as a value, so even the delayed kinds must report
        // within 1.1 seconds.
        Advance(1.1);
        EXPECT_THAT(journal, ElementsAre(kind.report));
    }
    // A detector without an objective must still finish its measurement and raise the flag, just
    // without a report.
    auto& silent = Solution("Silent", Color::white());
    silent.questObjective = nullptr;
    journal.clear();
    DropOn(silent);
    Advance(1.1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(silent.phFlag->activeSelf());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
