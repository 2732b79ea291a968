/*
 * Runs the registered physics types end to end: it registers them, builds three root objects from
 * JSON text, checks that field values arrived in the components, then advances the runtime and
 * checks that the crate has landed on the floor. Registration has to come before the build, which
 * looks the components up by their type strings.
 */
#include "engine/physics/register_physics_types.h"

#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_test_support.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

TEST(RegisterPhysicsTypesTest, SceneDocumentBuildsBodiesAndCollidersThatSimulate) {
    RegisterPhysicsTypes(TypeRegistry::Get());
    auto roots = SceneDocument::Build(JsonModel::ParseText(R"({"objects": [
        {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"size": [100, 0, 100]}}]},
        {"name": "Crate", "transform": {"position": [0, 3, 0]}, "components": [
            {"type": "Rigidbody", "fields": {"mass": 2, "angularDrag": 0.5, "constraints": "FreezeRotation"}},
            {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [1, 1, 1]}}]},
        {"name": "Zone", "transform": {"position": [10, 0, 0]}, "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 2}},
            {"type": "CapsuleCollider", "fields": {"height": 3, "direction": 2}}]}
    ]})"),
                                      "physics", SceneManager::GetActiveScene());
    ASSERT_EQ(roots.size(), 3u);
    GameObject& crate = *roots[1];
    auto& body = *crate.GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body.mass(), 2.0f);
    EXPECT_EQ(body.constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(roots[2]->GetComponent<SphereCollider>()->isTrigger());
    EXPECT_EQ(roots[2]->GetComponent<CapsuleCollider>()->direction(), 2);
    Runtime::Get().AdvanceSeconds(3.0, 0.02f);
    // The box is centred 0.5 above the crate's origin and is 1 high, so its bottom face lies at
    // the origin. Resting on the floor at height 0 therefore puts the crate's y at 0, after a fall
    // from 3.
    EXPECT_NEAR(crate.transform().position().y, 0.0f, 0.01f);
}

}  // namespace
}  // namespace engine
