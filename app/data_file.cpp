// The data file and the data set: the reader that turns the text file into
// the DataSet (three titles, the series names, the count line, one point per
// line), answering a file it refuses with its status and message, and the
// loader that writes that message and ends; the number grammar its values are
// read with, the report of a file that cannot be opened or read, and the
// release of the data arrays. Rests on the count line's grammar
// (input/native_text.h), the input's result (input/input.h), the platform's
// text file, far heap, console and process ending, and on the full scale of
// the view range.
#include "app/app.h"
#include "app/row_number_axis.h"
#include "app/table_axes.h"
#include "app/time_axis.h"
#include "input/native_text.h"
#include "input/number_grammar.h"
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include "platform/console.h"
#include "platform/far_heap.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr int16_t SeriesColours[MaxSeries] = {3, 14, 9, 10, 11, 12};  // device colour of each slot
constexpr int ExponentCeiling = 100000;  // an exponent is held up to this in magnitude

// ---- State --------------------------------------------------------------

DataSetRecord DataSet = {
    "", "", "",
    {{"", nullptr, 3, 1}, {"", nullptr, 14, 1}, {"", nullptr, 9, 1},
     {"", nullptr, 10, 1}, {"", nullptr, 11, 1}, {"", nullptr, 12, 1}},
    0, 0, nullptr};

static char LineBuffer[DataLineSize];  // the names line, the count line and each data line

// ---- Operations ---------------------------------------------------------

// True for the white space of the C locale: space, tab, line feed, vertical tab, form feed, carriage return.
static bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when the number whose mantissa runs from mantissa to its exponent, exponent, is at
// least 1 in magnitude: the power of ten of its first non-zero digit plus exponent is not negative.
static bool IsAtLeastOne(const char* mantissa, int exponent) {
    int power = -1;  // power of ten of the first non-zero digit, counted before the exponent
    const char* p = mantissa;
    while (*p == '0')
        ++p;
    if (IsDigit(*p)) {
        for (; IsDigit(*p); ++p)
            ++power;
    } else if (*p == '.') {
        for (++p; *p == '0'; ++p)
            --power;
    }
    return power + exponent >= 0;
}

// Reads the longest prefix of text that is a number: optional white space, an
// optional sign, digits with at most one decimal point and at least one digit,
// and an exponent (e or E, optional sign, at least one digit) when one is complete.
// The prefix is converted once, rounded to the nearest float; a magnitude too
// large for a float gives 0, one too small gives a zero of the number's sign.
NumberScan ReadNumber(const char* text) {
    const char* p = text;
    while (IsWhiteSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const char* mantissa = p;
    while (IsDigit(*p))
        ++p;
    bool anyDigit = p != mantissa;
    if (*p == '.') {
        const char* fraction = ++p;
        while (IsDigit(*p))
            ++p;
        anyDigit = anyDigit || p != fraction;
    }
    if (!anyDigit)
        return NumberScan{0.0f, text};
    const char* end = p;
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q)
                if (exponent < ExponentCeiling)
                    exponent = exponent * 10 + (*q - '0');
            if (negativeExponent)
                exponent = -exponent;
            end = q;
        }
    }
    float value = 0.0f;
    std::from_chars_result result = std::from_chars(mantissa, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large for a float: stored as 0. Too small: the zero it rounds to.
        // NOTE: 0 and not the largest float, as the files' values have always been read.
        value = IsAtLeastOne(mantissa, exponent) || !negative ? 0.0f : -0.0f;
        return NumberScan{value, end};
    }
    if (result.ec != std::errc())
        return NumberScan{0.0f, text};
    return NumberScan{negative ? -value : value, end};
}

// ReadNumberBefore, inlined where the loader reads each value. The prefix is read by one
// conversion up to end when it starts with a digit or a point and a digit, as every value of
// a data file does; the conversion then stops where the grammar ends the prefix and gives what
// ReadNumber gives. Any other start, and a magnitude beyond the float range, is read by
// ReadNumber itself.
static inline NumberScan ReadValueBefore(const char* text, const char* end) {
    const char* p = text;
    while (IsWhiteSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1])))
        return ReadNumber(text);
    float value = 0.0f;
    std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return ReadNumber(text);
    return NumberScan{negative ? -value : value, result.ptr};
}

NumberScan ReadNumberBefore(const char* text, const char* end) { return ReadValueBefore(text, end); }

// The whole line is consumed, whatever its length: what does not fit is skipped.
// At the end of the file the buffer is left unchanged.
char* ReadTextLine(char* buffer, int size, TextFile* file) {
    return ReadTextLineBytes(file, buffer, size) < 0 ? nullptr : buffer;
}

int16_t TrimTrailingBlanks(char* line) {
    size_t length = std::strlen(line);
    while (length > 1 && IsWhiteSpace(line[length - 1]))
        --length;
    line[length] = '\0';
    return static_cast<int16_t>(length);
}

void ReleaseDataSetArrays() {
    for (int16_t s = MaxSeries - 1; s >= 0; --s) {
        FarFree(DataSet.SeriesTable[s].Values);
        DataSet.SeriesTable[s].Values = nullptr;
    }
    FarFree(DataSet.XValues);
    DataSet.XValues = nullptr;
    DataSet.PointCount = 0;
}

void ReleaseDataSet() {
    ReleaseDataSetArrays();
    ShowDataSetPoints();
}

// Fails the load: closes the file, releases what was allocated; the status code with its message.
static InputResult FailLoad(TextFile* file, const char* message, int code) {
    CloseTextFile(file);
    ReleaseDataSet();
    return InputFailure(code, message, false);
}

void ReportOpenFailure(const char* path) {
    InputResult failure = OpenFailure(path);
    WriteInputMessage(&failure);
    EndProcess(CannotOpenStatus);
}

// NOTE: a read error is reported as a file that cannot be opened, never taken for the end of the data.
static bool LoadFailed(TextFile* file, InputResult* result) {
    if (!file->Failed)
        return false;
    CloseTextFile(file);
    ReleaseDataSet();
    *result = OpenFailure(file->Path ? file->Path : "");
    return true;
}

void ClearDataSet() {
    ReleaseDataSet();
    AxesChoice.TableShown = 0;
    ClearTimeAxis();
    ClearRowNumberAxis();
    DataSet.PlotTitle[0] = DataSet.XAxisTitle[0] = DataSet.YAxisTitle[0] = '\0';
    for (int16_t s = 0; s < MaxSeries; ++s) {
        DataSet.SeriesTable[s].Name[0] = '\0';
        DataSet.SeriesTable[s].Colour = SeriesColours[s];
        DataSet.SeriesTable[s].Visible = 1;
    }
    DataSet.SeriesCount = 0;
    DataSet.PointCount = 0;
}

// Stores the text of length characters as the name of slot, cut to its first NameSize - 1.
static void StoreSeriesName(int16_t slot, const char* text, size_t length) {
    if (length > NameSize - 1)
        length = NameSize - 1;
    std::memcpy(DataSet.SeriesTable[slot].Name, text, length);
    DataSet.SeriesTable[slot].Name[length] = '\0';
}

// Names line: names cut at commas from the left, at most six; the text after the last comma used is one more.
static void ReadSeriesNames(const char* line) {
    int16_t count = 0;
    const char* rest = line;
    while (count < MaxSeries) {
        const char* comma = std::strchr(rest, ',');
        if (!comma)
            break;
        StoreSeriesName(count++, rest, static_cast<size_t>(comma - rest));
        rest = comma + 1;
    }
    if (count < MaxSeries)
        StoreSeriesName(count++, rest, std::strlen(rest));
    DataSet.SeriesCount = count;
}

// The X after previous for a generated X: their sum rounded to a float.
// A sum beyond the float range stays at the largest float of the step's sign.
static float NextGeneratedX(float previous, float step) {
    float x = previous + step;
    if (std::isinf(x))
        x = std::copysign(FLT_MAX, step);
    return x;
}

// The first comma at or after text, or null when the line has none.
static const char* FindComma(const char* text) {
    while (*text != ',' && *text != '\0')
        ++text;
    return *text == ',' ? text : nullptr;
}

// Splits the Y fields of one point, a line ending at lineEnd, at commas and stores field k for
// series k; missing fields give 0.
static void StoreYValues(const char* fields, const char* lineEnd, int16_t index) {
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        float value = 0.0f;
        if (fields) {
            NumberScan number = ReadValueBefore(fields, lineEnd);
            value = number.Value;
            const char* comma = FindComma(number.End);
            fields = comma ? comma + 1 : nullptr;
        }
        DataSet.SeriesTable[s].Values[index] = value;
    }
}

// The titles, the names line and the count line; a missing line reads as an empty line.
static CountLine ReadHeaderLines(TextFile* file) {
    char* line = LineBuffer;
    if (!ReadTextLine(DataSet.PlotTitle, TitleSize, file))
        DataSet.PlotTitle[0] = '\0';
    if (!ReadTextLine(DataSet.XAxisTitle, TitleSize, file))
        DataSet.XAxisTitle[0] = '\0';
    if (!ReadTextLine(DataSet.YAxisTitle, TitleSize, file))
        DataSet.YAxisTitle[0] = '\0';
    if (!ReadTextLine(line, DataLineSize, file))
        line[0] = '\0';
    ReadSeriesNames(line);
    if (!ReadTextLine(line, DataLineSize, file))
        line[0] = '\0';
    return ReadCountLine(line);
}

// The arrays of count points: the series in slot order, then X; false when one cannot be had.
static bool AllocatePoints(long count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        DataSet.SeriesTable[s].Values = static_cast<float*>(FarAlloc(bytes));
        if (!DataSet.SeriesTable[s].Values)
            return false;
    }
    DataSet.XValues = static_cast<float*>(FarAlloc(bytes));
    return DataSet.XValues != nullptr;
}

// Reads up to count points, one a line that is not empty; the points stored.
static int16_t ReadPoints(TextFile* file, CountLine counted) {
    char* line = LineBuffer;
    const long count = counted.Count;
    const float step = counted.Step;
    int16_t stored = 0;
    float x = 0.0f;
    while (stored < count && ReadTextLine(line, DataLineSize, file)) {
        // An empty line is no point, and the generated X does not advance.
        const int16_t length = TrimTrailingBlanks(line);
        if (length == 0)
            continue;
        const char* lineEnd = line + length;
        const char* fields = line;
        if (step != 0.0f) {
            if (stored > 0)
                x = NextGeneratedX(x, step);
        } else {
            NumberScan number = ReadValueBefore(line, lineEnd);
            x = number.Value;
            const char* comma = FindComma(number.End);
            fields = comma ? comma + 1 : nullptr;
        }
        DataSet.XValues[stored] = x;
        StoreYValues(fields, lineEnd, stored);
        ++stored;
    }
    return stored;
}

// Fails with 4 for an impossible count or no point, 3 without memory, 2 when the file cannot be read.
InputResult ReadDataFile(TextFile* file) {
    ClearDataSet();
    InputResult result;
    const CountLine counted = ReadHeaderLines(file);
    if (LoadFailed(file, &result))
        return result;
    if (counted.Count < 0)
        return FailLoad(file, "Number of data points is negative\n", BadPointCountStatus);
    if (counted.Count == 0)
        return FailLoad(file, "Number of data points is 0\n", BadPointCountStatus);
    if (counted.Count > MaxPoints)
        return FailLoad(file, "Number of data points is greater than 16000\n", BadPointCountStatus);
    if (!AllocatePoints(counted.Count))
        return FailLoad(file, "Out of memory\n", NoMemoryForDataStatus);
    const int16_t stored = ReadPoints(file, counted);
    if (LoadFailed(file, &result))
        return result;
    if (stored == 0)
        return FailLoad(file, "Number of data points is 0\n", BadPointCountStatus);
    DataSet.PointCount = stored;
    CloseTextFile(file);
    ComputeFullScale();
    return result;
}

// Ends the process with the status and message of a load that fails.
void LoadDataFile(TextFile* file) {
    InputResult result = ReadDataFile(file);
    if (result.Status == 0)
        return;
    WriteInputMessage(&result);
    EndProcess(result.Status);
}
