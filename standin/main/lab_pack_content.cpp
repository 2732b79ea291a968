// lab-pack-content: publishes content on the stand-in's content server.
//   lab-pack-content --data FOLDER [--bundle NAME] [--pad-to BYTES] [--provider ID] [--deps KEY,KEY]
//                    [--pace CHUNK_BYTES:PAUSE_MS] [CONTENT_FOLDER]
// Packs CONTENT_FOLDER (scene documents at its top, the assets they name in subfolders) into one
// bundle, default name "<folder name in lower case>.bundle", and writes the bundle and its catalogue
// entries into the stand-in state kept in FOLDER, which `lab-standin --data FOLDER` then serves at
// "/storage/addressables/...". --pace throttles bundle downloads so progress can be watched.
// Prints one line per bundle: its name, size, SHA-256 and keys.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "standin/content_pack.h"
#include "standin/stand_in_server.h"

namespace {

constexpr const char* kUsage =
    "usage: lab-pack-content --data FOLDER [--bundle NAME] [--pad-to BYTES] [--provider ID]\n"
    "                        [--deps KEY,KEY] [--pace CHUNK_BYTES:PAUSE_MS] [CONTENT_FOLDER]\n"
    "Packs CONTENT_FOLDER (scene documents at its top, the assets they name in subfolders) into one\n"
    "bundle and publishes it on the content server of the stand-in state in FOLDER, which\n"
    "`lab-standin --data FOLDER` then serves. Prints the bundle's name, size, SHA-256 and keys.\n"
    "  --data FOLDER        the stand-in's state folder (required)\n"
    "  --bundle NAME        the bundle's file name (default: the folder's name in lower case + .bundle)\n"
    "  --pad-to BYTES       pad the bundle to at least this size, for a download worth watching\n"
    "  --provider ID        the catalogue's provider id for the bundle's entries\n"
    "  --deps KEY,KEY       keys the bundle's entries depend on\n"
    "  --pace CHUNK:MS      send downloads in CHUNK-byte pieces with MS milliseconds between them\n"
    "                       (alone, without CONTENT_FOLDER, it only changes the pacing)\n"
    "  --help               print this and exit\n";

// Returns the exit code so that main can leave with one return statement. 2 marks a bad command
// line; a failure while publishing ends with 1 instead.
int Usage(std::string_view why) {
    std::cerr << "lab-pack-content: " << why << "\n" << kUsage;
    return 2;
}

// Accepts digits and nothing else, because strtoull alone would skip leading spaces, wrap "-1" to
// a huge value and read "12abc" as 12. Empty text gives no value, and a number too large for the
// type comes back as its maximum.
std::optional<unsigned long long> Number(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The string copy supplies the terminating zero that strtoull needs and a string_view does not
    // promise.
    return std::strtoull(std::string(text).c_str(), nullptr, 10);
}

// Drops empty items: "a,,b," gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        if (!item.empty()) items.emplace_back(item);
        // The last item has no comma after it. Without this exit npos + 1 would wrap to 0, nothing
        // would be removed and the loop would not end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// The path is made absolute and normalised first, so that "." still yields the name of a real
// folder. "packs/Optics" gives "optics.bundle".
std::string DefaultBundleName(const std::filesystem::path& folder) {
    std::string name = std::filesystem::absolute(folder).lexically_normal().filename().string();
    // A path that ends in a slash, such as "/packs/Optics/", has an empty filename; its parent
    // path is "/packs/Optics", whose last part is the name wanted.
    if (name.empty())
        name = std::filesystem::absolute(folder).lexically_normal().parent_path().filename().string();
    // tolower is undefined for the negative values a plain char can hold, hence the unsigned char
    // parameter.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name + ".bundle";
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path data;
    std::optional<std::filesystem::path> content;
    std::string bundleName;
    std::optional<standin::Pacing> pacing;
    standin::PublishOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Help is handled above because it takes no value. The other options all need one, so an
        // option in last place stops here, even an unknown one.
        if (arg.starts_with("--") && !hasValue) return Usage(std::string(arg) + " needs a value");
        if (arg == "--data" && hasValue) {
            data = argv[++i];
        } else if (arg == "--bundle" && hasValue) {
            bundleName = argv[++i];
        } else if (arg == "--pad-to" && hasValue) {
            auto bytes = Number(argv[++i]);
            if (!bytes) return Usage("--pad-to needs a number of bytes");
            options.padToBytes = *bytes;
        } else if (arg == "--provider" && hasValue) {
            options.provider = argv[++i];
        } else if (arg == "--deps" && hasValue) {
            options.dependencies = SplitList(argv[++i]);
        } else if (arg == "--pace" && hasValue) {
            std::string_view value = argv[++i];
            auto colon = value.find(':');
            auto chunk = Number(value.substr(0, colon));
            // "131072:25" gives a chunk of 131072 bytes and a pause of 25 ms. Without a colon,
            // npos + 1 would wrap to 0 and the whole text would be read again as the pause, so
            // that case is made empty and rejected below.
            auto pause = colon == std::string_view::npos ? std::nullopt : Number(value.substr(colon + 1));
            if (!chunk || !pause) return Usage("--pace needs CHUNK_BYTES:PAUSE_MS, e.g. 131072:25");
            pacing = standin::Pacing{static_cast<std::size_t>(*chunk), std::chrono::milliseconds(*pause)};
        } else if (!arg.starts_with("--") && !content) {
            // Only the first bare argument becomes the content folder; a second one falls through
            // to the unknown-argument error.
            content = std::filesystem::path(arg);
        } else {
            return Usage("unknown argument \"" + std::string(arg) + "\"");
        }
    }
    if (data.empty()) return Usage("--data is required");
    if (!content && !pacing) return Usage("nothing to do: give a content folder or --pace");

    try {
        // The server's own state, opened where the server keeps it; never started here.
        standin::StandInServer::Options serverOptions;
        serverOptions.dataFolder = data;
        serverOptions.appRoutes = false;
        standin::StandInServer server(serverOptions);
        // The shelf works on the server's store, so the server is declared first and outlives it.
        standin::ContentShelf shelf(server.Store());
        if (pacing) shelf.SetPacing(*pacing);
        if (content) {
            // The default is worked out only now, since --bundle may come after the folder on the
            // command line.
            if (bundleName.empty()) bundleName = DefaultBundleName(*content);
            auto published = standin::PublishContentFolder(shelf, *content, bundleName, options);
            std::cout << published.name << " " << published.size << " bytes sha256 " << published.sha256
                      << " keys";
            for (const auto& key : published.keys) std::cout << " " << key;
            std::cout << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "lab-pack-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
