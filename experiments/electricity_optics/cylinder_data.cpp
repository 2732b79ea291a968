#include "experiments/electricity_optics/cylinder_data.h"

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

void CylinderData::SetClickable(bool clickable) const {
    if (framework::ClickableObject* click = ClickableObject.Get()) click->SetUnclickable(!clickable);
}

CylinderData* FindRodBeingWorkedOn(std::vector<CylinderData>& rods, const engine::GameObject* carried) {
    for (CylinderData& rod : rods)
        if (const framework::Draggable* drag = rod.CylinderDraggable.Get();
            drag != nullptr && drag->IsDragging())
            return &rod;
    if (carried == nullptr) return nullptr;
    for (CylinderData& rod : rods)
        if (rod.Rod() == carried) return &rod;
    return nullptr;
}

}  // namespace lab::electricity_optics
