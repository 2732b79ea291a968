/*
 * Builds a whole form from a JSON template and then works it as a user would. The fixture
 * registers the interface types, the test instantiates the template under the canvas and lets
 * frames run, and the checks go from values set by the document to input sent through UiDriver.
 * The steps share one form, so later checks depend on what earlier ones left: the submit click
 * comes last because it hides the list that holds the other widgets.
 */
#include "engine/ui/ui_types.h"

#include <gtest/gtest.h>

#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// Adds type registration to the interface fixture, since the template's "type" names are looked up
// in the registry.
class UiTypesTest : public UiTest {
  protected:
    // Runs before each test on the one registry that Get returns, so it relies on repeated
    // registration being harmless.
    void SetUp() override { RegisterUiTypes(TypeRegistry::Get()); }
};

// A profile form as a template would describe it: every kind of widget, its references and bindings.
constexpr const char* kForm = R"({
  "objects": [{
    "id": "form", "name": "ProfileForm", "layer": "UI",
    "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 1600]}},
                   {"type": "CanvasGroup", "fields": {"alpha": 1.5}}],
    "children": [
      {"id": "list", "name": "List",
       "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 1200]}}, {"type": "Image"},
                      {"type": "ScrollRect", "fields": {"content": "content", "viewport": "list",
                                                        "horizontal": false, "movementType": "Clamped"}}],
       "children": [
         {"id": "content", "name": "Content",
          "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                              "pivot": [0.5, 1], "sizeDelta": [0, 0],
                                                              "anchoredPosition": [0, 0]}},
                         {"type": "VerticalLayoutGroup", "fields": {"spacing": 20,
                                                                    "padding": {"top": 10, "bottom": 10},
                                                                    "childAlignment": "UpperCenter"}},
                         {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}],
          "children": [
            {"id": "name", "name": "Name",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 100]}}, {"type": "Image"},
                            {"type": "InputField", "fields": {"textComponent": "nameText", "placeholder": "nameHint",
                                                              "characterLimit": 20}}],
             "children": [
               {"id": "nameText", "name": "Text", "components": [{"type": "RectTransform"},
                                                                {"type": "Text", "fields": {"isRightToLeft": true}}]},
               {"id": "nameHint", "name": "Placeholder",
                "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "نام", "isRightToLeft": true}}]}]},
            {"id": "grade", "name": "Grade",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 100]}}, {"type": "Image"},
                            {"type": "Dropdown", "fields": {"options": [{"text": "هفتم"}, {"text": "هشتم"}],
                                                            "value": -1, "captionText": "gradeText"}}],
             "children": [{"id": "gradeText", "name": "Label",
                           "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"id": "roles", "name": "Roles",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 100]}},
                            {"type": "ToggleGroup"},
                            {"type": "HorizontalLayoutGroup"}],
             "children": [
               {"id": "student", "name": "Student",
                "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 100]}}, {"type": "Image"},
                               {"type": "Toggle", "fields": {"isOn": false, "group": "roles"}}]},
               {"id": "teacher", "name": "Teacher",
                "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 100]}}, {"type": "Image"},
                               {"type": "Toggle", "fields": {"isOn": false, "group": "roles"}}]}]},
            {"id": "volume", "name": "Volume",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 40]}},
                            {"type": "Slider", "fields": {"maxValue": 10, "wholeNumbers": true, "value": 3.4,
                                                          "fillRect": "volumeFill",
                                                          "onValueChanged": [{"target": {"object": "progress", "type": "Image"},
                                                                              "operation": "SetFillAmount"}]}}],
             "children": [{"id": "volumeFill", "name": "Fill",
                           "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
            {"id": "progress", "name": "Progress",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 20]}},
                            {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Horizontal", "fillAmount": 2}},
                            {"type": "LayoutElement", "fields": {"preferredHeight": 30}},
                            {"type": "AspectRatioFitter", "fields": {"aspectMode": "None", "aspectRatio": 2}}]},
            {"id": "submit", "name": "Submit",
             "components": [{"type": "RectTransform", "fields": {"sizeDelta": [400, 100]}}, {"type": "Image"},
                            {"type": "Button", "fields": {"onClick": [{"target": "list", "operation": "SetActive",
                                                                       "argument": false}]}},
                            {"type": "EventTrigger", "fields": {"triggers": [
                              {"eventID": "PointerDown", "callback": [{"target": {"object": "progress", "type": "Image"},
                                                                       "operation": "SetFillAmount", "argument": 0.25}]}]}}]}
          ]}]},
      {"id": "grid", "name": "Grid",
       "components": [{"type": "RectTransform"},
                      {"type": "GridLayoutGroup", "fields": {"cellSize": [100, 100], "constraint": "FixedColumnCount",
                                                             "constraintCount": 3}}]},
      {"id": "layer", "name": "Popups",
       "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 100}},
                      {"type": "PopupLayer"}]},
      {"id": "label3d", "name": "Reading", "components": [{"type": "TextMesh", "fields": {"text": "25 °C"}}]},
      {"id": "photo", "name": "Photo", "components": [{"type": "RectTransform"}, {"type": "RawImage"}]}
    ]}]
})";

// In the template, references such as "content" or "gradeText" give another object's id, while the
// paths below are made of object names. The two differ: the object with id "gradeText" is found as
// "Grade/Label".
TEST_F(UiTypesTest, ATemplateBuildsAWorkingFormFromEveryWidgetType) {
    // The new objects go under the canvas, where layout and UiDriver can reach them.
    GameObject& form =
        SceneDocument::Instantiate(JsonModel::ParseText(kForm), "ProfileForm", &canvas.transform());
    // Lets layout and the components' start-up work run first; the content height and the toggle
    // group's choice below are read only after it.
    Frames();
    // The document asks for 1.5.
    EXPECT_EQ(form.GetComponent<CanvasGroup>()->alpha(), 1.0f) << "alpha is kept within [0, 1]";

    // Paths here start below the form, so they leave out "ProfileForm", which the UiDriver paths
    // include. The result of Find is used unchecked, so a path must name an existing object.
    auto find = [&](const char* path) -> GameObject& { return form.transform().Find(path)->gameObject(); };
    // In the height sum below this row counts with its own 20, not with the 30 its LayoutElement
    // prefers, because the group does not control sizes.
    auto& progress = *find("List/Content/Progress").GetComponent<Image>();
    // The document asks for 2.
    EXPECT_EQ(progress.fillAmount(), 1.0f) << "a document's fill amount is clamped too";
    auto& slider = *find("List/Content/Volume").GetComponent<Slider>();
    // The document gives 3.4 and sets wholeNumbers, so the value is rounded to 3.
    EXPECT_EQ(slider.value(), 3.0f);

    // The content fitted its rows (their own heights; the group controls no sizes): padding 10 + 100 +
    // 100 + 100 + 40 + 20 + 100, five spacings of 20, padding 10.
    EXPECT_FLOAT_EQ(RectTransform::Of(find("List/Content"))->rect().height, 580);

    auto& grade = *find("List/Content/Grade").GetComponent<Dropdown>();
    // With two options, -1 stands for no choice; it must come through loading as it is and not be
    // raised to 0.
    EXPECT_EQ(grade.value(), -1);
    // Choosing index 0 also has to write that option's text into the label named by captionText,
    // which had no text of its own in the document.
    ASSERT_TRUE(UiDriver::Select("ProfileForm/List/Content/Grade", 0));
    EXPECT_EQ(find("List/Content/Grade/Label").GetComponent<Text>()->text(), "هفتم");

    auto& group = *find("List/Content/Roles").GetComponent<ToggleGroup>();
    // Both toggles joined through their "group" reference to the object with id "roles". This is
    // asserted first because the next check means little if a toggle is missing.
    ASSERT_EQ(group.toggles().size(), 2u);
    // Both toggles are off in the document, so the one that is on can only have been switched on
    // after loading.
    EXPECT_EQ(group.ActiveToggles().size(), 1u) << "the group turned one on";

    // The field is addressed by the text of its placeholder here, not by an object path. The four
    // letters typed are well within the limit of 20, so nothing is cut off.
    ASSERT_TRUE(UiDriver::Type("نام", "سارا"));
    EXPECT_EQ(find("List/Content/Name").GetComponent<InputField>()->text(), "سارا");

    // The slider's value reaches the bound operation; the trigger and the click run their bindings.
    ASSERT_TRUE(UiDriver::SetValue("ProfileForm/List/Content/Volume", 0.4f));
    // 0.4 is taken as the value itself and rounds to 0, and the binding has no fixed argument, so
    // 0 is passed on to SetFillAmount. Read as a share of the range up to 10, it would have given
    // 4, and the fill would have stayed at 1.
    EXPECT_EQ(progress.fillAmount(), 0.0f);
    // One click covers both bindings on the button: the press sets off the PointerDown trigger,
    // and the completed click runs onClick.
    ASSERT_TRUE(UiDriver::Click("ProfileForm/List/Content/Submit"));
    // This binding carries its own argument, 0.25, which is what reaches the image.
    EXPECT_EQ(progress.fillAmount(), 0.25f);
    // The onClick target is a plain id, so SetActive runs on the object itself; the bindings on
    // the image name an object and a component type instead.
    EXPECT_FALSE(find("List").activeSelf());
}

}  // namespace
}  // namespace engine
