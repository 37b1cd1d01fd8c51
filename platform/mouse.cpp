// The queue of mouse events between a display backend and the viewer: a ring
// of MouseQueueSize events. Rests on nothing but platform/mouse.h.
#include "platform/mouse.h"

// ---- State --------------------------------------------------------------

static MouseEvent MouseQueue[MouseQueueSize];  // events not yet taken, from MouseHead on
static int MouseHead = 0;                      // index of the oldest event, 0
static int MouseCount = 0;                     // events queued, 0

// ---- Operations ---------------------------------------------------------

bool QueueMouseEvent(const MouseEvent& event) {
    if (MouseCount == MouseQueueSize)
        return false;
    MouseQueue[(MouseHead + MouseCount) % MouseQueueSize] = event;
    ++MouseCount;
    return true;
}

bool TakeMouseEvent(MouseEvent* event) {
    if (MouseCount == 0)
        return false;
    *event = MouseQueue[MouseHead];
    MouseHead = (MouseHead + 1) % MouseQueueSize;
    --MouseCount;
    return true;
}

MouseEvent* LastQueuedMouseEvent() {
    if (MouseCount == 0)
        return nullptr;
    return &MouseQueue[(MouseHead + MouseCount - 1) % MouseQueueSize];
}

void ClearMouseEvents() {
    MouseHead = 0;
    MouseCount = 0;
}
