// Runs of world values mapped in vector lanes: every column and row is the one
// the world mapping gives one value at a time, for mappings narrow and wide,
// values on the rounding's halves, at and beyond the clamp, not numbers and
// infinities; whole groups are mapped and nothing past them is written.
#include "graph/pixel_runs.h"

#include "graph/graph.h"
#include "platform/device.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr int16_t Untouched = 0x5A5A;  // a pixel no mapping of the runs writes here

struct MappingCase {
    const char* Name;
    double Origin;
    float Scale;
    int16_t ViewportHeight;
};

// Mappings as the plots make them, and those that reach the clamp, the float range and the 16-bit edge.
const MappingCase MappingCases[] = {
    {"one pixel a unit", 0.0, 1.0f, 479},
    {"the worst case's plot area", -20.0, 4.92857f, 345},
    {"a narrow view of large values", 123456.0, 1e4f, 300},
    {"the smallest span", 5.0, float(345 / 1e-16), 345},
    {"a span as wide as the float range", -3.4e38, 1e-36f, 345},
    {"a negative scale", 10.0, -2.5f, 100},
    {"a viewport at the 16-bit edge", -1.0, 3.0f, 32767},
    {"a viewport of no height", 0.0, 0.5f, 0},
};

// Values around and on the rounding's halves, the clamp and the ends of the float range.
std::vector<float> ValuesFor(const MappingCase& c, std::mt19937& random) {
    std::vector<float> values = {0.0f, -0.0f, NotANumber, -NotANumber, Infinity, -Infinity, FLT_MAX, -FLT_MAX,
                                 FLT_MIN, -FLT_MIN, 1e-45f, -1e-45f, 1.0f, -1.0f};
    for (double pixel : {0.5, -0.5, 2.5, -2.5, 0.49999, 0.50001, 10999.5, 11000.0, 11000.5, -11000.0, -11000.5,
                         -10999.50001, 345.5, 32767.0, 40000.0}) {
        const float value = float(c.Origin + pixel / double(c.Scale));
        values.push_back(value);
        values.push_back(std::nextafter(value, Infinity));
        values.push_back(std::nextafter(value, -Infinity));
    }
    std::uniform_real_distribution<double> nearby(-2000.0, 2000.0), exponent(-40.0, 38.0);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 600; ++i) {
        values.push_back(float(c.Origin + nearby(random) / double(c.Scale)));
        values.push_back(float(std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1)));
        const uint32_t word = bits(random);
        float any;
        std::memcpy(&any, &word, sizeof any);
        values.push_back(any);
    }
    return values;
}

// Sets the current mapping of the Xs and the Ys to the case's.
void UseMapping(const MappingCase& c) {
    CurrentMapping.OriginX = c.Origin;
    CurrentMapping.OriginY = c.Origin;
    CurrentMapping.ScaleX = c.Scale;
    CurrentMapping.ScaleY = c.Scale;
    CurrentMapping.ViewportHeight = c.ViewportHeight;
}

// The whole groups of count values: all of them where there are vector lanes, none elsewhere.
int GroupsOf(int count) {
#if defined(__SSE2__)
    return count - count % PixelRunGroup;
#else
    (void)count;
    return 0;
#endif
}

}  // namespace

TEST(PixelRunsTest, ColumnsAreTheMappingsOneByOne) {
    std::mt19937 random(31);
    for (const MappingCase& c : MappingCases) {
        UseMapping(c);
        const std::vector<float> values = ValuesFor(c, random);
        const int count = int(values.size());
        std::vector<int16_t> columns(values.size() + PixelRunGroup, Untouched);
        ASSERT_EQ(MapColumnGroups(values.data(), count, c.Origin, c.Scale, columns.data()), GroupsOf(count)) << c.Name;
        for (int i = 0; i < GroupsOf(count); ++i)
            ASSERT_EQ(columns[size_t(i)], RoundToPixel(MapWorldX(values[size_t(i)])))
                << c.Name << ", value " << values[size_t(i)] << " at " << i;
        for (size_t i = size_t(GroupsOf(count)); i < columns.size(); ++i)
            ASSERT_EQ(columns[i], Untouched) << c.Name << " at " << i;
    }
}

TEST(PixelRunsTest, RowsAreTheMappingsOneByOne) {
    std::mt19937 random(47);
    for (const MappingCase& c : MappingCases) {
        UseMapping(c);
        const std::vector<float> values = ValuesFor(c, random);
        const int count = int(values.size());
        std::vector<int16_t> rows(values.size() + PixelRunGroup, Untouched);
        ASSERT_EQ(MapRowGroups(values.data(), count, c.Origin, c.Scale, c.ViewportHeight, rows.data()), GroupsOf(count))
            << c.Name;
        for (int i = 0; i < GroupsOf(count); ++i) {
            const int16_t expected =
                SaturateToPixel(int32_t(c.ViewportHeight) - int32_t(RoundToPixel(MapWorldY(values[size_t(i)]))));
            ASSERT_EQ(rows[size_t(i)], expected) << c.Name << ", value " << values[size_t(i)] << " at " << i;
        }
        for (size_t i = size_t(GroupsOf(count)); i < rows.size(); ++i)
            ASSERT_EQ(rows[i], Untouched) << c.Name << " at " << i;
    }
}

// Runs shorter than a group, and of every length up to three groups, map their whole groups only.
TEST(PixelRunsTest, OnlyWholeGroupsAreMapped) {
    UseMapping(MappingCases[1]);
    const std::vector<float> values(3 * PixelRunGroup, 1.5f);
    for (int count = 0; count <= 3 * PixelRunGroup; ++count) {
        std::vector<int16_t> pixels(values.size(), Untouched);
        EXPECT_EQ(MapColumnGroups(values.data(), count, -20.0, 4.92857f, pixels.data()), GroupsOf(count)) << count;
        EXPECT_EQ(MapRowGroups(values.data(), count, -20.0, 4.92857f, 345, pixels.data()), GroupsOf(count)) << count;
        for (size_t i = size_t(GroupsOf(count)); i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], Untouched) << count << " values, at " << i;
    }
}
