// Round ticks: the step search, exact labels with a common power, the full scale.
#include "axes/round_ticks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr double EdgeTolerance = 1e-9;   // of a step: a tick this close outside an end still counts as in
constexpr double FlatRelative = 1e-12;   // a view narrower than this part of its values is one value

// The round step {1, 2, 25, 5}[rung % 4] at the power rung / 4.
ExactDecimal RungStep(int rung) {
    const int power = rung >= 0 ? rung / 4 : -((-rung + 3) / 4);
    switch (rung - power * 4) {
    case 0: return {1, power};
    case 1: return {2, power};
    case 2: return {25, power - 1};
    default: return {5, power};
    }
}

// The ends of a view of one value (or one too narrow to tick): the multiples k - 1 and k + 1 of the power
// of ten u at or below |v|, where k u <= v < (k + 1) u; for v > 0, k >= 1, so the ends keep v's sign.
std::pair<double, double> Widened(double low, double high) {
    const double middle = low / 2 + high / 2;
    if (high - low > std::fabs(middle) * FlatRelative && high > low)
        return {low, high};
    if (middle == 0)
        return {-1.0, 1.0};
    double unit = std::pow(10.0, std::floor(std::log10(std::fabs(middle))));
    if (unit > std::fabs(middle))
        unit /= 10;
    const double multiple = std::floor(middle / unit);
    return {(multiple - 1) * unit, (multiple + 1) * unit};
}

// The multiples of the step at or just outside from and to, compared exactly as the decimals they are.
void WidenToStep(double from, double to, RoundStep step, double* outLow, double* outHigh) {
    int64_t first = int64_t(std::floor(from / step.Value));
    int64_t last = int64_t(std::ceil(to / step.Value));
    while (DecimalValue({first * step.Step.Digits, step.Step.Exponent}) > from)
        --first;
    while (DecimalValue({(first + 1) * step.Step.Digits, step.Step.Exponent}) <= from)
        ++first;
    while (DecimalValue({last * step.Step.Digits, step.Step.Exponent}) < to)
        ++last;
    while (DecimalValue({(last - 1) * step.Step.Digits, step.Step.Exponent}) >= to)
        --last;
    *outLow = DecimalValue({first * step.Step.Digits, step.Step.Exponent});
    *outHigh = DecimalValue({last * step.Step.Digits, step.Step.Exponent});
}

struct TickIndices {
    int64_t First, Last;  // the multiples of the step at the view's ends, inward
};

TickIndices InwardIndices(double low, double high, double step) {
    return {int64_t(std::ceil(low / step - EdgeTolerance)), int64_t(std::floor(high / step + EdgeTolerance))};
}

// The longest plain label of the ticks at the power (TickLabelSize for one that does not fit).
int LongestLabel(TickIndices indices, ExactDecimal step, int power) {
    int longest = 0;
    char label[TickLabelSize];
    for (int64_t i = indices.First; i <= indices.Last; ++i) {
        int length = WritePlainDecimal({i * step.Digits, step.Exponent - power}, label, TickLabelSize);
        length = length == 0 ? TickLabelSize : length;
        longest = length > longest ? length : longest;
    }
    return longest;
}

// The common power of ten of the labels: 0 while they fit RoundLabelCharsMax characters, else the
// multiple of three that makes the longest shortest (of equals, the larger).
int CommonPower(TickIndices indices, ExactDecimal step) {
    int best = 0;
    int bestLength = LongestLabel(indices, step, 0);
    if (bestLength <= RoundLabelCharsMax)
        return 0;
    for (int power = 330; power >= -330; power -= 3) {
        const int length = LongestLabel(indices, step, power);
        if (length < bestLength) {
            best = power;
            bestLength = length;
        }
    }
    return best;
}

// The search of ChooseRoundStep on a view already widened, laying out the ticks of each step tried.
RoundStep SearchRoundStep(double low, double high, int axisPixels, int cellPixels, TickList* list) {
    int rung = int(std::floor(std::log10(high - low))) * 4 - 8;  // a hundredth of the span or less
    for (;; ++rung) {
        const RoundStep step = RoundStepAtRung(rung);
        if (!(step.Value > 0) || std::fabs(low) / step.Value > 1e15 || std::fabs(high) / step.Value > 1e15)
            continue;  // below the doubles' smallest, or too fine to count ticks in 64 bits
        const TickIndices indices = InwardIndices(low, high, step.Value);
        if (indices.Last - indices.First + 1 > RoundTicksMax)
            continue;
        LayOutRoundStep(low, high, step, axisPixels, list);
        if (indices.Last <= indices.First || LabelsLeaveFreeCell(*list, cellPixels))
            return step;
    }
}

}  // namespace

int RoundStepRung(ExactDecimal step) {
    switch (step.Digits) {
    case 1: return step.Exponent * 4;
    case 2: return step.Exponent * 4 + 1;
    case 25: return (step.Exponent + 1) * 4 + 2;
    default: return step.Exponent * 4 + 3;
    }
}

RoundStep RoundStepAtRung(int rung) {
    RoundStep step = {RungStep(rung), 0};
    step.Value = DecimalValue(step.Step);
    return step;
}

void LayOutRoundStep(double low, double high, RoundStep step, int axisPixels, TickList* list) {
    ClearTicks(list);
    const TickIndices indices = InwardIndices(low, high, step.Value);
    const int power = CommonPower(indices, step.Step);
    char label[TickLabelSize];
    for (int64_t i = indices.First; i <= indices.Last; ++i) {
        const double value = DecimalValue({i * step.Step.Digits, step.Step.Exponent});
        WriteRoundLabel(i, step.Step, power, label);
        AddTick(list, value, (value - low) / (high - low), axisPixels, label);
    }
    if (power != 0)
        std::snprintf(list->Bracket, TickBracketSize, "[x1e%d]", power);
}

void WriteRoundLabel(int64_t index, ExactDecimal step, int power, char* label) {
    if (WritePlainDecimal({index * step.Digits, step.Exponent - power}, label, TickLabelSize) == 0)
        WriteScientificDecimal({index * step.Digits, step.Exponent - power}, label, TickLabelSize);
}

RoundStep ChooseRoundStep(double low, double high, int axisPixels, int cellPixels) {
    TickList list;
    return MakeRoundTicks(low, high, axisPixels, cellPixels, &list);
}

RoundStep MakeRoundTicks(double low, double high, int axisPixels, int cellPixels, TickList* list) {
    ClearTicks(list);
    const RoundStep unit = {{1, 0}, 1.0};
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low))
        return unit;
    if (low > high)
        std::swap(low, high);
    const auto [from, to] = Widened(low, high);
    return SearchRoundStep(from, to, axisPixels, cellPixels, list);
}

bool FullScaleRange(double low, double high, int axisPixels, int cellPixels, double* scaleLow, double* scaleHigh,
                    RoundStep* step) {
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    if (low > high)
        std::swap(low, high);
    // NOTE: a multiple of the step at or below data that are not negative is not negative either, and
    // likewise above data that are not positive: the full scale never crosses zero where the data do not.
    const auto [from, to] = Widened(low, high);
    // The widened range holds more ticks than the data's: from the data's step up, the first step whose
    // ticks over its own widening still keep to the count and apart.
    TickList list;
    for (int rung = RoundStepRung(ChooseRoundStep(from, to, axisPixels, cellPixels).Step);; ++rung) {
        *step = RoundStepAtRung(rung);
        WidenToStep(from, to, *step, scaleLow, scaleHigh);
        const TickIndices indices = InwardIndices(*scaleLow, *scaleHigh, step->Value);
        if (indices.Last - indices.First + 1 > RoundTicksMax)
            continue;
        LayOutRoundStep(*scaleLow, *scaleHigh, *step, axisPixels, &list);
        // Two ticks, the ends themselves, stand however short the axis.
        if (indices.Last - indices.First <= 1 || LabelsLeaveFreeCell(list, cellPixels))
            break;
    }
    *scaleLow = *scaleLow < -double(FLT_MAX) ? -double(FLT_MAX) : *scaleLow;
    *scaleHigh = *scaleHigh > double(FLT_MAX) ? double(FLT_MAX) : *scaleHigh;
    return true;
}
