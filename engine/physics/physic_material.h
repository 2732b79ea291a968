// Surface properties of colliders, shared by every collider that names the same material.
//
// Two touching colliders combine their values with the combine mode of higher priority among the
// two (Average < Minimum < Multiply < Maximum); the default is the average of both surfaces. A
// collider without a material uses the default one (friction 0.6, bounciness 0). The contact solver
// has one friction coefficient: it takes dynamicFriction (staticFriction is kept for scene data).
// Values are read when a contact point is created, so a change reaches new contacts.
#pragma once

#include "engine/serial/data_asset.h"

namespace engine {

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

void Describe(EnumValues<PhysicMaterialCombine>& e);

class PhysicMaterial : public DataAsset {
  public:
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    // 0 (no bounce) to 1 (no energy lost).
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static void Describe(Fields<PhysicMaterial>& f);

    // Combines two surface values; the mode of higher priority wins.
    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace engine
