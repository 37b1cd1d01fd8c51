// The headless display backend: no window; keys come from a list the caller
// gives, and callbacks see each screen that would be shown (output/ writes
// them as PNGs). Linked by the tests and curview-render in place of the SDL2
// window; a KeyMouse of the list queues the next of the mouse events given
// beside it (platform/mouse.h). Rests on the screens (platform/screen.h).
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/window_title.h"

#include <poll.h>

#include <cstddef>
#include <vector>

// ---- Records ------------------------------------------------------------

struct HeadlessStateRecord {
    std::vector<int> Keys;              // the keys to hand out, in order, none
    size_t NextKey;                     // index of the next key of Keys, 0
    int PendingScanCode;                // second half of a scan pair still to hand out, -1 none
    int KeysRead;                       // keys of the list handed out, 0
    bool UsedUpReported;                // OnKeysUsedUp has been called for this list, false
    bool DetectFails;                   // DisplayDetect reports no display, false
    void (*OnKeysUsedUp)();             // called at the first read past the list, none
    void (*OnKeyRead)();                // called before each key of the list is handed out, none
    void (*OnPresent)();                // called at every DisplayPresent, none
    int WakeMs;                         // ms after which the wake asked for would come, -1: none asked
    void (*Wake)();                     // the wake asked for, none
    std::vector<MouseEvent> Mouse;      // the events the KeyMouse codes of Keys stand for, in order, none
    size_t NextMouse;                   // index of the next event of Mouse, 0
};

// ---- State --------------------------------------------------------------

static HeadlessStateRecord Headless = {{}, 0, -1, 0, false, false, nullptr, nullptr, nullptr, -1, nullptr, {}, 0};

// ---- Operations ---------------------------------------------------------

// True unless HeadlessSetDetectFails asked for no display.
bool DisplayDetect() { return !Headless.DetectFails; }

// Marks the screen as open, so that console text reaches the text screen.
void DisplayOpen() { Screens.WindowOpen = 1; }

// There is no title to show the name in; the title is kept as the window would show it.
void DisplaySetDocumentName(const char* name) { KeepTitleName(name); }

void DisplaySetTitleNotes(const char* notes) { KeepTitleNotes(notes); }

// No wait passes time here: the wake is kept until HeadlessRunWake calls it.
void DisplayWakeAfter(int ms, void (*wake)()) {
    Headless.Wake = wake;
    Headless.WakeMs = wake ? ms : -1;
}

// There is nothing to show the screen on; OnPresent sees each screen that would be shown.
void DisplayPresent() {
    if (Headless.OnPresent)
        Headless.OnPresent();
}

// True while keys of the list, or the scan code of one, are still to be handed out.
bool DisplayKeyWaiting() { return Headless.PendingScanCode >= 0 || Headless.NextKey < Headless.Keys.size(); }

// Hands out the next key of the list: a character code, or 0 and then, at the next
// call, the scan code. Past the end of the list every read gives 27 (ESC).
int DisplayReadKey() {
    if (Headless.PendingScanCode >= 0) {
        int scanCode = Headless.PendingScanCode;
        Headless.PendingScanCode = -1;
        return scanCode;
    }
    if (Headless.NextKey >= Headless.Keys.size()) {
        if (!Headless.UsedUpReported) {
            Headless.UsedUpReported = true;
            if (Headless.OnKeysUsedUp)
                Headless.OnKeysUsedUp();
        }
        return KeyEscape;
    }
    if (Headless.OnKeyRead)
        Headless.OnKeyRead();
    int key = Headless.Keys[Headless.NextKey++];
    ++Headless.KeysRead;
    // The mouse event stands in the queue by the time its code is read.
    if (key == KeyMouse && Headless.NextMouse < Headless.Mouse.size())
        QueueMouseEvent(Headless.Mouse[Headless.NextMouse++]);
    if (key >= ScanCodeFactor) {
        Headless.PendingScanCode = key / ScanCodeFactor;
        return 0;
    }
    return key;
}

// A key of the list (or the ESC after it) is always there; input waiting on descriptor
// comes first, so that what a test has written is read before the next key.
bool DisplayWaitForKeyOrInput(int descriptor, int timeoutMs) {
    (void)timeoutMs;
    if (descriptor < 0)
        return true;
    pollfd ready = {descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) <= 0;
}

// The headless screen's mouse events are those its caller gives beside the keys.
void DisplayTakeMouse(bool on) { (void)on; }

// Replaces the key list; reading starts again at its first key.
void HeadlessSetKeys(const std::vector<int>& keys) {
    Headless.Keys = keys;
    Headless.NextKey = 0;
    Headless.PendingScanCode = -1;
    Headless.KeysRead = 0;
    Headless.UsedUpReported = false;
    Headless.NextMouse = 0;
    ClearMouseEvents();
}

void HeadlessSetMouseEvents(const std::vector<MouseEvent>& events) {
    Headless.Mouse = events;
    Headless.NextMouse = 0;
}

int HeadlessKeysRead() { return Headless.KeysRead; }

void HeadlessSetDetectFails(bool fails) { Headless.DetectFails = fails; }

void HeadlessSetOnKeysUsedUp(void (*callback)()) { Headless.OnKeysUsedUp = callback; }

void HeadlessSetOnKeyRead(void (*callback)()) { Headless.OnKeyRead = callback; }

void HeadlessSetOnPresent(void (*callback)()) { Headless.OnPresent = callback; }

const char* HeadlessTitleText() { return WindowTitleText(); }

int HeadlessWakeAskedMs() { return Headless.WakeMs; }

void HeadlessRunWake() {
    void (*wake)() = Headless.Wake;
    Headless.Wake = nullptr;
    Headless.WakeMs = -1;
    if (wake)
        wake();
}
