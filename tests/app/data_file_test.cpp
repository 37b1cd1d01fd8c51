// The data file reader: whole lines, trailing blanks, the header lines, the
// number grammar, the data lines and the generated X.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "platform/far_heap.h"
#include "fuzz/loader_invariants.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The lines ReadTextLine gives for bytes with a buffer of size bytes, until it gives none.
std::vector<std::string> ReadLines(const std::string& bytes, int size) {
    // The vector keeps every line as its own string, because each ReadTextLine call overwrites the
    // same buffer.
    TextFile file;
    EXPECT_TRUE(OpenTextBuffer(&file, bytes.data(), bytes.size()));
    std::vector<std::string> lines;
    // One byte more than the size passed to the reader. The extra byte at index size holds '#' as
    // a guard: with size 100 the reader may touch indexes 0 to 99, and a write to index 100 shows
    // up in the loop below.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    while (char* line = ReadTextLine(buffer.data(), size, &file)) {
        EXPECT_EQ(line, buffer.data());
        EXPECT_EQ(buffer[static_cast<size_t>(size)], '#') << "wrote beyond the buffer";
        // push_back copies up to the terminating NUL, so a line that contained a NUL byte would
        // appear here only as far as that byte.
        lines.push_back(line);
    }
    CloseTextFile(&file);
    return lines;
}

// Point i as X followed by the Y of every series.
std::vector<float> PointAt(int i) {
    // X comes first and the series follow in table order, so a two-series point reads {X, Y0, Y1}.
    // The caller must keep i below DataSet.PointCount.
    std::vector<float> point{DataSet.XValues[i]};
    for (int s = 0; s < DataSet.SeriesCount; ++s)
        point.push_back(DataSet.SeriesTable[s].Values[i]);
    return point;
}

std::vector<std::vector<float>> AllPoints() {
    // With no points the result is an empty vector, and comparing whole vectors checks the point
    // count together with the values.
    std::vector<std::vector<float>> points;
    for (int i = 0; i < DataSet.PointCount; ++i)
        points.push_back(PointAt(i));
    return points;
}

// The value that one Y field text gives, as the first field of a two-series file with generated X.
float ValueOfField(const std::string& field) {
    // Tests call this many times in a row, so the set left by the previous call goes first. The
    // set loaded here stays until the next call or TearDown.
    ReleaseDataSet();
    // The step of 1 makes X generated, so the field under test is the first Y and not an X. A
    // comma inside the field ends it: "1,5" gives the line "1,5,9", where the first series gets 1,
    // the second 5, and 9 is an extra field.
    LoadText(Header("a,b", "1,1") + field + ",9\n");
    return DataSet.SeriesTable[0].Values[0];
}

// Compares the bits, because == treats 0.0f and -0.0f as equal and the range tests below need to
// tell them apart.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(ReadTextLine, ConsumesWholeLinesAndStoresAtMostSizeMinusOne) {
    // Lengths around the limit of a 100-byte buffer: 98 leaves room, 99 fills it exactly with the
    // NUL, and 100 loses its last character. The final "end" shows that the unread rest of the
    // 5000-character line was consumed and not returned as further lines.
    std::string l98(98, 'a'), l99(99, 'b'), l100(100, 'c'), l5000(5000, 'd');
    EXPECT_EQ(ReadLines(l98 + "\n" + l99 + "\n" + l100 + "\n" + l5000 + "\nend", 100),
              (std::vector<std::string>{l98, l99, l100.substr(0, 99), l5000.substr(0, 99), "end"}));
    // The names and data lines' buffer keeps far longer lines whole.
    EXPECT_EQ(ReadLines(l5000 + "\nx\n", DataLineSize),
              (std::vector<std::string>{l5000.substr(0, DataLineSize - 1), "x"}));
}

TEST(ReadTextLine, EmptyLinesFinalLineAndEnd) {
    EXPECT_EQ(ReadLines("\n\nlast", 100), (std::vector<std::string>{"", "", "last"}));
    // A line feed closes its line and does not open another, so no empty line follows "one".
    EXPECT_EQ(ReadLines("one\n", 100), (std::vector<std::string>{"one"}));
    EXPECT_EQ(ReadLines("", 100), (std::vector<std::string>{}));
    // Carriage returns are dropped wherever they stand, not just before a line feed: "b\rc" comes
    // back as "bc".
    EXPECT_EQ(ReadLines("a\r\nb\rc\r\n", 100), (std::vector<std::string>{"a", "bc"}));
    // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
    // c and d are hex digits. The byte ends the input, so "ef" on the next line is never returned.
    EXPECT_EQ(ReadLines("ab\x1a" "cd\nef\n", 100), (std::vector<std::string>{"ab"}));

    // At the end the buffer keeps what it held.
    TextFile file;
    ASSERT_TRUE(OpenTextBuffer(&file, "", 0));
    char buffer[8] = "kept";
    EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, &file), nullptr);
    EXPECT_STREQ(buffer, "kept");
    CloseTextFile(&file);
}

TEST(TrimTrailingBlanks, RemovesTrailingWhiteSpaceButNeverTheFirstCharacter) {
    // Length is the expected return value, the number of characters left after trimming.
    struct Case {
        const char* Text;
        const char* Trimmed;
        int16_t Length;
    };
    // Only the empty string gives length 0. A line made of blanks alone keeps its first one, as "
    // \t" becomes " " with length 1, which lets a caller tell a blank line from an empty one.
    const Case cases[] = {
        {"", "", 0},          {" ", " ", 1},          {"   \t", " ", 1},        {"\t\n", "\t", 1},
        {"1,2 \t\v\f\r\n", "1,2", 3}, {"a b", "a b", 3}, {" x ", " x", 2},     {"x", "x", 1},
    };
    for (const Case& c : cases) {
        char line[32];
        // The trimming works in place, so the literal is copied into a writable array first.
        std::strcpy(line, c.Text);
        EXPECT_EQ(TrimTrailingBlanks(line), c.Length) << '"' << c.Text << '"';
        EXPECT_STREQ(line, c.Trimmed);
    }
}

TEST_F(DataFileTest, PumpExampleFromTheExamples) {
    TextFile file;
    std::string path = SourcePath("examples/pump.dat");
    ASSERT_TRUE(OpenTextFile(&file, path.c_str()));
    LoadDataFile(&file);
    EXPECT_EQ(file.Stream, nullptr) << "the loader closes the file";
    EXPECT_STREQ(DataSet.PlotTitle, "Pump test");
    EXPECT_STREQ(DataSet.XAxisTitle, "Time (s)");
    EXPECT_STREQ(DataSet.YAxisTitle, "Pressure (bar)");
    ASSERT_EQ(DataSet.SeriesCount, 2);
    EXPECT_STREQ(DataSet.SeriesTable[0].Name, "Inlet");
    EXPECT_STREQ(DataSet.SeriesTable[1].Name, "Outlet");
    // The comparison is exact, so the loader must turn a text such as 1.2 into the same float as
    // the compiler makes of 1.2f.
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{
                               {0.0f, 1.2f, 1.0f}, {0.5f, 1.4f, 1.1f}, {1.0f, 1.9f, 0.0f}, {1.5f, 0.0f, 2.0f}}));
    EXPECT_EQ(FarHeapBlocksInUse(), 3) << "two series arrays and the X array";
    // All six table slots carry their colour and visible flag, even though this file fills two;
    // only the Values pointers show which slots are in use.
    const int16_t colours[MaxSeries] = {3, 14, 9, 10, 11, 12};
    for (int s = 0; s < MaxSeries; ++s) {
        EXPECT_EQ(DataSet.SeriesTable[s].Colour, colours[s]);
        EXPECT_EQ(DataSet.SeriesTable[s].Visible, 1);
        EXPECT_EQ(DataSet.SeriesTable[s].Values != nullptr, s < 2);
    }
}

TEST_F(DataFileTest, StepZeroOrMissingMeansEachLineStartsWithItsX) {
    // Each form yields a count of 3 and a step of 0. In "3 ,0.5" and "3;0.5" the character right
    // after the count is not a comma, so the 0.5 is not taken as a step.
    for (const char* countLine : {"3,0", "3", "3 ,0.5", "3,", "3,x", "3;0.5"}) {
        ReleaseDataSet();
        // The second line has only an X, so both Y values are 0. In "7,,8,9" the empty field gives
        // 0 to the first series, 8 goes to the second, and 9 has no series left.
        LoadText(Header("Inlet,Outlet", countLine) + "10,1.5,2.5\n-2\n7,,8,9\n");
        EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{10.0f, 1.5f, 2.5f}, {-2.0f, 0.0f, 0.0f},
                                                                {7.0f, 0.0f, 8.0f}}))
            << countLine;
    }
    // An X field that holds no number gives 0, as a Y field does.
    ReleaseDataSet();
    LoadText(Header("a", "2,0") + "x,1\n,2\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0.0f, 1.0f}, {0.0f, 2.0f}}));
}

TEST_F(DataFileTest, CountLineForms) {
    struct Case {
        const char* CountLine;
        int16_t Points;
        float SecondX;
    };
    // Generated X starts at 0, so XValues[1] equals the step itself. Blanks may precede either
    // number, text after the step is ignored, and "1e" counts as 1 because its exponent has no
    // digits.
    const Case cases[] = {
        {"4,0.5", 4, 0.5f},  {" \t+4,0.5", 4, 0.5f}, {"4, 0.5", 4, 0.5f}, {"4,0.5 and more", 4, 0.5f},
        {"4,2e-1x", 4, 0.2f}, {"4,1e", 4, 1.0f},      {"2,-1", 2, -1.0f}, {"4,0.5,7", 4, 0.5f},
    };
    for (const Case& c : cases) {
        ReleaseDataSet();
        // Five data lines exceed every count in the table, so PointCount shows the count that was
        // parsed and not a shortage of lines.
        LoadText(Header("a", c.CountLine) + "1\n2\n3\n4\n5\n");
        EXPECT_EQ(DataSet.PointCount, c.Points) << c.CountLine;
        EXPECT_EQ(DataSet.XValues[1], c.SecondX) << c.CountLine;
    }
}

TEST_F(DataFileTest, TitlesAreStoredAsReadAndKeepTheirFirst99Characters) {
    std::string t99(99, 't'), t150(150, 'u');
    LoadText(" Plot, with comma \t\n" + t99 + "\n" + t150 + "\na\n1,1\n5\n");
    EXPECT_STREQ(DataSet.PlotTitle, " Plot, with comma \t");
    EXPECT_EQ(DataSet.XAxisTitle, t99) << "a 99-character title is read whole, with no line after it";
    EXPECT_EQ(DataSet.YAxisTitle, t150.substr(0, 99));
    // These values come out right only if each long title used up exactly one line; a leftover
    // piece of the 150-character title would be taken as the names line.
    EXPECT_EQ(DataSet.SeriesCount, 1);
    EXPECT_EQ(DataSet.PointCount, 1);
    EXPECT_EQ(DataSet.SeriesTable[0].Values[0], 5.0f);
}

TEST_F(DataFileTest, NamesLine) {
    struct Case {
        std::string Line;
        std::vector<std::string> Names;
    };
    std::string n200(200, 'n');
    // Every comma starts another name, so a trailing comma adds an empty one and an empty line
    // still means one series. Names beyond the sixth are dropped, and each name keeps its first 79
    // characters.
    const Case cases[] = {
        {"", {""}},
        {"One", {"One"}},
        {"a,b,", {"a", "b", ""}},
        {" a , b ", {" a ", " b "}},
        {"1,2,3,4,5,6", {"1", "2", "3", "4", "5", "6"}},
        {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},
        {"1,2,3,4,5,", {"1", "2", "3", "4", "5", ""}},
        {",,,,,,,,", {"", "", "", "", "", ""}},
        {n200 + ",b", {n200.substr(0, 79), "b"}},
        {"x," + n200, {"x", n200.substr(0, 79)}},
        {std::string(150, ',') + "z", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ReleaseDataSet();
        // Series s should receive s + 1, which shows that cutting or dropping names does not shift
        // the data columns.
        LoadText(Header(c.Line, "1,1") + "1,2,3,4,5,6,7\n");
        // A fatal check, because the loop below indexes the table and follows Values for each
        // expected name.
        ASSERT_EQ(DataSet.SeriesCount, static_cast<int16_t>(c.Names.size())) << c.Line;
        for (size_t s = 0; s < c.Names.size(); ++s) {
            EXPECT_EQ(DataSet.SeriesTable[s].Name, c.Names[s]) << c.Line;
            EXPECT_EQ(DataSet.SeriesTable[s].Values[0], static_cast<float>(s + 1)) << c.Line;
        }
    }
}

TEST_F(DataFileTest, NumberGrammarTakesTheLongestValidPrefix) {
    struct Case {
        const char* Field;
        float Value;
    };
    // An exponent without digits is left out of the number, so "1e+" is 1. Words and hexadecimal
    // forms that strtof would accept give no special value here: "0x1p3" stops after its leading 0
    // instead of becoming 8, and "inf" holds no number at all.
    const Case cases[] = {
        {"1.5", 1.5f},      {"  \t-2", -2.0f},  {"+3", 3.0f},        {"-.5", -0.5f},     {"5.", 5.0f},
        {".25e1", 2.5f},    {"1e3x", 1000.0f},  {"1E+2", 100.0f},    {"25e-1", 2.5f},    {"1.2.3", 1.2f},
        {"1e", 1.0f},       {"1e+", 1.0f},      {"1e-x", 1.0f},      {"7 8", 7.0f},      {"12abc", 12.0f},
        {"--1", 0.0f},      {"+-1", 0.0f},      {"-", 0.0f},         {".", 0.0f},        {"-.e1", 0.0f},
        {"abc", 0.0f},      {"", 0.0f},         {"nan", 0.0f},       {"inf", 0.0f},      {"-infinity", 0.0f},
        {"0x1p3", 0.0f},    {"0x10", 0.0f},     {"1,5", 1.0f},       {"0.1", 0.1f},      {"3.4028235e38", FLT_MAX},
        {"-3.4028235e38", -FLT_MAX},            {"1e-45", 1e-45f},   {"1.4e-45", 1e-45f},
        {"1e-40", 1e-40f},  {"000000000000000000000000000000000000000000000012.5", 12.5f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameFloat(ValueOfField(c.Field), c.Value)) << '"' << c.Field << "\" gave " << ValueOfField(c.Field);
    // The mantissa alone is 1e-56, far below the float range, and the exponent brings it back:
    // 1e-56 times 1e62 is 1e6. The range may therefore be judged only on the combined value.
    EXPECT_EQ(ValueOfField("0." + std::string(55, '0') + "1e62"), 1e6f);
    // The opposite case: sixty nines are about 1e60, too large for a float until e-30 is applied.
    EXPECT_EQ(ValueOfField(std::string(60, '9') + "e-30"), 1e30f);
}

TEST_F(DataFileTest, NumbersAreRoundedOnceToTheNearestFloat) {
    // Just above the midpoint of 1 and the next float: the nearest float is the upper one,
    // although the nearest double is the midpoint itself, which would round down to 1.
    EXPECT_EQ(ValueOfField("1.0000000596046447753906250000001"), std::nextafter(1.0f, 2.0f));
    // The same midpoint, 1 + 2^-24, approached from just below, so the nearest float is 1.
    EXPECT_EQ(ValueOfField("1.0000000596046447753906249999999"), 1.0f);
    // Exactly the midpoint: ties go to the even neighbour.
    EXPECT_EQ(ValueOfField("1.000000059604644775390625"), 1.0f);
    // This is 1 + 3 * 2^-24, halfway between 1 + 2^-23 and 1 + 2^-22. The even neighbour is now
    // the upper one, so a parser that always rounded ties down would pass the line above and fail
    // here.
    EXPECT_EQ(ValueOfField("1.000000178813934326171875"), 1.0000002384185791015625f);
    // A long mantissa.
    EXPECT_EQ(ValueOfField("3." + std::string(3000, '3')), 3.33333333f);
}

TEST_F(DataFileTest, MagnitudesBeyondTheFloatRange) {
    struct Case {
        const char* Field;
        float Value;
    };
    // Rounding to a float overflows from about 3.40282357e38 upwards, so 3.4028236e38 gives 0 and
    // not the largest float. The eleven-digit exponents do not fit in 32 bits and must still count
    // as huge, with the right sign.
    const Case cases[] = {
        // Too large for a float: stored as 0.
        {"1e39", 0.0f}, {"-1e39", 0.0f}, {"3.4028236e38", 0.0f}, {"1e99999999999", 0.0f},
        {"340282357000000000000000000000000000000", 0.0f},
        // Too small: the zero it rounds to, with its sign.
        {"1e-46", 0.0f}, {"-1e-46", -0.0f}, {"7e-46", 0.0f}, {"1e-400", 0.0f}, {"-1e-99999999999", -0.0f},
        {"0e999999", 0.0f}, {"-0", -0.0f},
    };
    for (const Case& c : cases) {
        float value = ValueOfField(c.Field);
        // A bitwise comparison, since the expected -0.0f would otherwise match a plain zero.
        EXPECT_TRUE(SameFloat(value, c.Value)) << '"' << c.Field << "\" gave " << value;
    }
    // The nearest float above the largest midpoint rounds to the largest float, not beyond.
    EXPECT_EQ(ValueOfField("3.40282356e38"), FLT_MAX);
    // Just below the smallest positive float's half: 0; just above: that float.
    EXPECT_EQ(ValueOfField("7.0065e-46"), 1e-45f);
    // A too-large X is 0 too.
    ReleaseDataSet();
    LoadText(Header("a", "2,0") + "1e39,1\n-1e39,2\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0.0f, 1.0f}, {0.0f, 2.0f}}));
}

TEST_F(DataFileTest, DataLines) {
    // Empty lines are skipped and do not advance X; a line of blanks is a point of zeros;
    // missing fields give 0 and extra ones are ignored; the count stops the reading.
    LoadText(Header("a,b,c", "6,2") +
             "1,2,3\n\n\n   \n4\n5,6,7,8,9\n,,\n\t\n" + "10,11,12\n99,99,99\n");
    // X moves by 2 for each stored point: "1,2,3" is at 0, the two empty lines take no step, and
    // the line of blanks is at 2. The line holding a tab is the sixth point, at 10, so "10,11,12"
    // is never read.
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 1, 2, 3},
                                                            {2, 0, 0, 0},
                                                            {4, 4, 0, 0},
                                                            {6, 5, 6, 7},
                                                            {8, 0, 0, 0},
                                                            {10, 0, 0, 0}}));
}

TEST_F(DataFileTest, FewerLinesThanTheCountShrinkThePointCount) {
    // Four lines are present, one of them empty, and the last has no line feed but still counts:
    // three points out of 100 declared.
    LoadText(Header("a", "100,1") + "1\n\n2\n3");
    EXPECT_EQ(DataSet.PointCount, 3);
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 1}, {1, 2}, {2, 3}}));
    // One series array and the X array; reducing the count does not change the number of blocks.
    EXPECT_EQ(FarHeapBlocksInUse(), 2);
}

TEST_F(DataFileTest, LongDataLinesStayOnePoint) {
    // Seven numbers of fifteen characters: 111 characters on one line, one point.
    std::string field = "1.2345678901234";
    std::string line = field;
    for (int i = 0; i < 6; ++i)
        line += "," + field;
    // X is generated, so six of the seven numbers go to the series and the last is ignored. At 111
    // characters the line would not fit in a buffer of the titles' size.
    LoadText(Header("1,2,3,4,5,6", "2,1") + line + "\n" + "7\n");
    ASSERT_EQ(DataSet.PointCount, 2);
    float v = 1.2345678901234f;
    EXPECT_EQ(PointAt(0), (std::vector<float>{0, v, v, v, v, v, v})) << "all six series read";
    EXPECT_EQ(PointAt(1), (std::vector<float>{1, 7, 0, 0, 0, 0, 0}));

    // A line longer than the buffer is one point of its first characters, never two.
    ReleaseDataSet();
    // The 6 lies behind twice the buffer size in blanks, so it is cut off and the second series
    // gets 0. If the rest of the line were read as a new line, an extra point would appear before
    // {1, 8, 9}.
    std::string huge = "5," + std::string(DataLineSize * 2, ' ') + "6";
    LoadText(Header("a,b", "2,1") + huge + "\n8,9\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 5, 0}, {1, 8, 9}}));
}

TEST_F(DataFileTest, LineEndsAndEndMark) {
    std::string lineFeeds = Header("a,b", "3,1") + "1,2\n3,4\n5,6\n";
    std::string dos = "Title\r\nX title\r\nY title\r\na,b\r\n3,1\r\n1,2\r\n3,4\r\n5,6\r\n";
    // Carriage returns stand inside a title, before a name, inside a data line and at the very
    // end, where no line feed follows.
    std::string loneCr = "Ti\rtle\nX title\nY title\na,\rb\n3,1\n1,2\r\n3,\r4\n5,6\r";
    LoadText(lineFeeds);
    // The line-feed version serves as the reference for the other two, so the three texts must
    // describe the same data.
    auto expected = AllPoints();
    for (const std::string& text : {dos, loneCr}) {
        ReleaseDataSet();
        LoadText(text);
        EXPECT_EQ(AllPoints(), expected);
        EXPECT_STREQ(DataSet.PlotTitle, "Title");
        EXPECT_STREQ(DataSet.SeriesTable[1].Name, "b");
    }
    // A Ctrl-Z byte ends the file, mid-line too.
    ReleaseDataSet();
    // The literal is split because 4 is a hex digit and would join the escape. The unfinished line
    // still makes a point with X 1, Y 3 and a missing second value, and the declared count of 3
    // falls to 2.
    LoadText(Header("a,b", "3,1") + "1,2\n3,\x1a" "4\n5,6\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 1, 2}, {1, 3, 0}}));
}

TEST_F(DataFileTest, GeneratedXIsRepeatedFloatAddition) {
    std::string text = Header("a", "1000,0.1");
    for (int i = 0; i < 1000; ++i)
        text += "1\n";
    LoadText(text);
    // Repeats the sum in single precision. Multiplying i by the step, or adding in double, would
    // differ in the last bits, and the comparison below is exact.
    float x = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(DataSet.XValues[i], x) << i;
        x += 0.1f;
    }
    EXPECT_NE(DataSet.XValues[999], 99.9f) << "the sum drifts as single-precision additions do";

    // The smallest step: whole multiples of the smallest float.
    ReleaseDataSet();
    // The step is tiny but not zero, so X is still generated; a test against a small tolerance
    // would wrongly switch to reading X from the lines.
    LoadText(Header("a", "3,1e-45") + "1\n2\n3\n");
    EXPECT_EQ(DataSet.XValues[2], 2 * 1e-45f);
}

TEST_F(DataFileTest, GeneratedXBeyondTheFloatRangeStaysAtTheLargestFloat) {
    // The sums are 0, 3e38 and then 6e38, which exceeds the range and becomes FLT_MAX. The fourth
    // X stays there instead of turning infinite.
    LoadText(Header("a", "4,3e38") + "1\n2\n3\n4\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 1}, {3e38f, 2}, {FLT_MAX, 3}, {FLT_MAX, 4}}));
    ReleaseDataSet();
    // The same limit on the negative side: -2e38 twice is -4e38, held at -FLT_MAX.
    LoadText(Header("a", "3,-2e38") + "1\n2\n3\n");
    EXPECT_EQ(DataSet.XValues[2], -FLT_MAX);
    // A step too large for a float is 0: each line then starts with its X.
    ReleaseDataSet();
    LoadText(Header("a", "2,1e39") + "5,1\n6,2\n");
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{5, 1}, {6, 2}}));
}

TEST_F(DataFileTest, NulBytesEndTheTextOfTheirLine) {
    // The length of 9 is given because a plain literal would end at the NUL, and the literal is
    // split so that the 2 does not join the octal escape. The 2 after the NUL is lost, but the
    // next line is read as usual.
    LoadText(Header("a,b", "2,1") + std::string("1,\0" "2\n3,4\n", 9));
    EXPECT_EQ(AllPoints(), (std::vector<std::vector<float>>{{0, 1, 0}, {1, 3, 4}}));
}

TEST_F(DataFileTest, ArraysHoldTheDeclaredCountAndAreReleasedLastSeriesFirst) {
    // Declares the largest count but supplies one line, so the used count and the allocated size
    // differ.
    LoadText(Header("a,b,c", "16000,1") + "1,2,3\n");
    EXPECT_EQ(DataSet.PointCount, 1);
    EXPECT_EQ(FarHeapBlocksInUse(), 4);
    // Room for the declared count: the last entry of every array can be written.
    for (int s = 0; s < 3; ++s)
        DataSet.SeriesTable[s].Values[MaxPoints - 1] = 1.0f;
    DataSet.XValues[MaxPoints - 1] = 1.0f;
    ReleaseDataSet();
    EXPECT_EQ(FarHeapBlocksInUse(), 0);
    // The pointers and the count are reset along with the memory, which is what makes a repeated
    // release harmless.
    EXPECT_EQ(DataSet.XValues, nullptr);
    EXPECT_EQ(DataSet.PointCount, 0);
    for (int s = 0; s < MaxSeries; ++s)
        EXPECT_EQ(DataSet.SeriesTable[s].Values, nullptr);
    ReleaseDataSet();  // a second release finds nothing to free
    EXPECT_EQ(FarHeapBlocksInUse(), 0);
}

TEST_F(DataFileTest, LoadingComputesTheFullScale) {
    // X runs from 0 to 9, and the full scale adds a tenth of that width above, giving 9.9, while
    // the lower bound stays at 0. Y runs from 2 to 4, and a tenth of its width goes on both sides:
    // 1.8 and 4.2.
    LoadText(Header("a", "10,1") + "2\n2.5\n3\n3.5\n4\n3\n2.2\n2.8\n3.3\n3.9\n");
    EXPECT_EQ(ViewRange.FullXMin, 0.0f);
    EXPECT_EQ(ViewRange.ViewXMin, 0.0f);
    EXPECT_EQ(ViewRange.FullXMax, 9.9f);
    EXPECT_EQ(ViewRange.ViewXMax, 9.9f);
    EXPECT_EQ(ViewRange.FullYMin, 1.8f);
    EXPECT_EQ(ViewRange.FullYMax, 4.2f);
}

TEST_F(DataFileTest, ShippedExamplesLoad) {
    struct Case {
        const char* Path;
        int16_t Series;
        int16_t Points;
        float LastX;
    };
    const Case cases[] = {
        {"examples/pump.dat", 2, 4, 1.5f},
        {"examples/six_series.dat", 6, 73, 360.0f},
        {"examples/explicit_x.dat", 3, 12, 30.0f},
    };
    for (const Case& c : cases) {
        ReleaseDataSet();
        TextFile file;
        ASSERT_TRUE(OpenTextFile(&file, SourcePath(c.Path).c_str())) << c.Path;
        LoadDataFile(&file);
        EXPECT_EQ(DataSet.SeriesCount, c.Series) << c.Path;
        EXPECT_EQ(DataSet.PointCount, c.Points) << c.Path;
        // The last X depends on every step or X field before it, so one value checks the whole
        // column's alignment.
        EXPECT_EQ(DataSet.XValues[DataSet.PointCount - 1], c.LastX) << c.Path;
    }
}

TEST_F(DataFileTest, WorstCaseScriptWritesSixSeriesOf16000Points) {
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/data_file_test_worst_case.dat";
    // The single quotes keep paths with spaces as single arguments for the shell.
    std::string command = "sh '" + SourcePath("examples/make_worst_case.sh") + "' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TextFile file;
    ASSERT_TRUE(OpenTextFile(&file, path.c_str()));
    LoadDataFile(&file);
    EXPECT_EQ(DataSet.SeriesCount, 6);
    EXPECT_EQ(DataSet.PointCount, MaxPoints);
    // Six series arrays and the X array.
    EXPECT_EQ(FarHeapBlocksInUse(), 7);
    // A null result means that no check failed; it covers the whole set, where the lines above
    // look at counts alone.
    EXPECT_EQ(CheckLoadedDataSet(), nullptr);
    std::remove(path.c_str());
}
