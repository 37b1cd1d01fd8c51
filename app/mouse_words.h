// The mouse as curview-render and the program fuzzer spell it: words of
// exactly the forms Click@X,Y, DoubleClick@X,Y, Wheel@X,Y:N (Shift+Wheel@,
// Ctrl+Wheel@), Drag@X1,Y1:X2,Y2, RightDrag@X1,Y1:X2,Y2 and Move@X,Y, in
// pixels of the 640x480 screen, each the mouse events a real pointer gives.
// Rests on the mouse events (platform/mouse.h).
#pragma once
#include <vector>
#include "platform/mouse.h"

// ---- Constants ----------------------------------------------------------

constexpr int WheelWordNotchesMax = 1000;  // notches one Wheel word may turn, either way

// ---- Operations ---------------------------------------------------------

// Appends the events of a mouse word to events; false, nothing appended, for any other word.
bool ParseMouseWord(const char* word, std::vector<MouseEvent>* events);
