/*
 * Checks how nested canvas groups combine and what they do to the driver's snapshot. The first
 * test changes two stacked groups step by step, so each group of expectations depends on the state
 * left by the one before.
 */
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

using CanvasGroupTest = UiTest;

TEST_F(CanvasGroupTest, EnclosingGroupsCombineUntilOneIgnoresItsParents) {
    GameObject& outer = Box("Outer", canvas, {800, 800});
    GameObject& middle = Box("Middle", outer, {600, 600});
    GameObject& inner = Box("Inner", middle, {400, 400});
    CanvasGroup& a = outer.AddComponent<CanvasGroup>();
    CanvasGroup& b = middle.AddComponent<CanvasGroup>();
    a.SetAlpha(0.5f);
    b.SetAlpha(0.5f);
    a.SetInteractable(false);
    // The inner box has no group of its own, so the result is 0.5 * 0.5 from its two ancestors.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(inner), 0.25f);
    EXPECT_EQ(CanvasGroup::NonInteractableGroup(inner), &a);
    EXPECT_TRUE(CanvasGroup::GroupsBlockRaycasts(inner));

    b.SetIgnoreParentGroups(true);
    // The walk still counts b itself but stops there, so neither a's alpha nor its ban on
    // interaction reaches inner.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(inner), 0.5f);
    EXPECT_TRUE(CanvasGroup::GroupsAllowInteraction(inner));

    b.SetEnabled(false);
    // Disabling b also cancels its ignore flag: the walk reaches a again, and this 0.5 is a's
    // alpha.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(inner), 0.5f) << "a disabled group counts for nothing";
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(inner));

    a.SetAlpha(3);
    EXPECT_EQ(a.alpha(), 1.0f);
}

TEST_F(CanvasGroupTest, AFadedOrDisabledCanvasHidesItsWidgetsFromTheSnapshot) {
    GameObject& panel = Box("Panel", canvas, {800, 800});
    MakeButton("Ok", panel, "OK");
    EXPECT_EQ(UiDriver::SnapshotLines(), (std::vector<std::string>{"button \"OK\""}));
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    group.SetAlpha(0);
    EXPECT_TRUE(UiDriver::SnapshotLines().empty());
    // Alpha goes back to 1 first, so the disabled canvas alone explains the empty snapshot below.
    group.SetAlpha(1);
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(UiDriver::SnapshotLines().empty());
    EXPECT_EQ(UiDriver::Click("Canvas/Panel/Ok").reason, "Canvas/Panel/Ok is on a disabled canvas");
}

}  // namespace
}  // namespace engine
