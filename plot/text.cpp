// Text in the current window's text space (0 to 1000 across, 0 to 1000 up,
// whatever its world scale) and the plot and axis titles at their five fixed
// places around the plot area. Rests on the graphics layer (graph/graph.h)
// and the device's justification and text output (platform/device.h).
#include "plot/plot.h"

#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

// Extent of the text space on both axes.
constexpr float TextSpaceExtent = 1000.0f;

// ---- Records ------------------------------------------------------------

// Place, justification and direction of one title kind.
struct TitlePlace {
    float X, Y;         // text space
    int16_t HJust;      // 0 left, 1 centre, 2 right
    int16_t VJust;      // 0 bottom, 1 centre, 2 top
    int16_t Direction;  // 0 horizontal, 1 vertical
};

// ---- State --------------------------------------------------------------

// Title kinds 0 to 4: horizontal axis title below, vertical axis title at the
// left, plot title, horizontal axis title above, vertical axis title at the right.
static const TitlePlace TitlePlaces[5] = {
    {500, 20, CENTER_TEXT, BOTTOM_TEXT, HORIZ_DIR},
    {35, 500, CENTER_TEXT, CENTER_TEXT, VERT_DIR},
    {500, 980, CENTER_TEXT, TOP_TEXT, HORIZ_DIR},
    {500, 900, CENTER_TEXT, BOTTOM_TEXT, HORIZ_DIR},
    {960, 500, CENTER_TEXT, CENTER_TEXT, VERT_DIR},
};

// ---- Operations ---------------------------------------------------------

// Writes text at (x, y) of the text space with the given justification; the
// window's mapping is in force again afterwards and the justification is left / centre.
void DrawTextAt(float x, float y, const char* text, int16_t hjust, int16_t vjust) {
    SetMapping(0, 0, TextSpaceExtent, TextSpaceExtent);
    settextjustify(hjust, vjust);
    MoveToWorld(x, y);
    outtext(text);
    LoadWindowMapping();
    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// Writes a title at the place of titleKind 0 to 4 in its direction; any other
// kind draws nothing. Font, direction and size end as they began.
void DrawWindowText(const char* text, int16_t titleKind) {
    int16_t font = 0, direction = 0, size = 0;
    GetTextSize(&font, &direction, &size);
    const int16_t titleDirection = (titleKind == 1 || titleKind == 4) ? VERT_DIR : HORIZ_DIR;
    SetTextSize(font, titleDirection, size);
    if (titleKind >= 0 && titleKind <= 4) {
        const TitlePlace& place = TitlePlaces[titleKind];
        DrawTextAt(place.X, place.Y, text, place.HJust, place.VJust);
    }
    SetTextSize(font, direction, size);
}

// Writes the horizontal axis title below the plot area, or above it when opposite is non-zero.
void DrawHorizontalAxisTitle(const char* text, int16_t opposite) {
    DrawWindowText(text, opposite != 0 ? 3 : 0);
}

// Writes the vertical axis title at the left of the plot area, or at its right when opposite is non-zero.
void DrawVerticalAxisTitle(const char* text, int16_t opposite) {
    DrawWindowText(text, opposite != 0 ? 4 : 1);
}

// Writes the plot title hanging from the top of the window.
void DrawPlotTitle(const char* text) {
    DrawWindowText(text, 2);
}
