/*
 * Drives an input field through UiDriver, as a user would, and checks its text, label, placeholder
 * and the order of its events. The fixture builds one field under the canvas and logs what its
 * listeners receive; the tests compare that log or its last entry. Two tests destroy objects from
 * inside an end-edit listener, to cover the deselection path when the field disappears halfway.
 */
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// Builds the field "Phone" with a text label and a hint, and logs events as a prefix plus the text
// received, so one vector comparison checks both order and content. onDeselect is not logged,
// which is why "endEdit:" can be the last entry after the selection moves on.
class InputFieldTest : public UiTest {
  protected:
    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        GameObject& o = Box("Phone", canvas, {600, 100});
        o.AddComponent<Image>();
        field = &o.AddComponent<InputField>();
        shown = &Label("Text", o, "");
        hint = &Label("Placeholder", o, "شماره موبایل");
        field->SetTextComponent(shown);
        field->SetPlaceholder(hint);
        field->onSelect.AddListener([this](const std::string& t) { events.push_back("select:" + t); });
        field->onValueChanged.AddListener([this](const std::string& t) { events.push_back("changed:" + t); });
        field->onEndEdit.AddListener([this](const std::string& t) { events.push_back("endEdit:" + t); });
    }
};

TEST_F(InputFieldTest, IntegerFieldWithALimitTakesOnlyDigitsAndTruncatesAPaste) {
    field->SetCharacterLimit(11);
    field->SetContentType(InputField::ContentType::IntegerNumber);

    const UiActionResult typed = UiDriver::Type("Canvas/Phone", "09a1-2");
    EXPECT_TRUE(typed);
    // The letter and the hyphen are the two refused characters, leaving 0, 9, 1 and 2.
    EXPECT_EQ(typed.reason, "2 of 6 characters not accepted");
    EXPECT_EQ(field->text(), "0912");
    // The first entry has no text because focus arrives before the first character; after it comes
    // one change per accepted digit.
    EXPECT_EQ(events, (std::vector<std::string>{"select:", "changed:0", "changed:09", "changed:091",
                                                "changed:0912"}));

    events.clear();
    // The field holds 4 of 11 characters, so the paste is full after 3456789 and stops before the
    // letters are filtered.
    ASSERT_TRUE(UiDriver::Paste("Canvas/Phone", "3456789xyz99999"));
    EXPECT_EQ(field->text(), "09123456789");
    EXPECT_EQ(events, (std::vector<std::string>{"changed:09123456789"})) << "a paste is one change";

    EXPECT_FALSE(UiDriver::Type("Canvas/Phone", "1")) << "the limit is reached";
    ASSERT_TRUE(UiDriver::EndEdit("Canvas/Phone"));
    EXPECT_EQ(events.back(), "endEdit:09123456789");
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(field->keyboardShown());
}

TEST_F(InputFieldTest, ShownTextPlaceholderAndPasswordStars) {
    EXPECT_TRUE(hint->enabled());
    field->SetContentType(InputField::ContentType::Password);
    // Three Arabic letters and two digits make five code points, hence five stars and, below, five
    // backspaces to empty the field.
    field->SetText("رمز12");
    EXPECT_EQ(shown->text(), "*****");
    EXPECT_FALSE(hint->enabled());
    ASSERT_TRUE(UiDriver::Backspace("Canvas/Phone", 5));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTest, SetTextRaisesOnChangeOnlyAndKeepsTheLimit) {
    field->SetCharacterLimit(3);
    field->SetText("abcdef");
    // The stored text is already "abc" after the cut, so this call adds no event.
    field->SetText("abc");
    field->SetTextWithoutNotify("xy");
    EXPECT_EQ(events, (std::vector<std::string>{"changed:abc"}));
    EXPECT_EQ(field->text(), "xy");
}

// Clicking the button moves the selection away from the field, and that ends the edit without an
// explicit EndEdit.
TEST_F(InputFieldTest, TappingAButtonEndsTheEdit) {
    MakeButton("Send", canvas, "ارسال", {0, -400});
    ASSERT_TRUE(UiDriver::Type("Canvas/Phone", "12"));
    ASSERT_TRUE(UiDriver::Click("ارسال"));
    EXPECT_EQ(events.back(), "endEdit:12");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, AnEndEditListenerMayCloseTheFormAtOnce) {
    MakeButton("Send", canvas, "ارسال", {0, -400});
    // The reference does not keep the object alive, so the listener can hold it and the test can
    // ask afterwards whether the object is gone.
    Ref<GameObject> alive(field->gameObject());
    field->onEndEdit.AddListener([alive](const std::string&) {
        if (GameObject* o = alive.Get()) Object::DestroyImmediate(*o);
    });
    ASSERT_TRUE(UiDriver::Type("Canvas/Phone", "12"));
    // The listener destroys the field while its OnDeselect is still running; the click must
    // nevertheless succeed.
    EXPECT_TRUE(UiDriver::Click("ارسال"));
    EXPECT_FALSE(alive.IsAlive());
    EXPECT_EQ(events.back(), "endEdit:12");
}

// Unlike the test above, the button sits in the same form, so the object about to be selected is
// destroyed during the deselection.
TEST_F(InputFieldTest, ClosingTheFormOnEndEditMayTakeTheNextSelectionWithIt) {
    GameObject& form = Box("Form", canvas, {1000, 1200});
    field->transform().SetParent(&form.transform(), false);
    Button& send = MakeButton("Send", form, "ارسال", {0, -400});
    Ref<GameObject> alive(form);
    field->onEndEdit.AddListener([alive](const std::string&) {
        if (GameObject* o = alive.Get()) Object::DestroyImmediate(*o);
    });
    ASSERT_TRUE(UiDriver::Type("Canvas/Form/Phone", "12"));
    ASSERT_EQ(EventSystem::current().currentSelectedGameObject(), &field->gameObject());
    // Deselecting the field runs the listener, which destroys the form and the button with it; the
    // selection must end up null, not at the dead button.
    EventSystem::current().SetSelectedGameObject(&send.gameObject());
    EXPECT_FALSE(alive.IsAlive());
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, ContentTypesFilterCharacters) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    // The type under test decides what is kept: IntegerNumber drops the minus, the dot and the
    // Persian digit, which is not ASCII, while DecimalNumber drops just the second dot.
    const Case cases[] = {
        {InputField::ContentType::Standard, "Ab 1!", "Ab 1!"},
        {InputField::ContentType::IntegerNumber, "-12.5۳", "125"},
        {InputField::ContentType::DecimalNumber, "1.2.3", "1.23"},
        {InputField::ContentType::Alphanumeric, "a_b-9", "ab9"},
        {InputField::ContentType::Pin, "12ab34", "1234"},
    };
    for (const Case& c : cases) {
        // Cleared first because changing the content type does not filter old text, and a leftover
        // dot would affect the decimal case.
        field->SetTextWithoutNotify("");
        field->SetContentType(c.type);
        UiDriver::Type("Canvas/Phone", c.typed);
        EXPECT_EQ(field->text(), c.kept) << "typed " << c.typed;
    }
}

}  // namespace
}  // namespace engine
