#include "app/app_main.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "app/app_options.h"
#include "app/register_app_types.h"
#include "app/terminal_driver.h"
#include "app/web/web_front_end.h"
#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/startup/startup_companions.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/net/network.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "infrastructure/http/http_client_request_container.h"

namespace lab {

namespace {

bool IsLoopbackUrl(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string_view host = std::string_view(url).substr(scheme + 3);
    host = host.substr(0, host.find_first_of(":/?#"));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The content server is the backend's own base URL: the active entry of "HttpClientRequestContainer",
// read at each request so a change of the entry takes effect at once.
std::string ActiveBaseUrl() {
    auto container = HttpClientRequestContainer::Load();
    const HttpClientRequestConfig* active = container ? container->GetActivateConfig() : nullptr;
    return active ? active->baseUrl : std::string();
}

// The lines another process appends to a file, read as they come (a line counts once its end is
// written): the phone's text messages.
class MessageFile {
  public:
    explicit MessageFile(const std::filesystem::path& path) : _in(path, std::ios::binary) {}

    bool open() const { return _in.is_open(); }

    void DeliverNewLines(TerminalDriver& driver) {
        if (!_in.is_open()) return;
        char chunk[4096];
        for (;;) {
            _in.clear();
            _in.read(chunk, sizeof(chunk));
            const std::streamsize got = _in.gcount();
            if (got <= 0) break;
            _partial.append(chunk, static_cast<std::size_t>(got));
        }
        _in.clear();
        for (auto end = _partial.find('\n'); end != std::string::npos; end = _partial.find('\n')) {
            driver.DeliverMessage(_partial.substr(0, end));
            _partial.erase(0, end + 1);
        }
    }

  private:
    std::ifstream _in;
    std::string _partial;
};

}  // namespace

int RunApp(AppVariant variant, int argc, const char* const* argv) {
    const std::string appName(AppName(variant));
    ParsedOptions parsed = ParseAppOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::cerr << appName << ": " << parsed.error << "\n" << AppUsage(appName);
        return 2;
    }
    const AppOptions& options = parsed.options;
    if (options.help) {
        std::cout << AppUsage(appName);
        return 0;
    }

    std::string script;
    if (options.scriptFile) {
        std::ifstream in(*options.scriptFile, std::ios::binary);
        if (!in) {
            std::cerr << appName << ": cannot read the script " << options.scriptFile->string() << "\n";
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = std::move(text).str();
    }

    std::optional<MessageFile> messages;
    if (options.smsFile) {
        messages.emplace(*options.smsFile);
        if (!messages->open()) {
            std::cerr << appName << ": cannot read the text messages of " << options.smsFile->string()
                      << "\n";
            return 2;
        }
    }

    engine::DataFolder::SetDefaultRoot(options.dataFolder ? *options.dataFolder
                                                          : engine::DefaultDataFolderPath(appName));
    if (options.assetsFolder) engine::AssetDatabase::Get().SetRoot(*options.assetsFolder);
    if (options.baseUrl) {
        HttpClientRequestContainer::UseBaseUrl(*options.baseUrl);
        // The platform's reachability ignores loopback; a server on this machine is reachable all the same.
        if (IsLoopbackUrl(*options.baseUrl)) {
            engine::Network::SetReachabilityProvider([] {
                auto reachability = engine::Network::InterfaceReachability();
                return reachability == engine::NetworkReachability::NotReachable
                           ? engine::NetworkReachability::ViaLocalAreaNetwork
                           : reachability;
            });
        }
    }

    engine::ContentCatalog::SetBaseUrlSource(ActiveBaseUrl);

    RegisterAppTypes(engine::TypeRegistry::Get());
    engine::SceneDocument::InstallSceneResolver();
    CustomResourceProviderSetup::RegisterCustomProvider();
    AddressableBootStrap::Init();
    // The first scene is a document under assets/scenes; it fixes the variant.
    engine::SceneManager::LoadScene(FirstSceneName(variant));

    TerminalSettings settings;
    settings.scripted = options.scriptFile.has_value();
    // A page's loading overlay may stay up a few seconds after its content shows (the school
    // achievements keep theirs 2 s after the last row): a scripted tap it covers waits for it to go.
    if (settings.scripted) settings.retryTimeout = 10.0;
    settings.logicalText = options.logicalOrder;
    // Typed lines show themselves on a terminal; lines from a pipe or a file are echoed after the prompt.
    settings.echo = !settings.scripted && !isatty(STDIN_FILENO);
    TerminalDriver driver(std::cout, std::cerr, settings);
    // Shared with the reading thread, which may outlive this function while it waits for a line.
    auto inbox = std::make_shared<LineInbox>();
    if (settings.scripted) {
        if (!driver.LoadScript(script)) return 1;
    } else {
        // The reader may block in getline until the process ends; it touches only the inbox.
        std::cin.tie(nullptr);
        std::thread([inbox] {
            std::string line;
            while (std::getline(std::cin, line)) inbox->Push(line);
            inbox->Close();
        }).detach();
        std::cout << appName << ": type commands (\"help\" lists them, \"quit\" leaves)\n" << std::flush;
    }

    std::optional<WebFrontEnd> web;
    if (options.web) {
        WebFrontEndSettings webSettings = DefaultWebFrontEndSettings();
        webSettings.port = options.port;
        web.emplace(webSettings);
        if (!web->Start()) {
            std::cerr << appName << ": cannot serve the page on 127.0.0.1:" << options.port << "\n";
            return 2;
        }
        std::cout << appName << ": the page is at " << web->Url() << "\n" << std::flush;
    }

    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.RunRealTime([&] {
        if (web) web->Tick(engine::Time::unscaledTimeAsDouble());
        if (messages) messages->DeliverNewLines(driver);
        // Lines piped in before the first frame wait for it, so the start screen is shown before the
        // first answer however fast the lines arrive.
        if (!settings.scripted && engine::Time::frameCount() > 0) inbox->DrainInto(driver);
        return !driver.Tick();
    });
    runtime.Quit();
    if (web) web->Stop();
    std::cout.flush();
    const int exitCode = driver.exitCode();
    // Everything the process holds (transfers, content in use, scenes) is let go in order.
    engine::ResetProcessState();
    return exitCode;
}

}  // namespace lab
