// The display backend of the curview program: the screen shown in a real
// SDL2 window and keys read from it in the PC keyboard's codes. Rests on the
// screens and the palette (platform/screen.h), the reading of text bytes as
// characters (platform/font.h) and on SDL2.
#include "platform/display.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr const char* ProgramName = "curview";
constexpr int KeyQueueSize = 64;  // codes; one event gives at most 32

// The window and what it holds between calls.
struct WindowState {
    uint8_t VideoReady;              // 1 once SDL's video works on an X11 or Wayland display, 0
    uint8_t Opened;                  // 1 once the window has been created, 0
    uint8_t Closed;                  // 1 once the user has closed the window, 0
    SDL_Window* Window;              // the window, none
    SDL_Renderer* Renderer;          // its renderer, none
    SDL_Texture* Texture;            // 640x480 streaming texture of the shown screen, none
    int KeyQueue[KeyQueueSize];      // codes read from events and not yet handed out, empty
    int KeyHead;                     // index of the oldest queued code, 0
    int KeyCount;                    // number of queued codes, 0
    char DocumentName[256];          // data file's name for the title, UTF-8, empty
};

static WindowState Win;
static uint8_t ShownPixels[ScreenHeight][ScreenWidth];  // palette indices of the last present
static uint32_t ShownColours[ScreenHeight][ScreenWidth];  // the same as ARGB8888

// Drops SDL's log messages: standard output and error carry only the program's own texts.
static void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// Appends the UTF-8 encoding of code point c to out (room for 4 bytes assumed).
static int EncodeUtf8(uint32_t c, char* out) {
    if (c < 0x80) { out[0] = char(c); return 1; }
    if (c < 0x800) { out[0] = char(0xC0 | (c >> 6)); out[1] = char(0x80 | (c & 0x3F)); return 2; }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12)); out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F)); return 3;
    }
    out[0] = char(0xF0 | (c >> 18)); out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F)); out[3] = char(0x80 | (c & 0x3F)); return 4;
}

// Sets the window's title: the program's name and the last path component of the data file's name.
static void UpdateTitle() {
    if (!Win.Window) return;
    char title[sizeof Win.DocumentName + 16];
    if (Win.DocumentName[0])
        std::snprintf(title, sizeof title, "%s - %s", ProgramName, Win.DocumentName);
    else
        std::snprintf(title, sizeof title, "%s", ProgramName);
    SDL_SetWindowTitle(Win.Window, title);
}

// Queues one key code for DisplayReadKey.
static void QueueKey(int code) {
    if (Win.KeyCount == KeyQueueSize) return;
    Win.KeyQueue[(Win.KeyHead + Win.KeyCount) % KeyQueueSize] = code;
    Win.KeyCount++;
}

// Queues a function or cursor key, which reads as 0 and then its scan code.
static void QueueScanKey(int code) {
    QueueKey(0);
    QueueKey(code / ScanCodeFactor);
}

// Takes the oldest queued key code.
static int TakeKey() {
    int code = Win.KeyQueue[Win.KeyHead];
    Win.KeyHead = (Win.KeyHead + 1) % KeyQueueSize;
    Win.KeyCount--;
    return code;
}

// Creates the 640x480 streaming texture the screen is shown through.
static void CreateTexture() {
    if (Win.Texture) SDL_DestroyTexture(Win.Texture);
    Win.Texture = SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    ScreenWidth, ScreenHeight);
}

// True when the event after the one being handled is a text input: the key typed a character.
static bool TextInputFollows() {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_TEXTINPUT;
}

// Queues the codes of a key press that gives no text: function, cursor and control keys.
// Keys that type a character are left to their text input, so each key is reported once;
// the keypad's digit keys are cursor keys while Num Lock is off, as on the PC. Whether it
// is off is told by the display itself: such a key then types no character.
static void QueueKeyDown(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    uint16_t mod = key.keysym.mod;
    bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        int first = alt ? KeyAltF1 : ctrl ? KeyCtrlF1 : shift ? KeyShiftF1 : KeyF1;
        QueueScanKey(first + ScanCodeFactor * int(sym - SDLK_F1));
        return;
    }
    switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: QueueKey(KeyEnter); return;
    case SDLK_BACKSPACE: QueueKey(KeyBackspace); return;
    case SDLK_ESCAPE: QueueKey(KeyEscape); return;
    case SDLK_TAB: QueueKey(KeyTab); return;
    case SDLK_UP: QueueScanKey(ctrl ? KeyCtrlUp : KeyUp); return;
    case SDLK_DOWN: QueueScanKey(ctrl ? KeyCtrlDown : KeyDown); return;
    case SDLK_LEFT: QueueScanKey(ctrl ? KeyCtrlLeft : KeyLeft); return;
    case SDLK_RIGHT: QueueScanKey(ctrl ? KeyCtrlRight : KeyRight); return;
    case SDLK_HOME: QueueScanKey(KeyHome); return;
    case SDLK_END: QueueScanKey(KeyEnd); return;
    case SDLK_PAGEUP: QueueScanKey(KeyPageUp); return;
    case SDLK_PAGEDOWN: QueueScanKey(KeyPageDown); return;
    case SDLK_INSERT: QueueScanKey(KeyInsert); return;
    case SDLK_DELETE: QueueScanKey(KeyDelete); return;
    default: break;
    }
    if (TextInputFollows()) return;
    switch (sym) {
    case SDLK_KP_8: QueueScanKey(ctrl ? KeyCtrlUp : KeyUp); return;
    case SDLK_KP_2: QueueScanKey(ctrl ? KeyCtrlDown : KeyDown); return;
    case SDLK_KP_4: QueueScanKey(ctrl ? KeyCtrlLeft : KeyLeft); return;
    case SDLK_KP_6: QueueScanKey(ctrl ? KeyCtrlRight : KeyRight); return;
    case SDLK_KP_7: QueueScanKey(KeyHome); return;
    case SDLK_KP_1: QueueScanKey(KeyEnd); return;
    case SDLK_KP_9: QueueScanKey(KeyPageUp); return;
    case SDLK_KP_3: QueueScanKey(KeyPageDown); return;
    case SDLK_KP_0: QueueScanKey(KeyInsert); return;
    case SDLK_KP_PERIOD: QueueScanKey(KeyDelete); return;
    default: return;
    }
}

// Queues the characters of a text input as code page 437 codes; characters the page lacks are dropped.
static void QueueText(const char* text) {
    int position = 0;
    while (text[position]) {
        int code = UnicodeToCp437(NextTextCharacter(text, &position));
        if (code > 0) QueueKey(code);
    }
}

// Hides the window for good once the user has closed it; every later read gives ESC.
static void CloseWindow() {
    Win.Closed = 1;
    if (Win.Window) SDL_HideWindow(Win.Window);
}

// Carries out one window event: keys are queued, a close marks the window closed, an expose or resize repaints.
static void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: CloseWindow(); break;
    case SDL_KEYDOWN: QueueKeyDown(event.key); break;
    case SDL_TEXTINPUT: QueueText(event.text.text); break;
    case SDL_RENDER_DEVICE_RESET: CreateTexture(); DisplayPresent(); break;
    case SDL_RENDER_TARGETS_RESET: DisplayPresent(); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: CloseWindow(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED: DisplayPresent(); break;
        default: break;
        }
        break;
    default: break;
    }
}

// True when SDL's video can be started on an X11 or Wayland display with at least one screen.
// A driver the user names in SDL_VIDEODRIVER is taken as named, unless it shows nothing and
// gives no keys (offscreen, dummy); otherwise SDL's console driver never stands in either.
static bool StartVideo() {
    SDL_LogSetOutputFunction(DiscardLog, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named && named[0]) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    } else {
        static const char* const Drivers[] = {"x11", "wayland"};
        bool started = false;
        for (const char* candidate : Drivers) {
            // Without a Wayland session the Wayland client library would complain on standard error.
            if (std::strcmp(candidate, "wayland") == 0 && !std::getenv("WAYLAND_DISPLAY")) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, candidate);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) { started = true; break; }
        }
        if (!started) return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_GetNumVideoDisplays() < 1 || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The window goes when the process ends, whichever way it ends.
    std::atexit(SDL_Quit);
    return true;
}

// The largest whole factor by which the 640x480 screen fits the desktop's usable area, at least 1.
static int ScaleFactor(int extraWidth, int extraHeight) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) return 1;
    int byWidth = (usable.w - extraWidth) / ScreenWidth;
    int byHeight = (usable.h - extraHeight) / ScreenHeight;
    int factor = byWidth < byHeight ? byWidth : byHeight;
    return factor < 1 ? 1 : factor;
}

// True once SDL's video runs on a real display; tried again at each call until it does.
bool DisplayDetect() {
    if (!Win.VideoReady) Win.VideoReady = StartVideo() ? 1 : 0;
    return Win.VideoReady;
}

// Keeps the data file's last path component for the title; bytes that are not
// UTF-8 are shown as the PC's code page 437 characters.
void DisplaySetDocumentName(const char* name) {
    const char* base = std::strrchr(name, '/');
    base = base && base[1] ? base + 1 : name;
    size_t used = 0;
    int position = 0;
    while (base[position] && used + 4 < sizeof Win.DocumentName) {
        uint32_t c = NextTextCharacter(base, &position);
        if (c >= 0x20 && c != 0x7F) used += size_t(EncodeUtf8(c, Win.DocumentName + used));
    }
    Win.DocumentName[used] = 0;
    UpdateTitle();
}

// Opens the window at the first call, scaled by the largest whole factor that fits the desktop;
// later calls do nothing, so the window keeps its place and the keyboard focus.
void DisplayOpen() {
    if (Win.Opened || !DisplayDetect()) return;
    Win.Opened = 1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int factor = ScaleFactor(0, 0);
    Win.Window = SDL_CreateWindow(ProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  ScreenWidth * factor, ScreenHeight * factor,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!Win.Window) { Win.Closed = 1; return; }
    // The frame a window manager adds also has to fit the desktop.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(Win.Window, &top, &left, &bottom, &right) == 0 && (top || left || bottom || right)) {
        int framed = ScaleFactor(left + right, top + bottom);
        if (framed < factor) {
            SDL_SetWindowSize(Win.Window, ScreenWidth * framed, ScreenHeight * framed);
            SDL_SetWindowPosition(Win.Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetWindowMinimumSize(Win.Window, ScreenWidth / 4, ScreenHeight / 4);
    Win.Renderer = SDL_CreateRenderer(Win.Window, -1, 0);
    if (!Win.Renderer) Win.Renderer = SDL_CreateRenderer(Win.Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Win.Renderer) { CloseWindow(); return; }
    SDL_RenderSetLogicalSize(Win.Renderer, ScreenWidth, ScreenHeight);
    CreateTexture();
    UpdateTitle();
    SDL_StartTextInput();
    SDL_RaiseWindow(Win.Window);
    Screens.WindowOpen = 1;
    DisplayPresent();
}

// Shows the shown screen through the palette, letterboxed in the window.
void DisplayPresent() {
    if (!Win.Opened || Win.Closed || !Win.Renderer) return;
    RenderShownScreen(ShownPixels);
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            const uint8_t* rgb = Palette[ShownPixels[y][x] & 15];
            ShownColours[y][x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
    if (Win.Texture) SDL_UpdateTexture(Win.Texture, nullptr, ShownColours, ScreenWidth * 4);
    SDL_SetRenderDrawColor(Win.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Win.Renderer);
    if (Win.Texture) SDL_RenderCopy(Win.Renderer, Win.Texture, nullptr, nullptr);
    SDL_RenderPresent(Win.Renderer);
}

// Placeholder until the window looks at its event queue: no key counts as waiting,
// so every key read shows the screen first.
bool DisplayKeyWaiting() { return false; }

// Hands out a queued code, or shows the screen and waits for the next key of the window;
// once the window is closed every read gives ESC.
int DisplayReadKey() {
    if (Win.Closed) return KeyEscape;
    if (Win.KeyCount > 0) return TakeKey();
    if (!Win.Opened) DisplayOpen();
    if (!Win.Opened || Win.Closed) return KeyEscape;
    DisplayPresent();
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            // The display has gone away: the window counts as closed.
            CloseWindow();
            return KeyEscape;
        }
        HandleEvent(event);
        if (Win.Closed) return KeyEscape;
        if (Win.KeyCount > 0) return TakeKey();
    }
}

// ---- Waiting for a key together with other input ----------------------

constexpr int FallbackWaitSlice = 100;  // ms between looks at the descriptor where the display's own is unknown

// The descriptor the display's events arrive on (the X11 connection), -1 when it cannot be told.
static int DisplayEventDescriptor() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Win.Window || !SDL_GetWindowWMInfo(Win.Window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Carries out the window events already there; true when a key is then ready or the window closed.
// NOTE: the display's events are fetched here on every call: SDL_PollEvent fetches them only once
// per pass over its queue, and events the display library has already read from the connection
// would then wait unseen while the poll on the connection waits for more.
static bool TakeWaitingEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        HandleEvent(event);
        if (Win.Closed || Win.KeyCount > 0) return true;
    }
    return false;
}

// Waits for a key, for descriptor to have input, or for timeoutMs; true when a key is ready.
// The wait is one poll on the display's connection and the descriptor: no time passes in a loop.
bool DisplayWaitForKeyOrInput(int descriptor, int timeoutMs) {
    if (Win.Closed || Win.KeyCount > 0) return true;
    if (!Win.Opened) DisplayOpen();
    if (!Win.Opened || Win.Closed) return true;
    uint64_t deadline = timeoutMs < 0 ? 0 : SDL_GetTicks64() + uint64_t(timeoutMs);
    int display = DisplayEventDescriptor();
    for (;;) {
        if (TakeWaitingEvents()) return true;
        int remaining = -1;
        if (timeoutMs >= 0) {
            uint64_t now = SDL_GetTicks64();
            if (now >= deadline) return false;
            remaining = int(deadline - now);
        }
        if (display < 0) {
            // Without the display's descriptor: SDL's own wait, in slices, with a look at the input between.
            int slice = remaining < 0 || remaining > FallbackWaitSlice ? FallbackWaitSlice : remaining;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, slice)) {
                HandleEvent(event);
                if (Win.Closed || Win.KeyCount > 0) return true;
            }
            pollfd input = {descriptor, POLLIN, 0};
            if (descriptor >= 0 && poll(&input, 1, 0) > 0) return false;
            continue;
        }
        pollfd waits[2] = {{display, POLLIN, 0}, {descriptor, POLLIN, 0}};
        int count = descriptor >= 0 ? 2 : 1;
        int ready = poll(waits, nfds_t(count), remaining);
        if (ready < 0 && errno != EINTR) return true;
        if (count == 2 && waits[1].revents) return false;
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The display has gone away: the window counts as closed.
            CloseWindow();
            return true;
        }
    }
}
