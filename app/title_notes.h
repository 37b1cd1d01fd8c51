// The notes the viewer shows in the window's title after the data file's name,
// "curview - NAME (NOTE; NOTE)": lasting notes, which stay until they are set
// again or taken off (what a table's reading said: "2 gaps"), and one passing
// note, which stands for a few seconds ("saved rainfall-1.png"). Adding a note
// is one call. Without notes the title is the one it has always been. Rests on
// the display's title and its wake (platform/display.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr int PassingNoteMs = 3000;  // how long a passing note stands, ms

// ---- Records ------------------------------------------------------------

// One lasting note: the key it is set and taken off by, and its text.
struct LastingNote {
    std::string Key;   // who set it ("table", "reading"), empty
    std::string Text;  // what the title shows, empty
};

struct TitleNotesRecord {
    std::vector<LastingNote> Lasting;  // in the order they were first set, none
    std::string Passing;               // the passing note, empty: none
    uint64_t PassingEndsMs = 0;        // the clock's time at which it goes, ms, 0
    uint64_t (*Clock)() = nullptr;     // ms of a steady clock; null: the system's steady clock
    std::string Shown;                 // the notes last given to the display, empty
};

// ---- State --------------------------------------------------------------

extern TitleNotesRecord TitleNotes;

// ---- Operations ---------------------------------------------------------

// Sets the lasting note under key to text, in its place if the key has one; an empty text takes it off.
void SetLastingNote(const char* key, const std::string& text);
// Shows text as the passing note for PassingNoteMs, in place of any passing note before it.
void ShowPassingNote(const std::string& text);
// Takes the passing note off once its time has passed (the window's wake calls it); asks for
// another wake when it has not.
void TakeOffPassingNote();
// Takes every note off; the title is the name alone again.
void ClearTitleNotes();
// The notes as the title shows them, lasting ones first, then the passing one: "2 gaps; saved a-1.png".
std::string TitleNotesText();
// The window's whole title now: "curview - NAME (NOTE; NOTE)", or "curview - NAME" without notes.
std::string TitleText();
// Reads the time from clock (ms) instead of the steady clock; null goes back to the steady clock.
void SetTitleNotesClock(uint64_t (*clock)());
