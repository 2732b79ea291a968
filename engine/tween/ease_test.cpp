/*
 * Checks EvaluateEase against a separate double-precision copy of each easing formula, and pins
 * the shape and names of the eases. Cases pairs each Ease with its reference lambda; the
 * comparison, exact-end and name tests walk that one table, so a row added there reaches all
 * three. Sample scans one curve for its lowest and highest value, which the overshoot, elastic and
 * unit-range tests hold against bounds. The last tests read eases from names, directly and through
 * JSON.
 */
#include "engine/tween/ease.h"

#include "engine/serial/json_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Expected values come from the classic (time, begin, change, duration) easing equations, written
// here in that form with begin 0, change 1 and duration 1, so a slip in the library's algebra shows.
constexpr double kPi = 3.14159265358979323846;
// Overshoot constant of the Back family: with this value OutBack peaks near 1.1, about 10% past
// the end.
constexpr double kS = 1.70158;

// Four parabolas that meet at 1. As 7.5625 is 2.75 squared, the first arc reaches 1 at t = 1/2.75;
// the second starts half a unit of 1/2.75 from its centre, giving 0.25 + 0.75 = 1, and the later
// offsets close the same way.
double OutBounceRef(double t, double b = 0, double c = 1, double d = 1) {
    // The division inside the condition also normalises t for every branch below, so this test has
    // to run first.
    if ((t /= d) < (1 / 2.75)) return c * (7.5625 * t * t) + b;
    if (t < (2 / 2.75)) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + .75) + b;
    }
    if (t < (2.5 / 2.75)) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + .9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + .984375) + b;
}
double InBounceRef(double t, double b = 0, double c = 1, double d = 1) {
    // OutBounce run backwards and flipped. Begin is passed as 0 so that b is added once, here.
    return c - OutBounceRef(d - t, 0, c, d) + b;
}

struct EaseCase {
    Ease ease;
    std::function<double(double)> reference;
};

std::vector<EaseCase> Cases() {
    // The lambdas copy these locals with [=]; captured by reference they would dangle once the
    // vector is returned.
    const double c = 1, b = 0, d = 1;
    return {
        {Ease::Linear, [=](double t) { return c * t / d + b; }},
        {Ease::InSine, [=](double t) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }},
        {Ease::OutSine, [=](double t) { return c * std::sin(t / d * (kPi / 2)) + b; }},
        {Ease::InOutSine, [=](double t) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }},
        {Ease::InQuad,
         [=](double t) {
             t /= d;
             return c * t * t + b;
         }},
        {Ease::OutQuad,
         [=](double t) {
             t /= d;
             return -c * t * (t - 2) + b;
         }},
        {Ease::InOutQuad,
         [=](double t) {
             // Scales time to 0..2, so each half spans one unit. t = 0.25 becomes 0.5 and gives
             // 0.125; t = 0.8 becomes 1.6, then 0.6 after the decrement, and gives 0.92.
             if ((t /= d / 2) < 1) return c / 2 * t * t + b;
             --t;
             return -c / 2 * (t * (t - 2) - 1) + b;
         }},
        {Ease::InCubic,
         [=](double t) {
             t /= d;
             return c * t * t * t + b;
         }},
        {Ease::OutCubic,
         [=](double t) {
             t = t / d - 1;
             return c * (t * t * t + 1) + b;
         }},
        {Ease::InOutCubic,
         [=](double t) {
             if ((t /= d / 2) < 1) return c / 2 * t * t * t + b;
             t -= 2;
             return c / 2 * (t * t * t + 2) + b;
         }},
        {Ease::InQuart,
         [=](double t) {
             t /= d;
             return c * t * t * t * t + b;
         }},
        {Ease::OutQuart,
         [=](double t) {
             t = t / d - 1;
             // An even power loses the sign of the shifted t, hence the negated c; the odd powers
             // in OutCubic and OutQuint keep it and add 1 instead.
             return -c * (t * t * t * t - 1) + b;
         }},
        {Ease::InOutQuart,
         [=](double t) {
             if ((t /= d / 2) < 1) return c / 2 * t * t * t * t + b;
             t -= 2;
             return -c / 2 * (t * t * t * t - 2) + b;
         }},
        {Ease::InQuint,
         [=](double t) {
             t /= d;
             return c * t * t * t * t * t + b;
         }},
        {Ease::OutQuint,
         [=](double t) {
             t = t / d - 1;
             return c * (t * t * t * t * t + 1) + b;
         }},
        {Ease::InOutQuint,
         [=](double t) {
             if ((t /= d / 2) < 1) return c / 2 * t * t * t * t * t + b;
             t -= 2;
             return c / 2 * (t * t * t * t * t + 2) + b;
         }},
        {Ease::InExpo, [=](double t) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }},
        {Ease::OutExpo, [=](double t) { return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b; }},
        {Ease::InOutExpo,
         [=](double t) {
             // Both ends are tested before t is rescaled; afterwards t == d would match the
             // midpoint.
             if (t == 0) return b;
             if (t == d) return b + c;
             if ((t /= d / 2) < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
             --t;
             return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
         }},
        {Ease::InCirc,
         [=](double t) {
             t /= d;
             return -c * (std::sqrt(1 - t * t) - 1) + b;
         }},
        {Ease::OutCirc,
         [=](double t) {
             t = t / d - 1;
             return c * std::sqrt(1 - t * t) + b;
         }},
        {Ease::InOutCirc,
         [=](double t) {
             if ((t /= d / 2) < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
             t -= 2;
             return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
         }},
        {Ease::InBack,
         [=](double t) {
             t /= d;
             return c * t * t * ((kS + 1) * t - kS) + b;
         }},
        {Ease::OutBack,
         [=](double t) {
             t = t / d - 1;
             return c * (t * t * ((kS + 1) * t + kS) + 1) + b;
         }},
        {Ease::InOutBack,
         [=](double t) {
             // Each half covers only half the change, so its overshoot is halved too. Raising s to
             // about 2.59 doubles the overshoot of the full curve to about 0.2, which brings the
             // result back to about 0.1.
             const double s = kS * 1.525;
             if ((t /= d / 2) < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
             t -= 2;
             return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
         }},
        {Ease::InElastic,
         [=](double t) {
             if (t == 0) return b;
             if ((t /= d) == 1) return b + c;
             // s shifts the sine by a quarter period, so at shifted time 0 the sine is -1 and the
             // value is exactly 1. That shift fits only while the amplitude a equals the change c.
             const double p = d * .3, a = c, s = p / 4;
             t -= 1;
             return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
         }},
        {Ease::OutElastic,
         [=](double t) {
             if (t == 0) return b;
             if ((t /= d) == 1) return b + c;
             const double p = d * .3, a = c, s = p / 4;
             return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
         }},
        {Ease::InOutElastic,
         [=](double t) {
             if (t == 0) return b;
             // Time now runs 0..2, so the end is 2, not 1. At t = 1 both halves give 0.5, which
             // keeps the curve continuous.
             if ((t /= d / 2) == 2) return b + c;
             const double p = d * (.3 * 1.5), a = c, s = p / 4;
             if (t < 1) {
                 t -= 1;
                 return -.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
             }
             t -= 1;
             return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * .5 + c + b;
         }},
        {Ease::InBounce, [=](double t) { return InBounceRef(t); }},
        {Ease::OutBounce, [=](double t) { return OutBounceRef(t); }},
        {Ease::InOutBounce,
         [=](double t) {
             // Two half-size bounces joined at 0.5. For t = 0.25 this is InBounceRef(0.5) * 0.5 =
             // 0.234375 * 0.5 = 0.1171875.
             if (t < d / 2) return InBounceRef(t * 2, 0, c, d) * .5 + b;
             return OutBounceRef(t * 2 - d, 0, c, d) * .5 + c * .5 + b;
         }},
    };
}

TEST(Ease, EveryEaseMatchesTheClassicEquations) {
    // 0, 0.5 and 1 pin the ends and the midpoint; 0.25 and 0.8 catch a wrong half of an InOut ease,
    // whose midpoint is 0.5 whatever its halves do.
    const std::vector<double> times{0.0, 0.25, 0.5, 0.8, 1.0};
    const auto cases = Cases();
    // Linear plus ten families in In, Out and InOut form make 31.
    ASSERT_EQ(cases.size(), 31u) << "a new ease needs a row here";
    for (const auto& row : cases) {
        for (double t : times) {
            // The function takes a float time while the reference gets the double, so 0.8 differs
            // slightly between them; the tolerance covers that and float rounding.
            EXPECT_NEAR(EvaluateEase(row.ease, static_cast<float>(t)), row.reference(t), 1e-5)
                << ToString(row.ease) << " at t = " << t;
        }
    }
}

// Compares with EXPECT_EQ on purpose: an exponential or elastic formula left to itself misses an
// end by 0.0005 to 0.001, and a tween would then stop short of its value.
TEST(Ease, EndsAreExactForEveryEase) {
    for (const auto& row : Cases()) {
        EXPECT_EQ(EvaluateEase(row.ease, 0.0f), 0.0f) << ToString(row.ease);
        EXPECT_EQ(EvaluateEase(row.ease, 1.0f), 1.0f) << ToString(row.ease);
    }
}

struct Range {
    // The limits start inverted so that the first sample replaces both.
    float min = 1e9f;
    float max = -1e9f;
};

Range Sample(Ease ease, float k, float period = 0.0f) {
    Range r;
    // 2001 samples, both ends included. The step of 0.0005 can miss the OutBack peak by at most
    // half a step, which changes the value by about 1e-7.
    for (int i = 0; i <= 2000; ++i) {
        const float v = EvaluateEase(ease, i / 2000.0f, k, period);
        r.min = std::min(r.min, v);
        r.max = std::max(r.max, v);
    }
    return r;
}

TEST(Ease, BackOvershootsByTheClassicAmountAndGrowsWithTheParameter) {
    // OutBack 1 + (s+1)u^3 + s u^2 (u = t - 1) peaks where its derivative is 0: u = -2s / (3(s+1)).
    const double u = -2 * kS / (3 * (kS + 1));
    const double peak = 1 + (kS + 1) * u * u * u + kS * u * u;
    EXPECT_NEAR(Sample(Ease::OutBack, kDefaultOvershoot).max, peak, 1e-4);
    // InBack is OutBack turned about the centre, so it dips below 0 by as much as OutBack rises
    // above 1.
    EXPECT_NEAR(Sample(Ease::InBack, kDefaultOvershoot).min, 1 - peak, 1e-4);
    const Range inOut = Sample(Ease::InOutBack, kDefaultOvershoot);
    EXPECT_LT(inOut.min, 0.0f);
    EXPECT_GT(inOut.max, 1.0f);
    EXPECT_GT(Sample(Ease::OutBack, 3.0f).max, Sample(Ease::OutBack, kDefaultOvershoot).max);
    EXPECT_EQ(Sample(Ease::OutBack, 0.0f).max, 1.0f) << "no overshoot parameter is a plain cubic";
}

TEST(Ease, ElasticSwingsPastBothSidesAndAmplitudeWidensTheSwing) {
    const Range out = Sample(Ease::OutElastic, kDefaultAmplitude);
    // By the reference formula the sine is 1 at t = 0.15, where the decay is 2^-1.5, about 0.35.
    EXPECT_GT(out.max, 1.3f) << "the first swing of OutElastic passes the end by about a third";
    // With amplitude 1 the wave added to 1 is never larger than 1, so the lowest point is the
    // start, at 0.
    EXPECT_LT(out.min, 0.0f + 1e-6f);
    EXPECT_LT(Sample(Ease::InElastic, kDefaultAmplitude).min, -0.3f);
    const Range inOut = Sample(Ease::InOutElastic, kDefaultAmplitude);
    EXPECT_LT(inOut.min, 0.0f);
    EXPECT_GT(inOut.max, 1.0f);
    EXPECT_GT(Sample(Ease::OutElastic, 2.0f).max, out.max);
    // A longer period means fewer, slower swings: the first peak comes later.
    auto firstPeak = [](float period) {
        float best = 0.0f, at = 0.0f;
        for (int i = 0; i <= 2000; ++i) {
            const float t = i / 2000.0f, v = EvaluateEase(Ease::OutElastic, t, 1.0f, period);
            // The comma keeps both assignments under the if; the strict comparison keeps the
            // earliest of equal samples.
            if (v > best) best = v, at = t;
        }
        return at;
    };
    EXPECT_GT(firstPeak(0.6f), firstPeak(0.3f));
}

TEST(Ease, BounceAndTheMonotoneFamiliesStayInsideTheUnitRange) {
    for (Ease e : {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, Ease::InOutSine, Ease::InOutExpo,
                   Ease::InOutCirc, Ease::OutQuint}) {
        const Range r = Sample(e, kDefaultOvershoot);
        EXPECT_GE(r.min, 0.0f) << ToString(e);
        EXPECT_LE(r.max, 1.0f + 1e-6f) << ToString(e);
    }
}

TEST(Ease, NamesRoundTripAndUnknownNamesAreRejected) {
    for (const auto& row : Cases()) {
        // EaseFromName returns an optional, and an empty one compares unequal to any ease, so a
        // missing name fails here without being dereferenced.
        EXPECT_EQ(EaseFromName(ToString(row.ease)), row.ease);
    }
    EXPECT_EQ(EaseFromName("OutQuad"), Ease::OutQuad);
    EXPECT_FALSE(EaseFromName("outquad").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
    // Other tests depend on this default: the halfway value in property_tweens_test.cpp uses the
    // 0.75 that OutQuad gives at 0.5.
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

struct FadeSettings {
    // Differs from kDefaultEase and from the parsed OutBounce, so the test can tell which source a
    // value came from.
    Ease fadeEase = Ease::InOutSine;
    static void Describe(Fields<FadeSettings>& f) { f.Field("fadeEase", &FadeSettings::fadeEase); }
};

TEST(Ease, DocumentsNameEases) {
    EXPECT_EQ(JsonModel::Parse<FadeSettings>(R"({"fadeEase":"OutBounce"})").fadeEase, Ease::OutBounce);
    EXPECT_EQ(JsonModel::Parse<FadeSettings>("{}").fadeEase, Ease::InOutSine);
}

}  // namespace
}  // namespace engine
