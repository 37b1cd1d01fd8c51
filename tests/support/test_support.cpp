// Helpers shared by the tests: pixel regions of the graphics screen as text.
#include "tests/support/test_support.h"
#include "platform/screen.h"

// The absolute pixels left..right, top..bottom, one hex digit a pixel, one line a row.
std::string PixelRegion(int left, int top, int right, int bottom) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            text += digits[Graphics.Pixels[y][x] & 15];
        text += '\n';
    }
    return text;
}

long CountSetPixels() {
    long count = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            count += Graphics.Pixels[y][x] != 0;
    return count;
}

std::string SourcePath(const std::string& relative) { return std::string(CURVIEW_SOURCE_DIR) + "/" + relative; }
