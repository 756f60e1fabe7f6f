// The batch window: opening, laying out at any size, redrawing, the help
// tags and closing with the window's place kept in the settings.
#include "batch/BatchWindow.h"

#include <algorithm>

#include "batch/BatchFolderDrops.h"
#include "batch/BatchLists.h"
#include "batch/BatchSides.h"
#include "foundation/ModalDialogs.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Messages.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowLookup.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "windows/Screens.h"

namespace {

// Runs the life of a batch window: it builds the dialog, lays it out for the current size, redraws
// it and tears it down. Opening records the 25 item rectangles of the base layout in the Mfrec,
// and each later layout is computed from these rather than from the previous one, so rounding
// never adds up. The record is linked behind G_anfmfptr, where drawing and help tags find it by
// window. Opening takes the place and size from the settings, and closing writes them back before
// the window goes.
constexpr SInt16 kBatchdialog = 152;
constexpr SInt16 kHilfeliste = 9992;
constexpr SInt16 kNotizerweiterung = 45;

Parameterrec& PrmFenster() { return *G_origingParameterPtr; }

// Called by the help system with a global mouse point. The point is converted to local coordinates
// and tested against the same Mfitemrechteck rectangles the layout uses, so tags follow the items
// at any size. The item number is also the index of its text in the string list.
OSStatus Mehrfachhilfe(WindowRef window, Point global, HMContentRequest anfrage, HMContentProvidedType* geliefert,
                       HMHelpContentPtr inhalt) {
    if (anfrage == kHMDisposeContent && inhalt) {
        inhalt->content[0].contentType = inhalt->content[1].contentType = kHMNoContent;
        return noErr;
    }
    // The answer starts as "not provided", so every early return below leaves a valid reply
    // without a tag.
    if (anfrage != kHMSupplyContent || !geliefert || !inhalt) return noErr;
    *geliefert = kHMContentNotProvided;
    Mfrec* mf = nullptr;
    if (!Mfsuchen(mf, window) || !mf || !mf->Dialog) return noErr;
    Rect port{};
    GetWindowPortBounds(window, &port);
    Point lokal = global;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    GlobalToLocal(&lokal);
    SInt16 gefunden = 0;
    Rect box{};
    // The loop runs on after a hit, so where rectangles overlap the item with the highest number
    // wins.
    for (SInt16 i = 1; i <= 25; ++i) {
        const Rect r = Mfitemrechteck(mf, i, port.right - port.left, port.bottom - port.top);
        if (PtInRect(lokal, &r)) {
            gefunden = i;
            box = r;
        }
    }
    Str255 text;
    if (gefunden) PVGetIndString(text, kHilfeliste, gefunden);
    if (gefunden && text.length() > 0 && PrmFenster().Displayshowtooltips != 0)
        Hilfetagsetzen(*inhalt, *geliefert, box, text);
    SetPort(alt);
    return noErr;
}

}  // namespace

// Works out one item's place from the base layout without changing the record. Half of the extra
// width goes to the left side and the rest to the right, and extra height goes to the lists, so
// items below them only move down. At 620 x 504, dx and dy are 100 and halb is 50: list 2 grows 50
// to the right, while list 5 starts 50 further right and ends 100 further right.
Rect Mfitemrechteck(const Mfrec* mf, SInt16 item, SInt32 breite, SInt32 hoehe) {
    if (item < 1 || item > 25) return Rect{};
    Rect r = mf->Grundrechtecke[item - 1];
    const SInt16 dx = SInt16(breite - 520), dy = SInt16(hoehe - 404), halb = SInt16(dx / 2);
    auto liste = [&](Rect& q) {
        q.bottom = SInt16(q.bottom + dy);
        // The height is cut down to whole rows of 16 pixels, the cell height set in the layout. A
        // list 200 high with dy 20 would be 220 and becomes 13 rows, 208.
        q.bottom = SInt16(q.top + (q.bottom - q.top) / 16 * 16);
    };
    switch (item) {
        case 1: r.right = SInt16(r.right + halb); break;
        case 2:
            liste(r);
            r.right = SInt16(r.right + halb);
            break;
        case 3: case 13: case 14: case 15: case 16: case 17: case 18: case 20: case 21: case 22: case 24: case 25:
            OffsetRect(&r, 0, dy);
            break;
        case 4:
            OffsetRect(&r, halb, 0);
            r.right = SInt16(r.right + halb);
            break;
        case 5:
            liste(r);
            r.left = SInt16(r.left + halb);
            r.right = SInt16(r.right + dx);
            break;
        case 6: case 7: OffsetRect(&r, dx, dy); break;
        case 11: case 12: OffsetRect(&r, halb, 0); break;
        // The grow box ignores the base layout and is always the 13 x 13 corner at the bottom
        // right.
        case 23: r = Rect{SInt16(hoehe - 13), SInt16(breite - 13), SInt16(hoehe), SInt16(breite)}; break;
        default: break;
    }
    return r;
}

void Mehrfachutil_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}

// Builds the window hidden as far as this code goes, sizes it and only then shows it and installs
// the handlers. The caller's pointer stays null until the last line, so it never sees a half-built
// record.
void Mehrfachoeffnen(Mfrec*& mf) {
    using namespace pv::batch::seiten;
    mf = nullptr;
    if (!G_origingParameterPtr) return;
    Parameterrec& p = PrmFenster();
    auto* neu = new Mfrec();
    DialogRef d = GetNewDialog(kBatchdialog, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!d) {
        delete neu;
        return;
    }
    // This addresses the link that will take the new record: the Mfnaechster field of the last
    // record in the list.
    Mfrec** ende = &G_anfmfptr;
    if (G_anfmfptr) {
        Mfrec* q = G_anfmfptr;
        while (q->Mfnaechster) q = q->Mfnaechster;
        ende = &q->Mfnaechster;
    }
    neu->Dialog = d;
    WindowRef w = GetDialogWindow(d);
    SetPortDialogPort(d);
    ChangeWindowAttributes(w, kWindowAsyncDragAttribute, 0);
    Dialogpositionsetzen(d, p.Dialogpositionbatch, false);
    SetWRefCon(w, reinterpret_cast<SRefCon>(neu));
    // The base layout must be read before any resizing, because it is the reference for every
    // later size. The bottom edge of item 2 also serves as a mark: zero means that the record was
    // not built here.
    for (SInt16 i = 1; i <= 25; ++i) RechteckHolen(d, i, &neu->Grundrechtecke[i - 1]);
    // Linked before the items are built: their drawing finds the record
    // through the window list.
    if (G_anfmfptr) *ende = neu;
    neu->Listdefproc = 0;
    Mffensteraufbauen(neu);
    Seitewiederherstellen(neu, neu->Quelle, true);
    Seitewiederherstellen(neu, neu->Ziel, false);
    // Zero in either setting means no usable saved size, so both go back to the base layout's.
    if (p.Batchwidth == 0 || p.Batchheight == 0) {
        p.Batchwidth = 520;
        p.Batchheight = 404;
    }
    if (ControlRef funktion = pv::batch::seiten::Itemcontrol(d, 8)) SetControlValue(funktion, SInt16(p.Batchkind));
    if (ControlRef c = pv::batch::seiten::Itemcontrol(d, 25)) SetControlValue(c, p.Batchwwwready ? 1 : 0);
    if (ControlRef c = pv::batch::seiten::Itemcontrol(d, 24)) SetControlValue(c, p.Batchactive ? 1 : 0);
    // The saved size is used only if its bottom right corner, taken to global coordinates, lies on
    // the desktop; otherwise the window keeps the size it was created with. Point takes the
    // vertical value first, hence height before width.
    Point ecke{SInt16(p.Batchheight), SInt16(p.Batchwidth)};
    LocalToGlobal(&ecke);
    if (RgnHandle grau = GetGrayRgn(); grau && PtInRgn(ecke, grau))
        Mehrfachfenstergroessesetzen(neu, p.Batchwidth, p.Batchheight, 1);
    ShowWindow(w);
    Folddragroutineninstallieren(neu, w, neu);
    if (auto handler = pv::services::Shell().Mehrfacheventhandler) {
        neu->Fenstereventupp = reinterpret_cast<void*>(NewEventHandlerUPP(handler));
        EventHandlerRef ref = nullptr;
        Prvinstallextendedwindoweventhandler(w, reinterpret_cast<EventHandlerUPP>(neu->Fenstereventupp), &ref, neu);
        neu->Fenstereventref = ref;
    }
    if (auto handler = pv::services::Shell().Mehrfachscrolleventhandler) {
        neu->Radeventupp = reinterpret_cast<void*>(NewEventHandlerUPP(handler));
        EventHandlerRef ref = nullptr;
        Prvinstallscrolleventhandler(w, reinterpret_cast<EventHandlerUPP>(neu->Radeventupp), &ref, neu,
                                     kEventMouseWheelMoved);
        neu->Radeventref = ref;
    }
    Prvactivatewindowliveresizebit(w, false);
    neu->Hilfeupp = reinterpret_cast<void*>(NewHMWindowContentUPP(&Mehrfachhilfe));
    HMInstallWindowContentCallback(w, &Mehrfachhilfe);
    HMSetHelpTagsDisplayed(true);
    mf = neu;
}

// Sizes the window, then moves items, their controls, the popups and the lists together so that
// drawing and hit testing agree. Sizes below the minimum are raised: 520 x 404 is laid out as 520
// x 424.
void Mehrfachfenstergroessesetzen(Mfrec* mf, SInt32 breite, SInt32 hoehe, SInt32 ungueltig) {
    if (!mf || !mf->Dialog) return;
    if (mf->Grundrechtecke[1].bottom == 0) return;  // not laid out by Mehrfachoeffnen
    breite = std::max<SInt32>(breite, 520);
    hoehe = std::max<SInt32>(hoehe, 424);
    DialogRef d = mf->Dialog;
    WindowRef w = GetDialogWindow(d);
    Prvsizewindow(w, breite, hoehe, false);
    SetPortDialogPort(d);
    Rect port{};
    GetWindowPortBounds(w, &port);
    EraseRect(&port);
    for (SInt16 i = 1; i <= 25; ++i) {
        const Rect r = Mfitemrechteck(mf, i, breite, hoehe);
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect alt{};
        // Type and handle are read and handed back unchanged, so only the rectangle of the item is
        // replaced.
        GetDialogItem(d, i, &typ, &h, &alt);
        SetDialogItem(d, i, typ, h, &r);
        if (ControlRef c = pv::batch::seiten::Itemcontrol(d, i)) MoveControl(c, r.left, r.top);
        ControlRef popup = nullptr;
        if (i == 1) popup = mf->Quelle.Pfadpopup;
        if (i == 3) popup = mf->Quellformatpopup;
        if (i == 4) popup = mf->Ziel.Pfadpopup;
        if (i == 6) popup = mf->Zielformatpopup;
        if (popup) {
            MoveControl(popup, r.left, r.top);
            // Only the two path popups follow the width of their item; the format popups keep
            // their size and just move.
            if (i == 1 || i == 4) SizeControl(popup, SInt16(r.right - r.left), SInt16(r.bottom - r.top));
        }
        if (i == 2 || i == 5) {
            Mfseite& s = i == 2 ? mf->Quelle : mf->Ziel;
            // Listenrechteck keeps the full width for hit testing clicks, while the list's view is
            // 15 pixels narrower to leave room for the scroll bar. An item 240 wide gives cells
            // 225 wide.
            s.Listenrechteck = r;
            if (s.Liste) {
                (**s.Liste).rView = Rect{r.top, r.left, r.bottom, SInt16(r.right - 15)};
                LSize(SInt16(r.right - r.left - 15), SInt16(r.bottom - r.top), s.Liste);
                LCellSize(Point{16, SInt16(r.right - r.left - 15)}, s.Liste);
            }
        }
    }
    if (ungueltig) InvalWindowRect(w, &port);
    else DrawDialog(d);
}

void Mehrfachgroesseaendern(Mfrec* mf, Point wo) {
    if (!mf || !mf->Dialog) return;
    const Rect grenzen{440, 520, 2048, 2048};
    WindowRef w = GetDialogWindow(mf->Dialog);
    // GrowWindow returns the height in the high word and the width in the low word, or 0 if
    // nothing changed. 0x01F40258 stands for 500 high and 600 wide.
    const long ergebnis = GrowWindow(w, wo, &grenzen);
    if (ergebnis == 0) return;
    // The new size reaches the layout through the bounds-changed event;
    // without a window handler it is laid out here.
    SizeWindow(w, short(ergebnis & 0xFFFF), short(ergebnis >> 16), true);
    if (!mf->Fenstereventref) Mehrfachfenstergroessesetzen(mf, ergebnis & 0xFFFF, ergebnis >> 16, 1);
}

void Redrawmehrfach(WindowRef window, bool inUpdate) {
    if (!window) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    if (inUpdate) BeginUpdate(window);
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window) && mf && mf->Dialog && GetDialogWindow(mf->Dialog) == window) {
        DrawDialog(mf->Dialog);
        Rect port{};
        GetWindowPortBounds(window, &port);
        RgnHandle clip = NewRgn();
        GetClip(clip);
        // DrawGrowIcon also draws the lines that would border scroll bars, so clipping to the 15 x
        // 15 corner keeps them out of the dialog. The old clip is saved first and put back
        // afterwards.
        Rect ecke{SInt16(port.bottom - 15), SInt16(port.right - 15), port.bottom, port.right};
        ClipRect(&ecke);
        DrawGrowIcon(window);
        SetClip(clip);
        DisposeRgn(clip);
    } else {
        Rect port{};
        GetWindowPortBounds(window, &port);
        EraseRect(&port);
    }
    if (inUpdate) EndUpdate(window);
    SetPort(alt);
}

// Unlinks the record, saves place and size, detaches the handlers and then frees dialog and
// record, in that order. The search looks at each record's successor, so the predecessor is at
// hand for unlinking.
void Mehrfachschliessen(DialogRef dialog) {
    Mfrec* vorher = G_anfmfptr;
    Mfrec* mf = nullptr;
    for (Mfrec* p = G_anfmfptr; p && p->Mfnaechster; p = p->Mfnaechster)
        if (p->Mfnaechster->Dialog == dialog) {
            vorher = p;
            mf = p->Mfnaechster;
            break;
        }
    if (!mf) {
        if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontWindow());
        return;
    }
    // Unlinked before the teardown, so that nothing called meanwhile can find the record through
    // the list.
    vorher->Mfnaechster = mf->Mfnaechster;
    mf->Mfnaechster = nullptr;
    WindowRef w = GetDialogWindow(dialog);
    const bool eigener = mf->Grundrechtecke[1].bottom != 0;  // made by Mehrfachoeffnen
    if (G_origingParameterPtr && eigener) {
        Parameterrec& p = PrmFenster();
        Rect port{};
        GetWindowPortBounds(w, &port);
        SetPortWindowPort(w);
        // The local origin converted to global is the top left of the content area; this needs the
        // window's port to be current.
        Point oben{0, 0};
        LocalToGlobal(&oben);
        p.Dialogpositionbatch = Positionpacken(oben.v, oben.h);
        p.Batchwidth = port.right - port.left;
        p.Batchheight = port.bottom - port.top;
    }
    if (eigener) {
        if (IsValidWindowPtr(w)) {
            SetPortWindowPort(w);  // the lists draw into the current port while they go
        } else {
            // The window went already (with its lists and controls): only
            // the record's own data is freed.
            mf->Quelle.Liste = mf->Ziel.Liste = nullptr;
            mf->Quelle.Pfadpopup = mf->Ziel.Pfadpopup = nullptr;
        }
        // The drag routines were installed with the record as their argument, so they are removed
        // while it still exists.
        Folderdragroutinenentfernen(mf, w);
        HMInstallWindowContentCallback(w, nullptr);
        pv::batch::seiten::Mffensterabbauen(mf);
    }
    // The window is checked again after the dialog has gone, so it is not disposed twice if it
    // went with the dialog.
    if (IsValidWindowPtr(dialog)) DisposeDialog(dialog);
    if (IsValidWindowPtr(w)) DisposeWindow(w);  // a plain window standing for a batch window
    if (eigener) delete mf;
    // Comes last, so that FrontWindow already names the window that follows the closed one.
    if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontWindow());
}
