/*
 * Answers which rod an object or a drag component belongs to, and switches the scene parts of a
 * rod. The look-ups walk the caller's vector and return a pointer into it, so a result holds only
 * until that vector is reallocated. The switches act on the referenced components and leave flags
 * such as IsCharged to the caller.
 */
#include "experiments/electricity_optics/cylinder_data.h"

#include "experiment_framework/hubs/event_manager.h"

namespace lab::electricity_optics {

void CylinderData::Describe(engine::Fields<CylinderData>& f) {
    f.Field("CylinderDraggable", &CylinderData::CylinderDraggable);
    f.Field("ChargeParticle", &CylinderData::ChargeParticle);
    f.Field("Collider", &CylinderData::Collider);
    f.Field("ClickableObject", &CylinderData::ClickableObject);
    f.Field("IsCharged", &CylinderData::IsCharged);
    f.Field("IsHangedFromStand", &CylinderData::IsHangedFromStand);
    f.Field("IsGlass", &CylinderData::IsGlass);
}

engine::GameObject* CylinderData::Rod() const {
    const framework::Draggable* drag = CylinderDraggable.Get();
    return drag != nullptr ? &drag->gameObject() : nullptr;
}

void CylinderData::ShowChargeParticle(bool shown) const {
    if (const engine::ParticleSystem* particle = ChargeParticle.Get())
        particle->gameObject().SetActive(shown);
}

void CylinderData::PlayChargeParticle() const {
    // The effect's object is made active before it is told to play.
    ShowChargeParticle(true);
    if (engine::ParticleSystem* particle = ChargeParticle.Get()) particle->Play();
}

void CylinderData::SetClickable(bool clickable) const {
    // The component takes the opposite sense, hence the negation: clickable true becomes
    // SetUnclickable(false).
    if (framework::ClickableObject* click = ClickableObject.Get()) click->SetUnclickable(!clickable);
}

// A dragged rod wins over the carried one: with entry 2 dragging and entry 0 carried, entry 2 is
// returned.
CylinderData* FindRodBeingWorkedOn(std::vector<CylinderData>& rods, const engine::GameObject* carried) {
    for (CylinderData& rod : rods)
        if (const framework::Draggable* drag = rod.CylinderDraggable.Get();
            drag != nullptr && drag->IsDragging())
            return &rod;
    return FindRodOf(rods, carried);
}

CylinderData* FindRodOf(std::vector<CylinderData>& rods, const engine::GameObject* rod) {
    // Without this check a null `rod` would match an entry that has no drag component, since its
    // Rod() is null too.
    if (rod == nullptr) return nullptr;
    for (CylinderData& data : rods)
        if (data.Rod() == rod) return &data;
    return nullptr;
}

CylinderData* FindRodDraggedBy(std::vector<CylinderData>& rods, const framework::Draggable* drag) {
    if (drag == nullptr) return nullptr;
    for (CylinderData& data : rods)
        if (data.CylinderDraggable.Get() == drag) return &data;
    return nullptr;
}

void SwitchCollider(const engine::Ref<engine::Collider>& collider, bool enabled) {
    if (engine::Collider* c = collider.Get()) c->SetEnabled(enabled);
}

void Highlight(const engine::Ref<framework::Object3DHighlighter>& highlight, bool on) {
    framework::Object3DHighlighter* h = highlight.Get();
    if (h == nullptr) return;
    if (on)
        h->DoHighlight();
    else
        h->UndoHighlight();
}

void ReleaseCarrier() {
    framework::EventManager::InvokeDropDragWithCamera();
    framework::EventManager::InvokeCameraCanDrag(true);
}

}  // namespace lab::electricity_optics
