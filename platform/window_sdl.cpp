// The display backend of the curview program: the screen shown in a real
// SDL2 window, through the window's own image where there is no GPU and
// through SDL's renderer where there is, keys read from it in the PC
// keyboard's codes, and, once asked for, the pointer's events as mouse events
// in pixels of the screen (platform/mouse.h) behind the key code KeyMouse.
// Rests on the screens and the palette (platform/screen.h), the reading of text bytes as characters (platform/font.h), the program's
// icon (platform/window_icon.h), on SDL2 and, on an X display, on Xlib for
// the connection's fatal errors and for what the server offers.
#include "platform/display.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/window_icon.h"
#include "platform/window_title.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr const char* ProgramName = "curview";
constexpr int KeyQueueSize = 64;       // codes
constexpr int EventKeyCodes = 32;      // codes one event gives at most (a text input of 32 bytes)
constexpr int WaitSlice = 100;         // ms a wait for events lasts before the connection is looked at again
constexpr uint8_t NoPixel = 0xFF;      // a palette index no screen holds: the pixel is not shown yet

// ---- Records ------------------------------------------------------------

// The window and what it holds between calls.
struct WindowState {
    uint8_t VideoReady;              // 1 once SDL's video works on an X11 or Wayland display, 0
    uint8_t Opened;                  // 1 once the window has been created, 0
    uint8_t Closed;                  // 1 once the user has closed the window or the display has gone, 0
    uint8_t OnX11;                   // 1 when SDL's video runs on an X display, 0
    uint8_t DisplayLost;             // 1 once the connection to the X server has broken, 0
    uint8_t Repaint;                 // 1 when the window must be painted again although the screen is unchanged, 0
    uint8_t OnSurface;               // 1 when frames go straight into the window's own image, without a renderer, 0
    SDL_Window* Window;              // the window, none
    SDL_Renderer* Renderer;          // its renderer, none when frames go into the window's image
    SDL_Texture* Texture;            // 640x480 streaming texture of the shown screen, none
    SDL_Surface* Frame;              // 640x480 RGB888 copy of the shown screen for a scaled window image, none
    int ImageWidth, ImageHeight;     // pixels, size of the window's image at the last present, 0
    Display* XDisplay;               // the X connection under SDL, none on other displays
    uint8_t WindowGone;              // 1 once another client has destroyed the window, 0
    int KeyQueue[KeyQueueSize];      // codes read from events and not yet handed out, empty
    int KeyHead;                     // index of the oldest queued code, 0
    int KeyCount;                    // number of queued codes, 0
    uint64_t WakeDue;                // SDL ticks, ms, at which Wake is called, 0: no wake asked
    void (*Wake)();                  // called once from a wait when WakeDue has passed, none
    int16_t PointerX, PointerY;      // screen pixels of the pointer at its last event, 0
    uint8_t MouseTaken;              // 1 while the pointer's events are handed out (DisplayTakeMouse), 0
    uint16_t EventMods;              // SDL_Keymod as the key events read so far left it, SDL's own when the
                                     // window opened
};

// A rectangle of the screen, in pixels, right and bottom exclusive.
struct ScreenArea {
    int Left, Top, Right, Bottom;    // pixels, empty when Right <= Left
};

// Where the 640x480 screen lands in the window's image: scaled to fill its width or height, centred.
struct ImageView {
    SDL_Rect Area;                   // pixels of the window's image the screen fills
    int Factor;                      // whole factor of that area to 640x480, 0 when it is another size
};

// ---- State --------------------------------------------------------------

static WindowState Win;
static uint8_t ShownPixels[ScreenHeight][ScreenWidth];  // palette indices in the window's image or the texture, NoPixel before the first present
static uint8_t FramePixels[ScreenHeight][ScreenWidth];  // palette indices of the screen being presented
static uint32_t PaletteColours[16];                     // ARGB8888 of each palette entry, set when the window opens

// ---- Operations ---------------------------------------------------------

// Drops SDL's log messages: standard output and error carry only the program's own texts.
static void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// Sets the window's title: the program's name, the data file's and the viewer's notes (platform/window_title.h).
static void UpdateTitle() {
    if (!Win.Window) return;
    SDL_SetWindowTitle(Win.Window, WindowTitleText());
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

// Creates the 640x480 streaming texture the screen is shown through; all of it is to be filled.
static void CreateTexture() {
    if (Win.Texture) SDL_DestroyTexture(Win.Texture);
    Win.Texture = SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    ScreenWidth, ScreenHeight);
    std::memset(ShownPixels, NoPixel, sizeof ShownPixels);
    Win.Repaint = 1;
}

// True when a keypad key types its digit or point, by the keymap: Num Lock
// and Shift each switch the keypad between its cursor keys and its digits.
static bool KeypadTypes(uint16_t mod) {
    return ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
}

// Queues the codes of a key press that gives no text: function, cursor and control keys.
// Keys that type a character are left to their text input, however late it comes,
// so each key is reported once; the keymap tells which keys type one. The keypad's
// digit keys are cursor keys while they type no digit, as on the PC. A dead key
// types nothing itself: the character it composes comes as the text of a later key.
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
    if (KeypadTypes(mod)) return;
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
// A display that has gone is asked nothing more.
static void CloseWindow() {
    Win.Closed = 1;
    if (Win.Window && !Win.DisplayLost && !Win.WindowGone) SDL_HideWindow(Win.Window);
}

// An X event seen through SDL: the window destroyed by another client of the server counts
// as closed, so the program goes on to its normal ending; the window is asked nothing more.
// NOTE: the window's X window is looked up at the event, not kept: SDL makes a new one when a
// renderer needs another kind of window, and destroys the old one itself.
static void HandleSystemEvent(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11 || !Win.Window) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type != DestroyNotify) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Win.Window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    if (event.xdestroywindow.window == info.info.x11.window) {
        Win.WindowGone = 1;
        CloseWindow();
    }
}

// Notes that the connection to the X server has broken: the window counts as
// closed, so the program goes on to its normal ending. Xlib fails every later
// call on the connection instead of reading from it.
static void LoseDisplay() {
    Win.DisplayLost = 1;
    Win.Closed = 1;
}

// Xlib's fatal error on the connection: noted, never reported. Before the window
// exists Xlib has no ending of ours to go on to, and the program ends quietly here.
static int OnConnectionError(Display*) {
    LoseDisplay();
    if (!Win.XDisplay) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    return 0;
}

// Xlib's ending after a fatal error on the connection: the program is not ended here but
// carries on to its normal ending, since the window now counts as closed.
static void OnConnectionErrorExit(Display*, void*) {
    LoseDisplay();
}

// An error the X server reports for one request (a wake-up SDL sends to a window it has just
// destroyed, say): nothing the program relies on, so it is neither reported nor fatal.
static int OnRequestError(Display*, XErrorEvent*) {
    return 0;
}

// Ends SDL at the process end on displays other than X. On X the server removes the window
// and all else of the program's when the connection closes with the process, and SDL's own
// ending would put back Xlib's default error handler before the connection's last replies
// are read, so that a late error on a request ended the program with status 1.
static void QuitVideo() {
    if (!Win.OnX11) SDL_Quit();
}

static ImageView ViewIn(int width, int height);

// The screen pixel under a window position, held to the screen. Through a renderer SDL has already
// mapped the position through the logical size; into the window's own image it lands where ViewIn
// places the screen, scaled and between its black bars.
static void ScreenPixelAt(int windowX, int windowY, int16_t* x, int16_t* y) {
    int sx = windowX, sy = windowY;
    if (Win.OnSurface) {
        int width = 0, height = 0;
        SDL_GetWindowSize(Win.Window, &width, &height);
        ImageView view = ViewIn(width, height);
        sx = view.Area.w > 0 ? int(int64_t(windowX - view.Area.x) * ScreenWidth / view.Area.w) : 0;
        sy = view.Area.h > 0 ? int(int64_t(windowY - view.Area.y) * ScreenHeight / view.Area.h) : 0;
        if (windowX < view.Area.x) sx = -1;
        if (windowY < view.Area.y) sy = -1;
    }
    *x = int16_t(sx < 0 ? 0 : sx >= ScreenWidth ? ScreenWidth - 1 : sx);
    *y = int16_t(sy < 0 ? 0 : sy >= ScreenHeight ? ScreenHeight - 1 : sy);
}

// Shift and Ctrl as a mouse event carries them: as the key events before it in the queue left them.
// NOTE: not SDL_GetModState(), which tells the state after every event pumped so far, also those
// after this one: a notch turned with Shift held and Shift let go before the events were read
// would otherwise zoom both axes.
static uint8_t MouseModifiers() {
    const uint16_t mod = Win.EventMods;
    return uint8_t(((mod & KMOD_SHIFT) ? MouseShiftBit : 0) | ((mod & KMOD_CTRL) ? MouseCtrlBit : 0));
}

// Queues one mouse event and the KeyMouse that stands for it. A motion that follows a motion not yet
// read replaces it: only where the pointer is now counts, and a flood of motions never fills the queue.
static void QueueMouse(const MouseEvent& event) {
    MouseEvent* last = LastQueuedMouseEvent();
    const bool pairWaits = Win.KeyCount >= 2 &&
                           Win.KeyQueue[(Win.KeyHead + Win.KeyCount - 1) % KeyQueueSize] == KeyMouse / ScanCodeFactor &&
                           Win.KeyQueue[(Win.KeyHead + Win.KeyCount - 2) % KeyQueueSize] == 0;
    if (event.Kind == MouseMotion && last && last->Kind == MouseMotion && pairWaits) {
        *last = event;
        return;
    }
    if (Win.KeyCount > KeyQueueSize - 2 || !QueueMouseEvent(event)) return;
    QueueScanKey(KeyMouse);
}

// Queues the mouse event of a pointer event: a button of the two the viewer reads pressed or let go,
// the pointer moved, the wheel turned (at the pointer's last place).
static void QueuePointerEvent(const SDL_Event& event) {
    if (!Win.MouseTaken) return;
    MouseEvent mouse = {MouseMotion, 0, 0, MouseModifiers(), 0, 0, 0};
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        ScreenPixelAt(event.motion.x, event.motion.y, &mouse.X, &mouse.Y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return;
        mouse.Kind = event.type == SDL_MOUSEBUTTONDOWN ? MousePress : MouseRelease;
        mouse.Button = event.button.button == SDL_BUTTON_LEFT ? MouseLeftButton : MouseRightButton;
        mouse.Clicks = event.button.clicks;
        ScreenPixelAt(event.button.x, event.button.y, &mouse.X, &mouse.Y);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return;
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        mouse.Kind = MouseWheel;
        mouse.Notches = int16_t(notches);
        mouse.X = Win.PointerX;
        mouse.Y = Win.PointerY;
        break;
    }
    default: return;
    }
    Win.PointerX = mouse.X;
    Win.PointerY = mouse.Y;
    QueueMouse(mouse);
}

// Carries out one window event: keys are queued, a close marks the window closed, an expose or resize
// asks for the window to be painted again at the next present.
static void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: CloseWindow(); break;
    case SDL_SYSWMEVENT: HandleSystemEvent(event.syswm.msg); break;
    case SDL_KEYDOWN:
        Win.EventMods = event.key.keysym.mod;
        QueueKeyDown(event.key);
        break;
    case SDL_KEYUP: Win.EventMods = event.key.keysym.mod; break;
    case SDL_TEXTINPUT: QueueText(event.text.text); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: QueuePointerEvent(event); break;
    case SDL_RENDER_DEVICE_RESET: CreateTexture(); break;
    case SDL_RENDER_TARGETS_RESET: Win.Repaint = 1; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: CloseWindow(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED: Win.Repaint = 1; break;
        default: break;
        }
        break;
    default: break;
    }
}

// Carries out the events already there, as long as the key queue has room for the codes
// of another event; the rest wait in SDL's queue for the next call.
static void TakeWaitingEvents() {
    if (Win.DisplayLost) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (!Win.Closed && Win.KeyCount <= KeyQueueSize - EventKeyCodes &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        HandleEvent(event);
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
    // A broken connection to the X server ends nothing by itself (see LoseDisplay), nor does
    // an error on a request.
    if (std::strcmp(driver, "x11") == 0) {
        Win.OnX11 = 1;
        XSetIOErrorHandler(OnConnectionError);
        XSetErrorHandler(OnRequestError);
    }
    // The window goes when the process ends, whichever way it ends.
    std::atexit(QuitVideo);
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
    KeepTitleName(name);
    UpdateTitle();
}

void DisplaySetTitleNotes(const char* notes) {
    KeepTitleNotes(notes);
    UpdateTitle();
}

void DisplayWakeAfter(int ms, void (*wake)()) {
    Win.Wake = wake;
    Win.WakeDue = wake ? SDL_GetTicks64() + uint64_t(ms < 1 ? 1 : ms) : 0;
}

// Calls the wake asked for once its time has passed.
static void WakeIfDue() {
    if (!Win.Wake || SDL_GetTicks64() < Win.WakeDue) return;
    void (*wake)() = Win.Wake;
    Win.Wake = nullptr;
    Win.WakeDue = 0;
    wake();
}

// A wait of timeout ms (-1: no limit) cut short at the wake asked for, so that it comes on time.
static int WaitUntilWake(int timeout) {
    if (!Win.Wake) return timeout;
    uint64_t now = SDL_GetTicks64();
    int untilWake = Win.WakeDue > now ? int(Win.WakeDue - now) : 0;
    return timeout < 0 || untilWake < timeout ? untilWake : timeout;
}

// True when the X server offers direct rendering (DRI3 or DRI2), which a GPU gives; a
// server without it (Xvfb, a remote display) leaves GL to the processor, where SDL's software
// renderer shows a frame sooner. Other displays are taken to have a GPU.
static bool DisplayHasGpu() {
    if (!Win.XDisplay) return true;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(Win.XDisplay, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(Win.XDisplay, "DRI2", &opcode, &event, &error);
}

// Keeps the X connection of the window, with an ending of its own for the connection's fatal errors.
static void WatchConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Win.Window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Win.XDisplay = info.info.x11.display;
    XSetIOErrorExitHandler(Win.XDisplay, OnConnectionErrorExit, nullptr);
    // The X events themselves, for the window's end at another client's hands, which SDL does not report.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Gives the window the program's icon, when the build has one; SDL keeps its own copy.
static void SetIcon() {
    if (WindowIcon.Width <= 0 || WindowIcon.Height <= 0 || !WindowIcon.Argb) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(WindowIcon.Argb), WindowIcon.Width,
                                                           WindowIcon.Height, 32, WindowIcon.Width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(Win.Window, icon);
    SDL_FreeSurface(icon);
}

// Opens the window at the first call, scaled by the largest whole factor that fits the desktop;
// later calls do nothing, so the window keeps its place and the keyboard focus. The window is
// created hidden and shown once its renderer exists, so that it is mapped once, and named
// only then, so that nothing finds it before it can take events.
void DisplayOpen() {
    if (Win.Opened || !DisplayDetect()) return;
    Win.Opened = 1;
    Win.EventMods = uint16_t(SDL_GetModState());
    for (int i = 0; i < 16; i++)
        PaletteColours[i] = 0xFF000000u | uint32_t(Palette[i][0]) << 16 | uint32_t(Palette[i][1]) << 8 | Palette[i][2];
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int factor = ScaleFactor(0, 0);
    Win.Window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  ScreenWidth * factor, ScreenHeight * factor,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!Win.Window) { Win.Closed = 1; return; }
    WatchConnection();
    SetIcon();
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
    // Without a GPU frames go straight into the window's own shared-memory image, with no
    // renderer: GL would be loaded for nothing, and SDL's software renderer would pass every
    // frame through a texture into that same image and send all of it.
    // NOTE: a renderer or framebuffer named in SDL_RENDER_DRIVER or SDL_FRAMEBUFFER_ACCELERATION
    // is still taken as named.
    if (!DisplayHasGpu()) {
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        bool rendererNamed = named && named[0];
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        if (!rendererNamed && SDL_GetWindowSurface(Win.Window)) {
            Win.OnSurface = 1;
            std::memset(ShownPixels, NoPixel, sizeof ShownPixels);
            Win.Repaint = 1;
        }
    }
    if (!Win.OnSurface) {
        Win.Renderer = SDL_CreateRenderer(Win.Window, -1, 0);
        if (!Win.Renderer) Win.Renderer = SDL_CreateRenderer(Win.Window, -1, SDL_RENDERER_SOFTWARE);
        if (!Win.Renderer) { CloseWindow(); return; }
        SDL_RenderSetLogicalSize(Win.Renderer, ScreenWidth, ScreenHeight);
        CreateTexture();
    }
    if (Win.DisplayLost) { CloseWindow(); return; }
    UpdateTitle();
    SDL_StartTextInput();
    SDL_ShowWindow(Win.Window);
    SDL_RaiseWindow(Win.Window);
    Screens.WindowOpen = 1;
    DisplayPresent();
}

// The smallest area that holds every pixel of the frame that differs from what the texture shows.
static ScreenArea ChangedArea() {
    ScreenArea area = {ScreenWidth, ScreenHeight, 0, 0};
    for (int y = 0; y < ScreenHeight; y++) {
        const uint8_t* frame = FramePixels[y];
        const uint8_t* shown = ShownPixels[y];
        if (std::memcmp(frame, shown, ScreenWidth) == 0) continue;
        int left = 0, right = ScreenWidth;
        while (frame[left] == shown[left]) left++;
        while (frame[right - 1] == shown[right - 1]) right--;
        if (y < area.Top) area.Top = y;
        area.Bottom = y + 1;
        if (left < area.Left) area.Left = left;
        if (right > area.Right) area.Right = right;
    }
    return area;
}

// Writes the area of the frame into the texture through the palette and keeps it as shown.
static void UpdateTextureArea(const ScreenArea& area) {
    SDL_Rect rect = {area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Win.Texture, &rect, &pixels, &pitch) != 0) return;
    for (int y = area.Top; y < area.Bottom; y++) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y - area.Top) * size_t(pitch));
        const uint8_t* frame = FramePixels[y] + area.Left;
        for (int x = 0; x < rect.w; x++) out[x] = PaletteColours[frame[x] & 15];
        std::memcpy(ShownPixels[y] + area.Left, frame, size_t(rect.w));
    }
    SDL_UnlockTexture(Win.Texture);
}

// Where the screen lands in a window image of the given size, as the renderer's logical size
// places it: as wide as the image with bars above and below, or as high with bars at the sides.
static ImageView ViewIn(int width, int height) {
    ImageView view;
    if (int64_t(width) * ScreenHeight <= int64_t(height) * ScreenWidth) {
        view.Area.w = width;
        view.Area.h = int(int64_t(width) * ScreenHeight / ScreenWidth);
        view.Area.x = 0;
        view.Area.y = (height - view.Area.h) / 2;
    } else {
        view.Area.h = height;
        view.Area.w = int(int64_t(height) * ScreenWidth / ScreenHeight);
        view.Area.y = 0;
        view.Area.x = (width - view.Area.w) / 2;
    }
    int factor = view.Area.w / ScreenWidth;
    view.Factor = factor >= 1 && view.Area.w == ScreenWidth * factor && view.Area.h == ScreenHeight * factor ? factor : 0;
    return view;
}

// Writes the area of the frame through the palette into 32-bit pixels at origin (the frame's
// top-left pixel), each pixel a square of factor by factor, and keeps it as shown.
static void ConvertArea(const ScreenArea& area, const uint32_t colours[16], uint8_t* origin, int pitch, int factor) {
    int width = area.Right - area.Left;
    size_t rowBytes = size_t(width) * size_t(factor) * 4;
    for (int y = area.Top; y < area.Bottom; y++) {
        uint8_t* first = origin + size_t(y) * size_t(factor) * size_t(pitch) + size_t(area.Left) * size_t(factor) * 4;
        uint32_t* out = reinterpret_cast<uint32_t*>(first);
        const uint8_t* frame = FramePixels[y] + area.Left;
        if (factor == 1) {
            for (int x = 0; x < width; x++) out[x] = colours[frame[x] & 15];
        } else {
            for (int x = 0; x < width; x++)
                for (int copy = 0; copy < factor; copy++) *out++ = colours[frame[x] & 15];
            for (int copy = 1; copy < factor; copy++) std::memcpy(first + size_t(copy) * size_t(pitch), first, rowBytes);
        }
        std::memcpy(ShownPixels[y] + area.Left, frame, size_t(width));
    }
}

// Draws the area of the frame into the window's image at view; whole when the image is to be
// filled whole, bars included. Scaled by a whole factor into a 32-bit image, the palette lookup
// writes the image itself; otherwise the frame's copy passes through the palette and is
// stretched into the image. False when SDL refuses a step.
static bool DrawIntoImage(SDL_Surface* image, const ImageView& view, const ScreenArea& area, bool whole) {
    if (whole && SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 0, 0, 0)) != 0) return false;
    if (view.Factor == 0 || image->format->BytesPerPixel != 4) {
        if (!Win.Frame) Win.Frame = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (!Win.Frame) return false;
        ConvertArea(area, PaletteColours, static_cast<uint8_t*>(Win.Frame->pixels), Win.Frame->pitch, 1);
        SDL_Rect target = view.Area;
        return SDL_BlitScaled(Win.Frame, nullptr, image, &target) == 0;
    }
    uint32_t colours[16];
    for (int i = 0; i < 16; i++) colours[i] = SDL_MapRGB(image->format, Palette[i][0], Palette[i][1], Palette[i][2]);
    if (SDL_LockSurface(image) != 0) return false;
    uint8_t* origin =
        static_cast<uint8_t*>(image->pixels) + size_t(view.Area.y) * size_t(image->pitch) + size_t(view.Area.x) * 4;
    ConvertArea(area, colours, origin, image->pitch, view.Factor);
    SDL_UnlockSurface(image);
    return true;
}

// Shows the changed area of the frame in the window's own image and sends just that part to the
// display; a stretched frame is sent whole. A new or resized image, or a window to be painted
// again, is drawn and sent whole.
static void PresentToImage(ScreenArea area) {
    SDL_Surface* image = SDL_GetWindowSurface(Win.Window);
    if (!image) return;
    bool whole = Win.Repaint || image->w != Win.ImageWidth || image->h != Win.ImageHeight;
    if (whole) area = {0, 0, ScreenWidth, ScreenHeight};
    if (area.Right <= area.Left) return;
    ImageView view = ViewIn(image->w, image->h);
    // What a refused step left in the image is not known: the next present draws it whole.
    Win.Repaint = 1;
    if (!DrawIntoImage(image, view, area, whole)) return;
    Win.Repaint = 0;
    Win.ImageWidth = image->w;
    Win.ImageHeight = image->h;
    if (whole || view.Factor == 0 || image->format->BytesPerPixel != 4) {
        SDL_UpdateWindowSurface(Win.Window);
        return;
    }
    int factor = view.Factor;
    SDL_Rect changed = {view.Area.x + area.Left * factor, view.Area.y + area.Top * factor,
                        (area.Right - area.Left) * factor, (area.Bottom - area.Top) * factor};
    SDL_UpdateWindowSurfaceRects(Win.Window, &changed, 1);
}

// Shows the shown screen through the palette, letterboxed in the window, once no key waits:
// keys already there are carried out first. Only the pixels changed since the last present
// pass through the palette, into the window's image or the renderer's texture; an unchanged
// screen is shown again only when the window asks to be painted.
void DisplayPresent() {
    if (!Win.Opened || Win.Closed || (!Win.Renderer && !Win.OnSurface)) return;
    TakeWaitingEvents();
    if (Win.Closed || Win.KeyCount > 0) return;
    RenderShownScreen(FramePixels);
    ScreenArea area = ChangedArea();
    if (Win.OnSurface) {
        PresentToImage(area);
        return;
    }
    bool changed = area.Right > area.Left;
    if (!changed && !Win.Repaint) return;
    if (changed && Win.Texture) UpdateTextureArea(area);
    Win.Repaint = 0;
    SDL_SetRenderDrawColor(Win.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Win.Renderer);
    if (Win.Texture) SDL_RenderCopy(Win.Renderer, Win.Texture, nullptr, nullptr);
    SDL_RenderPresent(Win.Renderer);
}

// True when a key is there to be read: a queued code, a key among the events already
// there, or a closed window (whose reads give ESC).
bool DisplayKeyWaiting() {
    if (!Win.Opened) return false;
    if (Win.KeyCount > 0 || Win.Closed) return true;
    TakeWaitingEvents();
    return Win.KeyCount > 0 || Win.Closed;
}

// Hands out a queued code, or shows the screen and waits for the next key of the window;
// once the window is closed, or its display gone, every read gives ESC.
int DisplayReadKey() {
    if (Win.Closed) return KeyEscape;
    if (Win.KeyCount > 0) return TakeKey();
    if (!Win.Opened) DisplayOpen();
    if (!Win.Opened || Win.Closed) return KeyEscape;
    for (;;) {
        WakeIfDue();
        DisplayPresent();
        if (Win.Closed) return KeyEscape;
        if (Win.KeyCount > 0) return TakeKey();
        // A wait lasts a slice at most, so that a broken connection is seen even when SDL reports no event.
        SDL_Event event;
        while (!SDL_WaitEventTimeout(&event, WaitSlice)) {
            if (Win.DisplayLost) return KeyEscape;
            WakeIfDue();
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
// NOTE: the display's events are fetched here on every call (TakeWaitingEvents pumps them): SDL_PollEvent
// fetches them only once per pass over its queue, and events the display library has already read from
// the connection would then wait unseen while the poll on the connection waits for more.
static bool KeyReadyAfterEvents() {
    TakeWaitingEvents();
    return Win.Closed || Win.KeyCount > 0;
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
        WakeIfDue();
        if (KeyReadyAfterEvents()) return true;
        int remaining = -1;
        if (timeoutMs >= 0) {
            uint64_t now = SDL_GetTicks64();
            if (now >= deadline) return false;
            remaining = int(deadline - now);
        }
        remaining = WaitUntilWake(remaining);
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

void DisplayTakeMouse(bool on) {
    Win.MouseTaken = on ? 1 : 0;
    if (!on) ClearMouseEvents();
}
