// Ticks and labels of a time axis: steps from a ladder of round times (1 ms
// to years), the smallest whose labels, centred under their ticks, keep one
// character cell apart; every tick at a round time of its step on the
// display zone's wall clock; labels in ISO 8601 order (years, YYYY-MM,
// MM-DD, hh:mm, hh:mm:ss, ss.fff), the larger unit where a tick starts one,
// and what they leave out in square brackets for the first tick. Also the
// text of a view's time range. Rests on the civil time conversion
// (axes/civil_time.h) and the tick list (axes/tick_list.h).
#pragma once
#include <cstdint>

#include "axes/civil_time.h"
#include "axes/tick_list.h"

// ---- Constants ----------------------------------------------------------

constexpr int TimeStepLadderCount = 46;  // steps of the ladder
constexpr int TimeRangeTextSize = 2 * TimeTextSize + 3;   // bytes of a range text, terminating zero included
constexpr int64_t TimeRangeDatesOnly = 3 * MicrosPerDay;  // views this long or longer show dates only

// ---- Records ------------------------------------------------------------

// The unit a time step counts in.
enum class TimeStepUnit {
    Micros,   // a fixed length of time: 1 ms to 12 h
    Days,     // calendar days from local midnight, on days 1, 3, 5, ... for two
    Weeks,    // weeks from Monday's local midnight
    Months,   // calendar months from the 1st, months 1, 1 + Amount, ... of the year
    Years,    // calendar years from January 1, years divisible by Amount
};

// One step of the ladder.
struct TimeStep {
    TimeStepUnit Unit;  // Micros
    int64_t Amount;     // microseconds for Micros, else days, weeks, months or years, 1000
};

// What a step's labels show.
enum class TimeLabelKind {
    Year,       // YYYY
    Month,      // YYYY-MM
    Day,        // MM-DD, [YYYY]
    Minute,     // hh:mm, [YYYY-MM-DD]
    Second,     // hh:mm:ss, [YYYY-MM-DD]
    SubSecond,  // ss.f to ss.fff, [YYYY-MM-DD hh:mm]
};

// ---- State --------------------------------------------------------------

// The ladder of steps, smallest first: 1 ms to 500 ms, 1 s to 30 s, 1 min to 30 min, 1 h to 12 h,
// 1 and 2 days, 1 week, 1 to 6 months, then 1, 2, 5, 10, ... years up to 10000.
extern const TimeStep TimeStepLadder[TimeStepLadderCount];

// ---- Operations ---------------------------------------------------------

// Fills list with the ticks of the view low to high (microseconds, clamped to years 1 to 9999) on an
// axis of axisPixels pixels whose labels have cells of cellPixels pixels, in the display zone, and
// returns the step chosen. An empty view (high <= low) gives no ticks and the ladder's first step.
TimeStep MakeTimeTicks(int64_t low, int64_t high, int axisPixels, int cellPixels, const DisplayZone& zone,
                       TickList* list);
// Fills list with the ticks of one step of the ladder over the view, with their labels and bracket,
// whether they fit or not; false when the view is empty or takes more than TickCountMax ticks.
bool LayOutTimeStep(int64_t low, int64_t high, int axisPixels, TimeStep step, const DisplayZone& zone,
                    TickList* list);
// What the labels of a step show.
TimeLabelKind TimeLabelKindOf(TimeStep step);
// Decimals of the seconds in the labels of a step below a second (1 to 3), else 0.
int TimeLabelDecimals(TimeStep step);
// Writes the text of the view's X range, "2012-01-01 - 2015-12-31", with the time of day when the view
// is shorter than TimeRangeDatesOnly, to the second below four minutes and the microsecond below four seconds.
void FormatTimeRange(int64_t low, int64_t high, const DisplayZone& zone, char* text);
