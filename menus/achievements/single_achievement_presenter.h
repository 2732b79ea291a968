// SingleAchievementPresenter: one badge tile of a badge row: the badge picture, tinted while the
// badge is not yet earned, with an earned or a not-earned marker; a tap opens the detail popup.
// Pictures come from a class-wide cache; a picture the cache lacks is downloaded by the tile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "menus/achievements/tile_picture.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class SingleAchievementPresenter : public PictureTile<engine::Component> {
  public:
    std::vector<engine::Ref<engine::Image>> achievmentImages;
    engine::Ref<engine::GameObject> activate;
    engine::Ref<engine::GameObject> deactivate;
    engine::Ref<engine::Button> achievmentButton;
    // The tint of the pictures of a badge not yet earned.
    engine::Color unlockedColor{0.4f, 0.4f, 0.4f, 1.0f};
    engine::Ref<engine::GameObject> loadingImage;

    std::optional<UserAchievementModel> _userAchievement;

    static PictureCache& SpriteCache() { return PictureCache::Of<SingleAchievementPresenter>(); }

    // Shows the badge: its cached picture at once, or the loading marker while it downloads.
    void Setup(UserAchievementModel userAchievementModel);
    void ApplySprite(std::shared_ptr<engine::Sprite> sprite) override;
    engine::Routine DownloadAchievementImage(std::string url);
    void OpenInfoPopup();
    // Shown exactly when the badge's filters hold `filter`.
    void FilterCourse(const std::string& filter);

    void OnDestroy() override;

    static void Describe(engine::Fields<SingleAchievementPresenter>& f);

  protected:
    const std::string* PictureUrl() const override;
    engine::GameObject* LoadingMarker() const override { return loadingImage.Get(); }
    void HideStateMarkers() override;
    engine::Routine DownloadRoutine(std::string url) override {
        return DownloadAchievementImage(std::move(url));
    }
    PictureCache& Cache() const override { return SpriteCache(); }

  private:
    engine::DelegateToken _click{};
};

}  // namespace lab
