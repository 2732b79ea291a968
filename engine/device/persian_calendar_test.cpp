/*
 * Checks the calendar conversions in both directions, first against known pairs and then by
 * walking through thirty years of days. Further tests cover input that must give an empty optional
 * and the upper end of the supported range. The last test replaces the clock behind Time::Now()
 * and follows the date through LocalDate::Today() into the conversion.
 */
#include "engine/device/persian_calendar.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"

namespace engine {
namespace {

using namespace std::chrono;

// One pair that must convert both ways; the reason is printed when a check fails.
struct KnownDate {
    year_month_day gregorian;
    PersianDate persian;
    const char* why;
};

const KnownDate KnownDates[] = {
    {2007y / January / 25, {1385, 11, 5}, "a mid-year date"},
    {2001y / March / 21, {1380, 1, 1}, "Nowruz, the first day of the year"},
    {2006y / September / 6, {1385, 6, 15}, "the last month of 31 days"},
    {2001y / March / 20, {1379, 12, 30}, "Esfand 30 of a leap year (1379)"},
    {2025y / March / 20, {1403, 12, 30}, "Esfand 30 of the leap year 1403"},
    {2024y / February / 29, {1402, 12, 10}, "a Gregorian leap day"},
};

TEST(PersianCalendar, KnownDatesConvertBothWays) {
    for (const auto& c : KnownDates) {
        EXPECT_EQ(PersianCalendar::FromGregorian(c.gregorian), c.persian) << c.why;
        EXPECT_EQ(PersianCalendar::ToGregorian(c.persian), c.gregorian) << c.why;
    }
}

TEST(PersianCalendar, EveryDayOfThirtyYearsRoundTrips) {
    std::optional<PersianDate> previous;
    // Steps through sys_days, which counts real days, so month ends and leap days need no
    // handling. The end is exclusive: the last day checked is 31 December 2029.
    for (sys_days day = sys_days(2000y / January / 1); day < sys_days(2030y / January / 1); day += days(1)) {
        auto persian = PersianCalendar::FromGregorian(year_month_day(day));
        ASSERT_TRUE(persian) << static_cast<int>(year_month_day(day).year());
        ASSERT_EQ(PersianCalendar::ToGregorian(*persian), year_month_day(day));
        // A round trip alone does not check order. Strictly increasing dates also rule out two
        // neighbouring days that give the same Persian date; the first day has nothing to compare
        // with.
        if (previous) {
            ASSERT_LT(*previous, *persian) << "dates must move forward";
        }
        previous = persian;
    }
}

TEST(PersianCalendar, InvalidDatesFail) {
    struct Case {
        int year, month, day;
        const char* why;
    };
    // Months outside 1..12, days below 1 and years outside the range are refused before ICU is
    // asked. Days past a month's end, such as 31 in month 7, fail in the non-lenient calendar.
    const Case cases[] = {
        {1385, 13, 1, "month 13"},
        {1385, 0, 1, "month 0"},
        {1385, 1, 0, "day 0"},
        {1385, 1, 32, "Farvardin has 31 days"},
        {1385, 7, 31, "the second half-year has 30-day months"},
        {1400, 12, 30, "Esfand 30 in a common year"},
        {1403, 12, 31, "Esfand never has 31 days"},
        {0, 1, 1, "year 0"},
        {-5, 1, 1, "a negative year"},
        {PersianCalendar::MaxYear + 1, 1, 1, "past the supported range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersianCalendar::ToGregorian(c.year, c.month, c.day), std::nullopt) << c.why;

    EXPECT_EQ(PersianCalendar::FromGregorian(2007y / February / 30), std::nullopt)
        << "no such Gregorian date";
    EXPECT_EQ(PersianCalendar::FromGregorian(2007y / 13 / 1), std::nullopt) << "month 13";
    // Persian year 1 begins in 622, so this valid Gregorian date lands in a year below 1 and is
    // refused.
    EXPECT_EQ(PersianCalendar::FromGregorian(600y / January / 1), std::nullopt)
        << "before the calendar begins";
}

TEST(PersianCalendar, TheEndsOfTheSupportedRangeConvert) {
    auto last = PersianCalendar::ToGregorian(PersianCalendar::MaxYear, 1, 1);
    ASSERT_TRUE(last);
    // Persian years begin in March, 621 years behind the Gregorian count: 9378 + 621 = 9999.
    EXPECT_EQ(static_cast<int>(last->year()), 9999);
    EXPECT_TRUE(PersianCalendar::FromGregorian(9999y / December / 31));
}

TEST(LocalDate, TodayIsTheDateOfTheInjectedClock) {
    // Without an injected source the clock must still give a date that exists.
    EXPECT_TRUE(LocalDate::Today().ok());
    // Late in the evening in Tehran: the local date, not the UTC one, is today.
    Time::SetNowSource(
        [] { return *DateTime::FromCivil(2007, 1, 25, 23, 50, 0, 0, DateTimeKind::Local, 210); });
    EXPECT_EQ(LocalDate::Today(), 2007y / January / 25);
    // The same pair as the first row of KnownDates, reached here through the clock.
    EXPECT_EQ(PersianCalendar::FromGregorian(LocalDate::Today()), (PersianDate{1385, 11, 5}));
}

}  // namespace
}  // namespace engine
