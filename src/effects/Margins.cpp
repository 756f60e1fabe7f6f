/*
 * Changes the size of an image's pixel area by margins, to a canvas size with an anchor, or to a
 * centred box of a given ratio. The margins and canvas dialogs turn typed sizes into pixels
 * through the shared unit conversions and start the work once they are closed. Each route makes a
 * new buffer, lets Aufleinwand paint the old one into it at an offset, then swaps the buffer and
 * updates the image's width and height. A crop is the same work with negative margins or offsets.
 * An alpha channel follows in byte 0 of the pixels at 32 bits and in its own buffer below that.
 */
#include "effects/Margins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "platform/ui/Menus.h"
#include "prefs/SettingsRecords.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"
#include "records/Bildrec.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace pv::effects {

namespace {

// Factors of the units 2 to 6 against inches.
double Einheitfaktor(SInt32 einheit) {
    // Each value says how many of the unit make one inch. Unit 1, pixels, is handled by the
    // callers beforehand; 0.0 marks an unknown unit, and the callers test for it before they
    // divide.
    switch (einheit) {
        case 2: return 25.4;
        case 3: return 2.54;
        case 4: return 1.0;
        case 5: return 72.0;
        case 6: return 6.0;
        default: return 0.0;
    }
}

// A resolution that can divide: 72 dpi stands in for none.
double Gueltigeaufloesung(double r) { return (r > 0 && std::isfinite(r)) ? r : 72.0; }

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A value that is not finite gives 0.
// The clamp has to come before lround, because converting a double beyond the integer range has no
// defined result.
SInt32 Gerundet(double v) {
    if (!std::isfinite(v)) return 0;
    constexpr double kMax = double(std::numeric_limits<SInt32>::max());
    constexpr double kMin = double(std::numeric_limits<SInt32>::min());
    return SInt32(std::lround(std::clamp(v, kMin, kMax)));
}

}  // namespace

// Divides by the units per inch and multiplies by the pixels per inch: 5.08 in unit 3 at 300 dpi
// is 5.08 * 300 / 2.54 = 600 pixels. Pixels ignore the resolution, and an unknown unit gives 0.
// Negative values pass through, since negative margins crop.
SInt32 Einheitinpixel(double wert, SInt32 einheit, double aufloesung) {
    if (einheit == 1) return Gerundet(wert);
    const double f = Einheitfaktor(einheit);
    if (f == 0.0) return 0;
    return Gerundet(wert * Gueltigeaufloesung(aufloesung) / f);
}

// The inverse of Einheitinpixel, left unrounded: 600 pixels at 300 dpi in unit 3 are 600 / 300 *
// 2.54 = 5.08. Rounding happens later, when Zahltext makes the text.
double Pixelineinheit(SInt32 pixel, SInt32 einheit, double aufloesung) {
    if (einheit == 1) return pixel;
    const double f = Einheitfaktor(einheit);
    if (f == 0.0) return 0.0;
    return double(pixel) / Gueltigeaufloesung(aufloesung) * f;
}

// The decimals Zahltext asks for. They limit how finely a field can express a size: in unit 4 at
// 300 dpi a step of 0.01 is 3 pixels. Pixels and unknown units get none.
SInt16 Einheitdezimalen(SInt32 einheit) {
    switch (einheit) {
        case 2: case 5: case 6: return 1;
        case 3: case 4: return 2;
        default: return 0;
    }
}

// Positions count row by row from the top left, so 4 is the centre and 5 gives column 2, row 1.
// The second modulo keeps the column within 0 to 2 for a negative position too; the row is a plain
// division and is not limited.
void Ankerspalteundzeile(SInt32 position, SInt32& spalte, SInt32& zeile) {
    spalte = ((position % 3) + 3) % 3;
    zeile = position / 3;
}

// Gives the place of the old image's top left corner in the new canvas. Column and row 0 keep it
// at the edge, 1 centres it, 2 moves it to the far edge. A width of 100 centred in 151 gets 51 / 2
// = 25, so the odd pixel goes to the right. In a smaller canvas the offsets turn negative and the
// image is cropped.
void Canvasversatz(SInt32 position, SInt32 altbreite, SInt32 althoehe, SInt32 neubreite, SInt32 neuhoehe, SInt32& dx,
                   SInt32& dy) {
    SInt32 spalte = 0, zeile = 0;
    Ankerspalteundzeile(position, spalte, zeile);
    dx = spalte == 1 ? (neubreite - altbreite) / 2 : spalte == 2 ? neubreite - altbreite : 0;
    dy = zeile == 1 ? (neuhoehe - althoehe) / 2 : zeile == 2 ? neuhoehe - althoehe : 0;
}

// Takes runs of digits as the numbers, whatever stands between them: "4:3" and "4 x 3" both give 4
// and 3. A missing number stays 0, which Cropbox raises to 1.
void Verhaeltnislesen(const Str255& text, SInt32& erste, SInt32& zweite) {
    constexpr SInt64 kGrenze = 1000000000;  // a longer run counts as this much
    SInt64 zahlen[2] = {0, 0};
    int lauf = -1;
    bool inzahl = false, wurzel = false;
    // Pascal strings keep their length in byte 0, so the characters start at index 1.
    for (int i = 1; i <= text.length(); ++i) {
        const UInt8 c = text[i];
        if (c == 0xC3) wurzel = true;  // the square-root sign of Mac OS Roman
        if (c >= '0' && c <= '9') {
            if (!inzahl) {
                // The index stops at 1, so a third run replaces the second: "1:2:3" gives 1 and 3.
                lauf = std::min(lauf + 1, 1);
                zahlen[lauf] = 0;
                inzahl = true;
            }
            // Capping after each digit keeps the next step within 64 bits, however long the run,
            // and lets the result fit into SInt32.
            zahlen[lauf] = std::min(zahlen[lauf] * 10 + (c - '0'), kGrenze);
        } else {
            inzahl = false;
        }
    }
    erste = SInt32(zahlen[0]);
    zweite = SInt32(zahlen[1]);
    // The root sign anywhere in the text overrides the digits found and gives 1 to the square root
    // of 2 as 1000 to 1414.
    if (wurzel) {
        erste = 1000;
        zweite = 1414;
    }
}

// Finds the largest box of the ratio within the image: full width first, and full height if that
// box would be too tall. For "16:9", 3000 x 2000 gives a height of 3000 * 9 / 16 = 1687, which
// fits; 3000 x 1500 does not, so the width becomes 16 * 1500 / 9 = 2666. Division cuts off, so an
// extreme ratio can leave a side of 0.
void Cropbox(SInt32 breite, SInt32 hoehe, const Str255& verhaeltnis, SInt32& boxbreite, SInt32& boxhoehe) {
    SInt32 erste = 0, zweite = 0;
    Verhaeltnislesen(verhaeltnis, erste, zweite);
    // Neither number may be 0, as both serve as divisors below. A text without digits therefore
    // means 1 to 1, a square.
    erste = std::max<SInt32>(erste, 1);
    zweite = std::max<SInt32>(zweite, 1);
    // The order of the two swaps matters: the first sorts the numbers, the second turns them for
    // an upright image. "16:9" and "9:16" thus give the same box, and for 2000 x 3000 it is 1687 x
    // 3000.
    if (erste < zweite) std::swap(erste, zweite);  // the first is the long side
    if (hoehe > breite) std::swap(erste, zweite);  // the box takes the image's orientation
    // The products need 64 bits: a ratio number may be as large as 1000000000.
    SInt64 bb = breite;
    SInt64 bh = SInt64(breite) * zweite / erste;
    if (hoehe < bh) {
        bb = SInt64(erste) * hoehe / zweite;
        bh = hoehe;
    }
    boxbreite = SInt32(bb);
    boxhoehe = SInt32(bh);
}

}  // namespace pv::effects

namespace {

constexpr SInt16 kPfeil = 0;
constexpr SInt16 kUhr = 4;
constexpr RGBColor kWeiss{0xFFFF, 0xFFFF, 0xFFFF};

Str255 Dateiname(const Bildrec* bild) { return Str255(bild->Dateispec.name); }

// Clears the byte that carries the alpha channel while 32-bit pixels are moved; other depths are
// left alone. Rows are reached through the row bytes, since a row may be longer than its pixels,
// and a null base address skips the loop.
void Byte0loeschen(GWorldPtr gw) {
    if (PrvGetPixelDepth(gw) != 32) return;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rowbytes = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; basis && y < hoehe; ++y) {
        UInt8* z = basis + std::size_t(y) * rowbytes;
        for (SInt32 x = 0; x < breite; ++x) z[4 * std::size_t(x)] = 0;
    }
}

// Writes the raw byte over the buffer without any colour mapping. This suits channel buffers,
// where the bit pattern itself is the meaning: 0x00 clears eight 1-bit pixels at once, 0xFF sets
// one 8-bit pixel to 255.
void Bytesfuellen(GWorldPtr gw, UInt8 wert) {
    pv::bridges::GWorldLock sperre(gw);
    if (auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)))
        std::memset(basis, wert, std::size_t(PrvGetGWorldByteCount(gw)));
}

// Fills the new canvas `neu` with `farbe` (or, for a channel buffer, with the
// raw byte `fuellbyte`; byte 0 of 32-bit pixels cleared when asked) and
// copies the old buffer into it moved by (dx, dy); what falls outside the
// canvas is dropped.
void Aufleinwand(GWorldPtr alt, GWorldPtr neu, const RGBColor& farbe, SInt32 dx, SInt32 dy, bool byte0null,
                 std::optional<UInt8> fuellbyte = std::nullopt) {
    SInt32 altbreite = 0, althoehe = 0, neubreite = 0, neuhoehe = 0;
    PrvGetGWorldSize(alt, &altbreite, &althoehe);
    PrvGetGWorldSize(neu, &neubreite, &neuhoehe);
    // The drawing below switches the current port, so it is saved here and restored at the end.
    // The inner block ends before that, which releases both pixel locks first.
    GWorldRetten();
    {
        pv::bridges::GWorldLock a(alt), b(neu);
        PrvSetGWorld(neu);
        Rect grenzen{};
        GetPortBounds(neu, &grenzen);
        // The clip is opened to the whole port so that a narrower one cannot leave part of the
        // canvas unfilled.
        ClipRect(&grenzen);
        const PrvLongRect leinwand{0, 0, neubreite, neuhoehe};
        if (fuellbyte) {
            Bytesfuellen(neu, *fuellbyte);
        } else {
            RGBBackColor(&farbe);
            PrvEraseLongRect(neu, &leinwand);
            // QuickDraw colours a srcCopy with the port's foreground and background colours, so
            // the background goes back to white before the pixels are copied.
            RGBBackColor(&kWeiss);
        }
        // Has to stand between the fill and the copy: the fill may have written byte 0, and the
        // copy then brings in the old pixels' own byte 0. Only the added area keeps the 0.
        if (byte0null) Byte0loeschen(neu);
        // The target is the old image's place in the canvas, cut to the canvas and shifted back to
        // find the source. With dx -20, an old width of 100 and a new one of 60, the target runs
        // from -20 to 80, the cut from 0 to 60 and the source from 20 to 80. Without an overlap
        // only the fill remains.
        PrvLongRect ziel{0, 0, altbreite, althoehe};
        PrvOffsetLongRect(&ziel, dx, dy);
        PrvLongRect schnitt{};
        if (PrvSectLongRect(&ziel, &leinwand, &schnitt)) {
            PrvLongRect quelle = schnitt;
            PrvOffsetLongRect(&quelle, -dx, -dy);
            PrvCopyGWorldToGWorld(alt, neu, &quelle, &schnitt, srcCopy, nullptr);
        }
    }
    GWorldRestaurieren();
}

// The alpha channel of an image below 32 bits is a buffer of its own (1 bit,
// set bits opaque; an 8-bit channel holds 255 for transparent): it gets the
// same canvas, transparent where area is added.
bool Alphaaufleinwand(Bildrec* bild, SInt32 neubreite, SInt32 neuhoehe, SInt32 dx, SInt32 dy, SInt32 alertart) {
    // The old channel is released only after the new one exists and holds the copied pixels. If
    // the buffer cannot be made, the old channel stays in the image, the user is told and false is
    // returned; the caller then decides what to do with a channel of the wrong size.
    GWorldPtr alt = bild->Alphagworld;
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, neubreite, neuhoehe, PrvGetPixelDepth(alt), bild->Alphafarbtabelle);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Dateiname(bild), alertart);
        return false;
    }
    const UInt8 transparent = PrvGetPixelDepth(alt) == 8 ? 0xFF : 0x00;
    Aufleinwand(alt, neu, kWeiss, dx, dy, false, transparent);
    PrvDisposeGWorld(&bild->Alphagworld);
    bild->Alphagworld = neu;
    return true;
}

// True only if the frame list exists and its handle is large enough for the stated number of
// entries, so that indexing up to that number stays inside the block. The test for a count above 0
// comes before the cast to an unsigned type, where a negative count would turn huge.
bool Hatframes(const Bildrec* bild) {
    return bild->Filmframes && *bild->Filmframes && bild->Filmframeanzahl > 0 &&
           std::size_t(GetHandleSize(bild->Filmframes)) >=
               std::size_t(bild->Filmframeanzahl) * sizeof(Filmframeeintrag);
}

// Gives the frames that have a buffer of their own the new canvas. Each is allocated, painted and
// swapped in turn, so a shortage of memory stops the work between two frames, not inside one.
void Framesaufleinwand(Bildrec* bild, SInt32 neubreite, SInt32 neuhoehe, SInt32 dx, SInt32 dy, SInt32 alertart) {
    if (!Hatframes(bild)) return;
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
        // Copies of the entry's fields: the list is a handle and may move
        // while buffers are made.
        const Filmframeeintrag frame = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i];
        if (!frame.Framegworld) continue;
        // A frame without its own colour table uses the image's table.
        CTabHandle tabelle = frame.Framefarbtabelle ? frame.Framefarbtabelle : bild->Bildfarbtabelle;
        GWorldPtr neu = nullptr;
        const SInt32 status = PrvNewGWorld(&neu, neubreite, neuhoehe, SInt16(bild->Bildtiefe), tabelle);
        if (status != noErr) {
            // The frames done so far keep the new canvas, the others their old one.
            Systemalrtausfuehren(SInt16(status), Dateiname(bild), alertart);
            return;
        }
        // The frame's pixels lie at its rectangle within the canvas.
        Aufleinwand(frame.Framegworld, neu, bild->Hintergrundfarbe, frame.Framerect.left + dx,
                    frame.Framerect.top + dy, false);
        // The entry is looked up again through the handle, as making the buffer may have moved the
        // list; a reference taken before would point to the old place.
        auto& f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i];
        PrvDisposeGWorld(&f.Framegworld);
        f.Framegworld = neu;
        // Buffer and rectangle have to change together. The old position is now part of the
        // pixels: a frame at left 10 with a left margin of 5 was painted at 15, and the frame now
        // covers the whole canvas from 0.
        f.Framerect = PrvLongRect{0, 0, neubreite, neuhoehe};
    }
}

// Tells whether the channel has to travel in byte 0 of the image's pixels.
bool Hatalpha32(const Bildrec* bild) { return bild->Alphagworld && bild->Bildtiefe == 32; }

// Makes the channel again from byte 0 of the current image buffer, so it may run only after the
// moved pixels have become the image's buffer.
void Alphaneuaufbauen(Bildrec* bild, SInt32 alertart) {
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, alertart,
                       false);
}

}  // namespace

// Adds the four margins in pixels; negative ones crop. Returns false, with the image's buffer and
// size unchanged, if there is no image, if a side would fall below 1 or if the new buffer cannot
// be made. An undo level is saved only when interactive and not suppressed by keinundo.
bool Randanfuegenausfuehren(Bildrec* bild, SInt32 oben, SInt32 unten, SInt32 links, SInt32 rechts, bool interaktiv,
                            bool keinundo, bool zoomzuruecksetzen, SInt32 alertart) {
    if (!bild || !bild->Bildgworld) return false;
    const bool mitundo = interaktiv && !keinundo;
    if (mitundo) Markierungloeschen(bild, true, true);

    // Summed in 64 bits, since typed margins can reach the limits of SInt32 and the sum would
    // overflow before it could be tested.
    const SInt64 neubreite64 = SInt64(bild->Bildbreite) + links + rechts;
    const SInt64 neuhoehe64 = SInt64(bild->Bildhoehe) + oben + unten;

    if (Filmworkslikegif(bild)) {
        if (interaktiv) Mausformsetzen(kUhr);
        Bildnranspringen(bild, 0, interaktiv, interaktiv ? 1 : 0, 0);
    }

    if (neubreite64 < 1 || neuhoehe64 < 1) {
        ALRTOK(kRandzukleinmeldung, Str255(), Str255(), alertart);
        if (interaktiv) Mausformsetzen(kPfeil);
        return false;
    }
    // An oversized side is cut to one above the limit: it remains too large, but no longer wraps
    // around when narrowed to SInt32.
    const SInt32 neubreite = SInt32(std::min<SInt64>(neubreite64, kPrvMaxGWorldSide + 1));
    const SInt32 neuhoehe = SInt32(std::min<SInt64>(neuhoehe64, kPrvMaxGWorldSide + 1));

    GWorldPtr neu = nullptr;
    // The buffer comes before the undo level and before any pixel is changed, so a failure here
    // needs nothing undone.
    SInt32 status = PrvNewGWorld(&neu, neubreite, neuhoehe, SInt16(bild->Bildtiefe), bild->Bildfarbtabelle);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Dateiname(bild), alertart);
        if (interaktiv) Mausformsetzen(kPfeil);
        return false;
    }
    if (mitundo) Bildretten(bild, kUndotextraender, kUndoinhaltpixelgeometrie + kUndoinhaltpixel, true);

    Mausformsetzen(kUhr);
    // Remembered now, because the channel is replaced further down. At 32 bits it is written into
    // byte 0 first, so that the one copy of the pixels moves image and channel by the same offset.
    const bool alpha = bild->Alphagworld != nullptr;
    if (alpha) {
        Diagnosezeileausgeben("Has Mask");
        if (bild->Bildtiefe == 32) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    }

    // Only the left and top margins act as the offset; right and bottom show up in the size alone.
    // A left margin of -10 and a right one of 5 turn a width of 100 into 95 and start copying at
    // old column 10.
    Aufleinwand(bild->Bildgworld, neu, bild->Hintergrundfarbe, links, oben, true);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;

    if (alpha) {
        if (bild->Bildtiefe == 32)
            Alphaneuaufbauen(bild, alertart);
        else if (!Alphaaufleinwand(bild, neubreite, neuhoehe, links, oben, alertart))
            PrvDisposeGWorld(&bild->Alphagworld);  // never keep a channel of the old size
    }
    bild->Bildbreite = neubreite;
    bild->Bildhoehe = neuhoehe;

    if (Filmworkslikegif(bild)) Framesaufleinwand(bild, neubreite, neuhoehe, links, oben, alertart);

    // Interactive calls have the new size evaluated and the change reported; other calls at most
    // set the zoom back to 1, if asked to.
    if (interaktiv) {
        Neuegroesseauswerten(bild, 0, 0);
        Bildgeaendert(bild, true, true, true, true);
    } else if (zoomzuruecksetzen) {
        bild->Zoomfaktorx = 1.0;
        bild->Zoomfaktory = 1.0;
    }
    Mausformsetzen(kPfeil);
    return true;
}

// Anchor and fill colour are not parameters but come from the settings record, so a caller has to
// store them there first. Without a record the image is centred on white.
void Changecanvasausfuehren(SInt32 neubreite, SInt32 neuhoehe, Bildrec* bild, bool interaktiv, SInt32 alertart) {
    if (!bild || !bild->Bildgworld) return;
    const Parameterrec* p = G_origingParameterPtr;
    const SInt32 position = p ? p->Editcanvasposition : 4;
    const RGBColor farbe = p ? p->Editcanvascolor : kWeiss;
    const bool alpha = bild->Alphagworld != nullptr;
    if (Hatalpha32(bild)) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    if (Filmworkslikegif(bild)) Bildnranspringen(bild, 0, interaktiv, interaktiv ? 1 : 0, 0);

    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, neubreite, neuhoehe, SInt16(bild->Bildtiefe), bild->Bildfarbtabelle);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Dateiname(bild), alertart);
        return;
    }
    if (interaktiv) Bildretten(bild, kUndotextcanvas, kUndoinhaltpixelgeometrie, true);

    SInt32 dx = 0, dy = 0;
    pv::effects::Canvasversatz(position, bild->Bildbreite, bild->Bildhoehe, neubreite, neuhoehe, dx, dy);
    // Below 32 bits the channel is a buffer of its own and gets the same
    // canvas; at 32 bits it travels in byte 0 and is rebuilt from there.
    if (alpha && bild->Bildtiefe != 32 && !Alphaaufleinwand(bild, neubreite, neuhoehe, dx, dy, alertart)) {
        PrvDisposeGWorld(&neu);
        return;
    }
    // The channel's contents already lie in byte 0 of the pixels, written at the start, so its
    // buffer and table can go before the new ones are built.
    if (alpha && bild->Bildtiefe == 32) {
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
    }
    Mausformsetzen(kUhr);
    Aufleinwand(bild->Bildgworld, neu, farbe, dx, dy, alpha);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildbreite = neubreite;
    bild->Bildhoehe = neuhoehe;
    if (alpha && bild->Bildtiefe == 32) Alphaneuaufbauen(bild, alertart);

    if (interaktiv) {
        Neuegroesseauswerten(bild, 0, 0);
        Bildgeaendert(bild, true, true, true, true);
    }
    Mausformsetzen(kPfeil);
}

// Crops around the centre by handing negative margins to the margins routine, interactively and
// with an undo level.
void Cropimageto(Bildrec* bild, const Str255& verhaeltnis) {
    if (!bild || !bild->Bildgworld) return;
    SInt32 boxbreite = 0, boxhoehe = 0;
    pv::effects::Cropbox(bild->Bildbreite, bild->Bildhoehe, verhaeltnis, boxbreite, boxhoehe);
    // At 32 bits the channel rides in byte 0 through the crop; below, the
    // margins routine crops the channel's own buffer with the image.
    const bool alpha = Hatalpha32(bild);
    if (alpha) {
        // Has to precede the release below: from there until the rebuild, byte 0 holds the
        // channel's contents.
        Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
    }
    // The same margin is used on both sides, so an odd difference leaves one pixel more than the
    // box. A height of 2000 with a box of 1687 gives -(313 / 2) = -156 twice, hence 1688.
    const SInt32 vertikal = -((bild->Bildhoehe - boxhoehe) / 2);
    const SInt32 horizontal = -((bild->Bildbreite - boxbreite) / 2);
    Randanfuegenausfuehren(bild, vertikal, vertikal, horizontal, horizontal, true, false, false, 0);
    // Runs even if the margins routine refused: the channel was released above, and the unchanged
    // image buffer still carries it in byte 0.
    if (alpha) Alphaneuaufbauen(bild, 0);
}

// ---- The margins dialog

namespace {

// Item numbers of the dialog; they have to agree with its resource. Items 1 and 2 end the dialog
// loop.
enum : SInt16 {
    kRandok = 1,
    kRandabbrechen = 2,
    kRandvorschau = 4,
    kRandoben = 5,
    kRandrechts = 6,
    kRandunten = 7,
    kRandlinks = 8,
    kRandfarbe = 10,
    kRandeinheit = 11,
};

// The reference value of the margins dialog's window.
struct Randdialogrec {
    // The image's size in pixels when the dialog opened, to which the typed margins are added.
    SInt32 altbreite = 0;
    SInt32 althoehe = 0;
    SInt32 ergebnisbreite = 0;  // what the preview drew last
    SInt32 ergebnishoehe = 0;
    // The colour chosen so far; the image takes it over only on OK with at least one margin that
    // is not 0.
    RGBColor farbe{};
    Bildrec* bild = nullptr;
};

// The record lives on the stack of Randergaenzen, and the window holds just its address, so the
// pointer is good only while that function runs its dialog.
Randdialogrec* Randrec(DialogRef dialog) {
    return dialog ? reinterpret_cast<Randdialogrec*>(GetWRefCon(GetDialogWindow(dialog))) : nullptr;
}

SInt32 Randeinheit() { return G_origingParameterPtr ? G_origingParameterPtr->Editmarginunit : 1; }

void Zahltext(double wert, SInt32 einheit, Str255& text) {
    Extendedinstring(wert, pv::effects::Einheitdezimalen(einheit), text, true);
}

void Randfarbezeichnen(DialogRef dialog, DialogItemIndex item) {
    if (const Randdialogrec* rec = Randrec(dialog)) Farbfeldmitrahmen(dialog, SInt16(item), rec->farbe);
}

// The dialog's idle work: redraws the preview when the typed margins give
// another size than the one it shows.
void Randdialogidle(DialogRef dialog) {
    // Compares sizes, not single margins: moving 5 pixels from left to right keeps the total and
    // needs no redraw, as the preview shows only totals. The redraw stores the new size in the
    // record, which ends the invalidating.
    Randdialogrec* rec = Randrec(dialog);
    if (rec && rec->bild) {
        SInt32 oben = 0, unten = 0, rechts = 0, links = 0;
        Randwerteholen(rec->bild, dialog, oben, unten, rechts, links);
        if (rec->altbreite + links + rechts != rec->ergebnisbreite ||
            rec->althoehe + oben + unten != rec->ergebnishoehe)
            Invalitem(dialog, kRandvorschau);
    }
}

// After every event: the idle work, then the standard keys.
Boolean Randfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    Randdialogidle(dialog);
    return Rahmenfilter(dialog, event, item);
}

// The heads have fixed directions, so the first point has to be the upper or the left end. Any
// line that is not vertical gets the heads of a horizontal one.
void Pfeil(short x0, short y0, short x1, short y1) {
    MoveTo(x0, y0);
    LineTo(x1, y1);
    if (x0 == x1) {  // vertical: heads at both ends
        MoveTo(short(x0 - 3), short(y0 + 3)); LineTo(x0, y0); LineTo(short(x0 + 3), short(y0 + 3));
        MoveTo(short(x1 - 3), short(y1 - 3)); LineTo(x1, y1); LineTo(short(x1 + 3), short(y1 - 3));
    } else {
        MoveTo(short(x0 + 3), short(y0 - 3)); LineTo(x0, y0); LineTo(short(x0 + 3), short(y0 + 3));
        MoveTo(short(x1 - 3), short(y1 - 3)); LineTo(x1, y1); LineTo(short(x1 - 3), short(y1 + 3));
    }
}

}  // namespace

// Reads the four fields in the current unit and returns pixels, or zeros without an image or
// dialog. Mind the order: rechts stands before links here, while Randanfuegenausfuehren takes
// links before rechts.
void Randwerteholen(Bildrec* bild, DialogRef dialog, SInt32& oben, SInt32& unten, SInt32& rechts, SInt32& links) {
    oben = unten = rechts = links = 0;
    if (!bild || !dialog) return;
    const SInt32 einheit = Randeinheit();
    auto pixel = [&](SInt16 item, double aufloesung) {
        return pv::effects::Einheitinpixel(Holeitemtextalsextended(dialog, item), einheit, aufloesung);
    };
    // Top and bottom use the vertical resolution, left and right the horizontal one, so the same
    // typed length can give different pixel counts.
    oben = pixel(kRandoben, bild->Aufloesungy);
    unten = pixel(kRandunten, bild->Aufloesungy);
    rechts = pixel(kRandrechts, bild->Aufloesungx);
    links = pixel(kRandlinks, bild->Aufloesungx);
}

// Counterpart of Randwerteholen: it writes pixel values in the unit set at the time of the call,
// with the same resolution for each side.
void Randwertesetzen(Bildrec* bild, DialogRef dialog, SInt32 oben, SInt32 unten, SInt32 rechts, SInt32 links) {
    if (!bild || !dialog) return;
    const SInt32 einheit = Randeinheit();
    auto setzen = [&](SInt16 item, SInt32 pixel, double aufloesung) {
        Str255 text;
        Zahltext(pv::effects::Pixelineinheit(pixel, einheit, aufloesung), einheit, text);
        ItemTextSetzen(dialog, item, text);
    };
    setzen(kRandoben, oben, bild->Aufloesungy);
    setzen(kRandunten, unten, bild->Aufloesungy);
    setzen(kRandrechts, rechts, bild->Aufloesungx);
    setzen(kRandlinks, links, bild->Aufloesungx);
}

void Randvorschauzeichnen(DialogRef dialog, DialogItemIndex item) {
    Randdialogrec* rec = Randrec(dialog);
    if (!rec || !rec->bild) return;
    SInt32 oben = 0, unten = 0, rechts = 0, links = 0;
    Randwerteholen(rec->bild, dialog, oben, unten, rechts, links);
    // Recorded as the size now shown; Randdialogidle compares against it.
    rec->ergebnisbreite = rec->altbreite + links + rechts;
    rec->ergebnishoehe = rec->althoehe + oben + unten;

    const Rect box = Itemrechteck(dialog, SInt16(item));
    PenNormal();
    EraseRect(&box);
    FrameRect(&box);
    const short mittex = short((box.left + box.right) / 2), mittey = short((box.top + box.bottom) / 2);
    Pfeil(short(box.left + 12), short(box.top + 8), short(box.left + 12), short(box.bottom - 8));
    Pfeil(short(box.left + 8), short(box.bottom - 12), short(box.right - 8), short(box.bottom - 12));

    const SInt32 einheit = Randeinheit();
    const RGBColor rot{0xFFFF, 0, 0}, schwarz{0, 0, 0};
    TextFont(kFontIDGeneva);
    TextSize(9);
    Str255 text;
    Zahltext(pv::effects::Pixelineinheit(rec->ergebnisbreite, einheit, rec->bild->Aufloesungx), einheit, text);
    // Red marks a side of 0 or less, the same sizes the margins routine refuses.
    RGBForeColor(rec->ergebnisbreite > 0 ? &schwarz : &rot);
    MoveTo(short(mittex - StringWidth(text) / 2), short(box.bottom - 16));
    DrawString(text);
    Zahltext(pv::effects::Pixelineinheit(rec->ergebnishoehe, einheit, rec->bild->Aufloesungy), einheit, text);
    RGBForeColor(rec->ergebnishoehe > 0 ? &schwarz : &rot);
    MoveTo(short(box.left + 18), mittey);
    DrawString(text);
    // Colour, font and size go back to the defaults, because the other items are drawn in the same
    // port.
    RGBForeColor(&schwarz);
    TextFont(systemFont);
    TextSize(0);
}

void Randergaenzen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    SInt32& position = G_dialogposptr->pos[kRanddialogposslot];
    DialogRef dialog = Modalzeichnennoshow(kRanddialog, position);
    if (!dialog) return;
    Randdialogrec rec;
    rec.altbreite = bild->Bildbreite;
    rec.althoehe = bild->Bildhoehe;
    rec.ergebnisbreite = bild->Bildbreite;
    rec.ergebnishoehe = bild->Bildhoehe;
    rec.farbe = bild->Hintergrundfarbe;
    rec.bild = bild;
    // Set before the drawing routines are installed and the window is shown, since they find their
    // data through this value.
    SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(&rec));
    UserItemUPP vorschau = Useritemsetzen(dialog, kRandvorschau, Randvorschauzeichnen);
    UserItemUPP farbfeld = Useritemsetzen(dialog, kRandfarbe, Randfarbezeichnen);
    Popcontrolwertsetzen(dialog, kRandeinheit, SInt16(Randeinheit()));
    Randwertesetzen(bild, dialog, 0, 0, 0, 0);
    Itemtextselektieren(dialog, kRandoben);
    ShowWindow(GetDialogWindow(dialog));

    SInt16 item = 0;
    do {
        Modalwartenauftaste(dialog, item, Randfilter, true, true);
        if (item == kRandfarbe) {
            RGBColor neu = rec.farbe;
            if (GetColor(Point{0, 0}, Str255(), &rec.farbe, &neu)) {
                rec.farbe = neu;
                Invalitem(dialog, kRandfarbe);
            }
        } else if (item == kRandeinheit) {
            const SInt16 einheit = Popupcontrolwertholen(dialog, kRandeinheit);
            if (einheit >= 1 && einheit != Randeinheit()) {
                // The order is essential: the fields are read as pixels in the old unit, then the
                // unit changes, then the same pixels are written in the new one. At 72 dpi, 1.00
                // in unit 4 is 72 pixels and becomes 25.4 in unit 2.
                SInt32 oben = 0, unten = 0, rechts = 0, links = 0;
                Randwerteholen(bild, dialog, oben, unten, rechts, links);
                G_origingParameterPtr->Editmarginunit = einheit;
                Randwertesetzen(bild, dialog, oben, unten, rechts, links);
                // Requested explicitly, because the size in pixels stays the same and the idle
                // work would see no reason to redraw the preview in the new unit.
                Invalitem(dialog, kRandvorschau);
            }
        }
    } while (item != kRandok && item != kRandabbrechen);

    SInt32 oben = 0, unten = 0, rechts = 0, links = 0;
    // Has to happen before the dialog is removed, as the fields go with it. The drawing routines
    // are freed only after that, when nothing can call them any more.
    if (item == kRandok) Randwerteholen(bild, dialog, oben, unten, rechts, links);
    ModalLoeschen(dialog, position);
    Useritemfreigeben(vorschau);
    Useritemfreigeben(farbfeld);
    // Four zero margins count as a cancel, so a newly chosen colour is dropped as well.
    if (item != kRandok || (oben == 0 && unten == 0 && rechts == 0 && links == 0)) return;
    // Set before the work starts: the margins routine fills the added area with the image's
    // background colour.
    bild->Hintergrundfarbe = rec.farbe;
    Invalfenster(bild->Werkzeugfenster);
    Randanfuegenausfuehren(bild, oben, unten, links, rechts, true, false, false, 0);
    Invalfenster(bild->Werkzeugfenster);
    Invalfenster(bild->Farbenfenster);
}

// ---- The canvas dialog

namespace {

// Item numbers of the canvas dialog. The nine anchor buttons have to be consecutive, since item 16
// plus n stands for anchor position n.
enum : SInt16 {
    kCanvasok = 1,
    kCanvasabbrechen = 2,
    kCanvasaltbytes = 4,
    kCanvasaltbreite = 6,
    kCanvasalthoehe = 8,
    kCanvasneubytes = 10,
    kCanvasneubreite = 12,
    kCanvasneuhoehe = 14,
    kCanvasanker = 16,  // to 24
    kCanvasfarbe = 26,
    kCanvaseinheitbreite = 27,
    kCanvaseinheithoehe = 28,
    kCanvasmerken = 29,
};

void Canvasfarbezeichnen(DialogRef dialog, DialogItemIndex item) {
    if (G_origingParameterPtr) Farbfeldmitrahmen(dialog, SInt16(item), G_origingParameterPtr->Editcanvascolor);
}

// Size of the pixels in bytes at `tiefe` bits each: 1000 x 1000 at 32 bits is 4000000. The 64-bit
// product is limited to the range of SInt32, so 40000 x 40000 at 32 bits shows the maximum and a
// negative size shows 0.
SInt32 Bytezahl(SInt32 breite, SInt32 hoehe, SInt32 tiefe) {
    const SInt64 n = SInt64(breite) * hoehe * tiefe / 8;
    return SInt32(std::clamp<SInt64>(n, 0, std::numeric_limits<SInt32>::max()));
}

// A size in its unit followed by a blank and the unit's popup text.
void Groessemiteinheit(DialogRef dialog, SInt16 item, SInt16 popup, SInt32 pixel, SInt32 einheit, double aufloesung) {
    // The unit's number is also its item number in the popup menu, so menu and unit codes have to
    // keep the same order. Without a menu the number stands alone.
    Str255 text, name;
    Zahltext(pv::effects::Pixelineinheit(pixel, einheit, aufloesung), einheit, text);
    if (MenuRef menu = Popupmenuhandleholen(dialog, popup)) {
        GetMenuItemText(menu, MenuItemIndex(einheit), name);
        text.append(' ');
        text.append(name);
    }
    ItemTextSetzen(dialog, item, text);
}

void Canvastextsetzen(DialogRef dialog, SInt16 item, SInt32 pixel, SInt32 einheit, double aufloesung) {
    Str255 text;
    Zahltext(pv::effects::Pixelineinheit(pixel, einheit, aufloesung), einheit, text);
    ItemTextSetzen(dialog, item, text);
    Itemtextselektieren(dialog, item);
}

}  // namespace

// Unit and colour choices go straight into the settings and so outlast a cancel; anchor, the
// remember box and the last size are stored only on OK. The size itself is held in pixels
// throughout, whatever the units shown.
void Canvas(Bildrec* bild) {
    Parameterrec* p = G_origingParameterPtr;
    if (!bild || !bild->Bildgworld || !p) return;
    SInt32& position = G_dialogposptr->pos[kCanvasdialogposslot];
    DialogRef dialog = Modalzeichnennoshow(kCanvasdialog, position);
    if (!dialog) return;
    UserItemUPP farbfeld = Useritemsetzen(dialog, kCanvasfarbe, Canvasfarbezeichnen);

    SInt32 neubreite = bild->Bildbreite, neuhoehe = bild->Bildhoehe;
    // A stored 0 means that no size has been kept, and the image's own side is used.
    if (p->Editcanvasremember) {
        if (p->Editcanvaslastwidth != 0) neubreite = p->Editcanvaslastwidth;
        if (p->Editcanvaslastheight != 0) neuhoehe = p->Editcanvaslastheight;
    }
    Str255 text;
    Bytesinstring(Bytezahl(bild->Bildbreite, bild->Bildhoehe, bild->Bildtiefe), text, true);
    ItemTextSetzen(dialog, kCanvasaltbytes, text);
    Popcontrolwertsetzen(dialog, kCanvaseinheitbreite, SInt16(p->Editcanvasunitwidth));
    Popcontrolwertsetzen(dialog, kCanvaseinheithoehe, SInt16(p->Editcanvasunitheight));
    const SInt32 anker = std::clamp<SInt32>(p->Editcanvasposition, 0, 8);
    Radiobuttons(dialog, kCanvasanker, kCanvasanker + 8, SInt16(kCanvasanker + anker));
    Controlstatussetzen(dialog, kCanvasmerken, p->Editcanvasremember != 0);
    // Height first, width second: the helper also selects its field, so the dialog opens with the
    // width ready for typing.
    Canvastextsetzen(dialog, kCanvasneuhoehe, neuhoehe, p->Editcanvasunitheight, bild->Aufloesungy);
    Canvastextsetzen(dialog, kCanvasneubreite, neubreite, p->Editcanvasunitwidth, bild->Aufloesungx);
    ShowWindow(GetDialogWindow(dialog));

    // Besides the answer for the OK button, it updates neubreite and neuhoehe from the fields. The
    // answer is true only if both sides are above 0 and at least one differs from the image.
    auto neuegroesselesen = [&] {
        neubreite = pv::effects::Einheitinpixel(Holeitemtextalsextended(dialog, kCanvasneubreite),
                                                p->Editcanvasunitwidth, bild->Aufloesungx);
        neuhoehe = pv::effects::Einheitinpixel(Holeitemtextalsextended(dialog, kCanvasneuhoehe),
                                               p->Editcanvasunitheight, bild->Aufloesungy);
        return neubreite > 0 && neuhoehe > 0 && (neubreite != bild->Bildbreite || neuhoehe != bild->Bildhoehe);
    };
    SInt16 item = 0;
    do {
        // Repeated on each pass, because the last event may have changed a unit or a typed size,
        // and with it the old size's text, the byte count and the state of OK.
        Groessemiteinheit(dialog, kCanvasaltbreite, kCanvaseinheitbreite, bild->Bildbreite, p->Editcanvasunitwidth,
                          bild->Aufloesungx);
        Groessemiteinheit(dialog, kCanvasalthoehe, kCanvaseinheithoehe, bild->Bildhoehe, p->Editcanvasunitheight,
                          bild->Aufloesungy);
        const bool erlaubt = neuegroesselesen();
        Bytesinstring(Bytezahl(neubreite, neuhoehe, bild->Bildtiefe), text, true);
        ItemTextSetzen(dialog, kCanvasneubytes, text);
        Controlflagsetzen(dialog, kCanvasok, erlaubt);
        Modalwartenauftaste(dialog, item, Rahmenfilter, true, true);
        if (item >= kCanvasanker && item <= kCanvasanker + 8) {
            Radiobuttons(dialog, kCanvasanker, kCanvasanker + 8, item);
        } else if (item == kCanvasfarbe) {
            RGBColor neu = p->Editcanvascolor;
            if (GetColor(Point{0, 0}, Str255(), &p->Editcanvascolor, &neu)) {
                p->Editcanvascolor = neu;
                Invalitem(dialog, kCanvasfarbe);
            }
        } else if (item == kCanvaseinheitbreite || item == kCanvaseinheithoehe) {
            const bool breite = item == kCanvaseinheitbreite;
            // A reference into the settings, so the assignment below changes the stored unit. The
            // field is then rewritten from the pixel size read at the start of this pass, which
            // the change of unit does not affect.
            SInt32& einheit = breite ? p->Editcanvasunitwidth : p->Editcanvasunitheight;
            const SInt16 gewaehlt = Popupcontrolwertholen(dialog, item);
            if (gewaehlt >= 1 && gewaehlt != einheit) {
                einheit = gewaehlt;
                if (breite)
                    Canvastextsetzen(dialog, kCanvasneubreite, neubreite, einheit, bild->Aufloesungx);
                else
                    Canvastextsetzen(dialog, kCanvasneuhoehe, neuhoehe, einheit, bild->Aufloesungy);
            }
        } else if (item == kCanvasmerken) {
            Checkbox(dialog, kCanvasmerken);
        }
    } while (item != kCanvasok && item != kCanvasabbrechen);

    // An unchanged, empty or negative size cannot be confirmed.
    if (item == kCanvasok && !neuegroesselesen()) item = kCanvasabbrechen;
    if (item == kCanvasok) {
        // The anchor has to be stored before the work starts, because Changecanvasausfuehren reads
        // it from the settings.
        for (SInt16 i = 0; i <= 8; ++i)
            if (Controlstatusholen(dialog, SInt16(kCanvasanker + i))) p->Editcanvasposition = i;
        p->Editcanvasremember = Controlstatusholen(dialog, kCanvasmerken) ? 1 : 0;
        p->Editcanvaslastwidth = neubreite;
        p->Editcanvaslastheight = neuhoehe;
    }
    ModalLoeschen(dialog, position);
    Useritemfreigeben(farbfeld);
    if (item == kCanvasok) Changecanvasausfuehren(neubreite, neuhoehe, bild, true, 0);
}
