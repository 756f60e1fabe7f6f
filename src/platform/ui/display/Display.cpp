// The display back end over SDL2: one host window shows the main screen's
// pixels (the screen follows the window's size), and the host's
// input goes through the translator into the event queue. The event queue
// pumps it on the thread that opened it; drawing stays in QuickDraw and the
// compositor, this only presents.
#include "platform/ui/Display.h"

#include <SDL.h>

#include <atomic>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/DisplayHook.h"
#include "platform/ui/detail/WindowServer.h"
#include "platform/ui/display/Bell.h"
#include "platform/ui/display/DisplayCursor.h"
#include "platform/ui/display/DisplayInput.h"
#include "platform/ui/display/Selection.h"
#include "platform/ui/display/Xdnd.h"

// gcc says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PV_DISPLAY_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_DISPLAY_LEAK_CHECK 1
#endif
#endif
#if defined(PV_DISPLAY_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace pv::ui::display {
namespace {

using Clock = std::chrono::steady_clock;
// Presents come at most this often; a change in between is shown when the
// interval is over (the pump waits no longer than that).
constexpr auto kPresentInterval = std::chrono::milliseconds(8);
// The screen the program starts with when the desktop has room for it, and
// the smallest one a window may be made.
constexpr std::pair<int, int> kStartScreen{1440, 900};
constexpr std::pair<int, int> kSmallestScreen{640, 480};

struct DisplayState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texWidth = 0, texHeight = 0;
    std::vector<UInt8> shown;  // the pixels last given to the texture, rows of texWidth * 4
    bool needsPresent = true;  // the window lost its picture (exposed, resized)
    bool changePending = false;
    Clock::time_point lastPresent{};
    Uint32 wakeType = 0;
    std::thread::id owner;
    InputTranslator input;
    // The cursor shown: what of the toolbox's cursor it was made from.
    bool cursorKnown = false;
    bool cursorHidden = false;
    CursorInfo cursorShown;
    SDL_Cursor* drawnCursor = nullptr;  // made from the application's picture
    SDL_Cursor* shapes[8] = {};         // the host shapes, by HostCursorShape
    // The display fades' level (SetBrightness) and until when it holds.
    int brightness = 255;
    Clock::time_point brightnessUntil{};
};

DisplayState& D() {
    static DisplayState d;
    return d;
}

// Guards the wake-up against Close: other threads may post while it runs.
std::mutex g_wakeMutex;
bool g_wakeOpen = false;
bool g_wakePending = false;

void Say(const char* what) { std::fprintf(stderr, "[PV] Display: %s: %s\n", what, SDL_GetError()); }

HostModifiers HostMods(Uint16 mod) {
    HostModifiers h;
    h.ctrl = (mod & KMOD_CTRL) != 0;
    h.alt = (mod & KMOD_ALT) != 0;
    h.shift = (mod & KMOD_SHIFT) != 0;
    h.capsLock = (mod & KMOD_CAPS) != 0;
    h.super = (mod & KMOD_GUI) != 0;
    return h;
}

// The modifier keys as of the event being handled. SDL's own state is the
// keyboard's after every event it has read: a click with Option read late
// together with Option's release would come without Option. The key events
// carry the state they left, so the state follows them in the queue's
// order; a focus change takes the keyboard's state as SDL then knows it.
bool g_eventModsKnown = false;
Uint16 g_eventMods = 0;

HostModifiers HostMods() {
    if (!g_eventModsKnown) {
        g_eventMods = Uint16(SDL_GetModState());
        g_eventModsKnown = true;
    }
    return HostMods(g_eventMods);
}
HostModifiers HostModsNow() {
    g_eventMods = Uint16(SDL_GetModState());
    g_eventModsKnown = true;
    return HostMods(g_eventMods);
}

// The screen's pixels: alpha, red, green, blue bytes in rows of rowBytes.
struct ScreenPixels {
    const UInt8* base = nullptr;
    int width = 0, height = 0;
    long rowBytes = 0;
    Rect bounds;
};

bool GetScreenPixels(ScreenPixels* out) {
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap) return false;
    const PixMap& pm = **(*gd)->gdPMap;
    if (!pm.baseAddr || pm.pixelSize != 32) return false;
    out->base = reinterpret_cast<const UInt8*>(pm.baseAddr);
    out->bounds = pm.bounds;
    out->width = pm.bounds.right - pm.bounds.left;
    out->height = pm.bounds.bottom - pm.bounds.top;
    out->rowBytes = pm.rowBytes;
    return out->width > 0 && out->height > 0 && out->rowBytes >= long(out->width) * 4;
}

void UpdateViews() {
    DisplayState& d = D();
    ScreenPixels px;
    if (!d.window || !GetScreenPixels(&px)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(d.window, &w, &h);
    d.input.SetView(FitScreen(px.width, px.height, w, h), px.bounds);
}

bool EnsureTexture(const ScreenPixels& px) {
    DisplayState& d = D();
    if (d.texture && d.texWidth == px.width && d.texHeight == px.height) return true;
    if (d.texture) SDL_DestroyTexture(d.texture);
    // ARGB32 names the bytes in memory order: alpha, red, green, blue.
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB32, SDL_TEXTUREACCESS_STREAMING, px.width,
                                  px.height);
    if (!d.texture) {
        Say("cannot make the screen texture");
        return false;
    }
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
    d.texWidth = px.width;
    d.texHeight = px.height;
    d.shown.assign(std::size_t(px.width) * px.height * 4, 0);
    d.needsPresent = true;
    UpdateViews();
    // Every row goes up at the next present.
    SDL_UpdateTexture(d.texture, nullptr, px.base, int(px.rowBytes));
    for (int y = 0; y < px.height; ++y)
        std::memcpy(&d.shown[std::size_t(y) * px.width * 4], px.base + y * px.rowBytes, std::size_t(px.width) * 4);
    return true;
}

// Gives the changed rows of the screen to the texture and shows it. Returns
// the time until a held-back present is due (zero: none is held back).
std::chrono::milliseconds Present() {
    DisplayState& d = D();
    if (!d.renderer) return {};
    pv::ui::detail::FlushScreen();
    ScreenPixels px;
    if (!GetScreenPixels(&px) || !EnsureTexture(px)) return {};
    const auto now = Clock::now();
    if (!d.needsPresent && now - d.lastPresent < kPresentInterval) {
        d.changePending = true;
        return std::chrono::duration_cast<std::chrono::milliseconds>(kPresentInterval - (now - d.lastPresent)) +
               std::chrono::milliseconds(1);
    }
    d.changePending = false;
    const std::size_t rowLen = std::size_t(px.width) * 4;
    int first = -1, last = -1;
    for (int y = 0; y < px.height; ++y) {
        if (std::memcmp(&d.shown[std::size_t(y) * rowLen], px.base + y * px.rowBytes, rowLen) == 0) continue;
        if (first < 0) first = y;
        last = y;
    }
    if (first >= 0) {
        const SDL_Rect rows{0, first, px.width, last - first + 1};
        SDL_UpdateTexture(d.texture, &rows, px.base + first * px.rowBytes, int(px.rowBytes));
        for (int y = first; y <= last; ++y)
            std::memcpy(&d.shown[std::size_t(y) * rowLen], px.base + y * px.rowBytes, rowLen);
    }
    if (first < 0 && !d.needsPresent) return {};
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(d.renderer, &ow, &oh) != 0) SDL_GetWindowSize(d.window, &ow, &oh);
    const Viewport v = FitScreen(px.width, px.height, ow, oh);
    const SDL_Rect dst{v.x, v.y, v.width, v.height};
    const Uint8 level = Uint8(Brightness());
    SDL_SetTextureColorMod(d.texture, level, level, level);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    SDL_RenderCopy(d.renderer, d.texture, nullptr, &dst);
    SDL_RenderPresent(d.renderer);
    d.needsPresent = false;
    d.lastPresent = now;
    return {};
}

bool SameCursor(const CursorInfo& a, const CursorInfo& b) {
    const bool drawn = a.kind == CursorKind::blackWhite || a.kind == CursorKind::colour;
    if (a.kind != b.kind) return false;
    if (!drawn) return a.kind != CursorKind::theme || a.theme == b.theme;
    return std::memcmp(a.data, b.data, sizeof a.data) == 0 && std::memcmp(a.mask, b.mask, sizeof a.mask) == 0 &&
           a.hotSpot.h == b.hotSpot.h && a.hotSpot.v == b.hotSpot.v && a.hasColour == b.hasColour &&
           (!a.hasColour || std::memcmp(a.colour, b.colour, sizeof a.colour) == 0);
}

SDL_SystemCursor SystemCursorFor(HostCursorShape shape) {
    switch (shape) {
    case HostCursorShape::ibeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case HostCursorShape::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case HostCursorShape::crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case HostCursorShape::hand: return SDL_SYSTEM_CURSOR_HAND;
    case HostCursorShape::sizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case HostCursorShape::sizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case HostCursorShape::notAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Shows the toolbox's current cursor when it changed. Image cursors have no
// pixels the back end can read here; they show as the arrow.
void SyncCursor() {
    DisplayState& d = D();
    const CursorInfo info = CurrentCursor();
    const bool hidden = info.hideLevel > 0 || info.obscured;
    if (hidden != d.cursorHidden || !d.cursorKnown) SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
    d.cursorHidden = hidden;
    if (d.cursorKnown && SameCursor(info, d.cursorShown)) return;
    d.cursorKnown = true;
    d.cursorShown = info;
    if (info.kind == CursorKind::blackWhite || info.kind == CursorKind::colour) {
        UInt32 pixels[16 * 16];
        CursorPixels(info, pixels);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 16, 16, 32, 16 * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, std::clamp<int>(info.hotSpot.h, 0, 15),
                                                           std::clamp<int>(info.hotSpot.v, 0, 15))
                                   : nullptr;
        if (surface) SDL_FreeSurface(surface);
        if (made) {
            SDL_SetCursor(made);
            if (d.drawnCursor) SDL_FreeCursor(d.drawnCursor);
            d.drawnCursor = made;
            return;
        }
    }
    const HostCursorShape shape = info.kind == CursorKind::theme ? ShapeForTheme(info.theme) : HostCursorShape::arrow;
    SDL_Cursor*& c = d.shapes[int(shape)];
    if (!c) c = SDL_CreateSystemCursor(SystemCursorFor(shape));
    if (c) SDL_SetCursor(c);
    if (d.drawnCursor) {
        SDL_FreeCursor(d.drawnCursor);
        d.drawnCursor = nullptr;
    }
}

HostButton ButtonOf(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return HostButton::left;
    case SDL_BUTTON_RIGHT: return HostButton::right;
    case SDL_BUTTON_MIDDLE: return HostButton::middle;
    default: return HostButton::other;
    }
}

char32_t KeyCharOf(SDL_Keycode sym) {
    // Keys that type a character have that character's code point as keycode.
    return (sym & SDLK_SCANCODE_MASK) || sym < 0 ? 0 : char32_t(sym);
}

// The screen is the host window's size, pixel for pixel: a larger window
// shows more of the desktop instead of a magnified picture.
void FollowHostSize() {
    DisplayState& d = D();
    if (!d.window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(d.window, &w, &h);
    w = std::clamp(w, kSmallestScreen.first, 32000);
    h = std::clamp(h, kSmallestScreen.second, 32000);
    const Rect now = ScreenBounds();
    if (now.right - now.left == w && now.bottom - now.top == h) return;
    SetScreenSize(short(w), short(h));
}

void Handle(const SDL_Event& e) {
    DisplayState& d = D();
    InputTranslator& in = d.input;
    if (e.type == d.wakeType && d.wakeType != 0) {
        std::lock_guard lock(g_wakeMutex);
        g_wakePending = false;
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        in.EndOfBatch();
        if (PostQuitRequest() != noErr) std::fprintf(stderr, "[PV] Display: the quit request could not be posted\n");
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            d.needsPresent = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            FollowHostSize();
            d.needsPresent = true;
            UpdateViews();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: in.Focus(true, HostModsNow()); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: in.Focus(false, HostModsNow()); break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.MouseMoved(e.motion.x, e.motion.y, HostMods());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        in.MouseButton(e.type == SDL_MOUSEBUTTONDOWN, ButtonOf(e.button.button), e.button.x, e.button.y, HostMods());
        break;
    case SDL_MOUSEWHEEL:
        in.Wheel(e.wheel.x, e.wheel.y, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED, HostMods());
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        g_eventMods = Uint16(e.key.keysym.mod);
        g_eventModsKnown = true;
        in.Key(e.type == SDL_KEYDOWN, e.key.repeat != 0, int(e.key.keysym.scancode), KeyCharOf(e.key.keysym.sym),
               HostMods(e.key.keysym.mod));
        break;
    case SDL_TEXTINPUT: in.Text(e.text.text); break;
    default: break;
    }
}

// Drops from other programs go to the Drag Manager between input batches,
// never while the button is held (a tracking loop runs) or a drop is
// delivered already.
void DeliverDrops() {
    static bool delivering = false;
    DisplayState& d = D();
    if (delivering || d.input.ButtonDown()) return;
    pv::ui::xdnd::Drop drop;
    while (pv::ui::xdnd::TakeDrop(drop)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(d.window, &w, &h);
        const Rect screen = ScreenBounds();
        const Viewport view = FitScreen(screen.right - screen.left, screen.bottom - screen.top, w, h);
        delivering = true;
        pv::ui::drag::DeliverForeignDrop(AreaToScreen(drop.x, drop.y, view, screen), drop.items, drop.modifiers);
        delivering = false;
    }
}

void Pump(int waitMs) {
    DisplayState& d = D();
    if (!d.window) return;
    const auto due = Present();
    SDL_Event e;
    bool any = false;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        any = true;
    }
    if (!any && waitMs > 0) {
        if (d.changePending && due.count() > 0 && due.count() < waitMs) waitMs = int(due.count());
        if (SDL_WaitEventTimeout(&e, waitMs)) {
            Handle(e);
            while (SDL_PollEvent(&e)) Handle(e);
        }
    }
    d.input.EndOfBatch();
    DeliverDrops();
    if (d.changePending || d.needsPresent) Present();
    SyncCursor();
}

bool ButtonDown() { return D().input.ButtonDown(); }

void Wake() {
    std::lock_guard lock(g_wakeMutex);
    if (!g_wakeOpen || g_wakePending || std::this_thread::get_id() == D().owner) return;
    SDL_Event e{};
    e.type = D().wakeType;
    if (SDL_PushEvent(&e) == 1) g_wakePending = true;
}

void Bell() { pv::ui::bell::Ring(D().window); }

constexpr pv::ui::detail::DisplayBackEnd kBackEnd{&Pump, &ButtonDown, &Wake, &Bell};

void Teardown() {
    DisplayState& d = D();
    if (d.drawnCursor) SDL_FreeCursor(d.drawnCursor);
    d.drawnCursor = nullptr;
    for (SDL_Cursor*& c : d.shapes) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    d.cursorKnown = false;
    if (d.texture) SDL_DestroyTexture(d.texture);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    if (d.window) SDL_DestroyWindow(d.window);
    d.texture = nullptr;
    d.renderer = nullptr;
    d.window = nullptr;
    d.texWidth = d.texHeight = 0;
    d.shown.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The host's display libraries (the D-Bus client, the GL driver) keep some
// allocations past their shutdown; a leak-checking build ignores what
// opening and closing the display allocates.
struct HostLibraryAllocations {
#if defined(PV_DISPLAY_LEAK_CHECK)
    HostLibraryAllocations() { __lsan_disable(); }
    ~HostLibraryAllocations() { __lsan_enable(); }
    HostLibraryAllocations(const HostLibraryAllocations&) = delete;
    HostLibraryAllocations& operator=(const HostLibraryAllocations&) = delete;
#endif
};

bool Reachable() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// The video drivers of the desktop the environment names. Without this SDL
// falls back, when the X server does not answer at once (a busy machine),
// to its off-screen driver: the program would run with a window nobody sees.
// A driver the user names in SDL_VIDEODRIVER still wins.
const char* DesktopDrivers() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (x && *x && wl && *wl) return "wayland,x11";
    return x && *x ? "x11" : "wayland";
}

// Video on a desktop driver; a connection refused by a busy server is tried
// again for a few seconds.
bool InitVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, DesktopDrivers());
    for (int attempt = 0;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
            SDL_SetError("the video driver \"%s\" shows no window", driver ? driver : "");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        if (attempt >= 8) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

}  // namespace

bool Open() {
    DisplayState& d = D();
    if (d.window) return true;
    if (!Reachable()) return false;
    [[maybe_unused]] HostLibraryAllocations host;
    // Ctrl-C in the terminal ends the program as usual, not as a quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window forward also clicks, as on the Mac.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!InitVideo()) {
        Say("no display");
        SDL_Quit();
        return false;
    }
    // The window starts at the usual screen size, made smaller when the
    // desktop has less room; the screen then takes the window's size.
    int w = kStartScreen.first, h = kStartScreen.second;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        w = std::max(kSmallestScreen.first, std::min(w, usable.w));
        h = std::max(kSmallestScreen.second, std::min(h, usable.h));
    }
    d.window = SDL_CreateWindow("Pixvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!d.window) {
        Say("cannot open the window");
        Teardown();
        return false;
    }
    SDL_SetWindowMinimumSize(d.window, kSmallestScreen.first, kSmallestScreen.second);
    FollowHostSize();
    ScreenPixels px;
    if (!GetScreenPixels(&px)) {
        std::fprintf(stderr, "[PV] Display: the screen has no pixels\n");
        Teardown();
        return false;
    }
    d.renderer = SDL_CreateRenderer(d.window, -1, 0);
    if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer) {
        Say("cannot draw into the window");
        Teardown();
        return false;
    }
    d.wakeType = SDL_RegisterEvents(1);
    if (d.wakeType == Uint32(-1)) d.wakeType = 0;
    d.owner = std::this_thread::get_id();
    d.input.Reset();
    d.needsPresent = true;
    d.changePending = false;
    if (!EnsureTexture(px)) {
        Teardown();
        return false;
    }
    UpdateViews();
    SDL_StartTextInput();
    {
        std::lock_guard lock(g_wakeMutex);
        g_wakeOpen = d.wakeType != 0;
        g_wakePending = false;
    }
    pv::ui::detail::SetDisplayBackEnd(&kBackEnd);
    SetDialogsWaitForInput(true);
    SetFileDialogsWaitForInput(true);
    pv::ui::detail::ScreenDirtyAll();
    Present();
    pv::ui::selection::Start();  // the desktop clipboard; without X the scrap stays in the process
    pv::ui::xdnd::Start(d.window, &Wake);  // drops from other programs
    return true;
}

bool IsOpen() { return D().window != nullptr; }

void Close() {
    DisplayState& d = D();
    if (!d.window) return;
    pv::ui::xdnd::Stop();
    pv::ui::selection::Stop();
    [[maybe_unused]] HostLibraryAllocations host;
    pv::ui::detail::SetDisplayBackEnd(nullptr);
    {
        std::lock_guard lock(g_wakeMutex);
        g_wakeOpen = false;
        g_wakePending = false;
    }
    SetDialogsWaitForInput(false);
    SetFileDialogsWaitForInput(false);
    SDL_StopTextInput();
    Teardown();
    d.input.Reset();
}

void Show() { Pump(0); }

void SetBrightness(int level, int holdMs) {
    DisplayState& d = D();
    d.brightness = std::clamp(level, 0, 255);
    d.brightnessUntil = Clock::now() + std::chrono::milliseconds(std::max(holdMs, 0));
    d.needsPresent = true;
    if (d.window && std::this_thread::get_id() == d.owner) Pump(0);
}

int Brightness() {
    DisplayState& d = D();
    if (d.brightness != 255 && Clock::now() >= d.brightnessUntil) d.brightness = 255;
    return d.brightness;
}

namespace {
std::atomic<bool> g_screenSaverHeld{false};
}  // namespace

void HoldScreenSaverOff() {
    if (!D().window || g_screenSaverHeld.exchange(true)) return;
    SDL_DisableScreenSaver();
}

void AllowScreenSaver() {
    if (!g_screenSaverHeld.exchange(false)) return;
    if (D().window) SDL_EnableScreenSaver();
}

bool ScreenSaverHeldOff() { return g_screenSaverHeld.load(); }

}  // namespace pv::ui::display
