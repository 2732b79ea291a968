// Popup_UserLevel: the student's level and progress from the statistics the status bar fetched
// last: the level number, the level's name, the points missing to the next level and one bar per
// school subject (diamonds earned against those the subject offers). Its two links leave for the
// report card and the leader board. Opened without statistics it keeps its template texts and
// shows no bar; the links still work.
#pragma once

#include <optional>
#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/delegate.h"
#include "engine/core/task.h"
#include "engine/math/color.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"
#include "services/karname/karname_service.h"

namespace lab {

// One subject bar.
class LessonAchievementPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> subjectText;
    engine::Ref<engine::Slider> lessonSlider;
    engine::Ref<engine::Text> achievementText;
    engine::Ref<engine::Image> achievementBackGround;
    engine::Ref<engine::Image> achievementStroke;
    engine::Ref<engine::Image> achievementSlider;

    // The bar's share of `allLesson`, held to 0..1; nothing earned or nothing to earn is 0.
    static float Fraction(float completeLesson, float allLesson);
    void Setup(const std::string& subject, float completeLesson, float allLesson, engine::Color primaryColor,
               engine::Color secondaryColor);

    static void Describe(engine::Fields<LessonAchievementPresenter>& f);
};

class Popup_UserLevel : public BasePopup {
  public:
    static constexpr const char* kScoresFormat = "مجموع امتیازات : {0}";
    static constexpr const char* kReminderFormat = "{0} امتیاز تا سطح {1} فاصله داری :)";

    engine::Ref<engine::RawImage> levelImage;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> scoresText;
    engine::Ref<engine::Text> currentLevelNameText;
    engine::Ref<engine::Text> reminderText;
    // The bar template and the bars' parent.
    std::shared_ptr<engine::Template> achievementPresenter;
    engine::Ref<engine::Transform> achievementParent;
    engine::Ref<engine::Button> showRecordsButton;
    engine::Ref<engine::Button> showScoresButton;

    std::optional<UserStatModel> _userStatModel;

    void Setup(std::optional<UserStatModel> statModel);
    void OpenRecordsPopup();
    void OpenScoresPopup();
    engine::Task<> DownloadLevelImage(std::string url);
    void FetchStatData();
    void SetUserLevel();
    void GenerateAchievements();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_UserLevel>& f);

  private:
    engine::DelegateToken _onRecords{};
    engine::DelegateToken _onScores{};
};

}  // namespace lab
