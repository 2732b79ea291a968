// Runs the consumer executable on scripts against the stand-in backend, as the demo does, for a
// consumer who signed in earlier. Real sockets and a real-time frame loop: these take wall time.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "app/solubility_scripts_testing.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "standin/stand_in_server.h"

namespace lab {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Session {
    // Stays -1 when the process could not be started or did not exit normally. A real exit code is
    // 0 to 255, so it can't be mistaken for one.
    int exitCode = -1;
    // Holds standard error as well when the arguments end in 2>&1, as they do in the calls here,
    // so a failed check prints the app's complaints too.
    std::string output;
};

// googletest builds a new fixture for each test, so the server's request record starts empty. That
// is what lets the tests demand exactly one download of a bundle.
class LabConsumerTest : public ::testing::Test {
  protected:
    // Routes, bundles and pacing are in place before the server starts. The data root is set
    // before the student is put, so that what is stored on the device lands in the folder the
    // executable is later given.
    void SetUp() override {
        standin::StandInServer::Options options;
        server = std::make_unique<standin::StandInServer>(options);
        standin::RegisterContentRoutes(*server);
        standin::ContentShelf shelf(server->Store());
        standin::PublishOptions publish;
        // Only this bundle is padded. At the pacing set below, 32 KiB every 10 ms, 512 KiB goes
        // out in 16 pieces and takes about 160 ms, so the download lasts several frames instead of
        // being over at once.
        publish.padToBytes = 512 * 1024;
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/SampleLab",
                                      "samplelab.bundle", publish);
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/GasLawsPiston",
                                      "gaslawspiston.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/GasSolubility",
                                      "gassolubility.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/GasWaterExchange",
                                      "gaswaterexchange.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/Pulleys",
                                      "pulleys.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/WorkExperiment",
                                      "workexperiment.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/PowerExperiment",
                                      "powerexperiment.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/FrictionEnergy",
                                      "frictionenergy.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/BalloonGas",
                                      "balloongas.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/LiquidAirDistillation",
                                      "liquidairdistillation.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/MembraneLayers",
                                      "membranelayers.bundle");
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/Solubility",
                                      "solubility.bundle");
        // Set on the shelf and not on one bundle, so the small bundles go through the same pacing
        // as the padded one.
        shelf.SetPacing({32 * 1024, std::chrono::milliseconds(10)});
        server->Start();
        // A consumer who signed in on this device earlier, so the app starts past the sign-in, in
        // the menu; the executable shares the data folder, the device id in it included.
        engine::DataFolder::SetDefaultRoot(dir / "app");
        testing::SignedInStudent student;
        student.school = false;
        student.userId = student.Subject();
        // Comes last, once the fields above are settled and the server exists: the record put is
        // the one the app will run with.
        student.Put(*server);
    }

    // From the worlds panel the menu opens on: the world, then its experiment, downloaded, through the
    // detail panel to the launch popup's start. A card below the screen is reached as a finger does,
    // pushing the list up by the card `scrollBy` shows, or by each of the cards `scrollBy` lists in turn.
    static std::string OpenFromWorld(const std::string& world, const std::string& experiment,
                                     const std::string& scrollBy = "") {
        // Calls with two arguments land here, because the list overload has no default. The empty
        // default means the card is already on the screen and no drag is written.
        return OpenFromWorld(world, experiment, Pushes(scrollBy));
    }
    static std::string OpenFromWorld(const std::string& world, const std::string& experiment,
                                     const std::vector<std::string>& scrollBy) {
        // Two cards A and B give: drag "A" 0 900, wait 1, drag "B" 0 900. The wait stands only
        // between pushes and lets the list come to rest, so that the next card is where the drag
        // looks for it. The quotes keep a name with spaces in one piece, as numbers follow it on
        // the line.
        std::string scroll;
        for (std::size_t i = 0; i < scrollBy.size(); ++i)
            scroll += (i > 0 ? "wait 1\ndrag \"" : "drag \"") + scrollBy[i] + "\" 0 900\n";
        // The expects carry the timing. The size in megabytes shows that the detail panel is up,
        // and the start button that the download is over, however long it took. The start button
        // is tapped by its full caption first; the shorter one is tapped only once the launch
        // popup's heading has shown. The text ends in a newline, so callers can append their steps
        // directly.
        return "expect " + world + "\ntap " + world + "\nwait 1\n" + scroll + "tap " + experiment +
               "\nexpect مگابایت\ntap دانلود\nexpect شروع آزمایش\ntap شروع آزمایش\nexpect اطلاعات آزمایش\n"
               "tap شروع\n";
    }

    // No push for no card.
    static std::vector<std::string> Pushes(const std::string& card) {
        return card.empty() ? std::vector<std::string>{} : std::vector<std::string>{card};
    }

    // Makes one shell word of any text: inside single quotes the shell leaves everything alone but
    // the quote itself, which is written by closing, escaping and reopening. So it's becomes
    // 'it'\''s'. Other bytes pass unchanged, Persian text in UTF-8 included.
    static std::string Quote(const std::string& text) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    // The redirection stands outside the quoted path, so the shell acts on it and both streams
    // arrive in one output. A second call in the same test overwrites the script.
    Session Run(const std::string& script) {
        const auto file = dir / "session.script";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the executable opens it.
        std::ofstream(file) << script;
        return Execute(" --script " + Quote(file.string()) + " 2>&1");
    }

    // The arguments go to the shell as they are, which is what lets a caller add 2>&1. They must
    // therefore start with a space, and callers put their own paths through Quote.
    Session Execute(const std::string& arguments) {
        const std::string command = Quote(LAB_CONSUMER_EXECUTABLE) + " --base-url " +
                                    Quote(server->BaseUrl()) + " --data " + Quote((dir / "app").string()) +
                                    arguments;
        Session session;
        FILE* pipe = popen(command.c_str(), "r");
        // The exit code is still -1 here, so a test that expects a particular code fails instead
        // of going on with an empty output.
        if (!pipe) return session;
        char buffer[4096];
        // The output is drained until the writing side closes, before pclose waits for the
        // process. The other way round, an app with more output than the pipe holds would block on
        // writing and never exit.
        std::size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) session.output.append(buffer, read);
        const int status = pclose(pipe);
        // pclose gives a wait status and not the exit code: on Linux an exit with 1 arrives as
        // 256, which WEXITSTATUS turns back into 1.
        session.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return session;
    }

    // Declared before the server, so it is destroyed after it: members go in reverse order. It
    // holds the app's data folder and the script files.
    engine::testing::TempDir dir;
    std::unique_ptr<standin::StandInServer> server;
};

// Goes into the scene and back out by two taps. Finding the start button again at the end shows
// that the app returned to the detail panel, and the single request that the scene ran from the
// one download.
TEST_F(LabConsumerTest, AShortScriptRunsToItsEndAgainstTheStandIn) {
    Session session = Run(OpenFromWorld("دنیای حرکت", "قانون دوم نیوتن") +
                          "expect وزن کردن\n"
                          "tap ExperimentHud/BackButton\n"
                          "tap بازگشت\n"
                          "expect شروع آزمایش\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_THAT(session.output, Not(HasSubstr("failed")));
    EXPECT_EQ(server->RequestsTo("/storage/addressables/samplelab.bundle").size(), 1u);
}

// The quest covers three modes. The first is the one the scene opens in, so it needs no tap; the
// heat switch is then tapped once in each of the two modes that use it. The closing expect is the
// real check, as its text announces the finished mission.
TEST_F(LabConsumerTest, TheGasLawsExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای گازها", "قانون‌های گازها") +
                          "expect دما و جرم ثابت\n"
                          // The loading dialog slides away over the scene.
                          "wait 1\n"
                          "drag Experiment/Cylinder 0 300\n"
                          "tap فشار و دما ثابت\n"
                          "slide Canvas/ValveControl/ValveSlider 1\n"
                          "wait 0.5\n"
                          "tap حجم و جرم ثابت\n"
                          "tap روشن و خاموش کردن گرما\n"
                          "wait 0.5\n"
                          "tap فشار و جرم ثابت\n"
                          "tap روشن و خاموش کردن گرما\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/gaslawspiston.bundle").size(), 1u);
}

// The pressure goes up and comes back down, with the molecules shown and the gauge moved in
// between. The half second after the first slide gives the scene frames at the high pressure
// before anything else changes.
TEST_F(LabConsumerTest, TheGasSolubilityExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای گازها", "انحلال گاز در آب") +
                          "expect نمایش مولکول‌ها\n"
                          // The loading dialog slides away over the scene.
                          "wait 1\n"
                          "slide Canvas/PressureSliderControl/PressureSlider 3\n"
                          "wait 0.5\n"
                          "tap نمایش مولکول‌ها\n"
                          "slide Canvas/GaugeSliderControl/GaugeSlider 50\n"
                          "slide Canvas/PressureSliderControl/PressureSlider 0\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/gassolubility.bundle").size(), 1u);
}

// The slider's value is a position and not a pressure, which fits the caption's four pressures: 0
// is the first and 3 the last. The wait keeps the scene at the top for a while before the way
// back.
TEST_F(LabConsumerTest, TheGasExchangeExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای گازها", "تبادل گاز میان هوا و آب") +
                          "expect فشار گاز: ۰، ۳۰، ۶۰، ۱۰۰\n"
                          // The loading dialog slides away over the scene.
                          "wait 1\n"
                          "slide Canvas/PressureSliderControl/PressureSlider 3\n"
                          "wait 0.5\n"
                          "slide Canvas/PressureSliderControl/PressureSlider 0\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/gaswaterexchange.bundle").size(), 1u);
}

// The fixed pulley is the one shown first, so its handle is pulled without choosing it. It goes
// down, a negative y, while the movable and compound handles go up.
TEST_F(LabConsumerTest, ThePulleyExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای ماشین‌ها", "قرقره‌ها") +
                          "expect قرقره‌ی متحرک\n"
                          // The loading dialog slides away over the scene.
                          "wait 1\n"
                          "drag Experiment/Rigs/FixedHandle 0 -400\n"
                          "tap قرقره‌ی متحرک\n"
                          "drag Experiment/Rigs/MovableHandle 0 400\n"
                          "tap قرقره‌ی مرکب\n"
                          "drag Experiment/Rigs/CompoundHandle 0 400\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/pulleys.bundle").size(), 1u);
}

// Position 2 of the angle slider must read 10 J and position 1 must read 17 J. The two results
// differ, so a reading left from the first run can't satisfy the second expect. Expecting the
// result also waits out the motion, whatever its length.
TEST_F(LabConsumerTest, TheWorkExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای ماشین‌ها", "کار") +
                          "expect شروع حرکت\n"
                          "wait 1\n"
                          "slide Canvas/AngleSliderControl/AngleSlider 2\n"
                          "wait 0.6\n"
                          "tap شروع حرکت\n"
                          "expect 10 J\n"
                          "tap از نو\n"
                          "slide Canvas/AngleSliderControl/AngleSlider 1\n"
                          "wait 0.6\n"
                          "tap شروع حرکت\n"
                          "expect 17 J\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/workexperiment.bundle").size(), 1u);
}

// One run for each of three motor settings, the first being the one the scene starts with. The
// waits give a run time to end before the motor is changed, 2.7 s and then 1.7 s; the last run
// needs none, because the closing expect waits by itself.
TEST_F(LabConsumerTest, ThePowerExperimentIsDownloadedAndItsQuestRunToTheMissionPanel) {
    Session session = Run(OpenFromWorld("دنیای ماشین‌ها", "توان") +
                          "expect شروع حرکت\n"
                          "wait 1\n"
                          "tap شروع حرکت\n"
                          "wait 2.7\n"
                          "slide Canvas/MotorSliderControl/MotorSlider 1\n"
                          "tap شروع حرکت\n"
                          "wait 1.7\n"
                          "slide Canvas/MotorSliderControl/MotorSlider 2\n"
                          "tap شروع حرکت\n"
                          "expect مأموریت در حالت سه بعدی انجام شد\n"
                          "snapshot\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_EQ(server->RequestsTo("/storage/addressables/powerexperiment.bundle").size(), 1u);
}

// A scene opened from its card in `world` on a fresh install, its quest run by `steps` to the
// mission panel, its bundle downloaded once. A card below the screen is reached by pushing the list
// up by the card `scrollBy` shows; `shown` is a text of the scene itself (the title is on the detail
// panel as well).
class WorldSceneRunTest : public LabConsumerTest {
  protected:
    // For a scene that needs one push or none: a card becomes a list of one, an empty string an
    // empty list.
    void RunToMissionPanel(const std::string& world, const std::string& title, const std::string& scrollBy,
                           const std::string& shown, const std::string& steps, const std::string& bundle) {
        RunToMissionPanel(world, title, Pushes(scrollBy), shown, steps, bundle);
    }
    // `steps` must end in a newline or be empty, since the final expect is joined straight onto
    // it. `bundle` is the bare file name; the storage path is put in front here.
    void RunToMissionPanel(const std::string& world, const std::string& title,
                           const std::vector<std::string>& scrollBy, const std::string& shown,
                           const std::string& steps, const std::string& bundle) {
        Session session = Run(OpenFromWorld(world, title, scrollBy) + "expect " + shown +
                              "\n"
                              // The loading dialog slides away over the scene.
                              "wait 1\n" +
                              steps + "expect مأموریت در حالت سه بعدی انجام شد\n");
        EXPECT_EQ(session.exitCode, 0) << session.output;
        EXPECT_EQ(server->RequestsTo("/storage/addressables/" + bundle).size(), 1u);
    }
};

// The four friction and energy scenes share one bundle and sit in the machines world after its
// three experiments. The three cards past the screen are reached by pushing the list up.
class FrictionEnergyRunTest : public WorldSceneRunTest {
  protected:
    // Without `shown` the title itself is awaited. This method hides the base class's overloads of
    // the same name, so the call below has to name the class or it would not find them. The card
    // used for the push is the last of the world's three experiments.
    void RunToMissionPanel(const std::string& title, bool belowTheScreen, const std::string& steps,
                           const std::string& shown = "") {
        WorldSceneRunTest::RunToMissionPanel("دنیای ماشین‌ها", title,
                                             belowTheScreen ? "توان" : "", shown.empty() ? title : shown,
                                             steps, "frictionenergy.bundle");
    }
};

// The light block is pulled 500 pixels to the left, then the heavy one is chosen, the scene put
// back and the hook pulled 560. Without the reset the second pull would start from where the first
// one ended.
TEST_F(FrictionEnergyRunTest, TheForceGaugePullsBothBlocks) {
    RunToMissionPanel("نیروسنج و اصطکاک", false,
                      "drag Experiment/Hook -500 0\n"
                      "tap جسم سنگین\n"
                      "tap برگرداندن\n"
                      "drag Experiment/Hook -560 0\n",
                      "جسم سنگین");
}

// The bench gets 3.5 s of running before the reset is tapped, so that the reset follows a slide
// and doesn't cut off its start.
TEST_F(FrictionEnergyRunTest, TheFrictionBenchSlidesAndResets) {
    RunToMissionPanel("اصطکاک روی سطح‌های گوناگون", true,
                      "tap Canvas/PlayButton\n"
                      "wait 3.5\n"
                      "tap از نو\n");
}

// The speed is changed while the ball is already under way: 2.5 s at the starting speed, then 3 s
// at the fast one.
TEST_F(FrictionEnergyRunTest, TheEnergyTrackRunsFast) {
    RunToMissionPanel("انرژی مکانیکی: توپ در مسیر", true,
                      "tap Canvas/PlayButton\n"
                      "wait 2.5\n"
                      "tap تند\n"
                      "wait 3\n");
}

// Nothing is tapped after the start; the wait alone gives the ball time to get to the zone.
TEST_F(FrictionEnergyRunTest, TheEnergyImpulseReachesTheForceZone) {
    RunToMissionPanel("انرژی مکانیکی: ضربه و ناحیه‌ی نیرو", true,
                      "tap Canvas/PlayButton\n"
                      "wait 5.5\n");
}

// The balloon, distillation and membrane scenes sit in the gases world after its three experiments;
// the three past the screen are reached by pushing the list up.
class GasesWorldRunTest : public WorldSceneRunTest {
  protected:
    // Takes the bundle as an argument, as these scenes do not share a single one, and always wants
    // a text of the scene. The push uses the last of the gases world's three experiments, a card
    // that the first screen shows.
    void RunToMissionPanel(const std::string& title, bool belowTheScreen, const std::string& shown,
                           const std::string& steps, const std::string& bundle) {
        WorldSceneRunTest::RunToMissionPanel(
            "دنیای گازها", title, belowTheScreen ? "تبادل گاز میان هوا و آب" : "", shown, steps, bundle);
    }
};

// The particles and see-through switches are used between inflating and deflating, while the
// balloon is full. The 2.5 s after the two larger changes let them play out.
TEST_F(GasesWorldRunTest, TheBalloonIsInflatedSeenThroughAndDeflated) {
    RunToMissionPanel("گاز در بادکنک", false, "خالی کردن",
                      "tap Canvas/InflateButton\n"
                      "wait 2.5\n"
                      "tap Canvas/ParticlesToggle\n"
                      "wait 0.3\n"
                      "tap Canvas/SeeThroughToggle\n"
                      "wait 0.9\n"
                      "tap Canvas/DeflateButton\n"
                      "wait 2.5\n",
                      "balloongas.bundle");
}

// The stages go in order, with a pause after each so that the next button is tapped on a finished
// stage; the heat then climbs one level at a time. The waits add up to 20.8 s (three of 1.6, then
// 6, 3, 3 and 4), so this is one of the slow tests.
TEST_F(GasesWorldRunTest, TheLiquidAirIsDistilledThroughItsStepsAndHeatLevels) {
    RunToMissionPanel("تقطیر جزءبه‌جزء هوای مایع", true, "جریان هوا",
                      "tap Canvas/AirFlowButton\n"
                      "wait 1.6\n"
                      "tap Canvas/CompressButton\n"
                      "wait 1.6\n"
                      "tap Canvas/FreezeButton\n"
                      "wait 1.6\n"
                      "tap Canvas/LiquidButton\n"
                      "wait 6\n"
                      "slide Canvas/HeatSliderControl/HeatSlider 1\n"
                      "wait 3\n"
                      "slide Canvas/HeatSliderControl/HeatSlider 2\n"
                      "wait 3\n"
                      "slide Canvas/HeatSliderControl/HeatSlider 3\n"
                      "wait 4\n",
                      "liquidairdistillation.bundle");
}

// The three flags come before the watch button, with a short pause that lets the scene take in the
// last of them. The transfer then gets 15.5 s to run.
TEST_F(GasesWorldRunTest, TheThreeChannelsAreFoundAndTheTransferWatched) {
    RunToMissionPanel("عبور ذره‌ها از غشا", true, "کانال سبز",
                      "tap Canvas/GreenFlag\n"
                      "tap Canvas/OrangeFlag\n"
                      "tap Canvas/PurpleFlag\n"
                      "wait 0.1\n"
                      "tap Canvas/WatchButton\n"
                      "wait 15.5\n",
                      "membranelayers.bundle");
}

// The extra particles are sent only after the first drops have had 12.5 s to fall, and get 6.5 s
// of their own.
TEST_F(GasesWorldRunTest, TheMembraneIsFoundTheDropsWatchedAndFiveMoreSent) {
    RunToMissionPanel("ریزش ذره‌ها از غشا", true, "پنج ذره‌ی دیگر",
                      "tap Canvas/MembraneFlag\n"
                      "wait 0.1\n"
                      "tap Canvas/WatchButton\n"
                      "wait 12.5\n"
                      "tap Canvas/MoreButton\n"
                      "wait 6.5\n",
                      "membranelayers.bundle");
}

// The three solubility benches share one bundle and sit in the gases world after the membrane
// scenes, below the screen.
class SolubilityRunTest : public WorldSceneRunTest {
  protected:
    // The text awaited is one that all three benches show, so the title needs no part in telling
    // that the scene is up.
    void RunToMissionPanel(const std::string& title, const std::string& steps,
                           bool pastTheFirstPush = false) {
        std::vector<std::string> scrollBy = {"تبادل گاز میان هوا و آب"};
        // The second push takes hold of a card that the first one has brought onto the screen, so
        // the order of the list matters.
        if (pastTheFirstPush) scrollBy.push_back("انحلال پذیری و دما");
        WorldSceneRunTest::RunToMissionPanel("دنیای گازها", title, scrollBy, "ریختن پودر", steps,
                                             "solubility.bundle");
    }
};

TEST_F(SolubilityRunTest, EachSoluteIsPouredFourTimes) {
    RunToMissionPanel("انحلال پذیری مواد گوناگون", testing::PourEachSoluteFourTimes());
}

// The steps come from the shared solubility helpers and not from text written here, so a change to
// them reaches this run too.
TEST_F(SolubilityRunTest, ThePowderIsPouredAndTheBurnerLit) {
    RunToMissionPanel("انحلال پذیری و دما", testing::kPourAndHeat);
}

// The only bench whose card is still out of reach after the first push, hence the true.
TEST_F(SolubilityRunTest, EachPowderIsPouredUntilTheSolutionIsSaturated) {
    RunToMissionPanel("محلول سیرشده", testing::PourEachPowderToItsObjective(), true);
}

// The first step passes, so the failure is known to be counted from 1 and to name the script's own
// line. The third step must not be echoed: a script stops at its first failure.
TEST_F(LabConsumerTest, AnExpectThatFailsEndsTheRunNonZeroAndSaysWhichStep) {
    Session session = Run("expect دنیای حرکت\nexpect A screen that never comes\nsnapshot\n");
    EXPECT_EQ(session.exitCode, 1) << session.output;
    EXPECT_THAT(session.output, HasSubstr("step 2 (script line 2: expect A screen that never comes) failed"));
    EXPECT_THAT(session.output, Not(HasSubstr("> [3]")));
}

// The lines of the --sms file are the phone's text messages; a line whose end is not written yet is
// no message.
TEST_F(LabConsumerTest, TheLinesOfTheSmsFileReachThePhoneAsTextMessages) {
    const auto messages = dir / "messages.log";
    // The first message has its newline and the second has not, so 11111 must arrive and 22222
    // must not.
    std::ofstream(messages) << "one-time code for 09120000000: 11111\n22222";
    // Written here and run through Execute, because Run passes no --sms argument.
    std::ofstream(dir / "session.script") << "sms 11111\nsms 22222\n";
    Session session = Execute(" --sms " + Quote(messages.string()) + " --script " +
                              Quote((dir / "session.script").string()) + " 2>&1");
    // The run is meant to fail: the second step waits for the unfinished line. The checks below
    // make sure that it was this step and not the first.
    EXPECT_EQ(session.exitCode, 1) << session.output;
    EXPECT_THAT(session.output, HasSubstr("a text message came: \"11111\""));
    EXPECT_THAT(session.output,
                HasSubstr("step 2 (script line 2: sms 22222) failed: no text message holding"));

    // A message file that does not exist ends the app with 2, apart from the 1 of a failed step.
    EXPECT_EQ(Execute(" --sms " + Quote((dir / "none.log").string()) + " 2>&1").exitCode, 2);
}

// The app on a pipe for standard input and one for standard output, as a person at the keyboard
// would type to it: lines go in when the test decides, and the output is read as it comes. Only
// standard output is kept.
class TypedApp {
  public:
    // Leaves _pid at -1 when the pipes or the process can't be made, which `started` reports; a
    // test has to check it before typing. Nothing goes through a shell here, so the arguments need
    // no quoting.
    TypedApp(const std::string& baseUrl, const std::filesystem::path& data) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child in the order added: the pipe ends are first copied onto
        // standard input and output, then the originals are closed. This relies on the pipes
        // having numbers above 2, which holds while the test's own standard streams are open.
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The child must also lose its copy of in[1]. While it held a writing end of its own
        // input, closing the test's end would never show it the end of input.
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        // Kept in a named string because argv holds a bare pointer into it until the spawn is
        // done.
        const std::string dataArg = data.string();
        const char* argv[] = {LAB_CONSUMER_EXECUTABLE, "--base-url", baseUrl.c_str(), "--data",
                              dataArg.c_str(),         nullptr};
        // posix_spawn returns an error number, not -1. After a failure the pid variable can't be
        // relied on, so it is put back to -1.
        if (posix_spawn(&_pid, LAB_CONSUMER_EXECUTABLE, &actions, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the ends it gave away. With out[1] still open here, reading would not
        // see the end of the output after the app exits.
        close(in[0]);
        close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    // Leaves no process behind when a test stops early. waitpid with WNOHANG answers 0 only while
    // the app still runs, and then it is killed and collected; an app that has already ended is
    // collected by that first call.
    ~TypedApp() {
        CloseInput();
        if (_out >= 0) close(_out);
        if (_pid > 0 && waitpid(_pid, nullptr, WNOHANG) == 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    bool started() const { return _pid > 0; }
    // write may take only a part, so the loop goes on from there: with 4 of 10 bytes taken, the
    // next call starts at byte 4. Returning means that the lines are in the pipe, not that the app
    // has run them.
    void Type(const std::string& lines) {
        for (std::size_t done = 0; done < lines.size();) {
            const ssize_t n = write(_in, lines.data() + done, lines.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    void CloseInput() {
        if (_in >= 0) close(_in);
        // Marks the end as closed, so the destructor's call does nothing and can't close a
        // descriptor that has since been given the same number.
        _in = -1;
    }
    // Reads until `text` has shown (true) or the output ends or a minute passes (false).
    bool ReadUntil(const std::string& text) {
        // A fixed point in time, so the minute covers all the reads together. The search is over
        // the whole output so far: a text that showed earlier is found without reading anything.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output.find(text) == std::string::npos)
            if (!ReadSome(deadline)) return false;
        return true;
    }
    // Reads to the end of the output (a minute at most); the exit code.
    int Finish() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadSome(deadline)) {
        }
        int status = 0;
        if (_pid <= 0 || waitpid(_pid, &status, 0) != _pid) return -1;
        // The process has been collected and its number may be used again, so the destructor must
        // not wait for it or signal it.
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output;

  private:
    // Adds one piece of at most 4096 bytes to the output. False stands for the deadline, the end
    // of the output and an error alike; callers only need to know that no more came.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{_out, POLLIN, 0};
        // The time left is tested before poll sees it, because a negative timeout would make poll
        // wait without limit.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(_out, buffer, sizeof(buffer));
        if (n <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // In all three, -1 means that there is none; the methods test for it before closing or
    // waiting.
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
};

// What depends on the clock goes: screen times, and screens that a later one replaced before any
// answer came (how many progress screens a download shows depends on the machine).
std::vector<std::string> Transcript(const std::string& output) {
    // Takes the header with or without its time, so "--- screen at 1.25 s ---" and "--- screen
    // ---" end up the same, in the golden file as in the output.
    static const std::regex time(R"(^--- screen( at [0-9.]+ s)? ---$)");
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    std::size_t blockStart = std::string::npos;
    while (std::getline(in, line)) {
        if (std::regex_match(line, time)) {
            line = "--- screen ---";
            // A screen right after a screen replaces it.
            if (blockStart != std::string::npos && !lines.empty() && lines.back() == "---")
                lines.resize(blockStart);
            // Taken after any cut, so it is the index that the header is about to get below.
            blockStart = lines.size();
        } else if (line != "---" && blockStart != std::string::npos && !lines.empty() &&
                   lines.back() == "---") {
            // Something was printed after the screen was closed, so that screen was answered and a
            // later one must not replace it.
            blockStart = std::string::npos;
        }
        lines.push_back(line);
    }
    return lines;
}

// Lines typed while an expect waits run after it, in order, each answering in its turn; back
// answers whether or not anything took it.
TEST_F(LabConsumerTest, ATypedSessionAnswersEveryLineInOrder) {
    TypedApp app(server->BaseUrl(), dir / "app");
    ASSERT_TRUE(app.started());
    app.Type("help\nexpect A screen that never comes\n");
    // The echo shows that the app has taken up the expect. Only then are the other lines typed, so
    // they arrive while it waits.
    ASSERT_TRUE(app.ReadUntil("> expect A screen that never comes\n")) << app.output;
    app.Type(
        "fly away\n"
        "tap Nowhere\n"
        "back\n"
        "quit\n");
    // Unlike a script, a typed session goes on after a failed line: the expect finds nothing, and
    // quit still ends it with 0.
    EXPECT_EQ(app.Finish(), 0) << app.output;

    std::ifstream file(engine::testing::SourceDir() / "app/testdata/typed_session.golden");
    ASSERT_TRUE(file);
    std::stringstream golden;
    golden << file.rdbuf();
    // Both sides go through the same reduction, so the golden file may keep the screen times of
    // the run it was made from.
    const std::vector<std::string> expected = Transcript(golden.str());
    const std::vector<std::string> actual = Transcript(app.output);
    // Runs to the longer of the two, with "<end>" for a missing line, so that output cut short or
    // running on is a difference too. The number reported counts the reduced lines, not those of
    // the raw output.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "<end>";
        const std::string got = i < actual.size() ? actual[i] : "<end>";
        ASSERT_EQ(got, want) << "line " << i + 1 << " of the transcript differs:\n" << app.output;
    }
}

}  // namespace
}  // namespace lab
