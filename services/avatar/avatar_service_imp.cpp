/*
 * Fetches the avatar list, keeps it, searches it by id and posts a chosen avatar. Lookups by id go
 * through the same kept list and fetch it when it is empty. A counter raised at each store
 * clearing lets a fetch that was waiting see that its answer has become outdated.
 */
#include "services/avatar/avatar_service_imp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/http_status.h"
#include "services/avatar/avatar_messages.h"
#include "services/client_support/service_alive.h"

namespace lab {

AvatarServiceImp::AvatarServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                   std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {
    if (!_dataManager) return;
    // Called synchronously by the store while this object lives; the destructor unsubscribes.
    _storeClearedToken = _dataManager->SubscribeStoreCleared([this] {
        // Counted even when the list is empty, because a fetch may be under way.
        ++_storeClearings;
        // Emptied in place, not replaced: callers that still hold the list from GetAllAvatars see
        // it become empty too.
        avatarsCache->clear();
    });
}

AvatarServiceImp::~AvatarServiceImp() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_storeClearedToken);
}

engine::Task<std::shared_ptr<std::vector<AvatarModel>>> AvatarServiceImp::GetAllAvatars(std::string gender) {
    // Taken before the wait, since the service may be gone afterwards.
    auto self = engine::WeakSelf(this);
    if (!avatarsCache->empty()) co_return avatarsCache;
    if (!_httpRequestHandler) throw std::logic_error("AvatarService has no IHttpRequestHandler");

    // If this reads 0 and a logout raises the counter to 1 during the wait, the answer is not
    // kept, and the caller gets the list as it then stands.
    const std::uint64_t clearings = _storeClearings;
    auto request = std::make_shared<GetAllAvatarRequest>(gender);
    const std::string url = request->Url;
    auto response = co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
    if (!response) throw std::runtime_error("no answer to GET " + url);
    // The status is not tested; an error body that is an object instead of a list fails here,
    // before the kept list is touched.
    auto avatars = response->ParseData<std::vector<GetAllAvatarResponse>>();
    // From here on members are reached through `me`, which keeps the service alive to the end of
    // the call.
    auto me = Alive(self);
    // Calls that overlapped share the first list that came; a list asked for before a logout
    // belongs to the user who left.
    if (me->avatarsCache->empty() && clearings == me->_storeClearings) {
        for (const GetAllAvatarResponse& avatar : *avatars)
            me->avatarsCache->push_back({avatar.Id, avatar.ImageUrl});
    }
    co_return me->avatarsCache;
}

engine::Task<std::optional<AvatarModel>> AvatarServiceImp::GetCurrentAvatar(std::string gender,
                                                                            std::string id) {
    // This copy of the pointer keeps the list alive during the search, and no member is used after
    // the wait.
    std::shared_ptr<std::vector<AvatarModel>> avatars = avatarsCache;
    if (avatars->empty()) avatars = co_await GetAllAvatars(gender);
    auto found = std::find_if(avatars->begin(), avatars->end(),
                              [&](const AvatarModel& avatar) { return avatar.id == id; });
    if (found == avatars->end()) co_return std::nullopt;
    // Returns a copy, so a later clearing of the list does not affect it.
    co_return *found;
}

engine::Task<> AvatarServiceImp::SetCurrentAvatar(AvatarModel avatar) {
    // The coroutine's own reference keeps the handler alive if the service is dropped during the
    // wait.
    auto httpRequestHandler = _httpRequestHandler;
    try {
        // Thrown inside the try on purpose of the catch below: a missing handler ends as a
        // warning, like a lost save.
        if (!httpRequestHandler) throw std::logic_error("AvatarService has no IHttpRequestHandler");
        auto request = std::make_shared<SetAvatarRequest>(SetAvatarRequestBody{avatar.id});
        auto response = co_await httpRequestHandler->SendRequest<HttpResponse>(request);
        if (!response) {
            engine::Log::Warning("avatar " + avatar.id + " not saved: no answer");
        } else if (!response->IsSuccess()) {
            engine::Log::Warning("avatar " + avatar.id +
                                 " not saved: " + engine::HttpStatusName(response->StatusCode));
        }
    } catch (const std::exception& error) {
        engine::Log::Warning("avatar " + avatar.id + " not saved: " + error.what());
    }
}

}  // namespace lab
