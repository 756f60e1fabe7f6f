// Internal state of the window server, shared by the Window Manager, the
// tracking calls, the Carbon event dispatch and the screen compositor. All of
// it belongs to the main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueEventTargetRef;
namespace pv::ui::detail {
struct WindowControls;  // the Control Manager's data of a window (Controls.cpp)
struct DialogData;      // the Dialog Manager's data of a dialog window (Dialogs.cpp)
}  // namespace pv::ui::detail

struct OpaqueWindowPtr {
    UInt32 magic = 0;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    short kind = userKind;
    SRefCon refCon = nullptr;
    std::string title;  // Mac Roman bytes, at most 255
    Rect content;       // global
    GrafPtr port = nullptr;
    RgnHandle updateRgn = nullptr;  // global
    RgnHandle savedVisRgn = nullptr;  // during BeginUpdate
    bool inUpdate = false;
    bool visible = false;
    bool hilited = false;
    bool collapsed = false;
    bool zoomed = false;  // in the standard state
    bool hasUserState = false;
    bool hasStandardState = false;
    Rect userState;
    Rect standardState;
    OpaqueEventTargetRef* target = nullptr;
    pv::ui::detail::WindowControls* controls = nullptr;  // nil until a control is made
    pv::ui::detail::DialogData* dialog = nullptr;         // nil for windows that are no dialogs
    float alpha = 1.0f;  // 1 opaque; below 1 the compositor blends the window over what lies beneath
};

namespace pv::ui::detail {

constexpr UInt32 kWindowMagic = 0x57494E44;  // 'WIND'
constexpr short kMenuBarHeight = 22;
constexpr short kGrowBoxSize = 15;
// The desktop behind the windows and the menu bar.
constexpr RGBColor kDesktopColour{0x5A5A, 0x6E6E, 0x8C8C};

// Frame metrics of a window class: the title bar's height (0 for none) and
// the width of the border around the content.
struct FrameMetrics {
    short titleBar = 0;
    short border = 0;
};
FrameMetrics MetricsOf(const OpaqueWindowPtr* w);
// The content rectangle moved down as far as needed for the window's title
// bar to lie below the menu bar (where it can be grabbed); windows
// without a title bar keep it.
Rect BelowMenuBar(const OpaqueWindowPtr* w, Rect content);
// Layer in the window order: 0 documents and plain windows, 1 floating and
// utility windows, 2 modal dialogs, alerts and sheets.
int LayerOf(const OpaqueWindowPtr* w);
bool IsFloating(const OpaqueWindowPtr* w);

// Rectangles of the frame's parts, global.
Rect StructureRect(const OpaqueWindowPtr* w);
Rect TitleBarRect(const OpaqueWindowPtr* w);
Rect CloseBoxRect(const OpaqueWindowPtr* w);
Rect ZoomBoxRect(const OpaqueWindowPtr* w);
Rect GrowBoxRect(const OpaqueWindowPtr* w);  // inside the content, bottom right
// The tool-bar button: at the right of the title bar, left of the zoom box.
Rect ToolbarButtonRect(const OpaqueWindowPtr* w);
bool HasToolbarButton(const OpaqueWindowPtr* w);
bool HasCloseBox(const OpaqueWindowPtr* w);
bool HasZoomBox(const OpaqueWindowPtr* w);
bool HasGrowBox(const OpaqueWindowPtr* w);

// The windows, front to back.
std::vector<WindowRef>& WindowOrder();
bool Valid(WindowRef w);

// Activate and update events for the event queue.
bool PeekActivate(EventRecord* out);
void PopActivate();
WindowRef NextUpdateWindow();
// Moves the window's content to the rectangle (global), reallocating the
// backing port when the size changes; sends the bounds events.
void SetContentRect(WindowRef w, const Rect& r, UInt32 changeAttributes, bool invalidateNewArea);

// Screen compositor hooks.
void ScreenDirtyRect(const Rect& globalRect);
void ScreenDirtyWindow(WindowRef w);  // its structure
void ScreenDirtyAll();
void FlushScreen();  // composites what is dirty

// Called by DisposeWindow before the window's port goes away, in the order
// registered (the Dialog Manager and the Control Manager free their data).
using WindowHook = void (*)(WindowRef);
void AddWindowDisposeHook(WindowHook hook);

// The compositor draws the menu bar strip through this painter (a white
// strip with its bottom line when none is set) and, after all windows, the
// overlay painters (pulled-down menus, help tags), each with the screen port
// current and clipped to the area being repainted.
using ScreenPainter = void (*)(GrafPtr screen, const Rect& screenBounds);
void SetMenuBarPainter(ScreenPainter painter);
void AddOverlayPainter(ScreenPainter painter);
void ResetWindows();  // disposes every window (tests)
}  // namespace pv::ui::detail
