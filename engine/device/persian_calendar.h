// The Persian (solar) calendar over ICU ("fa_IR@calendar=persian", not lenient), and today's
// local date.
//
// Rules it keeps:
// - Conversions are between calendar dates; no time zone or time of day takes part, so a date
//   never shifts by one near midnight.
// - An invalid date fails (empty optional): a Gregorian date that does not exist, a Persian month
//   outside 1..12, a day past the month's end (Esfand has 29 or 30 days by leap year), or a year
//   outside the supported range (Persian 1..9378, Gregorian up to 9999).
// - Today's local date is the date of Time::Now(), so the clock tests inject there reaches it.
#pragma once

#include <chrono>
#include <compare>
#include <optional>

namespace engine {

struct PersianDate {
    int year = 1;
    int month = 1;  // 1 = Farvardin .. 12 = Esfand
    int day = 1;
    friend auto operator<=>(const PersianDate&, const PersianDate&) = default;
};

class PersianCalendar {
  public:
    static constexpr int MaxYear = 9378;

    static std::optional<PersianDate> FromGregorian(std::chrono::year_month_day date);
    static std::optional<std::chrono::year_month_day> ToGregorian(int year, int month, int day);
    static std::optional<std::chrono::year_month_day> ToGregorian(const PersianDate& date) {
        return ToGregorian(date.year, date.month, date.day);
    }
};

class LocalDate {
  public:
    static std::chrono::year_month_day Today();
};

}  // namespace engine
