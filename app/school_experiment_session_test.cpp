// Experiments of the school road map run by a signed-in student through the terminal front end on
// the in-process stand-in: the card is found under its course, the bundle downloaded and started
// from the detail panel, and the scene's quest played by taps and slides to the mission panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scripted_session_fixture.h"
#include "app/solubility_scripts_testing.h"
#include "engine/core/object.h"
#include "engine/device/permissions.h"
#include "engine/render/animator.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"
#include "experiments/electricity_optics/polar_system_instanced.h"

namespace lab {
namespace {

// The pressure experiments are the last cards of the physics list.
constexpr int kPushesToThePressureCards = 11;
// Pushes of the physics strip that show the four balance cards, the first optics card, and its end.
const std::vector<int> kToTheBalanceCards{1500, 1500, 1500, 750};
const std::vector<int> kToThePrismCard{1500, 1500, 1500, 900};
const std::vector<int> kToTheEndOfPhysics{1500, 1500, 1500, 1500, 1500};

class SchoolExperimentSessionTest : public testing::ScriptedSessionTest {
  protected:
    void SetUp() override {
        ScriptedSessionTest::SetUp();
        testing::SignedInStudent student;
        student.userId = student.Subject();
        student.Put(server());
    }

    // After the card's tap: downloaded and started, the loading dialog sliding away over the scene.
    static constexpr const char* kDownloadAndStart =
        "\ntap دانلود\nexpect شروع آزمایش\ntap شروع آزمایش\nexpect اطلاعات آزمایش\ntap شروع\nwait 1\n";

    // The road-map card `title` under `course` downloaded and started; a card far down the list is
    // reached by pushing the list up `pushes` times, as a finger does.
    static std::string OpenFromRoadMap(const std::string& course, const std::string& title, int pushes = 0) {
        std::string push;
        for (int i = 0; i < pushes; ++i) push += "drag Canvas/Menu/Pages/HomePage/RoadMapView 0 900\n";
        return "expect همه\ntap " + course + "\n" + push + "tap " + title + kDownloadAndStart;
    }
    // The same through the strip of lessons, pushed up by each of `pushes` pixels in turn; a push of
    // 1500 carries the strip about eight cards on.
    static std::string OpenFromLessonStrip(const std::string& course, const std::string& title,
                                           const std::vector<int>& pushes) {
        // The strip slides in after the course is chosen.
        std::string scroll = "expect آزمایش نمونه\nwait 1\n";
        for (int pixels : pushes)
            scroll += "drag ExperimentsPage/Scroll 0 " + std::to_string(pixels) + "\nwait 1\n";
        return "expect همه\ntap " + course + "\n" + scroll + "tap " + title + kDownloadAndStart;
    }
    // A card on the screen pushed up by `pixels`, as a finger scrolls the list.
    struct Push {
        std::string card;
        int pixels = 900;
    };

    // The road-map card `title` under `course` downloaded and started. A card below the screen is
    // reached by the pushes `scrollBy`.
    static std::string OpenFromRoadMapBy(const std::string& course, const std::string& title,
                                         const std::vector<Push>& scrollBy) {
        // The lesson's page slides in first.
        std::string scroll = scrollBy.empty() ? "" : "wait 1\n";
        for (const Push& push : scrollBy)
            scroll += "drag \"" + push.card + "\" 0 " + std::to_string(push.pixels) + "\nwait 1\n";
        return "expect همه\ntap " + course + "\n" + scroll + "tap " + title + kDownloadAndStart;
    }

    // Pushes through the physics cards: two show the 11th to the 14th, three the last four.
    static std::vector<Push> ToTheHeatCards() { return {{"قانون‌های گازها"}, {"توان"}}; }
    static std::vector<Push> ToTheEndOfPhysics() {
        return {{"قانون‌های گازها"}, {"توان"}, {"همرفت"}};
    }

    void Publish(const std::string& folder) {
        standin::ContentShelf shelf(server().Store());
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / folder,
                                      folder + ".bundle");
    }

    // The scene opened by `opening` from the bundle `folder`, its first hint `shown` awaited and
    // `steps` played to the mission panel; the bundle is fetched once.
    void RunToMissionPanel(const std::string& folder, const std::string& opening, const std::string& shown,
                           const std::string& steps) {
        Publish(folder);
        const std::string script =
            opening + "expect " + shown + "\n" + steps + "expect مأموریت در حالت سه بعدی انجام شد\n";
        ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str() << err.str();
        LetDownloadsLand();
        EXPECT_EQ(server().RequestsTo("/storage/addressables/" + folder + ".bundle").size(), 1u);
    }
};

TEST_F(SchoolExperimentSessionTest, TheLiquidAirDistillationIsRunThroughItsStepsAndHeatLevels) {
    Publish("LiquidAirDistillation");
    const std::string script =
        OpenFromRoadMap("شیمی", "تقطیر جزءبه‌جزء هوای مایع") + R"(expect جریان هوا
tap Canvas/AirFlowButton
wait 1.6
tap Canvas/CompressButton
wait 1.6
tap Canvas/FreezeButton
wait 1.6
tap Canvas/LiquidButton
wait 6
slide Canvas/HeatSliderControl/HeatSlider 1
wait 3
slide Canvas/HeatSliderControl/HeatSlider 2
wait 3
slide Canvas/HeatSliderControl/HeatSlider 3
wait 4
expect -183 درجه سلسیوس
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    for (const char* fraction : {"Red", "Blue", "Yellow"}) {
        auto* liquid = engine::UiDriver::Find(std::string("Experiment/Pipes/Liquid") + fraction);
        auto* gas = engine::UiDriver::Find(std::string("Experiment/Pipes/Gas") + fraction);
        ASSERT_TRUE(liquid != nullptr && gas != nullptr) << fraction;
        using Pipe = chemistry_biology_earth::PipeMoleculeInstancer;
        EXPECT_FLOAT_EQ(liquid->GetComponent<Pipe>()->bounceFill, 0) << fraction << " boiled off";
        EXPECT_FLOAT_EQ(gas->GetComponent<Pipe>()->bounceFill, 1) << fraction;
    }
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/storage/addressables/LiquidAirDistillation.bundle").size(), 1u);
}

TEST_F(SchoolExperimentSessionTest, TheManometerIsTurnedToMercuryAndItsDeepestLevel) {
    Publish("Pressure");
    const std::string script =
        OpenFromRoadMap("فیزیک", "فشار مایع: لوله‌ی U شکل", kPushesToThePressureCards - 1) +
        R"(expect جیوه به جای آب
slide Canvas/DepthControl/DepthSlider 0.75
expect P = 1000 * 9.8* 50 =  0
tap Canvas/LiquidToggle
wait 0.5
slide Canvas/DepthControl/DepthSlider 1
expect P = 13600 * 9.8* 100 mm =  13
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/storage/addressables/Pressure.bundle").size(), 1u);
}

TEST_F(SchoolExperimentSessionTest, TheBottlesHolesAreOpened) {
    Publish("Pressure");
    const std::string script = OpenFromRoadMap("فیزیک", "فشار مایع: بطری سه‌سوراخه",
                                               kPushesToThePressureCards - 1) +
                               R"(expect سه فواره از سه سوراخ
tap Canvas/StartButton
wait 5.5
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
}

TEST_F(SchoolExperimentSessionTest, TheBernoulliPipesWaterIsOpened) {
    Publish("Pressure");
    const std::string script =
        OpenFromRoadMap("فیزیک", "لوله‌ی برنولی", kPushesToThePressureCards) +
        R"(expect باز کردن شیر آب
tap Canvas/PlayButton
wait 7
expect در بخش باریک لوله آب تندتر می‌رود و فشارش کمتر است.
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
}

TEST_F(SchoolExperimentSessionTest, TheBarometerIsCarriedToThePeakWithTheAirShown) {
    Publish("Pressure");
    const std::string script =
        OpenFromRoadMap("فیزیک", "فشار هوا و ارتفاع", kPushesToThePressureCards) + R"(expect از ساحل تا قله
wait 1
tap Canvas/MoleculesToggle
wait 0.5
slide Canvas/AltitudeControl/AltitudeSlider 1
wait 0.5
slide Canvas/AltitudeControl/AltitudeSlider 2
wait 0.5
slide Canvas/AltitudeControl/AltitudeSlider 3
expect P = 13600 * 9.8* 38 =  50
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
}

// The four balance and weight scenes share one bundle, listed last under physics, below the screen;
// each is opened from its card and played to the mission panel.
class BalanceWeightSessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& title, const std::string& shown, const std::string& steps) {
        SchoolExperimentSessionTest::RunToMissionPanel(
            "BalanceWeight", OpenFromLessonStrip("فیزیک", title, kToTheBalanceCards), shown, steps);
    }
};

TEST_F(BalanceWeightSessionTest, TheLeverIsBalancedByOneTwoAndThreeWeights) {
    RunToMissionPanel("اهرم و گشتاور", "یک وزنه", R"(tap یک وزنه
drag Experiment/Beam/Indicator 400 0
tap دو وزنه
drag Experiment/Beam/Indicator 400 0
tap سه وزنه
drag Experiment/Beam/Indicator 400 0
)");
}

TEST_F(BalanceWeightSessionTest, TheTwoCartsRunToTheTablesEdge) {
    RunToMissionPanel("قانون دوم نیوتن: دو گاری", "کدام گاری زودتر", "tap شروع\n");
}

// The change-planet objective becomes current a moment after the weight is hung; a planet chosen
// before that reports nothing.
TEST_F(BalanceWeightSessionTest, TheWeightIsReadOnTheMoonMarsAndJupiter) {
    RunToMissionPanel("وزن روی سیاره‌ها", "آویزان کردن وزنه", R"(toggle HangToggle on
wait 1
tap ماه
wait 1.1
tap مریخ
tap مشتری
)");
}

TEST_F(BalanceWeightSessionTest, TheHammerFlattensTheThreeParts) {
    // The loading dialog is still sliding away when the scene's hint shows.
    std::string blows = "wait 1\n";
    for (const char* target : {"Target1", "Target2", "Target3"})
        for (int i = 0; i < 4; ++i) blows += std::string("hold Experiment/") + target + " 0.05\n";
    RunToMissionPanel("چکش‌کاری فلز", "نقطه‌ی قرمز", blows);
}

TEST_F(SchoolExperimentSessionTest, EachSoluteIsPouredFourTimesToTheMissionPanel) {
    RunToMissionPanel("Solubility", OpenFromRoadMap("شیمی", "انحلال پذیری مواد گوناگون"), "ریختن پودر",
                      testing::PourEachSoluteFourTimes() + "expect 39.8gr\n");
}

TEST_F(SchoolExperimentSessionTest, ThePowderIsPouredAndTheBurnerLitToTheMissionPanel) {
    RunToMissionPanel("Solubility", OpenFromRoadMap("شیمی", "انحلال پذیری و دما", 2), "ریختن پودر",
                      testing::kPourAndHeat);
}

TEST_F(SchoolExperimentSessionTest, EachPowderIsPouredUntilTheSolutionIsSaturated) {
    RunToMissionPanel("Solubility", OpenFromRoadMap("شیمی", "محلول سیرشده", 2), "ریختن پودر",
                      testing::PourEachPowderToItsObjective());
}

// The chemistry scenes past the solubility cards, each from its card on a fresh install to the
// mission panel, its bundle downloaded once.
class ChemistrySessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& bundle, const std::string& title, int pushes,
                           const std::string& shown, const std::string& steps) {
        Publish(bundle);
        const std::string script = OpenFromRoadMap("شیمی", title, pushes) + "expect " + shown +
                                   // The loading dialog slides away over the scene.
                                   "\nwait 1\n" + steps + "expect مأموریت در حالت سه بعدی انجام شد\n";
        ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
        LetDownloadsLand();
        EXPECT_EQ(server().RequestsTo("/storage/addressables/" + bundle + ".bundle").size(), 1u);
    }
};

TEST_F(ChemistrySessionTest, TheMatchIsStruckLitAndPutAwayAndTheCapLowered) {
    // Each carry holds the match over its zone until the zone's ring fills.
    RunToMissionPanel("Combustion", "شمع زیر شیشه", 3, "کبریت را روی جعبه بکش",
                      "drag Experiment/Match Experiment/MatchBox 3\n"
                      "drag Experiment/Match Experiment/Candle/Wick 3\n"
                      "drag Experiment/Match Experiment/MatchRack 3\n"
                      "hold Experiment/Jar/Cap 0.1\n"
                      "wait 12\n");
}

TEST_F(ChemistrySessionTest, TheBatteryIsHeldOnTheSteelWool) {
    RunToMissionPanel("Combustion", "سوختن سیم ظرفشویی", 3, "سر باتری را روی سیم بکش",
                      "drag Experiment/Battery Experiment/SteelWool 2\n"
                      "wait 1\n");
}

TEST_F(ChemistrySessionTest, HydrogenIsAddedToDiatomicCarbonUntilItIsEthane) {
    RunToMissionPanel("CarbonCompounds", "هیدروکربن‌ها", 4, "افزودن هیدروژن",
                      "tap Canvas/AddButton\n"
                      "expect استیلن\n"
                      "tap Canvas/AddButton\n"
                      "tap Canvas/AddButton\n"
                      "expect اتان\n");
}

TEST_F(ChemistrySessionTest, EachHydrogenMoleculeIsJoinedToTheCarbon) {
    std::string steps;
    for (int i = 1; i <= 4; ++i)
        steps += "drag Experiment/H2_" + std::to_string(i) + " Experiment/Carbon 4\nwait 0.6\n";
    RunToMissionPanel("CarbonCompounds", "پیوستن هیدروژن به کربن", 4, "مولکول هیدروژن را روی کربن بگذار",
                      steps);
}

TEST_F(ChemistrySessionTest, ThePlateIsPouredAndEachMetalDroppedInItsBeaker) {
    std::string steps = "drag Experiment/Plate Experiment/Beaker2 4\nwait 17\n";
    for (int i = 0; i < 4; ++i)
        steps += "drag Experiment/Metal" + std::to_string(i) + " Experiment/Beaker" + std::to_string(i) +
                 " 3\nwait 1.6\n";
    RunToMissionPanel("Reactivity", "فلزها در آب", 6, "ظرف پودر را روی یک بشر بگذار", steps);
}

TEST_F(ChemistrySessionTest, EachOxideIsDissolvedAndItsSolutionMeasuredWithTheStrip) {
    RunToMissionPanel("Reactivity", "اکسیدهای فلزی و کاغذ pH", 6, "روی ظرف هر اکسید بزن",
                      "hold Experiment/Na2OBowl 0.1\n"
                      "hold Experiment/MgOBowl 0.1\n"
                      "wait 6\n"
                      "drag Experiment/Rack/PhStrip Experiment/Na2OBeaker/PhZone 3\n"
                      "wait 1.5\n"
                      "drag Experiment/Rack/PhStrip Experiment/MgOBeaker/PhZone 3\n"
                      "wait 1.5\n");
}

TEST_F(SchoolExperimentSessionTest, TheEngineCycleIsPausedSpedUpAndSteppedThroughItsFourStrokes) {
    Publish("EngineCycle");
    std::string script = OpenFromRoadMapBy("فیزیک", "موتور چهارزمانه", ToTheEndOfPhysics()) +
                         "expect گام\n"
                         "tap Canvas/PlayPauseButton\n"
                         "wait 0.5\n"
                         "tap Canvas/PlayPauseButton\n"
                         "tap Canvas/SpeedButton\n"
                         "tap Canvas/SpeedButton\n"
                         "wait 3\n";
    // Each step slows into its stroke's end and pauses there with the stroke's title; a press
    // before the pause would only select step mode.
    for (const char* stroke : {"مکش", "تراکم", "احتراق", "تخلیه"})
        script += std::string("tap Canvas/StepButton\nwait 7\nexpect مرحله‌ی ") + stroke + "\n";
    script += "expect مأموریت در حالت سه بعدی انجام شد\n";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/storage/addressables/EngineCycle.bundle").size(), 1u);
}

// The heat scenes share one bundle and sit under physics on the road map; each opens from its
// card on a fresh install and runs its quest to the mission panel.
class HeatSessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& title, const std::string& shown,
                           const std::vector<Push>& scrollBy, const std::string& steps) {
        SchoolExperimentSessionTest::RunToMissionPanel("Heat", OpenFromRoadMapBy("فیزیک", title, scrollBy),
                                                       shown, steps);
    }
};

TEST_F(HeatSessionTest, ThePiecesHeatedForTheCountdownAreSetOnTheWax) {
    RunToMissionPanel("ظرفیت گرمایی", "گرم کردن فلزها", ToTheHeatCards(),
                      "tap Canvas/PlayButton\n"
                      "expect 00:19\n"
                      // The countdown waited out, the pieces come up hot and the holder can be taken.
                      "wait 24\n"
                      "drag Experiment/Handle Experiment/SnapZone\n");
}

TEST_F(HeatSessionTest, TheInkAndTheFlameOnEitherSideTurnTheLiquid) {
    RunToMissionPanel("همرفت", "چکاندن جوهر", ToTheHeatCards(),
                      "tap Canvas/InkButton\n"
                      "tap Canvas/FireButton\n"
                      "wait 5.1\n"
                      "tap Canvas/SideToggle\n"
                      "wait 30\n");
}

TEST_F(HeatSessionTest, TheHeatedRodMeltsTheParaffinAndTheMatchFalls) {
    RunToMissionPanel("رسانش", "روشن کردن شعله",
                      {{"قانون‌های گازها"}, {"توان"}, {"ظرفیت گرمایی", 250}},
                      "tap Canvas/HeatButton\n");
}

TEST_F(HeatSessionTest, IceIsDroppedIntoTheWaterOfEachCase) {
    std::string steps;
    for (int i = 1; i <= 4; ++i) {
        // The water and ice reach their final values 12 s after the drop.
        steps += "tap Canvas/Case" + std::to_string(i) +
                 "\nwait 0.2\ndrag Experiment/Ice Experiment/WaterZone\nwait 12.5\n";
    }
    RunToMissionPanel("تعادل گرمایی", "آب ۴۰ درجه، یخ ۱۰- درجه",
                      {{"قانون‌های گازها"}, {"توان"}, {"ظرفیت گرمایی", 500}}, steps);
}

// The four optics scenes share one bundle, listed near the end of physics; each is opened from its
// card and its sliders set as a student sets them, to the mission panel.
class OpticsSessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& title, const std::vector<int>& pushes, const std::string& shown,
                           const std::string& steps) {
        SchoolExperimentSessionTest::RunToMissionPanel("Optics", OpenFromLessonStrip("فیزیک", title, pushes),
                                                       shown, steps);
    }
};

TEST_F(OpticsSessionTest, ThePrismsLaserIsMovedAndTiltedPastTheMiddleOfBothSliders) {
    RunToMissionPanel("منشور و شکست نور", kToTheBalanceCards,
                      "لیزر را جابه‌جا کن و بچرخان",
                      "slide Canvas/MoveSliderControl/MoveSlider 0.8\n"
                      "slide Canvas/TiltSliderControl/TiltSlider 0.7\n");
}

TEST_F(OpticsSessionTest, TheMirrorsScreenIsSlidToTheSharpImageOfTheCandle) {
    // The candle at 1.5 from the mirror (its slider spans 0.3 to 2), the screen at 0.75 (0.3 to 1.5).
    RunToMissionPanel("تصویر در آینه‌ی کاو", kToTheEndOfPhysics,
                      "تصویر واضح شعله را روی پرده بینداز",
                      "slide Canvas/CandleSliderControl/CandleSlider 0.70588\n"
                      "slide Canvas/ScreenSliderControl/ScreenSlider 0.375\n"
                      "wait 2.1\n");
}

TEST_F(OpticsSessionTest, ThePaperIsSlidToTheMirrorsFocus) {
    RunToMissionPanel("کانون آینه‌ی کاو", kToTheEndOfPhysics, "کاغذ را در کانون آینه بگذار",
                      "slide Canvas/PaperSliderControl/PaperSlider 0.4\nwait 2.1\n");
}

TEST_F(OpticsSessionTest, TheLensIsLoweredUntilThePaperSmokes) {
    RunToMissionPanel("ذره‌بین و نور خورشید", kToTheEndOfPhysics,
                      "نور خورشید را روی کاغذ در یک نقطه جمع کن",
                      "slide Canvas/LensSliderControl/LensSlider 0.25\nwait 2.1\n");
}

TEST_F(SchoolExperimentSessionTest, ThePolarMoleculesAreRunThroughEachKindWithTheVoltageRaised) {
    Publish("PolarMolecules");
    const std::string script =
        // The last physics card, below the rest of the strip.
        OpenFromLessonStrip("فیزیک", "مولکول‌های قطبی در میدان الکتریکی",
                            kToTheEndOfPhysics) +
        R"(expect یک مولکول را انتخاب کن
tap Canvas/WaterButton
slide Canvas/VoltageControl/VoltageSlider 0.5
wait 1.2
tap Canvas/HydrogenChlorideButton
slide Canvas/VoltageControl/VoltageSlider 0.8
wait 1
tap Canvas/MethaneButton
slide Canvas/VoltageControl/VoltageSlider 0.2
wait 1
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    auto* box = engine::UiDriver::Find("Experiment/Molecules");
    ASSERT_NE(box, nullptr);
    const auto* polar = box->GetComponent<electricity_optics::PolarSystem_Instanced>();
    for (const auto& kind : polar->moleculeTypes) EXPECT_TRUE(kind.questIsDone) << kind.name;
    EXPECT_EQ(engine::UiDriver::GetText("Experiment/VoltageLabel"), "20");
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/storage/addressables/PolarMolecules.bundle").size(), 1u);
}

// The body scenes share one bundle under biology, after the membrane cards; the cards past the
// first are reached by pushing the membrane card up, less far for the first of them.
class BodySessionTest : public SchoolExperimentSessionTest {
  protected:
    // `pushBy` pixels of a push on the membrane card, 0 for none.
    void RunToMissionPanel(const std::string& title, int pushBy, const std::string& shown,
                           const std::string& steps) {
        const std::vector<Push> scrollBy =
            pushBy > 0 ? std::vector<Push>{{"عبور ذره‌ها از غشا", pushBy}}
                       : std::vector<Push>{};
        SchoolExperimentSessionTest::RunToMissionPanel(
            "Anatomy", OpenFromRoadMapBy("زیست‌شناسی", title, scrollBy), shown, steps);
    }
};

TEST_F(BodySessionTest, EveryLayerOfTheBodyIsShownAndTheSkinLast) {
    RunToMissionPanel("لایه‌های بدن انسان", 0, "ماهیچه‌ها را ببین",
                      "tap Canvas/MusclesButton\n"
                      "tap Canvas/VeinsButton\n"
                      "tap Canvas/GutsButton\n"
                      "tap Canvas/BrainButton\n"
                      "tap Canvas/BonesButton\n"
                      // The skin's objective becomes current a moment after the last layer's.
                      "wait 0.2\n"
                      "tap Canvas/SkinButton\n");
}

TEST_F(BodySessionTest, TheEyeIsOpenedItsPartsNamedAndClosed) {
    RunToMissionPanel("ساختار چشم", 450, "باز و بسته کردن چشم",
                      "tap Canvas/EyeButton\n"
                      "wait 5.1\n"
                      "toggle Canvas/FlagsToggle on\n"
                      "expect شبکیه\n"
                      "wait 0.5\n"
                      "tap Canvas/EyeButton\n");
}

TEST_F(BodySessionTest, TheHandleIsDraggedDownAndTheDiaphragmFlattens) {
    RunToMissionPanel("دیافراگم و دم", 900, "دستگیره‌ی کنار سینه را پایین بکش",
                      // The loading dialog is still sliding away when the scene's hint shows.
                      "wait 1\n"
                      "drag Experiment/Chest/Rail/Handle 0 -600\n"
                      "wait 5.2\n");
}

TEST_F(BodySessionTest, TheSliderBendsTheArm) {
    RunToMissionPanel("ماهیچه‌های بازو", 900, "خم کردن آرنج",
                      "slide Canvas/ArmSliderControl/ArmSlider 0.8\n");
}

// The microscope benches share one bundle under biology, below the body cards; each slide is carried
// slowly onto the stage, so that it stays over the stage the second the stage takes to fill.
class MicroscopeSessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& title, const std::vector<Push>& scrollBy,
                           const std::string& shown, const std::vector<std::string>& slides) {
        std::string steps = "wait 1\n";
        for (const std::string& slide : slides)
            steps += "drag Experiment/" + slide + " Experiment/Microscope/Stage 8\nwait 0.5\n";
        SchoolExperimentSessionTest::RunToMissionPanel(
            "MicroscopeSlides", OpenFromRoadMapBy("زیست‌شناسی", title, scrollBy), shown, steps);
    }
};

TEST_F(MicroscopeSessionTest, BothMossSlidesArePlaced) {
    RunToMissionPanel("خزه زیر میکروسکوپ", {{"عبور ذره‌ها از غشا"}},
                      "تیغه را روی صفحه‌ی میکروسکوپ بگذار",
                      {"Moss1Slide", "Moss2Slide"});
}

TEST_F(MicroscopeSessionTest, EachWaterSampleIsPlaced) {
    RunToMissionPanel("آغازیان در آب", {{"عبور ذره‌ها از غشا"}, {"دیافراگم و دم", 450}},
                      "هر تیغه را روی صفحه‌ی میکروسکوپ بگذار",
                      {"PondSlide", "RiverSlide", "VaseSlide"});
}

TEST_F(MicroscopeSessionTest, TheMouldAndYeastSlideIsPlaced) {
    RunToMissionPanel("کپک و مخمر", {{"عبور ذره‌ها از غشا"}, {"دیافراگم و دم"}},
                      "تیغه را روی صفحه‌ی میکروسکوپ بگذار", {"MoldSlide"});
}

// The showcase models share one bundle, the last cards under biology.
class ShowcaseSessionTest : public SchoolExperimentSessionTest {
  protected:
    void RunToMissionPanel(const std::string& title, const std::string& shown, const std::string& steps) {
        SchoolExperimentSessionTest::RunToMissionPanel(
            "ShowcaseModels", OpenFromRoadMapBy("زیست‌شناسی", title, ToTheShowcaseCards()), shown,
            steps);
    }
    static std::vector<Push> ToTheShowcaseCards() {
        return {{"عبور ذره‌ها از غشا"}, {"دیافراگم و دم"}, {"کپک و مخمر"}};
    }
    // The frog's labels shown and the two that report tapped.
    static constexpr const char* kNameTheFrogsParts =
        "toggle Canvas/FlagsToggle on\n"
        "expect پای عقب\n"
        "wait 1.5\n"
        "tap Canvas/Flags/EyeFlag\n"
        "tap Canvas/Flags/HindLegFlag\n";
};

TEST_F(ShowcaseSessionTest, TheFrogsPartsAreNamedInTheThreeDView) {
    RunToMissionPanel("قورباغه", "نام بخش‌ها", kNameTheFrogsParts);
}

// A device that lets the app use its camera: the frog is moved onto its marker from the scene's view
// buttons, and starts when the marker comes into view.
TEST_F(ShowcaseSessionTest, TheFrogIsShownOnItsMarker) {
    engine::Permissions::SetGranted(engine::Permissions::Camera, true);
    Publish("ShowcaseModels");
    const std::string script = OpenFromRoadMapBy("زیست‌شناسی", "قورباغه", ToTheShowcaseCards()) +
                               "expect نام بخش‌ها\n"
                               "tap Canvas/ViewMode/ARButton\n"
                               "tap Canvas/ViewMode/ARPanel/MarkerButton\n"
                               "tap Canvas/ViewMode/ChangeModePanel/YesButton\n"
                               "wait 2\n"
                               "ar show Frog\n"
                               "wait 0.5\n" +
                               std::string(kNameTheFrogsParts) +
                               "expect مأموریت در حالت واقعیت افزوده انجام شد\n";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str() << err.str();
    auto* frog = engine::UiDriver::Find("ARContent/MarkerAnchor/Experiment/Frog");
    ASSERT_NE(frog, nullptr);
    EXPECT_TRUE(frog->GetComponent<engine::Animator>()->GetBool("isActive"));
}

TEST_F(ShowcaseSessionTest, TheSpaceTelescopeIsOpenedAndClosed) {
    RunToMissionPanel("تلسکوپ فضایی", "باز کردن",
                      "tap Canvas/OpenButton\n"
                      "wait 1.2\n"
                      "tap Canvas/CloseButton\n");
}

TEST_F(ShowcaseSessionTest, EveryBodyOfTheSolarSystemIsTapped) {
    std::string steps = "wait 1\n";
    for (const char* body : {"Sun", "Mercury", "Venus", "Earth", "Moon", "Mars", "Jupiter", "Saturn",
                             "Uranus", "Neptune", "Pluto"})
        steps += std::string("hold Experiment/Planets/") + body + " 0.05\n";
    RunToMissionPanel("منظومه‌ی خورشیدی", "روی هر سیاره بزن", steps + "expect پلوتو\n");
}

}  // namespace
}  // namespace lab
