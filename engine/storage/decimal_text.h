// Decimal text for float values that is the same under every locale: '.' as the separator, no
// grouping, and the shortest text that reads back to the same float.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string FormatFloat(float value);
// Accepts surrounding ASCII white space and a leading '+' or '-'; empty when anything else is left.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine
