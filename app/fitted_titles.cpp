// The room of each title and name, in character cells, from the screen's
// layout: the plot window spans the screen's width and nine tenths of its
// height, the X title is centred on the window's width and the range text
// ends at the entry's place, the panel's columns stand a tenth of its width
// apart with the names of neighbouring series on alternate rows. Rests on the
// screen layout and the screen's size.
#include "app/fitted_titles.h"
#include <cstdio>
#include <cstring>
#include "app/screen_layout.h"
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr int PlotTitleCellPixels = 2 * TitleCellPixels;  // the plot title is written at size 2
constexpr int EdgeSeriesSlotLast = 5;                     // the slot beside the first control column

// ---- Operations ---------------------------------------------------------

void FitToRoom(const char* text, int room, char* out, int size) {
    if (room < 1)
        room = 1;
    const int length = int(std::strlen(text));
    if (length <= room && length < size) {
        std::snprintf(out, size_t(size), "%s", text);
        return;
    }
    size_t kept = size_t(room - 1);
    if (kept + 2 > size_t(size))
        kept = size_t(size) - 2;
    std::memcpy(out, text, kept);
    out[kept] = ShortenedMark;
    out[kept + 1] = '\0';
}

int PlotTitleRoom() { return ScreenWidth / PlotTitleCellPixels - 2; }

int XTitleRoom(int rangeChars) {
    const int centre = ScreenWidth / 2;
    if (rangeChars <= 0)
        return ScreenWidth / TitleCellPixels - 2;
    // The range text ends at the entry's place; a cell is kept free between it and the title.
    const int rangeStart = int(float(ScreenWidth) * EntryTextX / 1000.0f) - rangeChars * TitleCellPixels;
    const int half = rangeStart - centre - TitleCellPixels;
    return half <= 0 ? 1 : 2 * half / TitleCellPixels;
}

int YTitleRoom() { return int(float(ScreenHeight) * PlotWindowViewport.Bottom) / TitleCellPixels - 2; }

int SeriesNameRoom(int16_t slot) {
    const int column = int(float(ScreenWidth) * PanelColumnWidth / 1000.0f);
    if (slot <= 0 || slot >= EdgeSeriesSlotLast)
        return column / TitleCellPixels;
    return 2 * column / TitleCellPixels - 1;
}
