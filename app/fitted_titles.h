// A table's titles and series names fitted to the room they have on the
// screen, so that none is cut by the screen's edge or drawn over another: a
// text longer than its room keeps its first characters and ends in "~". A
// native file's texts stand as they always have. Rests on the screen layout
// (app/screen_layout.h) and the screen's size.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr char ShortenedMark = '~';        // ends a text shortened to its room
constexpr int TitleCellPixels = 8;         // pixels of a character cell across at text size 1

// ---- Operations ---------------------------------------------------------

// Writes text into out (size bytes), shortened to at most room characters (and to what out holds):
// the first room - 1 and the mark when it is longer.
void FitToRoom(const char* text, int room, char* out, int size);
// Characters the plot title has at text size 2: the screen's width.
int PlotTitleRoom();
// Characters the X axis title has, centred under the plot window, beside a range text of
// rangeChars characters that ends at the entry's place (0: none).
int XTitleRoom(int rangeChars);
// Characters the Y axis title has, up the plot window.
int YTitleRoom();
// Characters the name of the series in slot has in the panel: its own column at the screen's edges
// and beside the control columns, two columns where the names of its neighbours stand on the other row.
int SeriesNameRoom(int16_t slot);
