// Random series for the tests of long series: values with gaps, plateaus and
// spikes, and a pyramid built for a test and released with its scope. Header
// only, shared by the tests of the pyramid and of the line picture. Rests on
// the min/max pyramid (longdata/minmax_pyramid.h) and GoogleTest.
#pragma once
#include <gtest/gtest.h>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>
#include "longdata/minmax_pyramid.h"

// ---- Records ------------------------------------------------------------

// A pyramid built for the test, released at the end of its scope.
struct PyramidHolder {
    MinMaxPyramid Pyramid{};
    explicit PyramidHolder(const std::vector<float>& values) {
        EXPECT_TRUE(BuildMinMaxPyramid(values.data(), values.size(), &Pyramid));
    }
    ~PyramidHolder() { ReleaseMinMaxPyramid(&Pyramid); }
};

// ---- Operations ---------------------------------------------------------

// True when v is a gap (any NaN).
inline bool IsNaN(float v) { return v != v; }

// Values with gaps alone and in runs (gapShare of the points start one), plateaus and spikes.
inline std::vector<float> RandomValues(std::mt19937& random, size_t count, float gapShare = 0.05f) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> values(count);
    float level = 0;
    for (size_t i = 0; i < count; ++i) {
        const float kind = unit(random);
        if (kind < gapShare) {
            const size_t run = 1 + random() % (kind < gapShare / 5 ? 200 : 3);
            for (size_t k = 0; k < run && i < count; ++k, ++i)
                values[i] = NAN;
            --i;
            continue;
        }
        if (kind < 0.25f) {
            values[i] = level;  // a plateau
        } else if (kind < 0.28f) {
            values[i] = (unit(random) < 0.5f ? -1 : 1) * std::ldexp(1.0f, int(random() % 120));  // a spike
        } else {
            level += unit(random) * 20 - 10;
            values[i] = level;
        }
    }
    return values;
}
