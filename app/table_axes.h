// The look of the axes: a data file's stepped axes with their K and M labels,
// or a table's round axes, ticks at 1, 2, 2.5 or 5 times a power of ten with
// plain labels and a full scale widened out to round ticks. Chosen by
// --axes, else by what the data set holds. Rests on the data set and the view
// range (app/app.h), the round tick maker (axes/round_ticks.h) and the axes
// drawn at ticks (axes/ticked_axes.h).
#pragma once
#include <cstdint>
#include "axes/round_ticks.h"

// ---- Constants ----------------------------------------------------------

constexpr int AxisLabelCellPixels = 8;  // pixels of a label's character cell across
constexpr RoundStep NoRoundStep = {{1, 0}, 0.0};  // the step of a full scale not widened: no value

// ---- Records ------------------------------------------------------------

// The look asked for with --axes.
enum AxesLook : uint8_t { AutoAxes = 0, ClassicAxes = 1, RoundAxes = 2 };

// The look in force and the round steps of the last full scale.
struct AxesChoiceRecord {
    uint8_t Asked;         // an AxesLook, AutoAxes: a table's axes are round, a data file's classic
    uint8_t TableShown;    // 1 while the data set holds a table, 0
    RoundStep FullStepX;   // the step of the X full scale, for the view at full scale, 1
    RoundStep FullStepY;   // the step of the Y full scale, likewise, 1
    float FullLowX;        // the X full scale those steps were found for, 0
    float FullHighX;       // 0
    float FullLowY;        // the Y full scale, 0
    float FullHighY;       // 0
};

// ---- State --------------------------------------------------------------

extern AxesChoiceRecord AxesChoice;

// ---- Operations ---------------------------------------------------------

// True when the axes are round: asked for, or not asked and the data set holds a table.
bool RoundAxesShown();
// Widens the full scale ComputeFullScale has set to the round ticks just outside the data's range
// (the X of every point, the Y of the visible series), never across zero for data that do not cross
// it, and sets the view to it.
void WidenFullScaleToRoundTicks();
// Widens the range low to high on the X (across) or Y axis to the round ticks just outside it, as the
// full scale is widened, into fullLow and fullHigh with its step; false, the step without a value, when
// it cannot be.
bool WidenRangeToRoundTicks(double low, double high, bool across, RoundStep* step, double* fullLow,
                            double* fullHigh);
// Fills list with the round ticks of the view low to high on the X (across) or Y axis: at the full
// scale's step full when atFull and that step fits the view.
void MakeRoundTicksOf(double low, double high, bool across, bool atFull, const RoundStep& full, TickList* list);
// Draws the plot window's axes and labels at the ticks, and with grid the grid lines at them.
void DrawRoundAxes(const TickList& xTicks, const TickList& yTicks, bool grid);
// Writes title with the bracket of its axis's labels after it ("Year [x1e6]") into text.
void TitleWithBracket(const char* title, const char* bracket, char* text, int size);
// Fills the X and Y tick lists of the view in the current plot window.
void MakeViewTicks(TickList* xTicks, TickList* yTicks);
