/*
 * Checks the neutral electroscope from spawning to shutdown by placing rods, stepping frames and
 * counting electrons by state. Fresh builds an inactive electroscope, so settings must be changed
 * after it and before Start, which activates the object and runs one frame. Tests with a table
 * call Fresh again for each case, which also reseeds the random source and clears the report
 * count. Which electrons get drawn is left open: the checks are on how many moved and from which
 * group.
 */
#include "experiments/electricity_optics/electroscope_neutral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/random.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/electroscope_test_fixture.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;
using testing::Mover;

class ElectroscopeNeutralTest : public testing::ElectroscopeTest<ElectroscopeNeutral> {
  protected:
    // Fresh calls this on each new electroscope. The shared builder sets no hole template, and
    // without one Start would switch the electroscope off.
    void Prepare(ElectroscopeNeutral& electroscope) override {
        electroscope.holeTemplate = testing::ObjectTemplate("Hole", false);
    }

    static bool Sensor(const ElectronLogic& el) { return el.isSensorGroup; }
    // Compares progress exactly, so an electron still under way is neither Arrived nor Home,
    // though the fixture's Sent already counts it from its target.
    static bool Arrived(const ElectronLogic& el) { return el.progress == el.altProgress; }
    static bool Home(const ElectronLogic& el) { return el.progress == el.initialProgress; }
    // Follows holeTr without a check, so it may be used only on electrons whose holes have been
    // spawned.
    static bool HoleShown(const ElectronLogic& el) { return el.holeTr->gameObject().activeSelf(); }
};

TEST_F(ElectroscopeNeutralTest, SpawnsTwoGroupsWithAHoleEachAndTheExtraElectronInTheOtherGroup) {
    struct Case {
        int count, made, sensorGroup, atBladeSlot;
        const char* why;
    };
    const Case cases[] = {
        {40, 40, 20, 1, "the defaults: the other group's first blade-zone member rests at progress 0"},
        {41, 41, 20, 1, "an odd count gives the extra electron to the other group"},
        {1, 1, 0, 1, "one electron: no sensor group, it rests on the blade slot"},
        {0, 0, 0, 0, "none asked for, none made"},
        {-3, 0, 0, 0, "fewer than none counts as none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        scope->electronCount = c.count;
        // An empty mover list would switch the electroscope off, so a rod 50 units away stands in:
        // present, but out of range.
        Start({Mover(Rod("Far", {50, 0, 0}), -1)});
        ASSERT_EQ(static_cast<int>(scope->electrons.size()), c.made);
        // The blade's slot box is a child of the blade, not of the root, so it is not counted: 40
        // electrons give 3 + 80 = 83 children.
        EXPECT_EQ(parts.root->transform().childCount(), 3 + 2 * c.made)
            << "sensor, plate, blade, electrons, holes";
        EXPECT_EQ(Count(Sensor), c.sensorGroup);
        EXPECT_EQ(Count([](const ElectronLogic& el) { return el.initialProgress == 0; }), c.atBladeSlot);
        EXPECT_EQ(Count(HoleShown), 0);
        for (const ElectronLogic& el : scope->electrons) {
            EXPECT_FALSE(el.visualChild->activeSelf());
            EXPECT_EQ(el.tr->localPosition(), scope->PointAt(el, el.initialProgress));
            EXPECT_EQ(el.holeTr->localPosition(), scope->PointAt(el, el.initialProgress));
        }
    }
}

TEST_F(ElectroscopeNeutralTest, ARodAtTheDiskMovesItsWholeGroupWithinASixthOfASecondLeavingAHoleEach) {
    struct Case {
        float sign;
        bool movesSensorGroup;
        const char* why;
    };
    const Case cases[] = {
        {-1, true, "a negative rod pushes the plate's electrons down"},
        {+1, false, "a positive rod draws the blade's and stem's electrons up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        engine::Transform& rod = Rod("Rod", {50, 0, 0}, true);
        Start({Mover(rod, c.sign)});
        // The rod starts far off so that the first frame sends nothing. At 0.04 it is nearer than
        // the 0.05 of half the disk's thickness, where strength is full and all 20 candidates are
        // due.
        rod.SetPosition(Above(0.04f));
        Step();
        const auto moving = [&](const ElectronLogic& el) { return el.isSensorGroup == c.movesSensorGroup; };
        EXPECT_EQ(Count([&](const ElectronLogic& el) { return moving(el) && Sent(el); }), 20)
            << "all sent in the first frame";
        EXPECT_EQ(Count([&](const ElectronLogic& el) { return !moving(el) && Sent(el); }), 0);
        // With the sending frame this makes sixteen, just short of the longest move; the
        // seventeenth, below, completes it.
        Step(15);
        EXPECT_LT(Count(Arrived), 20) << "the longest moves take 1/6 s";
        Step();
        EXPECT_EQ(Count([&](const ElectronLogic& el) { return moving(el) && Arrived(el) && HoleShown(el); }),
                  20);
        EXPECT_EQ(Count([&](const ElectronLogic& el) { return !moving(el) && Home(el) && !HoleShown(el); }),
                  20);
        EXPECT_EQ(Count([](const ElectronLogic& el) { return el.visualChild->activeSelf(); }), 20);
    }
}

TEST_F(ElectroscopeNeutralTest, HalfStrengthSendsHalfTheCandidatesRoundedToEven) {
    struct Case {
        int count;
        int sent;
        const char* why;
    };
    // The last two cases work as a pair: rounding halves up would send 3 of 5, and rounding them
    // down would send 3 of 7, so only halves to even passes both.
    const Case cases[] = {
        {40, 10, "20 candidates"},
        {10, 2, "5 candidates: 2.5 rounds to 2"},
        {14, 4, "7 candidates: 3.5 rounds to 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        scope->electronCount = c.count;
        // Without thickness and with a range of 4, a rod 2 away is at half strength exactly.
        scope->sensorThickness = 0;
        scope->detectionRange = 4;
        Start({Mover(Rod("Far", {50, 0, 0}), -1)});
        // Called directly, so distance and sign are exact and no rod has to be placed. Sent is
        // counted rather than Arrived because the electrons have had a single update to move in.
        scope->UpdateElectrons(2, -1);
        EXPECT_EQ(Count(Sent), c.sent);
        EXPECT_EQ(Count([](const ElectronLogic& el) { return Sent(el) && !el.isSensorGroup; }), 0);
    }
}

TEST_F(ElectroscopeNeutralTest, ARodExactlyAtTheRangeDoesNothingAndOneThatIsGoneLetsEverythingGoHome) {
    scope->sensorThickness = 0;
    // With no thickness the disk lies at height 1, so a rod at height 6 is exactly 5 away, the
    // whole detection range.
    engine::Transform& rod = Rod("Rod", {0, 6, 0}, true);
    Start({Mover(rod, -1)});
    Step(20);
    EXPECT_EQ(reports, 0) << "the range test is strictly less";
    EXPECT_EQ(Count(Home), 40);
    EXPECT_FLOAT_EQ(BladeDegrees(), 0);

    // Now 0.5 away: strength is 1 - 0.5 / 5 = 0.9, and 0.9 x 20 sends 18 electrons.
    rod.SetPosition({0, 1.5f, 0});
    Advance(1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Count(Arrived), 18) << "strength 0.9 of 20";
    Advance(1);
    EXPECT_EQ(reports, 1) << "each rod reports once";
    EXPECT_NEAR(BladeDegrees(), 81, 0.01f) << "90 x (1 - 0.5 / 5)";

    // The entry stays in movers, but its transform reference no longer holds, so Update skips it
    // and behaves as if no rod were near.
    engine::Object::Destroy(rod.gameObject());
    Advance(3);
    EXPECT_EQ(Count(Home), 40);
    EXPECT_EQ(Count(HoleShown), 0);
    EXPECT_NEAR(BladeDegrees(), 0, 0.01f);
}

TEST_F(ElectroscopeNeutralTest, WithOppositeRodsTheLaterOneDecidesSignAndBladeAndTheCloserOneStrength) {
    engine::Transform& close = Rod("Close", Above(0.5f), true);
    // Hangs 2.5 below the disk's lower face, so its fraction is 1 - 2.5 / 5 = 0.5 and the blade
    // goes to 45 degrees; the closer rod alone would give 81.
    engine::Transform& later = Rod("Later", {0, 1 - 0.05f - 2.5f, 0}, true);
    // An entry without a rod is passed over.
    Start({Mover(close, -1), MoverSettings{}, Mover(later, +1)});
    // Strength takes half the disk's thickness, 0.05, off both distance and range: 0.909 x 20 =
    // 18.18, which rounds to 18.
    EXPECT_EQ(Count([](const ElectronLogic& el) { return Sent(el) && !el.isSensorGroup; }), 18)
        << "strength 1 - 0.45 / 4.95 of 20, from the closer rod";
    EXPECT_EQ(Count([](const ElectronLogic& el) { return Sent(el) && el.isSensorGroup; }), 0)
        << "the later rod's sign";
    Advance(3);
    EXPECT_NEAR(BladeDegrees(), 45, 0.01f) << "the later rod's nearness";
    EXPECT_EQ(reports, 2);
}

TEST_F(ElectroscopeNeutralTest, PathsRunFromTheBladeSlotThroughThePivotsAndWaypointsToThePlateSlot) {
    auto& bottom = engine::GameObject::Create("BottomPivot", *parts.root);
    bottom.transform().SetLocalPosition({0, 0.1f, 0});
    auto& top = engine::GameObject::Create("TopPivot", *parts.root);
    top.transform().SetLocalPosition({0, 0.9f, 0});
    auto& a = engine::GameObject::Create("A", *parts.root);
    a.transform().SetLocalPosition({0, 0.4f, 0});
    auto& b = engine::GameObject::Create("B", *parts.root);
    b.transform().SetLocalPosition({0, 0.6f, 0});
    scope->bottomPivot = &bottom.transform();
    scope->topPivot = &top.transform();
    // The empty entry in the middle must be skipped: blade slot, bottom pivot, A, B, top pivot and
    // plate slot make the six control points counted below.
    scope->waypoints = {&a.transform(), {}, &b.transform()};
    Start({Mover(Rod("Far", {50, 0, 0}), -1)});

    for (const ElectronLogic& el : scope->electrons) {
        ASSERT_EQ(el.path.size(), 101u) << "six control points, (6 - 1) x 20 + 1";
        ASSERT_EQ(el.segmentLengths.size(), 100u);
        EXPECT_EQ(el.path.front(), el.localBottomPos);
        EXPECT_EQ(el.path.back(), el.localTopPos);
        // Each span between control points takes 20 steps, so index 20 is the end of the first
        // span, where the bottom pivot sits.
        EXPECT_NEAR((el.path[20] - Vector3{0, 0.1f, 0}).magnitude(), 0, 1e-6f)
            << "the curve passes the pivot";
        const float r = 0.05f / std::sqrt(20.0f);
        EXPECT_NEAR((el.tr->localPosition() - ElectroscopeNeutral::SamplePath(el, el.progress)).magnitude(),
                    r, 1e-5f)
            << "each member sits on its group's circle around the path";
        // Clearing lengthTo in a copy makes SamplePath walk the segments instead of bisecting. The
        // results must be equal to the last bit, so both ways have to pick the same segment and
        // the same fraction of it.
        ElectronLogic walked = el;
        walked.lengthTo.clear();
        for (float p = 0; p <= 1; p += 0.0137f)
            ASSERT_EQ(ElectroscopeNeutral::SamplePath(el, p), ElectroscopeNeutral::SamplePath(walked, p))
                << "bisection finds the segment a walk finds, at " << p;
    }
}

TEST_F(ElectroscopeNeutralTest, SamplingWalksTheArcLengthAndTheSplinePassesItsInnerPoints) {
    // The segments are uneven on purpose, so stepping by point index would fail: 0.625 of length 4
    // is 2.5, which is 1.5 into the second segment. Progress outside 0 to 1 is held at the ends.
    ElectronLogic line;
    line.path = {{0, 0, 0}, {0, 1, 0}, {0, 4, 0}};
    line.segmentLengths = {1, 3};
    line.totalLength = 4;
    struct Case {
        float p;
        float y;
    };
    for (const Case& c : {Case{-1, 0}, Case{0.125f, 0.5f}, Case{0.25f, 1}, Case{0.625f, 2.5f}, Case{2, 4}})
        EXPECT_FLOAT_EQ(ElectroscopeNeutral::SamplePath(line, c.p).y, c.y) << c.p;
    EXPECT_EQ(ElectroscopeNeutral::SamplePath(ElectronLogic{}, 0.5f), Vector3::zero())
        << "no path: the blade slot";

    const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 3, 1}, p3{4, 0, 0};
    EXPECT_EQ(ElectroscopeNeutral::CatmullRom(p0, p1, p2, p3, 0), p1);
    EXPECT_NEAR((ElectroscopeNeutral::CatmullRom(p0, p1, p2, p3, 1) - p2).magnitude(), 0, 1e-6f);
    // The expected value works out at 0.236068 x 2, about 0.472; a second argument of 0 leaves no
    // jitter at all.
    EXPECT_FLOAT_EQ(ElectroscopeNeutral::DeterministicJitter(1, 2), (0.618034f * 2 - 1) * 2);
    EXPECT_EQ(ElectroscopeNeutral::DeterministicJitter(1, 0), 0);
}

TEST_F(ElectroscopeNeutralTest, AMissingReferenceIsNamedOnceAndSwitchesTheElectroscopeOff) {
    struct Case {
        const char* name;
        std::function<void(ElectroscopeNeutral&)> unset;
    };
    // Each case removes one reference from a complete setup, and its name must match the text
    // HasItsReferences logs.
    const Case cases[] = {
        {"movers", [](ElectroscopeNeutral& s) { s.movers.clear(); }},
        {"sensor", [](ElectroscopeNeutral& s) { s.sensor = nullptr; }},
        {"objectToRotate", [](ElectroscopeNeutral& s) { s.objectToRotate = nullptr; }},
        {"electronTemplate", [](ElectroscopeNeutral& s) { s.electronTemplate = nullptr; }},
        {"holeTemplate", [](ElectroscopeNeutral& s) { s.holeTemplate = nullptr; }},
        {"topPlateBounds", [](ElectroscopeNeutral& s) { s.topPlateBounds = nullptr; }},
        {"bottomBladeBounds", [](ElectroscopeNeutral& s) { s.bottomBladeBounds = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ExpectError(std::string("ElectroscopeNeutral on Electroscope: ") + c.name +
                    " not set; the electroscope is switched off");
        // The rod touches the disk, so an Update that got past its _ready check would report the
        // objective and fail the count below.
        scope->movers = {Mover(Rod("Near", Above(0)), -1)};
        c.unset(*scope);
        // Activated by hand because the fixture's Start would assign movers again and undo the
        // case that clears them.
        parts.root->SetActive(true);
        Step();
        EXPECT_FALSE(scope->enabled());
        EXPECT_TRUE(scope->electrons.empty());
        scope->SetEnabled(true);
        Step(3);
        EXPECT_EQ(reports, 0) << "switched on again, it still does nothing";
        EXPECT_EQ(log().Count(engine::LogLevel::Error, c.name), 1u);
    }
}

}  // namespace
}  // namespace lab::electricity_optics
