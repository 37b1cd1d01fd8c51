// Ticks of a logarithmic axis: at the powers of ten, with 2 and 5 times them
// between when the view spans fewer than three decades, every 2nd, 5th, 10th
// ... power when many decades would crowd the labels, and at least two ticks
// in a view of less than a decade (multiples 1, 2, 5, then 1 to 9, then round
// steps of the linear range). Labels plain up to LogPlainCharsMax characters
// ("0.01", "1000"), else as a power ("1e6", "2e-5"). Rests on the tick list
// (axes/tick_list.h) and the round ticks (axes/round_ticks.h).
#pragma once

#include "axes/tick_list.h"

// ---- Constants ----------------------------------------------------------

constexpr int LogPlainCharsMax = 5;     // characters a label takes in plain digits at most
constexpr double LogDenseDecades = 3;   // views spanning fewer decades get the 2 and 5 multiples too

// ---- Operations ---------------------------------------------------------

// Fills list with the ticks of the view low to high (positive, in any order), each at its fraction
// along the axis under the logarithmic mapping, on an axis of axisPixels pixels with label cells of
// cellPixels pixels (cellPixels <= 0: labels stacked across the axis). No ticks for ends that are not
// positive and finite.
void MakeLogTicks(double low, double high, int axisPixels, int cellPixels, TickList* list);
// Writes the label of digits * 10^exponent as a log axis shows it into label (TickLabelSize bytes).
void WriteLogLabel(ExactDecimal value, char* label);
