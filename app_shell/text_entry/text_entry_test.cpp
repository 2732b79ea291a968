// The form overlay, the keyboard-aware scroll list and the Persian digit helpers, on a form built
// from a scene document and driven as a student types.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app_shell/text_entry/convert_number_to_persin.h"
#include "app_shell/text_entry/keyboard_scroll.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_driver.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// A screen-space canvas holding two overlaid fields (name, password) and a scroll list of ten
// 100-unit input rows in a 1200-unit viewport. The manager sits four levels above each row
// (Content, Group, List, Form) and the rows find it themselves.
std::string FormDocument() {
    // Each row's KeyboardAwareInput refers by id to the InputField on its own object, so the ids
    // must differ from row to row. The comma goes before every row but the first, which keeps the
    // joined text a valid JSON array.
    std::string rows;
    for (int i = 0; i < 10; ++i) {
        const std::string id = "row" + std::to_string(i);
        if (i > 0) rows += ",";
        rows += R"({"id": ")" + id + R"(", "name": "Row)" + std::to_string(i) + R"(",
            "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 100]}}, {"type": "Image"},
                           {"type": "InputField"},
                           {"type": "KeyboardAwareInput", "fields": {"input": {"object": ")" +
                id + R"(", "type": "InputField"}}}]})";
    }
    // Builds one field whose parts are joined by id: the label is the id plus Text and the hint
    // the id plus Hint. The InputField's onValueChanged is bound to InputChange on the same
    // object, so text typed through the driver reaches the overlay with no code in the test. With
    // y at 800 and 680 the two 100-unit fields stay 20 units apart.
    auto overlaid = [](std::string_view id, std::string_view name, bool password, int y) {
        const std::string i(id);
        return R"({"id": ")" + i + R"(", "name": ")" + std::string(name) + R"(",
            "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 100], "anchoredPosition": [0, )" +
               std::to_string(y) + R"(]}}, {"type": "Image"},
                {"type": "InputField", "fields": {"onValueChanged": [{"target": {"object": ")" +
               i +
               R"(", "type": "PersianInputField"}, "operation": "InputChange"}]}},
                {"type": "PersianInputField", "fields": {"inputText": ")" +
               i + R"(Text", "placeHolder": ")" + i + R"(Hint", "inputField": ")" + i +
               R"(", "isPassword": )" + (password ? "true" : "false") + R"(}}],
            "children": [
              {"id": ")" +
               i + R"(Text", "name": "Text", "components": [{"type": "RectTransform"},
                {"type": "Text", "fields": {"isRightToLeft": true}}]},
              {"id": ")" +
               i + R"(Hint", "name": "Placeholder", "components": [{"type": "RectTransform"},
                {"type": "Text", "fields": {"text": "نام", "isRightToLeft": true}}]}]})";
    };
    // The spacer template is inactive and lies under the form, outside the content, so it adds no
    // height until a focus. Content hangs from the top edge with its pivot there and grows
    // downwards as its fitter follows the rows: 1000 units without a spacer, less than the
    // viewport, and 1800 with one. The scroll tests rest on these sizes.
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [)" +
           overlaid("name", "Name", false, 800) + "," + overlaid("pass", "Password", true, 680) + R"(,
        {"id": "form", "name": "Form",
         "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 1200]}},
                        {"type": "KeyboardScrollManager", "fields": {"scrollRect": {"object": "list", "type": "ScrollRect"},
                          "content": "content", "viewport": "list", "fakeKeyboardTemplate": "spacer"}}],
         "children": [
          {"id": "spacer", "name": "KeyboardSpacer", "active": false,
           "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 800]}}]},
          {"id": "list", "name": "List",
           "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 1200]}}, {"type": "Image"},
                          {"type": "ScrollRect", "fields": {"content": "content", "viewport": "list",
                                                            "horizontal": false, "movementType": "Clamped"}}],
           "children": [{"id": "group", "name": "Group",
             "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                 "sizeDelta": [0, 0]}}],
             "children": [{"id": "content", "name": "Content",
              "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                                  "pivot": [0.5, 1], "sizeDelta": [0, 0],
                                                                  "anchoredPosition": [0, 0]}},
                             {"type": "VerticalLayoutGroup", "fields": {"childAlignment": "UpperCenter"}},
                             {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}],
              "children": [)" +
           rows + R"(]}]}]}]}]}]})";
}

// Builds a new form for each test and holds plain pointers to the parts the scroll tests share.
// They point into the instantiated scene, so they are only good while its objects live.
class TextEntryTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(FormDocument()), "Form");
        // The form goes through one step before a test touches it, so the tests don't start on a
        // scene that was only just instantiated.
        Step();
        manager = canvas->transform().Find("Form")->gameObject().GetComponent<KeyboardScrollManager>();
        list = canvas->transform().Find("Form/List")->gameObject().GetComponent<engine::ScrollRect>();
        content =
            engine::RectTransform::Of(canvas->transform().Find("Form/List/Group/Content")->gameObject());
    }

    // Takes a path below the canvas, such as Name/Text. The result of Find is dereferenced at
    // once, so the path must name an object that exists.
    engine::GameObject& Object(std::string_view path) {
        return canvas->transform().Find(std::string(path))->gameObject();
    }
    // Corner 0 is the lower left one. Both this and ViewportBottom give world heights, so the two
    // can be compared directly.
    float RowBottom(int row) {
        return engine::RectTransform::Of(Object("Form/List/Group/Content/Row" + std::to_string(row)))
            ->GetWorldCorners()[0]
            .y;
    }
    float ViewportBottom() { return engine::RectTransform::Of(Object("Form/List"))->GetWorldCorners()[0].y; }
    // The driver's paths start at the canvas itself, unlike those given to Object.
    static std::string RowPath(int row) { return "Canvas/Form/List/Group/Content/Row" + std::to_string(row); }

    engine::GameObject* canvas = nullptr;
    KeyboardScrollManager* manager = nullptr;
    engine::ScrollRect* list = nullptr;
    engine::RectTransform* content = nullptr;
};

// Stars count UTF-16 units, neither bytes nor code points. The Arabic-script password is nine
// bytes in UTF-8 but five units, so five stars; the emoji is a surrogate pair and gives two, which
// with the letter after it makes three.
TEST(PersianInputShownTextTest, ShowsTheValueOrOneStarPerUtf16Unit) {
    struct Case {
        std::string value;
        bool password;
        std::string shown;
    };
    for (const Case& c :
         {Case{"", false, ""}, Case{"", true, ""}, Case{"ab 12", false, "ab 12"}, Case{"سارا", false, "سارا"},
          Case{"سلام!", true, "*****"}, Case{"\U0001F600a", true, "***"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PersianInputShownText(c.value, c.password), c.shown);
    }
}

// Text reaches the overlay in two ways here: through the driver, where the field's event calls
// InputChange, and by calling InputChange directly. Both must leave the label and the hint in the
// same state.
TEST_F(TextEntryTest, TheOverlayFollowsTypingAndShowsItsHintOnlyWhileEmpty) {
    auto& field = *Object("Name").GetComponent<PersianInputField>();
    engine::GameObject& hint = Object("Name/Placeholder");
    auto& label = *Object("Name/Text").GetComponent<engine::Text>();

    field.InputChange("");
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_EQ(label.text(), "");

    ASSERT_TRUE(engine::UiDriver::Type("Canvas/Name", "سا"));
    EXPECT_EQ(label.text(), "سا");
    EXPECT_FALSE(hint.activeSelf());

    // The typed text is two letters long, so two backspaces empty it.
    ASSERT_TRUE(engine::UiDriver::Backspace("Canvas/Name", 2));
    EXPECT_EQ(label.text(), "");
    EXPECT_TRUE(hint.activeSelf()) << "deleting the last character brings the hint back";

    // A form filling in a stored value goes through the same call.
    field.InputChange("رضایی");
    EXPECT_EQ(label.text(), "رضایی");
    EXPECT_FALSE(hint.activeSelf());
}

// The label must hold one star for each of the five characters, and the hint must go away just as
// it does for plain text.
TEST_F(TextEntryTest, APasswordShowsStarsAndNeverItsValue) {
    ASSERT_TRUE(engine::UiDriver::Type("Canvas/Password", "12345"));
    EXPECT_EQ(Object("Password/Text").GetComponent<engine::Text>()->text(), "*****");
    EXPECT_FALSE(Object("Password/Placeholder").activeSelf());
}

// Checks two moments of each scroll: the jump made within the focus call, and the place where the
// list comes to rest after the frames that follow.
TEST_F(TextEntryTest, FocusScrollsTheRowClearOfTheKeyboardOrToTheListEnd) {
    // Viewport bottom + padding is the line a focused row's lower edge must clear. With the
    // 800-unit spacer the content is 1800 high, 600 of it hidden.
    struct Case {
        int row;
        float padding;
        float afterFocus;  // normalised position right after the focus
        bool reachesEnd;   // after a second of frames: the list end, else the row on the line
    };
    // With the list at its top, row 0 ends 1100 units above the viewport's bottom, well over a
    // padding of 500. Row 9 ends 1000 units below the content's top, so only 200 above the bottom:
    // it is 300 short of a padding of 500 and 800 short of 1000. The first jump is that shortfall
    // divided by the content height of 1800. At rest, 300 of the 600 hidden units are enough,
    // while 800 are more than there are, so that list stops at its end.
    for (const Case& c : {Case{0, 500, 1.0f, false}, Case{9, 500, 1.0f - 300.0f / 1800.0f, false},
                          Case{9, 1000, 1.0f - 800.0f / 1800.0f, true}}) {
        SCOPED_TRACE(c.row);
        SCOPED_TRACE(c.padding);
        manager->extraPadding = c.padding;
        // The case before may have left the list scrolled, and the expected jumps are counted from
        // the top.
        list->SetVerticalNormalizedPosition(1.0f);
        Step();

        ASSERT_TRUE(engine::UiDriver::Focus(RowPath(c.row)));
        // No step runs between the focus and this check, so the layout has to be rebuilt inside
        // the focus call. Otherwise the height would still be that of the rows alone.
        EXPECT_FLOAT_EQ(content->rect().height, 1800.0f) << "the spacer lengthened the content at once";
        EXPECT_NEAR(list->verticalNormalizedPosition(), c.afterFocus, 1e-4);

        Advance(1.0);
        if (c.row == 0) {
            EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f)
                << "a row clear of the line does not move";
        } else if (c.reachesEnd) {
            // Compared exactly, because a list held at its end sits at 0 and not merely near it.
            EXPECT_EQ(list->verticalNormalizedPosition(), 0.0f);
        } else {
            // The row approaches its line over several frames, hence the half-unit tolerance.
            EXPECT_NEAR(RowBottom(c.row), ViewportBottom() + c.padding, 0.5f);
        }
        // Ends the edit so that the next case begins with a new focus and not with a change of
        // target.
        ASSERT_TRUE(engine::UiDriver::EndEdit(RowPath(c.row)));
    }
}

// Follows one spacer through focus, end of edit, second focus and change of row. The content has
// ten children before the first focus and eleven from then on, with the spacer at index 10, below
// the last row.
TEST_F(TextEntryTest, TheSpacerIsMadeOnceLastInTheListAndHiddenWhenTheEditEnds) {
    const int rowsBefore = content->transform().childCount();
    // Unfocusing before any focus must be harmless and must not create the spacer.
    manager->Unfocus();
    EXPECT_FALSE(manager->fakeKeyboard.IsAlive()) << "only a focus makes the spacer";

    ASSERT_TRUE(engine::UiDriver::Focus(RowPath(9)));
    // Kept so that the second focus can be shown to use this same object again.
    engine::Ref<engine::GameObject> spacer = manager->fakeKeyboard;
    ASSERT_TRUE(spacer.IsAlive());
    EXPECT_EQ(content->transform().childCount(), rowsBefore + 1);
    EXPECT_EQ(&content->transform().GetChild(rowsBefore)->gameObject(), spacer.Get());
    EXPECT_TRUE(spacer->activeSelf());
    Advance(0.5);

    ASSERT_TRUE(engine::UiDriver::EndEdit(RowPath(9)));
    // Read before the next step, so the comparison after it would catch a jump caused by the
    // content losing the spacer's height.
    const float where = list->verticalNormalizedPosition();
    EXPECT_FALSE(spacer->activeSelf());
    EXPECT_FALSE(manager->currentTarget.IsAlive());
    Step();
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), where)
        << "ending the edit leaves the list where it is";

    // The unchanged child count shows that the hidden spacer is switched on again and no second
    // one is added.
    ASSERT_TRUE(engine::UiDriver::Focus(RowPath(8)));
    EXPECT_EQ(manager->fakeKeyboard.Get(), spacer.Get());
    EXPECT_EQ(content->transform().childCount(), rowsBefore + 1);
    EXPECT_TRUE(spacer->activeSelf());

    // Another row selected while focused only moves the target.
    ASSERT_TRUE(engine::UiDriver::Focus(RowPath(7)));
    EXPECT_EQ(manager->currentTarget.Get(),
              engine::RectTransform::Of(Object("Form/List/Group/Content/Row7")));
    EXPECT_TRUE(spacer->activeSelf());
}

// Only the ten ASCII digits are replaced, and nothing changes place. In the mixed case the first
// digit is already Persian and the last is Arabic-Indic, so just the 2 in the middle changes.
TEST(ConvertNumberToPersinTest, AsciiDigitsBecomePersianInPlace) {
    struct Case {
        std::string input;
        std::string output;
    };
    for (const Case& c :
         {Case{"ab12 3", "ab۱۲ ۳"}, Case{"", ""}, Case{"2024", "۲۰۲۴"}, Case{"no digits", "no digits"},
          // Digits of other scripts are left as they are.
          Case{"۱2٣", "۱۲٣"}, Case{"ساعت 9:05", "ساعت ۹:۰۵"}}) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ConvertNumberToPersin::ConvertToPersianWithCorrectRTL(c.input), c.output);
    }
    EXPECT_EQ(ConvertNumberToPersin::ConvertToPersian(std::int64_t{2024}), "۲۰۲۴");
    // The minus sign stays ASCII and stays in front; in the two cases below, the decimal point
    // stays as well.
    EXPECT_EQ(ConvertNumberToPersin::ConvertToPersian(std::int64_t{-70}), "-۷۰");
    EXPECT_EQ(ConvertNumberToPersin::ConvertToPersian(3.25), "۳.۲۵");
    // 0.1 has no exact binary form, so this also checks that the number is written in its short
    // form and not with a tail of rounding digits.
    EXPECT_EQ(ConvertNumberToPersin::ConvertToPersian(0.1), "۰.۱");
}

// Runs both reversers over the same cases, so they have to agree with each other as well as with
// the expected text. Reversing by unit splits the emoji: D83D DE00 comes out as DE00 D83D, which
// is not valid UTF-16. The expected value is therefore spelled out unit by unit, since a string
// literal can't name lone surrogates.
TEST(ConvertNumberToPersinTest, BothReversersTurnUtf16UnitsAround) {
    struct Case {
        std::u16string input;
        std::u16string output;
    };
    for (const Case& c : {Case{u"", u""}, Case{u"abc", u"cba"}, Case{u"سلام", u"مالس"},
                          // A pair of surrogates comes out swapped, unit by unit.
                          Case{u"a\U0001F600", std::u16string{char16_t{0xDE00}, char16_t{0xD83D}, u'a'}}}) {
        EXPECT_EQ(ConvertNumberToPersin::ReverseString(c.input), c.output);
        EXPECT_EQ(ConvertNumberToPersin::ReverseStringBuilder(c.input), c.output);
    }
}

}  // namespace
}  // namespace lab
