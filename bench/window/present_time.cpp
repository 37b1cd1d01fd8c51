// Present timer for the viewer's window: how long the display backend takes to
// show a frame that differs from the last over most of the screen, as the grid
// key's frames do, from the call to the present's return (which waits for the
// X server to have taken the frame). The backend chooses its path as for the
// viewer, or takes SDL's renderer named in SDL_RENDER_DRIVER. Rests on the
// graphics device (platform/device.h), the screens and the display backend.
// A benchmark tool, never a test.
//
//   present_time [FRAMES]     prints the median and quartiles over FRAMES (default 301)
#include "platform/device.h"
#include "platform/display.h"
#include "platform/screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr int SettleMilliseconds = 300;  // ms the window is given to be mapped and painted first
constexpr int GridStep = 20;             // pixels between the grid's dotted lines

// ---- Operations ---------------------------------------------------------

// Lines in every colour over the whole screen, the picture both frames share.
static void DrawLines() {
    for (int16_t c = 1; c <= 15; c++) {
        setcolor(c);
        for (int16_t x = 0; x < 640; x += 16) {
            moveto(x, 0);
            lineto(int16_t(639 - x), int16_t(479 - 2 * c));
        }
    }
}

// Toggles a dotted grid over the plot area, as the grid key does.
static void ToggleGrid() {
    for (int y = 20; y < 440; y++)
        for (int x = 60; x < 620; x++)
            if ((y % GridStep == 0 && x % 2 == 0) || (x % GridStep == 0 && y % 2 == 0))
                Graphics.Pixels[y][x] ^= 7;
}

int main(int argc, char* argv[]) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 301;
    if (frames < 1) frames = 1;
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "present_time: no window\n");
        return 2;
    }
    DrawLines();
    DisplayPresent();
    for (int i = 0; i < SettleMilliseconds / 10; i++) {
        DisplayKeyWaiting();
        DisplayPresent();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<double> times;
    for (int i = 0; i < frames; i++) {
        ToggleGrid();
        auto start = std::chrono::steady_clock::now();
        DisplayPresent();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    std::printf("present median %.3f ms over %d frames (quartiles %.3f and %.3f ms)\n", times[n / 2], frames,
                times[n / 4], times[(3 * n) / 4]);
    closegraph();
    return 0;
}
