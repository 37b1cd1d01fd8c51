// The whole graphics screen of the viewer: the plot window with axes, labels,
// grid, curves and titles, and the control panel of function keys below it.
// Rests on the data set, view range and viewer state (app/app.h), the store
// shown (app/shown_store.h), the screen layout (app/screen_layout.h), the plot
// window table (graph/), the axes (axes/), the long-series plots
// (app/long_series_plot.h) and the curves and texts (plot/).
#include <cstdio>
#include <cstring>
#include "app/app.h"
#include "app/db_view.h"
#include "app/fitted_titles.h"
#include "app/log_axes.h"
#include "app/long_series_plot.h"
#include "app/row_number_axis.h"
#include "app/screen_layout.h"
#include "app/shown_store.h"
#include "app/table_axes.h"
#include "app/time_axis.h"
#include "app/view_keys.h"
#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr float TickDivisor = 8.0f;       // ticks per displayed extent
constexpr int RangeTextSize = 64;         // bytes, enough for two %g floats and the frame

constexpr const char* SeriesKeyNames[MaxSeries] = {"F1", "F2", "F3", "F4", "F5", "F6"};
constexpr const char* FormatNames[3] = {"Symbols", "Line", "Both"};
constexpr const char* TargetNames[5] = {"Max Y", "Max X", "Min Y", "Min X", "Center"};

// ---- State --------------------------------------------------------------

static TickList RoundTicksX, RoundTicksY;  // a table's round ticks of the view drawn last

// ---- Operations ---------------------------------------------------------

// An eighth of the displayed extent between two bounds, rounded to a 32-bit float.
// The difference is taken in double precision, so that the widest float range still gives a finite step.
static float TickStep(float low, float high) {
    return static_cast<float>((static_cast<double>(high) - static_cast<double>(low)) / TickDivisor);
}

// The panel's range text of the bound the target changes: its lower and upper limit (an exact
// row-number X's as the exact row numbers).
// NOTE: the blank after the bracket is part of the text: the typed number follows it.
static const char* RangeText() {
    static char text[RangeTextSize > RowRangeTextSize ? RangeTextSize : RowRangeTextSize];
    if (RowNumberAxisShown() && (ViewerState.Target == MaxX || ViewerState.Target == MinX)) {
        WriteRowNumberRangeText(text);
        return text;
    }
    const BoundRow& row = BoundTable[ViewerState.Target % 4];
    snprintf(text, sizeof text, "Range[%g - %g] ", static_cast<double>(ViewRange.*row.Lower),
             static_cast<double>(ViewRange.*row.Upper));
    return text;
}

// Places a window of the layout at its edges, fractions of the screen, and makes it current.
static void PlaceLayoutWindow(int16_t index, const LayoutEdges& edges) {
    SetWindowViewport(edges.Left, edges.Top, edges.Right, edges.Bottom, index);
}

// Draws one centred text of the control panel in the given colour.
static void DrawPanelText(float x, float y, const char* text, int16_t colour) {
    setcolor(colour);
    DrawTextAt(x, y, text, CENTER_TEXT, 1);
}

// Draws one control column of the panel: the key name, its caption and its state.
static void DrawControlColumn(float x, const char* key, const char* caption, const char* state) {
    DrawPanelText(x, ControlKeyY, key, KeyNameColour);
    DrawPanelText(x, ControlCaptionY, caption, TextColour);
    DrawPanelText(x, ControlStateY, state, TextColour);
}

// Draws the axes of the view in their look: through log10 where an axis is logarithmic, at a table's
// round ticks (a time X at its time ticks, an exact row-number X at its own), or stepped in eighths as a
// data file's.
static void DrawViewAxes(bool logAxes, bool roundAxes, bool timeAxis, bool rowAxis) {
    if (logAxes) {
        DrawLogViewAxes(roundAxes, ViewerState.GridOn == 1, &RoundTicksX, &RoundTicksY);
    } else if (roundAxes) {
        MakeViewTicks(&RoundTicksX, &RoundTicksY);
        if (timeAxis)
            MakeTimeAxisTicks(&RoundTicksX);
        if (rowAxis)
            MakeRowNumberAxisTicks(&RoundTicksX);
        DrawRoundAxes(RoundTicksX, RoundTicksY, ViewerState.GridOn == 1);
    } else {
        float tickStepY = TickStep(ViewRange.ViewYMin, ViewRange.ViewYMax);
        DrawVerticalAxis(tickStepY, 0);
        LabelVerticalAxis(1, 0);
        float tickStepX = TickStep(ViewRange.ViewXMin, ViewRange.ViewXMax);
        DrawHorizontalAxis(tickStepX, 0);
        LabelHorizontalAxis(1, 0);
        if (ViewerState.GridOn == 1) {
            DrawGridLines(1);
        }
    }
}

// Draws the curves of the visible series in the format chosen, from the store shown.
static void DrawVisibleSeries(bool logAxes) {
    const bool drawLines = ViewerState.Format == Line || ViewerState.Format == Both;
    const bool drawSymbols = ViewerState.Format == Symbols || ViewerState.Format == Both;
    for (int16_t i = 0; i < DataSet.SeriesCount; i++) {
        const Series& series = DataSet.SeriesTable[i];
        if (series.Visible != 1) {
            continue;
        }
        if (DbView.Shown) {
            PlotDbSeries(i, series.Colour, drawLines, drawSymbols, logAxes);
            continue;
        }
        // One drawing for both stores: the data set's own points have no pyramid and are drawn
        // point by point between their gaps, a long table's through its reduced points.
        const LongSeries shown = ShownSeries(i);
        if (logAxes) {
            PlotLogSeries(i, shown, series.Colour, drawLines, drawSymbols);
            continue;
        }
        if (drawLines) {
            PlotLongSeriesLines(shown, series.Colour, 0);
        }
        if (drawSymbols) {
            PlotLongSeriesSymbols(shown, series.Colour, i);
        }
    }
}

// Draws the plot title and the axis titles; fitted, in a table's look, each is cut to its room and
// the axis titles carry their ticks' bracket.
static void DrawPlotTitles(bool fitted, bool timeAxis) {
    SetTextSize(0, 0, 2);
    char title[TitleSize + TickBracketSize];
    FitToRoom(DataSet.PlotTitle, fitted ? PlotTitleRoom() : TitleSize, title, sizeof title);
    DrawPlotTitle(title);
    SetTextSize(0, 0, 1);
    if (fitted) {
        char full[TitleSize + TickBracketSize];
        // A time X's own range text stands under the plot title, not beside the X title.
        const bool rangeBeside = ViewerState.Target <= MinX &&
                                 !(timeAxis && (ViewerState.Target == MaxX || ViewerState.Target == MinX));
        const int rangeChars = rangeBeside ? int(std::strlen(RangeText())) : 0;
        TitleWithBracket(DataSet.XAxisTitle, RoundTicksX.Bracket, full, sizeof full);
        FitToRoom(full, XTitleRoom(rangeChars), title, sizeof title);
        DrawHorizontalAxisTitle(title, 0);
        TitleWithBracket(DataSet.YAxisTitle, RoundTicksY.Bracket, full, sizeof full);
        FitToRoom(full, YTitleRoom(), title, sizeof title);
        DrawVerticalAxisTitle(title, 0);
    } else {
        DrawHorizontalAxisTitle(DataSet.XAxisTitle, 0);
        DrawVerticalAxisTitle(DataSet.YAxisTitle, 0);
    }
}

// Draws the control panel: each series' key, name and state, the columns of F7 to F10, and the range
// text of the bound the target changes beside the typed number.
static void DrawControlPanel(bool fitted, bool timeAxis) {
    SelectWindow(PanelWindowIndex);
    PlaceLayoutWindow(PanelWindowIndex, PanelViewport);
    clearviewport();
    for (int16_t i = 0; i < DataSet.SeriesCount; i++) {
        const Series& series = DataSet.SeriesTable[i];
        float x = PanelColumnWidth * i + FirstSeriesColumnX;
        DrawPanelText(x, SeriesKeyY, SeriesKeyNames[i], KeyNameColour);
        char name[NameSize];
        FitToRoom(series.Name, fitted ? SeriesNameRoom(i) : NameSize, name, sizeof name);
        DrawPanelText(x, i % 2 == 0 ? EvenSeriesNameY : OddSeriesNameY, name, series.Colour);
        DrawPanelText(x, SeriesStateY, series.Visible ? "On" : "Off", TextColour);
    }
    const float step = PanelColumnWidth;
    DrawControlColumn(FirstControlColumnX, "F7", "Format", FormatNames[ViewerState.Format % 3]);
    DrawControlColumn(FirstControlColumnX + step, "F8", "Grid", ViewerState.GridOn == 1 ? "On" : "Off");
    DrawControlColumn(FirstControlColumnX + 2 * step, "F9", "Full", "Scale");
    DrawControlColumn(FirstControlColumnX + 3 * step, "F10", "Change", TargetNames[ViewerState.Target % 5]);
    if (timeAxis && (ViewerState.Target == MaxX || ViewerState.Target == MinX)) {
        DrawTimeRangeAndEntry();
        SelectWindow(PanelWindowIndex);
    } else if (ViewerState.Target <= MinX) {
        SelectWindow(PlotWindowIndex);
        DrawTextAt(EntryTextX, EntryTextY, RangeText(), RIGHT_TEXT, 1);
        SelectWindow(PanelWindowIndex);
    }
}

// Ends with the panel window current, colour 15 and the text at font 0, horizontal, size 1.
void RedrawScreen() {
    // Plot window.
    PlaceLayoutWindow(PlotWindowIndex, PlotWindowViewport);
    const LayoutEdges& margins = PlotWindowMargins;
    SetPlotAreaMargins(PlotWindowIndex, margins.Left, margins.Top, margins.Right, margins.Bottom);
    SelectWindow(PlotWindowIndex);
    clearviewport();
    if (ViewerState.EntryText[0] != '\0') {
        DrawTextAt(EntryTextX, EntryTextY, ViewerState.EntryText, LEFT_TEXT, 1);
    }
    const bool timeAxis = TimeAxisShown();
    if (timeAxis)
        SyncTimeViewFloats();
    const bool rowAxis = RowNumberAxisShown();
    if (rowAxis)
        SyncRowNumberViewFloats();
    const bool logAxes = AnyAxisLog();
    if (logAxes) {
        SetViewWorld();
    } else {
        SetPlotScale(ViewRange.ViewXMin, ViewRange.ViewYMin, ViewRange.ViewXMax, ViewRange.ViewYMax);
        SetAxisCrossing(ViewRange.ViewXMin, ViewRange.ViewYMin);
    }
    // A time X has one look: its time ticks, with a table's round Y; so has an exact row-number X,
    // whose round ticks are the only labels that show its row numbers.
    const bool roundAxes = RoundAxesShown() || timeAxis || rowAxis;
    DrawViewAxes(logAxes, roundAxes, timeAxis, rowAxis);
    DrawVisibleSeries(logAxes);
    // The look of a table: no text cut or drawn over another.
    DrawPlotTitles(roundAxes, timeAxis);
    DrawControlPanel(roundAxes, timeAxis);
    DrawViewOverlays();
}
