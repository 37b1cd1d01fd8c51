// Logarithmic ticks: the multiples of each decade, the thinning of the powers,
// and the round fallback inside one decade.
#include "axes/log_ticks.h"

#include <cmath>
#include <utility>

#include "axes/round_ticks.h"

namespace {

constexpr int PowerStrides[] = {1, 2, 5, 10, 20, 50, 100, 200};  // every so many powers of ten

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

// A view inside one decade with fewer than two multiples of 1 to 9: the round ticks of its linear range,
// placed under the logarithmic mapping.
void AddLinearTicks(const LogView& view, int cellPixels, TickList* list) {
    MakeRoundTicks(view.Low, view.High, view.AxisPixels, cellPixels, list);
    int kept = 0;
    for (int i = 0; i < list->Count; ++i) {
        Tick tick = list->Ticks[i];
        if (tick.Value <= 0)
            continue;
        tick.Fraction = LogFraction(view, tick.Value);
        tick.Pixel = int(std::lround(tick.Fraction * double(view.AxisPixels > 1 ? view.AxisPixels - 1 : 0)));
        list->Ticks[kept++] = tick;
    }
    list->Count = kept;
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
    constexpr unsigned OneTwoFive = 1u << 1 | 1u << 2 | 1u << 5;
    constexpr unsigned OneToNine = 0x3FEu;
    if (view.LogSpan < LogDenseDecades) {
        if (AddMultipleTicks(view, OneTwoFive, list) && list->Count >= 2 && LabelsLeaveFreeCell(*list, cellPixels))
            return;
        if (view.LogSpan < 1) {
            if (AddMultipleTicks(view, OneToNine, list) && list->Count >= 2 && LabelsLeaveFreeCell(*list, cellPixels))
                return;
            AddLinearTicks(view, cellPixels, list);
            return;
        }
    }
    for (int stride : PowerStrides)
        if (AddPowerTicks(view, stride, list) && LabelsLeaveFreeCell(*list, cellPixels))
            return;
}
