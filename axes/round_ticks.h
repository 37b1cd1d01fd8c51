// Round ticks of a numeric axis: at multiples of 1, 2, 2.5 or 5 times a power
// of ten, at most RoundTicksMax of them (about as many as the axis's eighths
// give), with plain labels of the fewest decimals that write each tick
// exactly, or divided by a common power of ten shown as "[x1e6]" where a label
// would need more than RoundLabelCharsMax characters; and the full-scale
// range, the data's range widened out to round ticks. Data are 32-bit floats
// or exact doubles (row numbers); the arithmetic is in double. Rests on the
// tick list (axes/tick_list.h).
#pragma once

#include "axes/tick_list.h"

// ---- Constants ----------------------------------------------------------

constexpr int RoundTicksMax = 10;       // ticks a view gets at most
constexpr int RoundLabelCharsMax = 7;   // characters a label may take before a common power stands in

// ---- Records ------------------------------------------------------------

// A round step: Digits (1, 2, 25 or 5) * 10^Exponent.
struct RoundStep {
    ExactDecimal Step;  // the step, exactly, {1, 0}
    double Value;       // the step as a double, 1
};

// ---- Operations ---------------------------------------------------------

// The round step of the view low to high on an axis of axisPixels pixels with label cells of cellPixels
// pixels: the smallest that gives at most RoundTicksMax ticks whose labels keep a cell apart
// (cellPixels <= 0: labels stacked across the axis, only the count counts).
RoundStep ChooseRoundStep(double low, double high, int axisPixels, int cellPixels);
// Fills list with the round ticks of the view (its ends in any order; a view of one value is widened
// as FullScaleRange widens it) and returns the step; no ticks for ends that are not finite.
RoundStep MakeRoundTicks(double low, double high, int axisPixels, int cellPixels, TickList* list);
// Fills list with the ticks of one round step over the view low < high (the first TickCountMax of them),
// labelled with their common power.
void LayOutRoundStep(double low, double high, RoundStep step, int axisPixels, TickList* list);
// The round steps in order, rung 4k being 10^k: 1, 2, 2.5, 5 times it at rungs 4k to 4k + 3.
RoundStep RoundStepAtRung(int rung);
// The rung of a round step (Digits 1, 2, 25 or 5).
int RoundStepRung(ExactDecimal step);
// Writes the label of the tick index * step over 10^power into label (TickLabelSize bytes).
void WriteRoundLabel(int64_t index, ExactDecimal step, int power, char* label);
// The full-scale range of data from low to high: widened to the ticks just outside, of the smallest
// step from the data's up whose ticks over the widened range keep to RoundTicksMax and apart (or are
// only the two ends); that
// step in step, for LayOutRoundStep. Never across zero for data that do not cross it, and no further
// than the largest float (an end clamped there is no tick). One value v stands between the
// neighbouring multiples of the power of ten at or below |v| (5 and 5.5 give 4 to 6, 0 gives -1 to 1)
// before that. False (and nothing set) for ends that are not finite.
bool FullScaleRange(double low, double high, int axisPixels, int cellPixels, double* scaleLow, double* scaleHigh,
                    RoundStep* step);
