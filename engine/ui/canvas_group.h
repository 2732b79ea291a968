// CanvasGroup: fades, disables and hides from the pointer a whole subtree at once.
//
// Rules it keeps:
// - Enclosing groups combine: alpha multiplies, interactable and blocksRaycasts must hold in every
//   enabled group on the way up, until a group that sets ignoreParentGroups.
// - alpha is kept within [0, 1].
#pragma once

#include "engine/core/object.h"
#include "engine/serial/json_model.h"

namespace engine {

class CanvasGroup final : public Component {
  public:
    float alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    // What the groups around `object` (its own included) allow.
    static float GroupAlpha(const GameObject& object);
    static bool GroupsAllowInteraction(const GameObject& object);
    static bool GroupsBlockRaycasts(const GameObject& object);
    // The enclosing enabled group that forbids interaction, or null.
    static const CanvasGroup* NonInteractableGroup(const GameObject& object);

    void Awake() override;
    static void Describe(Fields<CanvasGroup>& f);

  private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace engine
