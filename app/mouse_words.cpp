// The mouse words: a prefix naming the action, then pixel positions written
// as plain decimal digits, nothing before or after. Rests on the mouse events.
#include "app/mouse_words.h"
#include <cstring>
#include "platform/screen.h"

// ---- Records ------------------------------------------------------------

// What a word's prefix names and what follows it.
enum WordShape : uint8_t { PointShape = 0, PointNotchesShape = 1, TwoPointsShape = 2 };
enum WordAction : uint8_t { ClickAction, DoubleClickAction, WheelAction, DragAction, RightDragAction, MoveAction };

// One prefix of the mouse words.
struct MouseWordRow {
    const char* Prefix;  // the word's beginning, with its @
    uint8_t Action;      // a WordAction
    uint8_t Shape;       // a WordShape
    uint8_t Modifiers;   // MouseShiftBit and MouseCtrlBit held
};

// ---- State --------------------------------------------------------------

// Every prefix of the mouse words; no prefix begins another.
constexpr MouseWordRow MouseWordTable[] = {
    {"Click@", ClickAction, PointShape, 0},
    {"DoubleClick@", DoubleClickAction, PointShape, 0},
    {"Wheel@", WheelAction, PointNotchesShape, 0},
    {"Shift+Wheel@", WheelAction, PointNotchesShape, MouseShiftBit},
    {"Ctrl+Wheel@", WheelAction, PointNotchesShape, MouseCtrlBit},
    {"Drag@", DragAction, TwoPointsShape, 0},
    {"RightDrag@", RightDragAction, TwoPointsShape, 0},
    {"Move@", MoveAction, PointShape, 0},
};

// ---- Operations ---------------------------------------------------------

// Reads a number of one to six digits at *text, at most limit, and moves past it.
static bool ReadNumber(const char** text, int limit, int* value) {
    const char* c = *text;
    int number = 0, digits = 0;
    while (*c >= '0' && *c <= '9' && digits < 7) {
        number = number * 10 + (*c - '0');
        ++c;
        ++digits;
    }
    if (digits == 0 || digits > 6 || number > limit)
        return false;
    *text = c;
    *value = number;
    return true;
}

// Reads X,Y on the screen at *text and moves past it.
static bool ReadPoint(const char** text, int* x, int* y) {
    if (!ReadNumber(text, ScreenWidth - 1, x) || **text != ',')
        return false;
    ++*text;
    return ReadNumber(text, ScreenHeight - 1, y);
}

// A mouse event of kind at (x, y).
static MouseEvent EventAt(uint8_t kind, uint8_t button, uint8_t clicks, uint8_t modifiers, int x, int y, int notches) {
    return MouseEvent{kind, button, clicks, modifiers, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<int16_t>(notches)};
}

// Reads what follows a prefix of the given shape: the points and the notches; false unless it is all.
static bool ReadRest(const char* text, uint8_t shape, int* x1, int* y1, int* x2, int* y2, int* notches) {
    if (!ReadPoint(&text, x1, y1))
        return false;
    if (shape == PointShape)
        return *text == '\0';
    if (*text++ != ':')
        return false;
    if (shape == TwoPointsShape)
        return ReadPoint(&text, x2, y2) && *text == '\0';
    const bool negative = *text == '-';
    if (negative)
        ++text;
    if (!ReadNumber(&text, WheelWordNotchesMax, notches) || *text != '\0' || *notches == 0)
        return false;
    *notches = negative ? -*notches : *notches;
    return true;
}

bool ParseMouseWord(const char* word, std::vector<MouseEvent>* events) {
    for (const MouseWordRow& row : MouseWordTable) {
        const size_t length = strlen(row.Prefix);
        if (strncmp(word, row.Prefix, length) != 0)
            continue;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, notches = 0;
        if (!ReadRest(word + length, row.Shape, &x1, &y1, &x2, &y2, &notches))
            return false;
        const uint8_t m = row.Modifiers;
        switch (row.Action) {
        case ClickAction:
        case DoubleClickAction:
            events->push_back(EventAt(MousePress, MouseLeftButton, 1, m, x1, y1, 0));
            events->push_back(EventAt(MouseRelease, MouseLeftButton, 1, m, x1, y1, 0));
            if (row.Action == DoubleClickAction) {
                events->push_back(EventAt(MousePress, MouseLeftButton, 2, m, x1, y1, 0));
                events->push_back(EventAt(MouseRelease, MouseLeftButton, 2, m, x1, y1, 0));
            }
            return true;
        case WheelAction:
            events->push_back(EventAt(MouseWheel, 0, 0, m, x1, y1, notches));
            return true;
        case DragAction:
        case RightDragAction: {
            const uint8_t button = row.Action == DragAction ? MouseLeftButton : MouseRightButton;
            events->push_back(EventAt(MousePress, button, 1, m, x1, y1, 0));
            events->push_back(EventAt(MouseMotion, 0, 0, m, x2, y2, 0));
            events->push_back(EventAt(MouseRelease, button, 1, m, x2, y2, 0));
            return true;
        }
        default:
            events->push_back(EventAt(MouseMotion, 0, 0, m, x1, y1, 0));
            return true;
        }
    }
    return false;
}
