// The long table's index built span by span, the spans shared out among
// threads, is the index of one pass point by point: every level's ranges and
// places to the bit, the gap bits and count, for series of equal values, signed
// zeros, infinities and gaps, and lengths on both sides of a span's end; and a
// large table finished on many cores holds what it holds finished on one; X
// written from times on the cores as row by row.
// Rests on the pyramid, the long table and the cores shared out.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "longdata/long_table.h"
#include "longdata/minmax_pyramid.h"
#include "longdata/side_by_side.h"
#include "tests/support/long_table_digest.h"
#include "tests/support/run_in_child.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int RandomSeries = 60;  // random series compared

// ---- Operations ---------------------------------------------------------

// A series of count values of one kind: mostly few values, so that equal extremes stand in every block.
std::vector<float> RandomSeriesValues(std::mt19937* random, size_t count, int kind) {
    static const float few[] = {0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY, NAN, 3.5f};
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pick = (*random)();
        switch (kind) {
            case 0: values[i] = few[pick % 8]; break;                                        // ties, zeros, gaps
            case 1: values[i] = pick % 97 == 0 ? NAN : float(int(pick % 2001) - 1000);      // a gap now and then
                break;
            case 2: values[i] = (pick >> 8) % 3 == 0 ? 0.0f : -0.0f; break;                 // zeros of both signs
            case 3: values[i] = NAN; break;                                                 // gaps alone
            default: values[i] = float(i % 5000) * 0.5f - float(pick % 3); break;           // a ramp with noise
        }
        if (kind == 1 && values[i] == 0.0f && (pick & 1))
            values[i] = -0.0f;
    }
    return values;
}

// The pyramid as text: each level's ranges and places as bits, then the gap bits and count.
std::string DescribePyramid(const MinMaxPyramid& pyramid) {
    std::string text = "count " + std::to_string(pyramid.Count) + " levels " + std::to_string(pyramid.LevelCount) +
                       " gaps " + std::to_string(pyramid.GapCount) + "\n";
    char line[96];
    for (int k = 0; k < pyramid.LevelCount; ++k) {
        for (size_t b = 0; b < pyramid.BlockCount[k]; ++b) {
            std::snprintf(line, sizeof line, "%d %zu %08x %08x %u %u\n", k, b, std::bit_cast<uint32_t>(pyramid.Ranges[k][b].Min),
                          std::bit_cast<uint32_t>(pyramid.Ranges[k][b].Max), pyramid.Places[k][b].MinAt, pyramid.Places[k][b].MaxAt);
            text += line;
        }
    }
    const size_t words = ((pyramid.Count + PyramidBaseBlock - 1) / PyramidBaseBlock + 63) / 64;
    for (size_t w = 0; w < words; ++w)
        text += std::to_string(pyramid.GapBlocks[w]) + " ";
    return text;
}

// Level 0 and the levels above as one pass point by point and then block by block makes them: the first
// of equal extremes stands, a gap is never one.
std::string PlainPyramid(const std::vector<float>& values) {
    const size_t count = values.size();
    std::vector<std::vector<PyramidRange>> ranges;
    std::vector<std::vector<PyramidPlaces>> places;
    size_t gaps = 0;
    std::vector<uint64_t> gapBits(((count + PyramidBaseBlock - 1) / PyramidBaseBlock + 63) / 64, 0);
    ranges.emplace_back();
    places.emplace_back();
    for (size_t start = 0; start < count; start += PyramidBaseBlock) {
        PyramidRange range = {NAN, NAN};
        PyramidPlaces at = {0, 0};
        const size_t end = count - start < PyramidBaseBlock ? count : start + PyramidBaseBlock;
        for (size_t i = start; i < end; ++i) {
            const float v = values[i];
            if (v != v) {
                ++gaps;
                gapBits[start / PyramidBaseBlock / 64] |= uint64_t(1) << (start / PyramidBaseBlock % 64);
                continue;
            }
            if (range.Min != range.Min || v < range.Min)
                range = {v, range.Max}, at.MinAt = uint32_t(i - start);
            if (range.Max != range.Max || v > range.Max)
                range = {range.Min, v}, at.MaxAt = uint32_t(i - start);
        }
        if (end - start == PyramidBaseBlock) {
            ranges[0].push_back(range);
            places[0].push_back(at);
        }
    }
    while (ranges.back().size() >= PyramidFan && int(ranges.size()) < PyramidLevelsMax) {
        const auto& below = ranges.back();
        const auto& belowAt = places.back();
        const uint32_t childPoints = uint32_t(PyramidBaseBlock << (PyramidFanShift * (ranges.size() - 1)));
        std::vector<PyramidRange> level;
        std::vector<PyramidPlaces> levelAt;
        for (size_t b = 0; b + PyramidFan <= below.size(); b += PyramidFan) {
            PyramidRange range = {NAN, NAN};
            PyramidPlaces at = {0, 0};
            for (size_t c = 0; c < PyramidFan; ++c) {
                const PyramidRange& r = below[b + c];
                if (r.Min == r.Min && (range.Min != range.Min || r.Min < range.Min))
                    range.Min = r.Min, at.MinAt = uint32_t(c) * childPoints + belowAt[b + c].MinAt;
                if (r.Max == r.Max && (range.Max != range.Max || r.Max > range.Max))
                    range.Max = r.Max, at.MaxAt = uint32_t(c) * childPoints + belowAt[b + c].MaxAt;
            }
            level.push_back(range);
            levelAt.push_back(at);
        }
        ranges.push_back(level);
        places.push_back(levelAt);
    }
    const int levels = ranges[0].empty() ? 0 : int(ranges.size());
    std::string text = "count " + std::to_string(count) + " levels " + std::to_string(levels) + " gaps " +
                       std::to_string(gaps) + "\n";
    char line[96];
    for (int k = 0; k < levels; ++k) {
        for (size_t b = 0; b < ranges[k].size(); ++b) {
            std::snprintf(line, sizeof line, "%d %zu %08x %08x %u %u\n", k, b, std::bit_cast<uint32_t>(ranges[k][b].Min),
                          std::bit_cast<uint32_t>(ranges[k][b].Max), places[k][b].MinAt, places[k][b].MaxAt);
            text += line;
        }
    }
    for (uint64_t word : gapBits)
        text += std::to_string(word) + " ";
    return text;
}

// The extremes of one pass point by point, as bits: the first of equals, NaN when all are gaps.
std::string PlainExtremes(const float* values, size_t count) {
    float low = NAN, high = NAN;
    for (size_t i = 0; i < count; ++i) {
        if (values[i] != values[i])
            continue;
        if (low != low || values[i] < low)
            low = values[i];
        if (high != high || values[i] > high)
            high = values[i];
    }
    return std::to_string(std::bit_cast<uint32_t>(low)) + " " + std::to_string(std::bit_cast<uint32_t>(high));
}

}  // namespace

// Random series of every kind and of lengths about a span's end and several spans long, built span by span
// in a shuffled order on four threads: the pyramid of the plain pass, and the spans' extremes those of it.
TEST(IndexInSpans, SpansBuiltInAnyOrderGiveThePlainPyramid) {
    std::mt19937 random(314159);
    const size_t lengths[] = {0, 1, 31, 32, 33, 255, 256, 2047, 2048, 2049, PyramidSpanPoints - 1, PyramidSpanPoints,
                              PyramidSpanPoints + 1, PyramidSpanPoints + 31, 3 * PyramidSpanPoints + 77};
    for (int t = 0; t < RandomSeries; ++t) {
        const size_t count = t < int(std::size(lengths)) ? lengths[t] : random() % (5 * PyramidSpanPoints);
        const int kind = t % 5;
        SCOPED_TRACE("series " + std::to_string(t) + " of " + std::to_string(count) + " points, kind " +
                     std::to_string(kind));
        const std::vector<float> values = RandomSeriesValues(&random, count, kind);
        MinMaxPyramid whole;
        ASSERT_TRUE(BuildMinMaxPyramid(values.data(), count, &whole));
        MinMaxPyramid spans;
        ASSERT_TRUE(LayOutMinMaxPyramid(count, &spans));
        const size_t spanCount = MinMaxPyramidSpans(count);
        std::vector<size_t> order(spanCount);
        for (size_t s = 0; s < spanCount; ++s)
            order[s] = s;
        for (size_t s = spanCount; s > 1; --s)
            std::swap(order[s - 1], order[random() % s]);
        std::vector<PyramidSpanSums> sums(spanCount);
        RunJobs(spanCount, 4, [&](size_t job) {
            sums[order[job]] = BuildMinMaxPyramidSpan(values.data(), order[job], &spans);
        });
        FinishMinMaxPyramid(&spans, sums.data(), spanCount);
        const std::string plain = PlainPyramid(values);
        EXPECT_TRUE(DescribePyramid(whole) == plain) << DescribePyramid(whole).substr(0, 300) << "\nagainst\n"
                                                     << plain.substr(0, 300);
        EXPECT_TRUE(DescribePyramid(spans) == plain);
        for (size_t s = 0; s < spanCount; ++s) {
            const size_t from = s * PyramidSpanPoints;
            const size_t points = count - from < PyramidSpanPoints ? count - from : PyramidSpanPoints;
            EXPECT_EQ(std::to_string(std::bit_cast<uint32_t>(sums[s].Range.Min)) + " " + std::to_string(std::bit_cast<uint32_t>(sums[s].Range.Max)),
                      PlainExtremes(values.data() + from, points));
        }
        ReleaseMinMaxPyramid(&whole);
        ReleaseMinMaxPyramid(&spans);
    }
}

// A table of more rows than the cores share out from, its X ordered but for one step back, finished on one
// core and on all: the same order flag, extremes and pyramids, which are those of the plain pass.
TEST(IndexInSpans, ALargeTableFinishedOnManyCoresIsTheTableFinishedOnOne) {
    const size_t rows = 1200000 + 77;
    auto finish = [rows](bool oneCore, bool stepBack) {
        ChildOutcome child = RunInChild([&] {
            if (oneCore) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &set);
                if (sched_setaffinity(0, sizeof set, &set) != 0)
                    _exit(91);
            }
            std::mt19937 random(2718);
            std::vector<float> series[2] = {RandomSeriesValues(&random, rows, 1), RandomSeriesValues(&random, rows, 0)};
            if (!StartLongTable(2, rows))
                _exit(92);
            for (size_t i = 0; i < rows; ++i) {
                LongTable.X[i] = float(i) * 0.25f - (stepBack && i == rows - 5 ? 1.0f : 0.0f);
                LongTable.Values[0][i] = series[0][i];
                LongTable.Values[1][i] = series[1][i];
            }
            TakeLongTableRows(rows);
            if (!FinishLongTable())
                _exit(93);
            std::string text = "ordered " + std::to_string(LongTable.XOrdered) + " x " + std::to_string(std::bit_cast<uint32_t>(LongTable.XMin)) +
                   " " + std::to_string(std::bit_cast<uint32_t>(LongTable.XMax)) + " hash " + std::to_string(LongTableRowsHash()) + "\n";
            for (int16_t s = 0; s < 2; ++s) {
                text += "y " + std::to_string(std::bit_cast<uint32_t>(LongTable.YMin[s])) + " " + std::to_string(std::bit_cast<uint32_t>(LongTable.YMax[s])) +
                        " plain " + PlainExtremes(LongTable.Values[s], rows) + "\n";
                const bool plain = DescribePyramid(LongTable.Pyramids[s]) == PlainPyramid(series[s]);
                text += std::string("pyramid ") + (plain ? "plain" : "differs") + "\n";
            }
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
            _exit(0);
        });
        return "code " + std::to_string(child.ExitCode) + "\n" + child.Output;
    };
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core only";
    for (bool stepBack : {false, true}) {
        SCOPED_TRACE(stepBack ? "a step back" : "ordered");
        const std::string one = finish(true, stepBack);
        EXPECT_EQ(one.find("differs"), std::string::npos) << one;
        EXPECT_NE(one.find(stepBack ? "ordered 0" : "ordered 1"), std::string::npos) << one;
        EXPECT_EQ(finish(false, stepBack), one);
    }
}

// X written afresh from times on the cores, span by span, is X written row by row: every float to the bit,
// the extremes and the order flag, for times in order, with a step back at a span's first row or inside
// a span, and an origin amid them.
TEST(IndexInSpans, XWrittenFromTimesOnTheCoresIsXWrittenRowByRow) {
    const size_t rows = 1200000 + 77;
    const struct {
        const char* Name;
        size_t StepBack;  // the row whose time lies before the row's before it; 0 none
        size_t Origin;    // the row whose time the X are seconds from
    } cases[] = {
        {"in order", 0, 0},
        {"a step back at a span's first row", 3 * PyramidSpanPoints, 0},
        {"a step back inside a span", 5 * PyramidSpanPoints + 1234, rows / 2},
        {"in order, the origin amid them", 0, rows - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int64_t> micros(rows);
        for (size_t i = 0; i < rows; ++i)
            micros[i] = 1704067200000000 + int64_t(i) * 1373 + int64_t(i % 7) - (i == c.StepBack && i > 0 ? 5000 : 0);
        ASSERT_TRUE(StartLongTable(1, rows));
        for (size_t i = 0; i < rows; ++i)
            LongTable.Values[0][i] = float(i % 100);
        TakeLongTableRows(rows);
        ASSERT_TRUE(FinishLongTable());
        const int64_t origin = micros[c.Origin];
        ASSERT_TRUE(SetLongTableXFromMicros(micros.data(), origin));
        bool ordered = true;
        float low = 0.0f, high = 0.0f;
        for (size_t i = 0; i < rows; ++i) {
            const float x = static_cast<float>(static_cast<double>(micros[i] - origin) / 1e6);
            ASSERT_EQ(std::bit_cast<uint32_t>(LongTable.X[i]), std::bit_cast<uint32_t>(x)) << "row " << i;
            ordered = ordered && (i == 0 || x >= LongTable.X[i - 1]);
            low = i == 0 || x < low ? x : low;
            high = i == 0 || x > high ? x : high;
        }
        EXPECT_EQ(LongTable.XOrdered, ordered ? 1 : 0);
        EXPECT_EQ(ordered, c.StepBack == 0);
        EXPECT_EQ(std::bit_cast<uint32_t>(LongTable.XMin), std::bit_cast<uint32_t>(low));
        EXPECT_EQ(std::bit_cast<uint32_t>(LongTable.XMax), std::bit_cast<uint32_t>(high));
        ReleaseLongTable();
    }
}
