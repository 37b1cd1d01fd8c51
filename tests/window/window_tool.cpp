// Test helper for the window tests under Xvfb: compares what a window shows
// with a 640x480 PNG pixel for pixel (stretched to a size of no whole factor,
// each pixel against the expected ones nearest to it), saves a capture, compares a window's
// icon with a PNG, and closes a window the way a window manager does
// (WM_DELETE_WINDOW). Rests on Xlib and libpng.
//
//   window_tool compare WINDOW EXPECTED.png [SECONDS [CAPTURE.png]]
//   window_tool capture WINDOW OUT.png
//   window_tool icon WINDOW EXPECTED.png
//   window_tool close WINDOW
//   window_tool watch-maps
//   window_tool press KEYSYM
//
// compare polls the window until it matches or SECONDS (default 10) pass, so
// that the test does not depend on how fast the program draws; exit status 0
// on a match, 1 on a mismatch (with the capture saved when a path is given),
// 2 when the window or the file cannot be read. watch-maps prints a line
// "mapped WINDOW" for every top-level window mapped while it runs and "gone
// WINDOW" when such a window is destroyed, until it is killed.
// icon reads the window's _NET_WM_ICON and ends with status 0 when it holds
// exactly the one picture of the PNG, pixel for pixel with its alpha; 1 when it
// holds anything else (said on standard error), 2 when it cannot be read.
// press presses and releases the key of a keysym (XTEST) as xdotool does; a
// keysym the keymap lacks is first put on a spare key for good. xdotool puts
// it there for the one press and takes it off again, which races the client:
// a key press is read with the keymap of the moment it is read, and by then
// the keysym may be gone again.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

constexpr int ExpectedWidth = 640;   // pixels
constexpr int ExpectedHeight = 480;  // pixels

// An RGB picture, 3 bytes a pixel, rows top down.
struct Picture {
    int Width = 0;              // pixels
    int Height = 0;             // pixels
    std::vector<uint8_t> Rgb;   // Width * Height * 3 bytes
};

static bool XFailed = false;  // set by the X error handler, cleared before each request

// Records an X error instead of ending the program: the window may not be mapped yet.
static int RecordXError(Display*, XErrorEvent*) {
    XFailed = true;
    return 0;
}

// Reads a PNG of any colour type as 8-bit RGB; false when it cannot be read.
static bool ReadPng(const char* path, Picture* picture) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    picture->Width = int(png_get_image_width(png, info));
    picture->Height = int(png_get_image_height(png, info));
    picture->Rgb.assign(size_t(picture->Width) * size_t(picture->Height) * 3, 0);
    std::vector<png_bytep> rows(size_t(picture->Height));
    for (int y = 0; y < picture->Height; y++) rows[size_t(y)] = &picture->Rgb[size_t(y) * size_t(picture->Width) * 3];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Reads a PNG as 0xAARRGGBB words, alpha not premultiplied, rows top down; false when it cannot be read.
static bool ReadPngArgb(const char* path, int* width, int* height, std::vector<uint32_t>* argb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = int(image.width);
    *height = int(image.height);
    argb->resize(size_t(*width) * size_t(*height));
    for (size_t i = 0; i < argb->size(); i++) {
        const uint8_t* p = &rgba[i * 4];
        (*argb)[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

// Writes an RGB PNG; false when it cannot be written.
static bool WritePng(const char* path, const Picture& picture) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.Width), png_uint_32(picture.Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.Height; y++)
        png_write_row(png, &picture.Rgb[size_t(y) * size_t(picture.Width) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Position of the lowest set bit of a colour mask, and the mask's width.
static void MaskShape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    if (!mask) return;
    while (!(mask & 1)) { mask >>= 1; (*shift)++; }
    while (mask & 1) { mask >>= 1; (*bits)++; }
}

// One colour channel of an X pixel as 0..255.
static uint8_t Channel(unsigned long pixel, unsigned long mask) {
    int shift, bits;
    MaskShape(mask, &shift, &bits);
    if (bits == 0) return 0;
    unsigned long value = (pixel & mask) >> shift;
    unsigned long top = (1ul << bits) - 1;
    return uint8_t(value * 255 / top);
}

// Reads what the window shows now; false when it cannot be read (not mapped, gone).
static bool CaptureWindow(Display* display, Window window, Picture* picture) {
    XFailed = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || XFailed) return false;
    if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || XFailed) {
        if (image) XDestroyImage(image);
        return false;
    }
    picture->Width = attributes.width;
    picture->Height = attributes.height;
    picture->Rgb.assign(size_t(picture->Width) * size_t(picture->Height) * 3, 0);
    const Visual* visual = attributes.visual;
    for (int y = 0; y < picture->Height; y++)
        for (int x = 0; x < picture->Width; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &picture->Rgb[(size_t(y) * size_t(picture->Width) + size_t(x)) * 3];
            out[0] = Channel(pixel, visual->red_mask);
            out[1] = Channel(pixel, visual->green_mask);
            out[2] = Channel(pixel, visual->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

// True when a pixel of a stretched picture shows the colour of one of the expected pixels
// around (column, row) of the 640x480 picture: at no whole factor each window pixel shows one of
// its nearest, and which one depends on how the stretch rounds.
static bool NearColour(const Picture& expected, int column, int row, const uint8_t* got) {
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int x = column + dx, y = row + dy;
            if (x < 0 || y < 0 || x >= ExpectedWidth || y >= ExpectedHeight) continue;
            if (std::memcmp(got, &expected.Rgb[(size_t(y) * size_t(ExpectedWidth) + size_t(x)) * 3], 3) == 0) return true;
        }
    return false;
}

// Number of the capture's pixels that differ from the expected 640x480 picture, shown as
// the window shows it: scaled to fill the window's width or height, centred, with black
// bars on the other two sides. At a whole factor every pixel is to be exact; at another,
// each pixel of the picture is to show one of the expected pixels nearest to it.
static long CountDifferences(const Picture& capture, const Picture& expected, std::string* first) {
    int w = capture.Width, h = capture.Height;
    int viewWidth, viewHeight, left = 0, top = 0;
    if (long(w) * ExpectedHeight <= long(h) * ExpectedWidth) {
        // As wide as the picture allows or narrower: bars above and below.
        viewWidth = w;
        viewHeight = int(long(w) * ExpectedHeight / ExpectedWidth);
        top = (h - viewHeight) / 2;
    } else {
        viewHeight = h;
        viewWidth = int(long(h) * ExpectedWidth / ExpectedHeight);
        left = (w - viewWidth) / 2;
    }
    bool whole = viewWidth % ExpectedWidth == 0 && viewHeight == viewWidth / ExpectedWidth * ExpectedHeight;
    static const uint8_t Black[3] = {0, 0, 0};
    long differences = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* got = &capture.Rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            int column = x - left, row = y - top;
            bool inside = column >= 0 && row >= 0 && column < viewWidth && row < viewHeight;
            int sourceColumn = inside ? int(long(column) * ExpectedWidth / viewWidth) : 0;
            int sourceRow = inside ? int(long(row) * ExpectedHeight / viewHeight) : 0;
            const uint8_t* want =
                inside ? &expected.Rgb[(size_t(sourceRow) * size_t(ExpectedWidth) + size_t(sourceColumn)) * 3] : Black;
            if (std::memcmp(got, want, 3) == 0) continue;
            if (inside && !whole && NearColour(expected, sourceColumn, sourceRow, got)) continue;
            if (differences == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "first at (%d, %d): window %d,%d,%d expected %d,%d,%d", x, y,
                              got[0], got[1], got[2], want[0], want[1], want[2]);
                *first = text;
            }
            differences++;
        }
    return differences;
}

// Polls the window until it shows the expected picture or the time is up.
static int Compare(Display* display, Window window, const char* expectedPath, double seconds, const char* savePath) {
    Picture expected;
    if (!ReadPng(expectedPath, &expected) || expected.Width != ExpectedWidth || expected.Height != ExpectedHeight) {
        std::fprintf(stderr, "window_tool: cannot read a 640x480 picture from %s\n", expectedPath);
        return 2;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Picture capture;
    bool captured = false;
    long differences = -2;
    std::string first;
    for (;;) {
        captured = CaptureWindow(display, window, &capture);
        if (captured) {
            differences = CountDifferences(capture, expected, &first);
            if (differences == 0) return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!captured) {
        std::fprintf(stderr, "window_tool: window 0x%lx cannot be captured\n", window);
        return 2;
    }
    std::fprintf(stderr, "window_tool: %ld pixels differ from %s, %s\n", differences, expectedPath, first.c_str());
    if (savePath && !WritePng(savePath, capture)) std::fprintf(stderr, "window_tool: cannot write %s\n", savePath);
    return 1;
}

// Compares the window's _NET_WM_ICON (width, height, then the pixels, for each picture it
// holds; each item a long holding 0xAARRGGBB) with the one picture of the PNG.
static int CompareIcon(Display* display, Window window, const char* expectedPath) {
    int width = 0, height = 0;
    std::vector<uint32_t> expected;
    if (!ReadPngArgb(expectedPath, &width, &height, &expected)) {
        std::fprintf(stderr, "window_tool: cannot read a picture from %s\n", expectedPath);
        return 2;
    }
    Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XFailed = false;
    int got = XGetWindowProperty(display, window, property, 0, 1L << 24, False, AnyPropertyType, &type, &format,
                                 &count, &after, &data);
    XSync(display, False);
    if (got != Success || XFailed) {
        std::fprintf(stderr, "window_tool: cannot read the properties of window 0x%lx\n", window);
        return 2;
    }
    int status = 0;
    if (type == None || !data) {
        std::fprintf(stderr, "window_tool: window 0x%lx has no _NET_WM_ICON\n", window);
        status = 1;
    } else if (type != XA_CARDINAL || format != 32 || after != 0) {
        std::fprintf(stderr, "window_tool: _NET_WM_ICON is not a list of 32-bit cardinals\n");
        status = 1;
    } else {
        // Xlib hands format 32 items out as longs.
        const long* items = reinterpret_cast<const long*>(data);
        unsigned long wanted = 2 + expected.size();
        if (count < 2 || count != wanted || items[0] != width || items[1] != height) {
            std::fprintf(stderr, "window_tool: _NET_WM_ICON holds %lu items, first %ldx%ld; expected one %dx%d picture\n",
                         count, count > 0 ? items[0] : 0L, count > 1 ? items[1] : 0L, width, height);
            status = 1;
        } else {
            long differences = 0;
            for (size_t i = 0; i < expected.size(); i++) {
                uint32_t pixel = uint32_t(items[2 + i]);
                if (pixel == expected[i]) continue;
                if (differences == 0)
                    std::fprintf(stderr, "window_tool: icon pixel (%d, %d) is 0x%08X, expected 0x%08X\n",
                                 int(i % size_t(width)), int(i / size_t(width)), unsigned(pixel), unsigned(expected[i]));
                differences++;
            }
            if (differences) {
                std::fprintf(stderr, "window_tool: %ld icon pixels differ from %s\n", differences, expectedPath);
                status = 1;
            }
        }
    }
    if (data) XFree(data);
    return status;
}

// Asks the window to close as a window manager's close button does.
static int Close(Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XFailed = false;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (XFailed) {
        std::fprintf(stderr, "window_tool: cannot send to window 0x%lx\n", window);
        return 2;
    }
    return 0;
}

// Destroys the window from this connection, as another client of the server may.
static int Destroy(Display* display, Window window) {
    XFailed = false;
    XDestroyWindow(display, window);
    XSync(display, False);
    if (XFailed) {
        std::fprintf(stderr, "window_tool: cannot destroy window 0x%lx\n", window);
        return 2;
    }
    return 0;
}

// Prints every map of a top-level window and the end of each window so reported
// ("gone WINDOW"); runs until killed. Names are not read: a window may be gone
// before its map is read, and on a server of the test's own only the program
// under test maps windows.
static int WatchMaps(Display* display) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::set<Window> reported;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && reported.erase(event.xdestroywindow.window)) {
            std::printf("gone 0x%lx\n", event.xdestroywindow.window);
            std::fflush(stdout);
        }
        if (event.type == MapNotify && event.xmap.event == root) {
            reported.insert(event.xmap.window);
            std::printf("mapped 0x%lx\n", event.xmap.window);
            std::fflush(stdout);
        }
    }
}

// Puts the keysym on the lowest keycode that has none, unless a keycode has it already.
static int Bind(Display* display, const char* name) {
    KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) {
        std::fprintf(stderr, "window_tool: no keysym %s\n", name);
        return 2;
    }
    if (XKeysymToKeycode(display, sym)) return 0;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    int free = 0;
    for (int code = first; code <= last && !free; code++) {
        bool empty = true;
        for (int i = 0; i < perCode; i++) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        if (empty) free = code;
    }
    XFree(map);
    if (!free) {
        std::fprintf(stderr, "window_tool: no free keycode for %s\n", name);
        return 2;
    }
    XFailed = false;
    XChangeKeyboardMapping(display, free, 1, &sym, 1);
    XSync(display, False);
    return XFailed ? 2 : 0;
}

// Presses and releases the key of a keysym, put on a key of its own first when the keymap
// has none; the keymap keeps it.
static int Press(Display* display, const char* name) {
    if (Bind(display, name) != 0) return 2;
    KeySym sym = XStringToKeysym(name);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (!code) {
        std::fprintf(stderr, "window_tool: no key for %s\n", name);
        return 2;
    }
    XFailed = false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return XFailed ? 2 : 0;
}

int main(int argc, char* argv[]) {
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "watch-maps")) {
        std::fprintf(stderr, "usage: window_tool compare WINDOW EXPECTED.png [SECONDS [CAPTURE.png]]\n"
                             "       window_tool capture WINDOW OUT.png\n"
                             "       window_tool icon WINDOW EXPECTED.png\n"
                             "       window_tool close WINDOW\n"
                             "       window_tool destroy WINDOW\n"
                             "       window_tool watch-maps\n"
                             "       window_tool press KEYSYM\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_tool: no X display\n");
        return 2;
    }
    XSetErrorHandler(RecordXError);
    if (std::string(argv[1]) == "watch-maps") return WatchMaps(display);
    if (std::string(argv[1]) == "press") {
        int pressed = Press(display, argv[2]);
        XCloseDisplay(display);
        return pressed;
    }
    Window window = Window(std::strtoul(argv[2], nullptr, 0));
    std::string command = argv[1];
    int status = 2;
    if (command == "compare" && argc >= 4) {
        double seconds = argc >= 5 ? std::atof(argv[4]) : 10.0;
        status = Compare(display, window, argv[3], seconds, argc >= 6 ? argv[5] : nullptr);
    } else if (command == "capture" && argc >= 4) {
        Picture capture;
        if (!CaptureWindow(display, window, &capture))
            std::fprintf(stderr, "window_tool: window 0x%lx cannot be captured\n", window);
        else if (!WritePng(argv[3], capture))
            std::fprintf(stderr, "window_tool: cannot write %s\n", argv[3]);
        else
            status = 0;
    } else if (command == "icon" && argc >= 4) {
        status = CompareIcon(display, window, argv[3]);
    } else if (command == "close") {
        status = Close(display, window);
    } else if (command == "destroy") {
        status = Destroy(display, window);
    } else {
        std::fprintf(stderr, "window_tool: unknown command %s\n", command.c_str());
    }
    XCloseDisplay(display);
    return status;
}
