// Window probe: opens the screen through initgraph, draws known pictures in
// graphics and text mode and reads keys, for the window test under Xvfb.
// Built twice from this file: window_probe shows the screen in the SDL2
// window and prints the key codes it reads; window_probe_headless
// (PROBE_HEADLESS) draws the same screens on the headless screen and writes
// each one as a PNG into the directory given as its argument, to compare with
// captures of the window. Rests on the device (platform/device.h), the
// console (platform/console.h), the display backend linked in and, in the
// headless twin, the PNG encoder (output/png_encoder.h).
#include "platform/console.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/screen.h"
#ifdef PROBE_HEADLESS
#include "output/png_encoder.h"
#include "platform/headless.h"
#endif

#include <cstdio>
#include <string>

static std::string OutputDirectory;  // where the headless twin writes its PNGs, none

// Marks a screen the test compares: the window probe names it on standard
// output, the headless twin writes it as NAME.png.
static void Checkpoint(const char* name) {
#ifdef PROBE_HEADLESS
    static uint8_t shown[ScreenHeight][ScreenWidth];
    RenderShownScreen(shown);
    std::string path = OutputDirectory + "/" + name + ".png";
    if (!WriteIndexedPng(path.c_str(), shown)) {
        std::fprintf(stderr, "window_probe: cannot write %s\n", path.c_str());
        EndProcess(1);
    }
#endif
    std::printf("checkpoint %s\n", name);
    std::fflush(stdout);
}

// Reads keys until ESC and prints every code read, ESC included, on one line.
static void ReadUntilEscape(const char* label) {
    std::string line = std::string("keys ") + label + ":";
    for (;;) {
        int key = ReadKey();
        line += " " + std::to_string(key);
        if (key == 27) break;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Enters graphics mode; the probe ends when it cannot.
static void EnterGraphics() {
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int16_t result = graphresult();
    if (result != grOk) {
        std::printf("graphics error: %s\n", grapherrormsg(result));
        std::fflush(stdout);
        EndProcess(3);
    }
}

// Lines in every colour, a clipped viewport, texts in several colours, sizes and both directions.
static void DrawFirstPicture() {
    for (int16_t c = 1; c <= 15; c++) {
        setcolor(c);
        moveto(10, int16_t(10 + 8 * c));
        lineto(300, int16_t(10 + 8 * c));
        lineto(int16_t(320 + 20 * c), 470);
    }
    setcolor(15);
    moveto(0, 0);
    lineto(639, 479);
    setviewport(400, 40, 600, 200, 1);
    setcolor(14);
    moveto(-300, -50);
    lineto(500, 300);
    moveto(0, 0);
    linerel(199, 0);
    linerel(0, 160);
    linerel(-199, 0);
    linerel(0, -160);
    setviewport(0, 0, 639, 479, 1);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    moveto(20, 200);
    outtext("Window probe: lines, text, colours");
    setcolor(12);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    moveto(20, 220);
    outtext("Size 2 caf\xC3\xA9");
    setcolor(10);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    moveto(360, 300);
    outtext("Upwards");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setcolor(9);
    moveto(320, 250);
    outtext("centred");
}

// A second picture after graphics mode is entered again.
static void DrawSecondPicture() {
    setcolor(11);
    for (int16_t x = 0; x < 640; x += 32) {
        moveto(x, 0);
        lineto(int16_t(639 - x), 479);
    }
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    setcolor(13);
    moveto(40, 40);
    outtext("Again");
}

int main(int argc, char* argv[]) {
#ifdef PROBE_HEADLESS
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_probe_headless OUTPUT_DIRECTORY\n");
        return 2;
    }
    OutputDirectory = argv[1];
    HeadlessSetKeys({});
#else
    (void)argc;
    (void)argv;
#endif
    ClearTextScreen();
    DisplaySetDocumentName("tests/window/probe.dat");
    EnterGraphics();
    DrawFirstPicture();
    Checkpoint("first");
    ReadUntilEscape("first");

    closegraph();
    WriteText("Text screen of the window probe.\n");
    WriteText("Light grey on black, 80 x 25 characters: caf\xC3\xA9 \x82t\x82.\n\n");
    WriteText("Hit <ESC> to go on.\n");
    Checkpoint("text");
    ReadUntilEscape("text");

    EnterGraphics();
    DrawSecondPicture();
    Checkpoint("second");
    ReadUntilEscape("second");
    // Once the window is closed every further read gives ESC.
    std::string after = "after:";
    for (int i = 0; i < 3; i++) after += " " + std::to_string(ReadKey());
    std::printf("%s\n", after.c_str());
    closegraph();
    EnterGraphics();
    closegraph();
    std::printf("done\n");
    return 0;
}
