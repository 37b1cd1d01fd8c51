// The view history: two stacks of exact view snapshots, the steps back and
// the steps forward. Rests on the view snapshots and the command table.
#include "app/view_history.h"
#include <deque>
#include "platform/mouse.h"

// ---- Records ------------------------------------------------------------

// The views to go back and forward to, the nearest last.
struct ViewHistoryRecord {
    std::deque<ViewSnapshot> Back;     // views before the steps taken, empty
    std::deque<ViewSnapshot> Forward;  // views gone back from, empty
};

// ---- State --------------------------------------------------------------

static ViewHistoryRecord History;

// ---- Operations ---------------------------------------------------------

void RecordViewStep(const ViewSnapshot& before) {
    if (SameView(before, TakeViewSnapshot()))
        return;
    History.Back.push_back(before);
    if (History.Back.size() > size_t(ViewHistoryDepth))
        History.Back.pop_front();
    History.Forward.clear();
}

// Moves to the nearest view of from that the axes can still show, keeping the view left on to;
// views of axes since switched (a log axis) are passed over and forgotten.
static bool StepTo(std::deque<ViewSnapshot>& from, std::deque<ViewSnapshot>& to) {
    while (!from.empty()) {
        const ViewSnapshot now = TakeViewSnapshot();
        const ViewSnapshot step = from.back();
        from.pop_back();
        if (RestoreViewSnapshot(step)) {
            to.push_back(now);
            return true;
        }
    }
    return false;
}

bool GoBackInViewHistory() { return StepTo(History.Back, History.Forward); }

bool GoForwardInViewHistory() { return StepTo(History.Forward, History.Back); }

void ClearViewHistory() {
    History.Back.clear();
    History.Forward.clear();
}

int ViewStepsBack() { return static_cast<int>(History.Back.size()); }

void RecordKeyStep(int16_t key, const ViewSnapshot& before) {
    if (key != static_cast<int16_t>(KeyMouse) && key != 'u' && key != 'U')
        RecordViewStep(before);
}
