// What must hold after the loader has taken any bytes, and a run of bound
// operations and arrow keys decoded from bytes that checks the view range again
// after each: shared by the loader fuzzer (fuzz/fuzz_loader.cpp) and the corpus
// test (tests/app/). Rests on the data set, the view range and the command keys
// of the viewer (app/app.h) and on the view invariants (fuzz/view_invariants.h).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include "app/app.h"
#include "fuzz/view_invariants.h"

// ---- Constants ----------------------------------------------------------

constexpr uint8_t LoaderInputSeparator = 26;  // the loader stops at this byte; the operations follow it
constexpr int BoundOperationLimit = 300;      // operations taken from one input at most
constexpr int BoundOperationBytes = 5;        // one kind byte and the four bytes of a float
constexpr uint8_t FailRequestMark = 0xFA;     // last byte of an input whose load has the far heap refuse a request

// ---- Operations ---------------------------------------------------------

// Null when the data set holds 1 to 16000 points with finite X, 1 to 6 series with their
// arrays and no others, and bounded texts; otherwise what is wrong. The Y values are left
// to the caller: the loaders differ in what they may hold.
inline const char* CheckDataSetShape() {
    const DataSetRecord& d = DataSet;
    if (d.PointCount < 1 || d.PointCount > MaxPoints)
        return "PointCount outside 1 to 16000";
    if (d.SeriesCount < 1 || d.SeriesCount > MaxSeries)
        return "SeriesCount outside 1 to 6";
    if (strnlen(d.PlotTitle, TitleSize) >= TitleSize || strnlen(d.XAxisTitle, TitleSize) >= TitleSize ||
        strnlen(d.YAxisTitle, TitleSize) >= TitleSize)
        return "a title is not terminated";
    if (!d.XValues)
        return "no X array";
    for (int16_t s = 0; s < MaxSeries; ++s) {
        const Series& series = d.SeriesTable[s];
        if (strnlen(series.Name, NameSize) >= NameSize)
            return "a name is not terminated";
        if ((s < d.SeriesCount) != (series.Values != nullptr))
            return "a series array is missing or superfluous";
    }
    for (int16_t i = 0; i < d.PointCount; ++i)
        if (!std::isfinite(d.XValues[i]))
            return "an X value is not finite";
    return nullptr;
}

// Null when the data set of a successful load holds 1 to 16000 points of finite
// values, 1 to 6 series, bounded texts, and its view range is sound.
inline const char* CheckLoadedDataSet() {
    if (const char* failure = CheckDataSetShape())
        return failure;
    for (int16_t i = 0; i < DataSet.PointCount; ++i)
        for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
            if (!std::isfinite(DataSet.SeriesTable[s].Values[i]))
                return "a Y value is not finite";
    return CheckViewRange();
}

// The value a limit-seeking operation offers for target: one of its limits, a
// float next to one, its bound, or their midpoint, chosen by pick.
inline float PickBoundValue(int16_t target, uint8_t pick) {
    const BoundRow& row = BoundTable[target];
    float lower = ViewRange.*row.Lower;
    float upper = ViewRange.*row.Upper;
    switch (pick % 7) {
    case 0: return lower;
    case 1: return upper;
    case 2: return std::nextafter(lower, -INFINITY);
    case 3: return std::nextafter(upper, INFINITY);
    case 4: return std::nextafter(lower, INFINITY);
    case 5: return std::nextafter(upper, -INFINITY);
    default: return static_cast<float>((static_cast<double>(lower) + upper) / 2);
    }
}

// Presses, through the viewer's own command table, the arrow key that raises (raise) or lowers
// the bound of target: left raises an X bound, right lowers it, down raises a Y bound, up lowers it.
inline void PressBoundArrow(int16_t target, bool raise) {
    bool xAxis = target == MaxX || target == MinX;
    ViewerState.Target = static_cast<uint8_t>(target);
    HandleCommandKey(static_cast<int16_t>(xAxis ? (raise ? KeyLeft : KeyRight) : (raise ? KeyDown : KeyUp)));
}

// Presses one arrow key with Center as the target, so that the view slides: pick 0 to 3
// left, right, up, down.
inline void PressCenterArrow(uint8_t pick) {
    static constexpr int Arrows[] = {KeyLeft, KeyRight, KeyUp, KeyDown};
    ViewerState.Target = Center;
    HandleCommandKey(static_cast<int16_t>(Arrows[pick % 4]));
}

// Applies up to BoundOperationLimit operations decoded from bytes to the loaded data set,
// BoundOperationBytes a piece: bound moves and entries, arrow keys, a series switched and
// full scale taken again; checks the view range after each. Null when it always held.
inline const char* ApplyBoundOperations(const uint8_t* bytes, size_t size) {
    for (int n = 0; n < BoundOperationLimit && size >= BoundOperationBytes; ++n) {
        uint8_t kind = bytes[0];
        float value;
        std::memcpy(&value, bytes + 1, sizeof value);
        uint8_t pick = bytes[1];
        bytes += BoundOperationBytes;
        size -= BoundOperationBytes;
        int16_t target = static_cast<int16_t>((kind >> 3) % 5);  // 4, the centre, has no bound of its own
        int16_t boundTarget = static_cast<int16_t>(target % 4);
        float moved = 0.0f;
        switch (kind % 8) {
        case 0: moved = RaiseBound(target, value); break;
        case 1: moved = LowerBound(target, value); break;
        case 2: SetBoundFromEntry(target, value); break;
        case 3: PressBoundArrow(boundTarget, true); break;
        case 4: PressBoundArrow(boundTarget, false); break;
        case 5: PressCenterArrow(pick); break;
        case 6:
            HandleCommandKey(static_cast<int16_t>(FunctionKey(1 + pick % MaxSeries)));
            HandleCommandKey(KeyF9);
            break;
        default: SetBoundFromEntry(boundTarget, PickBoundValue(boundTarget, pick)); break;
        }
        if (!std::isfinite(moved) || moved < 0.0f)
            return "a bound moved by a negative or non-finite distance";
        if (const char* failure = CheckViewRange())
            return failure;
    }
    return nullptr;
}

// The far-heap request an input has refused during its load: the next-to-last byte % 8
// when the last one is FailRequestMark, else 0 (none).
inline long FailRequestOf(const uint8_t* data, size_t size) {
    return size >= 2 && data[size - 1] == FailRequestMark ? data[size - 2] % 8 : 0;
}

// The operation bytes of a loader input: those after the first byte 26, or all of them when it has none.
inline void FindOperationBytes(const uint8_t* data, size_t size, const uint8_t** bytes, size_t* count) {
    const void* separator = std::memchr(data, LoaderInputSeparator, size);
    if (!separator) {
        *bytes = data;
        *count = size;
        return;
    }
    *bytes = static_cast<const uint8_t*>(separator) + 1;
    *count = size - static_cast<size_t>(*bytes - data);
}

// Null when the data set a load of the input left is sound and its view range stays sound
// under the bound operations the input's bytes give; otherwise what is wrong.
inline const char* CheckLoadedInput(const uint8_t* data, size_t size) {
    if (const char* failure = CheckLoadedDataSet())
        return failure;
    const uint8_t* operations;
    size_t count;
    FindOperationBytes(data, size, &operations, &count);
    return ApplyBoundOperations(operations, count);
}
