/*
 * Reads one configuration entry in the background and hands its URL to the system.
 * OpenDownloadLink starts the coroutine OpenLink and returns without waiting; the installer at the
 * end wires the service to the ConfigService it finds.
 */
#include "services/download_link/download_link_service_imp.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/device/url_opener.h"
#include "services/config_entry.h"

namespace lab {
namespace {

// The service pointer is taken by value, so the coroutine keeps it alive across its waits and does
// not touch the DownloadLinkServiceImp that started it.
engine::Task<> OpenLink(std::shared_ptr<ConfigService> configService) {
    std::optional<DownloadLinkConfigModel> link =
        co_await ReadConfigEntry<DownloadLinkConfigModel>(std::move(configService), "downloadLink");
    if (!link) {
        engine::Log::Warning("download link: the remote configuration has no \"downloadLink\" entry");
        co_return;
    }
    // Named first: a lambda temporary inside the co_await expression would lose its captures twice.
    std::function<void()> open = [url = link->Url] {
        if (!engine::UrlOpener::Open(url))
            engine::Log::Warning("download link: the link could not be opened");
    };
    co_await engine::Dispatcher::Main().Enqueue(std::move(open));
}

}  // namespace

DownloadLinkServiceImp::DownloadLinkServiceImp(std::shared_ptr<ConfigService> configService)
    : _configService(std::move(configService)) {}

void DownloadLinkServiceImp::OpenDownloadLink() {
    OpenLink(_configService).Forget();
}

void DownloadLinkServiceInstaller::InstallerService() {
    // The lookup happens once, here, so ConfigService has to be registered first.
    auto configService = ServiceLocator::FindService<ConfigService>();
    RegisterService<DownloadLinkService>(std::make_shared<DownloadLinkServiceImp>(configService));
}

}  // namespace lab
