// Line and symbol plots of a series of any length: every point through the
// plots between gaps, or the reduced points found under the plot area's own
// mapping and kept for the next redraw. Rests on the plots between gaps
// (app/series_gaps.h), the line reduction and the min/max pyramid.
#include "app/long_series_plot.h"
#include "longdata/line_reduction.h"
#include "graph/graph.h"
#include "plot/plot.h"
#include "platform/device.h"
#include <cmath>
#include <utility>

// ---- State --------------------------------------------------------------

// The reduced points of the last plot, kept so that a redraw allocates nothing.
constexpr int KeptReductions = 8;  // reductions kept: more than the series of a screen
// The columns of the last X reduced, for the next series of the same X.
static ColumnRuns Columns = {};

// What Reduced was found for: a series of a named X and the mapping then in force.
struct ReducedForRecord {
    const float* Y;                 // the series' Y, null
    size_t Count;                   // its points, 0
    uint64_t XGeneration;           // its X's generation, 0: Reduced stands for nothing
    CurrentMappingRecord Mapping;   // the mapping it was found under, 0
    int16_t Thickness;              // the line thickness then, 0
    uint8_t XScale;                 // the ReductionXScale X was mapped by, LinearXScale
};
// The reduced points of the last series plotted, each with what it was found for, so that a
// redraw of the same view (a grid, a format, a series switched) reduces nothing again.
static ReducedPoints Reduced[KeptReductions] = {};
static ReducedForRecord ReducedFor[KeptReductions] = {};
static int NextReduction = 0;  // the slot the next new reduction takes, round the slots
// The reduced points of the widest view drawn of each series, kept apart from the last views': the
// first screen and F9 show the full scale, which is the widest view a user pans and zooms within,
// so F9 after any number of other views draws points found before. One slot a series, by its Y.
static ReducedPoints Widest[KeptReductions] = {};
static ReducedForRecord WidestFor[KeptReductions] = {};

// ---- Operations ---------------------------------------------------------

bool CanReduce(const LongSeries& series) {
    return series.XOrdered && series.Pyramid && series.Pyramid->Count == series.Count;
}

// The device's line thickness now.
static int16_t CurrentThickness() {
    linesettingstype settings;
    getlinesettings(&settings);
    return settings.thickness;
}

// True when found was made for this series under the current mapping's X and thickness. The points
// picked depend on the columns alone: the lowest and highest point of a column are the lowest and
// highest on the screen under any mapping of Y that keeps its order, so another Y scale (F9 after a
// series was switched off) draws the same points.
static bool FoundStands(const ReducedForRecord& found, const LongSeries& series, uint8_t xScale) {
    return series.XGeneration != 0 && found.XGeneration == series.XGeneration && found.Y == series.Y &&
           found.XScale == xScale &&
           found.Count == series.Count && found.Thickness == CurrentThickness() &&
           found.Mapping.OriginX == CurrentMapping.OriginX && found.Mapping.ScaleX == CurrentMapping.ScaleX &&
           found.Mapping.ViewportWidth == CurrentMapping.ViewportWidth && CurrentMapping.ScaleY > 0.0f &&
           std::isfinite(CurrentMapping.ScaleY);
}

// World units of X that a reduction's plot area spans.
static double SpanOf(const ReducedForRecord& found) {
    return double(found.Mapping.ViewportWidth) / double(found.Mapping.ScaleX);
}

// Moves the reduction just made in slot k into the widest views' slot of its series when that slot
// holds nothing of the same points or a narrower view (the slots swap their memory; nothing is
// copied). Returns where the reduction now is.
static const ReducedPoints* KeepIfWidest(int k) {
    const ReducedForRecord& made = ReducedFor[k];
    int slot = -1;
    for (int j = 0; j < KeptReductions && slot < 0; ++j) {
        if (WidestFor[j].XGeneration != 0 && WidestFor[j].Y == made.Y)
            slot = j;
    }
    for (int j = 0; j < KeptReductions && slot < 0; ++j) {
        if (WidestFor[j].XGeneration == 0)
            slot = j;
    }
    if (slot < 0)
        return &Reduced[k];
    const ReducedForRecord& kept = WidestFor[slot];
    const bool samePoints = kept.XGeneration == made.XGeneration && kept.Count == made.Count;
    if (samePoints && !(SpanOf(made) > SpanOf(kept)))
        return &Reduced[k];
    std::swap(Widest[slot], Reduced[k]);
    std::swap(WidestFor[slot], ReducedFor[k]);
    if (!samePoints)
        ReducedFor[k] = ReducedForRecord{};
    return &Widest[slot];
}

const ReducedPoints* ReduceAtPlotArea(const LongSeries& series, uint8_t xScale) {
    EnterPlotArea();
    const ReducedPoints* result = nullptr;
    for (int k = 0; k < KeptReductions && !result; ++k) {
        if (FoundStands(ReducedFor[k], series, xScale))
            result = &Reduced[k];
    }
    for (int k = 0; k < KeptReductions && !result; ++k) {
        if (FoundStands(WidestFor[k], series, xScale))
            result = &Widest[k];
    }
    if (!result) {
        const int k = NextReduction;
        NextReduction = (NextReduction + 1) % KeptReductions;
        const bool reduced = ReduceForLines(series.X, series.Y, series.Count, *series.Pyramid, series.Cells,
                                            series.XGeneration, &Columns, &Reduced[k], xScale);
        ReducedFor[k] = reduced ? ReducedForRecord{series.Y, series.Count, series.XGeneration, CurrentMapping,
                                                   CurrentThickness(), xScale}
                                : ReducedForRecord{};
        result = reduced ? &Reduced[k] : nullptr;
        if (reduced)
            result = KeepIfWidest(k);
    }
    LeavePlotArea();
    return result;
}

// Draws the series as PlotLines draws a polyline, broken at its gaps, through its reduced points
// when X is ordered and it has a pyramid, else through every point.
void PlotLongSeriesLines(const LongSeries& series, int16_t colour, int16_t lineStyle) {
    // NOTE: A pattern starts afresh on every line, so only a solid line keeps its picture when
    // the lines between its points change.
    const ReducedPoints* reduced = CanReduce(series) && lineStyle == 0 ? ReduceAtPlotArea(series, LinearXScale) : nullptr;
    if (!reduced) {
        PlotLinesBetweenGaps(series.X, series.Y, series.Count, colour, lineStyle);
        return;
    }
    // The gap markers among the reduced points break them into runs, as gaps break the series.
    PlotLinesBetweenGaps(reduced->X, reduced->Y, reduced->Count, colour, lineStyle);
}

// Marks the series' points as PlotSymbols does: every point near the plot area when there are at
// most SymbolsEveryPointMax of them (or X is not ordered), else the reduced points.
void PlotLongSeriesSymbols(const LongSeries& series, int16_t colour, int16_t symbolKind) {
    if (!CanReduce(series)) {
        PlotSymbolsBetweenGaps(series.X, series.Y, series.Count, colour, symbolKind);
        return;
    }
    size_t first = 0, end = 0;
    EnterPlotArea();
    FindSymbolRange(series.X, series.Count, &first, &end);
    LeavePlotArea();
    const ReducedPoints* reduced = end - first <= SymbolsEveryPointMax ? nullptr : ReduceAtPlotArea(series, LinearXScale);
    if (!reduced) {
        PlotSymbolsBetweenGaps(series.X + first, series.Y + first, end - first, colour, symbolKind);
        return;
    }
    PlotSymbolsBetweenGaps(reduced->X, reduced->Y, reduced->Count, colour, symbolKind);
}

bool ReserveLongSeriesPlotMemory() {
    for (int k = 0; k < KeptReductions; ++k) {
        if (!ReserveReductionRoom(&Reduced[k], &Columns) || !ReserveReductionRoom(&Widest[k], &Columns))
            return false;
    }
    return true;
}

void ReleaseLongSeriesPlotMemory() {
    for (int k = 0; k < KeptReductions; ++k) {
        ReducedFor[k] = ReducedForRecord{};
        ReleaseReducedPoints(&Reduced[k]);
        WidestFor[k] = ReducedForRecord{};
        ReleaseReducedPoints(&Widest[k]);
    }
    NextReduction = 0;
    ReleaseColumnRuns(&Columns);
}
