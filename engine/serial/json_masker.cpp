/*
 * Rebuilds a JSON tree member by member, putting "***" in place of each value whose name is on the
 * list. Names are normalised once at construction, so a lookup normalises just the member's own
 * name. MaskText wraps the tree walk in parse and dump, and ForLog adds the size limit and the
 * fallback for text that cannot be parsed.
 */
#include "engine/serial/json_masker.h"

#include <algorithm>

namespace engine {

namespace {
constexpr const char* kMask = "***";

std::vector<std::string> Normalised(std::vector<std::string> names) {
    for (std::string& name : names) name = JsonMasker::NormalName(name);
    return names;
}
}  // namespace

const std::vector<std::string>& JsonMasker::DefaultNames() {
    static const std::vector<std::string> names = {
        "otp",    "otpCode",       "code",   "password", "accessToken",  "refreshToken", "token",
        "tokens", "authorization", "apiKey", "secret",   "clientSecret", "idToken"};
    return names;
}

JsonMasker::JsonMasker() : _names(Normalised(DefaultNames())) {}

// The given names replace the default list; they are not added to it.
JsonMasker::JsonMasker(std::vector<std::string> names) : _names(Normalised(std::move(names))) {}

std::string JsonMasker::NormalName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '_' || c == '-') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Whole names are compared, not parts: "codeX" becomes "codex" and does not match "code".
bool JsonMasker::IsSensitive(std::string_view name) const {
    const std::string normal = NormalName(name);
    return std::find(_names.begin(), _names.end(), normal) != _names.end();
}

Json JsonMasker::Mask(const Json& body) const {
    return MaskAt(body, 0);
}

Json JsonMasker::MaskAt(const Json& value, int depth) const {
    // Plain values return before the depth test, so at the limit a number is still copied while an
    // object or list becomes "***".
    if (!value.is_structured()) return value;
    if (depth >= kMaxDepth) return kMask;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value) out.push_back(MaskAt(item, depth + 1));
        return out;
    }
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        // The name is tested first, so a sensitive value is dropped without being walked.
        out[it.key()] = IsSensitive(it.key()) ? Json(kMask) : MaskAt(it.value(), depth + 1);
    }
    return out;
}

std::optional<std::string> JsonMasker::MaskText(std::string_view body) const {
    try {
        return JsonModel::Dump(Mask(JsonModel::ParseText(body)));
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
}

std::string JsonMasker::ForLog(std::string_view body) const {
    if (body.empty()) return {};
    // Counts the bytes of the original body, not of the masked text.
    std::string size = "<";
    size.append(std::to_string(body.size())).append(" bytes>");
    std::optional<std::string> masked = MaskText(body);
    // Text that could not be masked is withheld, leaving just its size, such as "<5000 bytes>".
    if (!masked) return size;
    if (masked->size() <= kMaxLoggedBytes) return *std::move(masked);
    // Cut on a character boundary, so the line stays valid UTF-8.
    std::size_t cut = kMaxLoggedBytes;
    while (cut > 0 && (static_cast<unsigned char>((*masked)[cut]) & 0xC0) == 0x80) --cut;
    // The suffix is added after the cut, so the result can be slightly longer than
    // kMaxLoggedBytes.
    masked->resize(cut);
    masked->append("... ").append(size);
    return *std::move(masked);
}

}  // namespace engine
