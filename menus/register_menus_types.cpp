/*
 * Enters the menu classes into the engine's type registry, one call for each class, pairing the
 * C++ type with a name written out as a string. A type written without a namespace goes under its
 * bare name; one in a nested namespace goes under its full path, with dots in place of the double
 * colons. The calls use no result of one another and keep no state outside the registry, so the
 * groups follow the screens for the reader's sake.
 */
#include "menus/register_menus_types.h"

#include "engine/serial/type_registry.h"
#include "menus/achievements/achievement_category_presenter.h"
#include "menus/achievements/achievement_page.h"
#include "menus/achievements/achievement_row_presenter.h"
#include "menus/achievements/popup_achieve_achievement.h"
#include "menus/achievements/popup_show_achievement.h"
#include "menus/achievements/single_achievement_presenter.h"
#include "menus/achievements/single_record_presenter.h"
#include "menus/choose_experiment/category_button.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/coin_wallet/popup_shop.h"
#include "menus/consumer_home/experiment_info_page.h"
#include "menus/consumer_home/experiments_page.h"
#include "menus/experiment_panel/experiment_detail_presenter.h"
#include "menus/experiment_panel/experiment_presenter.h"
#include "menus/experiment_panel/popup_open_quest_detail.h"
#include "menus/feedback/feedback_popups.h"
#include "menus/feedback/popup_submit_comment.h"
#include "menus/lab_report/lab_report_popups.h"
#include "menus/leader_board/leader_board_item_presenter.h"
#include "menus/leader_board/leader_board_page.h"
#include "menus/leader_board/popup_player_statistic.h"
#include "menus/level/popup_user_level.h"
#include "menus/navigation/page_navigation_controller.h"
#include "menus/navigation/singel_page_controller.h"
#include "menus/profile/profile_popups.h"
#include "menus/quest/quest_choice_presenter.h"
#include "menus/quest/quest_experiment_presenter.h"
#include "menus/quest/quest_popups.h"
#include "menus/report_card/karname_page.h"
#include "menus/report_card/karname_presenters.h"
#include "menus/reviews/popup_review.h"
#include "menus/reviews/popup_submit_review.h"
#include "menus/school_home/experiment_info_page.h"
#include "menus/school_home/experiments_page.h"
#include "menus/status_bar/meta_hud_presenter.h"
#include "menus/study_closet/category_presenter.h"
#include "menus/study_closet/study_closet_page.h"
#include "menus/study_closet/study_closet_popups.h"
#include "menus/study_closet/study_closet_presenter.h"
#include "menus/worlds/world_presenter.h"

namespace lab {

// The names are literals and do not follow the types. Renaming a class leaves its old name
// registered here, and changing a literal changes what a lookup by name has to ask for. No string
// occurs twice in the list, and a new entry has to keep it so.
void RegisterMenusTypes(engine::TypeRegistry& registry) {
    // The pager and its pages.
    registry.RegisterComponent<SingelPageController>("SingelPageController");
    registry.RegisterComponent<NavigationItems>("NavigationItems");
    registry.RegisterComponent<PageNavigationController>("PageNavigationController");
    registry.RegisterComponent<ChooseExperimentChecker>("ChooseExperimentChecker");
    // Spelled as the class is, like SingelPageController above; correcting one side alone would
    // make the name and the type differ.
    registry.RegisterComponent<CommingSoon>("CommingSoon");
    // The list holds two classes called SingleExperimentPresenter, this one and the one under B2C.
    // Both go by their full path, so the bare name belongs to neither.
    registry.RegisterComponent<meta::ChooseExperiment::SingleExperimentPresenter>(
        "meta.ChooseExperiment.SingleExperimentPresenter");

    // The status bar.
    registry.RegisterComponent<MetaHudPresenter>("MetaHudPresenter");

    // The feedback popups.
    registry.RegisterComponent<Popup_Feedbacks>("Popup_Feedbacks");
    // The parts of a popup have calls of their own; registering Popup_Feedbacks enters that one
    // type and nothing it contains.
    registry.RegisterComponent<FeedBackCategoryPresenter>("FeedBackCategoryPresenter");
    registry.RegisterComponent<SingleFeedBackPresenter>("SingleFeedBackPresenter");
    // Not to be confused with Popup_SubmitReview among the review popups, which is a separate
    // class from a separate header.
    registry.RegisterComponent<Popup_SubmitComment>("Popup_SubmitComment");

    // The profile popup and its companions.
    registry.RegisterComponent<Popup_UserProfile>("Popup_UserProfile");
    registry.RegisterComponent<Popup_UserAvatarSelection>("Popup_UserAvatarSelection");
    registry.RegisterComponent<Popup_ChangeDegree>("Popup_ChangeDegree");
    registry.RegisterComponent<AvatarSelectionPresenter>("AvatarSelectionPresenter");
    registry.RegisterComponent<SingleSmallNotificationPresenter>("SingleSmallNotificationPresenter");
    registry.RegisterComponent<ProfileInfoPresenter>("ProfileInfoPresenter");

    // The school home page and its road map.
    registry.RegisterComponent<ExperimentInfoPage>("ExperimentInfoPage");
    // The bare names ExperimentInfoPage and ExperimentsPage stand for the school classes. The
    // consumer home has classes with the same short names in the same registry, and without their
    // B2C prefix two types would claim one name.
    registry.RegisterComponent<ExperimentsPage>("ExperimentsPage");
    // No other CategoryButton is in the list, yet it has the full path: the prefix follows from
    // the namespace, not from a clash.
    registry.RegisterComponent<meta::ChooseExperiment::CategoryButton>(
        "meta.ChooseExperiment.CategoryButton");

    // The consumer home page, its list and cards, and the worlds panel.
    registry.RegisterComponent<B2C::Navigation::Page::ExperimentInfoPage>(
        "B2C.Navigation.Page.ExperimentInfoPage");
    // The two consumer pages come from different namespaces, Navigation::Page for the info page
    // and Meta::ExperimentPage for this one, so their names share no more than "B2C".
    registry.RegisterComponent<B2C::Meta::ExperimentPage::ExperimentsPage>(
        "B2C.Meta.ExperimentPage.ExperimentsPage");
    // "Meta" has a capital here and "meta.ChooseExperiment" does not. They are two namespaces, and
    // each string keeps the case of its own.
    registry.RegisterComponent<B2C::Meta::ExperimentPage::SingleExperimentPresenter>(
        "B2C.Meta.ExperimentPage.SingleExperimentPresenter");
    // The world types sit among the consumer entries but are written without B2C, so they have
    // bare names.
    registry.RegisterComponent<WorldHeader>("WorldHeader");
    registry.RegisterComponent<WorldPresenter>("WorldPresenter");
    registry.RegisterComponent<WorldItem>("WorldItem");

    // The experiment detail panel.
    registry.RegisterComponent<ExperimentPresenter>("ExperimentPresenter");
    registry.RegisterComponent<ExperimentDetailPresenter>("ExperimentDetailPresenter");
    registry.RegisterComponent<ExperimentMediaManager>("ExperimentMediaManager");
    // A general word used as a bare name, which takes it for the whole registry and not just for
    // this panel. Another ImagePresenter would need a path of its own.
    registry.RegisterComponent<ImagePresenter>("ImagePresenter");
    registry.RegisterComponent<PageNumberPresenter>("PageNumberPresenter");
    // This and the next type begin with Quest but are grouped with the detail panel; the test
    // screen's own types follow below.
    registry.RegisterComponent<QuestLevelButtonPresenter>("QuestLevelButtonPresenter");
    registry.RegisterComponent<QuestLevelSelectionPresenter>("QuestLevelSelectionPresenter");
    registry.RegisterComponent<ExperimentPreviewPresenter>("ExperimentPreviewPresenter");
    registry.RegisterComponent<Popup_OpenQuestDetail>("Popup_OpenQuestDetail");

    // The test screen.
    registry.RegisterComponent<QuestExperimentPresenter>("QuestExperimentPresenter");
    // The test screen refers to this type through questPresenter, and this type refers to
    // QuestChoicePresenter through its list of choices, so the three entries belong together.
    registry.RegisterComponent<SingleQuestPresenter>("SingleQuestPresenter");
    registry.RegisterComponent<QuestChoicePresenter>("QuestChoicePresenter");
    // This call gives the popup its name; its fields are named in its own Describe function. The
    // same holds for the two popups after it.
    registry.RegisterComponent<Popup_QuestResult>("Popup_QuestResult");
    registry.RegisterComponent<Popup_ExitExam>("Popup_ExitExam");
    registry.RegisterComponent<Popup_FinishMission>("Popup_FinishMission");

    // The lab report.
    registry.RegisterComponent<Popup_SendReportInfo>("Popup_SendReportInfo");
    registry.RegisterComponent<Popup_SendReport>("Popup_SendReport");
    registry.RegisterComponent<ReportInputPresenter>("ReportInputPresenter");
    registry.RegisterComponent<Popup_FinishReportSuccessfully>("Popup_FinishReportSuccessfully");
    registry.RegisterComponent<Popup_ShowReportResult>("Popup_ShowReportResult");
    registry.RegisterComponent<ViewReportDataPresenter>("ViewReportDataPresenter");

    // Achievements: the category bar, badge rows and tiles, record tiles, both pages, the detail
    // and award popups.
    registry.RegisterComponent<AchievementCategoryPresenter>("AchievementCategoryPresenter");
    registry.RegisterComponent<AchievementRowPresenter>("AchievementRowPresenter");
    registry.RegisterComponent<SingleAchievementPresenter>("SingleAchievementPresenter");
    registry.RegisterComponent<SingleRecordPresenter>("SingleRecordPresenter");
    registry.RegisterComponent<Achievement>("Achievement");
    // The second class called Achievement. The entry above has the bare name, so this one depends
    // on its path to stay distinct.
    registry.RegisterComponent<B2C::Navigation::Page::Achievement>("B2C.Navigation.Page.Achievement");
    registry.RegisterComponent<Popup_ShowAchievement>("Popup_ShowAchievement");
    registry.RegisterComponent<Popup_AchieveAchievement>("Popup_AchieveAchievement");

    // The review popups.
    registry.RegisterComponent<Popup_Review>("Popup_Review");
    registry.RegisterComponent<ReviewItemContent>("ReviewItemContent");
    registry.RegisterComponent<ReviewCategory>("ReviewCategory");
    // The spelling differs from ReviewCategory just above, so a search for that name does not find
    // this entry.
    registry.RegisterComponent<ReviewCategotyItem>("ReviewCategotyItem");
    registry.RegisterComponent<Popup_SubmitReview>("Popup_SubmitReview");
    registry.RegisterComponent<Popup_ReviewReward>("Popup_ReviewReward");

    // The report card.
    registry.RegisterComponent<KarnamePage>("KarnamePage");
    registry.RegisterComponent<KarnameCategoryPresenter>("KarnameCategoryPresenter");
    // Spelled Karanme in the class and in the string, unlike its neighbours, so a search for
    // Karname passes over it.
    registry.RegisterComponent<SingleKaranmePresenter>("SingleKaranmePresenter");
    registry.RegisterComponent<KarnameExperimentStatePresenter>("KarnameExperimentStatePresenter");
    registry.RegisterComponent<KarnameMoreInfoPresenter>("KarnameMoreInfoPresenter");

    // The coin wallet and the level popup.
    registry.RegisterComponent<Popup_Shop>("Popup_Shop");
    registry.RegisterComponent<ShopSubjectItemPresenter>("ShopSubjectItemPresenter");
    registry.RegisterComponent<Popup_UserLevel>("Popup_UserLevel");
    registry.RegisterComponent<LessonAchievementPresenter>("LessonAchievementPresenter");

    // The leader board and the player statistics.
    registry.RegisterComponent<LeaderBoardPage>("LeaderBoardPage");
    registry.RegisterComponent<LeaderBoardItemPresenter>("LeaderBoardItemPresenter");
    registry.RegisterComponent<LeaderBoardNearPlayerPresenter>("LeaderBoardNearPlayerPresenter");
    registry.RegisterComponent<Popup_PlayerStatistic>("Popup_PlayerStatistic");
    registry.RegisterComponent<LessonStatisticItemPresenter>("LessonStatisticItemPresenter");
    // A class of the leader board group, distinct from SingleAchievementPresenter and
    // LessonAchievementPresenter above.
    registry.RegisterComponent<AchievementItemPresenter>("AchievementItemPresenter");
    // The one entry that goes through RegisterModel; every other type here is registered as a
    // component.
    registry.RegisterModel<LessonStatisticColor>("LessonStatisticColor");

    // The study closet: its page, category bar, grid, tiles, message panel and buy popups.
    registry.RegisterComponent<StudyClosetPage>("StudyClosetPage");
    // The bare name belongs to the study closet, while the category classes of the feedback,
    // achievement and report card groups carry their group in the name.
    registry.RegisterComponent<CategoryPresenter>("CategoryPresenter");
    registry.RegisterComponent<StudyClosetPresenter>("StudyClosetPresenter");
    registry.RegisterComponent<StudyClosetItemPresenter>("StudyClosetItemPresenter");
    registry.RegisterComponent<StudyClosetErrorPresenter>("StudyClosetErrorPresenter");
    registry.RegisterComponent<Popup_BuyStudyClosetItem>("Popup_BuyStudyClosetItem");
    registry.RegisterComponent<Popup_CanNotBuyStudyClosetItem>("Popup_CanNotBuyStudyClosetItem");
}

}  // namespace lab
