#include "app/app_options.h"

#include <string_view>

#include "engine/net/url_encoding.h"

namespace lab {

ParsedOptions ParseAppOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    AppOptions& options = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg != "--script" && arg != "--data" && arg != "--assets" && arg != "--base-url") {
            parsed.error = "unknown argument \"" + std::string(arg) + "\"";
            return parsed;
        }
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
            parsed.error = std::string(arg) + " needs a value";
            return parsed;
        }
        const std::string value = argv[++i];
        if (arg == "--script") {
            options.scriptFile = value;
        } else if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--assets") {
            options.assetsFolder = value;
        } else {
            if (!engine::IsAbsoluteHttpUrl(value)) {
                parsed.error = "--base-url needs an absolute http or https URL, not \"" + value + "\"";
                return parsed;
            }
            options.baseUrl = value;
        }
    }
    return parsed;
}

std::string AppUsage(std::string_view appName) {
    return "usage: " + std::string(appName) +
           " [--script FILE] [--data DIR] [--assets DIR] [--base-url URL]\n"
           "  --script FILE   run the terminal commands in FILE, then exit (non-zero when a step fails)\n"
           "  --data DIR      the app's data folder\n"
           "  --assets DIR    the built-in assets folder\n"
           "  --base-url URL  the backend and content server, e.g. http://127.0.0.1:8080\n"
           "Commands: tap <text or path>, type <field> <text>, select <dropdown> <index>, back,\n"
           "  wait <seconds>, ar show|hide <target>, ar surface <x> <y> <z>, ar place,\n"
           "  ar availability <state>, snapshot, expect <text>, quit\n";
}

}  // namespace lab
