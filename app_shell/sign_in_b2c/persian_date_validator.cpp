/*
 * Checks a birth date typed as three Persian-calendar texts and converts it to a Gregorian date.
 * Check does the work and stops at the first failing test; TryValidate returns its verdict and
 * message, and GregorianDate its date, so the two cannot disagree. Nothing is kept between calls.
 */
#include "app_shell/sign_in_b2c/persian_date_validator.h"

#include <charconv>
#include <cstdio>

#include "engine/device/persian_calendar.h"

namespace lab {

namespace {

// An exclusive bound: 1300 is refused and 1301 is the first year accepted.
constexpr int kLowestYear = 1300;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text, so it lasts no longer than that text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The date the parts name, or the error of the first check it fails.
struct Checked {
    std::optional<std::chrono::year_month_day> date;
    const char* error = "";
};

Checked Check(std::string_view yearText, std::string_view monthText, std::string_view dayText) {
    const std::optional<int> year = PersianDateValidator::ParseInteger(yearText);
    if (!year) return {std::nullopt, " سال معتبر نیست "};
    if (*year <= kLowestYear) return {std::nullopt, " سال باید بیشتر از ۱۳۰۰ باشد "};
    const std::optional<int> month = PersianDateValidator::ParseInteger(monthText);
    if (!month) return {std::nullopt, " ماه معتبر نیست "};
    const std::optional<int> day = PersianDateValidator::ParseInteger(dayText);
    if (!day) return {std::nullopt, " روز معتبر نیست "};
    // Month and day are only known to be integers here, so a month of 13 is left for the
    // conversion to refuse.
    const auto date = engine::PersianCalendar::ToGregorian(*year, *month, *day);
    if (!date) return {std::nullopt, " تاریخ تولد معتبر نیست "};
    // Today itself is refused as well; yesterday is the latest date accepted.
    if (std::chrono::sys_days(*date) >= std::chrono::sys_days(engine::LocalDate::Today()))
        return {std::nullopt, " تاریخ باید قبل از امروز باشد "};
    return {date, ""};
}

}  // namespace

// " +12 " gives 12 and "-5" gives -5. Only the digits 0 to 9 count, so the caller must convert
// Persian ones first.
std::optional<int> PersianDateValidator::ParseInteger(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A second sign ("+-5", "--5") is no integer; from_chars takes a lone '-' itself.
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses numbers too large for int, and trailing text: "12a" stops the parser before the end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool PersianDateValidator::TryValidate(std::string_view yearText, std::string_view monthText,
                                       std::string_view dayText, std::string& error) {
    const Checked checked = Check(yearText, monthText, dayText);
    // Written on success too, so an old message is cleared.
    error = checked.error;
    return checked.date.has_value();
}

std::optional<std::chrono::year_month_day> PersianDateValidator::GregorianDate(std::string_view yearText,
                                                                               std::string_view monthText,
                                                                               std::string_view dayText) {
    return Check(yearText, monthText, dayText).date;
}

std::string PersianDateValidator::FormatGregorian(std::chrono::year_month_day date) {
    // Room enough for any value of the type: the longest text, "-32767-255-255", takes 14
    // characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace lab
