// Frame time, fixed-step time and the clocks behind them.
//
// Rules it keeps:
// - deltaTime = unscaledDeltaTime * timeScale, set at frame step 1; inside FixedUpdate and the
//   physics step it reads fixedDeltaTime (0.02 s by default).
// - Fixed steps accumulate scaled time; at most maximumFixedStepsPerFrame run per frame and the
//   excess whole steps are dropped, so a long frame cannot snowball.
// - frameCount counts frames begun: it reads 1 during the first frame.
// - realtimeSinceStartup follows the frame loop's virtual clock (the sum of unscaled frame deltas)
//   unless a real-time source was injected; Now() reads the system's local date-time unless a
//   source was injected. Tests inject; nothing here sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class DateTimeKind : std::uint8_t { Unspecified, Utc, Local };

// A calendar date-time in 100 ns ticks since 0001-01-01T00:00:00 (proleptic Gregorian), with the
// UTC offset that applied to it when it is local.
struct DateTime {
    std::int64_t ticks = 0;
    int utcOffsetMinutes = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;

    // Fields out of range are refused (nullopt); `fractionTicks` is below one second.
    static std::optional<DateTime> FromCivil(int year, int month, int day, int hour, int minute, int second,
                                             std::int64_t fractionTicks = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified,
                                             int utcOffsetMinutes = 0);
    // The moment `unixSeconds` after 1970-01-01T00:00:00Z, shown at `utcOffsetMinutes` as local time.
    static DateTime FromUnixTime(double unixSeconds, int utcOffsetMinutes);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 0 = Sunday.
    int DayOfWeek() const;
    std::int64_t FractionTicks() const { return ticks % kTicksPerSecond; }
    // Seconds since 1970-01-01T00:00:00Z (offset applied for local values).
    double ToUnixTime() const;

    // "2024-03-05T14:07:09.1234567+03:30": up to 7 fraction digits without trailing zeros; the
    // offset only for a local value, "Z" for UTC.
    std::string ToIsoString() const;

    bool operator==(const DateTime&) const = default;
};

class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    // Double precision versions for code that accumulates long runs.
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static float timeScale();
    // Negative values are refused (error line).
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static int maximumFixedStepsPerFrame();
    static void SetMaximumFixedStepsPerFrame(int steps);
    static std::int64_t frameCount();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static bool inFixedTimeStep();
    static DateTime Now();
    static DateTime UtcNow();

    // Injection points. An empty function restores the default.
    static void SetRealtimeSource(std::function<double()> secondsSinceStartup);
    static void SetNowSource(std::function<DateTime()> now);
    // The frame rate a real-time run aims for; -1 means the platform default (60). Headless only.
    static void SetTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();
};

}  // namespace engine
