// Popup_PlayerStatistic: another player's card from a leader-board row: name, school, city, score,
// level, avatar, gems per lesson in the lesson's colour and the badges earned. Whatever model it is
// given it shows; a model without texts, lists or avatar is an empty card.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/math/color.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"
#include "services/leader_board/leader_board_service.h"

namespace lab {

// One lesson's colour, set in the lesson row's template.
struct LessonStatisticColor {
    int id = 0;
    engine::Color color;

    static void Describe(engine::Fields<LessonStatisticColor>& f);
};

class LessonStatisticItemPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> lessonNameText;
    engine::Ref<engine::Text> gemAmountText;
    engine::Ref<engine::Image> backGroundImage;
    int lessonId = 0;
    std::vector<LessonStatisticColor> colors;

    void Setup(int id, const std::string& lessonName, int gemAmount);
    // A lesson without a colour entry keeps the template's colours.
    void SetColor(int id);

    static void Describe(engine::Fields<LessonStatisticItemPresenter>& f);
};

class AchievementItemPresenter : public BasePresenter {
  public:
    engine::Ref<engine::RawImage> achievementImage;

    engine::Task<> Setup(std::string imageUrl);

    static void Describe(engine::Fields<AchievementItemPresenter>& f);
};

class Popup_PlayerStatistic : public BasePopup {
  public:
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> school;
    engine::Ref<engine::Text> city;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> level;
    // The lesson row and badge templates.
    std::shared_ptr<engine::Template> LessonStatisticItem;
    std::shared_ptr<engine::Template> AchievementItem;
    engine::Ref<engine::Transform> lessonParent;
    engine::Ref<engine::Transform> achievementParent;
    engine::Ref<engine::RawImage> avatar;

    UserStatisticModel _statisticModel;

    void Setup(UserStatisticModel statisticModel);
    engine::Task<> SetAvatar();
    void SetStaticText();
    void SetLessonData();
    void SetAchievementData();

    static void Describe(engine::Fields<Popup_PlayerStatistic>& f);
};

}  // namespace lab
