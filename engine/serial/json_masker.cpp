#include "engine/serial/json_masker.h"

namespace engine {

namespace {
constexpr const char* kMask = "***";
}

const std::vector<std::string>& JsonMasker::DefaultNames() {
    static const std::vector<std::string> names = {"otp",         "otpCode",      "code",  "password",
                                                   "accessToken", "refreshToken", "token", "tokens"};
    return names;
}

JsonMasker::JsonMasker() : _names(DefaultNames()) {}

JsonMasker::JsonMasker(std::vector<std::string> names) : _names(std::move(names)) {}

bool JsonMasker::IsSensitive(std::string_view name) const {
    for (const std::string& sensitive : _names) {
        if (json_detail::EqualsIgnoreAsciiCase(sensitive, name)) return true;
    }
    return false;
}

Json JsonMasker::Mask(const Json& body) const {
    return MaskAt(body, 0);
}

Json JsonMasker::MaskAt(const Json& value, int depth) const {
    if (!value.is_structured()) return value;
    if (depth >= kMaxDepth) return kMask;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value) out.push_back(MaskAt(item, depth + 1));
        return out;
    }
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        out[it.key()] = IsSensitive(it.key()) ? Json(kMask) : MaskAt(it.value(), depth + 1);
    }
    return out;
}

std::optional<std::string> JsonMasker::MaskText(std::string_view body) const {
    Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return JsonModel::Dump(Mask(parsed));
}

}  // namespace engine
