// The min/max pyramid of a long series against a plain scan: the lowest and
// highest point of runs, next gap and next value, infinities, zeros and ties,
// the levels block by block, its size and a refused allocation. Rests on the
// pyramid and the big arrays alone.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <random>
#include <vector>

#include "longdata/big_arrays.h"
#include "longdata/minmax_pyramid.h"
#include "tests/longdata/random_series.h"

namespace {

// ---- Pyramid ------------------------------------------------------------

// Lowest and highest point of random gap-free ranges, and next gap and value from random places,
// against a plain scan, for lengths around the block sizes of the levels (32, 256, 2048, 16384 and
// 131072 points); the values found from the ranges are those of the points placed, bit for bit.
TEST(MinMaxPyramidTest, AnswersAsAPlainScanDoes) {
    std::mt19937 random(1101);
    for (size_t count : {size_t(1), size_t(31), size_t(32), size_t(33), size_t(64), size_t(65), size_t(1000),
                         size_t(4097), size_t(70001), size_t(255), size_t(256), size_t(257), size_t(2049),
                         size_t(16416), size_t(131105)}) {
        const std::vector<float> values = RandomValues(random, count);
        PyramidHolder holder(values);
        const MinMaxPyramid& pyramid = holder.Pyramid;
        size_t gaps = 0;
        for (float v : values)
            gaps += IsNaN(v);
        EXPECT_EQ(pyramid.GapCount, gaps) << count;
        for (int trial = 0; trial < 300; ++trial) {
            size_t from = random() % count, limit = from + random() % (count - from + 1);
            // Next gap and next value.
            size_t gap = from, value = from;
            while (gap < limit && !IsNaN(values[gap]))
                ++gap;
            while (value < limit && IsNaN(values[value]))
                ++value;
            ASSERT_EQ(FindNextGap(pyramid, values.data(), from, limit), gap) << count << " " << from << " " << limit;
            ASSERT_EQ(FindNextValue(pyramid, values.data(), from, limit), value) << count << " " << from;
            // Extremes of the gap-free range that starts at the next value.
            if (value >= limit)
                continue;
            const size_t end = FindNextGap(pyramid, values.data(), value, limit);
            float lowest = values[value], highest = values[value];
            for (size_t i = value; i < end; ++i) {
                lowest = std::min(lowest, values[i]);
                highest = std::max(highest, values[i]);
            }
            size_t low = 0, high = 0;
            FindLowestAndHighest(pyramid, values.data(), value, end, &low, &high);
            ASSERT_TRUE(low >= value && low < end && high >= value && high < end) << count;
            ASSERT_EQ(values[low], lowest) << count << " " << value << ".." << end;
            ASSERT_EQ(values[high], highest) << count << " " << value << ".." << end;
            const RunExtremes found = FindRunExtremes(pyramid, values.data(), value, end);
            size_t placedLow = 0, placedHigh = 0;
            PlaceRunExtremes(pyramid, found, &placedLow, &placedHigh);
            ASSERT_EQ(placedLow, low) << count;
            ASSERT_EQ(placedHigh, high) << count;
            ASSERT_EQ(std::bit_cast<uint32_t>(found.Low), std::bit_cast<uint32_t>(values[low])) << count;
            ASSERT_EQ(std::bit_cast<uint32_t>(found.High), std::bit_cast<uint32_t>(values[high])) << count;
        }
    }
}

// Lowest and highest point of runs of every length up to the whole series, in series with few gaps or
// none, so that the blocks of every level tile them, against a plain scan.
TEST(MinMaxPyramidTest, LongRunsAnswerAsAPlainScanDoes) {
    std::mt19937 random(4242);
    for (size_t count : {size_t(256), size_t(2047), size_t(16415), size_t(140001)}) {
        for (float gapShare : {0.0f, 0.0005f}) {
            const std::vector<float> values = RandomValues(random, count, gapShare);
            PyramidHolder holder(values);
            for (int trial = 0; trial < 300; ++trial) {
                const size_t from = FindNextValue(holder.Pyramid, values.data(), random() % count, count);
                if (from >= count)
                    continue;
                const size_t runEnd = FindNextGap(holder.Pyramid, values.data(), from, count);
                const size_t length = 1 + ((runEnd - from - 1) >> (random() % 12));
                const size_t end = from + 1 + random() % length;
                float lowest = values[from], highest = values[from];
                for (size_t i = from; i < end; ++i) {
                    lowest = std::min(lowest, values[i]);
                    highest = std::max(highest, values[i]);
                }
                size_t low = 0, high = 0;
                FindLowestAndHighest(holder.Pyramid, values.data(), from, end, &low, &high);
                ASSERT_TRUE(low >= from && low < end && high >= from && high < end) << count << " " << from;
                ASSERT_EQ(values[low], lowest) << count << " " << from << ".." << end;
                ASSERT_EQ(values[high], highest) << count << " " << from << ".." << end;
            }
        }
    }
}

// Runs over values drawn from a few (both infinities, both zeros, ties): the lowest and highest found
// are those of a plain scan, each placed on a point of the run that holds it to the bit, whether the
// run's pieces are whole blocks and lines taken four lanes at a time or the ragged tail of the series.
TEST(MinMaxPyramidTest, InfinitiesZerosAndTiesAnswerAsAPlainScanDoes) {
    std::mt19937 random(2718);
    const float kinds[] = {-INFINITY, INFINITY, -0.0f, 0.0f, 1.0f, -1.0f, 3.5f, FLT_MAX, -FLT_MAX};
    for (size_t count : {size_t(7), size_t(63), size_t(300), size_t(2100), size_t(20000), size_t(140001)}) {
        for (int mix = 0; mix < 3; ++mix) {
            std::vector<float> values(count);
            for (float& v : values)
                v = kinds[random() % (mix == 0 ? 2 : (mix == 1 ? 4 : 9))];
            PyramidHolder holder(values);
            for (int trial = 0; trial < 400; ++trial) {
                const size_t begin = random() % count;
                const size_t end = begin + 1 + random() % ((count - begin) >> (random() % 8) | 1);
                if (end > count)
                    continue;
                float lowest = values[begin], highest = values[begin];
                for (size_t i = begin; i < end; ++i) {
                    lowest = std::min(lowest, values[i]);
                    highest = std::max(highest, values[i]);
                }
                const RunExtremes found = FindRunExtremes(holder.Pyramid, values.data(), begin, end);
                size_t low = 0, high = 0;
                PlaceRunExtremes(holder.Pyramid, found, &low, &high);
                SCOPED_TRACE(::testing::Message() << count << " points, mix " << mix << ", run " << begin << ".." << end);
                ASSERT_TRUE(low >= begin && low < end && high >= begin && high < end);
                ASSERT_EQ(found.Low, lowest);
                ASSERT_EQ(found.High, highest);
                ASSERT_EQ(std::bit_cast<uint32_t>(found.Low), std::bit_cast<uint32_t>(values[low]));
                ASSERT_EQ(std::bit_cast<uint32_t>(found.High), std::bit_cast<uint32_t>(values[high]));
            }
        }
    }
}

// Every level: its whole blocks of 32 * 8^k points, each block's range the smallest and largest value
// that is no gap (NaN when it holds only gaps) and its places points holding them, and the ranges of
// each level starting on a cache line, so that eight siblings share one; gaps as runs and alone.
TEST(MinMaxPyramidTest, LevelsHoldTheExtremesOfTheirBlocksOnCacheLines) {
    std::mt19937 random(31337);
    for (size_t count : {size_t(31), size_t(32), size_t(300), size_t(2048), size_t(20000), size_t(140000)}) {
        std::vector<float> values = RandomValues(random, count);
        for (size_t i = 64; i < 96 && i < count; ++i)
            values[i] = NAN;  // a level-0 block of gaps only
        PyramidHolder holder(values);
        const MinMaxPyramid& pyramid = holder.Pyramid;
        int levels = 0;
        for (size_t blocks = count / PyramidBaseBlock; blocks > 0; blocks /= PyramidFan)
            ++levels;
        ASSERT_EQ(pyramid.LevelCount, levels) << count;
        for (int k = 0; k < pyramid.LevelCount; ++k) {
            SCOPED_TRACE(::testing::Message() << count << " points, level " << k);
            const size_t points = PyramidBaseBlock << (PyramidFanShift * k);
            ASSERT_EQ(pyramid.BlockCount[k], count / points);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(pyramid.Ranges[k]) % 64, 0u);
            for (size_t b = 0; b < pyramid.BlockCount[k]; ++b) {
                float low = NAN, high = NAN;
                for (size_t i = b * points; i < (b + 1) * points; ++i) {
                    if (IsNaN(values[i]))
                        continue;
                    low = IsNaN(low) || values[i] < low ? values[i] : low;
                    high = IsNaN(high) || values[i] > high ? values[i] : high;
                }
                const PyramidRange& range = pyramid.Ranges[k][b];
                const PyramidPlaces& places = pyramid.Places[k][b];
                ASSERT_EQ(IsNaN(range.Min), IsNaN(low)) << b;
                if (IsNaN(low))
                    continue;
                ASSERT_EQ(range.Min, low) << b;
                ASSERT_EQ(range.Max, high) << b;
                ASSERT_LT(places.MinAt, points) << b;
                ASSERT_LT(places.MaxAt, points) << b;
                ASSERT_EQ(values[b * points + places.MinAt], low) << b;
                ASSERT_EQ(values[b * points + places.MaxAt], high) << b;
            }
        }
    }
}

// The pyramid of n floats takes at most a quarter of their bytes, and a bit for every 32 of them.
TEST(MinMaxPyramidTest, TakesAQuarterOfItsSeries) {
    for (size_t count : {size_t(0), size_t(1), size_t(100), size_t(100000), size_t(1000003)}) {
        std::vector<float> values(count, 1.0f);
        PyramidHolder holder(values);
        EXPECT_LE(holder.Pyramid.StorageBytes, count * sizeof(float) / 4 + count / 256 + 16) << count;
    }
}

// A refused allocation leaves an empty pyramid and no memory held; the next build succeeds.
TEST(MinMaxPyramidTest, RefusedMemoryLeavesNothingHeld) {
    std::vector<float> values(5000, 2.0f);
    const size_t before = BigHeapBytesInUse();
    MinMaxPyramid pyramid{};
    BigHeapFailRequest(1);
    EXPECT_FALSE(BuildMinMaxPyramid(values.data(), values.size(), &pyramid));
    EXPECT_EQ(pyramid.Storage, nullptr);
    EXPECT_EQ(BigHeapBytesInUse(), before);
    EXPECT_TRUE(BuildMinMaxPyramid(values.data(), values.size(), &pyramid));
    ReleaseMinMaxPyramid(&pyramid);
    EXPECT_EQ(BigHeapBytesInUse(), before);
}

}  // namespace
