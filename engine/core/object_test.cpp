/*
 * Exercises the object model through its public calls: hierarchy order, component lookups, handles
 * to destroyed objects, instantiation and layer names. Tests build small trees in the active scene
 * and call Step where an effect waits for the frame, such as a deferred destroy or Start. Small
 * component types record what happened to them, so the order of remapping, Awake, Start and Update
 * can be checked afterwards. Expected errors are counted through a LogCapture, which has to exist
 * before the call that logs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Marker : public Component {
  public:
    // The default value lets OtherMarker, which declares no constructor, be created without
    // arguments.
    explicit Marker(int value = 0) : value(value) {}
    int value;
};
// Lookups use dynamic_cast, so asking for Marker also finds this type, but not the other way
// round.
class OtherMarker : public Marker {};

class ObjectTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
};

TEST_F(ObjectTest, HierarchyKeepsOrderAndKnowsItsRootAndScene) {
    GameObject& root = GameObject::Create("root");
    GameObject& a = GameObject::Create("a", root);
    GameObject& b = GameObject::Create("b", root);
    GameObject& leaf = GameObject::Create("leaf", b);
    EXPECT_EQ(root.transform().childCount(), 2);
    EXPECT_EQ(root.transform().GetChild(0), &a.transform());
    EXPECT_EQ(root.transform().GetChild(1), &b.transform());
    EXPECT_EQ(&leaf.transform().root(), &root.transform());
    // Find follows a path from the direct children down. A bare "leaf" fails because leaf sits one
    // level deeper, under b.
    EXPECT_EQ(root.transform().Find("b/leaf"), &leaf.transform());
    EXPECT_EQ(root.transform().Find("leaf"), nullptr);
    EXPECT_EQ(&leaf.scene(), &SceneManager::GetActiveScene());
    // Moving b to the front shifts a from index 0 to index 1.
    b.transform().SetSiblingIndex(0);
    EXPECT_EQ(root.transform().GetChild(0), &b.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    LogCapture log;
    EXPECT_EQ(root.transform().GetChild(5), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "out of range"), 1u);
}

TEST_F(ObjectTest, ComponentLookupsFollowSelfFirstThenDepthFirst) {
    GameObject& root = GameObject::Create("root");
    GameObject& first = GameObject::Create("first", root);
    GameObject& deep = GameObject::Create("deep", first);
    GameObject& second = GameObject::Create("second", root);
    Marker& deepMarker = deep.AddComponent<Marker>(1);
    Marker& secondMarker = second.AddComponent<Marker>(2);
    // Added last but on the root itself, so it still comes ahead of the markers on the children.
    OtherMarker& rootOther = root.AddComponent<OtherMarker>();

    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &rootOther) << "self first, derived types match";
    EXPECT_EQ(root.GetComponentInChildren<OtherMarker>(), &rootOther);
    EXPECT_EQ(first.GetComponentInChildren<Marker>(), &deepMarker);
    // Only first changes its own flag, but deep below it becomes inactive in the hierarchy too, so
    // deepMarker drops out of the default lookups.
    first.SetActive(false);
    EXPECT_EQ(first.GetComponentInChildren<Marker>(), nullptr) << "inactive passed over";
    EXPECT_EQ(first.GetComponentInChildren<Marker>(true), &deepMarker);
    EXPECT_THAT(root.GetComponentsInChildren<Marker>(), ElementsAre(&rootOther, &secondMarker));
    EXPECT_THAT(root.GetComponentsInChildren<Marker>(true),
                ElementsAre(&rootOther, &deepMarker, &secondMarker));
    // The upward search passes over inactive objects one by one and goes on to their parents, so
    // the active root can be reached from an inactive branch.
    EXPECT_EQ(deep.GetComponentInParent<OtherMarker>(true), &rootOther);
    EXPECT_EQ(secondMarker.GetComponentInParent<OtherMarker>(), &rootOther);

    Marker& two = second.AddComponent<Marker>(3);
    EXPECT_THAT(second.GetComponents<Marker>(), ElementsAre(&secondMarker, &two));
    EXPECT_EQ(second.GetComponent<Transform>(), &second.transform());
}

TEST_F(ObjectTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
    GameObject& hidden = GameObject::Create("hidden");
    Marker& hiddenMarker = hidden.AddComponent<Marker>();
    hidden.SetActive(false);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Marker>(true), &hiddenMarker);
    GameObject& kept = GameObject::Create("kept");
    Marker& keptMarker = kept.AddComponent<Marker>();
    // The object moves to the scene kept across loads, which the search walks after the active
    // one, so keptMarker comes second below.
    SceneManager::DontDestroyOnLoad(kept);
    EXPECT_EQ(FindObjectOfType<Marker>(), &keptMarker);
    EXPECT_THAT(FindObjectsOfType<Marker>(true), ElementsAre(&hiddenMarker, &keptMarker));
}

TEST_F(ObjectTest, RefReadsNullOnceTheTargetIsDestroyedAndNeverAliasesANewObject) {
    GameObject& o = GameObject::Create("o");
    Marker& m = o.AddComponent<Marker>();
    Ref<GameObject> objectRef(o);
    Ref<Marker> markerRef(m);
    // A handle converts to one of a base type and still compares equal, as both name the same
    // target.
    Ref<Component> baseRef = markerRef;
    EXPECT_EQ(baseRef.Get(), &m);
    EXPECT_TRUE(markerRef == baseRef);

    GameObject::Destroy(o);
    EXPECT_TRUE(objectRef) << "alive until the frame ends";
    // Destroy only queues the object; finishing the frame is what destroys it and its components,
    // so both handles turn null together.
    runtime.Step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(markerRef);
    EXPECT_EQ(markerRef.Get(), nullptr);
    EXPECT_THROW((void)markerRef->value, MissingReferenceError);

    // The freed slot is reused by the next object; the old handle must not see it.
    GameObject& next = GameObject::Create("next");
    EXPECT_FALSE(objectRef);
    // The handle remembers the id it was made with, so a newer object never equals it even in the
    // same slot.
    EXPECT_NE(next.id(), objectRef.targetId());
}

// Holds one reference for each remapping case. The remapper installed by the test handles the
// first four fields, while byHand is left to OnAfterInstantiate.
class Holder : public Component {
  public:
    Ref<GameObject> self;
    Ref<Marker> sibling;
    Ref<Transform> child;
    Ref<GameObject> outside;
    Ref<Marker> byHand;
    bool remappedBeforeAwake = false;
    std::string awakeSaw;

    void Awake() override {
        // The original's Awake runs inside AddComponent, before self is set, and records "null".
        // The copy starts with that text and overwrites it in its own Awake, giving "Template
        // (own)" only if self already points at the copy.
        awakeSaw = self ? self->name() + (self.Get() == &gameObject() ? " (own)" : "") : "null";
    }
    void OnAfterInstantiate(const CloneMap& map) override { map.Remap(byHand); }
};

TEST_F(ObjectTest, InstantiateCopiesTheSubtreeAndRemapsReferencesInsideIt) {
    // Stands in for the type registry's remapper, which knows the Ref fields of registered types.
    AddInstantiateRemapper([](const CloneMap& map, Component& copy) {
        // The remapper is called for every copied component, the Markers included, so other types
        // have to be filtered out.
        if (auto* h = dynamic_cast<Holder*>(&copy)) {
            map.Remap(h->self);
            map.Remap(h->sibling);
            map.Remap(h->child);
            // Goes through Remap like the others, but world is not in the map, so the reference
            // comes back unchanged.
            map.Remap(h->outside);
        }
    });
    GameObject& world = GameObject::Create("world");
    GameObject& parent = GameObject::Create("parent");
    GameObject& tmpl = GameObject::Create("Template");
    tmpl.SetTag("Draggable");
    tmpl.SetLayer(LayerMask::NameToLayer("UI"));
    tmpl.transform().SetLocalPosition({1, 2, 3});
    Holder& holder = tmpl.AddComponent<Holder>();
    Marker& marker = tmpl.AddComponent<Marker>(7);
    GameObject& tmplChild = GameObject::Create("child", tmpl);
    Marker& childMarker = tmplChild.AddComponent<Marker>(8);
    holder.self = &tmpl;
    holder.sibling = &marker;
    holder.child = &tmplChild.transform();
    holder.outside = &world;
    holder.byHand = &childMarker;

    GameObject& copy = Instantiate(tmpl, &parent.transform());
    auto* copyHolder = copy.GetComponent<Holder>();
    ASSERT_NE(copyHolder, nullptr);
    ASSERT_EQ(copy.transform().childCount(), 1);
    GameObject& copyChild = copy.transform().GetChild(0)->gameObject();

    EXPECT_EQ(copy.name(), "Template");
    EXPECT_EQ(copy.tag(), "Draggable");
    EXPECT_EQ(copy.layer(), 5);
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    // The local pose is carried over as it is and now counts relative to the new parent.
    EXPECT_EQ(copy.transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_NE(copy.id(), tmpl.id());
    EXPECT_NE(copyHolder->id(), holder.id());
    EXPECT_EQ(&copyHolder->gameObject(), &copy);
    EXPECT_EQ(copy.GetComponent<Marker>()->value, 7);

    EXPECT_EQ(copyHolder->self.Get(), &copy);
    EXPECT_EQ(copyHolder->sibling.Get(), copy.GetComponent<Marker>());
    EXPECT_EQ(copyHolder->child.Get(), &copyChild.transform());
    EXPECT_EQ(copyHolder->byHand.Get(), copyChild.GetComponent<Marker>()) << "hand-written remap";
    EXPECT_EQ(copyHolder->outside.Get(), &world) << "references outside the copy stay";
    EXPECT_EQ(copyHolder->awakeSaw, "Template (own)") << "Awake runs after the remap";
    EXPECT_EQ(holder.self.Get(), &tmpl) << "the original is untouched";
}

TEST_F(ObjectTest, InstantiatedCopyStartsBeforeItsFirstUpdateAndAnInactiveTemplateGivesAnInactiveCopy) {
    struct Counter : Component {
        int awake = 0, start = 0, update = 0;
        void Awake() override { ++awake; }
        void Start() override { ++start; }
        void Update() override {
            // Checked inside Update because the counters read after Step could not show which of
            // the two ran first.
            EXPECT_EQ(start, 1);
            ++update;
        }
    };
    GameObject& tmpl = GameObject::Create("tmpl");
    // Deactivated before the component is added so that the template never runs Awake. Otherwise
    // its count of 1 would be copied along and spoil the check for 0.
    tmpl.SetActive(false);
    tmpl.AddComponent<Counter>();
    GameObject& inactiveCopy = Instantiate(tmpl);
    EXPECT_FALSE(inactiveCopy.activeSelf());
    EXPECT_EQ(inactiveCopy.GetComponent<Counter>()->awake, 0);

    inactiveCopy.SetActive(true);
    auto& counter = *inactiveCopy.GetComponent<Counter>();
    // Awake has run by the time SetActive returns, while Start waits for the next Step.
    EXPECT_EQ(counter.awake, 1);
    runtime.Step();
    EXPECT_EQ(counter.start, 1);
    EXPECT_EQ(counter.update, 1);
}

// The deleted copy constructor leaves the type without a clone function, which is the case
// CopyTree reports and skips.
class NotCopyable : public Component {
  public:
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

TEST_F(ObjectTest, AComponentWithoutCopyIsLeftOutOfTheCopyWithAnError) {
    LogCapture log;
    GameObject& tmpl = GameObject::Create("tmpl");
    tmpl.AddComponent<NotCopyable>();
    Marker& m = tmpl.AddComponent<Marker>(3);
    GameObject& copy = Instantiate(tmpl);
    EXPECT_EQ(copy.GetComponent<NotCopyable>(), nullptr);
    // Counted before the next Instantiate, which copies the same object again and logs the error a
    // second time.
    EXPECT_EQ(log.Count(LogLevel::Error, "NotCopyable cannot be copied"), 1u);
    EXPECT_EQ(Instantiate(m).value, 3) << "instantiating a component returns the copy's";
}

TEST_F(ObjectTest, LayersHaveTheirNamedTable) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_GE(LayerMask::NameToLayer("Locked"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // Each layer contributes the bit at its index: 1 for "Default" and 32 for "UI", 33 together.
    EXPECT_EQ(LayerMask::GetMask("Default", "UI"), (1u << 0) | (1u << 5));
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Liquid"));
    EXPECT_EQ(LayerMask::NameToLayer("Liquid"), 12);
    LogCapture log;
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Other"));
    GameObject& o = GameObject::Create("o");
    o.SetLayer(40);
    EXPECT_EQ(o.layer(), 0);
    // One error comes from renaming layer 5, which is already "UI", and one from layer 40, which
    // is outside 0-31. The capture starts after the lookup of "Nope", so that call has no part in
    // the count.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(ObjectTest, NamedLayersAreClearedByTheProcessReset) {
    LayerMask::SetLayerName(12, "Liquid");
    ResetProcessState();
    EXPECT_EQ(LayerMask::NameToLayer("Liquid"), -1);
    // The reset drops the added name but leaves the built-in ones, with "Locked" at 8.
    EXPECT_EQ(LayerMask::NameToLayer("Locked"), 8);
}

}  // namespace
}  // namespace engine
