/*
 * Turns a picture URL into a texture, trying the file cache first and the network second. The
 * component only manages its registration and finds the cache; a free coroutine does the rest with
 * its own copies of the URL and the cache pointer. On both paths the bytes count as a picture only
 * if they decode, so a bad cache file leads on to the download, whose good bytes then take its
 * place.
 */
#include "infrastructure/cache/download_image_service.h"

#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "engine/storage/digest.h"
#include "engine/storage/image_data.h"

namespace lab {
namespace {

// Null means the bytes did not decode, which both callers use as their test for a picture.
std::shared_ptr<engine::Texture2D> ToTexture(std::span<const std::uint8_t> bytes) {
    std::optional<engine::ImageData> image = engine::DecodeImage(bytes);
    if (!image) return nullptr;
    return engine::Texture2D::FromImageData(std::move(*image));
}

// A view without a copy: the string must outlive the span and stay unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

void LogFailure(std::string_view why, const std::string& url) {
    engine::Log::Error("Image download failed: " + std::string(why) +
                       "  \n image url : " + engine::UrlForLog(url));
}

// Holds only what it was given: the component that started it may be gone when it resumes.
engine::Task<std::shared_ptr<engine::Texture2D>> FetchPicture(std::string url,
                                                              std::shared_ptr<CacheService> cache) {
    const std::string key = PictureCacheKey(url);

    if (cache && cache->IsExist(key)) {
        // The optional tells a read that threw from one that gave zero bytes; the latter still
        // goes through decoding.
        std::optional<std::vector<std::uint8_t>> cached;
        try {
            cached = co_await cache->Get(key);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("Image cache read failed: ") + error.what());
        }
        if (cached) {
            if (auto texture = ToTexture(*cached)) co_return texture;
        }
        engine::Log::Warning("Image cache entry unusable, downloading again. image url : " +
                             engine::UrlForLog(url));
        // Removed before the request, so a failed download does not leave the bad entry for the
        // next call.
        cache->Remove(key);
    }

    engine::WebRequest request = engine::WebRequest::Get(url);
    co_await request.SendWebRequest();
    if (request.result() != engine::WebRequestResult::Success) {
        LogFailure(request.error(), url);
        co_return nullptr;
    }
    // Points into the request's own data, so the request has to stay alive until Set has run.
    std::span<const std::uint8_t> bytes = AsBytes(request.data());
    std::shared_ptr<engine::Texture2D> texture = ToTexture(bytes);
    if (!texture) {
        LogFailure("the answer is not a picture", url);
        co_return nullptr;
    }
    if (cache) {
        // A failed write costs only the caching: the caller still gets the texture, and a later
        // call downloads again.
        try {
            cache->Set(key, bytes);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("Image cache write failed: ") + error.what());
        }
    }
    co_return texture;
}

}  // namespace

// A URL contains slashes, which the cache refuses in a key; the digest is 32 hex digits and so a
// plain file name.
std::string PictureCacheKey(std::string_view url) {
    return engine::Md5Hex(url);
}

void DownloadImageServiceImp::Awake() {
    // In Awake, so a screen's Awake or Start in the same first frame finds it. Not owning: the
    // registry asks this component's Ref, and OnDestroy withdraws the entry.
    ServiceLocator::RegisterService<DownloadImageService>(static_cast<DownloadImageService*>(this));
}

void DownloadImageServiceImp::OnDestroy() {
    if (ServiceLocator::FindService<DownloadImageService>().get() == static_cast<DownloadImageService*>(this))
        ServiceLocator::UnRegister<DownloadImageService>();
}

std::shared_ptr<CacheService> DownloadImageServiceImp::Cache() {
    // A failed lookup leaves the member null and is repeated next time, while a found cache is
    // kept even if the registry changes later.
    if (!_cacheService) _cacheService = ServiceLocator::FindService<CacheService>();
    return _cacheService;
}

engine::Task<std::shared_ptr<engine::Texture2D>> DownloadImageServiceImp::DownloadImage(std::string url) {
    return FetchPicture(std::move(url), Cache());
}

}  // namespace lab
