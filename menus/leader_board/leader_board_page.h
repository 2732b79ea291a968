// The leader board (page 1 of the menu pager) of both menu scenes. A class drop-down picks a course
// or all courses, a type drop-down the scope: overall ("کلی"), the student's city ("شهر") or one of
// the student's schools by name. The list shows every row while the student is among the first
// eight or has no rank in the answer; otherwise the first six rows and the near-me strip with the
// student's own row. Every showing rebuilds the filters and the list; only a drop-down change puts
// up a loading overlay, taken away half a second after the next answer. No answer or an empty
// list shows the retry panel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "menus/navigation/singel_page_controller.h"
#include "services/leader_board/leader_board_filter_service.h"
#include "services/leader_board/leader_board_service.h"

namespace lab {

class LeaderBoardPage : public SingelPageController {
  public:
    static constexpr const char* kOverall = "کلی";
    static constexpr const char* kCity = "شهر";
    static constexpr float kLoadingLimitSeconds = 10.0f;
    static constexpr float kLoadingCloseSeconds = 0.5f;
    // While the student is within this many first rows, the whole list shows.
    static constexpr int kTopRowsForWholeList = 8;
    static constexpr std::size_t kRowsAboveStrip = 6;

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<engine::Dropdown> classFilterDropdown;
    engine::Ref<engine::Dropdown> typeFilterDropdown;
    std::shared_ptr<engine::Template> leaderBoardItemPresenterTemplate;
    engine::Ref<engine::Transform> leaderBoardItemsContainer;
    engine::Ref<engine::GameObject> tryToGetLeaderBoard;
    engine::Ref<engine::Button> tryToGetLeaderBoardButton;
    std::shared_ptr<engine::Template> nearPlayerPresenterTemplate;

    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<LeaderBoardFilterService> _leaderBoardFilterService;
    std::shared_ptr<LeaderBoardService> _leaderBoardService;
    std::vector<ClassLeaderBoardFilterModel> _classFilters;
    std::vector<LeaderBoardTypeFilterModel> _typeFilters;
    std::vector<LeaderBoardModel> _leaderBoard;
    engine::Ref<Popup_LoadingPopup> _loadingPopup;
    std::string _userId;
    std::vector<Schools> _schoolsList;

    // Starts the showing; the page turns active once its list is asked for.
    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    engine::Task<> Show();
    void SetupClassFilterDropdown();
    void SetupTypeFilterDropdown();
    void OndDropDownItemChange(int index);
    void OpenLoading();
    void CLoseLoading();
    engine::Routine StartCLoseLoading();
    engine::Task<> CreateLeaderBoardItems();
    void ResetLeaderBoard();
    void DestroyleaderboardItem();
    void GenereateLeaderBoardItem(const std::vector<LeaderBoardModel>& leaderBoard);
    void GenerateFirstSideLeaderBoard();
    void GenerateNearMeLeaderBoard(const std::vector<LeaderBoardModel>& nearestPlayerList);
    void ShowMoreLeaderBoard();
    std::string GetCourseIdFromDropdown() const;
    std::string GetSchoolId() const;
    std::string GetCity() const;
    bool DidUserSelectedSpecificFilter(const std::string& filter) const;

    void OnDestroy() override;

    static void Describe(engine::Fields<LeaderBoardPage>& f);

  private:
    void ShowList(bool shown);
    static std::string SelectedText(const engine::Dropdown* dropdown);

    engine::DelegateToken _onClassChange{};
    engine::DelegateToken _onTypeChange{};
    engine::DelegateToken _onRetry{};
};

}  // namespace lab
