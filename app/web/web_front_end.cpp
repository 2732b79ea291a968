/*
 * Joins the server, the encoders and the input path. The constructor sets up the routes, Start
 * opens the port, and each Tick applies what the page posted, encodes the screen and publishes the
 * parts whose text changed. The last sent texts and the last sent time are the state that decides
 * whether anything goes out. File requests take a separate path: a route strips its prefix, and
 * ReadServedFile decides whether the rest may be read.
 */
#include "app/web/web_front_end.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "app/web/web_input.h"

namespace lab {

namespace {

// A refused path and a missing file give the same 404, so the reply doesn't tell which it was.
engine::WebReply FileReply(const std::filesystem::path& folder, std::string_view relative) {
    engine::WebReply reply;
    auto bytes = ReadServedFile(folder, relative);
    if (!bytes) {
        reply.status = 404;
        reply.body = "not found\n";
        return reply;
    }
    reply.body = std::move(*bytes);
    reply.contentType = MediaTypeOf(relative);
    return reply;
}

// The part of `path` after `prefix` ("/three/three.module.js" under "/three/").
std::string_view After(std::string_view path, std::string_view prefix) {
    // A path that is just the prefix gives an empty view, which ReadServedFile refuses. The prefix
    // itself isn't compared; the routes are expected to pass only paths that start with it.
    return path.size() > prefix.size() ? path.substr(prefix.size()) : std::string_view();
}

}  // namespace

WebFrontEndSettings DefaultWebFrontEndSettings() {
    WebFrontEndSettings settings;
    settings.pageFolder = LAB_WEB_PAGE_DIR;
    settings.threeFolder = LAB_WEB_THREE_DIR;
    settings.fontFolder = LAB_WEB_FONT_DIR;
    return settings;
}

std::optional<std::string> ReadServedFile(const std::filesystem::path& folder, std::string_view relative) {
    // An absolute path would replace the folder when joined with it, and a zero byte would end the
    // name early in system calls.
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::filesystem::path path(relative);
    // Compares whole components, so a name such as "a..b.js" passes while "x/../y" does not.
    for (const auto& part : path)
        if (part == ".." || part == ".") return std::nullopt;
    std::error_code error;
    // Both sides are made canonical, with links resolved; otherwise the prefix comparison below
    // would compare spellings and not places.
    const auto root = std::filesystem::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    const auto file = std::filesystem::weakly_canonical(root / path, error);
    // weakly_canonical accepts paths that don't exist, so this is where missing files and folders
    // drop out.
    if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    // A link inside the folder must not lead out of it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes by component: a root ending in "page" is not matched by a sibling
    // "page2", as a plain text prefix would be.
    if (rootEnd != root.end()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Goes by the last dot and is case-sensitive: "a.min.js" is a script, while "A.JS" or a name
// without a dot gets the general binary type.
std::string MediaTypeOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot);
    if (extension == ".html") return "text/html; charset=utf-8";
    if (extension == ".js" || extension == ".mjs") return "text/javascript; charset=utf-8";
    if (extension == ".css") return "text/css; charset=utf-8";
    if (extension == ".json") return "application/json; charset=utf-8";
    if (extension == ".ttf") return "font/ttf";
    if (extension == ".png") return "image/png";
    return "application/octet-stream";
}

// Each handler keeps its own copy of its folder. The body reads _settings, as the parameter has
// already been moved from.
WebFrontEnd::WebFrontEnd(WebFrontEndSettings settings) : _settings(std::move(settings)) {
    _server.Get("/", [folder = _settings.pageFolder](const std::string& path) {
        return FileReply(folder, path == "/" ? std::string_view("index.html") : After(path, "/"));
    });
    _server.Get("/three/", [folder = _settings.threeFolder](const std::string& path) {
        return FileReply(folder, After(path, "/three/"));
    });
    _server.Get("/font/", [folder = _settings.fontFolder](const std::string& path) {
        return FileReply(folder, After(path, "/font/"));
    });
    _server.StreamAt("/events");
    _server.AcceptPosts("/input");
}

bool WebFrontEnd::Start() {
    return _server.Start(_settings.port);
}

bool WebFrontEnd::PublishIfChanged(const char* event, const std::string& text, std::string& last) {
    if (text == last) return false;
    // The event name is also the retention key, so a newer part takes the place of the older one
    // of its kind.
    _server.Publish(event, text, event);
    last = text;
    return true;
}

void WebFrontEnd::Tick(double now) {
    // Posts are applied before the interval check, so input is never held back by the frame cap.
    for (const engine::WebPost& post : _server.TakePosts()) ApplyWebInput(post.body);
    if (now - _lastSent < kMinFrameInterval) return;
    _encoder.EncodeInterface(_ui);
    _sceneEncoder.EncodeScene(_scene);
    // Taken after EncodeScene and published before the scene text that refers to them. Each id has
    // its own key, so one mesh doesn't displace another.
    for (const auto& [id, mesh] : _sceneEncoder.TakeNewMeshes())
        _server.Publish("mesh", mesh, "mesh:" + std::to_string(id));
    // Two separate calls on purpose: joined by || the scene would be skipped whenever the
    // interface changed.
    const bool ui = PublishIfChanged("ui", _ui, _lastUi);
    const bool scene = PublishIfChanged("scene", _scene, _lastScene);
    if (ui || scene) {
        ++_framesSent;
        // Moves only when something was sent, so after a still moment the next change goes at
        // once.
        _lastSent = now;
    }
}

}  // namespace lab
