// An older experiment catalogue kept in the asset format: no code reads it, but documents made
// for it still load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/serial/data_asset.h"
#include "infrastructure/config/lesson_container.h"

namespace lab {

// Held by value in ExperimentsContainer, so a container has exactly one, with index 0 and an empty
// text until something is loaded.
struct EducationalBackground {
    int index = 0;
    std::string backgroundText;

    // The quoted names are the ones used in stored documents. A member can be renamed freely, but
    // changing its quoted name cuts it off from existing documents.
    static void Describe(engine::Fields<EducationalBackground>& f) {
        f.Field("index", &EducationalBackground::index);
        f.Field("backgroundText", &EducationalBackground::backgroundText);
    }
};

// The numbers and flags have initialisers, so a default-made entry holds 0 and false, not
// indeterminate values.
struct ExperimentInfo {
    std::string Id;
    std::string title;
    std::string shortDescription;
    std::string description;
    std::string sceneName;
    std::string videoUrl;
    // Null until an image is assigned, so it has to be tested before use.
    std::shared_ptr<engine::Sprite> exprimentImage;
    std::string lesson;
    int time = 0;
    int coin = 0;
    bool canDownload = false;
    int greenCounter = 0;

    static void Describe(engine::Fields<ExperimentInfo>& f) {
        f.Field("Id", &ExperimentInfo::Id);
        f.Field("title", &ExperimentInfo::title);
        f.Field("shortDescription", &ExperimentInfo::shortDescription);
        f.Field("description", &ExperimentInfo::description);
        f.Field("sceneName", &ExperimentInfo::sceneName);
        f.Field("videoUrl", &ExperimentInfo::videoUrl);
        // This exact spelling is the stored name and has to stay for existing documents to fill
        // the image.
        f.Field("exprimentImage", &ExperimentInfo::exprimentImage);
        f.Field("lesson", &ExperimentInfo::lesson);
        f.Field("time", &ExperimentInfo::time);
        f.Field("coin", &ExperimentInfo::coin);
        f.Field("canDownload", &ExperimentInfo::canDownload);
        f.Field("greenCounter", &ExperimentInfo::greenCounter);
    }
};

class ExperimentsContainer : public engine::DataAsset {
  public:
    std::vector<ExperimentInfo> info;
    // An entry's lesson is plain text, and nothing here ties it to an element of this list.
    std::vector<LessonData> lessons;
    EducationalBackground Background;

    static void Describe(engine::Fields<ExperimentsContainer>& f) {
        f.Field("info", &ExperimentsContainer::info);
        f.Field("lessons", &ExperimentsContainer::lessons);
        f.Field("Background", &ExperimentsContainer::Background);
    }
};

class AllExperimentContainer : public engine::DataAsset {
  public:
    // The containers are assets of their own, held by shared pointer, unlike the entries inside
    // them, which are values. An element can therefore be shared between lists, or be null.
    std::vector<std::shared_ptr<ExperimentsContainer>> Containers;

    static void Describe(engine::Fields<AllExperimentContainer>& f) {
        f.Field("Containers", &AllExperimentContainer::Containers);
    }
};

}  // namespace lab
