/*
 * Wraps a bundle, either already unpacked by a transfer or loaded here from raw bytes, in a
 * resource that owns it, and turns that resource into the one pointer the catalogue keeps. Input
 * that forms no bundle is refused by an exception, so a resource starts out with a bundle and
 * holds null only after Dispose.
 */
#include "app_shell/content_delivery/bundle_resource.h"

#include <stdexcept>
#include <utility>

#include "engine/content/content_bundle.h"

namespace lab {

std::shared_ptr<engine::ContentBundle> HandOver(std::shared_ptr<IBundleResource> resource) {
    if (!resource) return nullptr;
    // Taken before the resource is moved from; the resource's own reference keeps the raw pointer
    // valid.
    engine::ContentBundle* bundle = resource->GetAssetBundle().get();
    // Without this check an emptied resource would give a pointer that compares equal to null yet
    // still keeps the resource alive.
    if (!bundle) return nullptr;
    // Shares ownership of the resource and points at its bundle: the catalogue letting go of the
    // bundle disposes the resource.
    return std::shared_ptr<engine::ContentBundle>(std::move(resource), bundle);
}

BundleDownloadHandler::BundleDownloadHandler(std::string data) : _data(std::move(data)) {
    // Passed as an lvalue, so the bytes stay readable through data() when no bundle forms.
    _bundle = engine::ContentBundle::LoadFromMemory(*_data);
}

const std::string& BundleDownloadHandler::data() const {
    if (!_data) throw std::logic_error("the transfer's bytes were already released");
    return *_data;
}

void BundleDownloadHandler::Dispose() {
    _data.reset();
    // Drops only this handler's share; a resource made from it keeps the bundle loaded.
    _bundle.reset();
}

DownloadedBundleResource::DownloadedBundleResource(std::shared_ptr<engine::ContentBundle> bundle,
                                                   std::string name, engine::ResourceLocation location)
    : _bundle(std::move(bundle)), _name(std::move(name)), _location(std::move(location)) {
    if (!_bundle) throw std::invalid_argument("bundle: no bundle was given for '" + _name + "'");
}

void DownloadedBundleResource::Dispose() {
    _bundle.reset();
}

RawBundleResource::RawBundleResource(std::string bytes, std::string name, engine::ResourceLocation location)
    : _name(std::move(name)), _location(std::move(location)) {
    std::string whyNot;
    // The bytes are moved in, so the resource keeps no copy of them.
    _bundle = engine::ContentBundle::LoadFromMemory(std::move(bytes), &whyNot);
    if (!_bundle)
        throw std::runtime_error("loading the bundle from data failed: " + _name + " (" + whyNot + ")");
}

void RawBundleResource::Dispose() {
    _bundle.reset();
    if (_handler) {
        _handler->Dispose();
        _handler.reset();
    }
}

std::shared_ptr<RawBundleResource> BundleResourceFactory::CreateFromDownloadedData(
    std::string bytes, std::string bundleName, engine::ResourceLocation location) {
    return std::make_shared<RawBundleResource>(std::move(bytes), std::move(bundleName), std::move(location));
}

std::shared_ptr<DownloadedBundleResource> BundleResourceFactory::CreateFromBundleHandler(
    const BundleDownloadHandler& handler, std::string bundleName, engine::ResourceLocation location) {
    if (!handler.assetBundle())
        throw std::runtime_error("the transfer handler holds no valid bundle for '" + bundleName + "'");
    return std::make_shared<DownloadedBundleResource>(handler.assetBundle(), std::move(bundleName),
                                                      std::move(location));
}

}  // namespace lab
