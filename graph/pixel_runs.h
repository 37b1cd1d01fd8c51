// Runs of world values mapped to device pixels eight at a time in the
// machine's vector lanes, as the world mapping maps them one by one: the
// same double products, the same clamp, the same float rounding and the
// same floor. Rests on the mapping's constants (graph/graph.h).
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int PixelRunGroup = 8;  // values mapped together; a run's tail is left to the caller

// ---- Operations ---------------------------------------------------------

// Maps the leading whole groups of xs to device columns, the column of x being the one the world
// mapping gives: RoundToPixel of the clamped (x - origin) * scale. Returns how many it mapped,
// 0 where the machine has no vector lanes for it.
int MapColumnGroups(const float* xs, int count, double origin, float scale, int16_t* columns);
// The same for ys to device rows: viewportHeight less the rounded upward distance, held in 16 bits.
int MapRowGroups(const float* ys, int count, double origin, float scale, int16_t viewportHeight, int16_t* rows);
