/*
 * Exercises calling operations and setting fields by name on one object that carries two
 * registered components with an unregistered one between them. The log capture is part of most
 * checks, because a refused name or value shows up as a warning and a false or zero result, not as
 * an exception. Burner records what reached it in its fields, which the tests read back
 * afterwards.
 */
#include "engine/serial/by_name.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

class Burner : public Component {
  public:
    float flame = 0.0f;
    int ignitions = 0;
    std::string label;
    std::vector<int> steps;
    void Ignite() { ++ignitions; }
    void SetFlame(float value) { flame = value; }
    void Label(std::string text) { label = std::move(text); }
    // Takes its own object down as it runs: the walk over the components must stop there.
    void Explode() { Object::DestroyImmediate(&gameObject()); }
    static void Describe(Fields<Burner>& f) {
        // `ignitions` is not listed, so it can't be set by name; the tests use it purely to count
        // calls.
        f.Field("flame", &Burner::flame);
        f.Field("label", &Burner::label);
        f.Field("steps", &Burner::steps);
        f.Operation("Ignite", &Burner::Ignite);
        f.Operation("SetFlame", &Burner::SetFlame);
        f.Operation("Label", &Burner::Label);
        f.Operation("Explode", &Burner::Explode);
    }
};

// Left out of the registry on purpose of the tests: the walk must step over it and still reach the
// second Burner, and setting a field on it must warn.
class Unregistered : public Component {};

class ByNameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterSerialTypes(TypeRegistry::Get());
        // Has to come before any lookup by name, since components are matched through their
        // registered type.
        TypeRegistry::Get().RegisterComponent<Burner>("Burner");
        object.AddComponent<Burner>();
        object.AddComponent<Unregistered>();
        object.AddComponent<Burner>();
    }

    // Created with the fixture, before SetUp adds the components. The reference dangles once
    // "Explode" has run.
    GameObject& object = GameObject::Create("Bunsen");
    LogCapture log;
};

TEST_F(ByNameTest, AnOperationReachesEveryComponentThatHasItWithItsArgument) {
    EXPECT_EQ(InvokeOperation(object, "Ignite"), 2);
    EXPECT_EQ(InvokeOperation(object, "SetFlame", 0.75), 2);
    EXPECT_EQ(InvokeOperation(object, "Label", "روشن"), 2);
    for (Burner* burner : object.GetComponents<Burner>()) {
        EXPECT_EQ(burner->ignitions, 1);
        EXPECT_FLOAT_EQ(burner->flame, 0.75f);
        EXPECT_EQ(burner->label, "روشن");
    }
    // Every registered component has it: the two burners and the transform.
    EXPECT_EQ(InvokeOperation(object, "SetEnabled", false), 3);
    EXPECT_FALSE(object.GetComponent<Burner>()->enabled());
    // Answered by the object itself, not by a component, hence one call.
    EXPECT_EQ(InvokeOperation(object, "SetActive", false), 1);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(ByNameTest, AMemberIsSetByNameOnTheComponentOrTheFirstThatHasIt) {
    EXPECT_TRUE(SetMember(object, "flame", 2.5));
    // Both burners have "flame", but the object form stops at the first, so the second keeps 0.
    EXPECT_FLOAT_EQ(object.GetComponents<Burner>()[0]->flame, 2.5f);
    EXPECT_FLOAT_EQ(object.GetComponents<Burner>()[1]->flame, 0.0f);
    // "Steps" finds the field "steps", as the lookup falls back to ignoring case.
    EXPECT_TRUE(SetMember(*object.GetComponents<Burner>()[1], "Steps", Json::array({1, 2, 3})));
    EXPECT_EQ(object.GetComponents<Burner>()[1]->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(ByNameTest, UnknownNamesAndValuesThatDoNotFitAreWarningsThatChangeNothing) {
    struct Case {
        const char* what;
        // Gives true when anything was taken, so call counts are compared with 0 to fit the same
        // shape.
        std::function<bool()> attempt;
        const char* warning;
    };
    const Case cases[] = {
        {"an unknown operation", [&] { return InvokeOperation(object, "Ignight") > 0; },
         "no component of \"Bunsen\" has the operation \"Ignight\""},
        {"an argument of the wrong kind", [&] { return InvokeOperation(object, "SetFlame", "hot") > 0; },
         "\"SetFlame\" on \"Bunsen\" cannot take the argument \"hot\""},
        {"an argument to an operation taking none", [&] { return InvokeOperation(object, "Ignite", 3) > 0; },
         "the operation takes no argument"},
        {"an unknown member", [&] { return SetMember(object, "flam", 1); },
         "no component of \"Bunsen\" has the member \"flam\""},
        {"a member value of the wrong kind",
         [&] {
             // The first element fits and the second does not. The list must still be empty at the
             // end, which holds because the value is checked on scratch before the field is
             // written.
             return SetMember(object, "steps", Json::array({1, "two"}));
         },
         "Burner.steps of \"Bunsen\" cannot be set to [1,\"two\"]"},
        {"a member of an unregistered type",
         [&] { return SetMember(*object.GetComponent<Unregistered>(), "x", 1); },
         "\"Bunsen\" has no member \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, front() below would return the first warning of an earlier case.
        log.Clear();
        EXPECT_FALSE(c.attempt());
        // One line per component that could not take it.
        ASSERT_GE(log.Count(LogLevel::Warning), 1u);
        // Looks for a part of the line, and only in the first one: "SetFlame" with "hot" logs two,
        // one for each burner.
        EXPECT_NE(log.Texts(LogLevel::Warning).front().find(c.warning), std::string::npos)
            << log.Texts(LogLevel::Warning).front();
    }
    // Checked once after all the cases, so a change made by any of them would show here.
    for (Burner* burner : object.GetComponents<Burner>()) {
        EXPECT_EQ(burner->ignitions, 0);
        EXPECT_FLOAT_EQ(burner->flame, 0.0f);
        EXPECT_TRUE(burner->steps.empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ByNameTest, ATryToSetAMemberPassesOverATypeWithoutItSilently) {
    Burner& burner = *object.GetComponent<Burner>();
    EXPECT_TRUE(TrySetMember(burner, "flame", 0.5));
    EXPECT_FLOAT_EQ(burner.flame, 0.5f);
    EXPECT_FALSE(TrySetMember(burner, "travel", 0.5));
    EXPECT_FALSE(TrySetMember(*object.GetComponent<Unregistered>(), "flame", 0.5));
    // Covers the successful write as well as the two misses: none of the three may log a line.
    EXPECT_TRUE(log.Lines().empty());
    // A member it has but a value that does not fit is still a fault of the caller.
    EXPECT_FALSE(TrySetMember(burner, "flame", "hot"));
    EXPECT_FLOAT_EQ(burner.flame, 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(ByNameTest, AMessageReachesDisabledComponentsAndNeedsNoReceiver) {
    // Disables just the second burner; the count of 2 below shows that it is still reached.
    object.GetComponents<Burner>()[1]->SetEnabled(false);
    EXPECT_EQ(SendMessage(object, "Ignite"), 2);
    for (Burner* burner : object.GetComponents<Burner>()) EXPECT_EQ(burner->ignitions, 1);
    // Silent: a name nobody answers, and an operation that wants an argument a message cannot give.
    EXPECT_EQ(SendMessage(object, "Ignight"), 0);
    // "SetFlame" exists on both burners but needs a value, so it is skipped and counts as not
    // taken.
    EXPECT_EQ(SendMessage(object, "SetFlame"), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ByNameTest, AnOperationThatDestroysItsObjectEndsTheWalkThere) {
    // Taken before the call, because afterwards the handle is the one thing that can still be
    // asked whether the object lives.
    Ref<GameObject> handle(&object);
    // One call and not two: the first burner destroys the object, and the walk stops before the
    // second.
    EXPECT_EQ(InvokeOperation(object, "Explode"), 1);
    EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace engine
