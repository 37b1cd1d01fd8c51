// The input loaded on a thread of its own while this one shows how far it
// has come, once the load has taken longer than a moment: the window opens
// at once with "reading 42 %" in its title, and takes ESC alone (the program
// ends); curview-render writes one line on standard error, kept in place,
// when that is a terminal. A load that ends within the moment shows nothing.
// Rests on the input source and its progress record (input/input_source.h,
// input/read_progress.h), the title's notes, the display and the command line.
#pragma once
#include <string>
#include "input/input.h"

// ---- Records ------------------------------------------------------------

// When and how the progress is shown; tests drive it step by step.
struct LoadProgressSettings {
    int OpenAfterMs = 500;  // how long a load runs before its progress shows, ms, 500
    int TickMs = 100;       // the longest wait between two looks at the progress, ms, 100
    void (*PieceRead)() = nullptr;  // tests: called on the reading thread after each step it counts, null
    bool (*Wait)(int descriptor, int timeoutMs) = nullptr;  // tests: the window's wait for a key or the
                                                            // reading's word; null: the display's
    void (*Shown)() = nullptr;  // tests: called on this thread each time the progress was shown, null
};

// ---- State --------------------------------------------------------------

extern LoadProgressSettings LoadProgress;

// ---- Operations ---------------------------------------------------------

// Loads the input request names, as LoadInput does, on a thread of its own; shows its progress in
// the window's title (the viewer) or on a terminal's standard error (curview-render) once it has run
// OpenAfterMs; ESC or the window closed meanwhile ends the process at once with status 0.
InputResult LoadInputShowingProgress(const InputRequest& request);
// The note the title shows for progress: "reading 42 %"; never 100 % before the load is done.
std::string ReadingNoteText(const ReadProgress& progress);
