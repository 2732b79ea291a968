// The carbon joining sequence: hydrogen molecules dragged one at a time into a carbon model each
// shrink away as the model plays the next step of its joining animation, and each joined molecule
// reports the lesson's objective once more.
//
// Rules it keeps:
// - From a pick-up to the end of the joined molecule's shrink only the molecule in hand can reach
//   the carbon: every other molecule's collider is off.
// - The animation stepper fires its trigger list once per scene: a joining after the last trigger
//   still shrinks, hides and reports, but plays nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::NinthGrade {

class CollisionSequenceAnimator : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    std::vector<std::string> triggerNames;

    bool Finished() const;
    void FireNextAnimation();
    int nextIndex() const { return _nextIndex; }

    static void Describe(engine::Fields<CollisionSequenceAnimator>& f);

  private:
    int _nextIndex = 0;
};

class CarbonController : public engine::Component {
  public:
    engine::Ref<CollisionSequenceAnimator> _collisionSequenceAnimator;
    std::shared_ptr<framework::ObjectiveID> _observerEachCarbonModeObjectiveID;
    std::vector<engine::Ref<engine::Collider>> _h2ColliderList;

    void OnH2PickedUp(engine::Collider* tagert);
    void OnH2Entered(engine::GameObject* targetH2);

    static void Describe(engine::Fields<CarbonController>& f);

  private:
    void SetH2Colliders(bool enabled);
    void Joined(engine::GameObject* targetH2);
};

}  // namespace lab::chemistry_biology_earth::NinthGrade
