// Copies of JSON bodies fit for the log: the values of sensitive members are replaced by "***".
//
// Rules it keeps:
// - Member names are compared in a normal form: ASCII case ignored, '_' and '-' dropped, so "OTP",
//   "access_token" and "Refresh-Token" match "otp", "accessToken" and "refreshToken". A match is made
//   at any depth (inside objects and lists); its whole value is replaced, whatever its kind, so a token
//   object or list is hidden too.
// - The input is never changed.
// - Text is parsed under JsonLimits like every body from outside; text past them is not masked (nullopt),
//   and the caller logs its size only. A tree built in code deeper than the limit is cut there with "***".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"

namespace engine {

class JsonMasker {
  public:
    static constexpr int kMaxDepth = JsonLimits::kMaxDepth;

    // "otp", "otpCode", "code", "password", "accessToken", "refreshToken", "token", "tokens", and the
    // other common names of a secret: "authorization", "apiKey", "secret", "clientSecret", "idToken".
    static const std::vector<std::string>& DefaultNames();

    JsonMasker();
    explicit JsonMasker(std::vector<std::string> names);

    Json Mask(const Json& body) const;
    // The masked body as compact text; nullopt when `body` is not JSON or is past JsonLimits (the caller
    // decides what to log then).
    std::optional<std::string> MaskText(std::string_view body) const;

    // "Access_Token" -> "accesstoken".
    static std::string NormalName(std::string_view name);

    // Longest body text a log line carries; a longer one is cut and its size given.
    static constexpr std::size_t kMaxLoggedBytes = 4096;
    // A body fit for a log line: masked JSON, or "<N bytes>" when it is not JSON or is past JsonLimits
    // (a masker cannot see into it); masked text past kMaxLoggedBytes ends in "... <N bytes>".
    std::string ForLog(std::string_view body) const;

  private:
    bool IsSensitive(std::string_view name) const;
    Json MaskAt(const Json& value, int depth) const;

    std::vector<std::string> _names;  // in normal form
};

}  // namespace engine
