// The plain C++ limit of a whole curview-render run, as its own small program:
// reads a data file of the native format (line split and std::from_chars),
// draws each series as a polyline with a plain Bresenham into a 640x480 byte
// buffer (with --symbols also a symbol outline at every point and the grid, the
// picture of F7 F8), writes it with curview-render's own PNG encoder and
// replaces the target with its own replacement (temporary file, fsync, rename,
// directory fsync). Rests on output/ (output/output.h) and the POSIX file calls;
// none of the viewer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "output/output.h"

// ---- Constants ----------------------------------------------------------

constexpr int Width = 640;               // pixels of the buffer and the PNG
constexpr int Height = 480;
constexpr int SeriesMax = 6;             // series a native file holds
constexpr int HeaderLines = 4;           // three titles and the names line, before the count line
// The plot area of curview's plot window on the 640x480 screen, absolute pixels.
constexpr int AreaLeft = 96, AreaTop = 43, AreaRight = 607, AreaBottom = 388;
constexpr int SymbolSize = 8;            // pixels, curview's symbol size for that plot area
constexpr int GridLines = 8;             // grid divisions along each axis
constexpr uint8_t GridColour = 7;        // light grey
constexpr uint8_t SeriesColours[SeriesMax] = {3, 14, 9, 10, 11, 12};

// Symbol outlines: a move from the point, then lines; symbol-size units, Y up.
struct Outline {
    int Steps;          // steps used, 4 to 11
    float X[11], Y[11]; // symbol-size units
};
const Outline Outlines[SeriesMax] = {
    {5, {-0.5f, 0, 1, 0, -1}, {-0.5f, 1, 0, -1, 0}},
    {4, {-0.5f, 0.5f, 0.5f, -1}, {-0.5f, 1, -1, 0}},
    {5, {0, -0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f, -0.5f, -0.5f}},
    {5, {-0.5f, 1, -0.5f, -0.5f, 1}, {-0.5f, 1, -0.5f, 0.5f, -1}},
    {5, {0, 0, 0, -0.5f, 1}, {-0.5f, 1, -0.5f, 0, 0}},
    {11, {0, 0, 0, -0.5f, 1, -0.5f, -0.5f, 1, -0.5f, 0.5f, -1}, {-0.5f, 1, -0.5f, 0, 0, 0, 0.5f, -1, 0.5f, 0.5f, -1}},
};

// ---- Records ------------------------------------------------------------

// The numbers of the file: X and up to six series of Y.
struct LimitData {
    int SeriesCount;                  // series named on the names line, 0
    std::vector<float> X;             // world units, empty
    std::vector<float> Y[SeriesMax];  // world units, empty
};

// ---- State --------------------------------------------------------------

static uint8_t Buffer[Height][Width];

// ---- Operations ---------------------------------------------------------

// Ends with a message on standard error and status 1.
[[noreturn]] static void Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "render_limit: %s %s\n", what, detail);
    std::exit(1);
}

// Reads the whole file into text with one read of its size.
static std::string ReadWholeFile(const char* path) {
    int descriptor = open(path, O_RDONLY);
    struct stat info;
    if (descriptor < 0 || fstat(descriptor, &info) != 0)
        Fail("cannot open", path);
    std::string text(size_t(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t got = read(descriptor, text.data() + done, text.size() - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    text.resize(done);
    close(descriptor);
    return text;
}

// Parses the native format: titles, names, "count,step", then one line of values per point.
static LimitData Parse(const std::string& text) {
    LimitData data{0, {}, {}};
    const char* p = text.data();
    const char* end = p + text.size();
    auto nextLine = [&](const char** lineEnd) {
        const char* start = p;
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        *lineEnd = feed ? feed : end;
        p = feed ? feed + 1 : end;
        return start;
    };
    const char* lineEnd;
    for (int i = 0; i < HeaderLines; ++i) {
        const char* line = nextLine(&lineEnd);
        if (i == HeaderLines - 1)
            data.SeriesCount = std::min<int>(SeriesMax, 1 + int(std::count(line, lineEnd, ',')));
    }
    const char* countLine = nextLine(&lineEnd);
    long count = 0;
    float step = 0.0f;
    auto [afterCount, countError] = std::from_chars(countLine, lineEnd, count);
    if (countError != std::errc() || count <= 0 || afterCount >= lineEnd || *afterCount != ',')
        Fail("no count line", "");
    std::from_chars(afterCount + 1, lineEnd, step);
    data.X.reserve(size_t(count));
    for (int s = 0; s < data.SeriesCount; ++s)
        data.Y[s].reserve(size_t(count));
    float x = 0.0f;
    for (long i = 0; i < count && p < end; ++i) {
        const char* field = nextLine(&lineEnd);
        data.X.push_back(x);
        x += step;
        for (int s = 0; s < data.SeriesCount; ++s) {
            float value = 0.0f;
            auto [after, error] = std::from_chars(field, lineEnd, value);
            (void)error;
            data.Y[s].push_back(value);
            field = after < lineEnd ? after + 1 : lineEnd;
        }
    }
    return data;
}

// Sets one pixel when it lies in the plot area.
static inline void Pixel(int x, int y, uint8_t colour) {
    if (x >= AreaLeft && x <= AreaRight && y >= AreaTop && y <= AreaBottom)
        Buffer[y][x] = colour;
}

// A plain Bresenham line, every pixel clipped at the plot area.
static void Line(int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Pixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Draws every series over the full range of the data; with symbols also the outlines and the grid.
static void Draw(const LimitData& data, bool symbols) {
    float xLow = data.X.front(), xHigh = data.X.back();
    float yLow = INFINITY, yHigh = -INFINITY;
    for (int s = 0; s < data.SeriesCount; ++s)
        for (float y : data.Y[s]) {
            yLow = std::min(yLow, y);
            yHigh = std::max(yHigh, y);
        }
    if (!(xHigh > xLow))
        xHigh = xLow + 1;
    if (!(yHigh > yLow))
        yHigh = yLow + 1;
    const float scaleX = (AreaRight - AreaLeft) / (xHigh - xLow);
    const float scaleY = (AreaBottom - AreaTop) / (yHigh - yLow);
    auto mapX = [&](float x) { return AreaLeft + int(std::lround((x - xLow) * scaleX)); };
    auto mapY = [&](float y) { return AreaBottom - int(std::lround((y - yLow) * scaleY)); };
    if (symbols)
        for (int k = 0; k <= GridLines; ++k) {
            int gx = AreaLeft + (AreaRight - AreaLeft) * k / GridLines;
            int gy = AreaTop + (AreaBottom - AreaTop) * k / GridLines;
            Line(gx, AreaTop, gx, AreaBottom, GridColour);
            Line(AreaLeft, gy, AreaRight, gy, GridColour);
        }
    const size_t n = data.X.size();
    for (int s = 0; s < data.SeriesCount; ++s) {
        const uint8_t colour = SeriesColours[s];
        int x0 = mapX(data.X[0]), y0 = mapY(data.Y[s][0]);
        for (size_t i = 1; i < n; ++i) {
            int x1 = mapX(data.X[i]), y1 = mapY(data.Y[s][i]);
            Line(x0, y0, x1, y1, colour);
            x0 = x1;
            y0 = y1;
        }
        if (!symbols)
            continue;
        const Outline& figure = Outlines[s];
        for (size_t i = 0; i < n; ++i) {
            int x = mapX(data.X[i]) + int(SymbolSize * figure.X[0]);
            int y = mapY(data.Y[s][i]) - int(SymbolSize * figure.Y[0]);
            for (int k = 1; k < figure.Steps; ++k) {
                int nx = x + int(SymbolSize * figure.X[k]), ny = y - int(SymbolSize * figure.Y[k]);
                Line(x, y, nx, ny, colour);
                x = nx;
                y = ny;
            }
        }
    }
}

// Writes the buffer as the 16-colour PNG into the prepared replacement of the target and
// renames it over the target.
static void WritePng(ReplacementFile& target) {
    std::string problem;
    FILE* stream = OpenReplacementStream(target, &problem);
    if (stream == nullptr || !FinishReplacement(target, stream, WriteIndexedPngStream(stream, Buffer), &problem))
        Fail("cannot write", target.Path.c_str());
}

int main(int argc, char* argv[]) {
    const char* input = nullptr;
    const char* output = nullptr;
    bool symbols = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--symbols") == 0)
            symbols = true;
        else
            input = argv[i];
    }
    if (!input || !output) {
        std::fprintf(stderr, "Usage: render_limit DATAFILE [--symbols] -o OUT.png\n");
        return 1;
    }
    ReplacementFile target;
    std::string problem;
    if (!PrepareReplacement(output, &target, &problem))
        Fail("cannot write", output);
    LimitData data = Parse(ReadWholeFile(input));
    if (data.X.empty())
        Fail("no points in", input);
    Draw(data, symbols);
    WritePng(target);
    return 0;
}
