/*
 * Drives the engine's Runtime frame by frame and checks the order in which component callbacks run
 * through scene loads, activation, destruction, errors and quit. Probe components append a line
 * per callback to a shared journal, and tests compare it with an expected list. TakeJournal also
 * empties the journal, so several tests call it only to drop setup lines. Loads and deferred
 * destroys take effect at the end of a Step, so their results are asserted after it. Frame length
 * matters too: two steps of 0.01 s complete one fixed step, which decides where FixedUpdate
 * appears.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/testing/journal.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using testing::Journal;
using testing::TakeJournal;

// Writes one line per callback: "<label>.<callback>".
class Probe : public Component {
  public:
    // The label has to arrive through the constructor: on an active object AddComponent runs Awake
    // before it returns, so a label set afterwards would miss the first lines.
    explicit Probe(std::string label) : label(std::move(label)) {}
    std::string label;

  private:
    void Note(const char* what) { Journal().push_back(label + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
};

// The exact journal lists and root counts below hold only if a test starts with an empty journal
// and an empty active scene.
class LifecycleTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
};

TEST_F(LifecycleTest, SmallSceneAcrossASceneLoadAndQuit) {
    SceneManager::RegisterScene("First", [](Scene& scene) {
        GameObject& a = scene.CreateObject("A");
        a.AddComponent<Probe>("a");
        GameObject& b = GameObject::Create("B", a);
        b.AddComponent<Probe>("b");
    });
    SceneManager::RegisterScene("Second",
                                [](Scene& scene) { scene.CreateObject("C").AddComponent<Probe>("c"); });
    SceneManager::sceneLoaded().Add([](Scene& scene) { Journal().push_back("loaded " + scene.name()); });

    // One fixed step per frame.
    const float dt = Time::fixedDeltaTime();
    // This only queues the load. The builder runs at the end of the next Step, so frame 1 has no
    // components to update.
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    runtime.Step(dt);
    runtime.Step(dt);
    runtime.Step(dt);
    // The request leaves the running frame whole: a and b still get their fixed step, Update and
    // LateUpdate in frame 4 before they are torn down.
    SceneManager::LoadScene("Second");
    runtime.Step(dt);
    runtime.Step(dt);
    runtime.Quit();

    EXPECT_THAT(TakeJournal(), ElementsAreArray<std::string>({
                                   // frame 1 ends with the load: creation and enable of all, then the event
                                   "a.Awake",
                                   "a.OnEnable",
                                   "b.Awake",
                                   "b.OnEnable",
                                   "loaded First",
                                   // frame 2: the fixed step comes before Start, so it skips the new ones
                                   "a.Start",
                                   "b.Start",
                                   "a.Update",
                                   "b.Update",
                                   "a.LateUpdate",
                                   "b.LateUpdate",
                                   // frame 3
                                   "a.FixedUpdate",
                                   "b.FixedUpdate",
                                   "a.Update",
                                   "b.Update",
                                   "a.LateUpdate",
                                   "b.LateUpdate",
                                   // frame 4 ends with the next load: the old scene is torn down first
                                   "a.FixedUpdate",
                                   "b.FixedUpdate",
                                   "a.Update",
                                   "b.Update",
                                   "a.LateUpdate",
                                   "b.LateUpdate",
                                   "a.OnDisable",
                                   "b.OnDisable",
                                   "a.OnDestroy",
                                   "b.OnDestroy",
                                   "c.Awake",
                                   "c.OnEnable",
                                   "loaded Second",
                                   // frame 5
                                   "c.Start",
                                   "c.Update",
                                   "c.LateUpdate",
                                   // quit: quit callbacks, then teardown
                                   "c.OnApplicationQuit",
                                   "c.OnDisable",
                                   "c.OnDestroy",
                               }));
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    // Quit has destroyed the last components by now, yet the active scene keeps its name.
    EXPECT_TRUE(runtime.hasQuit());
}

// A listener subscribed in OnEnable must be in place when any Start of the loaded scene runs,
// whatever the order of the objects.
class Broadcaster : public Component {
  public:
    // Outlives the scene, as the app's static hubs do.
    static inline MulticastDelegate<> channel;
    // Reaches just the listeners subscribed at this moment; one that enabled later would miss the
    // call for good.
    void Start() override { channel.Invoke(); }
};
class Listener : public Component {
  public:
    int heard = 0;
    // The lambda captures this and the channel is static, so the subscription must be removed
    // before the listener dies. OnDisable does that, as it runs ahead of OnDestroy, and the token
    // identifies which entry to remove.
    void OnEnable() override {
        token = Broadcaster::channel.Add([this] { ++heard; });
    }
    void OnDisable() override { Broadcaster::channel.Remove(token); }
    DelegateToken token;
};

TEST_F(LifecycleTest, StartRunsAfterEveryEnableOfTheObjectsPresentAtLoad) {
    Listener* listener = nullptr;
    // The builder writes through a reference to the local pointer during Step, so the pointer
    // stays null until the first Step has returned.
    SceneManager::RegisterScene("S", [&](Scene& scene) {
        // The broadcaster is created first on purpose. If each object were enabled and started in
        // turn, its Start would fire before the second object had subscribed and heard would stay
        // 0.
        scene.CreateObject("first").AddComponent<Broadcaster>();
        listener = &scene.CreateObject("second").AddComponent<Listener>();
    });
    SceneManager::LoadScene("S");
    runtime.Step();
    // The load ended this frame, so OnEnable has subscribed the listener but no Start has run yet.
    // The next frame's Start brings the count to 1.
    EXPECT_EQ(listener->heard, 0);
    runtime.Step();
    EXPECT_EQ(listener->heard, 1);
}

TEST_F(LifecycleTest, AddComponentOnAnActiveObjectRunsCreationAndEnableAtOnceAndStartAtStepFive) {
    GameObject& o = GameObject::Create("o");
    o.AddComponent<Probe>("p");
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Awake", "p.OnEnable"));
    // A single 0.01 s frame is half a fixed step, so no FixedUpdate is expected here.
    runtime.Step(0.01f);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Start", "p.Update", "p.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationToItsFirstActivation) {
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    // The child's own flag stays true while its parent is inactive. Callbacks follow the state in
    // the hierarchy, so Awake waits for the parent.
    GameObject& child = GameObject::Create("child", parent);
    child.AddComponent<Probe>("c");
    runtime.Step();
    EXPECT_THAT(TakeJournal(), IsEmpty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("c.Awake", "c.OnEnable"));
    // Awake runs once in a component's life: switching off and on again yields just the OnDisable
    // and OnEnable pair.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("c.OnDisable", "c.OnEnable"));
}

TEST_F(LifecycleTest, SetActiveToTheCurrentValueDoesNothing) {
    GameObject& o = GameObject::Create("o");
    o.AddComponent<Probe>("p");
    runtime.Step();
    TakeJournal();
    o.SetActive(true);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    o.SetActive(false);
    // The repeated call finds the flag already false, so the journal holds one OnDisable and not
    // two.
    o.SetActive(false);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnDisable"));
}

TEST_F(LifecycleTest, DisabledComponentGetsCreationButNotEnableNorUpdates) {
    GameObject& o = GameObject::Create("o");
    // Deactivating the object first holds Awake back, which leaves time to disable the component.
    // On an active object AddComponent would have run OnEnable already.
    o.SetActive(false);
    Probe& p = o.AddComponent<Probe>("p");
    p.SetEnabled(false);
    o.SetActive(true);
    runtime.Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Awake"));
    p.SetEnabled(true);
    // This second 0.01 s frame completes a fixed step, but p has not started when that step runs,
    // so the list has no FixedUpdate.
    runtime.Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndIdempotent) {
    GameObject& parent = GameObject::Create("parent");
    parent.AddComponent<Probe>("p");
    GameObject& child = GameObject::Create("child", parent);
    child.AddComponent<Probe>("c");
    runtime.Step();
    TakeJournal();
    Ref<GameObject> parentRef(parent);
    Ref<Probe> childProbe(child.GetComponent<Probe>());

    GameObject::Destroy(parent);
    // Queuing the parent twice and then a child that would go with it anyway must still give each
    // component one OnDisable and one OnDestroy.
    GameObject::Destroy(parent);
    GameObject::Destroy(child);
    // Objects stay alive and keep receiving updates until the frame ends, so the reference still
    // tests true after Destroy.
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(child.destroyQueued());
    runtime.Step();
    // The second frame of 0.01 s completes a fixed step.
    EXPECT_THAT(TakeJournal(), ElementsAre("p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update",
                                           "p.LateUpdate", "c.LateUpdate",
                                           // the subtree is disabled first, then destroyed
                                           "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"));
    // A Ref notices the death of its target and reads as null from then on, unlike the plain
    // references above, which must not be used any more.
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(parentRef, nullptr);
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
}

// The end-of-frame pass unlinks its objects together (thousands of siblings go at once when a
// spawner clears its particles): each object's callbacks still run as if it went alone, a child
// destroyed before its parent hears them once, and the siblings that stay keep their order.
TEST_F(LifecycleTest, DestroyingManySiblingsInOneFrameKeepsEachObjectsCallbacksAndTheRestsOrder) {
    // The parent carries no Probe, so it adds no lines of its own; its part is to show which
    // children remain and in what order.
    GameObject& parent = GameObject::Create("parent");
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < 6; ++i) {
        GameObject& child = GameObject::Create("c" + std::to_string(i), parent);
        child.AddComponent<Probe>("c" + std::to_string(i));
        children.emplace_back(child);
    }
    GameObject& holder = GameObject::Create("holder");
    holder.AddComponent<Probe>("h");
    GameObject& held = GameObject::Create("held", holder);
    held.AddComponent<Probe>("held");
    runtime.Step();
    TakeJournal();

    // The calls are made out of sibling order, and the expected callbacks follow the order of the
    // calls: c4, c1, held, h, c3.
    GameObject::Destroy(*children[4].Get());
    GameObject::Destroy(*children[1].Get());
    // Because held is queued ahead of its holder, it gets both of its callbacks before the holder
    // is disabled. In the parent-first test above, the whole subtree is disabled before any of it
    // is destroyed.
    GameObject::Destroy(held);
    GameObject::Destroy(holder);
    GameObject::Destroy(*children[3].Get());
    runtime.Step();
    std::vector<std::string> journal = TakeJournal();
    // Drops the update lines of this frame, since all the objects still ran their updates before
    // the teardown.
    std::erase_if(journal, [](const std::string& line) {
        return !line.ends_with(".OnDisable") && !line.ends_with(".OnDestroy");
    });
    EXPECT_THAT(journal,
                ElementsAre("c4.OnDisable", "c4.OnDestroy", "c1.OnDisable", "c1.OnDestroy", "held.OnDisable",
                            "held.OnDestroy", "h.OnDisable", "h.OnDestroy", "c3.OnDisable", "c3.OnDestroy"));
    // Six children less 1, 3 and 4 leave three. This is an ASSERT because the GetChild results
    // below are dereferenced.
    ASSERT_EQ(parent.transform().childCount(), 3);
    EXPECT_EQ(parent.transform().GetChild(0)->gameObject().name(), "c0");
    EXPECT_EQ(parent.transform().GetChild(1)->gameObject().name(), "c2");
    EXPECT_EQ(parent.transform().GetChild(2)->gameObject().name(), "c5");
    for (int gone : {1, 3, 4}) EXPECT_FALSE(children[static_cast<std::size_t>(gone)]) << gone;
    // Only parent is left as a root, as holder was the other one.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateRunsTheCallbacksAtOnce) {
    GameObject& o = GameObject::Create("o");
    Probe& p = o.AddComponent<Probe>("p");
    Ref<Probe> ref(p);
    TakeJournal();
    // No Step is involved: both callbacks have run and the Ref is null when the call returns, so p
    // must not be touched afterwards.
    Component::DestroyImmediate(p);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    GameObject::DestroyImmediate(o);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject& o = GameObject::Create("o");
    Probe& p = o.AddComponent<Probe>("p");
    Ref<Probe> ref(p);
    runtime.Step();
    TakeJournal();
    Component::Destroy(p);
    // An object keeps its transform for life, so this request has no effect. The one component
    // counted at the end is that transform.
    Component::Destroy(o.transform());
    runtime.Step();
    EXPECT_THAT(TakeJournal(),
                ElementsAre("p.FixedUpdate", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.components().size(), 1u);
}

// A pending delayed call's captures die when its host is destroyed or cancels; what their
// destructors do (add components to the dying object, schedule calls elsewhere) must not disturb
// the walk that drops them.
class Plain : public Component {};
// Runs its side effects when the last owner lets go. Copying is deleted so that a stray copy
// cannot fire the destructor a second time and spoil the counts.
struct ActsOnDestruction {
    ActsOnDestruction(GameObject* addTo, Component* invokeOn, int* calls)
        : addTo(addTo), invokeOn(invokeOn), calls(calls) {}
    ActsOnDestruction(const ActsOnDestruction&) = delete;
    GameObject* addTo;
    Component* invokeOn;
    int* calls;
    ~ActsOnDestruction() {
        for (int i = 0; i < 8; ++i) {
            if (addTo) addTo->AddComponent<Plain>();
            // The counter pointer is copied into the lambda because the call runs after this
            // object is gone; capturing this would leave it dangling.
            if (invokeOn) invokeOn->Invoke([calls = calls] { ++*calls; }, 0.0f);
        }
    }
};

TEST_F(LifecycleTest, CapturesOfPendingDelayedCallsDieSafelyWithTheirObject) {
    GameObject& o = GameObject::Create("o");
    Probe& p = o.AddComponent<Probe>("p");
    Probe& other = GameObject::Create("other").AddComponent<Probe>("other");
    int calls = 0;
    auto guard = std::make_shared<ActsOnDestruction>(&o, &other, &calls);
    p.Invoke([guard] {}, 10.0f);
    auto second = std::make_shared<ActsOnDestruction>(nullptr, &other, &calls);
    other.Invoke([second] {}, 10.0f);
    // After both resets the pending calls hold the last references, so dropping a call is what
    // runs the destructor.
    guard.reset();
    second.reset();
    runtime.Step();
    TakeJournal();

    // Dropping the call on other destroys second, which schedules eight calls on other while its
    // calls are being cancelled. Those eight survive, and with the one still pending on p that
    // makes 9.
    other.CancelInvoke();
    EXPECT_EQ(runtime.pendingInvokeCount(), 9u) << "the pending call on 'o' and eight new ones";
    // When o dies its pending call is dropped too, so guard adds components to the dying object
    // and schedules eight more calls on other: 8 + 8 gives the 16 checked below.
    GameObject::Destroy(o);
    runtime.Step();
    EXPECT_THAT(TakeJournal(), ::testing::Contains("p.OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
    runtime.Step();
    EXPECT_EQ(calls, 16) << "calls scheduled while others were dropped still run";
    EXPECT_EQ(runtime.pendingInvokeCount(), 0u);
}

class Thrower : public Component {
  public:
    void Update() override { throw std::runtime_error("broken update"); }
};

TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    GameObject::Create("first").AddComponent<Probe>("first");
    // The throwing object sits between two probes, so last.Update proves that the loop went on
    // after the exception.
    GameObject::Create("bad").AddComponent<Thrower>();
    GameObject::Create("last").AddComponent<Probe>("last");
    runtime.Step();
    EXPECT_THAT(Journal(), ::testing::Contains("last.Update"));
    EXPECT_THAT(Journal(), ::testing::Contains("first.Update"));
    // Must stop the test on failure, since the next line indexes element 0. The logged text names
    // the component type, the callback, the object and the exception's message.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Texts(LogLevel::Error)[0], "Thrower.Update on 'bad': broken update");
}

TEST_F(LifecycleTest, QuitReachesEveryLiveComponentIncludingKeptObjects) {
    GameObject& kept = GameObject::Create("kept");
    kept.AddComponent<Probe>("kept");
    // Moves the object out of reach of scene loads: loading Other destroys the one named scene,
    // while kept lives on until Quit.
    SceneManager::DontDestroyOnLoad(kept);
    GameObject::Create("scene").AddComponent<Probe>("scene");
    SceneManager::RegisterScene("Other", [](Scene&) {});
    SceneManager::LoadScene("Other");
    runtime.Step();
    TakeJournal();
    runtime.Quit();
    EXPECT_THAT(TakeJournal(), ElementsAre("kept.OnApplicationQuit", "kept.OnDisable", "kept.OnDestroy"));
    // After Quit a Step does nothing, so no callback can reach a destroyed component.
    runtime.Step();
    EXPECT_THAT(TakeJournal(), IsEmpty());
}

TEST_F(LifecycleTest, ProcessResetTearsTheScenesDownWithTheirCallbacks) {
    GameObject::Create("o").AddComponent<Probe>("p");
    TakeJournal();
    // The object never went through a Step, so p has no Start. Teardown depends on it having been
    // enabled, not started.
    ResetProcessState();
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
}

}  // namespace
}  // namespace engine
