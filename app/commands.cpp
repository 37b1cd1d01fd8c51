// The keyboard commands of the viewer: series on and off, curve format, grid,
// full scale, the bound to change, the arrow keys and the typed number.
// Rests on the viewer state, data set and view range (app/app.h), the screen
// layout (app/screen_layout.h), the plot window table (graph/) and text
// placement (plot/).
#include <cstdlib>
#include <cstring>
#include "app/app.h"
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/screen_save.h"
#include "app/screen_layout.h"
#include "app/time_axis.h"
#include "app/view_history.h"
#include "app/view_keys.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr int EntryLengthMax = EntrySize - 1;  // characters of the typed number

// ---- Operations ---------------------------------------------------------

// A tenth of the displayed extent between two bounds, rounded to a 32-bit float.
// The difference is taken in double precision, so that the widest float range still gives a finite step.
static float ArrowStep(float low, float high) {
    return static_cast<float>((static_cast<double>(high) - static_cast<double>(low)) / ExtentDivisor);
}

// Moves the bounds of one axis, maxTarget and minTarget, by a tenth of its displayed extent low to high:
// up raises, else lowers, the selected bound; with Center the bound towards its full-scale limit
// moves first and the other follows by the distance it actually moved.
static void MoveBounds(ChangeTarget maxTarget, ChangeTarget minTarget, float low, float high, bool up) {
    if (MoveLogBounds(maxTarget, minTarget, up))
        return;
    float s = ArrowStep(low, high);
    if (ViewerState.Target == Center) {
        if (up) {
            float moved = RaiseBound(maxTarget, s);
            RaiseBound(minTarget, moved);
        } else {
            float moved = LowerBound(minTarget, s);
            LowerBound(maxTarget, moved);
        }
    } else if (up) {
        RaiseBound(ViewerState.Target, s);
    } else {
        LowerBound(ViewerState.Target, s);
    }
}

// Moves the X bounds for the left (up) or right (down) arrow.
// NOTE: an arrow moves the bounds against its own direction, the left arrow raising X and the down
// arrow raising Y, so that the curves move the arrow's way across the plot area, as they always have.
static void MoveXBounds(bool up) { MoveBounds(MaxX, MinX, ViewRange.ViewXMin, ViewRange.ViewXMax, up); }

// Moves the Y bounds for the down (up) or up (down) arrow.
static void MoveYBounds(bool up) { MoveBounds(MaxY, MinY, ViewRange.ViewYMin, ViewRange.ViewYMax, up); }

// Appends one character to the typed number and draws the longer text over the old one.
static void AddEntryCharacter(char c) {
    size_t length = strlen(ViewerState.EntryText);
    if (length >= EntryLengthMax) {
        return;
    }
    ViewerState.EntryText[length] = c;
    ViewerState.EntryText[length + 1] = '\0';
    SelectWindow(PlotWindowIndex);
    DrawTextAt(EntryTextX, EntryTextY, ViewerState.EntryText, LEFT_TEXT, 1);
}

// Offers the typed number to the selected bound and empties the entry.
// A text without a digit (a lone minus sign or point) offers 0; Center takes no typed value.
static void ApplyEntry() {
    float value = strtof(ViewerState.EntryText, nullptr);
    ViewerState.EntryText[0] = '\0';
    if (ViewerState.Target <= MinX && EntryFitsAxis(ViewerState.Target, value)) {
        SetBoundFromEntry(ViewerState.Target, value);
    }
}

// Paints the typed number over in the background colour, removes its last character and draws the rest.
static void EraseEntryCharacter() {
    SelectWindow(PlotWindowIndex);
    setcolor(BackgroundColour);
    DrawTextAt(EntryTextX, EntryTextY, ViewerState.EntryText, LEFT_TEXT, 1);
    setcolor(TextColour);
    ViewerState.EntryText[strlen(ViewerState.EntryText) - 1] = '\0';
    DrawTextAt(EntryTextX, EntryTextY, ViewerState.EntryText, LEFT_TEXT, 1);
}

// The rows of the panel's keys: F1 to F6 a series on or off, F7 the format, F8 the grid, F9 the full
// scale, F10 the bound to change; false for any other key.
static bool CarryOutPanelKey(int16_t key, KeyOutcome* outcome) {
    *outcome = Redraw;
    if (key >= KeyF1 && key <= KeyF6 && key % ScanCodeFactor == 0) {
        Series& series = DataSet.SeriesTable[(key - KeyF1) / ScanCodeFactor];
        series.Visible = series.Visible ? 0 : 1;
        return true;
    }
    if (key == KeyF7) {
        ViewerState.Format = static_cast<uint8_t>((ViewerState.Format + 1) % 3);
        return true;
    }
    if (key == KeyF8) {
        ViewerState.GridOn = ViewerState.GridOn ? 0 : 1;
        return true;
    }
    if (key == KeyF9) {
        ComputeFullScale();
        return true;
    }
    if (key == KeyF10) {
        ViewerState.Target = static_cast<uint8_t>((ViewerState.Target + 1) % 5);
        ViewerState.EntryText[0] = '\0';
        return true;
    }
    return false;
}

// The rows of the arrows, each taken only while the bound to change is on its axis; false for any
// other key and for an arrow of the other axis.
static bool CarryOutArrowKey(int16_t key, KeyOutcome* outcome) {
    const uint8_t target = ViewerState.Target;
    const bool xTarget = target == MaxX || target == MinX || target == Center;
    const bool yTarget = target == MaxY || target == MinY || target == Center;
    *outcome = Redraw;
    if (key == KeyLeft && xTarget) {
        MoveXBounds(true);
        return true;
    }
    if (key == KeyRight && xTarget) {
        MoveXBounds(false);
        return true;
    }
    if (key == KeyUp && yTarget) {
        MoveYBounds(false);
        return true;
    }
    if (key == KeyDown && yTarget) {
        MoveYBounds(true);
        return true;
    }
    return false;
}

// The rows of the typed number: a digit, one point, a leading minus sign, Enter and Backspace; false
// for any other key and for one the entry does not take as it stands.
static bool CarryOutEntryKey(int16_t key, KeyOutcome* outcome) {
    const uint8_t target = ViewerState.Target;
    const bool entryEmpty = ViewerState.EntryText[0] == '\0';
    *outcome = KeepScreen;
    if (key >= '0' && key <= '9' && target != Center) {
        AddEntryCharacter(static_cast<char>(key));
        return true;
    }
    if (key == '.' && target != Center && strchr(ViewerState.EntryText, '.') == nullptr) {
        AddEntryCharacter('.');
        return true;
    }
    if (key == '-' && target != Center && entryEmpty) {
        AddEntryCharacter('-');
        return true;
    }
    if (key == KeyEnter && !entryEmpty) {
        ApplyEntry();
        *outcome = Redraw;
        return true;
    }
    if (key == KeyBackspace && !entryEmpty) {
        EraseEntryCharacter();
        return true;
    }
    return false;
}

// The command table itself: a time X's own keys first, then the panel's keys, the arrows, the typed
// number, the log axes, the help and the saved screen, row by row.
static KeyOutcome CarryOutCommandKey(int16_t key) {
    KeyOutcome outcome = KeepScreen;
    if (TimeAxisShown() && HandleTimeAxisKey(key, &outcome))
        return outcome;
    if (RowNumberAxisShown() && HandleRowNumberAxisKey(key, &outcome))
        return outcome;
    if (CarryOutPanelKey(key, &outcome) || CarryOutArrowKey(key, &outcome) || CarryOutEntryKey(key, &outcome))
        return outcome;
    if (key == KeyLowerL || key == KeyUpperL) {
        return ToggleLogAxis(key == KeyUpperL ? XAxisName : YAxisName) ? Redraw : KeepScreen;
    }
    if (key == KeyUpperH || key == KeyLowerH) {
        return ShowHelp;
    }
    if (KeyReadsTheScreen(key)) {
        SaveShownScreen();
        return KeepScreen;
    }
    // The cursor, zoom, history and mouse take only keys that no row above takes.
    return HandleViewKey(key);
}

KeyOutcome HandleCommandKey(int16_t key) {
    const ViewSnapshot before = TakeViewSnapshot();
    const KeyOutcome outcome = CarryOutCommandKey(key);
    RecordKeyStep(key, before);
    return outcome;
}
