/*
 * Pins down how a toggle's value, its change events, its check mark and its group's rules behave
 * together. The fixture builds toggles whose listeners append to one shared log, so a test can
 * check which events came and in what order. The first tests cover a lone toggle, the next ones a
 * group, including listeners that destroy members while the group is still working, and the last
 * one copies a whole row.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

class ToggleTest : public UiTest {
  protected:
    std::vector<std::string> events;

    // The listener goes on last, after the starting value and the group are set, so nothing that
    // happens during setup reaches the log. It captures this, so the toggle must not raise events
    // after the fixture is gone.
    Toggle& MakeToggle(const std::string& name, GameObject& parent, bool on, ToggleGroup* group = nullptr) {
        GameObject& o = Box(name, parent, {200, 80});
        o.AddComponent<Image>();
        Toggle& toggle = o.AddComponent<Toggle>();
        toggle.SetIsOnWithoutNotify(on);
        if (group) toggle.SetGroup(group);
        toggle.onValueChanged.AddListener(
            [this, name](bool v) { events.push_back(name + (v ? "=on" : "=off")); });
        return toggle;
    }
};

TEST_F(ToggleTest, SettingTheCurrentValueRaisesNothing) {
    Toggle& toggle = MakeToggle("T", canvas, true);
    toggle.SetIsOn(true);
    EXPECT_TRUE(events.empty());
    // Of these three calls only the first is logged: it goes from on to off, the second finds the
    // value already off, and the third changes it silently.
    toggle.SetIsOn(false);
    toggle.SetIsOn(false);
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(events, (std::vector<std::string>{"T=off"}));
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(ToggleTest, CheckMarkShowsOnlyWhileOn) {
    Toggle& toggle = MakeToggle("T", canvas, true);
    GameObject& mark = Box("Checkmark", toggle.gameObject(), {40, 40});
    Image& check = mark.AddComponent<Image>();
    toggle.SetGraphic(&check);
    EXPECT_TRUE(check.IsShown());
    toggle.SetIsOn(false);
    EXPECT_FALSE(check.IsShown());
    // Hiding the mark must not work by fading its colour, or the colour set by the app would be
    // lost.
    EXPECT_EQ(check.color().a, 1.0f) << "the colour the app set is untouched";
}

TEST_F(ToggleTest, GroupKeepsExactlyOneOn) {
    GameObject& row = Box("Genders", canvas, {600, 100});
    ToggleGroup& group = row.AddComponent<ToggleGroup>();
    Toggle& a = MakeToggle("A", row, false, &group);
    Toggle& b = MakeToggle("B", row, false, &group);
    Toggle& c = MakeToggle("C", row, false, &group);
    Frames();  // the group's Start turns the first on
    EXPECT_TRUE(a.isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"A=on"}));

    events.clear();
    b.SetIsOn(true);
    // The member that was on reports first, so a listener on B already finds A off.
    EXPECT_EQ(events, (std::vector<std::string>{"A=off", "B=on"}));
    EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{&b}));

    // Turning the only one off is refused and raises nothing; a click does the same.
    events.clear();
    b.SetIsOn(false);
    EXPECT_TRUE(b.isOn());
    EXPECT_FALSE(b.InternalToggle());
    EXPECT_TRUE(events.empty());

    // With switching off allowed, C first takes over from B and can then go off itself, which
    // leaves the group with none on.
    group.SetAllowSwitchOff(true);
    c.SetIsOn(true);
    c.SetIsOn(false);
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(ToggleTest, AListenerDestroyingAnotherMemberAtOnceDoesNotDerailTheGroup) {
    GameObject& row = Box("Row", canvas, {600, 100});
    ToggleGroup& group = row.AddComponent<ToggleGroup>();
    group.SetAllowSwitchOff(true);
    Toggle& a = MakeToggle("A", row, true, &group);
    Toggle& b = MakeToggle("B", row, false, &group);
    Toggle& c = MakeToggle("C", row, false, &group);
    ASSERT_TRUE(events.empty());
    // Rows are often rebuilt from a change listener; the group is in the middle of its own walk.
    GameObject* doomed = &c.gameObject();
    a.onValueChanged.AddListener([&](bool on) {
        // The exchange clears doomed before the destruction starts, so the listener destroys each
        // armed object once, even if A goes off again.
        if (!on && doomed) Object::DestroyImmediate(std::exchange(doomed, nullptr));
    });

    b.SetIsOn(true);
    // C is destroyed between these two events, while B is still being turned on.
    EXPECT_EQ(events, (std::vector<std::string>{"A=off", "B=on"}));
    EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{&b}));

    a.SetIsOn(true);
    // Armed only after A is on again, so the coming switch-off of A is what destroys B.
    doomed = &b.gameObject();
    events.clear();
    group.SetAllTogglesOff();
    EXPECT_EQ(events, (std::vector<std::string>{"A=off"}));
    EXPECT_EQ(group.toggles(), (std::vector<Toggle*>{&a}));
}

TEST_F(ToggleTest, ATogglesOwnOrAnotherMembersListenerMayDestroyItAtOnce) {
    struct Case {
        const char* name;
        bool ownListener;
    };
    for (const Case c : {Case{"other", false}, Case{"own", true}}) {
        SCOPED_TRACE(c.name);
        events.clear();
        GameObject& row = Box("Row", canvas, {600, 100});
        ToggleGroup& group = row.AddComponent<ToggleGroup>();
        Toggle& a = MakeToggle("A", row, true, &group);
        Toggle& b = MakeToggle("B", row, false, &group);
        // B's reference dangles once it is destroyed, so the checks after the click go through
        // this handle and through A.
        Ref<GameObject> alive(b.gameObject());
        auto destroy = [alive](bool) {
            if (GameObject* o = alive.Get()) Object::DestroyImmediate(*o);
        };
        (c.ownListener ? b : a).onValueChanged.AddListener(destroy);
        // In the "other" case A goes off to make room and its listener destroys B before B's click
        // has finished; in the "own" case B's listener destroys B itself. The click must still
        // report success.
        EXPECT_TRUE(b.InternalToggle());
        EXPECT_FALSE(alive.IsAlive());
        EXPECT_FALSE(a.isOn());
        Object::DestroyImmediate(row);
    }
}

TEST_F(ToggleTest, ACopiedRowTogglesWithinItsOwnGroup) {
    GameObject& row = Box("Row", canvas, {600, 100});
    ToggleGroup& group = row.AddComponent<ToggleGroup>();
    Toggle& a = MakeToggle("A", row, true, &group);
    Image& mark = Box("Check", a.gameObject(), {20, 20}).AddComponent<Image>();
    a.SetGraphic(&mark);
    MakeToggle("B", row, false, &group);

    GameObject& copy = Instantiate(row, &canvas.transform());
    Frames();
    auto& copyGroup = *copy.GetComponent<ToggleGroup>();
    Toggle& copyA = *copy.transform().Find("A")->gameObject().GetComponent<Toggle>();
    Toggle& copyB = *copy.transform().Find("B")->gameObject().GetComponent<Toggle>();
    // References that point inside the copied row must lead to the copy's own objects; otherwise
    // copyB would switch toggles in the original row.
    EXPECT_EQ(copyA.group(), &copyGroup);
    EXPECT_EQ(copyA.graphic(), copy.transform().Find("A/Check")->gameObject().GetComponent<Image>());
    copyB.SetIsOn(true);
    EXPECT_FALSE(copyA.isOn());
    EXPECT_TRUE(a.isOn()) << "the original row is untouched";
}

}  // namespace
}  // namespace engine
