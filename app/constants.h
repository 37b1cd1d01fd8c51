// The sizes the viewer is built around: the series slots and the points a
// file may hold. A header of its own, so that the long series (longdata/)
// share them without the viewer's records. Rests on nothing.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int16_t MaxSeries = 6;            // series slots
constexpr int16_t MaxPoints = 16000;        // points a file may hold
