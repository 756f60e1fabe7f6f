/*
 * Collects the connected pixels of similar colour around a seed point, one horizontal run at a
 * time, and either recolours them or only marks them in a mask. Both tools prepare the search
 * alike: Neuemaske supplies a zeroed mask, the image's pixel buffer is locked, Zielbestimmen reads
 * the clicked value and builds the match table, and a pointer-based entry routine packs everything
 * into a Fill for Region. The buffer has to stay locked from reading its base address until the
 * search ends, because the search works on raw addresses. Afterwards the fill tool may lay a
 * pattern through the mask, while the wand converts the mask into a selection region.
 */
#include "tools/FloodFill.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "effects/Undo.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/Selection.h"
#include "windows/WindowTitles.h"

namespace pv::tools::flood {

// One pending run of a scanline: the run xl..xr of row y was filled from the
// row y - dy; the row y + dy is still to be looked at.
struct Segment {
    // Example: {5, 10, 20, 1} asks for row 6 to be searched next to columns 10 to 20 of row 5, and
    // {5, 10, 20, -1} asks for row 4.
    SInt32 y, xl, xr, dy;
};

// Only a starting reserve: a fragmented area may need more, and the growth in push can then fail
// on its own.
inline constexpr size_t kStackStart = 10000;   // segments reserved before a fill
inline constexpr UInt32 kProgressTicks = 30;   // between two looks at the progress dialog

// The state of one fill; each entry routine makes its own.
struct Fill {
    UInt8* base;
    SInt32 rowBytes;
    SInt32 right, bottom;  // inclusive window; left and top are 0
    SInt32 depth;
    // Coded the way Raw answers for the same depth, otherwise the comparisons in Value make no
    // sense.
    SInt32 target;
    // A sum over the three channels, in 8-bit steps at 32 bits and in 5-bit steps at 16 bits;
    // indexed depths do not look at it.
    SInt32 limit;  // the largest colour distance that still counts as the target
    const Boolean* matchTable;
    // Result and visited set in one, so it must be zero where the search is to go. Zielbestimmen
    // leaves it nil because it calls nothing but Raw.
    UInt8* mask;
    SInt32 maskRowBytes;

    // The leftmost pixel is the top bit: x = 10 lies in byte 1 under the bit 0x20.
    bool Marked(SInt32 x, SInt32 y) const { return (mask[y * maskRowBytes + (x >> 3)] & (0x80u >> (x & 7))) != 0; }
    void Mark(SInt32 x, SInt32 y) { mask[y * maskRowBytes + (x >> 3)] |= UInt8(0x80u >> (x & 7)); }

    // Folds every matching index into the target, so the scan loops can test a whole tolerance
    // range with one equality. Masking with 255 keeps the lookup inside the 256 entries.
    SInt32 Indexed(SInt32 index) const {
        const bool gleich = matchTable ? matchTable[index & 255] != 0 : index == target;
        return gleich ? target : index;
    }

    // The pixel's own value: the index, 0RRRRRGGGGGBBBBB or 0x00RRGGBB.
    SInt32 Raw(SInt32 x, SInt32 y) const {
        const UInt8* row = base + Size(y) * rowBytes;
        switch (depth) {
        // Packed depths hold the leftmost pixel in the highest bits: at depth 1, x = 10 is byte 1
        // shifted right by 5; at depth 4 an even x is the high half of the byte.
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        case 8: return row[x];
        // The high byte comes first in memory, and the mask drops the unused top bit so that it
        // cannot influence a comparison.
        case 16: return ((SInt32(row[2 * x]) << 8) | row[2 * x + 1]) & 0x7FFF;
        case 32: {
            // Byte 0 of the pixel is left out, so two pixels that differ only there count as the
            // same colour.
            const UInt8* p = row + 4 * Size(x);
            return SInt32(p[1]) << 16 | SInt32(p[2]) << 8 | p[3];
        }
        default: return 0;
        }
    }

    // The pixel's value, or the target when it counts as the target colour.
    SInt32 Value(SInt32 x, SInt32 y) const {
        const SInt32 v = Raw(x, y);
        switch (depth) {
        case 1:
        case 2:
        case 4:
        case 8: return Indexed(v);
        case 16: {
            // Raw has already cleared bit 15, so v >> 10 needs no mask, whereas the target comes
            // from the caller and is masked.
            const SInt32 d = std::abs((v >> 10) - ((target >> 10) & 31)) +
                             std::abs(((v >> 5) & 31) - ((target >> 5) & 31)) + std::abs((v & 31) - (target & 31));
            return d <= limit ? target : v;
        }
        case 32: {
            // Example: target 0x102030 and pixel 0x122834 differ by 2 + 8 + 4 = 14, which matches
            // under tolerance 5 (limit 15) but not under tolerance 4 (limit 12).
            const SInt32 d = std::abs((v >> 16) - ((target >> 16) & 255)) +
                             std::abs(((v >> 8) & 255) - ((target >> 8) & 255)) + std::abs((v & 255) - (target & 255));
            return d <= limit ? target : v;
        }
        default: return target == 0 ? 1 : 0;  // depths the fill does not know match nothing
        }
    }

    // The pixel test of both loops: a pixel already taken up answers -1,
    // which no pixel value equals, so it is never taken up again (also when
    // the seed's value is not the target).
    SInt32 Test(SInt32 x, SInt32 y) const { return Marked(x, y) ? -1 : Value(x, y); }

    // FloodWritePixel.
    void Write(SInt32 x, SInt32 y, SInt32 value) {
        // Packed depths clear and set only the pixel's own bits, since its neighbours share the
        // byte. At 32 bits byte 0 keeps its old content.
        UInt8* row = base + Size(y) * rowBytes;
        switch (depth) {
        case 1: {
            const int s = 7 - (x & 7);
            row[x >> 3] = UInt8((row[x >> 3] & ~(1u << s)) | ((value & 1) << s));
            break;
        }
        case 2: {
            const int s = 6 - 2 * (x & 3);
            row[x >> 2] = UInt8((row[x >> 2] & ~(3u << s)) | ((value & 3) << s));
            break;
        }
        case 4: {
            const int s = x & 1 ? 0 : 4;
            row[x >> 1] = UInt8((row[x >> 1] & ~(15u << s)) | ((value & 15) << s));
            break;
        }
        case 8: row[x] = UInt8(value); break;
        case 16:
            row[2 * x] = UInt8((value >> 8) & 0x7F);
            row[2 * x + 1] = UInt8(value);
            break;
        case 32: {
            UInt8* p = row + 4 * Size(x);
            p[1] = UInt8(value >> 16);
            p[2] = UInt8(value >> 8);
            p[3] = UInt8(value);
            break;
        }
        default: break;
        }
        // Marking belongs to every write: a new colour may still lie within the tolerance, and
        // without the bit the scan would take the same pixel up again and again.
        Mark(x, y);
    }
};

// Heckbert's scanline seed fill over the fill state. Filling writes each
// pixel taken up; marking (the magic wand) only sets its mask bit.
template <bool Filling>
OSErr Region(Fill& f, SInt32 x, SInt32 y, SInt32 fillValue, bool force, Prozentdialogrec* progress) {
    // Pending runs wait here instead of in recursive calls, so the depth of the search is bounded
    // by the heap and not by the call stack.
    std::vector<Segment> stack;
    try {
        stack.reserve(kStackStart);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // A seed outside the window is no error: the mask stays as it was.
    if (x < 0 || x > f.right || y < 0 || y > f.bottom) return noErr;
    auto test = [&f](SInt32 px, SInt32 py) { return f.Test(px, py); };
    auto take = [&](SInt32 px, SInt32 py) {
        if constexpr (Filling)
            f.Write(px, py, fillValue);
        else
            f.Mark(px, py);
    };
    // The scan compares with the seed's answer, not with the target directly. Usually both are the
    // same; a seed outside the tolerance gives its own raw value, and the area is then made of
    // pixels with exactly that value.
    const SInt32 ov = test(x, y);
    // Filling a colour with itself would change nothing, so it ends here. With force the run goes
    // on, because the caller needs the mask even though the pixels keep their value.
    if (Filling && ov == fillValue && !force) return noErr;
    if (ov < 0) return noErr;  // already in the area

    bool vollerspeicher = false;
    auto push = [&](SInt32 sy, SInt32 xl, SInt32 xr, SInt32 dy) {
        // Segments leading out of the image are dropped here, which is why the main loop can use
        // s.y + dy as a row without checking it.
        if (sy + dy < 0 || sy + dy > f.bottom) return;
        try {
            stack.push_back(Segment{sy, xl, xr, dy});
        } catch (const std::bad_alloc&) {
            // The exception must not leave the fill; the flag ends the loop and turns into
            // memFullErr.
            vollerspeicher = true;
        }
    };
    push(y, x, x, 1);
    // This second segment names the row below the seed with direction -1 and so leads to the
    // seed's own row. Being on top of the stack it is handled first; the one before it covers the
    // row underneath.
    push(y + 1, x, x, -1);
    UInt32 zuletzt = TickCount();
    while (!stack.empty() && !vollerspeicher) {
        const Segment s = stack.back();
        stack.pop_back();
        const SInt32 dy = s.dy;
        const SInt32 x1 = s.xl, x2 = s.xr;
        y = s.y + dy;
        SInt32 l = 0;
        // Walks left from the start of the parent run and may go past it, as far as column 0.
        for (x = x1; x >= 0 && test(x, y) == ov; --x) take(x, y);
        bool weiter = x < x1;  // something was taken leftwards
        if (weiter) {
            l = x + 1;
            // The run sticks out to the left of its parent, so the parent's row has to be looked
            // at again there. Example: parent 10 to 20, run starting at 7: columns 7 to 9 go back
            // with the direction reversed.
            if (l < x1) push(y, l, x1 - 1, -dy);
            // Column x1 was already taken on the way left; testing it again would answer -1 and
            // end the run too early.
            x = x1 + 1;
        }
        for (;;) {
            if (weiter) {
                // Extends the run to the right, past the parent's end if the colour continues.
                for (; x <= f.right && test(x, y) == ov; ++x) take(x, y);
                push(y, l, x - 1, dy);
                // The same look back for the right side: with a parent ending at 20 and a run
                // ending at 24, x is 25 and columns 21 to 24 are queued.
                if (x > x2 + 1) push(y, x2 + 1, x - 1, -dy);
            }
            // Steps over the pixel that ended the run and looks for the next match, but only under
            // the parent run; anything farther right is reached from other segments.
            for (++x; x <= x2 && test(x, y) != ov; ++x) {
            }
            l = x;
            if (x > x2) break;
            weiter = true;
        }
        // Checked between segments, so a run is always finished. The unsigned difference stays
        // right when the tick counter wraps.
        if (progress && TickCount() - zuletzt > kProgressTicks) {
            SInt32 abgebrochen = 0;
            MusterKreiselnC(progress, &abgebrochen);
            // Leaving here keeps what has been taken up so far, in the mask and in the pixels, and
            // the result is noErr as for a complete area.
            if (abgebrochen) break;
            zuletzt = TickCount();
        }
    }
    return vollerspeicher ? memFullErr : noErr;
}

Fill State(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 target, SInt32 tolerance,
           const Boolean* matchTable, UInt8* mask, SInt32 maskRowBytes) {
    // Out-of-range tolerances are clamped. Dividing by 8 brings the value to 5-bit steps:
    // tolerance 40 gives a limit of 120 at 32 bits and 15 at 16 bits, and below 8 a 16-bit search
    // demands equality.
    tolerance = tolerance < 0 ? 0 : (tolerance > 255 ? 255 : tolerance);
    return Fill{reinterpret_cast<UInt8*>(base), rowBytes,  width - 1, height - 1, depth, target,
                3 * (depth == 16 ? tolerance / 8 : tolerance), matchTable, mask, maskRowBytes};
}

// Also guarantees that the inclusive right and bottom edges made in State are not negative.
bool Usable(Ptr base, SInt32 width, SInt32 height, const UInt8* mask) {
    return base && mask && width > 0 && height > 0;
}

}  // namespace pv::tools::flood

OSErr FloodFill(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 target,
                SInt32 fillValue, SInt32 tolerance, const Boolean* matchTable, SInt32 x, SInt32 y, UInt8* mask,
                SInt32 maskRowBytes, SInt32 force, Prozentdialogrec* progress) {
    using namespace pv::tools::flood;
    if (!Usable(base, width, height, mask)) return paramErr;
    Fill f = State(base, rowBytes, width, height, depth, target, tolerance, matchTable, mask, maskRowBytes);
    return Region<true>(f, x, y, fillValue, force != 0, progress);
}

OSErr FloodMask(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 target,
                SInt32 tolerance, const Boolean* matchTable, SInt32 x, SInt32 y, UInt8* mask, SInt32 maskRowBytes,
                Prozentdialogrec* progress) {
    using namespace pv::tools::flood;
    if (!Usable(base, width, height, mask)) return paramErr;
    Fill f = State(base, rowBytes, width, height, depth, target, tolerance, matchTable, mask, maskRowBytes);
    // Fill value and force are placeholders, as the marking variant does not use them.
    return Region<false>(f, x, y, 0, false, progress);
}

namespace pv::tools::flood {

inline constexpr SInt16 kFuellenundo = 3;           // undo text "Fill"
inline constexpr SInt16 kFuellenfortschritt = 623;  // program string of the progress dialog
inline constexpr SInt16 kZauberstabundo = 14;        // undo text "Selection"
inline constexpr SInt16 kZauberstabfortschritt = 698;
inline constexpr OSErr kRegionzugross = -500;        // the region would be too big
inline constexpr SInt16 kRegionzugrossmeldung = 135;

RGBColor Palettenfarbe(const Bildrec* bild, SInt32 index) {
    // ctSize is the number of entries minus one, hence the <=. Indexes beyond the table, or images
    // without one, use the image's own palette.
    if (bild->Bildfarbtabelle && *bild->Bildfarbtabelle && index <= (**bild->Bildfarbtabelle).ctSize)
        return (**bild->Bildfarbtabelle).ctTable[index].rgb;
    return bild->Bildpalette[index & 255];
}

// Colour components have 16 bits; the upper byte is kept. Red 0xFFFF, green 0x8000, blue 0 gives
// 0xFF8000, and Wert16 makes 0x7E00 of the same colour.
SInt32 Wert32(const RGBColor& c) { return SInt32(c.red >> 8) << 16 | SInt32(c.green >> 8) << 8 | (c.blue >> 8); }
SInt32 Wert16(const RGBColor& c) { return SInt32(c.red >> 11) << 10 | SInt32(c.green >> 11) << 5 | (c.blue >> 11); }

// The clicked pixel's value as the target of the fill, and for the indexed
// depths the table of palette entries that count as it: with tolerance 0 the
// clicked index only, else the entries whose summed 8-bit difference from the
// clicked entry is below 3 x tolerance. The pixel buffer is locked.
SInt32 Zielbestimmen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz, Boolean passt[256]) {
    const Fill gelesen = State(PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld), bild->Bildbreite,
                               bild->Bildhoehe, bild->Bildtiefe, 0, 0, nullptr, nullptr, 0);
    const SInt32 ziel = gelesen.Raw(x, y);
    const SInt32 tiefe = bild->Bildtiefe;
    // Direct colours leave the table untouched, since Value measures their distance itself.
    if (tiefe < 1 || tiefe > 8) return ziel;
    const RGBColor z = Palettenfarbe(bild, ziel);
    // Only the indexes possible at this depth are set, 16 of them at 4 bits; the remaining entries
    // keep what the caller put there.
    for (SInt32 i = 0; i < (1 << tiefe); ++i) {
        const RGBColor c = Palettenfarbe(bild, i);
        const SInt32 d = std::abs((c.red >> 8) - (z.red >> 8)) + std::abs((c.green >> 8) - (z.green >> 8)) +
                         std::abs((c.blue >> 8) - (z.blue >> 8));
        passt[i] = toleranz > 0 ? d < 3 * toleranz : i == ziel;
    }
    return ziel;
}

// A zero-filled one-bit mask of the image's size, rows a multiple of 32
// pixels; nil when it cannot be had (groesse receives the size asked for).
UInt8* Neuemaske(const Bildrec* bild, SInt32& zeile, SInt64& groesse) {
    SInt32 breite = bild->Bildbreite;
    Teilbarmachen(breite, 32);
    zeile = breite / 8;
    // Multiplied in 64 bits so that a huge image is recognised before the size is narrowed. The
    // caller releases the mask with DisposePtr.
    groesse = SInt64(zeile) * bild->Bildhoehe;
    return groesse <= 0x7FFFFFFF ? reinterpret_cast<UInt8*>(PrvNewPtrClear(SInt32(groesse))) : nullptr;
}

// Lays the current pattern in the tool colours over the pixels whose mask
// bit is set. Skipped when a buffer cannot be made.
void Mustereinlegen(Bildrec* bild, const UInt8* mask, SInt32 maskRowBytes) {
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    GWorldPtr maske = nullptr, muster = nullptr;
    // At indexed depths the pattern buffer shares the image's colour table, so its pixels carry
    // the same indexes as the image.
    if (PrvNewGWorld(&maske, w, h, 1, nullptr) != 0 || !maske ||
        PrvNewGWorld(&muster, w, h, SInt16(bild->Bildtiefe), bild->Bildtiefe <= 8 ? bild->Bildfarbtabelle : nullptr) !=
            0 ||
        !muster) {
        PrvDisposeGWorld(&maske);
        PrvDisposeGWorld(&muster);
        return;
    }
    PrvLockGWorld(maske);
    PrvLockGWorld(muster);
    {
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(maske));
        const SInt32 zb = PrvGetRowBytes(maske);
        const SInt32 n = (w + 7) / 8;
        // Copied row by row because the two row lengths may differ; a width of 100 needs 13 bytes
        // per row.
        for (SInt32 y = 0; y < h; ++y) BlockMoveData(mask + Size(y) * maskRowBytes, ziel + Size(y) * zb, n);
    }
    GWorldRetten();
    PrvSetGWorld(muster);
    RGBForeColor(&bild->Vordergrundfarbe);
    RGBBackColor(&bild->Hintergrundfarbe);
    Pattern p{};
    GetIndPattern(&p, 0, bild->Musterindex);
    const Rect alles{0, 0, short(h), short(w)};
    FillRect(&alles, &p);
    ForeColor(blackColor);
    BackColor(whiteColor);
    GWorldRestaurieren();
    Prvcopydeepmask(reinterpret_cast<CGrafPtr>(muster), reinterpret_cast<CGrafPtr>(maske),
                    reinterpret_cast<CGrafPtr>(bild->Bildgworld), alles, alles, alles, srcCopy, nullptr);
    PrvUnlockGWorld(maske);
    PrvUnlockGWorld(muster);
    PrvDisposeGWorld(&maske);
    PrvDisposeGWorld(&muster);
}

}  // namespace pv::tools::flood

void Werkzeugfuellen(Bildrec* bild, Point where) {
    using namespace pv::tools::flood;
    if (!bild || !bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    Mausformsetzen(4);
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);

    SInt32 maskenzeile = 0;
    SInt64 groesse = 0;
    UInt8* maske = Neuemaske(bild, maskenzeile, groesse);
    if (!maske) {
        Keinspeicher(SInt32(groesse > 0x7FFFFFFF ? 0x7FFFFFFF : groesse), 0, 0, 0, 0);
        Mausformsetzen(0);
        return;
    }
    // The undo level has to be taken before the first pixel changes, and comes after the mask so
    // that a lack of memory leaves no empty undo step.
    Bildretten(bild, kFuellenundo, kUndoinhaltpixel, true);

    const SInt32 tiefe = bild->Bildtiefe;
    const SInt32 toleranz = G_origingParameterPtr ? G_origingParameterPtr->Editfilltolerance : 0;
    // Unlocked at the end only if it was locked here; a lock held by a caller stays in place.
    const bool warverriegelt = PrvIsGWorldLocked(bild->Bildgworld) != 0;
    if (!warverriegelt) PrvLockGWorld(bild->Bildgworld);
    Boolean passt[256] = {};
    const SInt32 ziel = Zielbestimmen(bild, x, y, toleranz, passt);
    const SInt32 wert = tiefe == 32   ? Wert32(bild->Vordergrundfarbe)
                        : tiefe == 16 ? Wert16(bild->Vordergrundfarbe)
                                      : bild->Vordergrundindex;

    Str255 text, leer;
    Stringholen(kFuellenfortschritt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(1, text, leer, 0);
    Musterbalkenzeichnen(fortschritt);
    const SInt16 muster = bild->Musterindex > 0 ? bild->Musterindex : 1;
    // The force argument is muster - 1: the first pattern gives 0, a plain fill, while pattern 5
    // gives 4 and marks the area even where the colour already fits.
    const OSErr status = FloodFill(PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld),
                                   bild->Bildbreite, bild->Bildhoehe, tiefe, ziel, wert, toleranz, passt, x, y, maske,
                                   maskenzeile, muster - 1, fortschritt);
    if (muster != 1) Mustereinlegen(bild, maske, maskenzeile);
    if (!warverriegelt) PrvUnlockGWorld(bild->Bildgworld);
    Infodialogloeschen(fortschritt);
    DisposePtr(reinterpret_cast<Ptr>(maske));
    Mausformsetzen(0);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), 0);
        return;
    }
    Bildgeaendert(bild, true, true, true, false);
}

OSErr FloodMask(Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz) {
    using namespace pv::tools::flood;
    if (!bild || !bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return paramErr;
    // Points outside the image are moved to the nearest edge pixel, so Zielbestimmen reads inside
    // the buffer.
    x = x < 0 ? 0 : (x >= bild->Bildbreite ? bild->Bildbreite - 1 : x);
    y = y < 0 ? 0 : (y >= bild->Bildhoehe ? bild->Bildhoehe - 1 : y);
    SInt32 maskenzeile = 0;
    SInt64 groesse = 0;
    UInt8* maske = Neuemaske(bild, maskenzeile, groesse);
    if (!maske) return memFullErr;
    const bool warverriegelt = PrvIsGWorldLocked(bild->Bildgworld) != 0;
    if (!warverriegelt) PrvLockGWorld(bild->Bildgworld);
    Boolean passt[256] = {};
    const SInt32 ziel = Zielbestimmen(bild, x, y, toleranz, passt);
    Str255 text, leer;
    Stringholen(kZauberstabfortschritt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(1, text, leer, 0);
    Musterbalkenzeichnen(fortschritt);
    OSErr status = FloodMask(PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld), bild->Bildbreite,
                             bild->Bildhoehe, bild->Bildtiefe, ziel, toleranz, passt, x, y, maske, maskenzeile,
                             fortschritt);
    if (!warverriegelt) PrvUnlockGWorld(bild->Bildgworld);
    Infodialogloeschen(fortschritt);

    RgnHandle region = NewRgn();
    // Built whatever the search's status, so a stopped or failed search still selects the part it
    // found.
    if (region) {
        BitMap bits{};
        bits.baseAddr = reinterpret_cast<Ptr>(maske);
        bits.rowBytes = maskenzeile;
        bits.bounds = Rect{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        bits.pixelSize = 1;
        const OSErr umwandlung = BitMapToRegion(region, &bits);
        if (umwandlung != noErr) {
            DisposeRgn(region);
            region = nullptr;
            // The first error wins: a conversion failure is reported only when the search itself
            // went well.
            if (status == noErr) status = umwandlung;
        }
    }
    if (status == kRegionzugross)
        ALRTOK(kRegionzugrossmeldung, Str255(), Str255(), 0);
    else if (status != noErr)
        Systemalrtausfuehren(status, Str255(), 0);
    // The bitmap borrows this memory, so it is released only after the conversion.
    DisposePtr(reinterpret_cast<Ptr>(maske));
    if (region) {
        if (G_origingParameterPtr && G_origingParameterPtr->Editremoveselection)
            Bildretten(bild, kZauberstabundo, kUndoinhaltpixel, true);
        Regionauswaehlen(bild, region);
        DisposeRgn(region);
    }
    return status;
}
