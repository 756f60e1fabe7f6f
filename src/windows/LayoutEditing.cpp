// Editing a layout's placed images: selecting, moving and resizing with the
// mouse, nudging with keys, placing an open image, removing, sizing by
// percentage or proportion, stacking order, and the page as a new image.
#include "windows/LayoutEditing.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "prefs/Parameterrec.h"
#include "tools/RubberBand.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/LayoutWindow.h"
#include "windows/NewImage.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt32 kBalken = 15;
constexpr SInt16 kMoveCursor = 128;
constexpr SInt16 kResizeCursor = 131;
constexpr SInt16 kConvertDialog = 4022;
constexpr SInt16 kConvertResolutionItem = 4;

// The pointer goes stale when the memory manager moves the block, so code that keeps it across
// calls which may move memory locks the handle first. A nil or emptied handle gives nullptr.
Layoutbildrec* Block(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }
// Bilderkopf is a head block without an image of its own; the placed images start at its Naechstes
// and run from the back to the front.
Handle Erstes(const Layoutrec* l) { return l && l->Bilderkopf ? Block(l->Bilderkopf)->Naechstes : nullptr; }
// A missing or non-positive scale counts as 1, so callers can divide by the result.
double Massstab(const Layoutrec* l) { return l && l->Layoutmassstab > 0 ? l->Layoutmassstab : 1.0; }
SInt16 Rund(double v) { return SInt16(std::clamp(std::lround(v), -32768L, 32767L)); }

Rect Fensterrect(const Layoutrec* l, Handle h) { return pv::layout::Fensterrect(l, Block(h)->Rahmen); }

// The right and bottom edges do not belong to the rectangle, so of two images that touch, one is
// hit at the shared edge.
bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Layoutbildinvalidieren works in sheet coordinates, which are scaled but not shifted by the
// scroll offset, hence Blattrect here and not Fensterrect.
void Invalidieren(Layoutrec* l, Handle h) {
    Layoutbildinvalidieren(pv::layout::Blattrect(l, Block(h)->Rahmen), l, h);
}

void Ganzneu(Layoutrec* l) {
    if (!l->Layoutfenster || !IsValidWindowPtr(l->Layoutfenster)) return;
    Redraw_layout(l->Layoutfenster, false);
    PrvFlushWindow(l->Layoutfenster);
}

// Unlinks `h` from the list; false when it is not in it.
bool Aushaengen(Layoutrec* l, Handle h) {
    // The walk starts at the head block so that the first image has a predecessor too. A nil `h`
    // must not enter the loop, because the last block's Naechstes is nil and would match it.
    for (Handle p = l && h ? l->Bilderkopf : nullptr; p; p = Block(p)->Naechstes)
        if (Block(p)->Naechstes == h) {
            Block(p)->Naechstes = Block(h)->Naechstes;
            // Cleared because the callers may append the block at the end of the list, where a
            // leftover link would lead back into it.
            Block(h)->Naechstes = nullptr;
            return true;
        }
    return false;
}

// Drawing the same rectangle a second time removes it, provided the port is the same and nothing
// was drawn there in between. The pen is reset afterwards so that later drawing is not in XOR.
void XorRahmen(const Rect& r) {
    Pattern grau{};
    PenNormal();
    PenMode(patXor);
    PenPat(GetQDGlobalsGray(&grau));
    FrameRect(&r);
    PenNormal();
}

}  // namespace

bool Bildinlayout(const Bildrec* bild) {
    if (!bild) return false;
    // The layout list has a head record as well, so the search starts at its successor.
    for (Layoutrec* l = G_anflayoutptr ? G_anflayoutptr->Naechstes : nullptr; l; l = l->Naechstes)
        for (Handle h = Erstes(l); h; h = Block(h)->Naechstes)
            if (Block(h)->Bild == bild) return true;
    return false;
}

bool Layoutbildselektiert(Layoutrec* layout) {
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes)
        if (Block(h)->Selektiert) return true;
    return false;
}

// The walk does not stop at the first match: later blocks lie further in front, so the last
// selected one is the frontmost.
Handle Layoutgetselection(Layoutrec* layout) {
    Handle gefunden = nullptr;
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes)
        if (Block(h)->Selektiert) gefunden = h;
    return gefunden;
}

// As images may overlap, the last hit in the list wins, which is the one the user sees on top.
Handle Layoutbildsuchen(Layoutrec* layout, Point lokal) {
    Handle gefunden = nullptr;
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes)
        if (In(lokal, Fensterrect(layout, h))) gefunden = h;
    return gefunden;
}

// With nil, or a handle that is not in this layout, the call deselects everything. Blocks whose
// flag stays clear are not invalidated, which limits the redraw to what changes.
void Bild_selektieren(Layoutrec* layout, Handle platziert) {
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes) {
        if (h == platziert) {
            Block(h)->Selektiert = 1;
            Invalidieren(layout, h);
        } else if (Block(h)->Selektiert) {
            Block(h)->Selektiert = 0;
            Invalidieren(layout, h);
        }
    }
}

void Layoutremoveakt(Layoutrec* layout, Handle platziert) {
    if (!layout) return;
    if (Aushaengen(layout, platziert)) {
        // An image that belongs to the placement goes with it; another one stays open. This comes
        // before DisposeHandle because the image pointer is read from the block.
        if (Block(platziert)->Bildeigen && Block(platziert)->Bild) Fensterinhaltloeschen(Block(platziert)->Bild);
        DisposeHandle(platziert);
    }
    Ganzneu(layout);
}

// Removes one image per call, the hindmost selected one. The loop has to end there, as the block
// that holds the link to the next image has been disposed of.
void Layoutselektionloeschen(Layoutrec* layout) {
    if (!layout) return;
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes)
        if (Block(h)->Selektiert) return Layoutremoveakt(layout, h);
    Ganzneu(layout);
}

void Layoutproportionalakt(Layoutrec* layout, Handle platziert) {
    if (!layout || !Block(platziert) || !Block(platziert)->Bild) return;
    Layoutbildrec& e = *Block(platziert);
    if (e.Bild->Bildbreite <= 0) return;
    const SInt32 w = e.Rahmen.right - e.Rahmen.left;
    // Left, top and width stay and the height follows the image's pixel ratio, rounded down: a
    // frame 200 wide with an image of 800 x 600 becomes 200 * 600 / 800 = 150 high.
    e.Rahmen.bottom = SInt16(std::min<SInt32>(32767, e.Rahmen.top + w * e.Bild->Bildhoehe / e.Bild->Bildbreite));
    Ganzneu(layout);
}

// The percentage refers to the pixel size at one point per pixel and ignores the image's
// resolution: 800 x 600 at 50 gives a frame of 400 x 300 points.
void Layoutscaleakt(SInt16 prozent, Layoutrec* layout, Handle platziert) {
    if (!layout || !Block(platziert) || !Block(platziert)->Bild) return;
    Layoutbildrec& e = *Block(platziert);
    const SInt16 w = Rund(e.Bild->Bildbreite * prozent / 100.0);
    const SInt16 h = Rund(e.Bild->Bildhoehe * prozent / 100.0);
    e.Rahmen.right = SInt16(std::min(32767, e.Rahmen.left + w));
    e.Rahmen.bottom = SInt16(std::min(32767, e.Rahmen.top + h));
    // The new size is kept while a frame that starts off the page is pushed back: left -20 and
    // right 380 become 0 and 400.
    if (e.Rahmen.left < 0) OffsetRect(&e.Rahmen, SInt16(-e.Rahmen.left), 0);
    if (e.Rahmen.top < 0) OffsetRect(&e.Rahmen, 0, SInt16(-e.Rahmen.top));
    Ganzneu(layout);
}

void Layoutbringtofront(Layoutrec* layout, Handle platziert) {
    if (Aushaengen(layout, platziert)) {
        // Starting at the head block also covers an image that was alone in the list, since the
        // head is then the last block.
        Handle letzter = layout->Bilderkopf;
        while (Block(letzter)->Naechstes) letzter = Block(letzter)->Naechstes;
        Block(letzter)->Naechstes = platziert;
    }
    if (layout) Ganzneu(layout);
}

void Layoutsendtoback(Layoutrec* layout, Handle platziert) {
    if (Aushaengen(layout, platziert)) {
        // Directly after the head is the rearmost place. The block takes over the head's link
        // before the head is pointed at it; the other way round the rest of the list would be
        // lost.
        Block(platziert)->Naechstes = Block(layout->Bilderkopf)->Naechstes;
        Block(layout->Bilderkopf)->Naechstes = platziert;
    }
    if (layout) Ganzneu(layout);
}

bool Fenster_in_layout_einfuegen(SInt16 x, SInt16 y, Layoutrec* layout, Bildrec* bild) {
    if (!layout || !bild) return false;
    // A resolution that rounds to 0 gives no printed size: such an image is
    // placed at one point per pixel.
    const SInt32 ax = std::lround(bild->Aufloesungx) > 0 ? std::lround(bild->Aufloesungx) : 72;
    const SInt32 ay = std::lround(bild->Aufloesungy) > 0 ? std::lround(bild->Aufloesungy) : 72;
    // The head block is created with the first image. If the second allocation fails, the empty
    // head stays and counts as an empty list.
    if (!layout->Bilderkopf) layout->Bilderkopf = NewHandleClear(sizeof(Layoutbildrec));
    Handle h = NewHandleClear(sizeof(Layoutbildrec));
    if (!h || !layout->Bilderkopf) {
        if (h) DisposeHandle(h);
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    // Marked as changed once both blocks exist, so a failed attempt leaves the layout's state
    // alone.
    Aktlayoutgeaendert(layout, true);
    // Locked because the reference `e` is used across the calls below. The cleared block leaves
    // Bildeigen at 0, so removing this placement later does not close the image.
    HLock(h);
    Layoutbildrec& e = *Block(h);
    e.Bild = bild;
    // Pixels become points, 72 to the inch: 3000 pixels at 300 per inch give 3000 * 72 / 300 = 720
    // points.
    const SInt32 w = bild->Bildbreite * 72 / ax, hoehe = bild->Bildhoehe * 72 / ay;
    e.Rahmen = Rect{y, x, SInt16(std::min<SInt32>(32767, y + hoehe)), SInt16(std::min<SInt32>(32767, x + w))};
    Invalidieren(layout, h);
    HUnlock(h);
    // Appended at the end, so the new image lies in front of the others.
    Handle letzter = layout->Bilderkopf;
    while (Block(letzter)->Naechstes) letzter = Block(letzter)->Naechstes;
    Block(letzter)->Naechstes = h;
    return true;
}

void Layoutbildeinfuegen(Point lokal, Bildrec* bild, Layoutrec* layout) {
    if (!layout || !bild) return;
    const SInt32 ax = std::lround(bild->Aufloesungx) > 0 ? std::lround(bild->Aufloesungx) : 72;
    const SInt32 ay = std::lround(bild->Aufloesungy) > 0 ? std::lround(bild->Aufloesungy) : 72;
    const double m = Massstab(layout);
    // The point is taken from the window to the page by adding the scroll offset and dividing by
    // the scale. Subtracting half the printed size (36 is half of 72) centres the image there:
    // page position 400 with 3000 pixels at 300 per inch gives 400 - 360 = 40.
    const SInt32 x = std::lround((lokal.h + layout->Layoutoffsetx) / m) - bild->Bildbreite * 36 / ax;
    const SInt32 y = std::lround((lokal.v + layout->Layoutoffsety) / m) - bild->Bildhoehe * 36 / ay;
    Fenster_in_layout_einfuegen(SInt16(std::clamp<SInt32>(x, -32768, 32767)),
                                SInt16(std::clamp<SInt32>(y, -32768, 32767)), layout, bild);
}

void Layoutbildverschieben(Point klick, Layoutrec* layout, Handle platziert) {
    if (!layout || !Block(platziert)) return;
    Aktlayoutgeaendert(layout, true);
    Mausformsetzen(kMoveCursor);
    // The previous lock state is restored at the end, so a caller that had locked the block finds
    // it still locked.
    const SInt8 zustand = HGetState(platziert);
    HLock(platziert);
    Rect r = Fensterrect(layout, platziert);
    Rect r0 = r;
    // The distance from the click to the corner is kept through the drag, so the image does not
    // jump to the mouse.
    const SInt16 dx = SInt16(r.left - klick.h), dy = SInt16(r.top - klick.v);
    const SInt16 breite = SInt16(r.right - r.left), hoehe = SInt16(r.bottom - r.top);
    Point maus = klick;
    bool shift = false;
    while (StillDown()) {
        // The frame is drawn, shown during the wait and drawn again at the same place to remove
        // it. `r` may change only after the second drawing, or a trace of the old frame would
        // stay.
        XorRahmen(r);
        PrvFlushWindow(layout->Layoutfenster);
        Wartenaufmaus(maus, false, shift);
        // The port is set again after the wait, so the erasing stroke lands in the same window as
        // the first one.
        Prvsetportvonwindow(layout->Layoutfenster);
        XorRahmen(r);
        r = Rect{SInt16(maus.v + dy), SInt16(maus.h + dx), SInt16(maus.v + dy + hoehe), SInt16(maus.h + dx + breite)};
    }
    // From window to sheet coordinates, which both the invalidation and the conversion back to
    // page units need.
    OffsetRect(&r, SInt16(layout->Layoutoffsetx), SInt16(layout->Layoutoffsety));
    OffsetRect(&r0, SInt16(layout->Layoutoffsetx), SInt16(layout->Layoutoffsety));
    // The old and the new place are both invalidated, the first to uncover what lay behind the
    // image, the second to show it.
    Layoutbildinvalidieren(r0, layout, platziert);
    Layoutbildinvalidieren(r, layout, platziert);
    Layoutbildrec& e = *Block(platziert);
    const double m = Massstab(layout);
    // The size comes from the stored frame, not from the dragged rectangle, so moving does not
    // change it through rounding: at scale 0.5 a width of 101 is 50.5 pixels and would come back
    // as 100 or 102.
    const SInt16 w = SInt16(e.Rahmen.right - e.Rahmen.left), h = SInt16(e.Rahmen.bottom - e.Rahmen.top);
    // Sheet position divided by scale: window left 90 with offset 60 at scale 0.5 gives 150 / 0.5
    // = 300.
    e.Rahmen.left = Rund(r.left / m);
    e.Rahmen.top = Rund(r.top / m);
    e.Rahmen.right = SInt16(std::min(32767, e.Rahmen.left + w));
    e.Rahmen.bottom = SInt16(std::min(32767, e.Rahmen.top + h));
    HSetState(platziert, zustand);
}

void Layoutbildaufziehen(Point klick, Layoutrec* layout, Handle platziert) {
    if (!layout || !Block(platziert) || !Block(platziert)->Bild) return;
    short geneva = 0;
    GetFNum(Str255("Geneva"), &geneva);
    Aktlayoutgeaendert(layout, true);
    Mausformsetzen(kResizeCursor);
    const SInt8 zustand = HGetState(platziert);
    HLock(platziert);
    const Bildrec* bild = Block(platziert)->Bild;
    // Width to height of the image itself, so proportional resizing also straightens a frame that
    // was distorted before.
    const double a = bild->Bildhoehe > 0 ? double(bild->Bildbreite) / double(bild->Bildhoehe) : 1.0;
    const double m = Massstab(layout);
    const bool metrisch = G_origingParameterPtr && G_origingParameterPtr->Metricnumbers != 0;
    Rect r = Fensterrect(layout, platziert);
    bool proportional = (GetCurrentKeyModifiers() & shiftKey) != 0;
    Point maus = klick;
    while (StillDown()) {
        // Window pixels to inches: 360 pixels at scale 0.5 are 720 points, so 10 inches, or 25.4
        // cm with metric numbers.
        double bw = (r.right - r.left) / m / 72.0, bh = (r.bottom - r.top) / m / 72.0;
        if (metrisch) {
            bw *= 2.54;
            bh *= 2.54;
        }
        Str255 t1, t2;
        Extendedinstring(bw, 1, t1, true);
        Extendedinstring(bh, 1, t2, true);
        const Str255 groesse(std::string(t1.view()) + " x " + std::string(t2.view()) + (metrisch ? " cm" : " inch"));
        // Redrawing the whole layout removes the frame and the labels of the previous round, so
        // they are drawn once here and not a second time as in Layoutbildverschieben.
        Redraw_layout(layout->Layoutfenster, false);
        Prvsetportvonwindow(layout->Layoutfenster);
        Str255 prozent;
        if (proportional && bild->Bildbreite > 0) {
            Str255 p;
            // Measured like Layoutscaleakt, against the pixel width: 200 window pixels at scale
            // 0.5 with an image 800 wide show 50%.
            Extendedinstring((r.right - r.left) / double(bild->Bildbreite) * 100.0 / m, 1, p, true);
            prozent = Str255(std::string(p.view()) + "%");
        }
        XorRahmen(r);
        TextFont(geneva);
        TextSize(9);
        TextMode(srcXor);
        MoveTo(SInt16(r.right + 5), SInt16(r.bottom + 5));
        DrawString(groesse);
        if (!prozent.view().empty()) {
            MoveTo(SInt16(r.right + 5), SInt16(r.bottom + 17));
            DrawString(prozent);
        }
        // Font, size and mode are set back for other drawing in this port.
        TextFont(0);
        TextSize(12);
        TextMode(srcOr);
        PrvFlushWindow(layout->Layoutfenster);
        Wartenaufmaus(maus, true, proportional);
        Prvsetportvonwindow(layout->Layoutfenster);
        // At least 10 window pixels remain on both axes, which also keeps the rectangle from
        // turning over when the mouse passes its left or top edge.
        r.right = SInt16(std::max<SInt32>(maus.h, r.left + 10));
        r.bottom = SInt16(std::max<SInt32>(maus.v, r.top + 10));
        if (proportional) {
            // The longer side leads and the other follows. With a ratio of 1.5, a drag to 300 x
            // 100 becomes 300 x 200, and one to 100 x 300 becomes 450 x 300.
            if (r.right - r.left > r.bottom - r.top) r.bottom = Rund(r.top + (r.right - r.left) / a);
            else r.right = Rund(r.left + (r.bottom - r.top) * a);
        }
    }
    Layoutbildrec& e = *Block(platziert);
    // Left and top are not written, so the corner opposite the grip stays exactly where it was,
    // whatever the scale rounds.
    e.Rahmen.right = SInt16(std::min<SInt32>(32767, e.Rahmen.left + std::lround((r.right - r.left) / m)));
    e.Rahmen.bottom = SInt16(std::min<SInt32>(32767, e.Rahmen.top + std::lround((r.bottom - r.top) / m)));
    HSetState(platziert, zustand);
    Ganzneu(layout);
}

// Moves all selected images by one page unit per key event, whatever the zoom. Other key codes
// return before anything is touched.
void Tasteinlayout(Layoutrec* layout, SInt16 tastencode, unsigned char, const EventRecord&) {
    if (!layout) return;
    SInt16 dx = 0, dy = 0;
    switch (tastencode) {
        case 123: case 115: dx = -1; break;
        case 126: case 116: dy = -1; break;
        case 124: case 119: dx = 1; break;
        case 125: case 121: dy = 1; break;
        default: return;
    }
    bool bewegt = false;
    for (Handle h = Erstes(layout); h; h = Block(h)->Naechstes)
        if (Block(h)->Selektiert) {
            OffsetRect(&Block(h)->Rahmen, dx, dy);
            bewegt = true;
        }
    if (!bewegt || !layout->Layoutfenster) return;
    Rect p{};
    Prvgetwindowrect(layout->Layoutfenster, &p);
    InvalWindowRect(layout->Layoutfenster, &p);
    Ganzneu(layout);
}

void Klick_ins_layoutfenster(Point where, WindowRef window) {
    Layoutrec* l = nullptr;
    if (!window || !Layoutfenstersuchen(l, window) || !l) return;
    Prvsetportvonwindow(window);
    ControlRef control = nullptr;
    ControlPartCode part = 0;
    SInt32 breite = 0, hoehe = 0;
    // Finds and tracks a control under the click and also delivers the size of the visible
    // content, which the code below uses as limit and as scroll step.
    Controlsuchen(window, where, &control, &part, &breite, &hoehe, l->Horizontalschieber, l->Vertikalschieber,
                  nullptr, nullptr);
    if (!control) {
        if (where.h >= breite || where.v >= hoehe) return;
        if (Handle h = Layoutbildsuchen(l, where)) {
            // Clicking an image that is already selected leaves the other selected ones as they
            // are; the drag still moves just the one under the mouse.
            if (!Block(h)->Selektiert) Bild_selektieren(l, h);
            const Rect r = Fensterrect(l, h);
            // The grip is the lower right corner, 8 window pixels each way at any zoom.
            if (where.h >= r.right - 8 && where.v >= r.bottom - 8) Layoutbildaufziehen(where, l, h);
            else Layoutbildverschieben(where, l, h);
        } else {
            for (Handle e = Erstes(l); e; e = Block(e)->Naechstes)
                if (Block(e)->Selektiert) {
                    Block(e)->Selektiert = 0;
                    Invalidieren(l, e);
                }
        }
        return;
    }
    if (control == l->Vertikalschieber) {
        if (part == kControlIndicatorPart) {
            // The control value counts in thousandths of the scrollable distance: a work height of
            // 1200 with 400 visible and a value of 250 gives 800 * 250 / 1000 = 200. When
            // everything fits, the distance and thus the offset are 0.
            l->Layoutoffsety = std::max<SInt32>(0, (l->Arbeitshoehe - hoehe)) * GetControlValue(control) / 1000;
            Ganzneu(l);
        } else {
            // Arrows and page areas scroll step by step through the two procedures, a page being
            // the visible height; Layoutoffsety is passed by reference as the position they
            // change.
            Schieberauswerten(window, control, part, hoehe, l->Arbeitshoehe, l->Layoutoffsety, Layoutscrollhoch,
                              Layoutscrollrunter, true, true);
        }
    } else if (control == l->Horizontalschieber) {
        if (part == kControlIndicatorPart) {
            l->Layoutoffsetx = std::max<SInt32>(0, (l->Arbeitsbreite - breite)) * GetControlValue(control) / 1000;
            Ganzneu(l);
        } else {
            Schieberauswerten(window, control, part, breite, l->Arbeitsbreite, l->Layoutoffsetx, Layoutscrolllinks,
                              Layoutscrollrechts, true, true);
        }
    }
}

void Layoutconverttoimage(Layoutrec* layout) {
    if (!layout || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // Static, so the value handed to the dialog calls lasts from one use of the command to the
    // next.
    static SInt32 position = 0;
    DialogRef d = ModalZeichnen(kConvertDialog, position);
    if (!d) return;
    // The stored value is limited before it is shown, so an out-of-range setting does not appear
    // in the field.
    p.Layoutconvertwithppi = std::clamp<SInt32>(p.Layoutconvertwithppi, 72, 1000);
    Integersetzen(d, kConvertResolutionItem, p.Layoutconvertwithppi);
    Itemtextselektieren(d, kConvertResolutionItem);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    // The field has to be read before the dialog is removed. Item 2 leaves without taking over
    // what was typed.
    if (item == 1) p.Layoutconvertwithppi = std::clamp<SInt32>(Integerholen(d, kConvertResolutionItem), 72, 1000);
    ModalLoeschen(d, position);
    if (item != 1) return;

    const SInt32 dpi = p.Layoutconvertwithppi;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Initfuerneuesbild(bild);
    bild->Aufloesungx = bild->Aufloesungy = dpi;
    // The page size is in points: 595 x 842 at 300 per inch gives 2479 x 3508 pixels.
    bild->Bildbreite = std::lround(dpi * double(layout->Papierbreite) / 72.0);
    bild->Bildhoehe = std::lround(dpi * double(layout->Papierhoehe) / 72.0);
    bild->Bildtiefe = 32;
    bild->Farbmodus = 4;
    Zaehler_starten(bild);
    bild->Formatname = Str255("Layout");
    bild->Dateivorhanden = false;
    const SInt32 status = Prvnewgworldandctab(&bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, 32,
                                              bild->Bildpalette, &bild->Bildfarbtabelle);
    if (status != 0 || !bild->Bildgworld) {
        // A missing world without an error code is reported as lack of memory. The record made
        // above is then discarded, as no window has been opened for it.
        Systemalrtausfuehren(SInt16(status ? status : memFullErr), Str255(), 0);
        Fensterinhaltloeschen(bild);
        return;
    }
    // The pixels stay locked while they are drawn into, and the current port is saved so that it
    // can be put back afterwards.
    PrvLockGWorld(bild->Bildgworld);
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    Rect alles{};
    PrvGetGWorldBounds(bild->Bildgworld, &alles);
    // The page is first cleared to white, so places without an image do not show whatever the new
    // pixel memory held.
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&alles);
    // The page is output at the chosen resolution on both axes, independent of the window's zoom
    // and scroll position.
    Layout_ausgeben(layout, dpi, dpi, Point{alles.top, alles.left});
    GWorldRestaurieren();
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    Neuesbild(bild, true, 0, false, false, 0, 0, 0, true, false);
}
