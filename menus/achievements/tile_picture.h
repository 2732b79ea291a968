// What the badge and record tiles share about their pictures: a class-wide cache from picture
// address to picture (one per tile class, kept for the whole process and never emptied), and the
// steps that show a tile's picture from the cache at once or download it with a routine of the tile.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace lab {

class PictureCache {
  public:
    // The live picture kept for `url`; null when none is (an entry whose picture is gone counts
    // as absent).
    std::shared_ptr<engine::Sprite> Find(const std::string& url) const;
    // A picture of the whole texture, kept under `url` in place of any earlier entry.
    std::shared_ptr<engine::Sprite> Store(const std::string& url, std::shared_ptr<engine::Texture2D> texture);
    std::size_t size() const { return _pictures.size(); }

    // The cache of one tile class, created empty on first use and emptied only between tests.
    template <class Tile>
    static PictureCache& Of() {
        static PictureCache& cache = Create();
        return cache;
    }

  private:
    static PictureCache& Create();

    std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> _pictures;
};

// The picture at `url` from the picture downloader; null when it could not be had or there is no
// downloader.
engine::Task<std::shared_ptr<engine::Texture2D>> DownloadTilePicture(std::string url);

// The base of a tile with a downloaded picture. Setting a tile up again stops its running download,
// and a download that ends for a tile now showing another address is dropped. A picture that cannot
// be had hides only the loading marker and is not kept, so the next set-up tries again. A routine
// stops when its tile is hidden (a filter, a row rebuilt); such a download starts again when the
// tile shows.
template <class Base>
class PictureTile : public Base {
  public:
    engine::RoutineHandle _downloadRoutine;

    // The picture of the tile's model: every image set, and the markers for it.
    virtual void ApplySprite(std::shared_ptr<engine::Sprite> sprite) = 0;

    void OnEnable() override { StartDownload(); }

  protected:
    // The model's picture address; null without a model.
    virtual const std::string* PictureUrl() const = 0;
    virtual engine::GameObject* LoadingMarker() const = 0;
    // The markers a tile shows once its picture is in; hidden while it loads.
    virtual void HideStateMarkers() = 0;
    // The tile's own download routine over LoadPicture.
    virtual engine::Routine DownloadRoutine(std::string url) = 0;
    virtual PictureCache& Cache() const = 0;

    // From the cache at once, else the loading marker while the picture downloads.
    void ShowPicture() {
        this->StopRoutine(_downloadRoutine);
        _downloadRoutine = {};
        _pictureWaiting = false;
        const std::string* url = PictureUrl();
        if (!url) return;
        if (auto cached = url->empty() ? nullptr : Cache().Find(*url)) {
            ApplySprite(std::move(cached));
            return;
        }
        if (auto* marker = LoadingMarker()) marker->SetActive(true);
        HideStateMarkers();
        _pictureWaiting = true;
        StartDownload();
    }

    engine::Routine LoadPicture(std::string url) {
        co_await engine::WaitForEndOfFrame{};
        auto download = DownloadTilePicture(url);
        std::shared_ptr<engine::Texture2D> texture = co_await download;
        _downloadRoutine = {};
        const std::string* current = PictureUrl();
        if (!current || *current != url) co_return;
        _pictureWaiting = false;
        if (!texture) {
            if (auto* marker = LoadingMarker()) marker->SetActive(false);
            co_return;
        }
        ApplySprite(Cache().Store(url, std::move(texture)));
    }

  private:
    void StartDownload() {
        // A hidden tile cannot run its download; OnEnable starts it when the tile shows.
        if (!_pictureWaiting || !this->gameObject().activeInHierarchy() || _downloadRoutine.IsRunning())
            return;
        if (const std::string* url = PictureUrl())
            _downloadRoutine = this->StartRoutine(DownloadRoutine(*url));
    }

    // Set up with a picture that has neither been shown nor failed yet.
    bool _pictureWaiting = false;
};

}  // namespace lab
