// The presenter base's delayed action and a filter bar of button presenters, built from a scene
// document and tapped through the interface driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// Builds one button's JSON. Its parts refer to each other by ids made from the index: button 1 is
// b1, with children b1Label, b1On and b1Off. The x positions come out as -300, 0 and 300 for
// indices 0 to 2; at a width of 200 this leaves gaps of 100, so a tap lands on one button only.
std::string FilterButton(int i) {
    const std::string n = std::to_string(i);
    return R"({"id": "b)" + n + R"(", "name": "Filter)" + n + R"(",
      "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 80], "anchoredPosition": [)" +
           std::to_string(300 * i - 300) + R"(, 0]}},
        {"type": "Image"}, {"type": "Button"},
        {"type": "ButtonPresenter", "fields": {"button": {"object": "b)" +
           n + R"(", "type": "Button"},
          "buttonText": "b)" +
           n + R"(Label", "buttonImage": {"object": "b)" + n + R"(", "type": "Image"},
          "Selectedparent": "b)" +
           n + R"(On", "Unselectedparent": "b)" + n + R"(Off"}}],
      "children": [
        {"id": "b)" +
           n + R"(Label", "name": "Label", "components": [{"type": "RectTransform"},
          {"type": "Text", "fields": {"isRightToLeft": true}}]},
        {"id": "b)" +
           n + R"(On", "name": "Selected", "components": [{"type": "RectTransform"}]},
        {"id": "b)" +
           n + R"(Off", "name": "Unselected", "components": [{"type": "RectTransform"}]}]})";
}

// Puts three filter buttons under one canvas; the fixture's loop looks for the same three by name.
std::string BarDocument() {
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [)" +
           FilterButton(0) + "," + FilterButton(1) + "," + FilterButton(2) + "]}]}";
}

class PresentersTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(BarDocument()), "Bar");
        Step();
        for (int i = 0; i < 3; ++i) {
            buttons.push_back(canvas->transform()
                                  .Find("Filter" + std::to_string(i))
                                  ->gameObject()
                                  .GetComponent<ButtonPresenter>());
        }
    }

    // What a category bar does: one button per filter, the chosen one shown selected.
    void BuildBar(const std::vector<std::string>& names) {
        // Names are read by button index without a check, so callers pass at least one name per
        // button.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const std::string id = "id" + std::to_string(i);
            buttons[i]->Setup(
                names[i], engine::Color(0.2f, 0.4f, 0.6f),
                [this](std::string chosen) {
                    // The callback records the choice first and then goes over the whole bar, so
                    // the button chosen before is switched off as well. This relies on the ids
                    // being different.
                    picked.push_back(chosen);
                    for (ButtonPresenter* b : buttons) b->SetButtonState(b->ButtonId == chosen);
                },
                id);
        }
    }

    std::vector<bool> SelectedStates() const {
        std::vector<bool> states;
        for (ButtonPresenter* b : buttons) {
            // A button showing both looks or neither fails here, whichever test asked for the
            // states.
            EXPECT_NE(b->Selectedparent->activeSelf(), b->Unselectedparent->activeSelf());
            states.push_back(b->Selectedparent->activeSelf());
        }
        return states;
    }

    engine::GameObject* canvas = nullptr;
    std::vector<ButtonPresenter*> buttons;
    std::vector<std::string> picked;
};

TEST_F(PresentersTest, ATappedFilterHandsBackItsIdAndBecomesTheOnlySelectedOne) {
    BuildBar({"همه", "فیزیک", "شیمی"});
    EXPECT_EQ(buttons[1]->buttonText->text(), "فیزیک");
    EXPECT_EQ(buttons[1]->buttonImage->color(), engine::Color(0.2f, 0.4f, 0.6f));

    // This tap finds its button by label text; the one after the rebuild uses the object's path.
    ASSERT_TRUE(engine::UiDriver::Click("شیمی"));
    EXPECT_EQ(picked, std::vector<std::string>{"id2"});
    EXPECT_EQ(SelectedStates(), (std::vector<bool>{false, false, true}));

    // A bar built again over the same buttons still reports one choice per tap.
    BuildBar({"همه", "فیزیک", "شیمی"});
    ASSERT_TRUE(engine::UiDriver::Click("Canvas/Filter0"));
    // A listener left over from the first Setup would call the callback twice and add a second
    // id0.
    EXPECT_EQ(picked, (std::vector<std::string>{"id2", "id0"}));
    EXPECT_EQ(SelectedStates(), (std::vector<bool>{true, false, false}));
}

TEST_F(PresentersTest, AButtonSetUpWithoutACallbackDoesNothingWhenTapped) {
    buttons[0]->Setup("همه", engine::Color::white(), nullptr, "all");
    ASSERT_TRUE(engine::UiDriver::Click("همه"));
    // Calls the handler directly too, so the check on the empty callback is covered apart from the
    // driver's click.
    buttons[0]->OnButtonClicked();
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(buttons[0]->ButtonId, "all");
}

// The first two waits overlap and both start at time 0, so they must end in order of their length
// and not of their calls. The clock then reads 0.49, 0.51, 2.01 and 5.01 at the successive checks.
TEST_F(PresentersTest, WaitToDoRunsEachActionOnceUnlessThePresenterIsDeactivatedFirst) {
    auto& presenter = engine::GameObject::Create("Presenter").AddComponent<BasePresenter>();
    std::vector<std::string> ran;
    presenter.WaitToDo(2.0f, [&] { ran.push_back("two"); });
    presenter.WaitToDo(0.5f, [&] { ran.push_back("half"); });
    // An empty action that falls due at once must not disturb the two waits beside it.
    presenter.WaitToDo(0.0f, nullptr);

    Advance(0.49);
    EXPECT_TRUE(ran.empty());
    Advance(0.02);
    EXPECT_EQ(ran, std::vector<std::string>{"half"});
    Advance(1.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"half", "two"}));
    Advance(3.0);
    EXPECT_EQ(ran.size(), 2u) << "each wait runs once";

    // Deactivated after one second of a two-second wait: the action never runs, even once the
    // object is active again.
    presenter.WaitToDo(2.0f, [&] { ran.push_back("dropped"); });
    Advance(1.0);
    presenter.gameObject().SetActive(false);
    Advance(0.5);
    presenter.gameObject().SetActive(true);
    // By now 3.5 seconds have passed since the call, 3.0 of them with the object active. A wait
    // that ran on while inactive, or one that paused and resumed, would have added its entry by
    // this point.
    Advance(2.0);
    EXPECT_EQ(ran.size(), 2u);
}

}  // namespace
}  // namespace lab
