// The avatar client over the HTTP pipeline.
//
// Rules it keeps:
// - The first list that holds any avatar is kept for the rest of the process and answers every
//   later call, whatever the gender asked; an empty answer keeps nothing, so the next call asks
//   again.
// - Clearing the data store (logout) drops the kept list, so the next user's gender is asked for.
// - Saving a choice never fails the caller: a lost save is logged as a warning.
// - Build it with std::make_shared. A call whose service is dropped while it waits ends canceled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/avatar/avatar_service.h"

namespace lab {

class AvatarServiceImp : public AvatarService, public std::enable_shared_from_this<AvatarServiceImp> {
  public:
    AvatarServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                     std::shared_ptr<IDataManager> dataManager);
    ~AvatarServiceImp() override;
    AvatarServiceImp(const AvatarServiceImp&) = delete;
    AvatarServiceImp& operator=(const AvatarServiceImp&) = delete;

    engine::Task<std::shared_ptr<std::vector<AvatarModel>>> GetAllAvatars(std::string gender) override;
    engine::Task<std::optional<AvatarModel>> GetCurrentAvatar(std::string gender, std::string id) override;
    engine::Task<> SetCurrentAvatar(AvatarModel avatar) override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    // Held as every client holds it; only its clearing is watched.
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<std::vector<AvatarModel>> avatarsCache = std::make_shared<std::vector<AvatarModel>>();
    std::uint64_t _storeClearings = 0;
    int _storeClearedToken = 0;
};

}  // namespace lab
