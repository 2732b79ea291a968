/*
 * Runs the leader board as two chained asynchronous steps. Show looks up the services, awaits the
 * class filters, wires the listeners and fills the drop-downs; it then starts
 * CreateLeaderBoardItems, which a drop-down change or a retry starts again alone. That second step
 * turns the shown texts into a request, keeps the answer in _leaderBoard and builds the rows from
 * it. Either coroutine can outlive the page, so each locks a weak reference after its await and
 * continues only through that.
 */
#include "menus/leader_board/leader_board_page.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/leader_board/leader_board_item_presenter.h"

namespace lab {

// The showing runs on by itself: this returns without waiting for the filters, and LoadPage may
// run before they arrive.
void LeaderBoardPage::PreLoadPage() {
    Show().Forget();
}

void LeaderBoardPage::LoadPage() {
    // Show activates the page too, but only after the filters have come. Doing it here makes the
    // page visible meanwhile.
    gameObject().SetActive(true);
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(true);
}

void LeaderBoardPage::PreExitPage() {
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(false);
}

// The options are dropped with the page; the next Show fills them again from freshly fetched
// filters.
void LeaderBoardPage::ExitPage() {
    if (auto* dropdown = classFilterDropdown.Get()) dropdown->ClearOptions();
    if (auto* dropdown = typeFilterDropdown.Get()) dropdown->ClearOptions();
    gameObject().SetActive(false);
}

engine::Task<> LeaderBoardPage::Show() {
    auto self = engine::WeakSelf(this);
    _dataManager = ServiceLocator::FindService<IDataManager>();
    _userId = _dataManager ? _dataManager->GetValue<UserId>().Text() : "";
    _leaderBoardFilterService = ServiceLocator::FindService<LeaderBoardFilterService>();
    _leaderBoardService = ServiceLocator::FindService<LeaderBoardService>();
    // A local copy keeps the service alive across the await, even if the page and its member are
    // destroyed meanwhile.
    std::shared_ptr<LeaderBoardFilterService> filters = _leaderBoardFilterService;
    if (!filters) co_return;

    std::vector<ClassLeaderBoardFilterModel> classes;
    try {
        auto fetch = filters->GetClassesFilters();
        classes = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the leader board has no class filters: ") + error.what());
        // Without class filters the showing ends here, before listeners, drop-downs or list are
        // touched.
        co_return;
    }
    // The page may have been destroyed during the await, so from here on members are reached
    // through the locked pointer and not through this.
    LeaderBoardPage* me = self.Lock();
    if (!me) co_return;
    me->_classFilters = std::move(classes);

    // The assignment replaces the whole list, so the schools appended by an earlier showing do not
    // pile up.
    me->_typeFilters = filters->GetTypesFilters();
    me->_schoolsList.clear();
    if (me->_dataManager)
        if (const auto profile = me->_dataManager->GetValue<OfflineUserInfo>().Value)
            me->_schoolsList = profile->Schools;
    // The school's name is both the option's text and the key by which GetSchoolId later finds the
    // id.
    for (const Schools& school : me->_schoolsList) me->_typeFilters.emplace_back(school.Name);
    engine::Log::Info("SchoolsList Count: " + std::to_string(me->_schoolsList.size()));
    engine::Log::Info("_typeFilters Count: " + std::to_string(me->_typeFilters.size()));

    // Taken off before they go on again, so a page shown again still answers a change once.
    if (auto* dropdown = me->classFilterDropdown.Get()) {
        dropdown->onValueChanged.RemoveListener(me->_onClassChange);
        me->_onClassChange =
            dropdown->onValueChanged.AddListener(me, &LeaderBoardPage::OndDropDownItemChange);
    }
    if (auto* dropdown = me->typeFilterDropdown.Get()) {
        dropdown->onValueChanged.RemoveListener(me->_onTypeChange);
        me->_onTypeChange = dropdown->onValueChanged.AddListener(me, &LeaderBoardPage::OndDropDownItemChange);
    }
    if (auto* button = me->tryToGetLeaderBoardButton.Get()) {
        button->onClick.RemoveListener(me->_onRetry);
        me->_onRetry = button->onClick.AddListener(me, &LeaderBoardPage::ResetLeaderBoard);
    }

    // Needed here although ExitPage clears as well: the page can be shown twice without an exit
    // between, and the options would then appear twice.
    if (auto* dropdown = me->classFilterDropdown.Get()) dropdown->ClearOptions();
    if (auto* dropdown = me->typeFilterDropdown.Get()) dropdown->ClearOptions();
    me->SetupClassFilterDropdown();
    me->SetupTypeFilterDropdown();
    engine::Log::Info("page setup");
    // Has to follow the two setups, because the request is made from the texts that the drop-downs
    // show.
    me->CreateLeaderBoardItems().Forget();
    me->gameObject().SetActive(true);
}

void LeaderBoardPage::SetupClassFilterDropdown() {
    auto* dropdown = classFilterDropdown.Get();
    if (!dropdown) return;
    std::vector<std::string> names;
    for (const ClassLeaderBoardFilterModel& filter : _classFilters) names.push_back(filter.Name);
    dropdown->AddOptions(names);
    // The listener is already attached at this point. Selecting the first option silently keeps
    // the filling from counting as a change, which would put up the overlay and send a second
    // request.
    dropdown->SetValueWithoutNotify(0);
}

// The options keep the order of _typeFilters: the service's types first, then the student's
// schools. The first one is selected without a notification, as for the classes.
void LeaderBoardPage::SetupTypeFilterDropdown() {
    auto* dropdown = typeFilterDropdown.Get();
    if (!dropdown) return;
    std::vector<std::string> names;
    for (const LeaderBoardTypeFilterModel& filter : _typeFilters) names.push_back(filter.Name);
    dropdown->AddOptions(names);
    dropdown->SetValueWithoutNotify(0);
}

// Serves both drop-downs and ignores the index, since the request reads both shown texts anyway.
// Changes in quick succession share the overlay that is already up.
void LeaderBoardPage::OndDropDownItemChange(int) {
    if (!_loadingPopup.IsAlive()) OpenLoading();
    CreateLeaderBoardItems().Forget();
}

void LeaderBoardPage::OpenLoading() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    auto* loading = popups->OpenPopup<Popup_LoadingPopup>(true);
    loading->Setup(nullptr, kLoadingLimitSeconds);
    // Kept as a Ref because the popup can close by its own limit; the Ref then reports it gone,
    // and the next change opens a new one.
    _loadingPopup = loading;
}

// Harmless when no overlay is open, as after a plain showing or a retry.
void LeaderBoardPage::CLoseLoading() {
    if (auto* loading = _loadingPopup.Get()) loading->ClosePopup();
    _loadingPopup = nullptr;
}

// Closes the overlay that the page holds when the wait ends, not the one that was there when the
// wait began.
engine::Routine LeaderBoardPage::StartCLoseLoading() {
    co_await engine::WaitForSeconds{kLoadingCloseSeconds};
    CLoseLoading();
}

std::string LeaderBoardPage::SelectedText(const engine::Dropdown* dropdown) {
    return dropdown ? dropdown->shownText() : std::string();
}

// Finds the course by the shown name; the first match wins. A text without a match gives an empty
// id, which leaves the course out of the request.
std::string LeaderBoardPage::GetCourseIdFromDropdown() const {
    const std::string selected = SelectedText(classFilterDropdown.Get());
    auto found =
        std::find_if(_classFilters.begin(), _classFilters.end(),
                     [&](const ClassLeaderBoardFilterModel& filter) { return filter.Name == selected; });
    return found == _classFilters.end() ? std::string() : found->Id;
}

// Only the student's own schools are searched. Another type's text gives an empty id, and the list
// is then not narrowed by school.
std::string LeaderBoardPage::GetSchoolId() const {
    const std::string selected = SelectedText(typeFilterDropdown.Get());
    auto found = std::find_if(_schoolsList.begin(), _schoolsList.end(),
                              [&](const Schools& school) { return school.Name == selected; });
    return found == _schoolsList.end() ? std::string() : found->Id;
}

// Gives an empty city when the data manager or the stored profile is missing.
std::string LeaderBoardPage::GetCity() const {
    if (!_dataManager) return "";
    const auto profile = _dataManager->GetValue<OfflineUserInfo>().Value;
    return profile ? profile->city : "";
}

bool LeaderBoardPage::DidUserSelectedSpecificFilter(const std::string& filter) const {
    return SelectedText(typeFilterDropdown.Get()) == filter;
}

// Fetches the list for the current choice and shows it. The drop-downs are read before the await,
// so the request carries the choice made at the time of the call.
engine::Task<> LeaderBoardPage::CreateLeaderBoardItems() {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<LeaderBoardService> service = _leaderBoardService;
    if (!service) co_return;
    const std::string courseId = GetCourseIdFromDropdown();
    engine::Log::Info("Course ID " + courseId);
    std::string schoolId;
    std::string city;
    // At most one of city and school is filled. Overall leaves both empty, "شهر" fills the city,
    // and any other text is looked up as a school name.
    if (!DidUserSelectedSpecificFilter(kOverall)) {
        if (DidUserSelectedSpecificFilter(kCity))
            city = GetCity();
        else
            schoolId = GetSchoolId();
    }

    std::optional<std::vector<LeaderBoardModel>> answer;
    try {
        auto fetch = service->GetLeaderBoard(courseId, schoolId, city);
        answer = co_await fetch;
    } catch (const std::exception& error) {
        // The overlay of a change goes by its own time limit.
        engine::Log::Warning(std::string("the leader board could not be fetched: ") + error.what());
        co_return;
    }
    LeaderBoardPage* me = self.Lock();
    if (!me) co_return;
    // A missing answer becomes an empty list, so both cases lead to the retry panel.
    me->_leaderBoard = answer.value_or(std::vector<LeaderBoardModel>());
    const bool rows = !me->_leaderBoard.empty();
    // Rows built before stay in the hidden list.
    if (rows) me->GenerateFirstSideLeaderBoard();
    me->ShowList(rows);
    // The delayed closing needs an active object to run on. If the page was left while the request
    // was out, the overlay is closed at once instead.
    if (me->gameObject().activeInHierarchy())
        me->StartRoutine(me->StartCLoseLoading());
    else
        me->CLoseLoading();
}

// Exactly one of the two is visible: the list or the retry panel.
void LeaderBoardPage::ShowList(bool shown) {
    if (auto* list = leaderBoardItemsContainer.Get()) list->gameObject().SetActive(shown);
    if (auto* retry = tryToGetLeaderBoard.Get()) retry->SetActive(!shown);
}

// Answers the retry button. The hidden list can still hold rows of an earlier answer, so they are
// destroyed as the list comes back; the player sees an empty list until the answer arrives.
void LeaderBoardPage::ResetLeaderBoard() {
    ShowList(true);
    DestroyleaderboardItem();
    CreateLeaderBoardItems().Forget();
}

void LeaderBoardPage::DestroyleaderboardItem() {
    engine::Transform* container = leaderBoardItemsContainer.Get();
    if (!container) return;
    // Destroy only queues the object, so the child count and the indices stay valid during the
    // loop.
    for (int i = 0; i < container->childCount(); ++i)
        engine::Object::Destroy(container->GetChild(i)->gameObject());
}

void LeaderBoardPage::GenereateLeaderBoardItem(const std::vector<LeaderBoardModel>& leaderBoard) {
    DestroyleaderboardItem();
    engine::Transform* container = leaderBoardItemsContainer.Get();
    if (!container || !leaderBoardItemPresenterTemplate) return;
    for (const LeaderBoardModel& model : leaderBoard)
        if (auto* row = leaderBoardItemPresenterTemplate->Instantiate(container)
                            .GetComponent<LeaderBoardItemPresenter>())
            row->Setup(model.Name, model.Rank, model.Score, model.PassExperiment, model.Id,
                       model.UserId == _userId);
}

// Chooses between the whole list and the short list with the strip. A student missing from the
// list has index -1; the near-me list then decides, and only an empty one leads to the whole list.
void LeaderBoardPage::GenerateFirstSideLeaderBoard() {
    auto mine = std::find_if(_leaderBoard.begin(), _leaderBoard.end(),
                             [&](const LeaderBoardModel& model) { return model.UserId == _userId; });
    const int index = mine == _leaderBoard.end() ? -1 : static_cast<int>(mine - _leaderBoard.begin());
    const std::vector<LeaderBoardModel> nearest =
        _leaderBoardService ? _leaderBoardService->GetPlayerNearMe() : std::vector<LeaderBoardModel>();
    engine::Log::Info("userIndex :" + std::to_string(index));
    engine::Log::Info("nearesetPlayerList :" + std::to_string(nearest.size()));
    // The index is the place in the answer counted from 0: the eighth student has index 7 and sees
    // the whole list, the ninth has index 8 and gets the strip.
    if ((index >= 0 && index < kTopRowsForWholeList) || nearest.empty()) {
        GenereateLeaderBoardItem(_leaderBoard);
        return;
    }
    // The answer can be shorter than six rows. With four players and the student ranked 20th, all
    // four are shown above the strip.
    const std::size_t shown = std::min(kRowsAboveStrip, _leaderBoard.size());
    GenereateLeaderBoardItem(
        std::vector<LeaderBoardModel>(_leaderBoard.begin(), _leaderBoard.begin() + shown));
    // Must come after the rows, because building them first destroys everything in the container,
    // the strip included.
    GenerateNearMeLeaderBoard(nearest);
}

void LeaderBoardPage::GenerateNearMeLeaderBoard(const std::vector<LeaderBoardModel>& nearestPlayerList) {
    engine::Transform* container = leaderBoardItemsContainer.Get();
    if (!container || !nearPlayerPresenterTemplate) return;
    auto* strip =
        nearPlayerPresenterTemplate->Instantiate(container).GetComponent<LeaderBoardNearPlayerPresenter>();
    if (!strip) return;
    // The strip keeps this callback, so it holds a Ref to the page and does nothing once the page
    // is gone.
    strip->Setup(nearestPlayerList, [page = engine::Ref(this)] {
        if (auto* me = page.Get()) me->ShowMoreLeaderBoard();
    });
}

// Rebuilds from the answer already held, without a new request. The rebuild also removes the strip
// whose button was pressed.
void LeaderBoardPage::ShowMoreLeaderBoard() {
    GenereateLeaderBoardItem(_leaderBoard);
}

// The widgets may outlive the page, so the listeners that point to it are taken off.
void LeaderBoardPage::OnDestroy() {
    if (auto* dropdown = classFilterDropdown.Get()) dropdown->onValueChanged.RemoveListener(_onClassChange);
    if (auto* dropdown = typeFilterDropdown.Get()) dropdown->onValueChanged.RemoveListener(_onTypeChange);
    if (auto* button = tryToGetLeaderBoardButton.Get()) button->onClick.RemoveListener(_onRetry);
}

void LeaderBoardPage::Describe(engine::Fields<LeaderBoardPage>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &LeaderBoardPage::buttonSelectedImage);
    f.Field("classFilterDropdown", &LeaderBoardPage::classFilterDropdown);
    f.Field("typeFilterDropdown", &LeaderBoardPage::typeFilterDropdown);
    f.Field("leaderBoardItemPresenterTemplate", &LeaderBoardPage::leaderBoardItemPresenterTemplate);
    f.Field("leaderBoardItemsContainer", &LeaderBoardPage::leaderBoardItemsContainer);
    f.Field("tryToGetLeaderBoard", &LeaderBoardPage::tryToGetLeaderBoard);
    f.Field("tryToGetLeaderBoardButton", &LeaderBoardPage::tryToGetLeaderBoardButton);
    f.Field("nearPlayerPresenterTemplate", &LeaderBoardPage::nearPlayerPresenterTemplate);
}

}  // namespace lab
