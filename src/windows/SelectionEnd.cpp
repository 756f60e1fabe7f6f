/*
 * Ends, clears, inverts, grows and fills an image's selection, and finds a palette index no pixel
 * uses. The selection lives in the image record as a region relative to the top left of its
 * rectangle, plus optional floating pixels and a mask for them. Operations on the outline first
 * turn it into a region in image coordinates, which the calling routine then owns. Invert and
 * enlarge must take that region or the rectangle before they call Markierungloeschen, because it
 * lays floating pixels down and frees the stored region. They then set the new area as a fresh
 * selection.
 */
#include "windows/SelectionEnd.h"

#include <algorithm>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/FilmKinds.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "effects/Undo.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/FilmFrameRecords.h"
#include "tools/ImageInfoPalette.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

namespace {

// QuickDraw coordinates are 16 bits wide, so a larger value is held at the limit instead of
// wrapping to the other side: 40000 becomes 32767. Leaving out -32768 means a result can still be
// negated within a short.
short SelectionEndKurz(SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); }

// Reads a preference through a pointer to member; while no preferences record exists, it counts as
// off.
bool Einstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }

// The selection's area in image coordinates, cut to the image (and to the
// current frame of an animation whose frames work like GIF frames); nil when
// there is no selection.
RgnHandle Markierungsflaeche(const Bildrec* bild) {
    // Nil also comes back when a region cannot be allocated, so callers must test the result even
    // when a selection exists. A region that is returned belongs to the caller, who disposes of
    // it.
    if (!bild->Markierungsregion) return nullptr;
    RgnHandle rgn = NewRgn();
    RgnHandle grenze = NewRgn();
    if (!rgn || !grenze) {
        if (rgn) DisposeRgn(rgn);
        if (grenze) DisposeRgn(grenze);
        return nullptr;
    }
    CopyRgn(bild->Markierungsregion, rgn);
    // The stored outline starts at its rectangle's corner, so the copy is moved there to get image
    // coordinates; the selection's own region stays as it is.
    OffsetRgn(rgn, SelectionEndKurz(bild->Markierungsrect.left), SelectionEndKurz(bild->Markierungsrect.top));
    PrvLongRect ganz;
    PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    if (Filmworkslikegif(bild) && bild->Filmframes && *bild->Filmframes && bild->Filmaktuellesframe >= 0 &&
        Size(bild->Filmaktuellesframe + 1) * Size(sizeof(Filmframeeintrag)) <= GetHandleSize(bild->Filmframes)) {
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        PrvLongRect teil;
        // A frame that does not meet the image gives an empty limit, and so an empty area rather
        // than an uncut one.
        if (!PrvSectLongRect(&ganz, &frames[bild->Filmaktuellesframe].Framerect, &teil)) PrvSetLongRect(&teil, 0, 0, 0, 0);
        ganz = teil;
    }
    PrvRectRgnLong(grenze, &ganz);
    SectRgn(rgn, grenze, rgn);
    DisposeRgn(grenze);
    return rgn;
}

Rect Kurzrect(const PrvLongRect& r) { return Rect{SelectionEndKurz(r.top), SelectionEndKurz(r.left), SelectionEndKurz(r.bottom), SelectionEndKurz(r.right)}; }

// Copies the floating pixels into the image, with `flaeche` as the clip in each copy. Without a
// mask the stored transfer mode decides; with one, the pixels are either copied outright or
// blended through it. The alpha channel, where there is one, is updated only in the cases with a
// mask.
void Ablegen(Bildrec* bild, RgnHandle flaeche) {
    GWorldPtr bildgw = bild->Bildgworld;
    GWorldPtr schwebend = bild->Markierungsgworld;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(schwebend, &w, &h);
    const Rect quelle{0, 0, SelectionEndKurz(h), SelectionEndKurz(w)};
    const Rect ziel = Kurzrect(bild->Markierungsrect);
    PrvLockGWorld(bildgw);
    PrvLockGWorld(schwebend);
    GWorldRetten();
    PrvSetGWorld(bildgw);
    // CopyBits tints its result with the port's colours, so they must be black and white for a
    // true copy.
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (!bild->Markierungsmaske) {
        SInt16 modus = bild->Markierungsmodus;
        if (bild->Markierungshintergrundaktiv) {
            RGBBackColor(&bild->Markierungshintergrund);
            // Adding `transparent` turns a plain mode into its see-through form: source pixels in
            // the back colour set just above leave the image untouched.
            modus = SInt16(modus + transparent);
        }
        Prvcopybitsgworldtogworld(schwebend, bildgw, quelle, ziel, modus, flaeche);
    } else if (!bild->Markierungverschoben || Einstellung(&Parameterrec::Editignorealpha)) {
        Prvcopybitsgworldtogworld(schwebend, bildgw, quelle, ziel, srcCopy, flaeche);
        if (bild->Alphagworld) Prvcopybitsgworldtogworld(bild->Markierungsmaske, bild->Alphagworld, quelle, ziel, srcCopy, flaeche);
    } else {
        Prvcopydeepmask(reinterpret_cast<CGrafPtr>(schwebend), reinterpret_cast<CGrafPtr>(bild->Markierungsmaske),
                        reinterpret_cast<CGrafPtr>(bildgw), quelle, quelle, ziel, srcCopy, flaeche);
        if (bild->Alphagworld) {
            // Alpha is raised by painting black through the same mask, so it grows only where the
            // pixels had cover. If this buffer cannot be made, the alpha channel keeps its old
            // values.
            GWorldPtr schwarz = nullptr;
            if (PrvNewGWorld(&schwarz, std::max<SInt32>(w, 1), std::max<SInt32>(h, 1), 32, nullptr) == 0 && schwarz) {
                Prvpaintblackgworld(schwarz);
                Prvcopydeepmask(reinterpret_cast<CGrafPtr>(schwarz), reinterpret_cast<CGrafPtr>(bild->Markierungsmaske),
                                reinterpret_cast<CGrafPtr>(bild->Alphagworld), quelle, quelle, ziel, srcCopy, flaeche);
                PrvDisposeGWorld(&schwarz);
            }
        }
    }
    // The transparent case may have left its own back colour in the image's port, where it would
    // tint later copies.
    BackColor(whiteColor);
    GWorldRestaurieren();
    PrvUnlockGWorld(schwebend);
    PrvUnlockGWorld(bildgw);
}

// Moves the rows below the area up by its height and whitens the freed rows;
// the alpha channel moves with the pixels, its freed rows transparent like a
// cut.
void Aufruecken(Bildrec* bild, RgnHandle flaeche) {
    Rect b{};
    GetRegionBounds(flaeche, &b);
    // Works on the area's bounding box, not its shape. In an image 100 rows high, an area from row
    // 20 to 50 has height 30: rows 50 to 100 move to 20 to 70, and rows 70 to 100 are freed.
    // Columns beside the box do not move, and an area reaching the bottom edge has nothing below
    // it to move.
    const SInt32 hoehe = b.bottom - b.top;
    if (hoehe <= 0 || b.bottom >= bild->Bildhoehe) return;
    PrvLongRect streifen, ziel, frei;
    PrvSetLongRect(&streifen, b.left, b.bottom, b.right, bild->Bildhoehe);
    PrvSetLongRect(&ziel, b.left, b.top, b.right, bild->Bildhoehe - hoehe);
    PrvSetLongRect(&frei, b.left, bild->Bildhoehe - hoehe, b.right, bild->Bildhoehe);
    for (GWorldPtr gw : {bild->Bildgworld, bild->Alphagworld}) {
        if (!gw) continue;
        PrvLockGWorld(gw);
        GWorldRetten();
        PrvSetGWorld(gw);
        PrvCopyGWorldToGWorld(gw, gw, &streifen, &ziel, srcCopy, nullptr);
        BackColor(whiteColor);
        PrvEraseLongRect(gw, &frei);
        GWorldRestaurieren();
        PrvUnlockGWorld(gw);
    }
}

}  // namespace

// Without floating pixels only the outline goes and the image is not touched. With them, the
// pixels are laid down or dropped, the buffers are freed and the window is redrawn if asked.
void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen) {
    if (!bild) return;
    if (!bild->Markierungsgworld) {
        if (bild->Markierungsregion) {
            const Rect alt = Fensterrechteck(bild, bild->Markierungsrect.left, bild->Markierungsrect.top,
                                             bild->Markierungsrect.right, bild->Markierungsrect.bottom);
            DisposeRgn(bild->Markierungsregion);
            bild->Markierungsregion = nullptr;
            bild->Markierungvorhanden = 0;
            if (neuzeichnen && bild->Bildfenster) {
                // The marching ants lie on the outline: the rectangle grown
                // by a pixel covers them and the handles.
                Rect r = alt;
                InsetRect(&r, -2, -2);
                Prvinvalwindowrect(bild->Bildfenster, r);
            }
        }
        bild->Markierungvorhanden = 0;
        return;
    }
    if (!bild->Markierungsregion) return;
    Mausformsetzen(4);
    // Must be taken before the stored region is disposed of further down, as it is built from it.
    RgnHandle flaeche = Markierungsflaeche(bild);
    // A nil area counts as empty, so nothing is laid down when the region could not be made.
    const bool leer = !flaeche || EmptyRgn(flaeche);
    bool abgelegt = false;
    if (ablegen && !leer && bild->Bildgworld) {
        Ablegen(bild, flaeche);
        abgelegt = true;
    }
    if (!leer && bild->Bildgworld && Einstellung(&Parameterrec::Editcopymoveup)) Aufruecken(bild, flaeche);
    const PrvLongRect rect = bild->Markierungsrect;
    DisposeRgn(bild->Markierungsregion);
    bild->Markierungsregion = nullptr;
    bild->Markierungvorhanden = 0;
    PrvDisposeGWorld(&bild->Markierungsgworld);
    PrvDisposeGWorld(&bild->Markierungsmaske);
    // Reported only after the selection fields are cleared, so the change handling meets an image
    // without a selection.
    if (abgelegt) Bildgeaendert(bild, true, true, false, false);
    if (neuzeichnen && bild->Bildfenster) {
        // The small redraw is enough only if no rows moved up and the tool panel takes no height;
        // otherwise the whole window is invalidated.
        if (!Einstellung(&Parameterrec::Editcopymoveup) && bild->Werkzeugleistenhoehe <= 0) {
            Rect r = Fensterrechteck(bild, rect.left, rect.top, rect.right, rect.bottom);
            InsetRect(&r, -2, -2);
            Prvinvalwindowrect(bild->Bildfenster, r);
            // The shell's hook may be unset; then the window waits for its ordinary update.
            if (auto f = pv::services::Shell().UpdateEventAusfuehren) f(bild->Bildfenster);
        } else {
            Prvinvalfenster(bild->Bildfenster);
        }
        if (bild->Bildinfofenster) Prvinvalfenster(bild->Bildinfofenster);
    }
    if (flaeche) DisposeRgn(flaeche);
}

void Pvdeleteselectioninmasterbitmap(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion || !bild->Bildgworld) return;
    RgnHandle flaeche = Markierungsflaeche(bild);
    if (!flaeche) return;
    PrvLockGWorld(bild->Bildgworld);
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    RGBForeColor(&bild->Hintergrundfarbe);
    PaintRgn(flaeche);
    // The foreground colour goes back to black so that later copies into this port are not tinted.
    ForeColor(blackColor);
    GWorldRestaurieren();
    PrvUnlockGWorld(bild->Bildgworld);
    if (bild->Alphagworld) {
        PrvLockGWorld(bild->Alphagworld);
        GWorldRetten();
        PrvSetGWorld(bild->Alphagworld);
        // Erasing paints in the back colour, and white stands for transparent in the alpha
        // channel.
        BackColor(whiteColor);
        EraseRgn(flaeche);
        GWorldRestaurieren();
        PrvUnlockGWorld(bild->Alphagworld);
    }
    DisposeRgn(flaeche);
    Bildgeaendert(bild, true, true, true, false);
    Redrawbildinfo(bild, true);
}

namespace {

// Sets an area given in image coordinates as the selection (nothing when it
// is empty).
void Flaechesetzen(Bildrec* bild, RgnHandle flaeche) {
    if (EmptyRgn(flaeche)) return;
    Rect b{};
    GetRegionBounds(flaeche, &b);
    // The selection wants its outline relative to its rectangle: an area whose box starts at 40,
    // 10 is shifted by -40, -10. The region still belongs to the caller, and both callers dispose
    // of it afterwards.
    OffsetRgn(flaeche, short(-b.left), short(-b.top));
    Pvsetselection(bild, b.left, b.top, b.right, b.bottom, flaeche, false);
}

}  // namespace

void Markierunginvertieren(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion) return;
    // The undo state is saved before floating pixels are laid down, since that already changes the
    // image.
    Bildretten(bild, 17, 2, true);
    RgnHandle alt = Markierungsflaeche(bild);
    RgnHandle neu = NewRgn();
    Markierungloeschen(bild, true, true);
    if (alt && neu) {
        PrvLongRect ganz;
        PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
        PrvRectRgnLong(neu, &ganz);
        // Whole image minus old area. If the old area covered everything the result is empty, and
        // Flaechesetzen then selects nothing.
        DiffRgn(neu, alt, neu);
        Flaechesetzen(bild, neu);
    }
    if (alt) DisposeRgn(alt);
    if (neu) DisposeRgn(neu);
    if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
}

void Markierungenlarge(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion) return;
    Bildretten(bild, 70, 2, true);
    if (bild->Markierungrechteckig) {
        PrvLongRect r = bild->Markierungsrect;
        Markierungloeschen(bild, true, true);
        // Each side grows only while it is inside the image: in a width of 100, columns 0 to 50
        // become 0 to 51.
        if (r.left > 0) --r.left;
        if (r.top > 0) --r.top;
        if (r.right < bild->Bildbreite) ++r.right;
        if (r.bottom < bild->Bildhoehe) ++r.bottom;
        Quadratischemarkierung(bild, r.left, r.top, r.right, r.bottom, false);
        return;
    }
    RgnHandle flaeche = Markierungsflaeche(bild);
    Markierungloeschen(bild, true, true);
    if (!flaeche) return;
    // A negative inset grows the outline outwards, possibly past the image edge, hence the cut
    // that follows.
    InsetRgn(flaeche, -1, -1);
    RgnHandle ganz = NewRgn();
    if (ganz) {
        PrvLongRect r;
        PrvSetLongRect(&r, 0, 0, bild->Bildbreite, bild->Bildhoehe);
        PrvRectRgnLong(ganz, &r);
        SectRgn(flaeche, ganz, flaeche);
        DisposeRgn(ganz);
    }
    Flaechesetzen(bild, flaeche);
    DisposeRgn(flaeche);
    if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
}

void Markierungmitvordergrundfarbefuellen(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion) return;
    if (!bild->Markierungsgworld) {
        bool kopie = false;
        // Lifts the selected pixels into the record's own two fields. On failure the routine
        // leaves before an undo level is saved.
        if (!Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie)) return;
    }
    Bildretten(bild, 71, 2, true);
    GWorldPtr gw = bild->Markierungsgworld;
    Rect r{};
    PrvGetGWorldBounds(gw, &r);
    PrvLockGWorld(gw);
    GWorldRetten();
    PrvSetGWorld(gw);
    RGBForeColor(&bild->Vordergrundfarbe);
    // Fills the buffer's whole rectangle, not just the outline. The image itself changes only when
    // the pixels are laid down, and that copy is clipped to the selected area.
    PaintRect(&r);
    ForeColor(blackColor);
    GWorldRestaurieren();
    PrvUnlockGWorld(gw);
    if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
}

SInt32 Getunusedcolorindex(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe < 1 || bild->Bildtiefe > 8) return -1;
    const SInt32 tiefe = PrvGetPixelDepth(bild->Bildgworld);
    if (tiefe < 1 || tiefe > 8) return -1;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    std::vector<bool> benutzt(std::size_t(1) << tiefe, false);
    // Keeps the pixels locked until the function returns, so the base address stays valid
    // throughout the scan.
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    const SInt32 maske = (1 << tiefe) - 1;
    for (SInt32 y = 0; y < h && basis; ++y) {
        const UInt8* zeile = basis + std::ptrdiff_t(y) * zeilenbytes;
        for (SInt32 x = 0; x < w; ++x) {
            const SInt64 bit = SInt64(x) * tiefe;
            // Pixels are packed with the leftmost in the high bits. At depth 4, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, masked with 15, which is the low half of that
            // byte.
            const SInt32 wert = (zeile[bit / 8] >> (8 - tiefe - bit % 8)) & maske;
            benutzt[std::size_t(wert)] = true;
        }
    }
    // Counts down from the last index to 0; the test comes before the decrement, so the unsigned
    // counter ends cleanly after 0.
    for (std::size_t i = benutzt.size(); i-- > 0;)
        if (!benutzt[i]) return SInt32(i);
    return -1;
}

void Pvdeleteselection(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion) return;
    if (bild->Markierungsgworld) {
        Freewindowselectiongworld(bild);
        if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
    } else {
        Pvdeleteselectioninmasterbitmap(bild);
    }
    // Neither branch above frees the outline, and the clearing branch still needs it to find its
    // area, so it goes last.
    DisposeRgn(bild->Markierungsregion);
    bild->Markierungsregion = nullptr;
    bild->Markierungvorhanden = 0;
}

GWorldPtr Getwindowselectiongworld(Bildrec* bild) { return bild ? bild->Markierungsgworld : nullptr; }

void Setwindowselectiongworld(Bildrec* bild, GWorldPtr pixel, GWorldPtr maske) {
    if (!bild) return;
    bild->Markierungsgworld = pixel;
    bild->Markierungsmaske = maske;
}

void Freewindowselectiongworld(Bildrec* bild) {
    if (!bild) return;
    PrvDisposeGWorld(&bild->Markierungsgworld);
    PrvDisposeGWorld(&bild->Markierungsmaske);
}

void Generateifnotexistwindowselectiongworld(Bildrec*) {}
void Generatewindowselectiongworld(Bildrec*) {}
