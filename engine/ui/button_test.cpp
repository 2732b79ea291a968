/*
 * Checks that a button's click reaches both the listener bound in a document and those added in
 * code, and that a refused press reaches none. Two tests build the same small screen from JSON,
 * find its label and button by name, and compare the label's text with counters raised by lambdas.
 * The other makes its button in code and calls Press directly.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

class ButtonTest : public UiTest {
  protected:
    // BuildScreen's JSON names its components by type string, so the types are registered before a
    // test body runs.
    void SetUp() override { RegisterUiTypes(TypeRegistry::Get()); }

    // A screen built from a document: the button's click is bound to the label's SetText.
    GameObject& BuildScreen() {
        // The binding's target uses the id "status", while the tests look objects up by their
        // names, "Status" and "OkButton".
        const Json document = JsonModel::ParseText(R"({
          "objects": [{
            "id": "screen", "name": "Screen",
            "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
            "children": [
              {"id": "status", "name": "Status",
               "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 300]}},
                              {"type": "Text", "fields": {"text": "idle"}}]},
              {"id": "ok", "name": "OkButton",
               "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 100]}},
                              {"type": "Image"},
                              {"type": "Button", "fields": {"onClick": [
                                {"target": {"object": "status", "type": "Text"}, "operation": "SetText",
                                 "argument": "clicked"}]}}]}
            ]}]
        })");
        // The document has a single root object, so the first one built is the screen.
        return *SceneDocument::Build(document, "screen", SceneManager::GetActiveScene()).front();
    }
};

TEST_F(ButtonTest, DocumentBoundAndCodeAddedListenersBothRunAndOnlyCodeOnesAreRemoved) {
    GameObject& screen = BuildScreen();
    Text& status = *screen.transform().Find("Status")->gameObject().GetComponent<Text>();
    Button& button = *screen.transform().Find("OkButton")->gameObject().GetComponent<Button>();
    int codeClicks = 0;
    button.onClick.AddListener([&] { ++codeClicks; });
    // The lambda added above is not counted: the 1 is the document's binding alone.
    ASSERT_EQ(button.onClick.GetPersistentEventCount(), 1u);

    ASSERT_TRUE(UiDriver::Click("Screen/OkButton"));
    EXPECT_EQ(status.text(), "clicked");
    EXPECT_EQ(codeClicks, 1);

    button.onClick.RemoveAllListeners();
    // Puts the label back so that "clicked" below can only come from the second click.
    status.SetText("idle");
    ASSERT_TRUE(UiDriver::Click("Screen/OkButton"));
    EXPECT_EQ(status.text(), "clicked") << "the document's binding stays";
    EXPECT_EQ(codeClicks, 1) << "the code-added listener is gone";
}

TEST_F(ButtonTest, PressDoesNothingWhenInactiveOrNotInteractable) {
    Button& button = MakeButton("Ok", canvas, "OK");
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(button.Press());
    button.SetInteractable(false);
    EXPECT_FALSE(button.Press());
    // Interactable is restored first, so the next refusal comes from the inactive object alone.
    button.SetInteractable(true);
    button.gameObject().SetActive(false);
    EXPECT_FALSE(button.Press());
    // Of the three presses, only the first was accepted.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, InstantiatedButtonKeepsItsBindingButNotTheOriginalsListeners) {
    GameObject& screen = BuildScreen();
    Button& original = *screen.transform().Find("OkButton")->gameObject().GetComponent<Button>();
    int originalClicks = 0;
    original.onClick.AddListener([&] { ++originalClicks; });
    // The copy is made after the listener is added, so a listener carried over would show up in
    // originalClicks.
    GameObject& copy = Instantiate(screen);
    Text& copyStatus = *copy.transform().Find("Status")->gameObject().GetComponent<Text>();
    Button& copyButton = *copy.transform().Find("OkButton")->gameObject().GetComponent<Button>();
    EXPECT_EQ(copyButton.onClick.GetPersistentEventCount(), 1u);
    EXPECT_TRUE(copyButton.Press());
    EXPECT_EQ(copyStatus.text(), "clicked") << "the copy's binding points at the copy's label";
    EXPECT_EQ(originalClicks, 0);
}

}  // namespace
}  // namespace engine
