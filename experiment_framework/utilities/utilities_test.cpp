/*
 * Checks the number interpolation, the jittering readout and the scale-keeping marker by stepping
 * simulated frames and reading back what they report or show. The interpolation tests use a
 * TextNumberWithNoise only as a component to run on. Calls that must take effect at once are
 * checked with no frame stepped in between; the others first advance time.
 */
#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "experiment_framework/utilities/number_lerp.h"
#include "experiment_framework/utilities/readouts.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class UtilitiesTest : public lab::testing::LabTest {};

TEST_F(UtilitiesTest, NumberLerpOfNoDurationCompletesInTheCall) {
    auto& host = GameObject::Create("Host").AddComponent<TextNumberWithNoise>();
    std::vector<float> seen;
    bool done = false;
    Utility::NumberLerp::Run(
        host, 1, 7, 0, [&](float v) { seen.push_back(v); }, [&] { done = true; }, false);
    // Only the end value is reported, not the start value 1, and no frame has run since the call.
    EXPECT_EQ(seen, std::vector<float>{7});
    EXPECT_TRUE(done);
}

TEST_F(UtilitiesTest, WholeNumberLerpsReportOnlyIntegersRoundedHalfToEven) {
    auto& host = GameObject::Create("Host").AddComponent<TextNumberWithNoise>();
    std::vector<float> seen;
    Utility::NumberLerp::Run(
        host, 2, 4, 1, [&](float v) { seen.push_back(v); }, {}, true);
    // Slightly longer than the 1 s duration, so the final report is included.
    Advance(1.1);
    ASSERT_FALSE(seen.empty());
    for (float v : seen) EXPECT_EQ(v, std::round(v));
    EXPECT_EQ(seen.back(), 4);
    // 2 + 2 * 0.25 = 2.5 goes to 2; 2 + 2 * 0.75 = 3.5 goes to 4.
    auto& other = GameObject::Create("Other").AddComponent<TextNumberWithNoise>();
    std::vector<float> halves;
    Utility::NumberLerp::Run(
        other, 2.5f, 3.5f, 0, [&](float v) { halves.push_back(v); }, {}, true);
    Utility::NumberLerp::Run(
        other, 3.5f, 2.5f, 0, [&](float v) { halves.push_back(v); }, {}, true);
    // Each call reports just its end value: 3.5 becomes 4 and 2.5 becomes 2. Rounding halves away
    // from zero would give 3 for the second.
    EXPECT_EQ(halves, (std::vector<float>{4, 2}));
}

TEST_F(UtilitiesTest, TheReadoutJittersWithinItsNoiseAtItsIntervals) {
    auto& label = GameObject::Create("Label").AddComponent<engine::Text>();
    auto& object = GameObject::Create("Readout");
    // Kept inactive until the label is assigned, so the readout does not start without it.
    object.SetActive(false);
    auto& readout = object.AddComponent<TextNumberWithNoise>();
    readout.valueText = &label;
    object.SetActive(true);
    std::vector<double> changes;
    std::string last = label.text();
    for (int frame = 0; frame < 1000; ++frame) {
        Step();
        if (label.text() == last) continue;
        last = label.text();
        changes.push_back(engine::Time::time());
        const float shown = std::stof(last);
        // The extra 0.1 allows for a text cut to one decimal: a value a hair under 49.9 shows as
        // 49.8.
        EXPECT_GE(shown, 50.2f - 0.3f - 0.1f - 1e-4f);
        EXPECT_LE(shown, 50.2f + 0.3f + 1e-4f);
        EXPECT_EQ(last.find('.'), last.size() - 2) << "one decimal: " << last;
    }
    // 10 s of ticks between 0.2 and 1 s apart (a tick may repeat the text, so no upper bound here).
    ASSERT_GT(changes.size(), 8u);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        // Changes are seen only at frame ends, so a gap may look shorter by one 0.01 s frame.
        EXPECT_GE(changes[i] - changes[i - 1], 0.2 - 0.011);
    }
    readout.SetValue(80);
    EXPECT_EQ(label.text(), "80");
}

TEST_F(UtilitiesTest, KeepWorldScaleKeepsItsSizeButFollowsTheModel) {
    auto& model = GameObject::Create("Model");
    auto& holder = GameObject::Create("Holder", model);
    auto& marker = GameObject::Create("Marker", holder);
    auto& keep = marker.AddComponent<KeepWorldScale>();
    // Lets the component start while all scales are still 1, which makes 1 its reference size.
    Step();
    (void)keep;
    holder.transform().SetLocalScale({2, 2, 2});
    Step();
    EXPECT_NEAR(marker.transform().lossyScale().x, 1.0f, 1e-5f);
    model.transform().SetLocalScale({3, 3, 3});
    Step();
    EXPECT_NEAR(marker.transform().lossyScale().x, 3.0f, 1e-5f);
    holder.transform().SetLocalScale({0, 2, 2});
    Step();
    EXPECT_TRUE(std::isfinite(marker.transform().localScale().x)) << "a zero parent scale never divides";
}

}  // namespace
}  // namespace lab::framework
