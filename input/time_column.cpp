// A table's time X column: its decision over the column and the guess from its
// first rows, the reading of its fields and the storing of a time table's
// points in time order (a long one read in order without copies). Rests on the
// times in fields, the field classes, the data set, the far heap, the storing
// of a table's points (table_store.h), the long table, the cores shared out
// and the time axis's record (app/time_axis.h).
#include "input/time_column.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <numeric>
#include "app/app.h"
#include "app/series_gaps.h"
#include "app/time_axis.h"
#include "input/number_grammar.h"
#include "input/table_store.h"
#include "input/time_fields.h"
#include "longdata/long_table.h"
#include "longdata/side_by_side.h"
#include "platform/far_heap.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t TimeFieldBufferSize = 128;  // bytes of an X field copied to be read as a time
constexpr size_t ThreadedTimesMin = 1000000;  // times from which the cores share out the look at their order

// ---- State --------------------------------------------------------------

TimeXGuessSettings TimeXGuess;
static TimeFormat TableTimeFormat;  // the --time-format in force
static bool TimeFormatSet = false;  // true while one is

// ---- Operations ---------------------------------------------------------

bool SetTableTimeFormat(const char* option) {
    if (!option) {
        TimeFormatSet = false;
        return true;
    }
    TimeFormat format;
    if (!ReadTimeFormatOption(option, &format))
        return false;
    TableTimeFormat = format;
    TimeFormatSet = true;
    return true;
}

bool TableTimeFormatSet() { return TimeFormatSet; }

bool MayBeTimeColumn(const ColumnCounts& counts) {
    return counts.Dates > 0 && counts.Dates >= counts.Numbers + counts.Texts;
}

// The field's text, trimmed, into buffer (terminated); its length, or -1 when it is too long.
static long TrimmedFieldText(const FieldSpan& field, char* buffer, size_t size) {
    const char* begin = field.Begin;
    const char* end = begin + field.Length;
    TrimWhiteSpace(&begin, &end);
    const FieldSpan trimmed{begin, static_cast<size_t>(end - begin), field.Escaped, false, 0.0f};
    return CopyField(trimmed, buffer, size);
}

// True for the fields that stand for no value at all: empty, nan, NA and a lone minus.
static bool IsMissingText(const char* text, long length) {
    if (length == 0 || (length == 1 && text[0] == '-'))
        return true;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (length == 2)
        return lower(text[0]) == 'n' && lower(text[1]) == 'a';
    return length == 3 && lower(text[0]) == 'n' && lower(text[1]) == 'a' && lower(text[2]) == 'n';
}

// The form most fields fit when no form fits them all; slash dates keep the decided order.
static uint8_t MostFittedForm(const TimeFieldCounts& counts) {
    uint8_t best = NotTime;
    for (uint8_t form = 1; form < TimeFormCount; ++form)
        if (counts.WithForm[form] > 0 && (best == NotTime || counts.WithForm[form] > counts.WithForm[best]))
            best = form;
    return best;
}

void CountTimeXField(const FieldSpan& field, TimeFieldCounts* counts) {
    char buffer[TimeFieldBufferSize];
    const long length = TrimmedFieldText(field, buffer, sizeof buffer);
    if (length < 0 || IsMissingText(buffer, length))
        return;
    const TimeFormMask forms = ClassifyTimeField(buffer, static_cast<size_t>(length));
    if (forms != 0)
        AddTimeField(counts, forms);
}

TimeXDecision DecideTimeXColumn(const TimeFieldCounts& counts) {
    TimeXDecision decision;
    const TimeColumnForm column = DecideTimeColumn(counts);
    decision.Form = column.Form != NotTime ? column.Form : MostFittedForm(counts);
    decision.DayOrderGuessed = column.Form != NotTime && column.DayOrderGuessed;
    if (column.Form == NotTime && decision.Form == MonthSlashTime && counts.WithForm[DaySlashTime] > 0)
        decision.DayOrderGuessed = counts.WithForm[DaySlashTime] == counts.WithForm[MonthSlashTime];
    return decision;
}

// NOTE: the guess only saves a reading: the reading with it counts X as the first reading would and
// is taken only when the whole column's counts decide the same form.
uint8_t GuessTimeXForm(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                       int xColumn, bool decimalComma) {
    TableCursor sample = cursor;
    std::vector<FieldSpan> fields;
    ColumnCounts counts{0, 0, 0, 0, 0, 0, 0};
    TimeFieldCounts forms;
    for (int record = 0; record < TimeXGuess.SampleRecords; ++record) {
        if (record == 0 && firstIsData)
            fields = first;
        else if (!ReadRecord(&sample, &fields))
            break;
        if (xColumn < 0 || static_cast<size_t>(xColumn) >= fields.size())
            continue;
        float value = 0.0f;
        const FieldClass kind = ReadField(fields[static_cast<size_t>(xColumn)], decimalComma, sample.End, &value);
        counts.Numbers += kind == NumberField;
        counts.Dates += kind == DateTimeField;
        counts.Texts += kind == TextField;
        if (kind != NumberField)
            CountTimeXField(fields[static_cast<size_t>(xColumn)], &forms);
    }
    return MayBeTimeColumn(counts) ? DecideTimeXColumn(forms).Form : uint8_t(NotTime);
}

bool ReadCheckedTimeXField(const FieldSpan& field, const ColumnPlan& plan, const char* textEnd, int64_t* micros,
                           uint8_t* zoned, FirstXField* first) {
    // A field not in quotes is read where it stands when it is the common ISO date-time, as its copy
    // would read; any other field is copied first.
    ClassifiedTime time;
    if (!field.Escaped) {
        const char* begin = field.Begin;
        const char* end = begin + field.Length;
        TrimWhiteSpace(&begin, &end);
        const size_t size = static_cast<size_t>(end - begin);
        if (size < TimeFieldBufferSize)
            time = ReadFixedIsoTimeField(begin, size, plan.TimeForm);
    }
    char buffer[TimeFieldBufferSize];
    long length = 0;
    if (!time.FixedIso) {
        length = TrimmedFieldText(field, buffer, sizeof buffer);
        if (length > 0)
            time = ReadClassifiedTimeField(buffer, static_cast<size_t>(length), plan.TimeForm);
    }
    // As the first reading classes the field and counts its forms (CountTimeXField); the common ISO
    // date-time is no number and no missing value, and fits that form alone.
    if (time.FixedIso) {
        first->Kind = DateTimeField;
        first->Forms = time.Forms;
    } else {
        float value = 0.0f;
        first->Kind = ReadField(field, CommaIn(plan, plan.XColumn), textEnd, &value);
        first->Forms = length < 0 || IsMissingText(buffer, length) ? 0 : time.Forms;
    }
    if (!time.Read)
        return false;
    *micros = time.Micros;
    *zoned = time.Zoned;
    return true;
}

void CountFirstXField(const FirstXField& field, ColumnExceptions* counts, TimeFieldCounts* forms) {
    if (field.Kind == NumberField)
        return;
    counts->Missing += field.Kind == MissingField;
    counts->Dates += field.Kind == DateTimeField;
    counts->Texts += field.Kind == TextField;
    if (field.Forms != 0)
        AddTimeField(forms, field.Forms);
}

ColumnPlan WithTimeX(ColumnPlan plan, uint8_t form) {
    plan.TimeX = 1;
    plan.TimeForm = TimeFormatSet ? 0 : form;
    return plan;
}

bool ReadTimeXField(const FieldSpan& field, const ColumnPlan& plan, int64_t* micros, uint8_t* zoned) {
    char buffer[TimeFieldBufferSize];
    const long length = TrimmedFieldText(field, buffer, sizeof buffer);
    if (length <= 0)
        return false;
    if (TimeFormatSet && plan.TimeForm == 0)
        return ReadTimeWithFormat(buffer, static_cast<size_t>(length), TableTimeFormat, micros, zoned);
    return ReadTimeField(buffer, static_cast<size_t>(length), plan.TimeForm, micros, zoned);
}

// The points kept, first..points in time order: a stable sort, so that rows of one time keep the
// order of the file, and a newest-first table comes out reversed.
static std::vector<size_t> KeptInTimeOrder(const TimeList& times, size_t first, size_t points,
                                           int64_t lastMicros, long* leftOut) {
    std::vector<size_t> order;
    int64_t newest = times[first];
    for (size_t i = first; i < points; ++i)
        newest = std::max(newest, times[i]);
    for (size_t i = first; i < points; ++i)
        if (lastMicros <= 0 || times[i] >= newest - lastMicros)
            order.push_back(i);
    *leftOut = static_cast<long>((points - first) - order.size());
    bool increasing = true;
    for (size_t k = 1; k < order.size() && increasing; ++k)
        increasing = times[order[k]] >= times[order[k - 1]];
    if (!increasing)
        std::stable_sort(order.begin(), order.end(), [&times](size_t a, size_t b) { return times[a] < times[b]; });
    return order;
}

// Stores the points of order as a long table, which the data set then shows as its extremes.
static void StoreLongTimeTable(RowsRead* rows, const ColumnPlan& plan, const std::vector<int>& ys,
                               const std::vector<size_t>& order) {
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    const size_t count = order.size();
    if (!StartLongTable(seriesCount, count))
        throw std::bad_alloc();
    for (int16_t s = 0; s < seriesCount; ++s) {
        const float* from = rows->Values[static_cast<size_t>(plan.SlotOf[static_cast<size_t>(ys[s])])];
        float* to = LongTable.Values[s];
        for (size_t k = 0; k < count; ++k)
            to[k] = from[order[k]];
    }
    TimeAxis.X.resize(count);
    for (size_t k = 0; k < count; ++k)
        TimeAxis.X[k] = rows->Times[order[k]];
    for (size_t k = 0; k < count; ++k)
        LongTable.X[k] = static_cast<float>(static_cast<double>(TimeAxis.X[k] - TimeAxis.X[0]) / 1e6);
    TakeLongTableRows(count);
    if (!FinishLongTable() || !ShowLongTable())
        throw std::bad_alloc();
    TimeAxis.LongOrigin = TimeAxis.X[0];
    TimeAxis.LongWritten = 1;
}

// True when the times[0..count) never decrease, which the cores look at span by span when they are many.
static bool TimesInOrder(const int64_t* times, size_t count) {
    constexpr size_t SpanTimes = size_t(1) << 17;  // times a job looks at
    const size_t spans = (count + SpanTimes - 1) / SpanTimes;
    std::atomic<bool> ordered{true};
    RunJobs(spans, count < ThreadedTimesMin ? 1 : UsableCores(), [times, count, &ordered](size_t span) {
        const size_t from = span * SpanTimes;
        const size_t to = count - from < SpanTimes ? count : from + SpanTimes;
        for (size_t i = from > 0 ? from : 1; i < to && ordered.load(std::memory_order_relaxed); ++i)
            if (times[i] < times[i - 1])
                ordered.store(false, std::memory_order_relaxed);
    });
    return ordered.load();
}

// Stores every point of rows read in time order as a long table, as StoreLongTimeTable stores them: the
// arrays read handed over where they can be, the times moved to the time axis, the float X written from
// them on the cores into the X column's array. False, with nothing done, when the times are not in order.
static bool StoreLongTimeTableInOrder(std::vector<RowPiece>* pieces, const ColumnPlan& plan,
                                      const std::vector<int>& ys, size_t points) {
    RowsRead& rows = (*pieces)[0].Rows;
    if (pieces->size() != 1 || rows.Points != points || !TimesInOrder(rows.Times.data(), points))
        return false;
    TimeAxis.X = std::move(rows.Times);
    TimeAxis.X.resize(points);
    const int64_t origin = TimeAxis.X[0];
    WriteSecondsFromMicros(TimeAxis.X.data(), points, origin,
                           rows.Values[static_cast<size_t>(plan.SlotOf[static_cast<size_t>(plan.XColumn)])]);
    if (!HandOverTablePoints(pieces, plan, ys, 0)) {
        if (!StartLongTable(static_cast<int16_t>(ys.size()), points))
            throw std::bad_alloc();
        CopyPoints(pieces, plan, ys, 0, LongTable.X, LongTable.Values);
        TakeLongTableRows(points);
    }
    pieces->clear();
    if (!FinishLongTable() || !ShowLongTable())
        throw std::bad_alloc();
    TimeAxis.LongOrigin = origin;
    TimeAxis.LongWritten = 1;
    return true;
}

void StoreTimeTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                          size_t first, size_t points, int64_t lastMicros, long* leftOut) {
    *leftOut = 0;
    if (first == 0 && lastMicros <= 0 && points > static_cast<size_t>(MaxPoints) &&
        StoreLongTimeTableInOrder(pieces, plan, ys, points))
        return;
    RowsRead& rows = (*pieces)[0].Rows;
    const std::vector<size_t> order = KeptInTimeOrder(rows.Times, first, points, lastMicros, leftOut);
    if (order.size() > static_cast<size_t>(MaxPoints)) {
        StoreLongTimeTable(&rows, plan, ys, order);
        pieces->clear();
        return;
    }
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    const int16_t count = static_cast<int16_t>(order.size());
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (int16_t s = 0; s < seriesCount; ++s) {
        float* values = static_cast<float*>(FarAlloc(bytes));
        if (!values) {
            ReleaseDataSet();
            throw std::bad_alloc();
        }
        DataSet.SeriesTable[s].Values = values;
        const float* from = rows.Values[static_cast<size_t>(plan.SlotOf[static_cast<size_t>(ys[s])])];
        for (int16_t k = 0; k < count; ++k)
            values[k] = from[order[static_cast<size_t>(k)]];
    }
    DataSet.XValues = static_cast<float*>(FarAlloc(bytes));
    if (!DataSet.XValues) {
        ReleaseDataSet();
        throw std::bad_alloc();
    }
    DataSet.SeriesCount = seriesCount;
    DataSet.PointCount = count;
    TimeAxis.X.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        TimeAxis.X[k] = rows.Times[order[k]];
    // Seconds from the earliest time until the view sets its own: every reader of X sees them in order.
    for (int16_t k = 0; k < count; ++k)
        DataSet.XValues[k] = static_cast<float>(static_cast<double>(TimeAxis.X[size_t(k)] - TimeAxis.X[0]) / 1e6);
    pieces->clear();
}

std::string DurationText(int64_t micros) {
    static constexpr struct {
        int64_t Micros;
        const char* Unit;
    } Units[] = {{7 * MicrosPerDay, "w"}, {MicrosPerDay, "d"}, {3600 * MicrosPerSecond, "h"},
                 {60 * MicrosPerSecond, "min"}, {MicrosPerSecond, "s"}, {1000, "ms"}, {1, "us"}};
    for (const auto& unit : Units)
        if (micros >= unit.Micros && micros % unit.Micros == 0)
            return std::to_string(micros / unit.Micros) + " " + unit.Unit;
    const std::string fraction = std::to_string(1000000 + micros % MicrosPerSecond).substr(1);
    return std::to_string(micros / MicrosPerSecond) + "." + fraction + " s";
}
