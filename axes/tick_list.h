// The ticks an axis shows, as the time, round and logarithmic tick makers
// hand them out: value, place along the axis and label text, with the text
// the labels leave out, to stand in square brackets after the axis title;
// and what the makers share: exact decimal text and the test that centred
// labels keep apart. Rests on nothing but the C library; no drawing here.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int TickCountMax = 64;       // ticks a list holds at most
constexpr int TickLabelSize = 32;      // bytes of a tick's label, terminating zero included
constexpr int TickBracketSize = 32;    // bytes of the bracket text, terminating zero included

// ---- Records ------------------------------------------------------------

struct Tick {
    double Value;               // the tick's value in the axis's units (a time: microseconds), 0
    int64_t Micros;             // a time tick's instant in microseconds from 1970 UTC, else 0
    double Fraction;            // 0 at the view's low end to 1 at its high end, under the axis's mapping, 0
    int Pixel;                  // pixels from the low end: Fraction * (axis pixels - 1), rounded, 0
    char Label[TickLabelSize];  // the label, centred under the tick, ""
};

struct TickList {
    int Count;                       // ticks held, 0
    Tick Ticks[TickCountMax];        // the ticks from the low end up
    char Bracket[TickBracketSize];   // what the labels leave out, "[2024]" or "[x1e6]", or ""
};

// A number written as Digits * 10^Exponent, exactly.
struct ExactDecimal {
    int64_t Digits;   // the significant digits with their sign, 0
    int Exponent;     // the power of ten they stand at, 0
};

// ---- Operations ---------------------------------------------------------

// Empties the list.
void ClearTicks(TickList* list);
// Adds a tick at the fraction along an axis of axisPixels pixels; false when the list is full.
bool AddTick(TickList* list, double value, double fraction, int axisPixels, const char* label);
// Whether every two neighbouring labels, each centred on its tick in cells of cellPixels pixels,
// leave at least one cell free between them. True for fewer than two ticks and for cellPixels <= 0.
bool LabelsLeaveFreeCell(const TickList& list, int cellPixels);
// Writes the decimal digits * 10^exponent in plain notation with no trailing zeros after a point
// ("12000", "0.25", "-3"); returns its length (0 when it would not fit in size bytes).
int WritePlainDecimal(ExactDecimal number, char* text, int size);
// Writes it as mantissa and power ("1e6", "2.5e-7"); returns its length (0 when it would not fit).
int WriteScientificDecimal(ExactDecimal number, char* text, int size);
// The double nearest to the decimal, as reading its text would give.
double DecimalValue(ExactDecimal number);
