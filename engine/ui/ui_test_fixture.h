// Test helpers for engine/ui: a screen-space canvas and small builders for widgets on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui.h"

namespace engine::testing {

class UiTest : public ::testing::Test {
  protected:
    // A root canvas (1080 x 1920, world = screen pixels).
    GameObject& canvas = MakeCanvas("Canvas");

    static GameObject& MakeCanvas(std::string name, int sortingOrder = 0) {
        GameObject& o = GameObject::Create(std::move(name));
        o.AddComponent<RectTransform>();
        Canvas& c = o.AddComponent<Canvas>();
        c.SetSortingOrder(sortingOrder);
        return o;
    }

    // A rectangle of `size`, its centre `anchored` from the parent's centre.
    static GameObject& Box(std::string name, GameObject& parent, Vector2 size, Vector2 anchored = {}) {
        GameObject& o = CreateUiObject(std::move(name), parent);
        RectTransform& rect = *RectTransform::Of(o);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(anchored);
        return o;
    }

    static Text& Label(std::string name, GameObject& parent, std::string text, Vector2 size = {400, 60},
                       Vector2 anchored = {}, bool rightToLeft = true) {
        GameObject& o = Box(std::move(name), parent, size, anchored);
        Text& label = o.AddComponent<Text>();
        label.SetText(std::move(text));
        label.SetIsRightToLeft(rightToLeft);
        return label;
    }

    // A button with an image and, when `label` is not empty, a child label "Text".
    static Button& MakeButton(std::string name, GameObject& parent, std::string label = {},
                              Vector2 anchored = {}, Vector2 size = {300, 100}) {
        GameObject& o = Box(std::move(name), parent, size, anchored);
        o.AddComponent<Image>();
        Button& button = o.AddComponent<Button>();
        if (!label.empty()) Label("Text", o, std::move(label), size).SetRaycastTarget(false);
        return button;
    }

    static void Frames(int n = 1, float dt = Runtime::kDefaultDelta) { Runtime::Get().RunFrames(n, dt); }
};

}  // namespace engine::testing
