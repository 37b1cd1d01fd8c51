// The whole graphics screen of the viewer: the plot window with axes, labels,
// grid, curves and titles, and the control panel of function keys below it.
// Rests on the data set, view range and viewer state (app/app.h), the plot
// window table (graph/), the axes (axes/) and the curves and texts (plot/).
#include <cstdio>
#include "app/app.h"
#include "app/series_gaps.h"
#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr int16_t PlotWindowIndex = 1;    // the plot window
constexpr int16_t PanelWindowIndex = 2;   // the control panel
constexpr int16_t KeyNameColour = 4;      // red
constexpr int16_t TextColour = 15;        // white
constexpr float EntryTextX = 900.0f;      // text space, where the typed number begins
constexpr float EntryTextY = 24.0f;       // text space
constexpr float TickDivisor = 8.0f;       // ticks per displayed extent
constexpr int RangeTextSize = 64;         // bytes, enough for two %g floats and the frame

constexpr const char* SeriesKeyNames[MaxSeries] = {"F1", "F2", "F3", "F4", "F5", "F6"};
constexpr const char* FormatNames[3] = {"Symbols", "Line", "Both"};
constexpr const char* TargetNames[5] = {"Max Y", "Max X", "Min Y", "Min X", "Center"};

// ---- Operations ---------------------------------------------------------

// An eighth of the displayed extent between two bounds, rounded to a 32-bit float.
// The difference is taken in double precision, so that the widest float range still gives a finite step.
static float TickStep(float low, float high) {
    return static_cast<float>((static_cast<double>(high) - static_cast<double>(low)) / TickDivisor);
}

// Draws one centred text of the control panel in the given colour.
static void DrawPanelText(float x, float y, const char* text, int16_t colour) {
    setcolor(colour);
    DrawTextAt(x, y, text, CENTER_TEXT, 1);
}

// Draws one control column of the panel: the key name, its caption and its state.
static void DrawControlColumn(float x, const char* key, const char* caption, const char* state) {
    DrawPanelText(x, 800.0f, key, KeyNameColour);
    DrawPanelText(x, 500.0f, caption, TextColour);
    DrawPanelText(x, 200.0f, state, TextColour);
}

// Draws the plot window and the control panel from the data set, the view range and the viewer state.
// Ends with the panel window current, colour 15 and the text at font 0, horizontal, size 1.
void RedrawScreen() {
    // Plot window.
    SetWindowViewport(0.0001f, 0.0001f, 0.9999f, 0.9f, PlotWindowIndex);
    SetPlotAreaMargins(PlotWindowIndex, 0.15f, 0.10f, 0.05f, 0.10f);
    SelectWindow(PlotWindowIndex);
    clearviewport();
    if (ViewerState.EntryText[0] != '\0') {
        DrawTextAt(EntryTextX, EntryTextY, ViewerState.EntryText, LEFT_TEXT, 1);
    }
    SetPlotScale(ViewRange.ViewXMin, ViewRange.ViewYMin, ViewRange.ViewXMax, ViewRange.ViewYMax);
    SetAxisCrossing(ViewRange.ViewXMin, ViewRange.ViewYMin);
    float tickStepY = TickStep(ViewRange.ViewYMin, ViewRange.ViewYMax);
    DrawVerticalAxis(tickStepY, 0);
    LabelVerticalAxis(1, 0);
    float tickStepX = TickStep(ViewRange.ViewXMin, ViewRange.ViewXMax);
    DrawHorizontalAxis(tickStepX, 0);
    LabelHorizontalAxis(1, 0);
    if (ViewerState.GridOn == 1) {
        DrawGridLines(1);
    }
    for (int16_t i = 0; i < DataSet.SeriesCount; i++) {
        const Series& series = DataSet.SeriesTable[i];
        if (series.Visible != 1) {
            continue;
        }
        if (ViewerState.Format == Line || ViewerState.Format == Both) {
            PlotLinesBetweenGaps(DataSet.XValues, series.Values, DataSet.PointCount, series.Colour, 0);
        }
        if (ViewerState.Format == Symbols || ViewerState.Format == Both) {
            PlotSymbolsBetweenGaps(DataSet.XValues, series.Values, DataSet.PointCount, series.Colour, i);
        }
    }
    SetTextSize(0, 0, 2);
    DrawPlotTitle(DataSet.PlotTitle);
    SetTextSize(0, 0, 1);
    DrawHorizontalAxisTitle(DataSet.XAxisTitle, 0);
    DrawVerticalAxisTitle(DataSet.YAxisTitle, 0);

    // Control panel.
    SelectWindow(PanelWindowIndex);
    SetWindowViewport(0.001f, 0.9f, 0.999f, 0.999f, PanelWindowIndex);
    clearviewport();
    for (int16_t i = 0; i < DataSet.SeriesCount; i++) {
        const Series& series = DataSet.SeriesTable[i];
        float x = 100.0f * i + 50.0f;
        DrawPanelText(x, 900.0f, SeriesKeyNames[i], KeyNameColour);
        DrawPanelText(x, i % 2 == 0 ? 650.0f : 400.0f, series.Name, series.Colour);
        DrawPanelText(x, 150.0f, series.Visible ? "On" : "Off", TextColour);
    }
    DrawControlColumn(650.0f, "F7", "Format", FormatNames[ViewerState.Format % 3]);
    DrawControlColumn(750.0f, "F8", "Grid", ViewerState.GridOn == 1 ? "On" : "Off");
    DrawControlColumn(850.0f, "F9", "Full", "Scale");
    DrawControlColumn(950.0f, "F10", "Change", TargetNames[ViewerState.Target % 5]);
    if (ViewerState.Target <= MinX) {
        const BoundRow& row = BoundTable[ViewerState.Target];
        char rangeText[RangeTextSize];
        snprintf(rangeText, sizeof rangeText, "Range[%g - %g] ", static_cast<double>(ViewRange.*row.Lower),
                 static_cast<double>(ViewRange.*row.Upper));
        SelectWindow(PlotWindowIndex);
        DrawTextAt(EntryTextX, EntryTextY, rangeText, RIGHT_TEXT, 1);
        SelectWindow(PanelWindowIndex);
    }
}
