// The sample experiment both editions list: three buttons done in order fill its checklist, and the
// mission-complete panel leads back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "app/app_variant.h"
#include "engine/core/scene.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab {
namespace {

class SampleLabSceneTest : public testing::ExperimentSceneTest {
  protected:
    static constexpr const char* kHud = "ExperimentHud/";
};

TEST_F(SampleLabSceneTest, ThreeTapsInOrderCompleteTheQuestAndItsPanelLeadsToTheMenu) {
    engine::SceneManager::RegisterScene(framework::ExperimentMenu::kDefaultScene, [](engine::Scene&) {});
    Open(kSampleExperimentKey);
    EXPECT_EQ(engine::UiDriver::GetText(std::string(kHud) + "ChecklistPanel/Panel/Row0/Title"),
              "جسم را وزن کن");
    EXPECT_EQ(engine::UiDriver::GetText(std::string(kHud) + "ChecklistPanel/Panel/Row2/Title"),
              "چگالی را حساب کن");

    // The quest is ordered: the last step first counts for nothing.
    Tap("محاسبه‌ی چگالی");
    Advance(0.2);
    EXPECT_EQ(DoneObjectives(), 0);

    Tap("وزن کردن");
    Advance(0.2);
    EXPECT_EQ(DoneObjectives(), 1);
    Tap("اندازه‌گیری حجم");
    Advance(0.2);
    Tap("محاسبه‌ی چگالی");
    Advance(0.2);
    EXPECT_EQ(DoneObjectives(), 3);
    EXPECT_TRUE(quest->isCompleted);

    ASSERT_TRUE(RunUntil([] { return Shown("مأموریت انجام شد"); })) << engine::UiDriver::Snapshot();
    Tap("بازگشت به منو");
    ASSERT_TRUE(RunUntil(
        [] { return engine::SceneManager::activeSceneName() == framework::ExperimentMenu::kDefaultScene; }));
}

}  // namespace
}  // namespace lab
