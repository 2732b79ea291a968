// A rod of the rubbing lessons (glass or plastic), as the scene lists it, the look-ups of a rod every
// rubbing lesson uses (above all the rod being worked on: the first rod being dragged, or else the
// rod the camera-held carrier holds), and the null-safe scene switches the lessons share.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/flags/highlighter.h"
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
    // Shows the charge effect and starts it.
    void PlayChargeParticle() const;
    // Taps count only while the rod is in hand (AR views).
    void SetClickable(bool clickable) const;

    static void Describe(engine::Fields<CylinderData>& f);
};

// The first rod whose drag component is dragging, else the first whose object is `carried`; null
// when there is neither.
CylinderData* FindRodBeingWorkedOn(std::vector<CylinderData>& rods, const engine::GameObject* carried);
// The first rod whose object is `rod`; null for none (or a null `rod`).
CylinderData* FindRodOf(std::vector<CylinderData>& rods, const engine::GameObject* rod);
// The first rod with that drag component; null for none.
CylinderData* FindRodDraggedBy(std::vector<CylinderData>& rods, const framework::Draggable* drag);

// Each passes over a reference the scene left unset.
void SwitchCollider(const engine::Ref<engine::Collider>& collider, bool enabled);
void Highlight(const engine::Ref<framework::Object3DHighlighter>& highlight, bool on);
// Lets the camera-held carrier drop what it holds and the camera drag again.
void ReleaseCarrier();

}  // namespace lab::electricity_optics
