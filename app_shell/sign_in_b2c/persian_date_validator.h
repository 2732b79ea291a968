// The registration form's birth-date check: year, month and day as typed, in the Persian calendar,
// must make a real date before today.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lab {

class PersianDateValidator {
  public:
    // The first failing step gives false and its text in `error`; a date that passes leaves
    // `error` empty. The parts are decimal integers in ASCII digits, with an optional sign and
    // blanks around them.
    static bool TryValidate(std::string_view yearText, std::string_view monthText, std::string_view dayText,
                            std::string& error);

    // The Gregorian date of parts that pass TryValidate; empty otherwise.
    static std::optional<std::chrono::year_month_day> GregorianDate(std::string_view yearText,
                                                                    std::string_view monthText,
                                                                    std::string_view dayText);

    // "yyyy-MM-dd", as the sign-up body carries a birth date.
    static std::string FormatGregorian(std::chrono::year_month_day date);

    // A part as the checks read it; empty when it is no integer (or none that fits an int).
    static std::optional<int> ParseInteger(std::string_view text);
};

}  // namespace lab
