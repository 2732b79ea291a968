// pH paper: a strip dragged onto a solution. When the strip has rested in the solution's drop zone
// long enough, the solution's detector asks the strip to measure: a copy of the strip dips into the
// solution, takes the solution's colour and is lifted out, while the strip in hand snaps back to its
// rack to be used again, a limited number of times.
//
// Rules it keeps:
// - Each solution is measured once; a detector whose zone holds no strip does nothing and stays
//   unmeasured, so a later drop can still measure it.
// - The strip counts its uses from 1; during the last allowed one its collider goes off, so it stays
//   on the rack for good.
// - The dip is relative, the lift absolute (0 meaning the negated dip); the dipped copies stay.
// - In an AR view the strip's drag stays off after a measurement.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth {

class PhPaper : public engine::Component {
  public:
    engine::Ref<engine::GameObject> paperMesh;
    engine::Ref<engine::Transform> initialTransform;
    engine::Ref<framework::Draggable> draggable;
    engine::Ref<engine::Transform> parent;
    engine::Ref<engine::Collider> _collider;
    int _totalNumberOfUse = 0;
    int _currentNumberOfUse = 1;
    bool _isARMode = false;
    bool _isCubeMode = false;

    void MeasurePh(engine::Transform* startTransform, engine::Color color, float downwardValue,
                   float upWardValue, engine::GameObject* phFlag,
                   std::shared_ptr<framework::ObjectiveID> questObjective, bool doneQuestWithoutOrder,
                   float questDelay);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<PhPaper>& f);

  private:
    void OnARMode(bool state) { _isARMode = state; }
    void OnCubeMode(bool state) { _isCubeMode = state; }
};

class PhPaperDetector : public engine::Component {
  public:
    engine::Color phFinalColor;
    engine::Ref<engine::Transform> animationStartTransform;
    float phPaperDownwardMoveValue = 0.0f;
    float phPaperUpWardMoveValue = 0.0f;
    engine::Ref<engine::GameObject> phFlag;
    std::shared_ptr<framework::ObjectiveID> questObjective;
    bool doneQuestWithoutOrder = false;
    float questDelay = 0.0f;
    engine::Ref<framework::Cooldown> cooldown;
    bool phAlreadyDetected = false;

    void OnPhPaperDetected();

    static void Describe(engine::Fields<PhPaperDetector>& f);
};

}  // namespace lab::chemistry_biology_earth
