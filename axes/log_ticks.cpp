// Logarithmic ticks: the multiples of each decade, the thinning of the powers,
// and the round fallback inside one decade.
#include "axes/log_ticks.h"

#include <cmath>
#include <utility>

#include "axes/round_ticks.h"

namespace {

constexpr int PowerStrides[] = {1, 2, 5, 10, 20, 50, 100, 200};  // every so many powers of ten
constexpr unsigned OneTwoFive = 1u << 1 | 1u << 2 | 1u << 5;   // multiples of a decade, bit m for m
constexpr unsigned OneThree = 1u << 1 | 1u << 3;
constexpr unsigned OneToNine = 0x3FEu;
constexpr int LinearRungsMax = 8;  // round steps tried above the linear axis's, inside one decade

struct LogView {
    double Low, High;        // the view's ends, positive, Low < High
    double LogLow, LogSpan;  // log10(Low) and log10(High / Low)
    int AxisPixels;          // pixels of the axis
};

double LogFraction(const LogView& view, double value) {
    return (std::log10(value) - view.LogLow) / view.LogSpan;
}

bool AddLogTick(const LogView& view, ExactDecimal value, TickList* list) {
    const double number = DecimalValue(value);
    if (number < view.Low * (1 - 1e-12) || number > view.High * (1 + 1e-12))
        return true;
    char label[TickLabelSize];
    WriteLogLabel(value, label);
    return AddTick(list, number, LogFraction(view, number), view.AxisPixels, label);
}

// The ticks at the multiples (of 1 to 9, those in the mask, bit m for m) of each decade in the view.
bool AddMultipleTicks(const LogView& view, unsigned mask, TickList* list) {
    ClearTicks(list);
    const int first = int(std::floor(view.LogLow)) - 1;
    const int last = int(std::ceil(view.LogLow + view.LogSpan)) + 1;
    for (int power = first; power <= last; ++power)
        for (int multiple = 1; multiple <= 9; ++multiple)
            if ((mask >> multiple & 1) && !AddLogTick(view, {multiple, power}, list))
                return false;
    return true;
}

// The powers of ten divisible by stride in the view.
bool AddPowerTicks(const LogView& view, int stride, TickList* list) {
    ClearTicks(list);
    const int first = int(std::floor(view.LogLow / stride)) * stride;
    const int last = int(std::ceil(view.LogLow + view.LogSpan));
    for (int power = first; power <= last; power += stride)
        if (!AddLogTick(view, {1, power}, list))
            return false;
    return true;
}

// The multiples of the mask, when they give two ticks or more and their labels keep apart.
bool TryMultiples(const LogView& view, unsigned mask, int cellPixels, TickList* list) {
    return AddMultipleTicks(view, mask, list) && list->Count >= 2 && LabelsLeaveFreeCell(*list, cellPixels);
}

// The powers divisible by stride, when they give at least fewest ticks and their labels keep apart.
bool TryPowers(const LogView& view, int stride, int fewest, int cellPixels, TickList* list) {
    return AddPowerTicks(view, stride, list) && list->Count >= fewest && LabelsLeaveFreeCell(*list, cellPixels);
}

// The multiples of a round step inside the view.
void AddLinearStep(const LogView& view, RoundStep step, TickList* list) {
    ClearTicks(list);
    const int64_t from = int64_t(std::ceil(view.Low / step.Value)) - 1;
    const int64_t to = int64_t(std::floor(view.High / step.Value)) + 1;
    for (int64_t index = from; index <= to; ++index)
        AddLogTick(view, {index * step.Step.Digits, step.Step.Exponent}, list);
}

// A view inside one decade with fewer than two multiples of 1 to 9: the ticks of round steps of its
// linear range, placed under the logarithmic mapping and labelled as the log axis labels (so without a
// common power), from the step of the linear axis up to the first that gives two ticks or more whose
// labels keep apart; failing that, the step of the most ticks that keep apart.
void AddLinearTicks(const LogView& view, int cellPixels, TickList* list) {
    const int first = RoundStepRung(ChooseRoundStep(view.Low, view.High, view.AxisPixels, 0).Step);
    int best = first, bestCount = -1;
    for (int rung = first; rung < first + LinearRungsMax; ++rung) {
        AddLinearStep(view, RoundStepAtRung(rung), list);
        if (!LabelsLeaveFreeCell(*list, cellPixels))
            continue;
        if (list->Count >= 2)
            return;
        if (list->Count > bestCount) {
            best = rung;
            bestCount = list->Count;
        }
    }
    AddLinearStep(view, RoundStepAtRung(best), list);
}

}  // namespace

void WriteLogLabel(ExactDecimal value, char* label) {
    if (WritePlainDecimal(value, label, LogPlainCharsMax + 1) == 0)
        WriteScientificDecimal(value, label, TickLabelSize);
}

void MakeLogTicks(double low, double high, int axisPixels, int cellPixels, TickList* list) {
    ClearTicks(list);
    if (low > high)
        std::swap(low, high);
    if (!(low > 0) || !std::isfinite(high) || !(high > low))
        return;
    const LogView view = {low, high, std::log10(low), std::log10(high / low), axisPixels};
    if (view.LogSpan < LogDenseDecades && TryMultiples(view, OneTwoFive, cellPixels, list))
        return;
    if (view.LogSpan < 1) {
        if (!TryMultiples(view, OneToNine, cellPixels, list))
            AddLinearTicks(view, cellPixels, list);
        return;
    }
    // NOTE: where 1, 2, 5 crowd a short axis and the powers alone would leave a view of one to three
    // decades a single tick, 1 and 3 (near the middle of a decade) stand in.
    if (view.LogSpan < LogDenseDecades && !TryPowers(view, 1, 2, cellPixels, list) &&
        TryMultiples(view, OneThree, cellPixels, list))
        return;
    for (int stride : PowerStrides)
        if (TryPowers(view, stride, 0, cellPixels, list))
            return;
}
