/*
 * Turns the argument array into an AppOptions value in one pass from left to right, and builds the
 * help text. Flags are settled on the spot, while the other options consume the argument after
 * them. The first argument that cannot be used ends the pass with an error text, leaving the
 * options filled only as far as the pass got, so a caller must look at the error before the
 * options. A repeated option keeps its last value. No file or folder is touched here.
 */
#include "app/app_options.h"

#include <string_view>

#include "app/terminal_command.h"

#include "engine/net/url_encoding.h"

namespace lab {

namespace {

// Accepts digits only, so a sign, a space or "80a" gives nullopt. The five-character limit keeps
// the sum at 99999 or less, so it cannot overflow an int; "65536" passes that limit and is refused
// by the range check. Leading zeros are allowed: "00080" gives 80.
std::optional<int> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

ParsedOptions ParseAppOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    AppOptions& options = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // The pass goes on after this flag, so a bad argument later on the line still yields
            // an error.
            options.help = true;
            continue;
        }
        if (arg == "--logical-order") {
            options.logicalOrder = true;
            continue;
        }
        if (arg == "--web") {
            options.web = true;
            continue;
        }
        // Unknown names are refused before a value is looked for. A new option that takes a value
        // has to be added both here and to the chain below.
        if (arg != "--script" && arg != "--data" && arg != "--assets" && arg != "--base-url" &&
            arg != "--sms" && arg != "--port") {
            parsed.error = "unknown argument \"" + std::string(arg) + "\"";
            return parsed;
        }
        // The bound is tested first, so argv is not read past argc. An empty value counts as
        // missing.
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
            parsed.error = std::string(arg) + " needs a value";
            return parsed;
        }
        // Stepping i here keeps the loop from reading the value as an option of its own.
        const std::string value = argv[++i];
        if (arg == "--script") {
            options.scriptFile = value;
        } else if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--assets") {
            options.assetsFolder = value;
        } else if (arg == "--sms") {
            options.smsFile = value;
        } else if (arg == "--port") {
            const auto port = ParsePort(value);
            if (!port) {
                parsed.error = "--port needs a port number 1..65535, not \"" + value + "\"";
                return parsed;
            }
            options.port = *port;
        } else {
            // Only --base-url can get here, since the filter above let no other name through.
            if (!engine::IsAbsoluteHttpUrl(value)) {
                parsed.error = "--base-url needs an absolute http or https URL, not \"" + value + "\"";
                return parsed;
            }
            options.baseUrl = value;
        }
    }
    // Checked after the loop so that --port may come before --web. ParsePort never returns 0, so a
    // nonzero port means the option was given.
    if (options.port != 0 && !options.web) parsed.error = "--port needs --web";
    return parsed;
}

std::string AppUsage(std::string_view appName) {
    std::string usage =
        "usage: " + std::string(appName) +
        " [--script FILE] [--data DIR] [--assets DIR] [--base-url URL] [--sms FILE] [--logical-order]\n"
        "       [--web [--port N]]\n"
        "Runs the app and shows its screen as text; commands (below) come from standard input, or from\n"
        "a script.\n"
        "  --script FILE    run the commands in FILE, then exit: 0 when every step passed, 1 when one\n"
        "                   failed (the failed step is named)\n"
        "  --data DIR       the app's data folder (default $XDG_DATA_HOME/" +
        std::string(appName) +
        ")\n"
        "  --assets DIR     the built-in assets folder (default: the nearest \"assets\" folder above\n"
        "                   the executable)\n"
        "  --base-url URL   the backend and content server, e.g. http://127.0.0.1:8080 (scripts/run\n"
        "                   starts a local stand-in and passes its URL); without it the app uses the\n"
        "                   backend its built-in configuration names\n"
        "  --sms FILE       each line written to FILE reaches the phone as a text message (the\n"
        "                   stand-in's console, where it tells the one-time codes it issues); the\n"
        "                   sms command waits for one\n"
        "  --logical-order  print right-to-left texts in logical order, for terminals that apply\n"
        "                   bidi themselves (default: display order, as the screen shows them)\n"
        "  --web            also show the screen in a browser on this machine: the app prints the\n"
        "                   page's address (127.0.0.1 only) and takes taps, drags and keys from it\n"
        "  --port N         the page's port with --web (default: a free one)\n"
        "  --help           print this and exit\n"
        "Commands:\n";
    return usage + TerminalCommandHelpText();
}

}  // namespace lab
