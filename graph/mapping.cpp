// The world mapping and the drawing primitives in world coordinates: one
// world rectangle mapped onto the device viewport, mapped coordinates clamped
// to +-11000 and rounded to pixels, lines and outlines drawn through the
// device's current position. Rests on the graphics device (platform/device.h)
// and the runs of values mapped in vector lanes (graph/pixel_runs.h).
#include "graph/graph.h"

#include "graph/pixel_runs.h"
#include "platform/device.h"
#include "platform/outline_stamp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr double SmallestPixel = INT16_MIN;  // pixels, the lowest a pixel coordinate can hold
constexpr double LargestPixel = INT16_MAX;   // pixels, the highest a pixel coordinate can hold
constexpr double FloorShift = 32768.0;       // pixels, lifts a clamped rounding sum above zero
constexpr int PixelRunLength = 256;          // points mapped to pixels before the device draws them
constexpr int KeptOutlineLength = 16;        // offsets of the longest outline kept rounded

// ---- Records ------------------------------------------------------------

// An outline as DrawRelativeOutline was given it and as it rounded it.
struct KeptOutlineRecord {
    int16_t Count;                         // offsets kept, 0 when none
    float Dx[KeptOutlineLength];           // pixel offsets as given, Y upwards
    float Dy[KeptOutlineLength];
    int16_t StepsX[KeptOutlineLength];     // the same rounded to pixels, Y downwards
    int16_t StepsY[KeptOutlineLength];
};

// Values of one axis as DrawPolylineWorld was given them, the mapping of that axis then and
// the pixels they mapped to.
struct MappedAxisRecord {
    int Count;                     // values kept, 0 none
    double Origin;                 // CurrentMapping's origin of the axis then, 0
    float Scale;                   // CurrentMapping's scale of the axis then, 0
    int16_t ViewportHeight;        // CurrentMapping's viewport height then (rows only), 0
    float Values[INT16_MAX];       // world units, all 0
    int16_t Pixels[INT16_MAX];     // device viewport pixels, PixelColumn or PixelRow of each, all 0
};

// ---- State --------------------------------------------------------------

CurrentMappingRecord CurrentMapping = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0};
PlotAreaSaveRecord PlotAreaSave = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0};
// The last short outline drawn: a symbol plot draws the same one at every point.
static KeptOutlineRecord KeptOutline = {0, {}, {}, {}, {}};
// The points DrawOutlineAtWorldPoints maps when they are not the kept ones, in viewport pixels, all 0.
static int16_t OutlinePointColumns[INT16_MAX];
static int16_t OutlinePointRows[INT16_MAX];
// The X and the Y of the last polyline and their pixels: the symbol plot of a series follows its
// line plot and maps the same points under the same mapping, and the series share their X.
static MappedAxisRecord MappedColumns = {0, 0.0, 0.0f, 0, {}, {}};
static MappedAxisRecord MappedRows = {0, 0.0, 0.0f, 0, {}, {}};

// ---- Operations ---------------------------------------------------------

// A mapped distance rounded to single precision. One beyond the float range is held
// at twice the clamp, which the clamp then takes to its limit as it would an infinity.
static inline float StoredDistance(double distance) {
    if (distance > 2.0 * MappingClamp)
        return 2.0f * MappingClamp;
    if (distance < -2.0 * MappingClamp)
        return -2.0f * MappingClamp;
    return float(distance);
}

void SetDeviceViewport(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    setviewport(left, top, right, bottom, 1);
    CurrentMapping.ViewportHeight = int16_t(bottom - top);
    CurrentMapping.ViewportWidth = int16_t(right - left);
}

// Pixels per world unit for a viewport extent of pixels over span world units. The span is the
// single-precision difference of the edges, below 1e-16 (or not a number) the smallest span,
// positive; a finite span beyond the float range is kept in double and the scale rounded once.
static float ScaleOfSpan(int16_t pixels, double span) {
    if (std::isfinite(span) && std::fabs(span) > FLT_MAX)
        return float(pixels / span);
    float stored = float(span);
    if (!(std::fabs(double(stored)) >= SmallestWorldSpan))
        stored = float(SmallestWorldSpan);
    return pixels / stored;
}

// ScaleOfSpan of the edges low and high: the float difference, in double only where it overflows.
static inline float ScaleOfEdges(int16_t pixels, float low, float high) {
    float span = high - low;
    if (std::isinf(span))
        return ScaleOfSpan(pixels, WorldExtent(low, high));
    if (!(std::fabs(double(span)) >= SmallestWorldSpan))
        span = float(SmallestWorldSpan);
    return pixels / span;
}

// A span below 1e-16, or one that is not a number, counts as the smallest span, positive.
void SetMapping(float x1, float y1, float x2, float y2) {
    CurrentMapping.OriginX = x1;
    CurrentMapping.OriginY = y1;
    CurrentMapping.ScaleY = ScaleOfEdges(CurrentMapping.ViewportHeight, y1, y2);
    CurrentMapping.ScaleX = ScaleOfEdges(CurrentMapping.ViewportWidth, x1, x2);
}

// Maps edges that may lie beyond the float range. Spans of two float edges come out as
// SetMapping's: a double difference of two floats rounds to their single-precision difference.
void SetWideMapping(double x1, double y1, double x2, double y2) {
    CurrentMapping.OriginX = x1;
    CurrentMapping.OriginY = y1;
    CurrentMapping.ScaleY = ScaleOfSpan(CurrentMapping.ViewportHeight, y2 - y1);
    CurrentMapping.ScaleX = ScaleOfSpan(CurrentMapping.ViewportWidth, x2 - x1);
}

// NOTE: the clamp to +-11000 pixels is kept: a line towards a point far outside the window ends at
// the clamped point, so its visible part can change direction, and the pictures have always shown it so.
float MapWorldX(float x) {
    const float distance = StoredDistance((double(x) - CurrentMapping.OriginX) * double(CurrentMapping.ScaleX));
    return ClampToMappingRange(distance, -MappingClamp, MappingClamp);
}

float MapWorldY(float y) {
    const float distance = StoredDistance((double(y) - CurrentMapping.OriginY) * double(CurrentMapping.ScaleY));
    return ClampToMappingRange(distance, -MappingClamp, MappingClamp);
}

float ClampToMappingRange(float value, float low, float high) {
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return value;
}

// Values beyond the 16-bit range are held at its ends; a value that is not a number gives the lowest.
// NOTE: 0.49999, not 0.5: an exact half goes down on both sides of zero. Every line end, tick and
// text of every picture rests on this rounding, so it stays as it is though 0.5 is the usual rule.
int16_t RoundToPixel(float value) {
    const double sum = double(value) + PixelRoundingAddend;
    if (!(sum >= SmallestPixel))
        return INT16_MIN;
    if (sum >= LargestPixel + 1.0)
        return INT16_MAX;
    // The greatest integer not above sum: truncation, one less for negative fractions.
    int32_t pixel = int32_t(sum);
    if (double(pixel) > sum)
        --pixel;
    return int16_t(pixel);
}

// RoundToPixel of ClampToMappingRange of a mapped distance, as MapWorldX and MapWorldY
// store it, in one step: the clamp is taken before the float is stored, which gives
// the same float, and a clamped value needs none of RoundToPixel's range checks.
static inline int16_t PixelOfDistance(double distance) {
    if (!(distance >= -MappingClamp))
        return int16_t(-MappingClamp);
    if (distance > MappingClamp)
        return int16_t(MappingClamp);
    const double sum = double(float(distance)) + PixelRoundingAddend;
    // The greatest integer not above sum: a float within the clamp plus 0.49999 lies more than
    // 1e-8 from every integer, so sum shifted above zero keeps its whole part, which truncation takes.
    return int16_t(int32_t(sum + FloorShift) - int32_t(FloorShift));
}

// The device column of world x: RoundToPixel(MapWorldX(x)).
static inline int16_t PixelColumn(double x) {
    return PixelOfDistance((x - CurrentMapping.OriginX) * double(CurrentMapping.ScaleX));
}

// The device row of world y: ViewportHeight - RoundToPixel(MapWorldY(y)), the upward
// distance turned into a downward row after rounding.
static inline int16_t PixelRow(double y) {
    const int16_t upwards = PixelOfDistance((y - CurrentMapping.OriginY) * double(CurrentMapping.ScaleY));
    return SaturateToPixel(int32_t(CurrentMapping.ViewportHeight) - int32_t(upwards));
}

// PixelColumn of each X: whole groups in vector lanes (graph/pixel_runs.h), the rest one by one.
static void MapColumns(const float* xs, int count, int16_t* columns) {
    for (int i = MapColumnGroups(xs, count, CurrentMapping.OriginX, CurrentMapping.ScaleX, columns); i < count; ++i)
        columns[i] = PixelColumn(xs[i]);
}

// PixelRow of each Y, in the same way.
static void MapRows(const float* ys, int count, int16_t* rows) {
    int i = MapRowGroups(ys, count, CurrentMapping.OriginY, CurrentMapping.ScaleY, CurrentMapping.ViewportHeight, rows);
    for (; i < count; ++i)
        rows[i] = PixelRow(ys[i]);
}

void MoveToWorld(double x, double y) { moveto(PixelColumn(x), PixelRow(y)); }

void LineToWorld(double x, double y) { lineto(PixelColumn(x), PixelRow(y)); }

// True when the kept Xs are these, to the bit, under the current mapping: their columns are the kept ones.
static bool AreMappedColumns(const float* xs, int count) {
    return count == MappedColumns.Count && MappedColumns.Origin == CurrentMapping.OriginX &&
           MappedColumns.Scale == CurrentMapping.ScaleX &&
           std::memcmp(xs, MappedColumns.Values, size_t(count) * sizeof(float)) == 0;
}

// True when the kept Ys are these, to the bit, under the current mapping: their rows are the kept ones.
static bool AreMappedRows(const float* ys, int count) {
    return count == MappedRows.Count && MappedRows.Origin == CurrentMapping.OriginY &&
           MappedRows.Scale == CurrentMapping.ScaleY && MappedRows.ViewportHeight == CurrentMapping.ViewportHeight &&
           std::memcmp(ys, MappedRows.Values, size_t(count) * sizeof(float)) == 0;
}

// Maps the Xs to columns and keeps them, unless they are the kept ones already.
static void MapAndKeepColumns(const float* xs, int count) {
    if (AreMappedColumns(xs, count))
        return;
    MappedColumns.Count = count;
    MappedColumns.Origin = CurrentMapping.OriginX;
    MappedColumns.Scale = CurrentMapping.ScaleX;
    std::memcpy(MappedColumns.Values, xs, size_t(count) * sizeof(float));
    MapColumns(xs, count, MappedColumns.Pixels);
}

// Maps the Ys to rows and keeps them.
static void MapAndKeepRows(const float* ys, int count) {
    MappedRows.Count = count;
    MappedRows.Origin = CurrentMapping.OriginY;
    MappedRows.Scale = CurrentMapping.ScaleY;
    MappedRows.ViewportHeight = CurrentMapping.ViewportHeight;
    std::memcpy(MappedRows.Values, ys, size_t(count) * sizeof(float));
    MapRows(ys, count, MappedRows.Pixels);
}

// The points are mapped and kept first (the Xs only when they are not the kept ones), then drawn
// a run at a time, each run by one device call.
void DrawPolylineWorld(const float* xs, const float* ys, int16_t count) {
    if (count < 1)
        return;
    MapAndKeepColumns(xs, count);
    MapAndKeepRows(ys, count);
    moveto(MappedColumns.Pixels[0], MappedRows.Pixels[0]);
    for (int start = 1; start < count; start += PixelRunLength) {
        const int length = count - start < PixelRunLength ? count - start : PixelRunLength;
        polylineto(MappedColumns.Pixels + start, MappedRows.Pixels + start, length);
    }
}

// The pixel step of an outline offset: RoundToPixel of dx, and of dy turned downwards.
static inline void RoundOutlineStep(float dx, float dy, int16_t* stepX, int16_t* stepY) {
    *stepX = RoundToPixel(dx);
    *stepY = SaturateToPixel(-int32_t(RoundToPixel(dy)));
}

// True when the kept outline holds exactly these offsets, so that its rounded steps are theirs.
static bool IsKeptOutline(const float* dx, const float* dy, int16_t count) {
    if (count != KeptOutline.Count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!(dx[i] == KeptOutline.Dx[i] && dy[i] == KeptOutline.Dy[i]))
            return false;
    }
    return true;
}

// Keeps a short outline and its rounded steps.
static void KeepOutline(const float* dx, const float* dy, int16_t count) {
    for (int i = 0; i < count; ++i) {
        KeptOutline.Dx[i] = dx[i];
        KeptOutline.Dy[i] = dy[i];
        RoundOutlineStep(dx[i], dy[i], &KeptOutline.StepsX[i], &KeptOutline.StepsY[i]);
    }
    KeptOutline.Count = count;
}

// The offsets count Y upwards, so a positive dy draws up the screen.
void DrawRelativeOutline(const float* dx, const float* dy, int16_t count) {
    if (count < 1)
        return;
    if (count <= KeptOutlineLength) {
        // A short outline is rounded once and kept for the next point that draws it.
        if (!IsKeptOutline(dx, dy, count))
            KeepOutline(dx, dy, count);
        moverel(KeptOutline.StepsX[0], KeptOutline.StepsY[0]);
        StampRelativeOutline(KeptOutline.StepsX + 1, KeptOutline.StepsY + 1, count - 1);
        return;
    }
    int16_t stepX = 0, stepY = 0;
    RoundOutlineStep(dx[0], dy[0], &stepX, &stepY);
    moverel(stepX, stepY);
    int16_t stepsX[PixelRunLength];
    int16_t stepsY[PixelRunLength];
    for (int start = 1; start < count; start += PixelRunLength) {
        const int length = count - start < PixelRunLength ? count - start : PixelRunLength;
        for (int i = 0; i < length; ++i)
            RoundOutlineStep(dx[start + i], dy[start + i], &stepsX[i], &stepsY[i]);
        polylinerel(stepsX, stepsY, length);
    }
}

// The points of a short outline are all mapped first and drawn by one device call, which makes
// the first offset the move from each. The points of the series' polyline just drawn are not
// mapped again.
void DrawOutlineAtWorldPoints(const float* xs, const float* ys, int16_t n, const float* dx, const float* dy,
                              int16_t count) {
    if (count < 1 || count > KeptOutlineLength) {
        for (int16_t i = 0; i < n; ++i) {
            MoveToWorld(xs[i], ys[i]);
            DrawRelativeOutline(dx, dy, count);
        }
        return;
    }
    if (!IsKeptOutline(dx, dy, count))
        KeepOutline(dx, dy, count);
    const int points = n > 0 ? n : 0;
    const int16_t* columns = MappedColumns.Pixels;
    if (!AreMappedColumns(xs, points)) {
        MapColumns(xs, points, OutlinePointColumns);
        columns = OutlinePointColumns;
    }
    const int16_t* rows = MappedRows.Pixels;
    if (!AreMappedRows(ys, points)) {
        MapRows(ys, points, OutlinePointRows);
        rows = OutlinePointRows;
    }
    StampRelativeOutlines(columns, rows, points, KeptOutline.StepsX[0], KeptOutline.StepsY[0], KeptOutline.StepsX + 1,
                          KeptOutline.StepsY + 1, count - 1);
}
