/*
 * Combines the canvas groups on an object and its ancestors into one alpha, one interaction answer
 * and one raycast answer. The queries share a single upward walk and differ in their visitor,
 * which returns false to end it early.
 */
#include "engine/ui/canvas_group.h"

#include "engine/math/mathf.h"
#include "engine/serial/binding.h"

namespace engine {

namespace {

// Goes from the object itself upwards. A group with ignoreParentGroups ends the walk only after
// the other groups on its object are visited; a disabled group is skipped and cannot end it.
template <class F>
void ForEachEnclosingGroup(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto* group : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!visit(*group)) return;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = Mathf::Clamp01(alpha);
}

void CanvasGroup::Awake() {
    // Describe binds the field directly, so a document's value bypasses the clamp in SetAlpha.
    _alpha = Mathf::Clamp01(_alpha);
}

float CanvasGroup::GroupAlpha(const GameObject& object) {
    float alpha = 1.0f;
    ForEachEnclosingGroup(object, [&](const CanvasGroup& g) {
        // Alphas multiply: 0.5 on the object and 0.5 on its parent give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object) {
    return NonInteractableGroup(object) == nullptr;
}

// Gives the nearest group that refuses interaction, or null when none does.
const CanvasGroup* CanvasGroup::NonInteractableGroup(const GameObject& object) {
    const CanvasGroup* blocking = nullptr;
    ForEachEnclosingGroup(object, [&](const CanvasGroup& g) {
        if (g.interactable()) return true;
        blocking = &g;
        return false;
    });
    return blocking;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachEnclosingGroup(object, [&](const CanvasGroup& g) {
        // The first group that lets raycasts through settles the answer; with no groups it stays
        // true.
        blocks = g.blocksRaycasts();
        return blocks;
    });
    return blocks;
}

void CanvasGroup::Describe(Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::_alpha);
    f.Field("interactable", &CanvasGroup::_interactable);
    f.Field("blocksRaycasts", &CanvasGroup::_blocksRaycasts);
    f.Field("ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
    f.Operation("SetAlpha", &CanvasGroup::SetAlpha);
    f.Operation("SetInteractable", &CanvasGroup::SetInteractable);
    f.Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

}  // namespace engine
