// Frame timer for the viewer's window under an X server: how long after its
// start a program's window first shows a given picture, and how long after a
// key press its window shows a new frame. Keys are sent as xdotool sends them
// (the XTEST extension); frames are seen by capturing the window into shared
// memory (XShmGetImage) as often as the server answers. Such a capture costs
// the server a copy of 1.2 MB and no transfer, so it holds up the window's own
// drawing by little and a figure is exact to about a tenth of a millisecond; a
// server without shared memory is read with XGetImage, about ten times slower.
// The time of a press is taken before the key goes to the server.
// Rests on Xlib, its MIT-SHM and XTEST extensions and libpng. A benchmark
// tool, never a test.
//
//   frame_time first EXPECTED.png TITLE_PREFIX PROGRAM [ARGUMENT...]
//       starts the program and prints the milliseconds until a window whose
//       name begins with TITLE_PREFIX shows EXPECTED.png (640x480, at factor 1)
//   frame_time keys WINDOW KEYSYM COUNT
//       presses the key COUNT times, each once the window has shown the frame
//       of the last one, and prints the milliseconds from each press to the
//       first capture that differs, then their median and quartiles
//   frame_time pointer WINDOW wheel|drag COUNT
//       the same for pointer events over the middle of the plot area: wheel
//       notches in, or, with the left button held, steps of a drag to the
//       left; each shows a view not shown before, so that nothing drawn for
//       an earlier view is drawn again
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr int PictureWidth = 640;      // pixels
constexpr int PictureHeight = 480;     // pixels
constexpr double GiveUpSeconds = 10;   // s a wait for a window or a frame lasts at most
constexpr int SettleMilliseconds = 30; // ms left after a frame before the next press
constexpr int PlotMiddleX = 352;       // window pixels of the plot area's middle at factor 1
constexpr int PlotMiddleY = 215;       // window pixels, likewise
constexpr int DragStepPixels = 8;      // pixels a drag step moves the pointer

// ---- Records ------------------------------------------------------------

// The image captures land in: shared with the server where it offers MIT-SHM.
struct CaptureImage {
    XImage* Image;             // 640x480 ZPixmap of the default visual, none
    XShmSegmentInfo Segment;   // its shared memory, shmid -1 when captures go by XGetImage
};

// ---- State --------------------------------------------------------------

static bool XFailed = false;                  // set by the X error handler
static CaptureImage Shared = {nullptr, {}};   // the shared capture image, made at the first capture

// ---- Operations ---------------------------------------------------------

// Records an X error instead of ending: a window may go or not be mapped yet.
static int RecordXError(Display*, XErrorEvent*) {
    XFailed = true;
    return 0;
}

// Seconds since the first call.
static double Now() {
    static auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads a PNG as 0x00RRGGBB words; false when it is not a 640x480 picture.
static bool ReadPicture(const char* path, std::vector<uint32_t>* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    if (image.width != PictureWidth || image.height != PictureHeight) { png_image_free(&image); return false; }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(size_t(PictureWidth) * PictureHeight * 3);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out->resize(size_t(PictureWidth) * PictureHeight);
    for (size_t i = 0; i < out->size(); i++)
        (*out)[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

// Makes the shared capture image once; false when the server offers no shared memory.
static bool MakeSharedImage(Display* display) {
    if (Shared.Image) return true;
    Shared.Segment.shmid = -1;
    if (!XShmQueryExtension(display)) return false;
    int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &Shared.Segment, PictureWidth, PictureHeight);
    if (!image) return false;
    Shared.Segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (Shared.Segment.shmid < 0) { XDestroyImage(image); return false; }
    Shared.Segment.shmaddr = image->data = static_cast<char*>(shmat(Shared.Segment.shmid, nullptr, 0));
    Shared.Segment.readOnly = False;
    XFailed = false;
    bool attached = image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &Shared.Segment);
    XSync(display, False);
    // Marked for removal at once: the segment goes when both sides have let it go.
    shmctl(Shared.Segment.shmid, IPC_RMID, nullptr);
    if (!attached || XFailed) {
        if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
        image->data = nullptr;
        XDestroyImage(image);
        Shared.Segment.shmid = -1;
        return false;
    }
    Shared.Image = image;
    return true;
}

// Copies a captured image's pixels as 0x00RRGGBB words (a 24-bit TrueColor server).
static void TakePixels(const XImage* image, std::vector<uint32_t>* out) {
    out->resize(size_t(PictureWidth) * PictureHeight);
    for (int y = 0; y < PictureHeight; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
        for (int x = 0; x < PictureWidth; x++) (*out)[size_t(y) * PictureWidth + size_t(x)] = row[x] & 0xFFFFFFu;
    }
}

// Captures the window's top-left 640x480 pixels as 0x00RRGGBB words, with the time the
// server's answer came (s, as Now gives it); false when the window cannot be read (not
// mapped yet, smaller, gone).
static bool Capture(Display* display, Window window, std::vector<uint32_t>* out, double* at) {
    XFailed = false;
    if (MakeSharedImage(display)) {
        bool read = XShmGetImage(display, window, Shared.Image, 0, 0, AllPlanes);
        *at = Now();
        if (!read || XFailed) return false;
        TakePixels(Shared.Image, out);
        return true;
    }
    XImage* image = XGetImage(display, window, 0, 0, PictureWidth, PictureHeight, AllPlanes, ZPixmap);
    *at = Now();
    if (!image || XFailed) {
        if (image) XDestroyImage(image);
        return false;
    }
    TakePixels(image, out);
    XDestroyImage(image);
    return true;
}

// The first viewable top-level window whose name begins with the prefix, or 0.
static Window FindWindow(Display* display, const char* prefix) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XFailed = false;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable && !XFailed)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

// Starts the program and times its first frame; the program is ended afterwards.
static int FirstFrame(Display* display, const char* expectedPath, const char* prefix, char** program) {
    std::vector<uint32_t> expected, captured;
    if (!ReadPicture(expectedPath, &expected)) {
        std::fprintf(stderr, "frame_time: cannot read a 640x480 picture from %s\n", expectedPath);
        return 2;
    }
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        execv(program[0], program);
        _exit(127);
    }
    Window window = 0;
    double shown = -1;
    while (Now() - start < GiveUpSeconds) {
        if (!window) window = FindWindow(display, prefix);
        double at = 0;
        if (window && Capture(display, window, &captured, &at) && captured == expected) {
            shown = at;
            break;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (shown < 0) {
        std::fprintf(stderr, "frame_time: the window did not show %s\n", expectedPath);
        return 1;
    }
    std::printf("first frame %.1f ms\n", (shown - start) * 1000);
    return 0;
}

// The time the window was first captured with pixels other than before, now holding them, within
// GiveUpSeconds of sent; -1 when it shows no new frame by then.
static double AwaitNewFrame(Display* display, Window window, const std::vector<uint32_t>& before, double sent,
                            std::vector<uint32_t>* now) {
    double at = 0;
    while (Now() - sent < GiveUpSeconds) {
        if (Capture(display, window, now, &at) && *now != before)
            return at;
    }
    return -1;
}

// Presses the key count times and prints each time to a new frame and the median.
static int KeyFrames(Display* display, Window window, const char* keyName, int count) {
    KeySym sym = XStringToKeysym(keyName);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    int opcode, event, error, major, minor;
    if (!code || !XQueryExtension(display, "XTEST", &opcode, &event, &error) ||
        !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "frame_time: cannot press %s\n", keyName);
        return 2;
    }
    std::vector<uint32_t> before, now;
    std::vector<double> times;
    for (int i = 0; i < count; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMilliseconds));
        double at = 0;
        if (!Capture(display, window, &before, &at)) {
            std::fprintf(stderr, "frame_time: window 0x%lx cannot be captured\n", window);
            return 2;
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        // Taken before the flush: once the key is on its way the viewer may be served before this process.
        double pressed = Now();
        XFlush(display);
        const double framed = AwaitNewFrame(display, window, before, pressed, &now);
        if (framed < 0) {
            std::fprintf(stderr, "frame_time: no new frame after %s\n", keyName);
            return 1;
        }
        times.push_back((framed - pressed) * 1000);
        std::printf("%s %d: %.2f ms\n", keyName, i + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    std::printf("%s median %.2f ms over %d presses (quartiles %.2f and %.2f ms, %s)\n", keyName, times[n / 2], count,
                times[n / 4], times[(3 * n) / 4], Shared.Image ? "XShmGetImage" : "XGetImage");
    return 0;
}

// Prints the times after each event, their median and quartiles, under name.
static void PrintTimes(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    std::printf("%s median %.2f ms over %zu events (quartiles %.2f and %.2f ms, %s)\n", name, times[n / 2], n,
                times[n / 4], times[(3 * n) / 4], Shared.Image ? "XShmGetImage" : "XGetImage");
}

// Sends count pointer events, each once the window has shown the frame of the last one, and prints
// each time to a new frame and the median: wheel notches in, or the steps of a drag to the left by
// DragStepPixels with the left button held, from the plot area's middle.
static int PointerFrames(Display* display, Window window, const std::string& kind, int count) {
    int opcode, event, error, major, minor;
    if ((kind != "wheel" && kind != "drag") || !XQueryExtension(display, "XTEST", &opcode, &event, &error) ||
        !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "frame_time: cannot send pointer events of kind %s\n", kind.c_str());
        return 2;
    }
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), PlotMiddleX, PlotMiddleY, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * SettleMilliseconds));
    if (kind == "drag") {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
    }
    std::vector<uint32_t> before, now;
    std::vector<double> times;
    for (int i = 0; i < count; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMilliseconds));
        double at = 0;
        if (!Capture(display, window, &before, &at)) {
            std::fprintf(stderr, "frame_time: window 0x%lx cannot be captured\n", window);
            return 2;
        }
        if (kind == "wheel") {
            XTestFakeButtonEvent(display, 4, True, CurrentTime);
            XTestFakeButtonEvent(display, 4, False, CurrentTime);
        } else {
            XTestFakeMotionEvent(display, DefaultScreen(display), rootX - (i + 1) * DragStepPixels, rootY, CurrentTime);
        }
        double sent = Now();
        XFlush(display);
        const double framed = AwaitNewFrame(display, window, before, sent, &now);
        if (framed < 0) {
            std::fprintf(stderr, "frame_time: no new frame after a %s event\n", kind.c_str());
            return 1;
        }
        times.push_back((framed - sent) * 1000);
        std::printf("%s %d: %.2f ms\n", kind.c_str(), i + 1, times.back());
    }
    if (kind == "drag") {
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    PrintTimes(kind.c_str(), times);
    return 0;
}

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_time: no X display\n");
        return 2;
    }
    XSetErrorHandler(RecordXError);
    Now();
    std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "first" && argc >= 5)
        status = FirstFrame(display, argv[2], argv[3], argv + 4);
    else if (command == "keys" && argc >= 5)
        status = KeyFrames(display, Window(std::strtoul(argv[2], nullptr, 0)), argv[3], std::atoi(argv[4]));
    else if (command == "pointer" && argc >= 5)
        status = PointerFrames(display, Window(std::strtoul(argv[2], nullptr, 0)), argv[3], std::atoi(argv[4]));
    else
        std::fprintf(stderr, "usage: frame_time first EXPECTED.png TITLE_PREFIX PROGRAM [ARGUMENT...]\n"
                             "       frame_time keys WINDOW KEYSYM COUNT\n"
                             "       frame_time pointer WINDOW wheel|drag COUNT\n");
    XCloseDisplay(display);
    return status;
}
