/*
 * Checks that one name and one type stay paired in the registry, that lookups tolerate case, and
 * that a reset forgets registrations. The registry is process-wide, so the steps build on each
 * other within a single test.
 */
#include "engine/serial/type_registry.h"

#include <gtest/gtest.h>

#include "engine/core/process_state.h"

namespace engine {
namespace {

class Lamp : public Component {
  public:
    bool lit = false;
    void Switch(bool on) { lit = on; }
    static void Describe(Fields<Lamp>& f) {
        f.Field("lit", &Lamp::lit);
        f.Operation("Switch", &Lamp::Switch);
    }
};

// Has no Describe, so it registers without fields and serves as a second type competing for a
// name.
class OtherLamp : public Component {};

struct Setting : DataAsset {
    int level = 0;
    static void Describe(Fields<Setting>& f) { f.Field("level", &Setting::level); }
};

TEST(TypeRegistry, RegistersOnceByNameAndRefusesConflicts) {
    auto& registry = TypeRegistry::Get();
    const TypeInfo& lamp = registry.RegisterComponent<Lamp>("Lamp");
    EXPECT_EQ(&registry.RegisterComponent<Lamp>("Lamp"), &lamp)
        << "a library may register its dependencies again";
    EXPECT_THROW(registry.RegisterComponent<OtherLamp>("Lamp"), std::logic_error);
    // The name is free here, but the type already has one.
    EXPECT_THROW(registry.RegisterComponent<Lamp>("Light"), std::logic_error);
    // Names are shared across kinds, so an asset cannot take a component's. The refusal also
    // leaves Setting unregistered, which the NameOf check below needs to get the compiler's name.
    EXPECT_THROW(registry.RegisterAsset<Setting>("Lamp"), std::logic_error);

    EXPECT_EQ(registry.Find("Lamp"), &lamp);
    EXPECT_EQ(registry.Find<Lamp>(), &lamp);
    EXPECT_EQ(lamp.kind, TypeKind::Component);
    ASSERT_NE(lamp.FindField("LIT"), nullptr);
    EXPECT_EQ(lamp.FindField("LIT")->name, "lit");
    ASSERT_NE(lamp.FindOperation("Switch"), nullptr);
    EXPECT_EQ((*lamp.FindOperation("Switch"))->parameter, ArgumentKind::Bool);
    EXPECT_NE(lamp.FindOperation("SetEnabled"), nullptr) << "every component can be enabled from a binding";
    EXPECT_NE(registry.GameObjectType().FindOperation("SetActive"), nullptr);
    EXPECT_EQ(registry.NameOf(typeid(Setting)), "engine::(anonymous namespace)::Setting");

    // The earlier reference to the Lamp entry dangles from here on, so the checks below use the
    // registry alone.
    ResetProcessState();
    EXPECT_EQ(registry.Find("Lamp"), nullptr);
    EXPECT_NO_THROW(registry.RegisterComponent<OtherLamp>("Lamp")) << "a reset forgets every registration";
}

}  // namespace
}  // namespace engine
