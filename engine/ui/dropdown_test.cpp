/*
 * Checks a dropdown's value rules together with its caption, placeholder and event. The fixture
 * builds one dropdown with both display targets and a listener that logs to raised, so tests can
 * compare the number and order of events as well as their values. Each test adds its own options.
 */
#include "engine/ui/dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

class DropdownTest : public UiTest {
  protected:
    Dropdown* dropdown = nullptr;
    Text* caption = nullptr;
    Text* placeholder = nullptr;
    std::vector<int> raised;

    void SetUp() override {
        GameObject& o = Box("Grade", canvas, {500, 100});
        o.AddComponent<Image>();
        dropdown = &o.AddComponent<Dropdown>();
        caption = &Label("Label", o, "");
        placeholder = &Label("Placeholder", o, "پایه را انتخاب کنید");
        dropdown->SetCaptionText(caption);
        dropdown->SetPlaceholder(placeholder);
        dropdown->onValueChanged.AddListener([this](int v) { raised.push_back(v); });
    }
};

TEST_F(DropdownTest, StartsAtNoneWhenAskedAndSelectingRaisesTheNewIndexOnce) {
    dropdown->ClearOptions();
    dropdown->AddOptions({"هفتم", "هشتم", "نهم"});
    // The value is 0 until here, which would show the first option; -1 must be asked for.
    dropdown->SetValueWithoutNotify(-1);
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(caption->text(), "");
    EXPECT_TRUE(placeholder->enabled());
    EXPECT_TRUE(raised.empty());

    ASSERT_TRUE(UiDriver::Select("Canvas/Grade", 1));
    EXPECT_EQ(raised, (std::vector<int>{1}));
    EXPECT_EQ(caption->text(), "هشتم");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_FALSE(dropdown->isExpanded());

    ASSERT_TRUE(UiDriver::Select("Canvas/Grade", 1));
    EXPECT_EQ(raised, (std::vector<int>{1})) << "the same option again raises nothing";
}

TEST_F(DropdownTest, ValueStaysWithinTheOptions) {
    // Two bare string literals would also fit the iterator-pair constructor of the other
    // overload's vector and make the call ambiguous, so the type is spelled out.
    dropdown->AddOptions(std::vector<std::string>{"a", "b"});
    // 7 is clamped to 1, which differs from the initial 0, so the event carries 1, not 7.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 1);
    dropdown->SetValue(-5);
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(raised, (std::vector<int>{1, -1}));

    // The driver refuses an index past the end, where SetValue would clamp it.
    const UiActionResult outOfRange = UiDriver::Select("Canvas/Grade", 2);
    EXPECT_FALSE(outOfRange);
    EXPECT_EQ(outOfRange.reason, "Canvas/Grade has no option 2 (2 options)");
}

}  // namespace
}  // namespace engine
