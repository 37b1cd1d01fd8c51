// The tests' screen toolkit itself: what a comparison says and keeps, where
// it looks, and the box of the set pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/screen_toolkit.h"

namespace {

// The path named after "the screens: " and before " and ", then the one after it.
std::string ActualPath(const std::string& message) {
    // The search for " and " begins at the end of the marker, so the path runs up to the first "
    // and " after it; a path with that word in it would be cut short.
    const size_t from = message.find("the screens: ") + std::string("the screens: ").size();
    return message.substr(from, message.find(" and ", from) - from);
}

// Searches from the end, so the second path must close the message; the 5 skips the length of "
// and ".
std::string ExpectedPath(const std::string& message) { return message.substr(message.rfind(" and ") + 5); }

// A missing file gives -1 and an empty one 0, so a check for more than 0 refuses both.
long FileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? long(status.st_size) : -1;
}

TEST(ScreenToolkit, DifferencesNameTheCountTheFirstPixelAndKeepBothScreens) {
    BlankScreen();
    const ScreenCopy blank = CopyScreen();
    // Pixels is indexed row first, while the message puts the column first: this one is (30, 7).
    // It is also the first in row order, although the pixel at (5, 200) lies further left.
    Graphics.Pixels[7][30] = 4;
    Graphics.Pixels[200][5] = 9;
    Graphics.Pixels[479][639] = 15;
    const std::string message = ScreenDifferences(blank);
    // A rfind from position 0 can match only at the start, so this checks how the message begins
    // and leaves the paths after it open.
    EXPECT_EQ(message.rfind("3 pixels differ, the first at (30, 7): 4 instead of 0; the screens: ", 0), 0u) << message;
    const std::string actual = ActualPath(message), expected = ExpectedPath(message);
    EXPECT_NE(actual.find("ScreenToolkit.DifferencesNameTheCountTheFirstPixelAndKeepBothScreens"), std::string::npos);
    EXPECT_NE(actual, expected);
    EXPECT_GT(FileSize(actual), 0) << actual;
    EXPECT_GT(FileSize(expected), 0) << expected;
    // The comparison leaves both files on disk, so they are removed here.
    std::remove(actual.c_str());
    std::remove(expected.c_str());
    BlankScreen();
}

TEST(ScreenToolkit, EqualScreensHaveNoDifferences) {
    FillScreen(6);
    EXPECT_EQ(ScreenDifferences(CopyScreen()), "");
    EXPECT_EQ(ScreenDifferences(PlainScreenCopy(6), CopyScreen()), "");
    EXPECT_EQ(CountDifferingPixels(PlainScreenCopy(6), CopyScreen()), 0);
    BlankScreen();
}

TEST(ScreenToolkit, InsideAndOutsideLookOnlyWhereTheySay) {
    const ScreenArea area = {10, 20, 30, 40};
    struct Case {
        int Column, Row;
        bool Inside;  // the pixel lies in area, edges included
    };
    // The corners (10, 20) and (30, 40) belong to the area; four of the outside pixels lie just
    // one step past the left, right, top and bottom edge.
    const Case cases[] = {{10, 20, true}, {30, 40, true}, {20, 30, true}, {9, 20, false},
                          {31, 40, false}, {10, 19, false}, {30, 41, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Column << ", " << c.Row);
        ScreenCopy changed = PlainScreenCopy();
        changed[size_t(c.Row) * ScreenWidth + size_t(c.Column)] = 1;
        // One pixel differs, so exactly one of the two comparisons must report it and the other
        // must stay empty.
        EXPECT_EQ(ScreenDifferencesInside(changed, PlainScreenCopy(), area).empty(), !c.Inside);
        EXPECT_EQ(ScreenDifferencesOutside(changed, PlainScreenCopy(), area).empty(), c.Inside);
        EXPECT_EQ(CountDifferingPixels(changed, PlainScreenCopy()), 1);
    }
}

TEST(ScreenToolkit, CopiesOfTheWrongSizeAreNamedAsSuch) {
    EXPECT_EQ(ScreenDifferences(ScreenCopy(5, 0), PlainScreenCopy()),
              "a screen copy of 5 pixels against one of " + std::to_string(ScreenPixelCount));
}

TEST(ScreenToolkit, BoxOfTheSetPixels) {
    BlankScreen();
    PixelBox box = FindPixelBox();
    // With no pixel set the box is inverted, Left beyond Right, so its edges must not be used as a
    // range before Count is looked at.
    EXPECT_GT(box.Left, box.Right);
    EXPECT_EQ(box.Count, 0);
    // The pixels are (100, 5) and (7, 50): the box takes Left and Bottom from one and Top and
    // Right from the other.
    Graphics.Pixels[5][100] = 3;
    Graphics.Pixels[50][7] = 3;
    box = FindPixelBox();
    EXPECT_EQ(box.Left, 7);
    EXPECT_EQ(box.Top, 5);
    EXPECT_EQ(box.Right, 100);
    EXPECT_EQ(box.Bottom, 50);
    EXPECT_EQ(box.Count, 2);
    EXPECT_EQ(CountSetPixels(), 2);
    // The argument is the colour taken as background: the two pixels of colour 3 drop out and all
    // the others, of colour 0, count as set.
    EXPECT_EQ(FindPixelBox(3).Count, long(ScreenPixelCount) - 2);
    const ScreenCopy two = CopyScreen();
    BlankScreen();
    RestoreScreen(two);
    // Both corners are included, giving three rows of three digits with (100, 5) in the middle.
    EXPECT_EQ(PixelRegion(99, 4, 101, 6), "000\n030\n000\n");
    BlankScreen();
}

}  // namespace
