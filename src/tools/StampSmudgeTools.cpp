/*
 * Paints with soft round brushes and picks the transparent colour. The stamp and smudge brushes
 * build a grey mask, save an undo level, then follow the mouse: each segment of the drag is walked
 * in image pixels, a masked copy is made at each step and the touched area is shown before the
 * next segment. The red-eye brush makes one masked copy per click. The stamp also depends on a
 * source point kept in the image records, which an option-click must set before a drag can paint.
 * The picker needs no mask and changes transparency settings after the mouse is released.
 */
#include "tools/StampSmudgeTools.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/MedianFilters.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/Globals.h"
#include "records/UndoContents.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/FilmPalette.h"
#include "tools/Navigator.h"
#include "tools/PencilEraser.h"
#include "tools/Selection.h"
#include "tools/ToolColours.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/ImageDrawing.h"
#include "windows/TextRendering.h"
#include "windows/WindowTitles.h"

namespace {

using pv::tools::Bildpunkt;

constexpr SInt16 kStempelundo = 45;
constexpr SInt16 kSmudgeundo = 63;
constexpr SInt16 kRoteaugenundo = 35;
constexpr SInt16 kTransparenzundo = 73;
constexpr SInt16 kKeinequellemeldung = 187;
constexpr SInt16 kAllebilderalarm = 525;
constexpr SInt16 kStempelwerkzeugcode = 22;
constexpr SInt16 kStempelcursor = 176;
constexpr SInt16 kDithercopy = 64;

// Dereferences the preferences without a test, so the tools check G_origingParameterPtr on entry
// before calling this.
const Parameterrec& Pinselwerte() { return *G_origingParameterPtr; }

// The mask and its colour table, released when the brush ends.
struct Pinselmaske {
    // Both members start as null, so an early return from a tool, even after only the table was
    // made, releases just what exists. The buffer goes before the colour table it was created
    // with.
    GWorldPtr maske = nullptr;
    CTabHandle tabelle = nullptr;
    ~Pinselmaske() {
        PrvDisposeGWorld(&maske);
        if (tabelle) DisposeHandle(reinterpret_cast<Handle>(tabelle));
    }
};

// Takes left, top, right, bottom and reorders them for Rect, which starts with top: Quadrat(1, 2,
// 3, 4) gives top 2, left 1, bottom 4, right 3. Values are cut to 16 bits, so callers must stay in
// the QuickDraw coordinate range.
Rect Quadrat(SInt32 l, SInt32 t, SInt32 r, SInt32 b) { return Rect{SInt16(t), SInt16(l), SInt16(b), SInt16(r)}; }

void Stempelcursor(Bildrec* bild, bool quelle, SInt32 dh, SInt32 dv) {
    Toolcursorerzeugen(kStempelwerkzeugcode, bild, quelle, dh, dv);
    Mausformsetzen(kStempelcursor);
}

}  // namespace

// Paints filled ovals from the largest to the smallest, each over the middle of the one before, so
// that every radius keeps its own grey. Both results are cleared first. If the buffer fails, the
// table already exists and is still handed back, so the caller must release it on an error too.
OSErr Stempelmaskeerzeugen(GWorldPtr& maske, CTabHandle& farbtabelle, SInt32 radius, bool ungerade, SInt32 glaettung) {
    maske = nullptr;
    farbtabelle = nullptr;
    radius = std::max<SInt32>(1, radius);
    Bildpalette grau{};
    Graustufenpalettesetzen(grau, 8, false);
    if (const SInt32 fehler = PrvNewCTab(grau, &farbtabelle, 8); fehler != 0) return OSErr(fehler);
    // With `ungerade` the ovals get a margin of one white pixel on each side: radius 5 gives a
    // 12-pixel square, centre 6 and a largest oval from 1 to 11.
    const SInt32 groesse = 2 * radius + (ungerade ? 2 : 0);
    if (const SInt32 fehler = PrvNewGWorld(&maske, groesse, groesse, 8, farbtabelle); fehler != 0 || !maske)
        return OSErr(fehler ? fehler : memFullErr);
    PrvLockGWorld(maske);
    pv::tools::Pufferalsport(maske, true);
    // The centre; with `ungerade` one pixel right and down of the ring's own.
    const SInt32 mitte = radius + (ungerade ? 1 : 0);
    // A larger share widens the black core and hardens the edge. For radius 5 the ring u = 3 has f
    // = 0.5: with e = 0 its grey is 0.25 * 255, rounded to 64; with e = 0.5 the sum is 0 and the
    // ring is black.
    const double e = glaettung / 100.0;
    for (SInt32 u = radius; u >= 1; --u) {
        SInt32 d = 0;
        // Radius 1 has a single ring and would divide by zero below; it stays fully black.
        if (radius >= 2) {
            const double f = double(u - 1) / double(radius - 1);
            // The outermost ring comes out as 255 whatever e is, and the inner ones can fall below
            // 0, hence the clamp.
            d = std::clamp<SInt32>(SInt32(std::lround((f * f + f * e - e) * 255.0)), 0, 255);
        }
        RGBColor c{};
        Rgb8bitsetzen(c, UInt8(d), UInt8(d), UInt8(d));
        RGBForeColor(&c);
        const Rect oval = Quadrat(mitte - u, mitte - u, mitte + u, mitte + u);
        PaintOval(&oval);
    }
    ForeColor(blackColor);
    GWorldRestaurieren();
    PrvUnlockGWorld(maske);
    return noErr;
}

// Handles the option-click that sets the source, and otherwise a whole drag from press to release.
// The mask and the source copy are made before the undo level is saved, so running out of memory
// leaves the image and its undo untouched.
void Werkzeugstempel(Bildrec* bild, Point where, bool option) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    const Parameterrec& p = Pinselwerte();
    if (option) {
        // -1 marks an image without a source. Clearing the whole list first keeps a single source
        // among the open images. The walk starts after the list's head element, which is not
        // treated as an image.
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
            b->Stempelquellex = b->Stempelquelley = -1;
        const Point q = Bildpunkt(bild, where);
        bild->Stempelquellex = q.h;
        bild->Stempelquelley = q.v;
        Fensterinhaltzeichnen(bild, false);
        Stempelcursor(bild, false, 0, 0);
        return;
    }
    // The image's own source wins; otherwise the first other image in the list that has a buffer
    // and a source is used.
    Bildrec* quelle = bild->Stempelquellex >= 0 && bild->Stempelquelley >= 0 ? bild : nullptr;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b && !quelle; b = b->Naechstes)
        if (b != bild && b->Bildgworld && b->Stempelquellex >= 0 && b->Stempelquelley >= 0) quelle = b;
    if (!quelle) {
        ALRTOK(kKeinequellemeldung, Str255(), Str255(), 0);
        Stempelcursor(bild, false, 0, 0);
        return;
    }
    const SInt32 s = std::max<SInt32>(1, p.Editstampsize);
    Pinselmaske m;
    if (Stempelmaskeerzeugen(m.maske, m.tabelle, s, false, p.Editstampsmoothness) != noErr) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    GWorldPtr kopie = nullptr;
    // A copy freezes the source as it was at the press. Without it the stamp reads the live image,
    // so a drag that crosses its own source area picks up pixels it has just painted.
    if (quelle != bild || p.Editusestampedasmaster != 0) {
        kopie = Clonegworld(quelle->Bildgworld, quelle->Bildfarbtabelle);
        if (!kopie) {
            Systemalrtausfuehren(memFullErr, Str255(), 0);
            return;
        }
    }
    GWorldPtr von = kopie ? kopie : bild->Bildgworld;
    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, true);
    Bildretten(bild, kStempelundo, kUndoinhaltpixel, true);
    const Point c = Bildpunkt(bild, where);
    // The distance from brush to source is fixed at the press and holds for the whole drag. With
    // the source at (100, 80) and a press at (140, 90) it is (-40, -10), so a step at (150, 95)
    // copies from around (110, 85).
    const SInt32 dx = quelle->Stempelquellex - c.h, dy = quelle->Stempelquelley - c.v;
    // The cursor can show the source only when it lies in this window. Its offset is in window
    // coordinates, therefore the source point is converted back from image pixels first.
    if (quelle == bild) {
        SInt32 qh = 0, qv = 0;
        Grafikinbildschirmumrechnen(bild, quelle->Stempelquellex, quelle->Stempelquelley, qh, qv);
        Stempelcursor(bild, true, qh - where.h, qv - where.v);
    }
    {
        // The locks end before the source copy is released below.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::bridges::GWorldLock quellsperre(von);
        pv::bridges::GWorldLock maskensperre(m.maske);
        const Rect maskenrect = Quadrat(0, 0, 2 * s, 2 * s);
        // Called for each piece of the drag with its two ends as window points. The changed area
        // is gathered afresh per piece, so the display update covers just what this piece touched.
        pv::tools::Strichverfolgen(where, false, [&](Point a, Point b) {
            PrvLongRect geaendert{0, 0, 0, 0};
            const Point p1 = Bildpunkt(bild, b);
            pv::tools::Linieabschreiten(Bildpunkt(bild, a), p1, [&](SInt32 h, SInt32 v) {
                // Target, origin and mask are all 2 * s pixels square, so the copy does not scale.
                // Dark mask pixels take the source, white ones keep the image.
                const Rect ziel = Quadrat(h - s, v - s, h + s, v + s);
                const Rect herkunft = Quadrat(h - s + dx, v - s + dy, h + s + dx, v + s + dy);
                Prvcopydeepmask(reinterpret_cast<CGrafPtr>(von), reinterpret_cast<CGrafPtr>(m.maske),
                                reinterpret_cast<CGrafPtr>(bild->Bildgworld), herkunft, maskenrect, ziel, kDithercopy,
                                nullptr);
                geaendert = pv::tools::Rechteckvereinigen(geaendert, PrvLongRect{h - s - 1, v - s - 1, h + s + 1, v + s + 1});
            });
            Farbenzuruecksetzen(bild);
            pv::tools::Pinselschrittzeigen(bild, geaendert, p1);
        });
    }
    Bildclippen(bild, false);
    Farbenzuruecksetzen(bild);
    Bildgeaendert(bild, true, true, false, false);
    PrvDisposeGWorld(&kopie);
    // Takes the source marker off the cursor again now that the drag is over.
    Stempelcursor(bild, false, 0, 0);
}

// Each step lifts the square under the brush into a work buffer, runs the median filter there and
// puts the result back through the mask. As the next step reads the image again, already smoothed
// pixels are smoothed further and the effect builds up along the drag.
void Werkzeugsmudge(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    const Parameterrec& p = Pinselwerte();
    const SInt32 s = std::max<SInt32>(1, p.Editsmudgesize);
    Pinselmaske m;
    if (Stempelmaskeerzeugen(m.maske, m.tabelle, s, true, p.Editstampsmoothness) != noErr) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    // Must equal the size of a mask made with `ungerade`, because the buffer and the mask are
    // copied with the same rectangle. For s = 5 it is 12, and the square from h - 6 to h + 6 puts
    // the mask's centre on h.
    const SInt32 n = 2 * s + 2;
    GWorldPtr arbeit = nullptr;
    if (PrvNewGWorld(&arbeit, n, n, 32, nullptr) != 0 || !arbeit) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, true);
    Bildretten(bild, kSmudgeundo, kUndoinhaltpixel, true);
    // Both locks are declared after the mask's owner and so end before it disposes of the mask.
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    pv::bridges::GWorldLock maskensperre(m.maske);
    const Rect ganz = Quadrat(0, 0, n, n);
    pv::tools::Strichverfolgen(where, false, [&](Point a, Point b) {
        PrvLongRect geaendert{0, 0, 0, 0};
        const Point p1 = Bildpunkt(bild, b);
        pv::tools::Linieabschreiten(Bildpunkt(bild, a), p1, [&](SInt32 h, SInt32 v) {
            const SInt32 l = h - s - 1, t = v - s - 1;
            const Rect ziel = Quadrat(l, t, l + n, t + n);
            // Cuts the square to the image. With s = 5 and h = 2 it starts at -4, so image columns
            // 0 to 7 land in buffer columns 4 to 11. A square wholly outside skips this step and
            // the drag goes on.
            const SInt32 il = std::max<SInt32>(l, 0), it = std::max<SInt32>(t, 0);
            const SInt32 ir = std::min<SInt32>(l + n, bild->Bildbreite), ib = std::min<SInt32>(t + n, bild->Bildhoehe);
            if (il >= ir || it >= ib) return;
            if (!PrvIsGWorldLocked(arbeit)) PrvLockGWorld(arbeit);
            // The buffer is reused for every step; without erasing, the part beyond the image's
            // edge would still hold pixels of the previous one and the filter would mix them in.
            GWorldRetten();
            PrvSetGWorld(arbeit);
            EraseRect(&ganz);
            GWorldRestaurieren();
            Prvcopybitsgworldtogworld(bild->Bildgworld, arbeit, Quadrat(il, it, ir, ib),
                                      Quadrat(il - l, it - t, ir - l, ib - t), srcCopy, nullptr);
            Truecolormedianregeln(arbeit, 1, false, 0, nullptr);
            // The lock is tested again after the filter, so the copy does not rely on the state in
            // which the filter leaves the buffer.
            if (!PrvIsGWorldLocked(arbeit)) PrvLockGWorld(arbeit);
            Prvcopydeepmask(reinterpret_cast<CGrafPtr>(arbeit), reinterpret_cast<CGrafPtr>(m.maske),
                            reinterpret_cast<CGrafPtr>(bild->Bildgworld), ganz, ganz, ziel, srcCopy, nullptr);
            geaendert = pv::tools::Rechteckvereinigen(geaendert, PrvLongRect{l - 1, t - 1, l + n + 1, t + n + 1});
        });
        Farbenzuruecksetzen(bild);
        pv::tools::Pinselschrittzeigen(bild, geaendert, p1);
    });
    Bildclippen(bild, false);
    Farbenzuruecksetzen(bild);
    Bildgeaendert(bild, true, true, false, false);
    // The work buffer has no owner object, so it is unlocked and released by hand.
    if (PrvIsGWorldLocked(arbeit)) PrvUnlockGWorld(arbeit);
    PrvDisposeGWorld(&arbeit);
}

// Fills a small buffer with dark grey and copies it through the mask once: the centre takes the
// grey and the effect fades towards the rim.
void Werkzeugredeye(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    const Parameterrec& p = Pinselwerte();
    Bildretten(bild, kRoteaugenundo, kUndoinhaltpixel, true);
    const Point c = Bildpunkt(bild, where);
    // The preference is divided by the zoom, so the brush keeps its size on the screen: 20 becomes
    // a radius of 10 image pixels at zoom 2 and 40 at zoom 0.5. A zoom that is not positive counts
    // as 1.
    const SInt32 r = std::max<SInt32>(
        1, pv::tools::Naechste(p.Editredeyesize / (bild->Zoomfaktorx > 0 ? bild->Zoomfaktorx : 1.0)));
    Pinselmaske m;
    if (Stempelmaskeerzeugen(m.maske, m.tabelle, r, false, 0) != noErr) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    const SInt32 n = 2 * r;
    GWorldPtr grau = nullptr;
    if (PrvNewGWorld(&grau, n, n, 32, nullptr) == 0 && grau) {
        PrvLockGWorld(grau);
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::bridges::GWorldLock maskensperre(m.maske);
        GWorldRetten();
        PrvSetGWorld(grau);
        RGBColor dunkel{};
        Rgb8bitsetzen(dunkel, 31, 31, 31);
        const Rect ganz = Quadrat(0, 0, n, n);
        RGBForeColorFillRect(&ganz, &dunkel);
        ForeColor(blackColor);
        GWorldRestaurieren();
        const Rect ziel = Quadrat(c.h - n / 2, c.v - n / 2, c.h - n / 2 + n, c.v - n / 2 + n);
        Prvcopydeepmask(reinterpret_cast<CGrafPtr>(grau), reinterpret_cast<CGrafPtr>(m.maske),
                        reinterpret_cast<CGrafPtr>(bild->Bildgworld), ganz, ganz, ziel, srcCopy, nullptr);
        PrvUnlockGWorld(grau);
        PrvDisposeGWorld(&grau);
    }
    Bildgeaendert(bild, true, true, false, false);
    Fensterinhaltzeichnen(bild, false);
    PrvFlushWindow(bild->Bildfenster);
    // The result is already on the screen; waiting for the release makes one press one
    // application, however long the button is held.
    while (WaitMouseUp()) {
    }
}

// Follows the mouse and keeps the last colour that could be read, then switches transparency by
// one of three rules: by colour above 8 bits, per frame for GIF-like films, by palette index
// otherwise.
void Werkzeugtransparent(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    SInt16 index = SInt16(bild->Transparenzindex);
    RGBColor farbe{};
    bool gelesen = false;
    Prvsetportvonwindow(bild->Bildfenster);
    auto lesen = [&](Point maus) {
        Rect inhalt;
        GetWindowPortBounds(bild->Bildfenster, &inhalt);
        // Ignores the mouse outside the content and in the 15-pixel strips at its right and
        // bottom; in a window 400 wide, h = 385 is already out. The previous reading stays in
        // force.
        if (maus.h < 0 || maus.v < 0 || maus.h >= inhalt.right - 15 || maus.v >= inhalt.bottom - 15) return;
        const Point q = Bildpunkt(bild, maus);
        // Image points count from 0, the displayed coordinates from 1.
        Koordinatenausgeben(bild, q.h + 1, q.v + 1, false, false);
        Detailausgeben(bild, q.h + 1, q.v + 1);
        // The call must stand left of the || so that it runs each time; the other way round,
        // reading would stop after the first success and the colour at the release would be lost.
        gelesen = Punktfarbeholen(bild, q.h, q.v, index, farbe, 1) || gelesen;
    };
    Point maus{};
    GetMouse(&maus);
    lesen(maus);
    while (StillDown()) {
        GetMouse(&maus);
        lesen(maus);
    }
    // One more reading after the loop, since the mouse may have moved between the last pass and
    // the release.
    GetMouse(&maus);
    lesen(maus);
    // Without a reading nothing changes, and no undo level is saved.
    if (!gelesen) return;
    Bildretten(bild, kTransparenzundo, kUndoinhaltpixel, true);
    if (bild->Bildtiefe > 8) {
        const RGBColor& t = bild->Transparenzfarbe;
        const bool gleich = t.red == farbe.red && t.green == farbe.green && t.blue == farbe.blue;
        if (bild->Transparenzaktiv && gleich) {
            bild->Transparenzaktiv = false;
        } else {
            bild->Transparenzfarbe = farbe;
            bild->Transparenzaktiv = true;
        }
        if (Pinselwerte().Editconverttransparencytoalpha != 0) Alphakanalaustransparenz(bild, true);
    } else if (Filmworkslikegif(bild) && bild->Filmframes && bild->Filmframeanzahl > 0) {
        const bool alle = Alrtausfuehrenmitrueckgabe(kAllebilderalarm, 0, Str255(), Str255()) == 1;
        // The stored frame count is limited by the entries that fit in the handle, so the loops
        // below cannot run past its end.
        const SInt32 anzahl = std::min<SInt32>(bild->Filmframeanzahl,
                                               SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
        // Dereferenced after the alert has closed, because a handle's block may move while other
        // code runs.
        auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
        const SInt32 aktuell = bild->Filmaktuellesframe;
        if (aktuell >= 0 && aktuell < anzahl) {
            Filmframeeintrag& f = frames[aktuell];
            if (f.Frametransparenz && f.Frametransparenzindex == index) {
                f.Frametransparenz = false;
            } else {
                f.Frametransparenzindex = index;
                f.Frametransparenz = true;
            }
            // The image's own transparency follows the first frame, or the current one when the
            // answer covers all frames. Changing frame 2 alone leaves the image's values as they
            // were. The mask with 255 keeps the index inside the palette.
            if (aktuell == 0 || alle) {
                bild->Transparenzindex = f.Frametransparenzindex;
                bild->Transparenzfarbe = bild->Bildpalette[f.Frametransparenzindex & 255];
                bild->Transparenzaktiv = f.Frametransparenz;
            }
            // Copies the image's values, set just above, so every frame ends in the same state as
            // the current one, even if it was switched off.
            if (alle)
                for (SInt32 i = 0; i < anzahl; ++i) {
                    frames[i].Frametransparenzindex = bild->Transparenzindex;
                    frames[i].Frametransparenz = bild->Transparenzaktiv;
                }
        }
    } else {
        // Compared by index and not by colour, since two palette entries can hold the same colour.
        if (bild->Transparenzaktiv && bild->Transparenzindex == index) {
            bild->Transparenzaktiv = false;
        } else {
            bild->Transparenzindex = index;
            bild->Transparenzfarbe = farbe;
            bild->Transparenzaktiv = true;
        }
    }
    Fensterinhaltzeichnen(bild, true);
    Filmframedatensetzen(bild);
    if (bild->Referenzfenster) Recalculatereferenzfenster(bild, true);
    Bildgeaendert(bild, true, false, false, false);
}
