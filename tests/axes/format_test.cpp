// Number format of the tick labels: the worked ranges, the decade rules, and
// the bound of the 32-byte label buffer over random and extreme floats.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "axes/axes.h"

namespace {

std::string Format(float value, float low, float high, float step) {
    char text[LabelTextSize];
    FormatTickValue(value, low, high, step, text);
    return text;
}

struct FormatCase {
    float Low, High, Step, Value;
    const char* Text;
};

// The worked ranges, label step equal to the tick step (span / 8).
const FormatCase WorkedRanges[] = {
    {0, 8, 1, 0, "0.0"},
    {0, 8, 1, 1, "1.0"},
    {0, 8, 1, 8, "8.0"},
    {0, 2, 0.25f, 0, "0.00"},
    {0, 2, 0.25f, 0.25f, "0.25"},
    {0, 2, 0.25f, 1.75f, "1.75"},
    {0, 2, 0.25f, 2, "2.00"},
    {0, 800, 100, 0, "0.0"},
    {0, 800, 100, 100, "100.0"},
    {0, 800, 100, 800, "800.0"},
    {0, 0.008f, 0.001f, 0, "0.0000"},
    {0, 0.008f, 0.001f, 0.001f, "0.0010"},
    {0, 0.008f, 0.001f, 0.007000000681728125f, "0.0070"},
    {0, 0.008f, 0.001f, 0.008f, "0.0080"},
    {0, 16000, 2000, 0, "0.0K"},
    {0, 16000, 2000, 2000, "2.0K"},
    {0, 16000, 2000, 16000, "16.0K"},
    {0, 4e6f, 5e5f, 0, "0.00M"},
    {0, 4e6f, 5e5f, 5e5f, "0.50M"},
    {0, 4e6f, 5e5f, 4e6f, "4.00M"},
    {-3e9f, 1e9f, 5e8f, -3e9f, "-3.00B"},
    {-3e9f, 1e9f, 5e8f, -2.5e9f, "-2.50B"},
    {-3e9f, 1e9f, 5e8f, 0, "0.00B"},
    {-3e9f, 1e9f, 5e8f, 1e9f, "1.00B"},
};

// The decade edges: the larger end chooses the form, the step the decimals.
const FormatCase DecadeEdges[] = {
    // 999.99994 counts as 1000: thousands, step 125 gives p = 1, two decimals.
    {0, 999.99994f, 124.99999f, 500, "0.50K"},
    {0, 999.99994f, 124.99999f, 999.99994f, "1.00K"},
    // 0.0008 lies in the decade -4: general notation.
    {0, 0.0008f, 0.0001f, 0, "0"},
    {0, 0.0008f, 0.0001f, 0.0003f, "0.0003"},
    {0, 0.0008f, 0.0001f, 0.0008f, "0.0008"},
    // 0.001 still takes the fixed form.
    {0, 0.001f, 0.000125f, 0.0005f, "0.00050"},
    // 10^12 and more: general notation.
    {0, 1e12f, 1.25e11f, 2.5e11f, "2.5e+11"},
    {0, 1e12f, 1.25e11f, 1e12f, "1e+12"},
    {0, 5e15f, 6.25e14f, 1.25e15f, "1.25e+15"},
    // 10^11 is the last decade of billions.
    {0, 1e11f, 1.25e10f, 5e10f, "50.0B"},
    // -5000..100 takes its form from -5000: thousands.
    {-5000, 100, 637.5f, -5000, "-5.00K"},
    {-5000, 100, 637.5f, 100, "0.10K"},
    // A tie of magnitudes takes the high end; the decade is the same.
    {-8, 8, 2, -8, "-8.0"},
    // The low end may be the larger one in a mirrored range.
    {16000, 0, -2000, 4000, "4.0K"},
    // Decimals follow the step, not the value: step 0.01 on 0..8 gives three.
    {0, 8, 0.01f, 3, "3.000"},
    // Millions with a step of a whole decade: q = 5 - 1 - 6 = -2.
    {0, 8e6f, 1e5f, 2e6f, "2.00M"},
};

struct ExponentCase {
    float Value;
    int16_t Decade;
};

const ExponentCase Exponents[] = {
    {0.0f, -16},
    {-0.0f, -16},
    {1e-16f, -16},
    {1e-20f, -16},
    {std::numeric_limits<float>::denorm_min(), -16},
    {FLT_MIN, -16},
    {std::numeric_limits<float>::quiet_NaN(), -16},
    {1e-15f, -15},
    {0.001f, -3},
    {0.0008f, -4},
    {1.0f, 0},
    {9.999f, 0},
    {-8.0f, 0},
    {10.0f, 1},
    {999.99994f, 3},
    {999.9997f, 2},
    {1000.0f, 3},
    {-5000.0f, 3},
    {1e12f, 12},
    {FLT_MAX, 38},
    {-FLT_MAX, 38},
    {std::numeric_limits<float>::infinity(), 39},
    {-std::numeric_limits<float>::infinity(), 39},
};

}  // namespace

TEST(FormatTickValue, WritesTheWorkedRanges) {
    for (const FormatCase& c : WorkedRanges)
        EXPECT_EQ(Format(c.Value, c.Low, c.High, c.Step), c.Text)
            << "range " << c.Low << ".." << c.High << " step " << c.Step << " value " << c.Value;
}

TEST(FormatTickValue, TakesTheFormFromTheDecadeOfTheLargerEnd) {
    for (const FormatCase& c : DecadeEdges)
        EXPECT_EQ(Format(c.Value, c.Low, c.High, c.Step), c.Text)
            << "range " << c.Low << ".." << c.High << " step " << c.Step << " value " << c.Value;
}

TEST(DecimalExponent, GivesTheDecadeOfTheMagnitude) {
    for (const ExponentCase& c : Exponents) EXPECT_EQ(DecimalExponent(c.Value), c.Decade) << "value " << c.Value;
}

TEST(ClampedLog10, TakesMagnitudesBelowTheFloorAsTheFloor) {
    EXPECT_EQ(ClampedLog10(0.0f), -16.0f);
    EXPECT_EQ(ClampedLog10(1e-30f), -16.0f);
    EXPECT_EQ(ClampedLog10(-5.0f), -16.0f);
    EXPECT_EQ(ClampedLog10(std::numeric_limits<float>::quiet_NaN()), -16.0f);
    EXPECT_EQ(ClampedLog10(100.0f), 2.0f);
    EXPECT_EQ(ClampedLog10(999.99994f), 3.0f);  // rounded to single precision
    EXPECT_FLOAT_EQ(ClampedLog10(2.0f), 0.30103f);
}

TEST(FormatTickValue, CapsTheDecimalsOfATinyStep) {
    // A zero step counts as 1e-16: p = -17, far more decimals than a float holds.
    EXPECT_EQ(Format(5, 0, 8, 0), "5.000000000000");
    EXPECT_EQ(Format(2000, 0, 16000, 1e-30f), "2.000000000000K");
    EXPECT_EQ(Format(-3e9f, -3e9f, 1e9f, 0), "-3.000000000000B");
}

TEST(FormatTickValue, WritesValuesTooLongForTheFixedFormInGeneralNotation) {
    EXPECT_EQ(Format(FLT_MAX, 0, 8, 1), "3.40282e+38");
    EXPECT_EQ(Format(-FLT_MAX, 0, 8, 1), "-3.40282e+38");
    EXPECT_EQ(Format(-FLT_MAX, 0, 1e11f, 1.25e10f), "-3.40282e+38");
    EXPECT_EQ(Format(1e33f, 0, 16000, 2000), "1e+33");
    // Still fits: 28 digits, the point, one decimal.
    EXPECT_EQ(Format(1e28f, 0, 8, 1), "9999999442119689768320106496.0");
    // Still fits: 27 digits, the point, one decimal and the suffix.
    EXPECT_EQ(Format(1e30f, 0, 16000, 2000), "999999988484154753734934528.0K");
}

TEST(FormatTickValue, WritesNotANumberAndInfinities) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Format(inf, 0, 8, 1), "inf");
    EXPECT_EQ(Format(-inf, 0, 8, 1), "-inf");
    EXPECT_EQ(Format(inf, 0, 1e12f, 1e11f), "inf");
    std::string text = Format(nan, 0, 8, 1);
    EXPECT_TRUE(text == "nan" || text == "-nan") << text;
    text = Format(1, nan, nan, nan);  // decade -16: general notation
    EXPECT_EQ(text, "1");
    EXPECT_EQ(Format(1, inf, -inf, 1), "1");  // decade 39: general notation
}

// Checks that text is one whole number, as the fixed or general form writes
// it, within the rounding of its written digits of value: a label cut short
// would lose digits or its suffix.
static void ExpectWholeLabel(const char* text, float value) {
    ASSERT_NE(std::memchr(text, '\0', LabelTextSize), nullptr) << "no terminating zero";
    const size_t length = std::strlen(text);
    ASSERT_LT(length, size_t(LabelTextSize));
    ASSERT_GT(length, 0u);
    ASSERT_NE(text[0], ' ') << text;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    const std::string rest(end);
    double scale = 1;
    if (rest == "K")
        scale = 1e3;
    else if (rest == "M")
        scale = 1e6;
    else if (rest == "B")
        scale = 1e9;
    else
        ASSERT_EQ(rest, "") << "label \"" << text << "\" of " << value;
    if (std::isnan(value)) {
        EXPECT_TRUE(std::isnan(parsed)) << text;
        return;
    }
    if (std::isinf(value)) {
        EXPECT_EQ(parsed, double(value)) << text;
        return;
    }
    double tolerance = 5.01e-6 * std::fabs(double(value)) + 1e-300;
    if (!std::strpbrk(text, "eE")) {
        const char* point = std::strchr(text, '.');
        const int decimals = point ? int(std::strspn(point + 1, "0123456789")) : 0;
        tolerance += 0.5001 * std::pow(10.0, -decimals) * scale;
    }
    EXPECT_LE(std::fabs(parsed * scale - double(value)), tolerance) << "label \"" << text << "\" of " << value;
}

static float FloatFromBits(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(FormatTickValue, EveryLabelIsAWholeNumberInsideItsBuffer) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> extremes = {0.0f,   -0.0f,  1.0f,     -1.0f,   8.0f,       0.1f,   999.99994f, 1000.0f,
                                         1e-3f,  8e-4f,  1e-16f,   1e-30f,  1e11f,      1e12f,  -3e9f,      99999.99f,
                                         FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN,
                                         std::numeric_limits<float>::denorm_min(),
                                         -std::numeric_limits<float>::denorm_min(), inf, -inf,
                                         std::numeric_limits<float>::quiet_NaN()};
    char text[LabelTextSize];
    for (float value : extremes)
        for (float low : extremes)
            for (float high : extremes)
                for (float step : extremes) {
                    std::memset(text, 'x', sizeof text);
                    FormatTickValue(value, low, high, step, text);
                    ExpectWholeLabel(text, value);
                    if (::testing::Test::HasFailure()) return;
                }

    std::mt19937 random(20261220);
    for (int i = 0; i < 300000; ++i) {
        const float value = FloatFromBits(random());
        const float low = i % 3 == 0 ? FloatFromBits(random()) : 0.0f;
        const float high = FloatFromBits(random());
        const float step = i % 2 == 0 ? FloatFromBits(random()) : high / 8;
        std::memset(text, 'x', sizeof text);
        FormatTickValue(value, low, high, step, text);
        ExpectWholeLabel(text, value);
        if (::testing::Test::HasFailure()) return;
    }
}
