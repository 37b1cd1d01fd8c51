// The mouse commands: the drag under way and the trail of wheel notches that
// notches the other way take back exactly. Rests on the view spans and
// history, the cursor, the plot window and the device.
#include "app/mouse_commands.h"
#include <cmath>
#include <vector>
#include "app/cursor.h"
#include "app/screen_layout.h"
#include "app/view_history.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"

// ---- Records ------------------------------------------------------------

// One wheel notch: where and how it was turned, and the views before and after it.
struct WheelNotchRecord {
    int16_t X, Y;         // screen pixels of the pointer, 0
    uint8_t Modifiers;    // MouseShiftBit and MouseCtrlBit, 0
    int8_t Direction;     // +1 in, -1 out, 0
    ViewSnapshot Before;  // the view before the notch, 0
    ViewSnapshot After;   // the view it left, 0
};

// ---- State --------------------------------------------------------------

static MouseDragRecord Drag = {};
static std::vector<WheelNotchRecord> WheelTrail;  // the notches just turned, the last at the back

// ---- Operations ---------------------------------------------------------

void ResetMouseCommands() {
    Drag = {};
    WheelTrail.clear();
}

// Fractions of the plot area at a pixel, held to its edges; false before any drawing.
static bool HeldFractions(int x, int y, long double* across, long double* up) {
    if (WindowTable == nullptr)
        return false;
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    x = x < area.Left ? area.Left : x > area.Right ? area.Right : x;
    y = y < area.Top ? area.Top : y > area.Bottom ? area.Bottom : y;
    return PlotAreaFractions(x, y, across, up);
}

// One notch the given way at the pointer: the reverse of the notch before it at the same place
// gives back the view before that one exactly; any other zooms about the point under the pointer.
static bool TurnWheelNotch(const MouseEvent& event, int direction) {
    long double across, up;
    if (!PlotAreaFractions(event.X, event.Y, &across, &up))
        return false;
    const ViewSnapshot before = TakeViewSnapshot();
    if (!WheelTrail.empty()) {
        const WheelNotchRecord& last = WheelTrail.back();
        const bool samePlace = last.X == event.X && last.Y == event.Y && last.Modifiers == event.Modifiers;
        if (!samePlace || !SameView(last.After, before)) {
            WheelTrail.clear();
        } else if (last.Direction == -direction) {
            const ViewSnapshot back = last.Before;
            WheelTrail.pop_back();
            RestoreViewSnapshot(back);
            RecordViewStep(before);
            return true;
        }
    }
    const long double factor = powl(2.0L, -static_cast<long double>(direction) / WheelNotchesPerZoom);
    if (!(event.Modifiers & MouseCtrlBit)) {
        const AxisSpan x = ViewSpan(ViewXAxis);
        ZoomAxisAbout(ViewXAxis, SpanAt(x, across), factor);
    }
    if (!(event.Modifiers & MouseShiftBit)) {
        const AxisSpan y = ViewSpan(ViewYAxis);
        ZoomAxisAbout(ViewYAxis, SpanAt(y, up), factor);
    }
    const ViewSnapshot after = TakeViewSnapshot();
    if (SameView(before, after))
        return false;
    if (WheelTrail.size() >= size_t(WheelTrailDepth))
        WheelTrail.erase(WheelTrail.begin());
    WheelTrail.push_back({event.X, event.Y, event.Modifiers, static_cast<int8_t>(direction), before, after});
    RecordViewStep(before);
    return true;
}

// Turns the wheel by the event's notches, one at a time.
static KeyOutcome TurnWheel(const MouseEvent& event) {
    bool changed = false;
    const int direction = event.Notches > 0 ? 1 : -1;
    for (int n = 0; n < std::abs(int(event.Notches)); ++n)
        changed = TurnWheelNotch(event, direction) || changed;
    return changed ? Redraw : KeepScreen;
}

// A press in the plot area: a double click is F9, else a pan or a box drag begins.
static KeyOutcome Press(const MouseEvent& event) {
    long double across, up;
    if (!PlotAreaFractions(event.X, event.Y, &across, &up))
        return KeepScreen;
    if (event.Button == MouseLeftButton && event.Clicks >= 2) {
        Drag.Kind = NoDrag;
        const ViewSnapshot before = TakeViewSnapshot();
        ComputeFullScale();
        RecordViewStep(before);
        return Redraw;
    }
    const bool box = event.Button == MouseRightButton || (event.Modifiers & MouseShiftBit);
    if (event.Button != MouseLeftButton && event.Button != MouseRightButton)
        return KeepScreen;
    Drag = {static_cast<uint8_t>(box ? BoxDrag : PanDrag), event.Button, event.X, event.Y, event.X, event.Y,
            TakeViewSnapshot(), {ViewSpan(ViewXAxis), ViewSpan(ViewYAxis)}};
    if (CursorOn() && !box && MoveCursorToFraction(across))
        return Redraw;
    return KeepScreen;
}

// Moves the view of a pan drag to the press's view shifted by the whole distance dragged, however
// many motions came between; true when the view changed.
static bool PanToPointer() {
    if (WindowTable == nullptr)
        return false;
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    const long double width = area.Right - area.Left, height = area.Bottom - area.Top;
    const AxisSpan& x = Drag.Spans[ViewXAxis];
    const AxisSpan& y = Drag.Spans[ViewYAxis];
    const long double shiftX = -(Drag.LastX - Drag.PressX) / width * (x.High - x.Low);
    const long double shiftY = (Drag.LastY - Drag.PressY) / height * (y.High - y.Low);
    const ViewSnapshot before = TakeViewSnapshot();
    PanAxisFrom(ViewXAxis, x, shiftX);
    PanAxisFrom(ViewYAxis, y, shiftY);
    return !SameView(before, TakeViewSnapshot());
}

// Zooms to the box from the press to the release, held to the plot area; false for a box too small.
static bool ZoomToBox() {
    long double across1, up1, across2, up2;
    if (std::abs(Drag.LastX - Drag.PressX) < BoxPixelsMin || std::abs(Drag.LastY - Drag.PressY) < BoxPixelsMin ||
        !HeldFractions(Drag.PressX, Drag.PressY, &across1, &up1) || !HeldFractions(Drag.LastX, Drag.LastY, &across2, &up2))
        return false;
    const AxisSpan& x = Drag.Spans[ViewXAxis];
    const AxisSpan& y = Drag.Spans[ViewYAxis];
    const bool movedX = SetViewSpan(ViewXAxis, {SpanAt(x, fminl(across1, across2)), SpanAt(x, fmaxl(across1, across2))});
    const bool movedY = SetViewSpan(ViewYAxis, {SpanAt(y, fminl(up1, up2)), SpanAt(y, fmaxl(up1, up2))});
    return movedX || movedY;
}

// The pointer moved: a drag follows it; else the cursor, while it is on, goes to the point under it.
static KeyOutcome Motion(const MouseEvent& event) {
    if (Drag.Kind != NoDrag) {
        Drag.LastX = event.X;
        Drag.LastY = event.Y;
        if (Drag.Kind == PanDrag)
            return PanToPointer() ? Redraw : KeepScreen;
        return Redraw;
    }
    long double across, up;
    if (CursorOn() && PlotAreaFractions(event.X, event.Y, &across, &up) && MoveCursorToFraction(across))
        return Redraw;
    return KeepScreen;
}

// The held button let go: a pan drag is one step of the history, a box zooms to itself.
static KeyOutcome Release(const MouseEvent& event) {
    if (Drag.Kind == NoDrag || event.Button != Drag.Button)
        return KeepScreen;
    Drag.LastX = event.X;
    Drag.LastY = event.Y;
    const uint8_t kind = Drag.Kind;
    Drag.Kind = NoDrag;
    if (kind == PanDrag) {
        const bool moved = PanToPointer();
        RecordViewStep(Drag.Before);
        return moved ? Redraw : KeepScreen;
    }
    // NOTE: a box drawn is taken off the screen by the redraw, whether it zoomed or not.
    ZoomToBox();
    RecordViewStep(Drag.Before);
    return Redraw;
}

KeyOutcome CarryOutMouseEvent(const MouseEvent& event) {
    switch (event.Kind) {
    case MousePress: return Press(event);
    case MouseRelease: return Release(event);
    case MouseMotion: return Motion(event);
    case MouseWheel: return TurnWheel(event);
    default: return KeepScreen;
    }
}

KeyOutcome HandleMouseEvent() {
    MouseEvent event;
    if (!TakeMouseEvent(&event))
        return KeepScreen;
    return CarryOutMouseEvent(event);
}

bool DragBoxShown() { return Drag.Kind == BoxDrag; }

void DrawDragBox() {
    if (!DragBoxShown() || WindowTable == nullptr)
        return;
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    auto holdX = [&](int x) { return x < area.Left ? area.Left : x > area.Right ? area.Right : x; };
    auto holdY = [&](int y) { return y < area.Top ? area.Top : y > area.Bottom ? area.Bottom : y; };
    const int left = holdX(Drag.PressX), right = holdX(Drag.LastX);
    const int top = holdY(Drag.PressY), bottom = holdY(Drag.LastY);
    setviewport(0, 0, ScreenWidth - 1, ScreenHeight - 1, 1);
    setcolor(BoxColour);
    moveto(int16_t(left), int16_t(top));
    lineto(int16_t(right), int16_t(top));
    lineto(int16_t(right), int16_t(bottom));
    lineto(int16_t(left), int16_t(bottom));
    lineto(int16_t(left), int16_t(top));
}
