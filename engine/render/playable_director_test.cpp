/*
 * Drives a PlayableDirector through a four-second timeline and checks poses, object activity,
 * callback order and the events that reach Fsm machines. The fixture builds one asset with an
 * animation, an activation and a playable track, binds it by name to scene objects and leaves the
 * player in Manual mode, so the frame loop does not move its time. SendToMachine writes its
 * callbacks to the shared journal and forwards an event to the machine it resolved, which lets
 * tests compare order and count. The last two tests exercise Fsm broadcasts without playing the
 * timeline.
 */
#include "engine/render/playable_director.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/fsm.h"
#include "engine/testing/journal.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

using testing::Journal;

// Sends its event to a state machine found through the player's references, as scene clips do.
class SendToMachine : public PlayableBehaviour {
  public:
    ExposedReference<Fsm> machine;
    std::string eventName;
    // Not owned. Stays null when the player has no object under the exposed name, so the send is
    // skipped.
    Fsm* resolved = nullptr;
    int frames = 0;

    // Resolves once per graph, so a reference changed on the player later is not picked up by this
    // copy until a new graph starts.
    void OnGraphStart(PlayableDirector& director) override {
        resolved = machine.Resolve(director);
        Journal().push_back("graph start");
    }
    void OnBehaviourPlay(PlayableDirector&, const FrameData& info) override {
        // Logs the time as whole hundredths, cut towards zero, so 0.5 gives 50 and the tiny
        // residue of summed 0.1 steps disappears.
        Journal().push_back("play at " + std::to_string(static_cast<int>(info.time * 100)));
        if (resolved) resolved->SendEvent(eventName);
    }
    void ProcessFrame(PlayableDirector&, const FrameData&, GameObject*) override { ++frames; }
    void OnBehaviourPause(PlayableDirector&, const FrameData&) override { Journal().push_back("pause"); }
    void OnGraphStop(PlayableDirector&) override { Journal().push_back("graph stop"); }
};

class PlayableDirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto clip = std::make_shared<AnimationClip>();
        // Both curves are linear over 4 seconds, so expected values follow from the time: at 1.0
        // the crank is at 90 degrees and the height is 0.5.
        clip->SetCurve("Crank", "localEulerAngles.z", AnimationCurve::Linear(0.0f, 0.0f, 4.0f, 360.0f));
        clip->SetCurve("", "localPosition.y", AnimationCurve::Linear(0.0f, 0.0f, 4.0f, 2.0f));
        timeline->AddTrack("Engine", TimelineTrackType::Animation).AddClip(0.0, 4.0).animationClip = clip;
        timeline->AddTrack("Spark", TimelineTrackType::Activation).AddClip(1.0, 0.5);
        SendToMachine send;
        send.machine.exposedName = "machine";
        send.eventName = "Ignite";
        // The clip covers 2.0 to 3.0. The prototype is built from a copy of send, so its name and
        // event must be set before this.
        timeline->AddTrack("Events", TimelineTrackType::Playable).AddClip(2.0, 1.0).behaviour =
            PlayableBehaviourPrototype::Of(send);
        director.playOnAwake = false;
        director.SetPlayableAsset(timeline);
        director.SetTimeUpdateMode(DirectorUpdateMode::Manual);
        director.SetExtrapolationMode(DirectorWrapMode::Hold);
        director.SetGenericBinding("Engine", &engine);
        director.SetGenericBinding("Spark", &spark);
        // The table stores the GameObject; Resolve then looks up the Fsm component on it.
        director.SetReferenceValue("machine", &machine.gameObject());
    }

    float Height() const { return engine.transform().localPosition().y; }

    Runtime& runtime = Runtime::Get();
    GameObject& engine = GameObject::Create("Engine");
    // Needs engine as its parent, so engine must stay declared above it: members are initialised
    // in declaration order.
    GameObject& crank = GameObject::Create("Crank", engine);
    GameObject& spark = GameObject::Create("Spark");
    Fsm& machine = GameObject::Create("Machine").AddComponent<Fsm>();
    std::shared_ptr<TimelineAsset> timeline = std::make_shared<TimelineAsset>();
    PlayableDirector& director = GameObject::Create("Director").AddComponent<PlayableDirector>();
};

TEST_F(PlayableDirectorTest, ManualHoldShowsThePoseOfTheTimeAndTheLastPosePastTheEnd) {
    EXPECT_DOUBLE_EQ(director.duration(), 4.0);
    director.SetTime(1.0);
    runtime.RunFrames(5);
    EXPECT_EQ(Height(), 0.0f) << "a manual player does not apply by itself";
    director.Evaluate();
    EXPECT_FLOAT_EQ(Height(), 0.5f);
    EXPECT_NEAR(crank.transform().localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_TRUE(spark.activeSelf()) << "inside the activation clip [1, 1.5)";

    // The end of a clip is exclusive, so at exactly 1.5 the spark is already off.
    director.SetTime(1.5);
    director.Evaluate();
    EXPECT_FALSE(spark.activeSelf());

    // Time 9.0 is shown as min(9, 4) = 4, where the height curve ends at 2.
    director.SetTime(9.0);
    director.Evaluate();
    EXPECT_FLOAT_EQ(Height(), 2.0f) << "hold shows the last pose";
}

TEST_F(PlayableDirectorTest, EvaluateGraphAdvancesAPlayingPlayerAndHoldsAtTheEnd) {
    director.EvaluateGraph(1.0);
    EXPECT_DOUBLE_EQ(director.time(), 0.0) << "paused: applied, not advanced";
    director.Play();
    director.EvaluateGraph(1.0);
    EXPECT_DOUBLE_EQ(director.time(), 1.0);
    EXPECT_FLOAT_EQ(Height(), 0.5f);
    // 1 + 10 = 11 runs past the end and is held at 4.
    director.EvaluateGraph(10.0);
    EXPECT_DOUBLE_EQ(director.time(), 4.0);
    EXPECT_EQ(director.state(), PlayState::Playing) << "hold goes on playing";
    EXPECT_FLOAT_EQ(Height(), 2.0f);
}

TEST_F(PlayableDirectorTest, GameTimePlayersAdvanceWithTheFrameLoop) {
    director.SetTimeUpdateMode(DirectorUpdateMode::GameTime);
    director.SetExtrapolationMode(DirectorWrapMode::Loop);
    director.Play();
    // Five seconds on a four-second loop leave 5 - 4 = 1. The tolerance covers the rounding of
    // many frame deltas.
    runtime.AdvanceSeconds(5.0);
    EXPECT_NEAR(director.time(), 1.0, 1e-3) << "looped once";
    EXPECT_NEAR(Height(), 0.5f, 1e-3f);

    director.SetExtrapolationMode(DirectorWrapMode::None);
    // From about 1.0 this reaches 4.5, past the end, so the player stops and its time returns to
    // the initialTime of 0.
    runtime.AdvanceSeconds(3.5);
    EXPECT_EQ(director.state(), PlayState::Paused) << "None stops at the end";
    EXPECT_DOUBLE_EQ(director.time(), 0.0);
}

TEST_F(PlayableDirectorTest, ClipBehavioursGetGraphStartPlayFramesAndSendNamedEvents) {
    director.Play();
    // Forty steps of 0.1 cross the whole event clip. Its pause therefore comes from leaving the
    // clip near 3.0, and Stop adds only the graph stop. The event goes out on entry, not on each
    // frame, hence a single "Ignite".
    for (int i = 0; i < 40; ++i) director.EvaluateGraph(0.1);
    director.Stop();
    EXPECT_THAT(Journal(), ElementsAre("graph start", "play at 0", "pause", "graph stop"));
    EXPECT_THAT(machine.receivedEvents(), ElementsAre("Ignite"));
}

TEST_F(PlayableDirectorTest, EachPlayerHasItsOwnBehaviourCopies) {
    director.Play();
    director.SetTime(2.5);
    director.Evaluate();
    auto* mine = director.GetBehaviour<SendToMachine>();
    ASSERT_NE(mine, nullptr);
    // Playing from 0 does not touch the clip at 2.0, so the one evaluation at 2.5 is the only
    // frame it processes.
    EXPECT_EQ(mine->frames, 1);
    EXPECT_EQ(mine->resolved, &machine);
    PlayableDirector& other = GameObject::Create("Other").AddComponent<PlayableDirector>();
    other.playOnAwake = false;
    // Both players share the asset, but this one was given no "machine" reference, so its copy
    // resolves to null.
    other.Play(timeline);
    EXPECT_NE(other.GetBehaviour<SendToMachine>(), mine);
    EXPECT_EQ(other.GetBehaviour<SendToMachine>()->resolved, nullptr) << "its references are its own";
}

TEST_F(PlayableDirectorTest, StoppingRevertsActivationAndDisablingStops) {
    // Must come before Play, because the state to go back to is recorded when the graph is built.
    spark.SetActive(false);
    director.Play();
    director.SetTime(1.2);
    director.Evaluate();
    EXPECT_TRUE(spark.activeSelf());
    director.gameObject().SetActive(false);
    EXPECT_FALSE(director.isGraphValid());
    EXPECT_FALSE(spark.activeSelf()) << "Revert: back to what it was when the graph started";
}

TEST_F(PlayableDirectorTest, StoppingAPlayerThatHidesItsOwnObjectTearsDownOnce) {
    // A cut scene that hides its own root when it is over: hiding disables the player mid-teardown.
    GameObject& root = director.gameObject();
    GameObject& cover = GameObject::Create("Cover");
    auto& self = timeline->AddTrack("Self", TimelineTrackType::Activation);
    self.AddClip(0.0, 4.0);
    self.postPlaybackState = ActivationPostPlayback::Inactive;
    timeline->AddTrack("Cover", TimelineTrackType::Activation).AddClip(0.0, 4.0);
    director.SetGenericBinding("Self", &root);
    director.SetGenericBinding("Cover", &cover);
    int stops = 0;
    director.stopped.Add([&](PlayableDirector&) { ++stops; });
    director.Play();
    director.SetTime(2.5);
    director.Evaluate();
    // Drops the start and play entries, so that only what the teardown writes is compared. At 2.5
    // the event clip is still running, which is why a pause comes before the graph stop.
    Journal().clear();

    director.Stop();
    EXPECT_FALSE(root.activeSelf());
    EXPECT_TRUE(cover.activeSelf()) << "Revert: it was active when the graph started";
    EXPECT_FALSE(director.isGraphValid());
    EXPECT_EQ(stops, 1);
    EXPECT_THAT(Journal(), ElementsAre("pause", "graph stop"));
}

TEST_F(PlayableDirectorTest, PlayOnAwakePlaysWhenEnabled) {
    GameObject& holder = GameObject::Create("Holder");
    // Kept inactive while the asset is set, so that enabling it finds something to play.
    holder.SetActive(false);
    auto& player = holder.AddComponent<PlayableDirector>();
    player.SetPlayableAsset(timeline);
    holder.SetActive(true);
    EXPECT_EQ(player.state(), PlayState::Playing);
    LogCapture log;
    GameObject::Create("Empty").AddComponent<PlayableDirector>().Play();
    // The explicit Play accounts for the single warning; enabling a player that has no asset must
    // not add another.
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no timeline asset"), 1u);
}

TEST_F(PlayableDirectorTest, BroadcastReachesEveryActiveMachine) {
    Fsm& second = GameObject::Create("Second").AddComponent<Fsm>();
    Fsm& hidden = GameObject::Create("Hidden").AddComponent<Fsm>();
    hidden.gameObject().SetActive(false);
    int heard = 0;
    second.onEvent.AddListener([&](const std::string& name) { heard += name == "Open" ? 1 : 0; });
    Fsm::BroadcastEvent("Open");
    EXPECT_THAT(machine.receivedEvents(), ElementsAre("Open"));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(hidden.receivedEvents().empty());
}

TEST_F(PlayableDirectorTest, MachinesDestroyedAtOnceByAResponseHearNothingMore) {
    // Every machine hears "Close"; the first to answer closes all three windows at once.
    std::vector<Ref<GameObject>> windows;
    std::vector<int> heard(3, 0);
    for (int i = 0; i < 3; ++i) {
        Fsm& window = GameObject::Create("Window " + std::to_string(i)).AddComponent<Fsm>();
        windows.emplace_back(window.gameObject());
        // The index is captured by value because each listener outlives its loop pass; the
        // counters are shared by reference.
        window.onEvent.AddListener([&heard, i](std::string) { ++heard[static_cast<std::size_t>(i)]; });
        FsmEventResponse close;
        close.eventName = "Close";
        close.response.AddListener([&windows] {
            // Destroys the window whose response is running as well as the two still waiting. Get
            // gives null for one that is already gone.
            for (const Ref<GameObject>& w : windows)
                if (GameObject* o = w.Get()) Object::DestroyImmediate(*o);
        });
        window.responses.push_back(std::move(close));
    }
    Fsm::BroadcastEvent("Close");
    // The first window counts the event before its response destroys it; the other two are gone
    // before their turn.
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 0}));
    for (const Ref<GameObject>& w : windows) EXPECT_FALSE(w.IsAlive());
    EXPECT_THAT(machine.receivedEvents(), ElementsAre("Close"));
}

}  // namespace
}  // namespace engine
