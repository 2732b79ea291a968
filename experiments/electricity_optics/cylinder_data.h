// A rod of the rubbing lessons (glass or plastic), as the scene lists it, and the one look-up of
// the rod being worked on that every rubbing lesson uses: the first rod being dragged, or else the
// rod the camera-held carrier holds.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/clickable_object.h"
#include "experiment_framework/interaction/draggable.h"

namespace lab::electricity_optics {

struct CylinderData {
    // Its object is the rod.
    engine::Ref<framework::Draggable> CylinderDraggable;
    // Shown while the rod is charged.
    engine::Ref<engine::ParticleSystem> ChargeParticle;
    engine::Ref<engine::Collider> Collider;
    // Used in the AR views, where rods are tapped instead of dragged.
    engine::Ref<framework::ClickableObject> ClickableObject;
    bool IsCharged = false;
    bool IsHangedFromStand = false;
    bool IsGlass = false;

    // The rod's object; null when the scene gave it no drag component.
    engine::GameObject* Rod() const;
    void ShowChargeParticle(bool shown) const;
    // Taps count only while the rod is in hand (AR views).
    void SetClickable(bool clickable) const;

    static void Describe(engine::Fields<CylinderData>& f);
};

// The first rod whose drag component is dragging, else the first whose object is `carried`; null
// when there is neither.
CylinderData* FindRodBeingWorkedOn(std::vector<CylinderData>& rods, const engine::GameObject* carried);

}  // namespace lab::electricity_optics
