/*
 * Moves storyboard cells by drag and drop and accepts files dropped from other programs. A drag
 * carries the selection as one private block ("stry") plus an "hfs " item for each selected cell
 * that holds a document. While the mouse moves, Storyboardtrackingroutine keeps the target cell
 * and the drag attributes in shared variables; Storyboardreceiveroutine reads them, so tracking
 * must have run before a drop. The block starts with seven 32-bit words: 0, first column, first
 * row, columns, rows, anchor column, anchor row.
 */
#include "slideshow/StoryboardDrags.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/Alerts.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "records/SlideshowRecords.h"
#include "windows/DragHandlers.h"

namespace {

// Tracking state shared by all storyboard windows: the cell under the
// pointer (-1: none) and the row height of the window being tracked.
SInt32 L_zielspalte = -1;
SInt32 L_zielzeile = -1;
SInt32 L_zeilenhoehe = 60;

constexpr FlavorType kStry = FourCC("stry");
constexpr FlavorType kHfs = FourCC("hfs ");
constexpr FlavorType kFurl = FourCC("furl");
// Type (4), creator (4), Finder flags (2) and the 70-byte FSSpec add up to 80.
constexpr Size kHfsgroesse = 80;

SInt32 Erstezeile(const Storyboardrec* s) { return Storyboarderstezeile(s); }

Storyboardzellerec* Zelle(Storyboardrec* s, SInt32 spalte, SInt32 zeile) { return Storyboardzelle(s, spalte, zeile); }

// The flavour's 70-byte FSSpec: volume (2), folder (4), name in 64.
void Specschreiben(UInt8* p, const FSSpec& spec) {
    // The fields are copied one by one because the folder number sits at offset 2, without the
    // padding that a struct may have.
    std::memcpy(p, &spec.vRefNum, 2);
    std::memcpy(p + 2, &spec.parID, 4);
    std::memcpy(p + 6, spec.name.data, 64);
}
FSSpec Speclesen(const UInt8* p) {
    FSSpec spec;
    std::memcpy(&spec.vRefNum, p, 2);
    std::memcpy(&spec.parID, p + 2, 4);
    std::memcpy(spec.name.data, p + 6, 64);
    // The first byte is the length. Dropped data may hold any value there, and more than 63 would
    // reach past the 64-byte name.
    if (spec.name.data[0] > 63) spec.name.data[0] = 63;
    return spec;
}
// Reads through memcpy because the words in a cell, such as the one at offset 82, need not be
// aligned.
SInt32 Wort(const UInt8* p) {
    SInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// A file URL's path, with its %XX escapes decoded; empty when it is not one.
std::string Urlpfad(const std::string& url) {
    std::string rest;
    if (url.rfind("file://", 0) == 0) rest = url.substr(7);
    else if (url.rfind("file:", 0) == 0) rest = url.substr(5);
    else return {};
    if (!rest.empty() && rest[0] != '/') {
        const size_t slash = rest.find('/');  // a host name
        if (slash == std::string::npos) return {};
        rest = rest.substr(slash);
    }
    std::string pfad;
    for (size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits after the percent sign; an incomplete one such as "%4" at
        // the end stays as it is. The casts are needed because isxdigit must not get a negative
        // char.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(UInt8(rest[i + 1])) && std::isxdigit(UInt8(rest[i + 2]))) {
            pfad += char(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (rest[i] == '\r' || rest[i] == '\n') {
            break;
        } else {
            pfad += rest[i];
        }
    }
    return pfad;
}

// Every selected cell of the block lands inside the grid when moved by
// (dh, dv).
bool Allesimraster(const UInt8* block, SInt32 dh, SInt32 dv) {
    const SInt32 x0 = Wort(block + 4), y0 = Wort(block + 8), nx = Wort(block + 12), ny = Wort(block + 16);
    for (SInt32 j = 0; j < ny; ++j)
        for (SInt32 i = 0; i < nx && i < kStoryboardspalten; ++i) {
            const UInt8* z = block + kStoryboardkopf + (j * kStoryboardspalten + i) * kStoryboardzellgroesse;
            // Unselected cells inside the block's frame are not moved, so they may fall outside
            // the grid without blocking the move.
            if (!Wort(z + 82)) continue;
            const SInt32 c = x0 + i + dh, r = y0 + j + dv;
            if (c < 0 || c >= kStoryboardspalten || r < 0 || r >= kStoryboardzeilen) return false;
        }
    return true;
}

}  // namespace

// The first pass finds the smallest frame around the selection, the second copies its cells.
// Selected columns 2 to 4 in rows 1 to 2 give nx = 3 and ny = 2. The result is null without a
// selection or without memory; otherwise the caller owns the handle.
Handle Storyboardgetselectionhdl(Storyboardrec* storyboard) {
    SInt32 x0 = kStoryboardspalten, x1 = -1, y0 = kStoryboardzeilen, y1 = -1;
    const SInt32 zeilen = SInt32(storyboard->Zellen.size() / kStoryboardspalten);
    for (SInt32 r = 0; r < zeilen; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c)
            if (Zelle(storyboard, c, r)->Ausgewaehlt) {
                x0 = std::min(x0, c), x1 = std::max(x1, c), y0 = std::min(y0, r), y1 = std::max(y1, r);
            }
    if (x1 < 0) return nullptr;
    const SInt32 nx = x1 - x0 + 1, ny = y1 - y0 + 1;
    // Rows take the full grid width even when the frame is narrower, so a cell lies at j *
    // kStoryboardspalten + i. The cells right of the frame are not written and stay unselected
    // because the handle is cleared.
    Handle h = NewHandleClear(kStoryboardkopf + Size(ny) * kStoryboardspalten * kStoryboardzellgroesse);
    if (!h) return nullptr;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    const SInt32 kopf[7] = {0, x0, y0, nx, ny, storyboard->Ankerspalte, storyboard->Ankerzeile};
    std::memcpy(p, kopf, sizeof kopf);
    for (SInt32 j = 0; j < ny; ++j)
        for (SInt32 i = 0; i < nx; ++i) {
            const Storyboardzellerec& z = *Zelle(storyboard, x0 + i, y0 + j);
            UInt8* q = p + kStoryboardkopf + (j * kStoryboardspalten + i) * kStoryboardzellgroesse;
            // Layout of a cell: FSSpec at 0, type at 70, creator at 74, Wert at 78 and the
            // selection flag at 82. The readers in this file rely on these offsets.
            Specschreiben(q, z.Spec);
            std::memcpy(q + 70, &z.Typ, 4);
            std::memcpy(q + 74, &z.Creator, 4);
            std::memcpy(q + 78, &z.Wert, 4);
            const SInt32 sel = z.Ausgewaehlt ? 1 : 0;
            std::memcpy(q + 82, &sel, 4);
        }
    return h;
}

OSErr Storyboarddragdatenhinzufuegen(Storyboardrec* storyboard, DragRef drag, DragItemRef& item) {
    Handle block = Storyboardgetselectionhdl(storyboard);
    if (!block) {
        // A null block must not pass as success: if the memory manager reports no error,
        // memFullErr is returned instead.
        const OSErr e = MemError();
        return e ? e : memFullErr;
    }
    // The block gets a number far from those of the file items, which count up from 1, so that the
    // two don't share an item.
    item = 32000;
    HLock(block);
    const UInt8* p = reinterpret_cast<const UInt8*>(*block);
    OSErr status = AddDragItemFlavor(drag, item, kStry, p, GetHandleSize(block), flavorNotSaved);
    const SInt32 nx = Wort(p + 12), ny = Wort(p + 16);
    DragItemRef naechstes = 1;
    for (SInt32 j = 0; j < ny && status == noErr; ++j)
        for (SInt32 i = 0; i < nx && status == noErr; ++i) {
            const UInt8* z = p + kStoryboardkopf + (j * kStoryboardspalten + i) * kStoryboardzellgroesse;
            // Byte 6 is the length of the file name, so selected cells without a document add no
            // file item; they still travel in the block.
            if (!Wort(z + 82) || z[6] == 0) continue;
            UInt8 hfs[kHfsgroesse] = {};
            std::memcpy(hfs, z + 70, 8);  // type and creator; Finder flags 0
            std::memcpy(hfs + 10, z, 70);
            status = AddDragItemFlavor(drag, naechstes++, kHfs, hfs, kHfsgroesse, 0);
        }
    // The drag manager has copied the flavour data by now, so the block can go on success and on
    // failure alike.
    DisposeHandle(block);
    return status;
}

OSErr Storyboarddragregionerzeugen(Storyboardrec* storyboard, RgnHandle& region, DragItemRef item, DragRef drag) {
    Rect port;
    GetWindowPortBounds(storyboard->Storyboardfenster, &port);
    // LocalToGlobal works in the current port, so the storyboard window's port must be set, as
    // Storyboarddragstarten does. The corner then serves as the offset for all cell rectangles.
    Point ecke{port.top, port.left};
    LocalToGlobal(&ecke);
    RgnHandle zelle = NewRgn();
    const SInt32 zeilen = SInt32(storyboard->Zellen.size() / kStoryboardspalten);
    for (SInt32 r = 0; r < zeilen; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            if (!Zelle(storyboard, c, r)->Ausgewaehlt) continue;
            Rect z;
            Storyboardzellerect(storyboard, c, r, z);
            OffsetRect(&z, ecke.h, ecke.v);
            RectRgn(zelle, &z);
            UnionRgn(region, zelle, region);
        }
    // Turns the filled cells into an outline: a copy shrunk by one pixel on each side is taken out
    // of the region, which leaves a one-pixel frame. The work region zelle is reused for this.
    CopyRgn(region, zelle);
    InsetRgn(zelle, 1, 1);
    DiffRgn(region, zelle, region);
    DisposeRgn(zelle);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    return SetDragItemBounds(drag, item, &bounds);
}

void Storyboarddragstarten(Storyboardrec* storyboard, const EventRecord& event) {
    if (!storyboard || !storyboard->Storyboardfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(storyboard->Storyboardfenster);
    DragSendDataUPP senden = NewDragSendDataUPP(Storyboardsenddataproc);
    // A starting value for the attributes; Storyboardtrackingroutine overwrites it with the real
    // ones as soon as it is called.
    L_dragattributes = 4;
    DragRef drag = nullptr;
    RgnHandle region = NewRgn();
    OSErr status = NewDrag(&drag);
    DragItemRef item = 0;
    // Each step runs if the one before succeeded, while the clean-up below runs in every case and
    // therefore checks the drag reference for null.
    if (status == noErr) status = Storyboarddragdatenhinzufuegen(storyboard, drag, item);
    if (status == noErr) status = Storyboarddragregionerzeugen(storyboard, region, item, drag);
    if (status == noErr) status = SetDragSendProc(drag, senden, storyboard);
    if (status == noErr) status = TrackDrag(drag, &event, region);
    DisposeRgn(region);
    if (drag) DisposeDrag(drag);
    DisposeDragSendDataUPP(senden);
    SetPort(alt);
    // A drag that the user cancels is no failure and brings no alert.
    if (status != noErr && status != userCanceledErr) Systemalrtausfuehren(status, Str255(), 0);
}

// The flavours are added with their data, so there is none to supply later and every request is
// refused.
OSErr Storyboardsenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }

OSErr Storyboardtrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* s = static_cast<Storyboardrec*>(refcon);
    if (!s) return noErr;
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    // Kept for Storyboardreceiveroutine, which tells a move within the window from a copy by it.
    L_dragattributes = attribute;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Rect ablage;
    GetWindowPortBounds(window, &ablage);
    ablage.right = SInt16(ablage.right - 15);
    ablage.bottom = SInt16(ablage.bottom - 15);
    // HideDragHilite is called just when a highlight is showing, and Hervorgehoben is cleared with
    // it so that the two stay in step.
    auto verbergen = [&] {
        if (s->Hervorgehoben) HideDragHilite(drag);
        s->Hervorgehoben = false;
    };
    switch (message) {
        case kDragTrackingEnterWindow:
            // Files from other programs come as file URLs.
            s->Akzeptiert = Istypeavailable(drag, kHfs) || Istypeavailable(drag, kFurl);
            s->Hervorgehoben = false;
            L_zielspalte = L_zielzeile = -1;
            // At least 1, because the height is a divisor when the row is worked out.
            L_zeilenhoehe = std::max<SInt32>(1, Getstoryboardcellheight(s));
            break;
        case kDragTrackingInWindow: {
            if (!s->Akzeptiert) break;
            Point maus{};
            GetDragMouse(drag, &maus, nullptr);
            GlobalToLocal(&maus);
            if (!PtInRect(maus, &ablage)) {
                verbergen();
                break;
            }
            const SInt32 x0 = Storyboardbeschriftungsbreite(s);
            SInt32 spalte = -1, links = x0, spaltenlinks = 0;
            // Column widths differ, so the column is found by adding them up from the label's
            // right edge. Left of that edge or beyond the last column, spalte stays -1 and no cell
            // is marked.
            if (maus.h > x0)
                for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
                    if (links + s->Spaltenbreite[c] > maus.h) {
                        spalte = c;
                        spaltenlinks = links;
                        break;
                    }
                    links += s->Spaltenbreite[c];
                }
            // With a height of 60 and row 3 at the top, v = 130 gives 130 / 60 + 3 = 5.
            const SInt32 zeile = maus.v / L_zeilenhoehe + Erstezeile(s);
            if (spalte < 0) {
                verbergen();
                break;
            }
            // While the mouse stays in a marked cell nothing is redrawn, which avoids flicker.
            if (spalte == L_zielspalte && zeile == L_zielzeile && s->Hervorgehoben) break;
            L_zielspalte = spalte;
            L_zielzeile = zeile;
            verbergen();
            const SInt32 oben = L_zeilenhoehe * (zeile - Erstezeile(s));
            Rect z{SInt16(oben), SInt16(spaltenlinks), SInt16(oben + L_zeilenhoehe),
                   SInt16(spaltenlinks + s->Spaltenbreite[spalte])};
            if (pv::ui::drag::ShowHiliteRect(drag, z)) s->Hervorgehoben = true;
            break;
        }
        case kDragTrackingLeaveWindow:
            if (s->Hervorgehoben && s->Akzeptiert) HideDragHilite(drag);
            s->Hervorgehoben = false;
            s->Akzeptiert = false;
            break;
        default:
            break;
    }
    SetPort(alt);
    return noErr;
}

// Looks for storyboard blocks first and handles plain files in a second pass. A drop that starts
// and ends in the same window is a move, any other block is copied.
OSErr Storyboardreceiveroutine(WindowRef, void* refcon, DragRef drag) {
    auto* s = static_cast<Storyboardrec*>(refcon);
    if (!s) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) anzahl = 0;
    const bool verschieben = (L_dragattributes & kDragInsideSenderWindow) != 0;
    bool zellen = false;
    for (UInt16 n = 1; n <= anzahl; ++n) {
        DragItemRef item = 0;
        Size groesse = 0;
        if (GetDragItemReferenceNumber(drag, n, &item) != noErr || GetFlavorDataSize(drag, item, kStry, &groesse) != noErr)
            continue;
        zellen = true;
        if (groesse < kStoryboardkopf) continue;
        OSErr e = noErr;
        // Temporary memory is tried first, then the application's own heap; if both fail, the item
        // is skipped.
        Handle block = TempNewHandle(groesse, &e);
        if (!block) block = NewHandle(groesse);
        if (!block) continue;
        HLock(block);
        UInt8* p = reinterpret_cast<UInt8*>(*block);
        if (GetFlavorData(drag, item, kStry, p, &groesse, 0) == noErr && groesse >= kStoryboardkopf) {
            const SInt32 x0 = Wort(p + 4), y0 = Wort(p + 8), ax = Wort(p + 20), ay = Wort(p + 24);
            // The counts come from the dragged data, so columns are limited to the grid and rows
            // to what the received bytes can hold.
            const SInt32 nx = std::min<SInt32>(Wort(p + 12), kStoryboardspalten);
            const SInt32 ny = std::min<SInt32>(Wort(p + 16), SInt32((groesse - kStoryboardkopf) /
                                                                     (kStoryboardspalten * kStoryboardzellgroesse)));
            // The anchor cell lands on the target cell and the others keep their distance to it:
            // with the anchor in column 2 and the target in column 5, dh is 3 and column 4 goes to
            // 7.
            const SInt32 dh = L_zielspalte - ax, dv = L_zielzeile - ay;
            // A move whose cells would leave the grid (or with no target
            // cell) is refused so that no cell is lost.
            const bool moeglich = L_zielspalte >= 0 && Allesimraster(p, dh, dv);
            if (!verschieben || moeglich) {
                auto zelle = [&](SInt32 i, SInt32 j) {
                    return p + kStoryboardkopf + (j * kStoryboardspalten + i) * kStoryboardzellgroesse;
                };
                // All source cells are emptied before the first one is written. The old and new
                // places may overlap, as when two rows move down by one, and emptying later would
                // wipe out cells just placed. The data is still in the block.
                if (verschieben) {
                    FSSpec leer;
                    for (SInt32 j = 0; j < ny; ++j)
                        for (SInt32 i = 0; i < nx; ++i)
                            if (Wort(zelle(i, j) + 82))
                                Storyboardsetcell(s, x0 + i, y0 + j, leer, FourCC("    "), FourCC("    "), false);
                }
                for (SInt32 j = 0; j < ny; ++j)
                    for (SInt32 i = 0; i < nx; ++i) {
                        const UInt8* z = zelle(i, j);
                        if (!Wort(z + 82)) continue;
                        OSType typ, creator;
                        std::memcpy(&typ, z + 70, 4);
                        std::memcpy(&creator, z + 74, 4);
                        if (L_zielspalte >= 0)
                            Storyboardsetcell(s, x0 + i + dh, y0 + j + dv, Speclesen(z), typ, creator, true);
                    }
            }
        }
        DisposeHandle(block);
    }
    // A storyboard drag also carries its documents as "hfs " items; without this return they would
    // be placed a second time.
    if (zellen || verschieben) return noErr;
    for (UInt16 n = 1; n <= anzahl; ++n) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, n, &item) != noErr) continue;
        UInt8 hfs[kHfsgroesse] = {};
        // GetFlavorData overwrites the size with the real one, so it has to be set anew for every
        // item.
        Size groesse = kHfsgroesse;
        FSSpec spec;
        OSType typ = 0, creator = 0;
        if (GetFlavorData(drag, item, kHfs, hfs, &groesse, 0) == noErr) {
            if (groesse < kHfsgroesse) continue;
            std::memcpy(&typ, hfs, 4);
            std::memcpy(&creator, hfs + 4, 4);
            spec = Speclesen(hfs + 10);
        } else if (GetFlavorDataSize(drag, item, kFurl, &groesse) == noErr && groesse > 0 && groesse < 65536) {
            std::string url(size_t(groesse), '\0');
            if (GetFlavorData(drag, item, kFurl, url.data(), &groesse, 0) != noErr) continue;
            const std::string pfad = Urlpfad(url);
            if (pfad.empty() || pv::files::PathToSpec(pfad, spec) != noErr) continue;
            FInfo info;
            // Type and creator stay 0 when the file information can't be read, and the file is
            // still placed.
            if (FSpGetFInfo(&spec, &info) == noErr) typ = info.fdType, creator = info.fdCreator;
        } else {
            continue;
        }
        if (L_zielspalte < 0) continue;
        Storyboardsetcell(s, L_zielspalte, L_zielzeile, spec, typ, creator, true);
        // Several files go one below the other: three files dropped on row 4 take rows 4, 5 and 6.
        ++L_zielzeile;
    }
    return noErr;
}

void Storyboarddragroutineninstallieren(Storyboardrec* storyboard) {
    if (!storyboard || !storyboard->Storyboardfenster) return;
    // Both handlers get the storyboard as their refcon and use it on every call, so the record
    // must live until Storyboarddragroutinenentfernen has run.
    pv::ui::drag::InstallHandlers(storyboard->Storyboardfenster, Storyboardtrackingroutine, Storyboardreceiveroutine,
                                  storyboard, storyboard->Trackinghandler, storyboard->Receivehandler);
}

void Storyboarddragroutinenentfernen(Storyboardrec* storyboard) {
    if (!storyboard) return;
    pv::ui::drag::RemoveHandlers(storyboard->Storyboardfenster, storyboard->Trackinghandler, storyboard->Receivehandler);
}
