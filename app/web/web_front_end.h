// The browser front end (`--web`): serves the page (app/web/page), the 3D library and the font to a
// browser on this machine, streams frames of what is visible, and takes the page's input back.
//
// Rules it keeps:
// - Everything goes through engine::LocalWebServer, which listens on 127.0.0.1 only.
// - Tick runs once per frame on the main thread, after the frame: posted input events first
//   (web_input.h), then the frame. A part of the frame ("ui", and "scene" for 3D) is published only
//   when its text differs from the one last sent, and not sooner than kMinFrameInterval after the
//   last frame sent, so the stream stays under 60 frames a second and says nothing while the screen
//   stands still. The newest part of each kind is retained for a page that connects later. A mesh
//   goes once, as a "mesh" event before the first scene part that uses it, and is retained too.
// - Files are served from fixed folders by relative path; a path that climbs out of its folder, or
//   names no file, is 404.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/web/web_frame_encoder.h"
#include "app/web/web_scene_encoder.h"
#include "engine/net/local_web_server.h"

namespace lab {

struct WebFrontEndSettings {
    int port = 0;
    std::filesystem::path pageFolder;
    // The 3D library's module folder (the npm package's build/).
    std::filesystem::path threeFolder;
    std::filesystem::path fontFolder;
};

// The settings this build was made with (the source tree's page, the build tree's 3D library, the
// installed font).
WebFrontEndSettings DefaultWebFrontEndSettings();

class WebFrontEnd {
  public:
    static constexpr double kMinFrameInterval = 1.0 / 30.0;

    explicit WebFrontEnd(WebFrontEndSettings settings);

    // Starts the server; false (logged) when the port cannot be bound.
    bool Start();
    void Stop() { _server.Stop(); }
    std::string Url() const { return _server.Url(); }
    engine::LocalWebServer& server() { return _server; }

    // `now`: wall or frame time in seconds.
    void Tick(double now);
    // Frames published so far (a frame: the parts that changed, sent together).
    std::uint64_t framesSent() const { return _framesSent; }

  private:
    // Publishes `text` as `event` when it changed; true when it did.
    bool PublishIfChanged(const char* event, const std::string& text, std::string& last);

    WebFrontEndSettings _settings;
    engine::LocalWebServer _server;
    WebFrameEncoder _encoder;
    WebSceneEncoder _sceneEncoder;
    std::string _ui;
    std::string _lastUi;
    std::string _scene;
    std::string _lastScene;
    double _lastSent = -1e9;
    std::uint64_t _framesSent = 0;
};

// Reads `relative` under `folder`; nullopt when it climbs out of it or names no regular file.
std::optional<std::string> ReadServedFile(const std::filesystem::path& folder, std::string_view relative);
// The media type for a file name's extension ("text/javascript" for .js, as modules need).
std::string MediaTypeOf(std::string_view fileName);

}  // namespace lab
