#include "engine/device/persian_calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/time.h"

namespace engine {
namespace {

constexpr double MillisPerDay = 86400000.0;
// Noon keeps the instant well inside the day whatever rounding ICU does.
constexpr double Noon = MillisPerDay / 2;

// ICU calendars work in time zones; in UTC a calendar date and an instant map one to one.
std::unique_ptr<icu::Calendar> NewPersianCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        *icu::TimeZone::getGMT(), icu::Locale("fa_IR@calendar=persian"), status));
    if (U_FAILURE(status) || !calendar || std::strcmp(calendar->getType(), "persian") != 0) return nullptr;
    calendar->setLenient(false);
    return calendar;
}

}  // namespace

std::optional<PersianDate> PersianCalendar::FromGregorian(std::chrono::year_month_day date) {
    if (!date.ok() || static_cast<int>(date.year()) < 1 || static_cast<int>(date.year()) > 9999)
        return std::nullopt;
    auto calendar = NewPersianCalendar();
    if (!calendar) return std::nullopt;
    double days = std::chrono::sys_days(date).time_since_epoch().count();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(days * MillisPerDay + Noon, status);
    PersianDate persian;
    persian.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    persian.month = calendar->get(UCAL_MONTH, status) + 1;
    persian.day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status) || persian.year < 1) return std::nullopt;
    return persian;
}

std::optional<std::chrono::year_month_day> PersianCalendar::ToGregorian(int year, int month, int day) {
    if (year < 1 || year > MaxYear || month < 1 || month > 12 || day < 1) return std::nullopt;
    auto calendar = NewPersianCalendar();
    if (!calendar) return std::nullopt;
    calendar->clear();
    calendar->set(year, month - 1, day, 12, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    // Not lenient: a day past the month's end is an error here instead of rolling into the next month.
    UDate instant = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    auto days = static_cast<int>(std::floor(instant / MillisPerDay));
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days)));
}

std::chrono::year_month_day LocalDate::Today() {
    DateTime now = Time::Now();
    return std::chrono::year_month_day(std::chrono::year(now.Year()),
                                       std::chrono::month(static_cast<unsigned>(now.Month())),
                                       std::chrono::day(static_cast<unsigned>(now.Day())));
}

}  // namespace engine
