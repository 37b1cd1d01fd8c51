// The window's title: "curview - NAME", or "curview - NAME (NOTES)" while the
// viewer has notes to show, made once for both display backends, so that the
// headless screen holds the text the window shows. Rests on the reading of
// text bytes as characters (platform/font.h).
#pragma once

// ---- Constants ----------------------------------------------------------

constexpr int TitleNameBytes = 256;    // bytes of the name kept, UTF-8, terminating zero included
constexpr int TitleNotesBytes = 1024;  // bytes of the notes kept, UTF-8, terminating zero included

// ---- Records ------------------------------------------------------------

struct WindowTitleRecord {
    char Name[TitleNameBytes];    // last path component of the data file's name, UTF-8, empty
    char Notes[TitleNotesBytes];  // the notes shown in brackets after it, UTF-8, empty: none
    char Text[TitleNameBytes + TitleNotesBytes + 16];  // the title made of the two, "curview"
};

// ---- State --------------------------------------------------------------

extern WindowTitleRecord WindowTitle;

// ---- Operations ---------------------------------------------------------

// Keeps the last path component of name for the title, bytes that are not UTF-8 read as the PC's
// code page 437 characters, control characters left out; the title is made again.
void KeepTitleName(const char* name);
// Keeps the notes shown after the name (UTF-8, control characters left out; empty: none); the
// title is made again.
void KeepTitleNotes(const char* notes);
// The title now: "curview", "curview - NAME" or "curview - NAME (NOTES)".
const char* WindowTitleText();
