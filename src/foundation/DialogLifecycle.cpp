// Dialog lifecycle, remembered positions and window helpers.
#include "foundation/DialogLifecycle.h"

#include "foundation/Alerts.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr EventMask kMouseAndKeys = mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask;

ResFileRefNum g_remembertResFile = 0;

bool OnDesktop(Point p) {
    RgnHandle gray = GetGrayRgn();
    return gray && PtInRgn(p, gray);
}

Rect ContentBounds(WindowRef window) {
    Rect r{};
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
}

// Moves the window's content to the packed corner when `fits` accepts the
// window's rectangle placed there.
template <typename Test>
void PlaceWindow(WindowRef window, SInt32 packed, bool show, Test fits) {
    if (!window) return;
    if (packed != 0) {
        const Rect bounds = ContentBounds(window);
        const short width = short(bounds.right - bounds.left);
        const short height = short(bounds.bottom - bounds.top);
        const short top = Positionoben(packed);
        const short left = Positionlinks(packed);
        if (fits(top, left, width, height)) MoveWindow(window, left, top, false);
    }
    if (show) ShowWindow(window);
}

bool UsesZoomEffect(WindowRef window) {
    if (G_origingParameterPtr->Displayusezoomeffect == 0) return false;
    WindowClass cls = kDocumentWindowClass;
    GetWindowClass(window, &cls);
    return cls != kFloatingWindowClass;
}

// The window server has no animated transitions: the zoom effect is the
// plain show or hide, done at once.
void ZoomTransition(WindowRef window, bool show) {
    if (show)
        ShowWindow(window);
    else
        HideWindow(window);
}

// Fits dialog 483 to the main screen below the menu bar and stretches its
// item 9 to 4 pixels inside the window's right and bottom edges.
void FitToMainScreen(DialogRef dialog) {
    const Rect screen = pv::ui::ScreenBounds();
    WindowRef window = GetDialogWindow(dialog);
    MoveWindow(window, short(screen.left + 2), short(screen.top + 44), false);
    const short width = short(screen.right - screen.left - 4);
    const short height = short(screen.bottom - screen.top - 46);
    SizeWindow(window, width, height, true);

    DialogItemType kind = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(dialog, 9, &kind, &item, &box);
    if (!item && kind == 0) return;
    box.right = short(width - 4);
    box.bottom = short(height - 4);
    SetDialogItem(dialog, 9, kind, item, &box);
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, 9, &control) == noErr && control) SetControlBounds(control, &box);
}

}  // namespace

// ---- Dialogs

DialogRef Dialogzeichnen(SInt16 id) {
    DialogRef dialog = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    if (!dialog) return nullptr;
    if (id == kVollbilddialog) FitToMainScreen(dialog);
    SetPortDialogPort(dialog);
    ChangeWindowAttributes(GetDialogWindow(dialog), kWindowAsyncDragAttribute, kWindowNoAttributes);
    if (G_dialoganz >= 0 && G_dialoganz < kDialogStackMax) {
        G_dialogarr[G_dialoganz] = dialog;
        G_dialogindex[G_dialoganz] = id;
        ++G_dialoganz;
    } else {
        MyDebugStr("DialogArr full!");
    }
    return dialog;
}

void Dialogloeschen(DialogRef dialog) {
    if (!dialog) return;
    DisposeDialog(dialog);
    // Normally the dialog is the top entry. A dialog that found the stack full
    // was never registered and leaves the stack alone; one closed out of order
    // is taken out where it is, so that the entries above it stay valid.
    SInt32 found = -1;
    const SInt32 count = G_dialoganz < kDialogStackMax ? G_dialoganz : kDialogStackMax;
    for (SInt32 i = count - 1; i >= 0; --i)
        if (G_dialogarr[i] == dialog) {
            found = i;
            break;
        }
    if (found < 0) return;
    for (SInt32 i = found; i + 1 < count; ++i) {
        G_dialogarr[i] = G_dialogarr[i + 1];
        G_dialogindex[i] = G_dialogindex[i + 1];
    }
    G_dialogarr[count - 1] = nullptr;
    G_dialogindex[count - 1] = 0;
    G_dialoganz = count - 1;
}

void Aufmausklickodertastewarten() {
    FlushEvents(kMouseAndKeys, 0);
    EventRecord event;
    for (;;) {
        if (WaitNextEvent(mDownMask | keyDownMask, &event, 10, nullptr) &&
            (event.what == mouseDown || event.what == keyDown))
            break;
        // The headless window server has nobody at the keyboard: once its
        // queued input is used up nothing more can come.
        if (!pv::ui::DialogsWaitForInput() && pv::ui::detail::InputQueueEmpty()) break;
    }
    FlushEvents(kMouseAndKeys, 0);
}

void Programmresource() {
    g_remembertResFile = CurResFile();
    UseResFile(pv::res::ApplicationResFile());
}

void Originalresource() { UseResFile(g_remembertResFile); }

// ---- Positions

SInt32 Fensterpositionholen(WindowRef window) {
    if (!window) return 0;
    const Rect r = ContentBounds(window);
    return Positionpacken(r.top, r.left);
}

SInt32 Dialogpositionholen(DialogRef dialog) { return dialog ? Fensterpositionholen(GetDialogWindow(dialog)) : 0; }

void Fensterpositionsetzen(WindowRef window, SInt32 packed, bool show) {
    PlaceWindow(window, packed, show, [](short top, short left, short width, short height) {
        return OnDesktop(Point{top, left}) && OnDesktop(Point{short(top + height), short(left + width)});
    });
}

void Dialogpositionsetzen(DialogRef dialog, SInt32 packed, bool show) {
    if (!dialog) return;
    PlaceWindow(GetDialogWindow(dialog), packed, show, [](short top, short left, short width, short height) {
        return OnDesktop(Point{top, left}) && OnDesktop(Point{short(top + height / 2), short(left + width)});
    });
}

void Fensterpositionsetzenohnegray(WindowRef window, SInt32 packed, bool show) {
    PlaceWindow(window, packed, show, [](short, short, short, short) { return true; });
}

bool Fensterpositionvisible(SInt32 packed) {
    if (packed == 0) return false;
    return OnDesktop(Point{Positionoben(packed), Positionlinks(packed)});
}

// ---- Windows

WindowRef Prvfenstererzeugen(const Str255& title, const Rect& bounds, bool document, bool resizable) {
    WindowClass cls = kDocumentWindowClass;
    WindowAttributes attrs = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowAsyncDragAttribute;
    if (document) {
        attrs |= kWindowFullZoomAttribute;
    } else {
        cls = kFloatingWindowClass;
        if (bounds.bottom - bounds.top < 20) attrs |= kWindowSideTitlebarAttribute;
    }
    if (resizable) attrs |= kWindowResizableAttribute;
    WindowRef window = nullptr;
    if (CreateNewWindow(cls, attrs, &bounds, &window) != noErr) return nullptr;
    SetWTitle(window, title);
    return window;
}

void Prvfenstershow(WindowRef window) {
    if (!window) return;
    if (UsesZoomEffect(window))
        ZoomTransition(window, true);
    else
        ShowWindow(window);
}

void Prvfensterhide(WindowRef window) {
    if (!window) return;
    if (UsesZoomEffect(window))
        ZoomTransition(window, false);
    else
        HideWindow(window);
}

void Prvfensterloeschen(WindowRef& window) {
    if (!window) return;
    if (UsesZoomEffect(window)) ZoomTransition(window, false);
    DisposeWindow(window);
    window = nullptr;
}

void Invalfenster(WindowRef window) {
    if (!window) return;
    Rect r{};
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
}

SInt16 Scrollbarprocholen(bool live) { return live ? 386 : 384; }

SInt16 Windowaddwert() { return 0; }
