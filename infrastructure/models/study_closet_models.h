// Wire model of one study-closet item as the screens see it and as it is kept offline.
//
// It lives below the client layer because the data store's field `OfflineStudyClosetItems` names
// it and the store is built before any client service. Members with a wire name are written under
// it; the others under their member names as declared. `sceneName` has no wire form at all: it is
// neither written nor read, so an item restored from the offline copy has none.
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

struct StudyClosetItemModel {
    std::string Id;
    std::string Name;
    std::string ImageUrl;
    std::string Description;
    // Price in coins.
    int Cost = 0;
    // Categories of the item.
    std::vector<std::string> Filter;
    std::vector<std::string> Images;
    // True while the student has not redeemed the item.
    bool IsLock = false;
    // HTML colour texts of the category and its background.
    std::string PrimaryColor;
    std::string SecondaryColor;
    // "experiment" or "video" for the screens.
    std::string type;
    std::string video;
    std::string brief;
    bool isRedeemed = false;
    // Key of the item's downloadable experiment scene.
    std::string sceneName;

    static void Describe(engine::Fields<StudyClosetItemModel>& f) {
        f.Field("id", &StudyClosetItemModel::Id);
        f.Field("name", &StudyClosetItemModel::Name);
        f.Field("image", &StudyClosetItemModel::ImageUrl);
        f.Field("description", &StudyClosetItemModel::Description);
        f.Field("cost", &StudyClosetItemModel::Cost);
        f.Field("filter", &StudyClosetItemModel::Filter);
        f.Field("images", &StudyClosetItemModel::Images);
        f.Field("isLock", &StudyClosetItemModel::IsLock);
        f.Field("PrimaryColor", &StudyClosetItemModel::PrimaryColor);
        f.Field("SecondaryColor", &StudyClosetItemModel::SecondaryColor);
        f.Field("type", &StudyClosetItemModel::type);
        f.Field("video", &StudyClosetItemModel::video);
        f.Field("brief", &StudyClosetItemModel::brief);
        f.Field("isRedeemed", &StudyClosetItemModel::isRedeemed);
    }
};

}  // namespace lab
