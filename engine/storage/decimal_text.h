// Reading decimal text into a float the same way under every locale: '.' as the separator, no
// grouping. Writing is engine/math's ToRoundTripString, whose text this reads back exactly.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Accepts surrounding ASCII white space and a leading '+' or '-'; empty when anything else is left
// or the value is outside the float range.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine
