// The title's notes: kept here, joined with "; " and given to the display
// whenever they change; the passing note's end comes from a wake of the
// window's wait, so that it goes while no key is pressed. Rests on the
// display (platform/display.h, platform/window_title.h) and the steady clock.
#include "app/title_notes.h"

#include <chrono>
#include "platform/display.h"
#include "platform/window_title.h"

// ---- State --------------------------------------------------------------

TitleNotesRecord TitleNotes;

// ---- Operations ---------------------------------------------------------

// The time now in ms, from the clock given or the steady clock.
static uint64_t NowMs() {
    if (TitleNotes.Clock)
        return TitleNotes.Clock();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// True while the passing note has time left.
static bool PassingNoteStands() { return !TitleNotes.Passing.empty() && NowMs() < TitleNotes.PassingEndsMs; }

// Gives the display the notes when they differ from those it shows.
static void ShowNotes() {
    std::string notes = TitleNotesText();
    if (notes == TitleNotes.Shown)
        return;
    TitleNotes.Shown = notes;
    DisplaySetTitleNotes(notes.c_str());
}

void SetLastingNote(const char* key, const std::string& text) {
    std::vector<LastingNote>& lasting = TitleNotes.Lasting;
    size_t k = 0;
    while (k < lasting.size() && lasting[k].Key != key)
        ++k;
    if (text.empty()) {
        if (k < lasting.size())
            lasting.erase(lasting.begin() + long(k));
    } else if (k < lasting.size()) {
        lasting[k].Text = text;
    } else {
        lasting.push_back(LastingNote{key, text});
    }
    ShowNotes();
}

void ShowPassingNote(const std::string& text) {
    TitleNotes.Passing = text;
    TitleNotes.PassingEndsMs = NowMs() + PassingNoteMs;
    DisplayWakeAfter(PassingNoteMs, TakeOffPassingNote);
    ShowNotes();
}

void TakeOffPassingNote() {
    if (TitleNotes.Passing.empty())
        return;
    if (PassingNoteStands()) {
        DisplayWakeAfter(int(TitleNotes.PassingEndsMs - NowMs()), TakeOffPassingNote);
        return;
    }
    TitleNotes.Passing.clear();
    TitleNotes.PassingEndsMs = 0;
    ShowNotes();
}

void ClearTitleNotes() {
    TitleNotes.Lasting.clear();
    TitleNotes.Passing.clear();
    TitleNotes.PassingEndsMs = 0;
    DisplayWakeAfter(0, nullptr);
    ShowNotes();
}

std::string TitleNotesText() {
    std::string notes;
    for (const LastingNote& note : TitleNotes.Lasting)
        notes += (notes.empty() ? "" : "; ") + note.Text;
    if (PassingNoteStands())
        notes += (notes.empty() ? "" : "; ") + TitleNotes.Passing;
    return notes;
}

std::string TitleText() {
    ShowNotes();
    return WindowTitleText();
}

void SetTitleNotesClock(uint64_t (*clock)()) { TitleNotes.Clock = clock; }
