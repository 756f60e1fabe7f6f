/*
 * Runs both ends of a picture drag in an image window. Pictdragstarten lifts the selected pixels,
 * attaches them to a drag with their shape and size, adds an outline and tracks the mouse.
 * Meanwhile Picttrackingroutine keeps L_dragattributes and the drag flags in the image record up
 * to date. On the drop Pictreceiveroutine reads both to choose between shifting the floating
 * selection and inserting the picture as a new one, so it depends on the tracking messages that
 * came before it. The sender's item bounds and its RECT bytes are what the receiver takes place
 * and size from, so the two sides must change together.
 */
#include "windows/WindowDrags.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Drag.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "records/Globals.h"
#include "tools/Selection.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "windows/DragHandlers.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/PictureRendering.h"
#include "windows/SelectionEnd.h"

namespace {

constexpr SInt16 kCursorVerschieben = 150;
constexpr SInt16 kCursorKopieren = 181;

const Parameterrec* Einstellungen() { return G_origingParameterPtr; }

// Snaps a coordinate to the grid of `raster` (integer division toward zero).
SInt32 Rasterpunkt(SInt32 wert, SInt32 raster) {
    // Also keeps a grid of 0 from dividing by zero. With a grid of 10, 14 becomes 10 and 15
    // becomes 20; because of the truncation -7 becomes 0.
    if (raster <= 0) return wert;
    return raster * ((wert + raster / 2) / raster);
}

// Includes the null check on the settings: callers read Editgridx and Editgridy through the same
// pointer without testing it again.
bool Rasteraktiv() { return Einstellungen() && Einstellungen()->Editgridactive == 1; }

void Fensterrechteckvon(const Bildrec* bild, Rect* r) {
    const PrvLongRect& m = bild->Markierungsrect;
    Zielrechteckbestimmen(bild, m.left, m.top, m.right, m.bottom, r);
}

// The drop area: the port rectangle less the scroll bars.
Rect Dropbereich(WindowRef window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    r.right = SInt16(r.right - 15);
    r.bottom = SInt16(r.bottom - 15);
    return r;
}

// Attaches 'PICT', 'rgn ' (shaped selections) and 'RECT' to item 1.
OSErr Pictdragdatenhinzufuegen(WindowRef window, DragRef drag, DragItemRef& item) {
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return eofErr;  // no image record for the window
    const SInt32 breite = PrvLongRectWidth(&bild->Markierungsrect);
    const SInt32 hoehe = PrvLongRectHeight(&bild->Markierungsrect);
    Handle bildhdl = Picthandleerzeugen(bild, breite, hoehe, 72, 72);
    if (!bildhdl) return memFullErr;
    // Must stay the same number that Pictdragstarten passes to SetDragItemBounds.
    item = 1;
    // Locked because the bare pointer *bildhdl is handed over, and an unlocked block could move
    // during the call.
    HLock(bildhdl);
    OSErr err = AddDragItemFlavor(drag, item, FourCC("PICT"), *bildhdl, GetHandleSize(bildhdl), 0);
    DisposeHandle(bildhdl);
    if (err == noErr && !bild->Markierungrechteckig && bild->Markierungsregion) {
        // The shape as its bounding box and outline rows (the region's own
        // flattened form).
        std::vector<UInt8> flach = pv::windows::drag::Regionflach(bild->Markierungsregion);
        // A region that flattens to nothing is no error: the drag then goes out without a shape,
        // as for a rectangular selection.
        if (!flach.empty()) err = AddDragItemFlavor(drag, item, FourCC("rgn "), flach.data(), Size(flach.size()), flavorNotSaved);
    }
    if (err == noErr) {
        // Four big-endian 16-bit values in the order top, left, bottom, right, with the origin at
        // 0, 0. A selection 300 high and 20 wide ends in 01 2C 00 14. Pictreceiveroutine decodes
        // the same layout.
        const UInt8 rect[8] = {0, 0, 0, 0, UInt8(hoehe >> 8), UInt8(hoehe), UInt8(breite >> 8), UInt8(breite)};
        err = AddDragItemFlavor(drag, item, FourCC("RECT"), rect, 8, 0);
    }
    return err;
}

}  // namespace

namespace {
// The translucent image of a picture drag ("drag translucent"): the lifted
// pixels as large as the selection shows on the screen (`global`), masked by
// the selection's shape, where the selection lies. Nothing for an image as
// large as 9/10 of the main screen either way.
void Dragbildsetzen(DragRef drag, Bildrec* bild, const Rect& global) {
    // The image is optional: each early return leaves the drag as it was, and it goes on with the
    // outline alone.
    GDHandle haupt = GetMainDevice();
    if (!haupt || !*haupt || !bild->Markierungsgworld) return;
    const Rect schirm = (*haupt)->gdRect;
    const SInt32 breite = global.right - global.left, hoehe = global.bottom - global.top;
    // Reaching the limit on one axis is enough. On a screen 1280 wide the limit is 1152, so a
    // selection 1152 wide gets no image while 1151 still does.
    if (breite < 1 || hoehe < 1 || breite >= (schirm.right - schirm.left) * 9 / 10 ||
        hoehe >= (schirm.bottom - schirm.top) * 9 / 10)
        return;
    const Rect ziel{0, 0, SInt16(hoehe), SInt16(breite)};
    GWorldPtr abbild = nullptr;
    if (NewGWorld(&abbild, 32, &ziel, nullptr, nullptr, 0) != noErr || !abbild) return;
    Rect quelle{};
    GetPortBounds(bild->Markierungsgworld, &quelle);
    // Source and target rectangles may differ in size, so this also scales: 200 x 100 lifted
    // pixels shown at half zoom fill a 100 x 50 image.
    CopyBits(GetPortBitMapForCopyBits(bild->Markierungsgworld), GetPortBitMapForCopyBits(abbild), &quelle, &ziel,
             srcCopy, nullptr);
    RgnHandle maske = nullptr;
    if (!bild->Markierungrechteckig && bild->Markierungsregion) {
        maske = NewRgn();
        if (maske) {
            CopyRgn(bild->Markierungsregion, maske);
            Rect umfang{};
            GetRegionBounds(maske, &umfang);
            // Moves and scales the shape from its own bounding box to the image's rectangle at 0,
            // 0, so that the mask lines up with the scaled pixels.
            MapRgn(maske, &umfang, &ziel);
        }
    }
    SetDragImage(drag, GetGWorldPixMap(abbild), maske, Point{global.top, global.left}, kDragStandardTranslucency);
    if (maske) DisposeRgn(maske);
    DisposeGWorld(abbild);
}
}  // namespace

void Pictdragstarten(WindowRef window, const EventRecord& event) {
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    const Parameterrec* p = Einstellungen();
    // Trimming comes before the test for a selection, because Maxmarkierung works on the selection
    // that the rest of the routine then drags.
    if (Apfel_taste && p) {
        bool geaendert = false;
        Maxmarkierung(bild, true, p->Editcroptolerance, p->Editcropleft, p->Editcropright, p->Editcroptop,
                      p->Editcropbottom, geaendert, false);
    }
    if (!bild->Markierungvorhanden) return;
    // A selection that already floats keeps its pixels. Lifting it again would take them from the
    // image underneath and, with Editremoveselection, delete there a second time.
    if (!bild->Markierungsgworld) {
        bool kopie = false;
        if (!Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie)) return;
        if (p && p->Editremoveselection && bild->Markierungsgworld) {
            // Bildretten has to run before the deletion; afterwards the image no longer holds the
            // lifted pixels.
            Bildretten(bild, 14, 2, true);
            Pvdeleteselectioninmasterbitmap(bild);
        }
    }
    if (!bild->Markierungsgworld) return;
    SetPortWindowPort(window);
    DragSendDataUPP senden = NewDragSendDataUPP(Mysenddataproc);
    // A starting value for the shared attributes; Picttrackingroutine overwrites it with the
    // drag's real ones at each message.
    L_dragattributes = 4;
    DragRef drag = nullptr;
    OSErr err = NewDrag(&drag);
    RgnHandle umriss = nullptr;
    if (err == noErr) {
        DragItemRef item = 0;
        err = Pictdragdatenhinzufuegen(window, drag, item);
        if (err != noErr) {
            // Disposed of and set to null here, so that the cleanup at the end does not dispose of
            // the drag twice.
            DisposeDrag(drag);
            drag = nullptr;
        }
    }
    if (err == noErr) {
        Fensterinhaltzeichnen(bild, false);
        // The outline of the selection on the screen.
        Rect r{};
        Fensterrechteckvon(bild, &r);
        Point a{r.top, r.left}, b{r.bottom, r.right};
        // LocalToGlobal converts from the current port, which is why the window's port was set
        // above.
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        const Rect global{a.v, a.h, b.v, b.h};
        umriss = NewRgn();
        RgnHandle innen = NewRgn();
        bool ok = umriss && innen && Bildfenstersuchen(bild, window) && bild;
        if (ok) {
            if (bild->Markierungrechteckig || !bild->Markierungsregion) {
                RectRgn(umriss, &global);
            } else {
                CopyRgn(bild->Markierungsregion, umriss);
                Rect quelle{};
                GetRegionBounds(umriss, &quelle);
                MapRgn(umriss, &quelle, &global);
            }
            // Subtracting a copy inset by one pixel leaves a frame one pixel wide: from a 100 x 50
            // rectangle the inner 98 x 48 are taken out.
            CopyRgn(umriss, innen);
            InsetRgn(innen, 1, 1);
            DiffRgn(umriss, innen, umriss);
            Rect grenzen{};
            GetRegionBounds(umriss, &grenzen);
            // The frame's bounding box equals that of the whole selection. Pictreceiveroutine
            // takes the drop position from the top-left of these bounds.
            ok = SetDragItemBounds(drag, 1, &grenzen) == noErr;
        }
        if (innen) DisposeRgn(innen);
        if (ok) ok = SetDragSendProc(drag, senden, bild) == noErr;
        if (ok && p && p->Dragtranslucent) Dragbildsetzen(drag, bild, global);
        // Returns when the drag has ended, so the outline, the drag and the send routine must stay
        // alive until after this call.
        if (ok) TrackDrag(drag, &event, umriss);
    }
    if (umriss) DisposeRgn(umriss);
    if (drag) DisposeDrag(drag);
    DisposeDragSendDataUPP(senden);
    // At this point err holds the result of NewDrag or of attaching the data. A failure in the
    // outline steps only sets ok to false, and the drag is dropped without an alert.
    if (err != noErr && err != userCanceledErr) Systemalrtausfuehren(err, Str255(), 0);
}

OSErr Picttrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    // Stored before the null test because Pictreceiveroutine reads it at the drop to learn whether
    // the drag is still inside its own window.
    L_dragattributes = attribute;
    if (!bild) return noErr;
    switch (message) {
    case kDragTrackingEnterWindow:
        // The flavour is looked up once on entering; the later messages rely on this flag.
        bild->Dragannehmbar = Istypeavailable(drag, FourCC("PICT"));
        bild->Draghiliteaktiv = false;
        break;
    case kDragTrackingInWindow: {
        // The highlight waits until the drag has left the sending window once, so moving a
        // selection about in its own window shows no frame.
        if (bild->Dragannehmbar && (attribute & kDragHasLeftSenderWindow)) {
            Point maus{};
            GetDragMouse(drag, &maus, nullptr);
            GrafPtr alt = nullptr;
            GetPort(&alt);
            // GlobalToLocal uses the current port, so the window's port is set for the conversion
            // and the previous one put back straight after.
            SetPortWindowPort(window);
            GlobalToLocal(&maus);
            SetPort(alt);
            const Rect bereich = Dropbereich(window);
            if (PtInRect(maus, &bereich)) {
                if (!bild->Draghiliteaktiv) {
                    // The flag is set only when the highlight really appeared; after a failure the
                    // next message tries again.
                    if (pv::ui::drag::ShowHiliteRect(drag, bereich)) bild->Draghiliteaktiv = true;
                }
            } else if (bild->Draghiliteaktiv) {
                HideDragHilite(drag);
                bild->Draghiliteaktiv = false;
            }
        }
        if (bild->Draghiliteaktiv || (attribute & kDragInsideSenderWindow)) {
            SInt16 tasten = 0;
            GetDragModifiers(drag, &tasten, nullptr, nullptr);
            // The Option key decides between copy and move. The last value set here is the one
            // Pictreceiveroutine acts on.
            bild->Dragkopieren = (tasten & optionKey) != 0;
            Mausformsetzen(bild->Dragkopieren ? kCursorKopieren : kCursorVerschieben);
        }
        break;
    }
    case kDragTrackingLeaveWindow:
        if (bild->Draghiliteaktiv && bild->Dragannehmbar) HideDragHilite(drag);
        bild->Dragannehmbar = false;
        break;
    default: break;
    }
    return noErr;
}

// Handles each dragged item by itself: an item without PICT data, or one whose data cannot be
// read, is passed over and the loop goes on. The result is noErr in every case.
OSErr Pictreceiveroutine(WindowRef window, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    if (!bild) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return noErr;
    const Parameterrec* p = Einstellungen();
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        FlavorFlags flags = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        if (GetFlavorFlags(drag, item, FourCC("PICT"), &flags) != noErr) continue;
        // A move needs no picture data: the pixels already float in this record, so only their
        // rectangle is shifted.
        if ((L_dragattributes & kDragInsideSenderWindow) && !bild->Dragkopieren) {
            // Moving the floating selection within its window.
            SetPortWindowPort(window);
            Rect alt{};
            Fensterrechteckvon(bild, &alt);
            // The old place is invalidated before the shift and the new one after it; otherwise
            // one of the two would not be redrawn.
            InvalWindowRect(window, &alt);
            Rect grenzen{};
            if (GetDragItemBounds(drag, item, &grenzen) != noErr) continue;
            Point punkt{grenzen.top, grenzen.left};
            GlobalToLocal(&punkt);
            SInt32 x = 0, y = 0;
            Punktingrafikumrechnenxyohnecheck(bild, punkt, x, y);
            if (Rasteraktiv()) {
                // Snapping works on image coordinates here, so the grid does not depend on zoom or
                // scrolling. With a grid of 10, a drop at x 47 becomes 50, and a selection whose
                // left is 30 moves by 20.
                x = Rasterpunkt(x, p->Editgridx);
                y = Rasterpunkt(y, p->Editgridy);
            }
            PrvOffsetLongRect(&bild->Markierungsrect, x - bild->Markierungsrect.left, y - bild->Markierungsrect.top);
            Rect neu{};
            Fensterrechteckvon(bild, &neu);
            InvalWindowRect(window, &neu);
            bild->Markierungverschoben = true;
            continue;
        }
        // A picture from elsewhere (or a copy) becomes the new floating selection.
        Markierungloeschen(bild, true, true);
        Size groesse = 0;
        if (GetFlavorDataSize(drag, item, FourCC("PICT"), &groesse) != noErr || groesse <= 0) continue;
        Handle bildhdl = NewHandle(groesse);
        if (!bildhdl) continue;
        HLock(bildhdl);
        const bool gelesen = GetFlavorData(drag, item, FourCC("PICT"), *bildhdl, &groesse, 0) == noErr;
        HUnlock(bildhdl);
        // RECT is optional. Without it, or with a length other than 8 bytes, the rectangle stays
        // empty and width and height are passed on as 0.
        Rect rect{0, 0, 0, 0};
        Size rgroesse = 0;
        if (GetFlavorDataSize(drag, item, FourCC("RECT"), &rgroesse) == noErr) {
            UInt8 d[8] = {};
            rgroesse = 8;
            if (GetFlavorData(drag, item, FourCC("RECT"), d, &rgroesse, 0) == noErr && rgroesse == 8) {
                // High byte first, as the sender wrote it: 01 2C gives 300. The cast to SInt16
                // brings back negative values.
                rect.top = SInt16((d[0] << 8) | d[1]);
                rect.left = SInt16((d[2] << 8) | d[3]);
                rect.bottom = SInt16((d[4] << 8) | d[5]);
                rect.right = SInt16((d[6] << 8) | d[7]);
            }
        }
        RgnHandle maske = nullptr;
        Size mgroesse = 0;
        // The flattened form starts with a 16-bit size word, so longer data cannot be a region in
        // that form.
        if (GetFlavorDataSize(drag, item, FourCC("rgn "), &mgroesse) == noErr && mgroesse > 0 && mgroesse <= 0xFFFF) {
            std::vector<UInt8> daten(static_cast<size_t>(mgroesse));
            if (GetFlavorData(drag, item, FourCC("rgn "), daten.data(), &mgroesse, 0) == noErr)
                maske = pv::windows::drag::Regionausdaten(daten.data(), size_t(mgroesse));
        }
        Rect grenzen{};
        if (gelesen && GetDragItemBounds(drag, item, &grenzen) == noErr) {
            Point punkt{grenzen.top, grenzen.left};
            if (Rasteraktiv()) {
                punkt.h = SInt16(Rasterpunkt(punkt.h, p->Editgridx));
                punkt.v = SInt16(Rasterpunkt(punkt.v, p->Editgridy));
            }
            // Comes after the snapping because it overrides it: with this setting the picture goes
            // to 0, 0 wherever it was dropped.
            if (p && p->Editdragintotopleft) punkt = Point{0, 0};
            Picteinfuegenanxy(bild, bildhdl, maske, punkt, rect.right - rect.left, rect.bottom - rect.top);
        }
        // The picture handle and the mask belong to this pass of the loop and are released whether
        // or not the insertion ran.
        DisposeHandle(bildhdl);
        if (maske) DisposeRgn(maske);
    }
    return noErr;
}

