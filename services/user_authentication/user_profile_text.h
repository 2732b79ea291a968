// Readings of profile texts that both account clients share.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/time.h"

namespace lab {

// The server's gender in any letter case: "male" is male, everything else is not.
bool IsMale(std::string_view gender);

// An ISO 8601 date, or date and time ("2006-09-06", "2006-09-06T00:00:00.000Z",
// "2006-09-05T20:30:00-04:00"). A time that names its zone comes back in the device's local time
// (the offset of Time::Now()), so a birth date stored as local midnight in UTC keeps its day;
// one without a zone comes back as written. Nullopt for anything else.
std::optional<engine::DateTime> ParseProfileDateTime(std::string_view text);

}  // namespace lab
