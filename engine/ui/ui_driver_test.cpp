/*
 * Tests UiDriver by building small interfaces with the UiTest helpers, acting on them through the
 * driver, and comparing refusal reasons, click counters and snapshot lines as exact strings. The
 * fixture has two root canvases: the base class's one at sorting order 0 for the screens, and a
 * popup layer at order 100 above it. Widgets are placed by the offset of their centre from the
 * parent's centre, y upward, so positions decide both what is on screen and the order of snapshot
 * lines. Actions take effect within the call, so no test here runs frames.
 */
#include "engine/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// Both canvases come from member initialisers, so they exist before SetUp runs; the base's canvas
// is created first.
class UiDriverTest : public UiTest {
  protected:
    // The persistent popup layer: a canvas above the screens whose children are the popups.
    GameObject& popupLayer = MakeCanvas("PopupLayer", 100);

    void SetUp() override { popupLayer.AddComponent<PopupLayer>(); }

    // A popup is a direct child of the layer. One opened later is a later sibling, so it is drawn
    // above the earlier ones and becomes the top-most.
    GameObject& OpenPopup(const std::string& name) {
        GameObject& popup = Box(name, popupLayer, {800, 600});
        popup.AddComponent<Image>();
        return popup;
    }
};

// The popup is open during the whole table, so the cases also fix which reason wins: Hidden, Off,
// Grouped and Gone report their own cause, not that a popup covers them.
TEST_F(UiDriverTest, RefusedTapsSayWhy) {
    Button& hidden = MakeButton("Hidden", canvas, "پنهان", {0, 600});
    Button& off = MakeButton("Off", canvas, "خاموش", {0, 400});
    GameObject& panel = Box("Panel", canvas, {1000, 200}, {0, 200});
    Button& grouped = MakeButton("Grouped", panel, "گروه");
    // The canvas is 1920 high, so its lower edge is at -960. A button 100 high centred at -2500
    // reaches up to -2450 and lies wholly outside.
    Button& gone = MakeButton("Gone", canvas, "رفته", {0, -2500});
    Button& covered = MakeButton("Covered", canvas, "زیر", {0, 0});
    int clicks = 0;
    // The five buttons share one counter, so a total of zero after the loop shows that no refused
    // tap reached a handler.
    for (Button* b : {&hidden, &off, &grouped, &gone, &covered}) b->onClick.AddListener([&] { ++clicks; });

    hidden.gameObject().SetActive(false);
    off.SetInteractable(false);
    // The group sits on the panel, not on the button, so the reason has to name the ancestor that
    // blocks the tap.
    panel.AddComponent<CanvasGroup>().SetInteractable(false);
    GameObject& popup = OpenPopup("Popup_Message");
    Button& ok = MakeButton("OkButton", popup, "تایید");

    struct Case {
        std::string target;
        std::string reason;
    };
    const Case cases[] = {
        {"Canvas/Hidden", "Canvas/Hidden is inactive"},
        {"Canvas/Off", "Canvas/Off is not interactable"},
        {"Canvas/Panel/Grouped",
         "Canvas/Panel/Grouped is inside the non-interactable canvas group Canvas/Panel"},
        {"Canvas/Covered", "Canvas/Covered is covered by the open popup Popup_Message"},
        {"Canvas/Gone", "Canvas/Gone is outside the screen"},
        {"Canvas/Missing", "no element \"Canvas/Missing\""},
    };
    for (const Case& c : cases) {
        const UiActionResult r = UiDriver::Click(c.target);
        EXPECT_FALSE(r.ok) << c.target;
        EXPECT_EQ(r.reason, c.reason);
    }
    EXPECT_EQ(clicks, 0);

    int okClicks = 0;
    ok.onClick.AddListener([&] { ++okClicks; });
    EXPECT_TRUE(UiDriver::Click("تایید")) << "the top-most popup's button can be tapped";
    EXPECT_TRUE(UiDriver::Click("Popup_Message/OkButton")) << "a path may start below the root";
    EXPECT_EQ(okClicks, 2);

    // Nothing but the popup changes here, so the tap that now succeeds ties the earlier refusal to
    // the popup.
    popup.SetActive(false);
    EXPECT_TRUE(UiDriver::Click("Canvas/Covered")) << "closed popups cover nothing";
    EXPECT_EQ(clicks, 1);
    (void)gone;
}

// A tap by text goes to the button showing it, not to a plain label with the same text drawn above.
TEST_F(UiDriverTest, ATapByTextPrefersWhatTakesATap) {
    int clicks = 0;
    MakeButton("Physics", canvas, "فیزیک", {0, 300}).onClick.AddListener([&] { ++clicks; });
    // Created after the button, so it is later in draw order; if draw order alone decided, this
    // label would be chosen and the counter would stay at 0.
    Label("Course", canvas, "فیزیک", {300, 100}, {0, -300});
    EXPECT_TRUE(UiDriver::Click("فیزیک"));
    EXPECT_EQ(clicks, 1);
}

// The popups have the same size and place, so sibling order alone puts Popup_NoInternet on top.
// The target omits the layer's name, while the reason gives the full path from the root.
TEST_F(UiDriverTest, OnlyTheTopMostOpenPopupCanBeTapped) {
    GameObject& lower = OpenPopup("Popup_Loading");
    MakeButton("Cancel", lower, "لغو");
    GameObject& upper = OpenPopup("Popup_NoInternet");
    MakeButton("Retry", upper, "تلاش دوباره", {0, -200});
    EXPECT_EQ(UiDriver::Click("Popup_Loading/Cancel").reason,
              "PopupLayer/Popup_Loading/Cancel is covered by the open popup Popup_NoInternet");
    EXPECT_TRUE(UiDriver::Click("تلاش دوباره"));
}

TEST_F(UiDriverTest, SnapshotListsWhatIsSeenInScreenOrder) {
    Label("Title", canvas, "ورود", {600, 80}, {0, 700});
    // One row, right to left: the label on the right, then the input on its left.
    Label("PhoneLabel", canvas, "شماره", {200, 80}, {300, 400});
    GameObject& phone = Box("Phone", canvas, {500, 80}, {-150, 400});
    phone.AddComponent<Image>();
    InputField& input = phone.AddComponent<InputField>();
    // This label and the empty one below belong to the input, so neither gets a text line of its
    // own; the input's line shows the placeholder while nothing is typed.
    Text& hint = Label("Placeholder", phone, "۰۹۱۲...");
    input.SetPlaceholder(&hint);
    input.SetTextComponent(&Label("Text", phone, ""));
    input.SetContentType(InputField::ContentType::IntegerNumber);
    GameObject& remember = Box("Remember", canvas, {400, 80}, {0, 200});
    remember.AddComponent<Image>();
    Toggle& toggle = remember.AddComponent<Toggle>();
    Label("Label", remember, "مرا به خاطر بسپار");
    toggle.SetIsOnWithoutNotify(false);
    Button& send = MakeButton("SendOtpButton", canvas, "ارسال کد", {0, 0});
    send.SetInteractable(false);
    // Active and on screen, but its colour has alpha 0, so it must be missing from the expected
    // lines.
    Label("Faded", canvas, "نامرئی", {300, 60}, {0, -200}).SetColor(Color(0, 0, 0, 0));
    Label("Version", canvas, "v1.2", {300, 60}, {0, -700}, false);

    const std::vector<std::string> expected = {
        "text \"ورود\"",
        "text \"شماره\"",
        "input Phone placeholder \"۰۹۱۲...\"",
        "toggle \"مرا به خاطر بسپار\" off",
        "button \"ارسال کد\" (disabled)",
        "text \"v1.2\"",
    };
    EXPECT_EQ(UiDriver::SnapshotLines({.logicalText = true}), expected);

    // Typing taps the unfocused input first, hence the (focused) mark below. Index 2 is the
    // input's line, after the title and the phone label.
    ASSERT_TRUE(UiDriver::Type("Canvas/Phone", "0912"));
    EXPECT_EQ(UiDriver::SnapshotLines({.logicalText = true})[2], "input Phone \"0912\" (focused)");
    // The display form is what the screen shows.
    EXPECT_EQ(UiDriver::SnapshotLines()[0], "text \"" + RtlText::DisplayForm("ورود") + "\"");
}

// Message at y 100 precedes OkButton at y -150. Start, although at the screen's centre, is listed
// after both because sections come before position.
TEST_F(UiDriverTest, SnapshotPutsOpenPopupsFirstAndMarksWhatTheyCover) {
    MakeButton("Start", canvas, "شروع");
    GameObject& popup = OpenPopup("Popup_Message");
    Label("Message", popup, "اتصال برقرار نیست", {600, 80}, {0, 100});
    MakeButton("OkButton", popup, "تایید", {0, -150});
    const std::vector<std::string> expected = {
        "[popup Popup_Message]",     "text \"اتصال برقرار نیست\"", "button \"تایید\"", "[screen]",
        "button \"شروع\" (covered)",
    };
    EXPECT_EQ(UiDriver::SnapshotLines({.logicalText = true}), expected);
}

TEST_F(UiDriverTest, ToggleAndGetTextThroughTheDriver) {
    GameObject& row = Box("Roles", canvas, {800, 100});
    ToggleGroup& group = row.AddComponent<ToggleGroup>();
    // The first letter picks the setup: 'S' gives x 200 and on, 'T' gives x -200 and off.
    for (const char* name : {"Student", "Teacher"}) {
        GameObject& o = Box(name, row, {300, 80}, {name[0] == 'S' ? 200.0f : -200.0f, 0});
        o.AddComponent<Image>();
        Toggle& t = o.AddComponent<Toggle>();
        t.SetIsOnWithoutNotify(name[0] == 'S');
        t.SetGroup(&group);
    }
    EXPECT_TRUE(UiDriver::Toggle("Canvas/Roles/Teacher", true));
    EXPECT_FALSE(RectTransform::Of(row)
                     ->gameObject()
                     .transform()
                     .Find("Student")
                     ->gameObject()
                     .GetComponent<Toggle>()
                     ->isOn());
    // Teacher is now the one toggle that is on, so switching it off would leave the group with
    // none.
    const UiActionResult r = UiDriver::Toggle("Canvas/Roles/Teacher", false);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "Canvas/Roles/Teacher stays on: its toggle group does not allow switching off");

    Label("Coins", canvas, "۱۲۰", {200, 60}, {0, -500});
    EXPECT_EQ(UiDriver::GetText("Canvas/Coins"), "۱۲۰");
}

}  // namespace
}  // namespace engine
