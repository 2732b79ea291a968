// Copies of JSON bodies fit for the log: the values of sensitive members are replaced by "***".
//
// Rules it keeps:
// - Members are matched by name in any ASCII case, at any depth (inside objects and lists); the whole value
//   of a match is replaced, whatever its kind, so a token object or list is hidden too.
// - The input is never changed.
// - Nesting deeper than kMaxDepth is replaced by "***" as a whole: the body comes from outside, and the log
//   writer must not recurse without bound on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"

namespace engine {

class JsonMasker {
  public:
    static constexpr int kMaxDepth = 200;

    // "otp", "otpCode", "code", "password", "accessToken", "refreshToken", "token", "tokens".
    static const std::vector<std::string>& DefaultNames();

    JsonMasker();
    explicit JsonMasker(std::vector<std::string> names);

    Json Mask(const Json& body) const;
    // The masked body as compact text; nullopt when `body` is not JSON (the caller decides what to log then).
    std::optional<std::string> MaskText(std::string_view body) const;

  private:
    bool IsSensitive(std::string_view name) const;
    Json MaskAt(const Json& value, int depth) const;

    std::vector<std::string> _names;
};

}  // namespace engine
