/*
 * Drag and drop of animation frames in the film strip: a tracking callback marks where a drop
 * would land, a receive callback reorders frames or takes in a picture from elsewhere, and a start
 * routine sends the current frame out as a PICT. They share state in the Bildrec. Filmdragquelle
 * holds the source frame while a drag from this strip runs and goes back to -1 at its end, which
 * is how the receiver tells a move from an import. Filmeinfuegeposition is the marked cell
 * boundary, counted from the first visible cell; at -1 a drop has no effect.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "processing/PictHandles.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"
#include "tools/ToolHelpers.h"
#include "records/Bildrec.h"
#include "windows/DragHandlers.h"
#include "windows/WindowDrags.h"
#include "windows/WindowTitles.h"

namespace {

// The strip of frame cells: the port rectangle less 61 pixels at the top and
// 11 at the bottom.
Rect Streifen(WindowRef fenster) {
    Rect r{};
    GetWindowPortBounds(fenster, &r);
    r.top = SInt16(r.top + 61);
    r.bottom = SInt16(r.bottom - 11);
    return r;
}

// Index of the frame in the leftmost cell; a strip without a slider starts at frame 0.
SInt32 Erstessichtbares(const Bildrec* bild) {
    return bild->Filmschieber ? GetControl32BitValue(bild->Filmschieber) : 0;
}

// The insertion mark at cell boundary p (drawn again, it is gone).
void Marke(Bildrec* bild, SInt32 p) {
    const Rect s = Streifen(bild->Filmfenster);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    PenSize(2, 2);
    PenMode(patXor);
    // p counts from the left edge of the strip, not from frame 0: boundary 3 with cells 80 wide
    // lies at 240.
    const SInt16 h = SInt16(p * bild->Filmzellenbreite);
    MoveTo(h, s.top);
    // The pen hangs below its coordinates, so with a height of 2 the mark ends on the strip's last
    // row.
    LineTo(h, SInt16(s.bottom - 2));
    PenSize(1, 1);
    PenMode(patCopy);
    SetPort(alt);
}

}  // namespace

OSErr Filmtrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    L_dragattributes = attribute;
    if (!bild) return noErr;
    switch (message) {
    case kDragTrackingEnterWindow:
        bild->Filmdragannehmbar = Istypeavailable(drag, FourCC("PICT"));
        bild->Filmdraghiliteaktiv = false;
        // Until the pointer has been over the strip there is no drop place, and the receive
        // routine discards the data.
        bild->Filmeinfuegeposition = -1;
        break;
    case kDragTrackingInWindow: {
        if (!bild->Filmdragannehmbar || bild->Filmzellenbreite <= 0) break;
        Point maus{};
        GetDragMouse(drag, &maus, nullptr);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // GlobalToLocal converts for the current port, so the window's port is set for it and the
        // old one put back.
        SetPortWindowPort(window);
        GlobalToLocal(&maus);
        SetPort(alt);
        const Rect s = Streifen(window);
        if (PtInRect(maus, &s)) {
            // The boundary is the left edge of the cell under the pointer: h = 170 with cells 80
            // wide gives 2.
            SInt32 p = maus.h / bild->Filmzellenbreite;
            if (!bild->Filmdraghiliteaktiv) {
                if (pv::ui::drag::ShowHiliteRect(drag, s)) bild->Filmdraghiliteaktiv = true;
            }
            const SInt32 erstes = Erstessichtbares(bild);
            // Stops at the boundary behind the last frame: with 5 frames, the first visible one 3
            // and p = 4, p becomes 2.
            if (erstes + p > bild->Filmframeanzahl) p = bild->Filmframeanzahl - erstes;
            if (p != bild->Filmeinfuegeposition) {
                // The mark is XORed, so the old one must be drawn again at its old place before
                // the position changes.
                if (bild->Filmeinfuegeposition >= 0) Marke(bild, bild->Filmeinfuegeposition);
                Marke(bild, p);
                bild->Filmeinfuegeposition = p;
            }
        } else if (bild->Filmdraghiliteaktiv) {
            HideDragHilite(drag);
            bild->Filmdraghiliteaktiv = false;
            if (bild->Filmeinfuegeposition >= 0) Marke(bild, bild->Filmeinfuegeposition);
            bild->Filmeinfuegeposition = -1;
        }
        break;
    }
    case kDragTrackingLeaveWindow:
        if (bild->Filmdraghiliteaktiv && bild->Filmdragannehmbar) HideDragHilite(drag);
        // Filmeinfuegeposition keeps its value here, so the receive routine can still read it; the
        // next enter resets it.
        bild->Filmdragannehmbar = false;
        break;
    default: break;
    }
    return noErr;
}

OSErr Filmreceiveroutine(WindowRef window, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    if (!bild) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return noErr;
    // Items without PICT data, or whose data cannot be read, are passed over and the rest still
    // handled.
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        Size groesse = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        if (GetFlavorDataSize(drag, item, FourCC("PICT"), &groesse) != noErr || groesse <= 0) continue;
        OSErr err = noErr;
        // Temporary memory is tried first, then the application's own heap.
        Handle daten = TempNewHandle(groesse, &err);
        if (!daten) daten = NewHandle(groesse);
        if (!daten) continue;
        HLock(daten);
        const bool gelesen = GetFlavorData(drag, item, FourCC("PICT"), *daten, &groesse, 0) == noErr;
        HUnlock(daten);
        if (!gelesen || bild->Filmeinfuegeposition == -1) {
            DisposeHandle(daten);
            continue;
        }
        if (bild->Filmdragquelle == -1) {
            // A picture from elsewhere: a new frame after the current one.
            Prvzeroscrap();
            HLock(daten);
            Prvputscrap(SInt32(groesse), FourCC("PICT"), *daten);
            HUnlock(daten);
            // The picture travels through the scrap because Frameeinfuegen with nil takes the
            // clipboard's picture.
            Frameeinfuegen(nullptr, bild);
        } else if (bild->Filmframes && bild->Filmframeanzahl > 0) {
            // Edits are stored while Filmaktuellesframe still names the right record. Clearing the
            // flag keeps Bildnranspringen from storing them again after the records have moved.
            if (bild->Framegeaendert && bild->Filmaktuellesframe >= 0 &&
                bild->Filmaktuellesframe < bild->Filmframeanzahl) {
                const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
                Gifframekopieren(bild, f[bild->Filmaktuellesframe].Framerect);
                bild->Framegeaendert = false;
            }
            const SInt32 n = bild->Filmframeanzahl;
            const SInt32 s = bild->Filmdragquelle;
            SInt32 d = Erstessichtbares(bild) + bild->Filmeinfuegeposition;
            // Taking the source out shifts later frames down by one. Moving frame 1 of A B C D E
            // to boundary 4 gives d = 3 and the order A C D B E.
            if (s < d) --d;
            if (s >= 0 && s < n && d >= 0 && d < n) {
                auto* f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
                // Copied out first, since the memmove overwrites this slot; the buffers a record
                // points to move along with it.
                const Filmframeeintrag bewegt = f[s];
                if (s < d) {
                    std::memmove(&f[s], &f[s + 1], size_t(d - s) * sizeof(Filmframeeintrag));
                } else if (s > d) {
                    std::memmove(&f[d + 1], &f[d], size_t(s - d) * sizeof(Filmframeeintrag));
                }
                f[d] = bewegt;
                Rect alles{};
                GetWindowPortBounds(window, &alles);
                InvalWindowRect(window, &alles);
                Bildnranspringen(bild, d, true, 0, 0);
                Bildgeaendert(bild, true, false, false, false);
            }
        }
        DisposeHandle(daten);
    }
    return noErr;
}

void Filmdropdragstarten(Bildrec* bild, const EventRecord& event) {
    if (!bild || !bild->Filmfenster || !bild->Filmframes || bild->Filmaktuellesframe < 0 ||
        bild->Filmaktuellesframe >= bild->Filmframeanzahl)
        return;
    SetPortWindowPort(bild->Filmfenster);
    DragSendDataUPP senden = NewDragSendDataUPP(Filmsenddataproc);
    L_dragattributes = 4;
    DragRef drag = nullptr;
    RgnHandle region = nullptr;
    if (NewDrag(&drag) == noErr) {
        const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        GWorldPtr puffer = f[bild->Filmaktuellesframe].Framegworld;
        Handle bildhdl = nullptr;
        if (puffer) {
            pv::bridges::GWorldLock sperre(puffer);
            bildhdl = Picthandleerzeugenpixmap(puffer, 0);
        }
        // Set before TrackDrag, because the receive routine runs inside that call when the drop
        // lands in this strip.
        bild->Filmdragquelle = bild->Filmaktuellesframe;
        bool ok = bildhdl != nullptr;
        if (ok) {
            HLock(bildhdl);
            ok = AddDragItemFlavor(drag, 1, FourCC("PICT"), *bildhdl, GetHandleSize(bildhdl), 0) == noErr;
        }
        // The Drag Manager has copied the flavor data, so the picture can go before the drag
        // starts.
        if (bildhdl) DisposeHandle(bildhdl);
        if (ok) {
            const Rect s = Streifen(bild->Filmfenster);
            // Left edge of the dragged cell: frame 5 with first visible frame 3 and cells 80 wide
            // gives 160.
            const SInt16 dh = SInt16((bild->Filmaktuellesframe - Erstessichtbares(bild)) * bild->Filmzellenbreite);
            Point a{s.top, dh}, b{s.bottom, SInt16(dh + bild->Filmzellenbreite)};
            LocalToGlobal(&a);
            LocalToGlobal(&b);
            const Rect zelle{a.v, a.h, b.v, b.h};
            region = NewRgn();
            ok = region && SetDragItemBounds(drag, 1, &zelle) == noErr;
            if (ok) RectRgn(region, &zelle);
        }
        if (ok) ok = SetDragSendProc(drag, senden, bild) == noErr;
        if (ok) TrackDrag(drag, &event, region);
    }
    if (region) DisposeRgn(region);
    if (drag) DisposeDrag(drag);
    // The routine pointer must last until TrackDrag has returned and the drag is disposed.
    DisposeDragSendDataUPP(senden);
    bild->Filmdragquelle = -1;
}
