/*
 * Converts between calendar fields, tick counts and Unix seconds, and gives access to the frame
 * clock. DateTime keeps wall-clock ticks with the UTC offset beside them, so the calendar getters
 * read ticks directly and only conversions to UTC subtract the offset. The Time functions read and
 * write one shared TimeState reached through T(); the frame counters and clocks are only read
 * here. Injected sources, when set, replace the virtual real-time clock and the system date.
 */
#include "engine/core/time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"

namespace engine {

using detail::Lifecycle;

namespace {

constexpr std::int64_t kTicksPerDay = 86'400LL * DateTime::kTicksPerSecond;

// Days from 0001-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March here, which puts the leap day last; January and February belong
    // to the year before. For 1970-01-01 this gives y = 1969, era 4, year-of-era 369 and
    // day-of-year 306, hence 4 * 146097 + 135080 = 719468, and 719162 is returned.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before month n counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 0000-03-01 and 1970-01-01; 719162 between 0001-01-01 and 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

struct Civil {
    int year, month, day;
};

// Inverse of DaysFromCivil, working in the same March-based years and 400-year eras of 146097
// days.
Civil CivilFromDays(std::int64_t days) {
    const std::int64_t z = days - 719162 + 719468;
    // Integer division truncates toward zero, so a negative count is shifted first to round down.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. The last term keeps the final
    // day of an era, 146096, in year 399; without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so the civil year is one higher.
    const int y = static_cast<int>(yoe + era * 400) + (m <= 2);
    return {y, m, d};
}

// The month must be 1 to 12 because it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

constexpr std::int64_t kUnixEpochTicks = 719162LL * kTicksPerDay;

double SystemUnixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int LocalOffsetMinutes(double unixSeconds) {
    // Rounds down, so a fractional time before 1970 falls in the second that contains it.
    const std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm local{};
    localtime_r(&t, &local);
    // The offset is the one in force at that moment, daylight saving included; it arrives in
    // seconds, so 12600 becomes 210.
    return static_cast<int>(local.tm_gmtoff / 60);
}

// Returns a reference, so the setters below change the shared state itself.
detail::TimeState& T() {
    return Lifecycle::S().time;
}

}  // namespace

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks, DateTimeKind kind,
                                            int utcOffsetMinutes) {
    // The order matters: the month is checked before DaysInMonth() uses it as an index. Second 60
    // is refused, and offsets may reach 14 hours either way.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= kTicksPerSecond || utcOffsetMinutes < -14 * 60 ||
        utcOffsetMinutes > 14 * 60)
        return std::nullopt;
    DateTime value;
    value.ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
                  (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond + fractionTicks;
    value.kind = kind;
    // The offset is recorded, not applied, as the fields are already wall time. Other kinds store
    // 0, so a passed offset cannot make equal values compare unequal.
    value.utcOffsetMinutes = kind == DateTimeKind::Local ? utcOffsetMinutes : 0;
    return value;
}

DateTime DateTime::FromUnixTime(double unixSeconds, int utcOffsetMinutes) {
    // Rounding down keeps the fraction non-negative: -0.25 splits into -1 and 7,500,000 ticks.
    const double whole = std::floor(unixSeconds);
    std::int64_t fraction = std::llround((unixSeconds - whole) * kTicksPerSecond);
    std::int64_t seconds = static_cast<std::int64_t>(whole) + utcOffsetMinutes * 60LL;
    // Rounding to ticks can reach a full second: 0.99999999 gives 10,000,000 ticks, which must
    // carry into the seconds.
    if (fraction >= kTicksPerSecond) {
        fraction -= kTicksPerSecond;
        ++seconds;
    }
    DateTime value;
    value.ticks = kUnixEpochTicks + seconds * kTicksPerSecond + fraction;
    value.kind = DateTimeKind::Local;
    value.utcOffsetMinutes = utcOffsetMinutes;
    return value;
}

int DateTime::Year() const {
    return CivilFromDays(ticks / kTicksPerDay).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks / kTicksPerDay).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks / kTicksPerDay).day;
}
int DateTime::Hour() const {
    // The operators group from the left: first the ticks within the day, then whole hours.
    // Minute() and Second() follow the same pattern.
    return static_cast<int>(ticks % kTicksPerDay / (3600 * kTicksPerSecond));
}
int DateTime::Minute() const {
    return static_cast<int>(ticks % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond));
}
int DateTime::Second() const {
    return static_cast<int>(ticks % (60 * kTicksPerSecond) / kTicksPerSecond);
}
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const {
    // Day 0 maps to 1, Monday; day 6 gives 7 % 7 = 0, Sunday.
    return static_cast<int>((ticks / kTicksPerDay + 1) % 7);
}

double DateTime::ToUnixTime() const {
    const std::int64_t local = ticks - kUnixEpochTicks;
    // An Unspecified value is treated like UTC, with nothing subtracted.
    const std::int64_t offset = kind == DateTimeKind::Local ? utcOffsetMinutes * 60LL * kTicksPerSecond : 0;
    // A double near 1.7 billion seconds has steps of about 0.24 microseconds, so the last ticks
    // may not survive a round trip.
    return static_cast<double>(local - offset) / kTicksPerSecond;
}

std::string DateTime::ToIsoString() const {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                  Minute(), Second());
    std::string result = text;
    // Half a second prints as ".5000000" and is cut to ".5". The nonzero check guarantees that
    // trimming stops at a digit.
    if (std::int64_t fraction = FractionTicks(); fraction != 0) {
        std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
        std::string digits = text;
        while (digits.back() == '0') digits.pop_back();
        result += digits;
    }
    if (kind == DateTimeKind::Utc) {
        result += 'Z';
    } else if (kind == DateTimeKind::Local) {
        const int offset = utcOffsetMinutes;
        // The sign is printed separately, so -210 becomes "-03:30" and -30 keeps its minus
        // although its hour part is 0.
        const int magnitude = offset < 0 ? -offset : offset;
        std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60,
                      magnitude % 60);
        result += text;
    }
    return result;
}

float Time::deltaTime() {
    const auto& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    const auto& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float Time::time() {
    // The running total stays in double precision; only the returned copy is narrowed.
    return static_cast<float>(T().time);
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
double Time::timeAsDouble() {
    return T().time;
}
double Time::unscaledTimeAsDouble() {
    return T().unscaledTime;
}
float Time::timeScale() {
    return T().timeScale;
}

void Time::SetTimeScale(float scale) {
    // Written as a negation so that NaN, which fails every comparison, is refused too. Zero is
    // accepted and makes scaled time stand still.
    if (!(scale >= 0)) {
        Log::Error("Time scale must be zero or positive; " + std::to_string(scale) + " is refused");
        return;
    }
    T().timeScale = scale;
}

float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Zero is refused here, unlike for the time scale, and so is NaN; the previous step stays in
    // force.
    if (!(seconds > 0)) {
        Log::Error("Fixed delta time must be positive; " + std::to_string(seconds) + " is refused");
        return;
    }
    T().fixedDeltaTime = seconds;
}

float Time::fixedTime() {
    return static_cast<float>(T().fixedTime);
}
int Time::maximumFixedStepsPerFrame() {
    return T().maxFixedSteps;
}
void Time::SetMaximumFixedStepsPerFrame(int steps) {
    // Values below 1 are raised to 1 without a log line.
    T().maxFixedSteps = steps < 1 ? 1 : steps;
}
std::int64_t Time::frameCount() {
    return T().frameCount;
}
bool Time::inFixedTimeStep() {
    return T().inFixedStep;
}

double Time::realtimeSinceStartupAsDouble() {
    const auto& t = T();
    return t.realtimeSource ? t.realtimeSource() : t.virtualRealtime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}

DateTime Time::Now() {
    const auto& t = T();
    // An injected value is returned as it is, whatever its kind or offset.
    if (t.nowSource) return t.nowSource();
    const double now = SystemUnixSeconds();
    // The offset is looked up for the same reading of the clock, so the two agree even around a
    // daylight saving change.
    return DateTime::FromUnixTime(now, LocalOffsetMinutes(now));
}

DateTime Time::UtcNow() {
    // Built on Now(), so an injected source governs both clocks.
    DateTime now = Now();
    // The offset must be subtracted before it is cleared below: 15:30 at +210 minutes becomes
    // 12:00. An Unspecified value keeps its ticks and is only relabeled as UTC.
    if (now.kind == DateTimeKind::Local) now.ticks -= now.utcOffsetMinutes * 60LL * DateTime::kTicksPerSecond;
    now.kind = DateTimeKind::Utc;
    now.utcOffsetMinutes = 0;
    return now;
}

void Time::SetRealtimeSource(std::function<double()> secondsSinceStartup) {
    T().realtimeSource = std::move(secondsSinceStartup);
}
void Time::SetNowSource(std::function<DateTime()> now) {
    T().nowSource = std::move(now);
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    T().targetFrameRate = framesPerSecond;
}
int Time::targetFrameRate() {
    return T().targetFrameRate;
}

}  // namespace engine
