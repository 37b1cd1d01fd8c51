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

// The ends of a view of one value (or one too narrow to tick): v -/+ the power of ten at or below |v|.
std::pair<double, double> Widened(double low, double high) {
    const double middle = low / 2 + high / 2;
    if (high - low > std::fabs(middle) * FlatRelative && high > low)
        return {low, high};
    if (middle == 0)
        return {-1.0, 1.0};
    double unit = std::pow(10.0, std::floor(std::log10(std::fabs(middle))));
    if (unit > std::fabs(middle))
        unit /= 10;
    return {middle - unit, middle + unit};  // unit <= |middle|: the sign stays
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

void LayOutRoundTicks(double low, double high, RoundStep step, int axisPixels, TickList* list) {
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

// The search of ChooseRoundStep on a view already widened, laying out the ticks of each step tried.
RoundStep SearchRoundStep(double low, double high, int axisPixels, int cellPixels, TickList* list) {
    int rung = int(std::floor(std::log10(high - low))) * 4 - 8;  // a hundredth of the span or less
    for (;; ++rung) {
        RoundStep step = {RungStep(rung), 0};
        step.Value = DecimalValue(step.Step);
        const TickIndices indices = InwardIndices(low, high, step.Value);
        if (indices.Last - indices.First + 1 > RoundTicksMax)
            continue;
        LayOutRoundTicks(low, high, step, axisPixels, list);
        if (indices.Last <= indices.First || LabelsLeaveFreeCell(*list, cellPixels))
            return step;
    }
}

}  // namespace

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

bool FullScaleRange(float low, float high, int axisPixels, int cellPixels, double* scaleLow, double* scaleHigh) {
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    if (low > high)
        std::swap(low, high);
    // NOTE: a multiple of the step at or below data that are not negative is not negative either, and
    // likewise above data that are not positive: the full scale never crosses zero where the data do not.
    const auto [from, to] = Widened(double(low), double(high));
    double outLow = from, outHigh = to;
    // Widened ends may call for a larger step, whose ticks lie further out: a few rounds settle it.
    RoundStep step = ChooseRoundStep(from, to, axisPixels, cellPixels);
    for (int round = 0; round < 4; ++round) {
        const int64_t first = int64_t(std::floor(from / step.Value + EdgeTolerance));
        const int64_t last = int64_t(std::ceil(to / step.Value - EdgeTolerance));
        outLow = DecimalValue({first * step.Step.Digits, step.Step.Exponent});
        outHigh = DecimalValue({last * step.Step.Digits, step.Step.Exponent});
        const RoundStep again = ChooseRoundStep(outLow, outHigh, axisPixels, cellPixels);
        if (again.Value <= step.Value)
            break;
        step = again;
    }
    *scaleLow = outLow < -double(FLT_MAX) ? -double(FLT_MAX) : outLow;
    *scaleHigh = outHigh > double(FLT_MAX) ? double(FLT_MAX) : outHigh;
    return true;
}
