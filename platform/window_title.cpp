// The window's title made from the data file's name and the viewer's notes.
// NOTE: without notes the title is the one the window has always had:
// "curview - NAME", or "curview" before a name is known.
// Rests on the reading of text bytes as characters (platform/font.h).
#include "platform/window_title.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include "platform/font.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* ProgramName = "curview";

// ---- State --------------------------------------------------------------

WindowTitleRecord WindowTitle = {"", "", "curview"};

// ---- Operations ---------------------------------------------------------

// Writes the UTF-8 encoding of code point c to out (room for 4 bytes assumed); its length.
static int EncodeUtf8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Copies text into out as UTF-8 characters, control characters left out, as much as size holds.
static void CopyShownCharacters(const char* text, char* out, size_t size) {
    size_t used = 0;
    int position = 0;
    while (text[position] && used + 4 < size) {
        uint32_t c = NextTextCharacter(text, &position);
        if (c >= 0x20 && c != 0x7F)
            used += size_t(EncodeUtf8(c, out + used));
    }
    out[used] = 0;
}

// Makes the title from the name and the notes.
static void MakeTitle() {
    if (WindowTitle.Name[0] && WindowTitle.Notes[0])
        std::snprintf(WindowTitle.Text, sizeof WindowTitle.Text, "%s - %s (%s)", ProgramName, WindowTitle.Name,
                      WindowTitle.Notes);
    else if (WindowTitle.Name[0])
        std::snprintf(WindowTitle.Text, sizeof WindowTitle.Text, "%s - %s", ProgramName, WindowTitle.Name);
    else if (WindowTitle.Notes[0])
        std::snprintf(WindowTitle.Text, sizeof WindowTitle.Text, "%s (%s)", ProgramName, WindowTitle.Notes);
    else
        std::snprintf(WindowTitle.Text, sizeof WindowTitle.Text, "%s", ProgramName);
}

void KeepTitleName(const char* name) {
    const char* base = std::strrchr(name, '/');
    base = base && base[1] ? base + 1 : name;
    CopyShownCharacters(base, WindowTitle.Name, sizeof WindowTitle.Name);
    MakeTitle();
}

void KeepTitleNotes(const char* notes) {
    CopyShownCharacters(notes, WindowTitle.Notes, sizeof WindowTitle.Notes);
    MakeTitle();
}

const char* WindowTitleText() { return WindowTitle.Text; }
