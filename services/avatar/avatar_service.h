// The avatars a student may choose, the current one by id, and saving a new choice. Both
// variants install it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct AvatarModel {
    std::string id;
    // The picture's address.
    std::string url;
};

class AvatarService : public Service {
  public:
    // The avatar list, fetched once per process whatever the gender ("male" or "female"); the
    // service's own list object. Fails when the list had to be fetched and could not be read.
    virtual engine::Task<std::shared_ptr<std::vector<AvatarModel>>> GetAllAvatars(std::string gender) = 0;
    // The avatar of that id, or none.
    virtual engine::Task<std::optional<AvatarModel>> GetCurrentAvatar(std::string gender, std::string id) = 0;
    // Saves the choice; completes whatever the server answers.
    virtual engine::Task<> SetCurrentAvatar(AvatarModel avatar) = 0;
};

}  // namespace lab
