// The database source shown: its load into the data set's extremes, and each
// series' points of a view asked of the engine under the plot area's own
// mapping and kept, a line's and a symbols' apart, until the X mapping
// changes; in the window asked on the worker (app/db_ask.h) while the last
// points are drawn, and taken in once all are there. Rests on the data set,
// the sources, the worker, the title's notes, the column bounds, the world
// mapping, the plots between gaps and the log plots.
#include "app/db_view.h"
#include <cmath>
#include <cstdio>
#include <utility>
#include "app/app.h"
#include "app/db_ask.h"
#include "app/log_axes.h"
#include "app/options.h"
#include "app/long_series_plot.h"
#include "app/series_gaps.h"
#include "app/table_axes.h"
#include "app/title_notes.h"
#include "app/time_axis.h"
#include "graph/graph.h"
#include "input/input_source.h"
#include "longdata/line_reduction.h"
#include "longdata/long_table.h"
#include "plot/plot.h"
#include "platform/display.h"
#include "platform/process.h"
#include "source/view_queries.h"

// ---- Constants ----------------------------------------------------------

constexpr int PollIntervalMs = 1000;  // how often --follow asks a source for new rows
constexpr int AskLookMs = 20;         // how often the wait for a key looks whether the rows are in
constexpr const char* AskNoteKey = "database";
constexpr const char* AskNoteText = "asking the database";

// ---- Records ------------------------------------------------------------

// What a series' points were fetched for: the X mapping of the plot area then in force.
// NOTE: the rows picked depend on the columns alone: the lowest and highest row of a column stay
// so under any mapping of Y that keeps its order, so a new Y scale fetches nothing.
struct FetchedForRecord {
    uint8_t Valid;        // 1 when the points stand for the mapping below, 0
    double OriginX;       // the mapping's origin, 0
    float ScaleX;         // its scale, 0
    int16_t Width;        // its viewport width, pixels, 0
    uint8_t XScale;       // the ReductionXScale X was mapped by, LinearXScale
    int64_t Origin;       // on a time axis, the time world X 0 stood for, microseconds, 0
};

// ---- State --------------------------------------------------------------

DbViewRecord DbView;

static DbViewPoints LinePoints[MaxSeries];        // each series' picked rows of the last view
static FetchedForRecord LineFor[MaxSeries] = {};
static DbViewPoints SymbolPoints[MaxSeries];      // each series' rows near the plot area, when few
static FetchedForRecord SymbolFor[MaxSeries] = {};
static uint8_t SymbolsMany[MaxSeries] = {};       // 1 when more rows than SymbolsEveryPointMax were near
static std::vector<DbAsk> Missing;                // asks the redraws found missing, for the worker
static std::vector<FetchedForRecord> MissingFor;  // the mapping each was found under, as Missing
static std::vector<DbAsk> Asked;                  // the asks running on the worker
static std::vector<FetchedForRecord> AskedFor;    // the mapping each stands for, as Asked
static uint8_t PlottedSinceAsk = 0;               // 1 when a series was drawn since AskForMissingViews

// ---- Operations ---------------------------------------------------------

bool IsDbSourceName(const char* name) { return DbEngineOfName(name) != NoDbEngine; }

void ForgetDbViews() {
    ForgetKeptViewPoints();
    for (int16_t s = 0; s < MaxSeries; ++s) {
        LineFor[s] = FetchedForRecord{};
        SymbolFor[s] = FetchedForRecord{};
    }
}

void CloseDbView() {
    CancelDbAsks(&DbView.Source);
    Missing.clear();
    MissingFor.clear();
    Asked.clear();
    AskedFor.clear();
    PlottedSinceAsk = 0;
    SetLastingNote(AskNoteKey, "");
    CloseDbSource(&DbView.Source);
    ForgetDbViews();
    DbView = DbViewRecord{};
}

// Copies text over a title field of size bytes, cut to its room.
static void StoreTitle(char* field, int size, const std::string& text) {
    std::snprintf(field, size_t(size), "%s", text.c_str());
}

// Writes the source's extremes to the data set as two points a series (smallest, largest), from the
// far heap as a file's; false when the memory cannot be had.
static bool HoldSourceExtremes(const DbSourceRecord& source) {
    for (int16_t s = 0; s < source.SeriesCount; ++s) {
        float* values = AllocFloatArray(2);
        if (!values)
            return false;
        values[0] = static_cast<float>(source.YMin[s]);
        values[1] = static_cast<float>(source.YMax[s]);
        DataSet.SeriesTable[s].Values = values;
        StoreTitle(DataSet.SeriesTable[s].Name, NameSize, source.Names[s]);
    }
    DataSet.XValues = AllocFloatArray(2);
    if (!DataSet.XValues)
        return false;
    DataSet.XValues[0] = static_cast<float>(source.XMin);
    DataSet.XValues[1] = static_cast<float>(source.XMax);
    DataSet.SeriesCount = source.SeriesCount;
    DataSet.PointCount = 2;
    return true;
}

InputResult LoadDbSource(const DbRequest& request, const InputRequest& titles) {
    CloseDbView();
    ReleaseLongTable();
    ClearDataSet();
    std::string reason;
    if (!OpenDbSource(request, &DbView.Source, &reason)) {
        const std::string shown = DbView.Source.Shown;
        CloseDbView();
        return InputFailure(CannotOpenStatus,
                            std::string(titles.ProgramName ? titles.ProgramName : "curview") + ": " + shown + ": " +
                                reason + "\n",
                            true);
    }
    if (!HoldSourceExtremes(DbView.Source)) {
        ReleaseDataSet();
        CloseDbView();
        return NoMemoryFailure();
    }
    DbView.Shown = 1;
    AxesChoice.TableShown = 1;
    if (DbView.Source.XKind == DbTimeColumn) {
        TimeAxis.X = {int64_t(DbView.Source.XMin), int64_t(DbView.Source.XMax)};
        ShowTimeAxis(DbView.Source.XZoned != 0, titles.Utc != 0);
    }
    StoreTitle(DataSet.PlotTitle, TitleSize, DbView.Source.Title);
    StoreTitle(DataSet.XAxisTitle, TitleSize, DbView.Source.XName);
    StoreTitle(DataSet.YAxisTitle, TitleSize, DbView.Source.SeriesCount == 1 ? DbView.Source.Names[0] : "");
    ApplyRequestTitles(titles);
    ComputeFullScale();
    // NOTE: the window is named by the table (or "query"), never by the address.
    DisplaySetDocumentName(DbView.Source.Title.c_str());
    return InputResult{};
}

InputResult LoadCommandLineSource(const InputRequest& request) {
    DbRequest source;
    source.Source = CommandLine.FileName;
    source.Table = CommandLine.Table;
    source.XColumn = CommandLine.XColumn;
    source.YColumns = CommandLine.YColumns;
    source.Where = CommandLine.Where;
    source.Query = CommandLine.Query;
    return LoadDbSource(source, request);
}

// True when fetched was made under the current mapping's X.
static bool FetchedStands(const FetchedForRecord& fetched, uint8_t xScale) {
    return fetched.Valid && fetched.OriginX == CurrentMapping.OriginX && fetched.ScaleX == CurrentMapping.ScaleX &&
           fetched.Width == CurrentMapping.ViewportWidth && fetched.XScale == xScale &&
           (!TimeAxisShown() || fetched.Origin == TimeAxis.ViewLow);
}

// The bounds of the columns first to end under the current mapping: of doubles, or of whole
// microseconds on a time axis, whose world X 0 is the view's left edge.
static void FindBoundsNow(int first, int end, uint8_t xScale, ColumnBoundsRecord* bounds) {
    if (TimeAxisShown())
        FindTimeColumnBounds(first, end, TimeAxis.ViewLow, bounds);
    else
        FindColumnBounds(first, end, xScale, bounds);
}

// The current mapping's X as a fetch's record.
static FetchedForRecord FetchedNow(uint8_t xScale) {
    return FetchedForRecord{1, CurrentMapping.OriginX, CurrentMapping.ScaleX, CurrentMapping.ViewportWidth, xScale,
                            TimeAxisShown() ? TimeAxis.ViewLow : 0};
}

// Says once on standard error that the engine failed after the start; the last picture's points stay.
static void WriteLaterFailure(const std::string& reason) {
    if (DbView.FailureWritten)
        return;
    DbView.FailureWritten = 1;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", CommandLineProgramName(CommandLine.Program), DbView.Source.Shown.c_str(),
                 reason.c_str());
}

// True when a and b ask the same of the same series under the same mapping.
static bool SameAsk(const DbAsk& a, const FetchedForRecord& aFor, const DbAsk& b, const FetchedForRecord& bFor) {
    return a.Slot == b.Slot && a.Symbols == b.Symbols && aFor.OriginX == bFor.OriginX && aFor.ScaleX == bFor.ScaleX &&
           aFor.Width == bFor.Width && aFor.XScale == bFor.XScale && aFor.Origin == bFor.Origin;
}

// Keeps ask for the worker, in place of an older ask of the same series and kind.
static void NoteMissing(const DbAsk& ask, const FetchedForRecord& fetchedFor) {
    for (size_t k = 0; k < Missing.size(); ++k)
        if (Missing[k].Slot == ask.Slot && Missing[k].Symbols == ask.Symbols) {
            Missing[k] = ask;
            MissingFor[k] = fetchedFor;
            return;
        }
    Missing.push_back(ask);
    MissingFor.push_back(fetchedFor);
}

// The line's points of series slot at the plot area, fetched now or kept from before.
// NOTE: a mapping that does not map X in increasing order (a span beyond the float range) has no
// columns to ask for: the line then draws the kept points of the last view.
static const DbViewPoints& LinePointsAt(int16_t slot, uint8_t xScale) {
    EnterPlotArea();
    if (!FetchedStands(LineFor[slot], xScale) && CurrentMapping.ScaleX > 0.0f && std::isfinite(CurrentMapping.ScaleX)) {
        ColumnBoundsRecord bounds;
        FindBoundsNow(-LineReachColumns, CurrentMapping.ViewportWidth + LineReachColumns + 1, xScale, &bounds);
        if (DbView.Asynchronous) {
            NoteMissing(DbAsk{slot, 0, 0, bounds}, FetchedNow(xScale));
            LeavePlotArea();
            return LinePoints[slot];
        }
        std::string reason;
        ++DbView.Queries;
        DbViewPoints fresh;
        if (FetchViewPoints(&DbView.Source, slot, bounds, &fresh, &reason)) {
            LinePoints[slot] = std::move(fresh);
            LineFor[slot] = FetchedNow(xScale);
            DbView.RowsFetched += LinePoints[slot].RowsFetched;
        } else {
            WriteLaterFailure(reason);
        }
    }
    LeavePlotArea();
    return LinePoints[slot];
}

// The rows near the plot area of series slot for its symbols, or null when there are more than
// SymbolsEveryPointMax (the line's points then stand for them).
static const DbViewPoints* SymbolPointsAt(int16_t slot, uint8_t xScale) {
    EnterPlotArea();
    if (!FetchedStands(SymbolFor[slot], xScale) && CurrentMapping.ScaleX > 0.0f && std::isfinite(CurrentMapping.ScaleX)) {
        ColumnBoundsRecord bounds;
        FindBoundsNow(-SymbolReachColumns, CurrentMapping.ViewportWidth + SymbolReachColumns + 1, xScale, &bounds);
        if (DbView.Asynchronous) {
            NoteMissing(DbAsk{slot, 1, SymbolsEveryPointMax, bounds}, FetchedNow(xScale));
            LeavePlotArea();
            return SymbolsMany[slot] ? nullptr : &SymbolPoints[slot];
        }
        std::string reason;
        ++DbView.Queries;
        DbViewPoints fresh;
        const bool few = FetchRowsBetween(&DbView.Source, slot, bounds, SymbolsEveryPointMax, &fresh, &reason);
        if (few || reason.empty()) {
            SymbolPoints[slot] = std::move(fresh);
            SymbolFor[slot] = FetchedNow(xScale);
            SymbolsMany[slot] = few ? 0 : 1;
            DbView.RowsFetched += SymbolPoints[slot].RowsFetched;
        } else {
            WriteLaterFailure(reason);
        }
    }
    LeavePlotArea();
    return SymbolsMany[slot] ? nullptr : &SymbolPoints[slot];
}

void PlotDbSeries(int16_t slot, int16_t colour, bool lines, bool symbols, bool logAxes) {
    PlottedSinceAsk = 1;
    const uint8_t xScale = logAxes && AxisIsLog(XAxisName) ? LogXScale : LinearXScale;
    if (lines) {
        const DbViewPoints& points = LinePointsAt(slot, xScale);
        if (logAxes)
            PlotLogLines(points.X.data(), points.Y.data(), 0, points.X.size(), colour);
        else
            PlotLinesBetweenGaps(points.X.data(), points.Y.data(), points.X.size(), colour, 0);
    }
    if (symbols) {
        const DbViewPoints* near = SymbolPointsAt(slot, xScale);
        const DbViewPoints& points = near ? *near : LinePointsAt(slot, xScale);
        if (logAxes)
            PlotLogSymbols(points.X.data(), points.Y.data(), 0, points.X.size(), colour, slot);
        else
            PlotSymbolsBetweenGaps(points.X.data(), points.Y.data(), points.X.size(), colour, slot);
    }
}

// NOTE: beyond the last X only: a source's rows are in the order of X, and the rows it grows by are
// those of newer X, as a table that is followed grows at its end.
bool PollDbSourceRows() {
    DbSourceRecord& source = DbView.Source;
    std::string sql = "SELECT count(*), max(cx)";
    for (int16_t s = 1; s <= source.SeriesCount; ++s)
        sql += ", min(c" + std::to_string(s) + "), max(c" + std::to_string(s) + ")";
    sql += " FROM (" + source.Base + ") AS b WHERE cx > " + ParamMark(source.Engine, 1);
    DbRows rows;
    std::string reason;
    if (!RunDbRows(&source, sql, {source.XMax}, &rows, &reason)) {
        WriteLaterFailure(reason);
        return false;
    }
    if (rows.Values.size() < size_t(2 + 2 * source.SeriesCount) || rows.Values[0] < 1)
        return false;
    source.RowCount += rows.Values[0];
    source.XMax = rows.Values[1];
    for (int16_t s = 0; s < source.SeriesCount; ++s) {
        const size_t k = size_t(2 + 2 * s);
        if (!rows.Null[k] && !(rows.Values[k] >= source.YMin[s]))
            source.YMin[s] = rows.Values[k];
        if (!rows.Null[k + 1] && !(rows.Values[k + 1] <= source.YMax[s]))
            source.YMax[s] = rows.Values[k + 1];
        DataSet.SeriesTable[s].Values[0] = static_cast<float>(source.YMin[s]);
        DataSet.SeriesTable[s].Values[1] = static_cast<float>(source.YMax[s]);
    }
    DataSet.XValues[1] = static_cast<float>(source.XMax);
    if (TimeAxisShown() && TimeAxis.X.size() == 2)
        TimeAxis.X[1] = int64_t(source.XMax);
    ForgetDbViews();
    ComputeFullScale();
    return true;
}

bool AwaitKeyWhilePollingSource() {
    if (!DisplayKeyWaiting()) {
        std::fflush(stdout);
        DisplayPresent();
    }
    for (;;) {
        if (DisplayWaitForKeyOrInput(-1, PollIntervalMs))
            return true;
        if (PollDbSourceRows())
            return false;
    }
}

// True when the asks missing are those running.
static bool MissingAreAsked() {
    if (Missing.size() != Asked.size())
        return false;
    for (size_t k = 0; k < Missing.size(); ++k)
        if (!SameAsk(Missing[k], MissingFor[k], Asked[k], AskedFor[k]))
            return false;
    return true;
}

// NOTE: a view that needs nothing asked stops the asks of an older one: their rows would be drawn
// under a mapping they were not asked for.
// NOTE: without a redraw since the last call (a burst of keys puts it off) nothing is known of the
// view now: the asks running go on.
void AskForMissingViews() {
    if (!DbView.Asynchronous || !PlottedSinceAsk)
        return;
    PlottedSinceAsk = 0;
    if (Missing.empty()) {
        if (DbAsksPending()) {
            CancelDbAsks(&DbView.Source);
            Asked.clear();
            AskedFor.clear();
            SetLastingNote(AskNoteKey, "");
        }
        return;
    }
    if (!(DbAsksPending() && MissingAreAsked())) {
        Asked = Missing;
        AskedFor = MissingFor;
        DbView.Queries += Asked.size();
        StartDbAsks(&DbView.Source, Asked);
        SetLastingNote(AskNoteKey, AskNoteText);
    }
    Missing.clear();
    MissingFor.clear();
}

bool TakeAskedViews() {
    if (!DbAsksDone())
        return false;
    std::vector<DbAnswer> answers = TakeDbAnswers();
    for (size_t k = 0; k < answers.size() && k < Asked.size(); ++k) {
        DbAnswer& answer = answers[k];
        const int16_t slot = Asked[k].Slot;
        if (!answer.Answered) {
            WriteLaterFailure(answer.Reason);
            continue;
        }
        DbView.RowsFetched += answer.Points.RowsFetched;
        if (Asked[k].Symbols) {
            SymbolPoints[slot] = std::move(answer.Points);
            SymbolFor[slot] = AskedFor[k];
            SymbolsMany[slot] = answer.Few ? 0 : 1;
        } else {
            LinePoints[slot] = std::move(answer.Points);
            LineFor[slot] = AskedFor[k];
        }
    }
    Asked.clear();
    AskedFor.clear();
    SetLastingNote(AskNoteKey, "");
    return true;
}

bool AwaitKeyWhileAsking() {
    while (DbView.Asynchronous && DbAsksPending()) {
        if (TakeAskedViews())
            return false;
        if (DisplayKeyWaiting())
            return true;
        std::fflush(stdout);
        if (DisplayWaitForKeyOrInput(-1, AskLookMs))
            return true;
    }
    return true;
}
