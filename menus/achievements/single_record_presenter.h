// SingleRecordPresenter: one record tile: the record picture with a held or a not-held marker; a
// tap on any of its buttons opens the detail popup with the holder. Pictures come from a class-wide
// cache of its own; a picture the cache lacks is downloaded by the tile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/scene_event.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "menus/achievements/tile_picture.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class SingleRecordPresenter : public PictureTile<BasePresenter> {
  public:
    std::vector<engine::Ref<engine::Button>> selectRecord;
    engine::Ref<engine::GameObject> activate;
    engine::Ref<engine::GameObject> deactivate;
    engine::Ref<engine::GameObject> loading;
    std::vector<engine::Ref<engine::Image>> images;

    std::optional<UserRecordModel> _userRecord;

    static PictureCache& SpriteCache() { return PictureCache::Of<SingleRecordPresenter>(); }

    void Setup(UserRecordModel userRecord);
    void ApplySprite(std::shared_ptr<engine::Sprite> sprite) override;
    engine::Routine DownloadImageAndSetImage(std::string url);
    void OpenInfoPopup();
    void FilterCourse(const std::string& filter);

    void OnDestroy() override;

    static void Describe(engine::Fields<SingleRecordPresenter>& f);

  protected:
    const std::string* PictureUrl() const override;
    engine::GameObject* LoadingMarker() const override { return loading.Get(); }
    void HideStateMarkers() override;
    engine::Routine DownloadRoutine(std::string url) override {
        return DownloadImageAndSetImage(std::move(url));
    }
    PictureCache& Cache() const override { return SpriteCache(); }

  private:
    std::vector<std::pair<engine::Ref<engine::Button>, engine::DelegateToken>> _clicks;
};

}  // namespace lab
