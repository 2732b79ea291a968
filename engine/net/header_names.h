// Header-name comparison and the check that keeps outside text from forging header lines.
#pragma once

#include <string_view>

namespace engine::detail {

bool SameHeaderName(std::string_view a, std::string_view b);

// Throws std::invalid_argument for an empty name, a name with a character outside an HTTP
// token, or a value with a line break or a NUL.
void CheckHeader(std::string_view name, std::string_view value);

}  // namespace engine::detail

namespace engine {

// Headers whose values say nothing about who asks or what they may do (content type and length,
// caching, dates, the connection): the log shows these and masks every other value, since an
// unknown header may be a key, a session or a location with a code in it.
bool IsHarmlessHeader(std::string_view name);

}  // namespace engine
