/*
 * Checks the typed templates of IPopupManager against a recording fake, so no real manager or
 * template takes part. A test builds a root object by hand, points the fake at it, calls OpenPopup
 * and reads back the log of by-name calls. The log shows the name derived from the class, the
 * animation flag and whether a removal came before the opening.
 */
#include "infrastructure/popups/i_popup_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace lab {
namespace {

// A subclass matches the dialog's dynamic_cast predicate but fails the exact is_same check in
// OpenPopup, so it tells the two rules apart.
class Popup_Special : public Popup_NoInternet {};
class Popup_Other : public BasePopup {};

// Records what the typed operations ask of the by-name core.
class RecordingPopupManager : public IPopupManager {
  public:
    std::vector<std::string> calls;
    // Holds copies, so a test can still call a predicate after RemovePopup has returned.
    std::vector<std::function<bool(const BasePopup&)>> matchers;
    // Must be set before OpenPopup, because OpenPopupNamed dereferences it.
    engine::GameObject* root = nullptr;

    void RemoveAllPopups() override { calls.push_back("RemoveAll"); }
    BasePopup* OpenPopupNamed(std::string_view templateName, PopupComponentFinder find,
                              bool withAnimation) override {
        // Logged before the lookup, so a call that ends in PopupOpenError still leaves its entry.
        calls.push_back(std::string("Open ") + std::string(templateName) +
                        (withAnimation ? " animated" : ""));
        BasePopup* popup = find(*root);
        if (!popup) throw PopupOpenError("no popup component");
        return popup;
    }
    void RemovePopupsWhere(const std::function<bool(const BasePopup&)>& matches) override {
        calls.push_back("Remove");
        matchers.push_back(matches);
    }
};

TEST(IPopupManagerTest, OpeningTheConnectionDialogFirstRemovesTheOpenOneAndItsSubclasses) {
    auto& object = engine::GameObject::Create("Popup_NoInternet");
    auto& dialog = object.AddComponent<Popup_NoInternet>();
    RecordingPopupManager manager;
    manager.root = &object;

    Popup_NoInternet* opened = manager.OpenPopup<Popup_NoInternet>(true);

    EXPECT_EQ(opened, &dialog);
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"Remove", "Open Popup_NoInternet animated"}));
    ASSERT_EQ(manager.matchers.size(), 1u);
    EXPECT_TRUE(manager.matchers[0](dialog));
    EXPECT_TRUE(manager.matchers[0](Popup_Special{}));
    EXPECT_FALSE(manager.matchers[0](Popup_Other{}));
}

TEST(IPopupManagerTest, OtherPopupsOpenByTheirSimpleNameWithoutRemovingAnything) {
    auto& object = engine::GameObject::Create("Popup_Other");
    object.AddComponent<Popup_Other>();
    RecordingPopupManager manager;
    manager.root = &object;

    manager.OpenPopup<Popup_Other>(false);
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"Open Popup_Other"}));
    // A subclass of the connection dialog is not the dialog itself: no one-dialog rule.
    EXPECT_THROW(manager.OpenPopup<Popup_Special>(true), PopupOpenError);
    EXPECT_EQ(manager.calls.back(), "Open Popup_Special animated");
}

}  // namespace
}  // namespace lab
