// Lines along an axis or a diagonal, the strokes of every symbol: each sets
// exactly the pixels one step apart from end to end, from either end, at every
// length and in all eight directions, inside the clip and across its edges.
#include "tests/platform/device_fixture.h"

#include "platform/screen.h"
#include "tests/support/screen_toolkit.h"

#include <cstring>
#include <vector>

namespace {

class StraightLineTest : public DeviceTest {};

TEST_F(StraightLineTest, AxisAndDiagonalLinesSetEveryStepBetweenTheirEnds) {
    const int directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const int16_t left = 100, top = 80, right = 300, bottom = 260;  // the viewport, absolute pixels
    ScreenCopy expected = PlainScreenCopy();
    for (const auto& direction : directions) {
        for (int length = 0; length <= 40; ++length) {
            // Starts well inside, and on the edge so that part of the line is clipped.
            const int starts[2][2] = {{90, 70}, {0, 0}};
            for (const auto& start : starts) {
                std::fill(expected.begin(), expected.end(), 0);
                for (int i = 0; i <= length; ++i) {
                    const int x = left + start[0] + i * direction[0], y = top + start[1] + i * direction[1];
                    if (x >= left && x <= right && y >= top && y <= bottom)
                        expected[size_t(y) * ScreenWidth + size_t(x)] = 13;
                }
                const int16_t x0 = int16_t(start[0]), y0 = int16_t(start[1]);
                const int16_t x1 = int16_t(x0 + length * direction[0]), y1 = int16_t(y0 + length * direction[1]);
                for (int reversed = 0; reversed < 2; ++reversed) {
                    BlankScreen();
                    setviewport(left, top, right, bottom, 1);
                    setcolor(13);
                    moveto(reversed ? x1 : x0, reversed ? y1 : y0);
                    lineto(reversed ? x0 : x1, reversed ? y0 : y1);
                    ASSERT_EQ(ScreenDifferences(expected), "")
                        << "(" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ")" << (reversed ? " reversed" : "");
                }
            }
        }
    }
}

}  // namespace
