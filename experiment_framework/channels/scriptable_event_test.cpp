/*
 * Pins down the order and membership rules of event channels, then checks the typed listeners, the
 * raisers and the selectable group built on them. The tests record each answer in a list and
 * compare whole lists, so a missing, extra or misplaced call fails. Registration happens when a
 * component is enabled, so each channel is assigned while the component is inactive or disabled,
 * and enabling it afterwards puts it on the list.
 */
#include "experiment_framework/channels/scriptable_event.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/slider.h"
#include "experiment_framework/channels/channel_raisers.h"
#include "experiment_framework/register_experiment_framework_types.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class ChannelTest : public lab::testing::LabTest {
  protected:
    // Builds a listener on the shared channel that records its name and then runs `then` inside
    // the raise, which lets a test change the list in the middle of a walk.
    ScriptableEventListener& Listener(const std::string& name,
                                      std::function<void(ScriptableEventListener&)> then = {}) {
        auto& object = GameObject::Create(name);
        // With an active object, AddComponent would enable the listener while its channel is still
        // null, and it would not be registered.
        object.SetActive(false);
        auto& listener = object.AddComponent<ScriptableEventListener>();
        listener.scriptableEvent = channel;
        listener.response.AddListener([this, name, &listener, then] {
            calls.push_back(name);
            if (then) then(listener);
        });
        object.SetActive(true);
        return listener;
    }

    std::shared_ptr<ScriptableEvent> channel = std::make_shared<ScriptableEvent>();
    std::vector<std::string> calls;
};

// A, B and C take positions 0, 1 and 2, and the walk runs from 2 down to 0. A second entry for A
// would make the count 4 and add another "A" to the calls.
TEST_F(ChannelTest, ListenersAnswerLastRegisteredFirstAndOnlyOnce) {
    auto& a = Listener("A");
    Listener("B");
    Listener("C");
    channel->RegisterListener(a);  // already there: one entry
    channel->Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(channel->ListenerCount(), 3u);
}

// The list starts as A, B, C. At position 2, C appends D at 3; at position 1, B removes itself,
// leaving A, C, D; position 0 is still A. The next raise starts at position 2 and finds D, C, A.
TEST_F(ChannelTest, ChangesDuringARaiseFollowTheWalkByPosition) {
    Listener("A");
    // B disables itself: it leaves the list, and A below it still answers.
    Listener("B", [](ScriptableEventListener& self) { self.gameObject().SetActive(false); });
    GameObject* late = nullptr;
    // C enables a new listener: it is behind the walk and answers only the next raise.
    Listener("C", [&](ScriptableEventListener&) {
        // The guard keeps C from adding another D on the second raise.
        if (late == nullptr) late = &Listener("D").gameObject();
    });
    channel->Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
    calls.clear();
    channel->Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"D", "C", "A"}));
}

TEST_F(ChannelTest, ADestroyedListenerIsNeverReachedAndTheWalkGoesOnByPosition) {
    auto* a = &Listener("A");
    Listener("B", [&](ScriptableEventListener&) {
        // B answers twice in this one raise, so the second pass must leave before it uses the
        // pointer that the first pass cleared.
        if (a == nullptr) return;
        engine::Object::DestroyImmediate(a->gameObject());
        a = nullptr;
    });
    channel->Raise();
    // A left position 0, so B stands there now and the walk visits it again.
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(channel->ListenerCount(), 1u);
}

TEST_F(ChannelTest, BoolListenersSplitByValueOnlyFromTheirFirstFrame) {
    // Hides the fixture's channel of the same name; this test needs one that carries a bool.
    auto channel = std::make_shared<BoolScriptableEvent>();
    auto& listener = GameObject::Create("Bool").AddComponent<BoolScriptableEventListener>();
    listener.scriptableEvent = channel;
    // The listener was enabled on creation, before it had a channel. Switching it off and on runs
    // OnEnable again, now with the channel set.
    listener.SetEnabled(false);
    listener.SetEnabled(true);
    std::vector<std::string> seen;
    listener.response.AddListener([&](bool v) { seen.push_back(v ? "bound true" : "bound false"); });
    listener.OnTrueValueResponse.AddListener([&] { seen.push_back("on true"); });
    listener.OnFalseValueResponse.AddListener([&] { seen.push_back("on false"); });
    channel->Raise(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"bound true"})) << "before its first frame";
    // The first frame runs Start, which adds the split after the response bound above; that is why
    // "bound false" comes before "on false" below.
    engine::Runtime::Get().Step();
    seen.clear();
    channel->Raise(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"bound false", "on false"}));
}

// No frame is stepped here: the keeping callback is added in Awake, so values are kept before the
// first frame, unlike the true/false split, which waits for Start.
TEST_F(ChannelTest, ValueListenersKeepTheLastValueTheyReceived) {
    auto ints = std::make_shared<IntScriptableEvent>();
    auto floats = std::make_shared<FloatScriptableEvent>();
    auto& object = GameObject::Create("Values");
    object.SetActive(false);
    auto& i = object.AddComponent<IntScriptableEventListener>();
    i.scriptableEvent = ints;
    auto& f = object.AddComponent<FloatScriptableEventListener>();
    f.scriptableEvent = floats;
    object.SetActive(true);
    EXPECT_EQ(i.GetValue(), 0);
    EXPECT_EQ(f.GetValue(), 0.0f);
    ints->Raise(7);
    floats->Raise(2.5f);
    i.SetEnabled(false);
    ints->Raise(9);
    EXPECT_EQ(i.GetValue(), 7) << "a disabled listener does not answer";
    EXPECT_EQ(f.GetValue(), 2.5f);
}

TEST_F(ChannelTest, RaisersFeedTheirChannels) {
    auto ints = std::make_shared<IntScriptableEvent>();
    std::vector<int> received;
    auto& listener = GameObject::Create("Ints").AddComponent<IntScriptableEventListener>();
    listener.SetEnabled(false);
    listener.scriptableEvent = ints;
    listener.SetEnabled(true);
    listener.response.AddListener([&](int v) { received.push_back(v); });

    auto& slider = GameObject::Create("Slider").AddComponent<engine::Slider>();
    // The range must cover both test values, so that clamping cannot change what the raiser
    // receives.
    slider.SetMinValue(-5);
    slider.SetMaxValue(5);
    auto& raiser = slider.gameObject().AddComponent<SliderIntEventRaiser>();
    // OnEnable is where the raiser subscribes to its slider, so it has to run again once the
    // slider is assigned.
    raiser.SetEnabled(false);
    raiser.slider = &slider;
    raiser.scriptableEvent = ints;
    raiser.SetEnabled(true);
    slider.SetValue(2.9f);
    slider.SetValue(-2.9f);
    // The negative value separates truncation from rounding down, which would give -3.
    EXPECT_EQ(received, (std::vector<int>{2, -2})) << "truncated toward zero";
}

TEST_F(ChannelTest, ClickingTheSelectedButtonAgainKeepsItSelected) {
    auto group = std::make_shared<ScriptableEvent>();
    auto make = [&](const std::string& name) -> SelectableButton& {
        auto& object = GameObject::Create(name);
        object.SetActive(false);
        auto& listener = object.AddComponent<ScriptableEventListener>();
        listener.scriptableEvent = nullptr;  // the selectable button registers it
        auto& button = object.AddComponent<SelectableButton>();
        button.selectableButtonEvent = group;
        button.scriptableEventListener = &listener;
        // The image sits on its own object, so hiding it does not disable the button or take its
        // listener off the channel.
        button.selectedImage = &GameObject::Create(name + "Selected").AddComponent<engine::Image>();
        listener.response.AddListener([&button] { button.Deselect(); });
        object.SetActive(true);
        return button;
    };
    auto& first = make("First");
    auto& second = make("Second");
    // On the first click both buttons run Deselect, which does nothing because neither is
    // selected; only then is First marked. The click on Second clears First in the same way.
    first.ButtonClicked();
    second.ButtonClicked();
    EXPECT_FALSE(first.isSelected);
    EXPECT_TRUE(second.isSelected);
    // The raise first runs Second's own Deselect, which clears the flag and hides the image; the
    // rest of ButtonClicked then sets both again.
    second.ButtonClicked();
    EXPECT_TRUE(second.isSelected);
    EXPECT_TRUE(second.selectedImage->gameObject().activeSelf());
    EXPECT_FALSE(first.selectedImage->gameObject().activeSelf());
}

TEST_F(ChannelTest, TheLayerMaskTestIsSigned) {
    GameObject& object = GameObject::Create("Probe");
    auto& detector = object.AddComponent<CollisionDetector>();
    struct Case {
        int mask;
        int layer;
        bool in;
    };
    // With mask -1 all 32 bits are set. Layer 30 leaves 0x40000000, which is positive, while layer
    // 31 leaves 0x80000000, which is negative as a signed value and fails the test.
    const Case cases[] = {
        {1 << 3, 3, true}, {1 << 3, 4, false}, {-1, 30, true}, {-1, 31, false}, {0, 0, false}};
    for (const Case& c : cases) {
        detector.layerMask = c.mask;
        object.SetLayer(c.layer);
        EXPECT_EQ(detector.IsInLayerMask(object), c.in) << "mask " << c.mask << " layer " << c.layer;
    }
}

}  // namespace
}  // namespace lab::framework
