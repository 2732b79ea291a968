/*
 * Keeps the study closet in memory: it fetches the catalogue of a grade, lists it by category and
 * redeems items for coins. Every fetch goes through SendRequestToGetItems, which numbers the
 * refreshes so that a late answer can't overwrite a newer one. When the data store is cleared, the
 * kept items and filters are emptied and the refreshes under way lose their right to be kept.
 * Coroutines that need the service after a wait hold a weak reference and go through Alive before
 * they touch its members again.
 */
#include "services/study_closet/study_closet_service_imp.h"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/client_support/connection_dialog.h"
#include "services/client_support/service_alive.h"
#include "services/study_closet/study_closet_messages.h"

namespace lab {
namespace {

using fetch_items::FetchStudyClosetItemHttpResponse;

// Takes the reply by value so that its strings can be moved out. The one category becomes a
// one-element Filter, so a fetched item always has a first entry to group by, and a redeemed item
// is one that is not locked.
StudyClosetItemModel ToItem(FetchStudyClosetItemHttpResponse reply) {
    StudyClosetItemModel item;
    item.Id = std::move(reply.Id);
    item.Name = std::move(reply.Title);
    item.ImageUrl = std::move(reply.ThumbnailUrl);
    item.Description = std::move(reply.Description);
    item.Cost = reply.CoinCost;
    item.Filter = {std::move(reply.Category)};
    item.Images = std::move(reply.Images);
    item.IsLock = !reply.IsRedeemed;
    item.type = std::move(reply.Type);
    item.video = std::move(reply.VideoUrl);
    item.brief = std::move(reply.Brief);
    item.sceneName = std::move(reply.ExperimentUniqeName);
    return item;
}

bool HasFilter(const StudyClosetItemModel& item, const std::string& filterId) {
    return std::find(item.Filter.begin(), item.Filter.end(), filterId) != item.Filter.end();
}

// Text that doesn't parse gives a default Color instead of an error, so one bad value can't stop
// the filter list from being built.
engine::Color ParseColor(const std::string& htmlColor) {
    return engine::ColorUtility::TryParseHtmlString(htmlColor).value_or(engine::Color());
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

StudyClosetServiceImp::StudyClosetServiceImp(std::shared_ptr<IDataManager> dataManager,
                                             std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _dataManager(std::move(dataManager)), _httpRequestHandler(std::move(httpRequestHandler)) {
    if (_dataManager) {
        // Starting from the stored catalogue gives offline calls something to list before the
        // first refresh.
        _items = _dataManager->GetValue<OfflineStudyClosetItems>().Value;
        // Called synchronously by the store while this object lives; the destructor unsubscribes.
        _storeClearedToken = _dataManager->SubscribeStoreCleared([this] { OnStoreCleared(); });
    }
    // The other methods dereference _items without a check, so it must not be null from here on.
    if (!_items) _items = std::make_shared<std::vector<StudyClosetItemModel>>();
}

// The callback captures a plain this; left subscribed, the next clearing of the store would call
// into a destroyed object.
StudyClosetServiceImp::~StudyClosetServiceImp() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_storeClearedToken);
}

// Matches the whole name exactly. The two tenth-grade names share the number 10, and a name
// outside the table gives 0.
int StudyClosetServiceImp::GetGradeNumber(std::string_view grade) {
    static constexpr std::array<std::pair<std::string_view, int>, 13> kGrades = {{
        {"اول", 1},
        {"دوم", 2},
        {"سوم", 3},
        {"چهارم", 4},
        {"پنجم", 5},
        {"ششم", 6},
        {"هفتم", 7},
        {"هشتم", 8},
        {"نهم", 9},
        {"دهم ریاضی", 10},
        {"دهم تجربی", 10},
        {"یازدهم", 11},
        {"دوازدهم", 12},
    }};
    for (const auto& [name, number] : kGrades) {
        if (name == grade) return number;
    }
    return 0;
}

int StudyClosetServiceImp::StoredGradeNumber() {
    if (!_dataManager) return 0;
    return GetGradeNumber(_dataManager->GetValue<Degree>().Text());
}

void StudyClosetServiceImp::OnStoreCleared() {
    // BuyItem compares this count before and after its wait to learn whether the store was cleared
    // in between.
    ++_storeClearings;
    // Every refresh still on its way belongs to the user who just left.
    _refreshKept = _refreshesStarted;
    // Emptied in place, not replaced, because GetAllItems hands out this very vector.
    _items->clear();
    _filters.clear();
}

// Replaces the kept catalogue with that of one grade. A missing answer or an error status throws,
// and the kept items stay as they were, since the new list is built apart and moved in last.
engine::Task<> StudyClosetServiceImp::SendRequestToGetItems(int degree) {
    auto self = engine::WeakSelf(this);
    // Taken before the wait, so the numbers follow the order of sending and not the order of the
    // answers.
    const std::uint64_t refresh = ++_refreshesStarted;
    const std::string url = "/achievement?grade=" + std::to_string(degree);
    if (!_httpRequestHandler) throw std::logic_error("StudyClosetService has no IHttpRequestHandler");
    auto request = std::make_shared<fetch_items::FetchStudyClosetItemHttpRequest>(url);
    std::shared_ptr<HttpResponse> response = co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
    if (!response) throw std::runtime_error("no answer to GET " + url);
    if (!response->IsSuccess()) {
        throw std::runtime_error("GET " + url + " answered status " + std::to_string(response->StatusCode));
    }
    auto replies = response->ParseData<std::vector<FetchStudyClosetItemHttpResponse>>();
    std::vector<StudyClosetItemModel> items;
    items.reserve(replies->size());
    for (FetchStudyClosetItemHttpResponse& reply : *replies) items.push_back(ToItem(std::move(reply)));
    auto me = Alive(self);
    // Say refreshes 1 and 2 are under way and 2 answers first: _refreshKept becomes 2, and when 1
    // arrives, 1 <= 2 drops it. A store clearing at that point also sets it to 2, which drops
    // both, while refresh 3 is kept.
    if (refresh <= me->_refreshKept) co_return;
    me->_refreshKept = refresh;
    *me->_items = std::move(items);
}

// For a refresh that nobody waits for: its failure ends here as a warning, because no caller is
// left to catch it.
engine::Task<> StudyClosetServiceImp::RefreshInBackground(int degree) {
    try {
        co_await SendRequestToGetItems(degree);
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("study closet refresh failed: ") + error.what());
    }
}

// Returns copies in catalogue order, so a caller's list doesn't change with the next refresh.
std::vector<StudyClosetItemModel> StudyClosetServiceImp::ItemsOf(
    const StudyClosetFilterModel& filterModel) const {
    std::vector<StudyClosetItemModel> items;
    for (const StudyClosetItemModel& item : *_items) {
        if (HasFilter(item, filterModel.Id)) items.push_back(item);
    }
    return items;
}

// Shared body of both listing calls. While connected, a failed refresh throws to the caller and
// doesn't fall back on the kept items; offline, those are listed without waiting for the dialog.
engine::Task<std::vector<StudyClosetItemModel>> StudyClosetServiceImp::ListItems(
    StudyClosetFilterModel filterModel, std::string degree, bool refreshAlways) {
    auto self = engine::WeakSelf(this);
    if (refreshAlways || _items->empty()) {
        if (NetworkConnectionUtility::IsConnectedToInternet()) {
            co_await SendRequestToGetItems(GetGradeNumber(degree));
        } else {
            // The callback can run after this call has returned, so it copies the arguments and
            // holds the service weakly. It repeats the whole call, but Forget drops the list: what
            // remains is the refreshed catalogue.
            OpenConnectionDialog([self, filterModel, degree, refreshAlways] {
                if (auto service = self.Lock())
                    service->ListItems(filterModel, degree, refreshAlways).Forget();
            });
        }
    }
    auto me = Alive(self);
    std::vector<StudyClosetItemModel> items = me->ItemsOf(filterModel);
    engine::Log::Info("item in study closet = " + std::to_string(me->_items->size()));
    engine::Log::Info("item in study closet Filter = " + std::to_string(items.size()));
    co_return items;
}

engine::Task<std::vector<StudyClosetItemModel>> StudyClosetServiceImp::GetStudyClosetItems(
    StudyClosetFilterModel filterModel, std::string degree) {
    return ListItems(std::move(filterModel), std::move(degree), true);
}

engine::Task<std::vector<StudyClosetItemModel>> StudyClosetServiceImp::GetStudyClosetItemsWithoutRefresh(
    StudyClosetFilterModel filterModel, std::string degree) {
    return ListItems(std::move(filterModel), std::move(degree), false);
}

// Makes no connection check of its own, so a request without an answer throws instead of opening
// this service's dialog. The result is shared: later refreshes and store clearings show through
// it.
engine::Task<std::shared_ptr<std::vector<StudyClosetItemModel>>> StudyClosetServiceImp::GetAllItems(
    std::string degree) {
    auto self = engine::WeakSelf(this);
    co_await SendRequestToGetItems(GetGradeNumber(degree));
    co_return Alive(self)->_items;
}

engine::Task<std::vector<StudyClosetFilterModel>> StudyClosetServiceImp::GetStudyClosetFilters() {
    auto self = engine::WeakSelf(this);
    if (!NetworkConnectionUtility::IsConnectedToInternet()) co_return _filters;
    co_await SendRequestToGetItems(StoredGradeNumber());
    auto me = Alive(self);

    // Groups in the catalogue order of their first items; an item restored without a category
    // belongs to none.
    std::vector<std::vector<const StudyClosetItemModel*>> groups;
    // The groups point into the kept vector. That holds because nothing from here to the end
    // suspends or changes it.
    for (const StudyClosetItemModel& item : *me->_items) {
        if (item.Filter.empty()) continue;
        // Comparing with the group's first member is enough, since a group takes in only items
        // with the same first filter entry.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& members) {
            return members.front()->Filter.front() == item.Filter.front();
        });
        if (group == groups.end()) {
            groups.push_back({&item});
        } else {
            group->push_back(&item);
        }
    }
    // Stable, so groups of equal size keep the catalogue order: A with 3 items, B with 1 and C
    // with 1 come out as B, C, A.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() < b.size(); });

    std::vector<StudyClosetFilterModel> filters;
    filters.reserve(groups.size());
    for (const auto& members : groups) {
        const StudyClosetItemModel& first = *members.front();
        const std::string& category = first.Filter.front();
        // The category serves as both id and label, and the id is what ItemsOf later compares. The
        // colours are those of the group's first item.
        filters.push_back(
            {category, category, ParseColor(first.PrimaryColor), ParseColor(first.SecondaryColor)});
    }
    // Kept for the offline case, which returns this list without a request.
    me->_filters = filters;
    co_return filters;
}

bool StudyClosetServiceImp::CanBuyStudyClosetItem(const StudyClosetItemModel& item) {
    if (!_dataManager) return false;
    // Widened to long long so that the subtraction doesn't overflow an int. An equal balance is
    // enough: 20 coins cover an item that costs 20.
    const long long coins = _dataManager->GetValue<CoinAmount>().Value;
    return coins - static_cast<long long>(item.Cost) >= 0;
}

// Goes by the lock of the kept item with the same Id, not by that of the argument, which may be a
// copy from before a refresh.
bool StudyClosetServiceImp::HasItem(const StudyClosetItemModel& item) {
    auto kept = std::find_if(_items->begin(), _items->end(),
                             [&](const StudyClosetItemModel& candidate) { return candidate.Id == item.Id; });
    return kept != _items->end() && !kept->IsLock;
}

// False means that the coins don't cover the item or that the server answered with neither 201 nor
// 409. No answer at all throws, since the redeem may or may not have happened.
engine::Task<bool> StudyClosetServiceImp::BuyItem(StudyClosetItemModel item) {
    auto self = engine::WeakSelf(this);
    if (!CanBuyStudyClosetItem(item)) co_return false;
    if (!_httpRequestHandler) throw std::logic_error("StudyClosetService has no IHttpRequestHandler");

    const std::uint64_t clearings = _storeClearings;
    std::shared_ptr<IDataManager> dataManager = _dataManager;
    auto request = std::make_shared<redeem::RedeemItemRequest>(redeem::RedeemItemRequestBody{item.Id});
    std::shared_ptr<HttpResponse> response = co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
    if (!response)
        throw std::runtime_error(std::string("no answer to POST ") + redeem::RedeemItemRequest::kPath);
    // 409: redeemed before, which leaves the item the student's all the same.
    if (response->StatusCode != 201 && response->StatusCode != 409) co_return false;

    std::vector<AwardedBadge> badges;
    // A blank body isn't valid JSON, so it is taken as a redeem without badges and not parsed.
    if (!IsBlank(response->RawResponse)) {
        auto reply = response->ParseData<redeem::RedeemItemResponse>();
        if (reply->AwardedBadges) badges = std::move(*reply->AwardedBadges);
    }
    // The store was cleared during the wait. The redeem itself stands, hence true, but its badges
    // and item id belong to the user who left and must not be written for the next one.
    if (clearings != Alive(self)->_storeClearings) co_return true;

    // Built apart from the co_await: GCC 12 destroys a lambda's captures twice inside one.
    std::function<void()> storeRedeem = [dataManager, badges, id = item.Id] {
        dataManager->SetValue<AwardedBadgeData>(std::make_shared<std::vector<AwardedBadge>>(badges));
        std::shared_ptr<std::vector<std::string>> bought = dataManager->GetValue<BoughtGanjeItems>().Value;
        if (!bought) bought = std::make_shared<std::vector<std::string>>();
        // After a 409 the id may be in the list already; it is stored once.
        if (std::find(bought->begin(), bought->end(), id) != bought->end()) return;
        bought->push_back(id);
        dataManager->SetValue<BoughtGanjeItems>(bought);
    };
    // Awaited, so the purchase is in the store before the caller sees true. The queued function
    // has its own reference to the store and doesn't need the service.
    co_await engine::Dispatcher::Main().Enqueue(std::move(storeRedeem));
    auto me = Alive(self);
    // Not awaited: the purchase counts even if this refresh fails. Until its answer arrives the
    // kept item is still locked, and HasItem says false for it.
    me->RefreshInBackground(me->StoredGradeNumber()).Forget();
    co_return true;
}

}  // namespace lab
