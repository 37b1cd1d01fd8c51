// Logarithmic ticks: worked views (many decades, a few, less than one), and
// random decade spans: ticks at the multiples the span calls for, every label
// reading back exactly to its tick, placed by the logarithmic mapping, at
// least two in every view, labels apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "axes/log_ticks.h"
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

TEST(MakeLogTicks, WorkedViews) {
    struct Case { double Low, High; const char* Labels; };
    const Case cases[] = {
        {1, 1e6, "1 10 100 1000 10000 1e5 1e6"},
        {0.01, 1000, "0.01 0.1 1 10 100 1000"},
        {1e-3, 1e3, "0.001 0.01 0.1 1 10 100 1000"},
        {1e-40, 1e38, "1e-40 1e-30 1e-20 1e-10 1 1e10 1e20 1e30"},
        {1e-20, 1e20, "1e-20 1e-15 1e-10 1e-5 1 1e5 1e10 1e15 1e20"},
        // Fewer than three decades: 2 and 5 between the powers.
        {1, 10, "1 2 5 10"},
        {3, 40, "5 10 20"},
        {1e5, 1e6, "1e5 2e5 5e5 1e6"},
        {0.002, 0.3, "0.002 0.005 0.01 0.02 0.05 0.1 0.2"},
        // Less than a decade: 2 and 5, then 1 to 9, then round steps of the range.
        {2, 5, "2 5"},
        {2.5, 7.5, "3 4 5 6 7"},
        {2.1, 2.9, "2.1 2.2 2.3 2.4 2.5 2.6 2.7 2.8 2.9"},
        {10, 1, "1 2 5 10"},
    };
    // A short axis: fewer multiples, then every other power.
    struct Short { double Low, High; int Pixels; const char* Labels; };
    const Short shorts[] = {
        {1.4e-21, 5.5e-20, 220, "3e-21 1e-20 3e-20"},
        {1, 1e6, 200, "1 100 10000 1e6"},
        {1, 100, 40, "1 100"},
    };
    for (const Short& c : shorts) {
        TickList list;
        MakeLogTicks(c.Low, c.High, c.Pixels, Cell, &list);
        EXPECT_EQ(Labels(list), c.Labels) << c.Low << " " << c.High << " on " << c.Pixels;
    }
    for (const Case& c : cases) {
        TickList list;
        MakeLogTicks(c.Low, c.High, 640, Cell, &list);
        EXPECT_EQ(Labels(list), c.Labels) << c.Low << " " << c.High;
        EXPECT_STREQ(list.Bracket, "") << c.Low << " " << c.High;
    }
}

TEST(MakeLogTicks, ViewsThatAreNoLogView) {
    const double views[][2] = {{0, 10}, {-1, 10}, {1, INFINITY}, {NAN, 10}, {5, 5}};
    for (const auto& v : views) {
        TickList list;
        MakeLogTicks(v[0], v[1], 640, Cell, &list);
        EXPECT_EQ(list.Count, 0) << v[0] << " " << v[1];
    }
}

TEST(MakeLogTicks, RandomDecadeSpans) {
    Watchdog watchdog("random log views", 120);
    std::mt19937_64 random(16180339);
    std::uniform_real_distribution<double> start(-40, 30), decades(0.02, 70), unit(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const double span = i % 3 == 0 ? decades(random) : std::pow(10.0, unit(random) * 2 - 1.5);
        const double logLow = start(random);
        const double low = std::pow(10.0, logLow), high = std::pow(10.0, logLow + span);
        const int pixels = 200 + int(random() % 441);
        TickList list;
        MakeLogTicks(low, high, pixels, Cell, &list);
        const std::string what = Number(low) + " to " + Number(high) + " on " + std::to_string(pixels);
        // Two ticks at least on an axis of 400 pixels or more; a shorter one may find room for only one
        // label as long as "6.5e-28" in a view of less than a decade.
        if (pixels >= 400) {
            ASSERT_GE(list.Count, 2) << what << ": " << Labels(list);
        } else {
            ASSERT_GE(list.Count, 1) << what;
        }
        ASSERT_TRUE(LabelsLeaveFreeCell(list, Cell)) << what << ": " << Labels(list);
        int previousPower = 0;
        for (int t = 0; t < list.Count; ++t) {
            const Tick& tick = list.Ticks[t];
            char* end = nullptr;
            ASSERT_EQ(std::strtod(tick.Label, &end), tick.Value) << what << " " << tick.Label;
            ASSERT_EQ(*end, '\0') << tick.Label;
            ASSERT_GE(tick.Value, low * (1 - 1e-9)) << what;
            ASSERT_LE(tick.Value, high * (1 + 1e-9)) << what;
            const double fraction = (std::log10(tick.Value) - std::log10(low)) / std::log10(high / low);
            ASSERT_NEAR(tick.Fraction, fraction, 1e-9) << what;
            ASSERT_EQ(tick.Pixel, int(std::lround(tick.Fraction * (pixels - 1)))) << what;
            if (t > 0) {
                ASSERT_GT(tick.Value, list.Ticks[t - 1].Value) << what;
            }
            // From three decades on, powers of ten only, evenly spread.
            const double power = std::log10(tick.Value);
            if (span >= 3) {
                ASSERT_NEAR(power, std::round(power), 1e-9) << what << " " << tick.Label;
                if (t > 1) {
                    ASSERT_EQ(int(std::round(power)) - previousPower,
                              previousPower - int(std::round(std::log10(list.Ticks[t - 2].Value))))
                        << what;
                }
            } else if (span >= 1) {  // 1, 2, 5, or 1 and 3 on a short axis
                const double mantissa = tick.Value / std::pow(10.0, std::floor(power + 1e-9));
                ASSERT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                            std::fabs(mantissa - 3) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
                    << what << " " << tick.Label;
            }
            previousPower = int(std::round(power));
        }
    }
}

}  // namespace
