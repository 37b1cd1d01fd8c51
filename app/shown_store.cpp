// Which store is shown: the data set's own points, or a long table held
// beside it whose extremes the data set holds as two points a series, so that
// the full scale and F9 come from the stored minima and maxima as a file's
// come from its points. The room of the reduced drawing is taken when a long
// table is shown and given back with the data set. Rests on the data set
// (app/app.h), the far heap, the long table (longdata/long_table.h) and the
// long-series plots (app/long_series_plot.h).
#include "app/shown_store.h"
#include "app/long_series_plot.h"
#include "graph/graph.h"
#include "longdata/long_table.h"

// ---- Constants ----------------------------------------------------------

constexpr int16_t ExtremesCount = 2;  // points of each data-set array of a long table: smallest, largest

// ---- State --------------------------------------------------------------

ShownStoreRecord ShownStore = {};

// ---- Operations ---------------------------------------------------------

bool ShowLongTable() {
    // The room of the reduced drawing, so that a redraw asks for no memory.
    if (!ReserveLongSeriesPlotMemory())
        return false;
    return ShowLongTableExtremes();
}

// The data set's arrays are allocated afresh, the series in slot order and then X, so that the
// far heap is asked as for a file's points.
bool ShowLongTableExtremes() {
    const LongExtremesRecord extremes = LongTableExtremes();
    ReleaseDataSetArrays();
    ShownStore.Kind = DataSetPoints;
    for (int16_t s = 0; s < extremes.SeriesCount; ++s) {
        float* values = AllocFloatArray(ExtremesCount);
        if (!values)
            return false;
        values[0] = extremes.YMin[s];
        values[1] = extremes.YMax[s];
        DataSet.SeriesTable[s].Values = values;
    }
    DataSet.XValues = AllocFloatArray(ExtremesCount);
    if (!DataSet.XValues)
        return false;
    DataSet.XValues[0] = extremes.XMin;
    DataSet.XValues[1] = extremes.XMax;
    DataSet.SeriesCount = extremes.SeriesCount;
    DataSet.PointCount = ExtremesCount;
    ShownStore.Kind = LongTablePoints;
    return true;
}

void ShowDataSetPoints() {
    ShownStore.Kind = DataSetPoints;
    ReleaseLongSeriesPlotMemory();
}

bool LongTableHeld() { return ShownStore.Kind == LongTablePoints; }

LongSeries ShownSeries(int16_t slot) {
    if (LongTableHeld())
        return LongTableSeries(slot);
    return LongSeries{DataSet.XValues, DataSet.SeriesTable[slot].Values, size_t(DataSet.PointCount), nullptr, 0, 0};
}

bool ShownXOrdered() {
    if (LongTableHeld())
        return LongTable.XOrdered == 1;
    for (int16_t i = 1; i < DataSet.PointCount; ++i)
        if (!(DataSet.XValues[i] >= DataSet.XValues[i - 1]))
            return false;
    return true;
}
