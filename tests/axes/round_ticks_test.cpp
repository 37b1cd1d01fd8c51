// Round ticks: worked views (years, fractions, negative, steps of 2.5, a common
// power), views of one value, tiny and huge ranges; properties over random
// ranges (every label reads back exactly to its tick, the ticks cover the view,
// their count bounded, labels apart); and the full-scale range over random
// float data, never crossing zero where the data do not, inside the floats.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "axes/round_ticks.h"
#include "tests/support/watchdog.h"

namespace {

constexpr int Cell = 8;

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Labels(const TickList& list) {
    std::string labels;
    for (int i = 0; i < list.Count; ++i)
        labels += (i ? " " : "") + std::string(list.Ticks[i].Label);
    return labels;
}

// The power of the bracket, 0 without one.
int BracketPower(const TickList& list) {
    if (list.Bracket[0] == '\0')
        return 0;
    int power = 0;
    EXPECT_EQ(std::sscanf(list.Bracket, "[x1e%d]", &power), 1) << list.Bracket;
    return power;
}

// The label read as the number it shows, times the bracket's power: the text as it stands.
double ReadBack(const Tick& tick, int power) {
    const std::string text = std::string(tick.Label) + "e" + std::to_string(power);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << tick.Label;
    return value;
}

struct RoundCase {
    double Low, High;
    const char* Bracket;
    const char* Labels;
};

const RoundCase WorkedViews[] = {
    {1880, 2020, "", "1880 1900 1920 1940 1960 1980 2000 2020"},
    {0, 1, "", "0 0.2 0.4 0.6 0.8 1"},
    {0, 2, "", "0 0.25 0.5 0.75 1 1.25 1.5 1.75 2"},
    {0, 20, "", "0 2.5 5 7.5 10 12.5 15 17.5 20"},
    {0, 9, "", "0 1 2 3 4 5 6 7 8 9"},
    {3, -3, "", "-3 -2 -1 0 1 2 3"},
    {-7.3, -2.1, "", "-7 -6.5 -6 -5.5 -5 -4.5 -4 -3.5 -3 -2.5"},
    {0, 60000, "", "0 10000 20000 30000 40000 50000 60000"},
    {0, 1.2e8, "[x1e6]", "0 20 40 60 80 100 120"},
    {1e-7, 9e-7, "[x1e-6]", "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9"},
    {0.001, 0.0093, "", "0.001 0.002 0.003 0.004 0.005 0.006 0.007 0.008 0.009"},
    {1e-30, 3e-30, "[x1e-30]", "1 1.25 1.5 1.75 2 2.25 2.5 2.75 3"},
    {-3e38, 3e38, "[x1e39]", "-0.3 -0.2 -0.1 0 0.1 0.2 0.3"},
    {1e38, 3e38, "[x1e36]", "100 125 150 175 200 225 250 275 300"},
    // Nothing shortens labels of eight significant digits: they stand as they are.
    {1e7, 1.000001e7, "", "10000000 10000002 10000004 10000006 10000008 10000010"},
    // One value: between the neighbouring multiples of its power of ten.
    {5, 5, "", "4 4.25 4.5 4.75 5 5.25 5.5 5.75 6"},
    {0, 0, "", "-1 -0.75 -0.5 -0.25 0 0.25 0.5 0.75 1"},
    {-5, -5, "", "-6 -5.75 -5.5 -5.25 -5 -4.75 -4.5 -4.25 -4"},
};

// The exact decimal text the labels are made of, plain and as a power, and the value it reads as.
TEST(ExactDecimalText, PlainAndScientific) {
    struct Case { ExactDecimal Number; const char* Plain; const char* Scientific; };
    const Case cases[] = {
        {{0, 0}, "0", "0e0"},           {{0, -5}, "0", "0e0"},
        {{1880, 0}, "1880", "1.88e3"},  {{25, -2}, "0.25", "2.5e-1"},
        {{-3, 0}, "-3", "-3e0"},        {{12, 3}, "12000", "1.2e4"},
        {{75, -1}, "7.5", "7.5e0"},     {{2500, -3}, "2.5", "2.5e0"},
        {{-5, -7}, "-0.0000005", "-5e-7"}, {{1, 6}, "1000000", "1e6"},
        {{123456789, -4}, "12345.6789", "1.23456789e4"},
        {{INT64_MIN, 0}, "-9223372036854775808", "-9.223372036854775808e18"},
    };
    for (const Case& c : cases) {
        char text[TickLabelSize];
        ASSERT_EQ(WritePlainDecimal(c.Number, text, TickLabelSize), int(std::strlen(c.Plain))) << c.Plain;
        EXPECT_STREQ(text, c.Plain);
        ASSERT_EQ(WriteScientificDecimal(c.Number, text, TickLabelSize), int(std::strlen(c.Scientific)));
        EXPECT_STREQ(text, c.Scientific);
        EXPECT_EQ(DecimalValue(c.Number), std::strtod(c.Plain, nullptr)) << c.Plain;
    }
    // Text that does not fit is not written.
    char small[4] = "abc";
    EXPECT_EQ(WritePlainDecimal({12345, 0}, small, sizeof small), 0);
    EXPECT_EQ(WritePlainDecimal({1, 40}, small, sizeof small), 0);
    EXPECT_EQ(WriteScientificDecimal({12345, 0}, small, sizeof small), 0);
    EXPECT_STREQ(small, "abc");
}

TEST(MakeRoundTicks, WorkedViews) {
    for (const RoundCase& c : WorkedViews) {
        TickList list;
        MakeRoundTicks(c.Low, c.High, 640, Cell, &list);
        EXPECT_STREQ(list.Bracket, c.Bracket) << c.Low << " " << c.High;
        EXPECT_EQ(Labels(list), c.Labels) << c.Low << " " << c.High;
    }
}

TEST(MakeRoundTicks, EndsThatAreNotFinite) {
    const double inf = INFINITY, nan = NAN;
    const double ends[][2] = {{0, inf}, {-inf, 0}, {nan, 1}, {1, nan}, {-DBL_MAX, DBL_MAX}};
    for (const auto& e : ends) {
        TickList list;
        MakeRoundTicks(e[0], e[1], 640, Cell, &list);
        EXPECT_EQ(list.Count, 0) << e[0] << " " << e[1];
    }
}

// Doubles past what floats hold still get ticks, down to the smallest.
TEST(MakeRoundTicks, DoublesPastTheFloats) {
    struct Case { double Low, High; int Fewest; };
    const Case cases[] = {{5e-324, 2e-323, 1}, {1e-310, 9e-310, 5}, {1e300, 9e300, 5}, {-1e300, 1e300, 5}};
    for (const Case& c : cases) {
        ExpectReturns([&] {
            TickList list;
            MakeRoundTicks(c.Low, c.High, 640, Cell, &list);
            EXPECT_GE(list.Count, c.Fewest) << c.Low << " " << c.High;
            for (int t = 0; t < list.Count; ++t) {
                EXPECT_GE(list.Ticks[t].Value, c.Low) << c.Low;
                EXPECT_LE(list.Ticks[t].Value, c.High) << c.Low;
            }
        });
    }
}

// A random view of floats: its middle of any sign and magnitude 1e-36 to 1e36, its span 1e-6 to 10 times that.
void RandomRange(std::mt19937_64& random, double* low, double* high) {
    std::uniform_real_distribution<double> magnitude(-36, 36), relative(-6, 1), unit(0, 1);
    const double middle = std::pow(10.0, magnitude(random)) * (random() % 2 ? 1 : -1);
    const double span = std::fabs(middle) * std::pow(10.0, relative(random));
    *low = float(middle - span * unit(random));
    *high = float(*low + span);
    if (!std::isfinite(*high) || *high == *low)
        *high = float(*low + std::fabs(*low));
}

TEST(MakeRoundTicks, RandomRangesReadBackAndCover) {
    Watchdog watchdog("random round views", 120);
    std::mt19937_64 random(31415926);
    for (int i = 0; i < 20000; ++i) {
        double low = 0, high = 0;
        RandomRange(random, &low, &high);
        const int cell = i % 2 ? Cell : 0;
        const int pixels = cell ? 640 : 100 + int(random() % 400);
        TickList list;
        const RoundStep step = MakeRoundTicks(low, high, pixels, cell, &list);
        const std::string what = std::to_string(i) + ": " + Number(low) + " to " + Number(high);
        const int power = BracketPower(list);
        ASSERT_LE(list.Count, RoundTicksMax) << what;
        ASSERT_GE(list.Count, cell ? 3 : 4) << what;
        // Steps of 1, 2, 2.5 and 5 times a power of ten.
        ASSERT_TRUE(step.Step.Digits == 1 || step.Step.Digits == 2 || step.Step.Digits == 25 || step.Step.Digits == 5);
        for (int t = 0; t < list.Count; ++t) {
            const Tick& tick = list.Ticks[t];
            ASSERT_EQ(ReadBack(tick, power), tick.Value) << what << " label " << tick.Label << list.Bracket;
            const double index = tick.Value / step.Value;
            ASSERT_NEAR(index, std::round(index), 1e-6) << what;
            ASSERT_GE(tick.Value, low - step.Value * 1e-6) << what;
            ASSERT_LE(tick.Value, high + step.Value * 1e-6) << what;
            ASSERT_NEAR(tick.Fraction, (tick.Value - low) / (high - low), 1e-9) << what;
            ASSERT_EQ(tick.Pixel, int(std::lround(tick.Fraction * (pixels - 1)))) << what;
            // The fewest decimals: no zero ends a fraction, no point ends a label.
            const char* point = std::strchr(tick.Label, '.');
            const size_t length = std::strlen(tick.Label);
            if (point) {
                ASSERT_NE(tick.Label[length - 1], '0') << tick.Label;
                ASSERT_NE(tick.Label[length - 1], '.') << tick.Label;
            }
            if (t > 0) {
                ASSERT_GT(tick.Value, list.Ticks[t - 1].Value) << what;
            }
        }
        // The ticks cover the view: no room for another step at either end.
        ASSERT_LT(list.Ticks[0].Value - step.Value, low) << what;
        ASSERT_GT(list.Ticks[list.Count - 1].Value + step.Value, high) << what;
        // A bracket where some label would need more than seven characters at the power of none.
        if (high - low >= std::fabs(low / 2 + high / 2) * 1e-2) {
            for (int t = 0; t < list.Count; ++t)
                ASSERT_LE(std::strlen(list.Ticks[t].Label), size_t(RoundLabelCharsMax)) << what << " " << list.Ticks[t].Label;
        }
        ASSERT_TRUE(LabelsLeaveFreeCell(list, cell)) << what;
    }
}

TEST(FullScaleRange, WorkedRanges) {
    struct Case { float Low, High; double ScaleLow, ScaleHigh; };
    const Case cases[] = {
        {0.5f, 9.5f, 0, 10},        {1880, 2013, 1880, 2020},  {0.001f, 0.0093f, 0.001, 0.01},
        {5, 5, 4, 6},               {0, 0, -1, 1},             {-5, -5, -6, -4},
        {1e-30f, 1e-30f, 0, 2e-30}, {0.3f, 0.7f, 0.3, 0.7},    {0.1f, 99, 0, 100},
        {-99, -0.1f, -100, 0},      {-3, 7, -4, 8},
        {3e38f, FLT_MAX, 3e38, FLT_MAX}, {1, FLT_MAX, 0, FLT_MAX}, {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX},
    };
    for (const Case& c : cases) {
        double low = 0, high = 0;
        RoundStep step;
        ASSERT_TRUE(FullScaleRange(c.Low, c.High, 640, Cell, &low, &high, &step));
        EXPECT_NEAR(low, c.ScaleLow, std::fabs(c.ScaleLow) * 1e-15) << c.Low << " " << c.High;
        EXPECT_NEAR(high, c.ScaleHigh, std::fabs(c.ScaleHigh) * 1e-15) << c.Low << " " << c.High;
    }
    double low = 7, high = 7;
    RoundStep step;
    EXPECT_FALSE(FullScaleRange(NAN, 1, 640, Cell, &low, &high, &step));
    EXPECT_FALSE(FullScaleRange(0, INFINITY, 640, Cell, &low, &high, &step));
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, 7);
}

// An axis too short for any two labels still gets a full scale: its two ends.
TEST(FullScaleRange, AxisTooShortForLabels) {
    ExpectReturns([] {
        double low = 0, high = 0;
        RoundStep step;
        ASSERT_TRUE(FullScaleRange(1234.5f, 1234.75f, 12, Cell, &low, &high, &step));
        EXPECT_LE(low, 1234.5);
        EXPECT_GE(high, 1234.75);
        TickList list;
        LayOutRoundStep(low, high, step, 12, &list);
        EXPECT_EQ(list.Count, 2);
    });
}

TEST(FullScaleRange, RandomFloatData) {
    Watchdog watchdog("random full scales", 120);
    std::mt19937_64 random(2718281828);
    int widenedByDataStep = 0;
    for (int i = 0; i < 10000; ++i) {
        double a = 0, b = 0;
        RandomRange(random, &a, &b);
        float low = float(a), high = i % 10 == 0 ? low : float(b);  // one value now and then
        const std::string what = std::to_string(i) + ": " + Number(low) + " to " + Number(high);
        double scaleLow = 0, scaleHigh = 0;
        RoundStep step;
        ASSERT_TRUE(FullScaleRange(low, high, 640, Cell, &scaleLow, &scaleHigh, &step)) << what;
        ASSERT_LE(scaleLow, low) << what;
        ASSERT_GE(scaleHigh, high) << what;
        ASSERT_LT(scaleLow, scaleHigh) << what;
        ASSERT_GE(scaleLow, -double(FLT_MAX)) << what;
        ASSERT_LE(scaleHigh, double(FLT_MAX)) << what;
        if (low >= 0) {
            ASSERT_GE(scaleLow, 0) << what;
        }
        if (high <= 0) {
            ASSERT_LE(scaleHigh, 0) << what;
        }
        // The ends are the first and last ticks of the step, the nearest outside the data, and the
        // step's ticks keep to the count and apart.
        TickList list;
        LayOutRoundStep(scaleLow, scaleHigh, step, 640, &list);
        ASSERT_GE(list.Count, 2) << what;
        ASSERT_LE(list.Count, RoundTicksMax) << what;
        ASSERT_TRUE(LabelsLeaveFreeCell(list, Cell)) << what;
        ASSERT_EQ(list.Ticks[0].Value, scaleLow) << what;
        ASSERT_EQ(list.Ticks[list.Count - 1].Value, scaleHigh) << what;
        if (low != high) {
            ASSERT_GT(scaleLow + step.Value, low) << what;
            ASSERT_LT(scaleHigh - step.Value, high) << what;
        }
        // No smaller step of the ladder from the data's would have done.
        const RoundStep dataStep = ChooseRoundStep(low, high, 640, Cell);
        ASSERT_GE(RoundStepRung(step.Step), RoundStepRung(dataStep.Step)) << what;
        if (low != high)
            widenedByDataStep += RoundStepRung(step.Step) == RoundStepRung(dataStep.Step);
    }
    // Most data keep their own step.
    EXPECT_GT(widenedByDataStep, 10000 * 9 / 10 / 2);
}

}  // namespace
