// The tutorial videos, by name: the tutorial panel picks one and hands its URL to the player.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct Videos {
    std::string Name;
    std::string Url;

    static void Describe(engine::Fields<Videos>& f) {
        f.Field("name", &Videos::Name);
        f.Field("url", &Videos::Url);
    }
};

// The configuration entry "video".
struct TutorialVideoModel {
    std::vector<lab::Videos> Videos;

    static void Describe(engine::Fields<TutorialVideoModel>& f) {
        f.Field("videos", &TutorialVideoModel::Videos);
    }
};

class TutorialVideoService : public Service {
  public:
    // Fails when the entry is missing or not of its shape.
    virtual engine::Task<TutorialVideoModel> GetTutorialVideo() = 0;
};

}  // namespace lab
