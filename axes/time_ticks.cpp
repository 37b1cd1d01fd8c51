// Time ticks: the ladder of steps, the ticks of one step on the display zone's
// wall clock, their labels, and the choice of the smallest step that fits.
#include "axes/time_ticks.h"

#include <climits>
#include <cstdio>

namespace {

constexpr int64_t Ms = 1000;
constexpr int64_t S = MicrosPerSecond;
constexpr int64_t Min = MicrosPerMinute;
constexpr int64_t H = MicrosPerHour;

}  // namespace

const TimeStep TimeStepLadder[TimeStepLadderCount] = {
    {TimeStepUnit::Micros, 1 * Ms},   {TimeStepUnit::Micros, 2 * Ms},   {TimeStepUnit::Micros, 5 * Ms},
    {TimeStepUnit::Micros, 10 * Ms},  {TimeStepUnit::Micros, 20 * Ms},  {TimeStepUnit::Micros, 50 * Ms},
    {TimeStepUnit::Micros, 100 * Ms}, {TimeStepUnit::Micros, 200 * Ms}, {TimeStepUnit::Micros, 500 * Ms},
    {TimeStepUnit::Micros, 1 * S},    {TimeStepUnit::Micros, 2 * S},    {TimeStepUnit::Micros, 5 * S},
    {TimeStepUnit::Micros, 10 * S},   {TimeStepUnit::Micros, 15 * S},   {TimeStepUnit::Micros, 30 * S},
    {TimeStepUnit::Micros, 1 * Min},  {TimeStepUnit::Micros, 2 * Min},  {TimeStepUnit::Micros, 5 * Min},
    {TimeStepUnit::Micros, 10 * Min}, {TimeStepUnit::Micros, 15 * Min}, {TimeStepUnit::Micros, 30 * Min},
    {TimeStepUnit::Micros, 1 * H},    {TimeStepUnit::Micros, 2 * H},    {TimeStepUnit::Micros, 3 * H},
    {TimeStepUnit::Micros, 6 * H},    {TimeStepUnit::Micros, 12 * H},   {TimeStepUnit::Days, 1},
    {TimeStepUnit::Days, 2},          {TimeStepUnit::Weeks, 1},         {TimeStepUnit::Months, 1},
    {TimeStepUnit::Months, 2},        {TimeStepUnit::Months, 3},        {TimeStepUnit::Months, 6},
    {TimeStepUnit::Years, 1},         {TimeStepUnit::Years, 2},         {TimeStepUnit::Years, 5},
    {TimeStepUnit::Years, 10},        {TimeStepUnit::Years, 20},        {TimeStepUnit::Years, 50},
    {TimeStepUnit::Years, 100},       {TimeStepUnit::Years, 200},       {TimeStepUnit::Years, 500},
    {TimeStepUnit::Years, 1000},      {TimeStepUnit::Years, 2000},      {TimeStepUnit::Years, 5000},
    {TimeStepUnit::Years, 10000},
};

namespace {

// The view and where its ticks go.
struct TimeView {
    int64_t Low, High;       // microseconds, the view's ends, inclusive
    int AxisPixels;          // pixels of the axis
    const DisplayZone* Zone; // the display zone
    TimeStep Step;           // the step being laid out
    TickList* List;          // the ticks made
};

// The step's length at its shortest, for the count of ticks a view could need.
int64_t ShortestLength(TimeStep step) {
    switch (step.Unit) {
    case TimeStepUnit::Micros: return step.Amount;
    case TimeStepUnit::Days: return step.Amount * MicrosPerDay - MicrosPerHour;
    case TimeStepUnit::Weeks: return step.Amount * 7 * MicrosPerDay - MicrosPerHour;
    case TimeStepUnit::Months: return step.Amount * 28 * MicrosPerDay - MicrosPerHour;
    case TimeStepUnit::Years: return step.Amount * 365 * MicrosPerDay - MicrosPerHour;
    }
    return step.Amount;
}

// The label of a tick at the wall time: its step's form, or that of the largest unit the tick starts.
void WriteTimeLabel(const CivilTime& c, TimeStep step, char* out) {
    char label[96];  // room for every field at its widest, so that no write is cut short
    const TimeLabelKind kind = TimeLabelKindOf(step);
    const bool midnight = c.Hour == 0 && c.Minute == 0 && c.Second == 0 && c.Microsecond == 0;
    const bool newYearsDay = c.Month == 1 && c.Day == 1;
    const bool startsYear = kind == TimeLabelKind::Day ? newYearsDay : (newYearsDay && midnight);
    if (kind == TimeLabelKind::Year || (kind != TimeLabelKind::Month && startsYear)) {
        std::snprintf(label, sizeof label, "%04d", c.Year);
    } else if (kind == TimeLabelKind::Month) {
        std::snprintf(label, sizeof label, "%04d-%02d", c.Year, c.Month);
    } else if (kind == TimeLabelKind::Day || midnight) {
        std::snprintf(label, sizeof label, "%02d-%02d", c.Month, c.Day);
    } else if (kind == TimeLabelKind::Minute ||
               (kind == TimeLabelKind::SubSecond && c.Second == 0 && c.Microsecond == 0)) {
        std::snprintf(label, sizeof label, "%02d:%02d", c.Hour, c.Minute);
    } else if (kind == TimeLabelKind::Second) {
        std::snprintf(label, sizeof label, "%02d:%02d:%02d", c.Hour, c.Minute, c.Second);
    } else {
        const int decimals = TimeLabelDecimals(step);
        if (decimals == 1)
            std::snprintf(label, sizeof label, "%02d.%01d", c.Second, c.Microsecond / 100000);
        else if (decimals == 2)
            std::snprintf(label, sizeof label, "%02d.%02d", c.Second, c.Microsecond / 10000);
        else
            std::snprintf(label, sizeof label, "%02d.%03d", c.Second, c.Microsecond / 1000);
    }
    std::snprintf(out, TickLabelSize, "%.*s", TickLabelSize - 1, label);
}

// Adds the tick at an instant with its label; false when the list is full.
bool AddTimeTick(TimeView* view, int64_t micros) {
    char label[TickLabelSize];
    WriteTimeLabel(CivilFromMicros(micros, *view->Zone), view->Step, label);
    const double fraction = double(micros - view->Low) / double(view->High - view->Low);
    if (!AddTick(view->List, double(micros), fraction, view->AxisPixels, label))
        return false;
    view->List->Ticks[view->List->Count - 1].Micros = micros;
    return true;
}

// The ticks of a fixed step: where the wall clock, counted from local midnight, stands at a multiple of
// it, walked one stretch of constant offset at a time.
bool AddFixedTicks(TimeView* view) {
    const int64_t step = view->Step.Amount;
    int64_t lastLocal = INT64_MIN, lastTick = INT64_MIN;
    for (int64_t from = view->Low; from <= view->High;) {
        const int64_t offset = ZoneOffsetSeconds(from, *view->Zone) * MicrosPerSecond;
        int64_t end = ZoneOffsetEnd(from, *view->Zone);
        if (end <= from)
            end = from + 1;
        for (int64_t tick = (FloorDivide(from + offset - 1, step) + 1) * step - offset; tick <= view->High && tick < end;
             tick += step) {
            // NOTE: the hour a fall-back repeats is ticked again only where a whole step has passed
            // since the last tick: with 1 h steps 02:00 stands twice, an hour apart; with 2 h steps
            // only its first time, so that no two ticks stand closer than the step.
            if (tick + offset <= lastLocal && tick - lastTick < step)
                continue;
            if (!AddTimeTick(view, tick))
                return false;
            lastLocal = tick + offset;
            lastTick = tick;
        }
        if (end == INT64_MAX)
            break;
        from = end;
    }
    return true;
}

CivilTime Midnight(int year, int month, int day) {
    return CivilTime{year, month, day, 0, 0, 0, 0, 0};
}

// Adds the tick at the local midnight that starts a date, when it lies in the view; false when the
// list is full, or past the view (in done).
bool AddDateTick(TimeView* view, int year, int month, int day, bool* done) {
    const int64_t micros = MicrosFromCivil(Midnight(year, month, day), *view->Zone);
    if (micros > view->High || year > 9999) {
        *done = true;
        return true;
    }
    return micros < view->Low || AddTimeTick(view, micros);
}

// The ticks of days (every day, or odd days) and of weeks (Mondays), at local midnight.
bool AddDayTicks(TimeView* view) {
    const CivilTime first = CivilFromMicros(view->Low, *view->Zone);
    const int stride = view->Step.Unit == TimeStepUnit::Weeks ? 7 : 1;
    int64_t days = DaysFromDate(first.Year, first.Month, first.Day);
    if (stride == 7)
        days -= first.Weekday - 1;  // the Monday of the week
    for (bool done = false; !done; days += stride) {
        const CivilTime date = CivilFromMicros(days * MicrosPerDay, UtcZone());
        // NOTE: two-day ticks stand on days 1, 3, 5, ... and start again on the 1st; the 31st and
        // February 29 stand a day before the next 1st, half a step, and are left out.
        if (view->Step.Unit == TimeStepUnit::Days && view->Step.Amount == 2 &&
            (date.Day % 2 == 0 || date.Day == DaysInMonth(date.Year, date.Month)))
            continue;
        if (!AddDateTick(view, date.Year, date.Month, date.Day, &done))
            return false;
    }
    return true;
}

// The ticks on the 1st of months 1, 1 + step, ... of each year.
bool AddMonthTicks(TimeView* view) {
    const CivilTime first = CivilFromMicros(view->Low, *view->Zone);
    const int step = int(view->Step.Amount);
    int64_t months = int64_t(first.Year) * 12 + (first.Month - 1) / step * step;
    for (bool done = false; !done; months += step)
        if (!AddDateTick(view, int(months / 12), int(months % 12) + 1, 1, &done))
            return false;
    return true;
}

// The ticks on January 1 of the years divisible by the step.
bool AddYearTicks(TimeView* view) {
    const CivilTime first = CivilFromMicros(view->Low, *view->Zone);
    const int step = int(view->Step.Amount);
    int year = first.Year / step * step;
    if (year < 1)
        year += step;
    for (bool done = false; !done; year += step)
        if (!AddDateTick(view, year, 1, 1, &done))
            return false;
    return true;
}

// The ticks of the view's step; false when they would not fit the list.
bool AddStepTicks(TimeView* view) {
    ClearTicks(view->List);
    switch (view->Step.Unit) {
    case TimeStepUnit::Micros: return AddFixedTicks(view);
    case TimeStepUnit::Days:
    case TimeStepUnit::Weeks: return AddDayTicks(view);
    case TimeStepUnit::Months: return AddMonthTicks(view);
    case TimeStepUnit::Years: return AddYearTicks(view);
    }
    return false;
}

// What the labels leave out, for the first tick (or the view's start when there is none).
void WriteBracket(TimeView* view) {
    const int64_t first = view->List->Count > 0 ? view->List->Ticks[0].Micros : view->Low;
    const CivilTime c = CivilFromMicros(first, *view->Zone);
    char bracket[96];  // as the labels', wide enough for any field
    bracket[0] = '\0';
    switch (TimeLabelKindOf(view->Step)) {
    case TimeLabelKind::Year:
    case TimeLabelKind::Month: break;
    case TimeLabelKind::Day: std::snprintf(bracket, sizeof bracket, "[%04d]", c.Year); break;
    case TimeLabelKind::Minute:
    case TimeLabelKind::Second:
        std::snprintf(bracket, sizeof bracket, "[%04d-%02d-%02d]", c.Year, c.Month, c.Day);
        break;
    case TimeLabelKind::SubSecond:
        std::snprintf(bracket, sizeof bracket, "[%04d-%02d-%02d %02d:%02d]", c.Year, c.Month, c.Day, c.Hour,
                      c.Minute);
        break;
    }
    std::snprintf(view->List->Bracket, TickBracketSize, "%.*s", TickBracketSize - 1, bracket);
}

// Keeps the view inside years 1 to 9999 on the display zone's wall clock.
void ClampToCivilYears(const DisplayZone& zone, int64_t* low, int64_t* high) {
    const int64_t first = MicrosFromCivil(Midnight(1, 1, 1), zone);
    const int64_t end = MicrosFromCivil(Midnight(10000, 1, 1), zone);
    *low = *low < first ? first : *low;
    *high = *high >= end ? end - 1 : *high;
}

}  // namespace

TimeLabelKind TimeLabelKindOf(TimeStep step) {
    switch (step.Unit) {
    case TimeStepUnit::Micros:
        return step.Amount < S ? TimeLabelKind::SubSecond : step.Amount < Min ? TimeLabelKind::Second
                                                                               : TimeLabelKind::Minute;
    case TimeStepUnit::Days:
    case TimeStepUnit::Weeks: return TimeLabelKind::Day;
    case TimeStepUnit::Months: return TimeLabelKind::Month;
    case TimeStepUnit::Years: return TimeLabelKind::Year;
    }
    return TimeLabelKind::Year;
}

int TimeLabelDecimals(TimeStep step) {
    if (step.Unit != TimeStepUnit::Micros || step.Amount >= S)
        return 0;
    return step.Amount >= 100 * Ms ? 1 : step.Amount >= 10 * Ms ? 2 : 3;
}

bool LayOutTimeStep(int64_t low, int64_t high, int axisPixels, TimeStep step, const DisplayZone& zone,
                    TickList* list) {
    ClearTicks(list);
    ClampToCivilYears(zone, &low, &high);
    if (high <= low || (high - low) / ShortestLength(step) >= TickCountMax)
        return false;
    TimeView view = {low, high, axisPixels, &zone, step, list};
    const bool complete = AddStepTicks(&view);
    WriteBracket(&view);
    return complete;
}

TimeStep MakeTimeTicks(int64_t low, int64_t high, int axisPixels, int cellPixels, const DisplayZone& zone,
                       TickList* list) {
    ClearTicks(list);
    ClampToCivilYears(zone, &low, &high);
    TimeView view = {low, high, axisPixels, &zone, TimeStepLadder[0], list};
    if (high <= low)
        return TimeStepLadder[0];
    for (const TimeStep& step : TimeStepLadder) {
        if ((high - low) / ShortestLength(step) >= TickCountMax)
            continue;
        view.Step = step;
        if (AddStepTicks(&view) && LabelsLeaveFreeCell(*list, cellPixels))
            break;
    }
    // The last step of the ladder leaves at most one tick in years 1 to 9999, so some step fits.
    WriteBracket(&view);
    return view.Step;
}

void FormatTimeRange(int64_t low, int64_t high, const DisplayZone& zone, char* text) {
    const int64_t span = high - low;
    const TimeTextPrecision precision = span >= TimeRangeDatesOnly   ? TimeTextPrecision::Date
                                        : span >= 4 * MicrosPerMinute ? TimeTextPrecision::Minute
                                        : span >= 4 * MicrosPerSecond ? TimeTextPrecision::Second
                                                                      : TimeTextPrecision::Microsecond;
    char from[TimeTextSize], to[TimeTextSize];
    FormatCivilTime(low, precision, zone, from);
    FormatCivilTime(high, precision, zone, to);
    std::snprintf(text, TimeRangeTextSize, "%s - %s", from, to);
}
