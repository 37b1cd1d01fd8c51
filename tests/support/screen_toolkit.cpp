// The tests' tools for the whole graphics screen.
#include "tests/support/screen_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "output/png_encoder.h"
#include "platform/device.h"
#include "platform/headless.h"

namespace {

// ---- State --------------------------------------------------------------

int WrittenComparisons = 0;  // differing comparisons written as PNGs by this process, 0

// ---- Operations ---------------------------------------------------------

// Whether a pixel is compared: everywhere, or inside or outside an area.
enum class Compared { Everywhere, Inside, Outside };

// The edges belong to the area, so an area with Left equal to Right is one column wide.
bool IsCompared(Compared where, const ScreenArea& area, int column, int row) {
    if (where == Compared::Everywhere)
        return true;
    const bool inside = column >= area.Left && column <= area.Right && row >= area.Top && row <= area.Bottom;
    // One comparison serves both remaining cases: a pixel within the area gives true == true for
    // Inside and true == false for Outside, and a pixel beyond it the reverse.
    return inside == (where == Compared::Inside);
}

// A name for the PNGs of this test's next differing comparison, beside its temporary files.
std::string ComparisonPathStem() {
    // Stands in when no test is running, since current_test_info() is then null.
    std::string name = "screen";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would read as directories:
    // "Sizes/Box.Fits/0" becomes "Sizes_Box.Fits_0". The cast is needed because isalnum is
    // undefined for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
            c = '_';
    // The counter goes up with each call, so a second differing comparison in the same test does
    // not overwrite the first one's PNGs.
    return ::testing::TempDir() + "curview_" + name + "_" + std::to_string(++WrittenComparisons);
}

// Writes a copy as an indexed PNG; the path, or a note that it could not be written.
std::string WriteCopy(const ScreenCopy& copy, const std::string& path) {
    // The PNG writer takes rows of ScreenWidth, so the flat copy is moved into such an array. The
    // copy must hold ScreenPixelCount bytes, which Differences checks before it calls here.
    uint8_t(*pixels)[ScreenWidth] = new uint8_t[ScreenHeight][ScreenWidth];
    std::memcpy(pixels, copy.data(), ScreenPixelCount);
    const bool written = WriteIndexedPng(path.c_str(), pixels);
    delete[] pixels;
    return written ? path : path + " (not written)";
}

// Shared by the public comparisons; an empty result means no compared pixel differs, and files are
// written only when one does.
std::string Differences(const ScreenCopy& actual, const ScreenCopy& expected, Compared where, const ScreenArea& area) {
    // Must come first, because PixelOf does not check its index. Copies of a wrong size are
    // reported without PNGs.
    if (actual.size() != ScreenPixelCount || expected.size() != ScreenPixelCount)
        return "a screen copy of " + std::to_string(actual.size()) + " pixels against one of " +
               std::to_string(expected.size());
    long count = 0;
    std::string first;
    for (int row = 0; row < ScreenHeight; ++row)
        for (int column = 0; column < ScreenWidth; ++column) {
            const uint8_t got = PixelOf(actual, column, row), wanted = PixelOf(expected, column, row);
            if (got == wanted || !IsCompared(where, area, column, row))
                continue;
            // Tests the count before raising it, so only the first difference in row order is
            // kept.
            if (count++ == 0)
                first = "(" + std::to_string(column) + ", " + std::to_string(row) + "): " + std::to_string(got) +
                        " instead of " + std::to_string(wanted);
        }
    if (count == 0)
        return "";
    // Taken once for both files, so that the actual and expected PNGs carry the same number.
    const std::string stem = ComparisonPathStem();
    return std::to_string(count) + " pixels differ, the first at " + first + "; the screens: " +
           WriteCopy(actual, stem + "_actual.png") + " and " + WriteCopy(expected, stem + "_expected.png");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
    return out << "{" << box.Left << ", " << box.Top << ", " << box.Right << ", " << box.Bottom << ", " << box.Count
               << "}";
}

ScreenArea RandomScreenArea(std::mt19937& random) {
    std::uniform_int_distribution<int> xs(0, ScreenWidth - 1), ys(0, ScreenHeight - 1);
    // The order of the draws is part of the result: changing it gives other areas for the same
    // seed.
    int l = xs(random), r = xs(random), t = ys(random), b = ys(random);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return ScreenArea{l, t, r, b};
}

ScreenCopy CopyScreen() {
    const uint8_t* first = &Graphics.Pixels[0][0];
    return ScreenCopy(first, first + ScreenPixelCount);
}

ScreenCopy CopyShownScreen() {
    uint8_t(*pixels)[ScreenWidth] = new uint8_t[ScreenHeight][ScreenWidth];
    RenderShownScreen(pixels);
    ScreenCopy copy(&pixels[0][0], &pixels[0][0] + ScreenPixelCount);
    delete[] pixels;
    return copy;
}

ScreenCopy PlainScreenCopy(uint8_t colour) { return ScreenCopy(ScreenPixelCount, colour); }

void RestoreScreen(const ScreenCopy& copy) {
    // A shorter copy leaves the remaining pixels as they are, and a longer one is cut at the
    // screen's end.
    std::memcpy(Graphics.Pixels, copy.data(), std::min(copy.size(), ScreenPixelCount));
}

void BlankScreen() { FillScreen(0); }

void FillScreen(uint8_t colour) { std::memset(Graphics.Pixels, colour, sizeof Graphics.Pixels); }

// Rows lie one after another, so column 5 of row 2 is at 2 * ScreenWidth + 5. The caller keeps
// both within the screen.
uint8_t PixelOf(const ScreenCopy& copy, int column, int row) { return copy[size_t(row) * ScreenWidth + size_t(column)]; }

PixelBox FindPixelBox(uint8_t background) {
    // Starts inside out, so the first pixel found sets all four edges: a lone pixel at column 5,
    // row 7 gives {5, 7, 5, 7, 1}.
    PixelBox box;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (Graphics.Pixels[y][x] != background) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
                ++box.Count;
            }
    return box;
}

long CountSetPixels() { return FindPixelBox(0).Count; }

std::string PixelRegion(int left, int top, int right, int bottom) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int y = top; y <= bottom; ++y) {
        // Only the low four bits are shown, so 18 appears as 2.
        for (int x = left; x <= right; ++x)
            text += digits[Graphics.Pixels[y][x] & 15];
        text += '\n';
    }
    return text;
}

long CountDifferingPixels(const ScreenCopy& a, const ScreenCopy& b) {
    long count = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    // Pixels that only the longer copy has count as differing: sizes 10 and 7 add 3.
    return count + long(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

std::string ScreenDifferences(const ScreenCopy& expected) { return ScreenDifferences(CopyScreen(), expected); }

std::string ScreenDifferences(const ScreenCopy& actual, const ScreenCopy& expected) {
    // The area is ignored for Everywhere.
    return Differences(actual, expected, Compared::Everywhere, ScreenArea{});
}

DrawnScreen CopyDrawnScreen() { return DrawnScreen{CopyScreen(), getx(), gety()}; }

std::string DrawnScreenDifferences(const DrawnScreen& expected) {
    std::string differences = ScreenDifferences(expected.Screen);
    const int16_t x = getx(), y = gety();
    if (x != expected.X || y != expected.Y) {
        // The separator appears only when the screens differ too.
        differences += (differences.empty() ? "" : "; ") + std::string("position ") + std::to_string(x) + ", " +
                       std::to_string(y) + ", expected " + std::to_string(expected.X) + ", " +
                       std::to_string(expected.Y);
    }
    return differences;
}

std::string ScreenDifferencesOutside(const ScreenCopy& actual, const ScreenCopy& expected, const ScreenArea& area) {
    // Only the count and the first pixel are limited to the outside; the PNGs still show the whole
    // screens.
    return Differences(actual, expected, Compared::Outside, area);
}

std::string ScreenDifferencesInside(const ScreenCopy& actual, const ScreenCopy& expected, const ScreenArea& area) {
    return Differences(actual, expected, Compared::Inside, area);
}
