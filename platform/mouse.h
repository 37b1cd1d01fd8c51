// The mouse as the viewer reads it: one event (a button pressed or released,
// the pointer moved, the wheel turned) at a time, in pixels of the 640x480
// screen, behind the key code KeyMouse that the display backends hand out in
// the stream of keys, so that keys and mouse keep the order they came in.
// Both backends queue here: the window from its pointer's events mapped
// through its scale and bars, the headless screen from the events its caller
// gives. Rests on the key codes (platform/keys.h).
#pragma once
#include <cstdint>
#include "platform/keys.h"

// ---- Constants ----------------------------------------------------------

// The key code that stands for the next mouse event: a scan code that no key of the PC gives.
constexpr int KeyMouse = 0xFF00;
constexpr int MouseQueueSize = 64;  // events waiting at most; more are dropped

// Buttons and held keys of an event.
constexpr uint8_t MouseLeftButton = 1;
constexpr uint8_t MouseRightButton = 3;
constexpr uint8_t MouseShiftBit = 1;  // Shift held
constexpr uint8_t MouseCtrlBit = 2;   // Ctrl held

// ---- Records ------------------------------------------------------------

// What one mouse event is.
enum MouseEventKind : uint8_t { MousePress = 0, MouseRelease = 1, MouseMotion = 2, MouseWheel = 3 };

// One mouse event, in pixels of the 640x480 screen.
struct MouseEvent {
    uint8_t Kind;       // a MouseEventKind, MousePress
    uint8_t Button;     // MouseLeftButton or MouseRightButton for a press or release, 0
    uint8_t Clicks;     // 1 for a single press, 2 for the second of a double click, 0
    uint8_t Modifiers;  // MouseShiftBit and MouseCtrlBit, 0
    int16_t X;          // screen pixel column, 0
    int16_t Y;          // screen pixel row, 0
    int16_t Notches;    // wheel notches, positive away from the user (zoom in), 0
};

// ---- Operations ---------------------------------------------------------

// Queues one event for TakeMouseEvent; false, nothing queued, when the queue is full.
bool QueueMouseEvent(const MouseEvent& event);
// Takes the oldest queued event into event; false when none waits.
bool TakeMouseEvent(MouseEvent* event);
// The event queued last, to be replaced by a newer motion; null when none waits.
MouseEvent* LastQueuedMouseEvent();
// Forgets every queued event.
void ClearMouseEvents();
