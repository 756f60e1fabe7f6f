// Joining the images of a batch file list into larger pictures (batch codes
// 7 and 29): a grid of a fixed number of columns and rows, or one horizontal
// or vertical strip that grows with every image. The composite lives in the
// batch record between the steps and is saved by Concatbeenden.
#include "batch/JoinImages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "fileio/FormatCodes.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

// Sets both fields to nil after freeing, so a second call does nothing and the next
// Verbindenschritt starts a new composite.
void Verbundfreigeben(Mfrec* mf) {
    if (mf->Katalogseitenbild) PrvDisposeGWorld(&mf->Katalogseitenbild);
    if (mf->Verbindenfarbtabelle) DisposeCTable(mf->Verbindenfarbtabelle);
    mf->Katalogseitenbild = nullptr;
    mf->Verbindenfarbtabelle = nullptr;
}

// Copies `quelle` (whole) scaled into `ziel` at the rectangle.
void Einzeichnen(GWorldPtr quelle, SInt32 qbreite, SInt32 qhoehe, GWorldPtr ziel, const Rect& rechteck) {
    // Both buffers stay locked until the function ends, because CopyBits works on their pixel
    // maps.
    pv::bridges::GWorldLock a(quelle), b(ziel);
    const Rect q{0, 0, static_cast<short>(qhoehe), static_cast<short>(qbreite)};
    CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(ziel), &q, &rechteck, ditherCopy, nullptr);
}

// Enlarges the composite to width x height, keeping its pixels at the
// origin; the new area is white. False when the buffer cannot be made.
bool Vergroessern(Mfrec* mf, SInt32 breite, SInt32 hoehe) {
    SInt32 alt_b = 0, alt_h = 0;
    PrvGetGWorldSize(mf->Katalogseitenbild, &alt_b, &alt_h);
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, breite, hoehe, SInt16(mf->Verbindentiefe), mf->Verbindenfarbtabelle) != noErr || !neu)
        return false;
    // Has to come before the copy, which overwrites only the old area.
    PrvEraseWhiteGWorld(neu);
    {
        pv::bridges::GWorldLock a(mf->Katalogseitenbild), b(neu);
        // Bytes of pixels in one old row, rounded up: 100 pixels of 32 bits give (3200 + 7) / 8 =
        // 400. The row bytes of the two buffers can differ, so each row is addressed on its own.
        // Copying raw bytes works because both buffers have the depth Verbindentiefe.
        const std::size_t zeile = (std::size_t(alt_b) * std::size_t(mf->Verbindentiefe) + 7) / 8;
        for (SInt32 y = 0; y < alt_h; ++y)
            std::memcpy(PrvGetBaseAddr(neu) + std::size_t(y) * PrvGetRowBytes(neu),
                        PrvGetBaseAddr(mf->Katalogseitenbild) + std::size_t(y) * PrvGetRowBytes(mf->Katalogseitenbild),
                        zeile);
    }
    // The old buffer goes only after the copy, so a failure above leaves the composite as it was.
    // The colour table is kept, since the new buffer was made with it.
    PrvDisposeGWorld(&mf->Katalogseitenbild);
    mf->Katalogseitenbild = neu;
    return true;
}

}  // namespace

// Loads one image, creates the composite if there is none, draws the image into its place and
// saves a full grid. False stops the work for missing arguments, a cancelled load or a composite
// that can't be created; an image that merely fails to load is skipped with true.
bool Verbindenschritt(Mfrec* mf, Mfdateirec* eintrag, SInt32& nummer, const FSSpec& ziel, SInt16 zielposition) {
    if (!mf || !eintrag || !G_origingParameterPtr) return false;
    const Parameterrec& p = *G_origingParameterPtr;
    // At least 1, because the column count is a divisor below.
    const SInt32 xanzahl = std::max<SInt32>(p.Batchconcatxcount, 1);
    const SInt32 yanzahl = std::max<SInt32>(p.Batchconcatycount, 1);
    // 0 is the grid, 1 the horizontal strip, and any other value the vertical strip.
    const SInt32 art = p.Batchconcatkind;

    // 1.
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, pv::batch::Eintragspec(*eintrag), false, kOeffnenmodusbatch, false, false, 0, 0,
                   false, nullptr, &mf->Laufbereich) ||
        !bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) {
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        // The counter hasn't moved, so a skipped image leaves no gap in the grid.
        return !G_abbrechen;
    }
    // 2.
    if (!mf->Katalogseitenbild) {
        // The first image sets the cell size, resolution, palette and name for the whole
        // composite; later images are scaled to fit it.
        mf->Verbindenanzahl = 0;
        mf->Verbindenbreite = bild->Bildbreite;
        mf->Verbindenhoehe = bild->Bildhoehe;
        // The composite is always 32 bits deep: the images after the first
        // keep their own colours instead of being mapped to its palette.
        mf->Verbindentiefe = 32;
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, mf->Verbindenpalette);
        mf->Verbindenxaufloesung = bild->Aufloesungx;
        mf->Verbindenyaufloesung = bild->Aufloesungy;
        mf->Verbindenname = eintrag->Anzeigename.empty() ? Str255(pv::batch::Eintragname(*eintrag))
                                                         : eintrag->Anzeigename;
        mf->Verbindenalpha = 0;
        const bool gitter = art == 0;
        // A grid gets its full size at once: 3 columns and 2 rows of 640 x 480 give 1920 x 960. A
        // strip starts at the size of its first image. The product is formed in 64 bits so that
        // large counts can't overflow it.
        const SInt64 breite = gitter ? SInt64(xanzahl) * bild->Bildbreite : bild->Bildbreite;
        const SInt64 hoehe = gitter ? SInt64(yanzahl) * bild->Bildhoehe : bild->Bildhoehe;
        SInt32 status = paramErr;
        if (breite <= 32767 * 4 && hoehe <= 32767 * 4)
            status = Prvnewgworldandctab(&mf->Katalogseitenbild, SInt32(breite), SInt32(hoehe),
                                         SInt16(mf->Verbindentiefe), mf->Verbindenpalette, &mf->Verbindenfarbtabelle);
        if (status != noErr || !mf->Katalogseitenbild) {
            // Shows paramErr when the size was over the limit, since `status` then still has its
            // initial value.
            Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), 1);
            Verbundfreigeben(mf);
            pv::services::Fensterinhaltloeschen(bild);
            return false;
        }
    }
    // 3.
    if (bild->Alphagworld) mf->Verbindenalpha = 1;
    // 4.
    const SInt32 n = mf->Verbindenanzahl;
    const SInt32 w = mf->Verbindenbreite, h = mf->Verbindenhoehe;
    SInt32 links = 0, oben = 0, rbreite = w, rhoehe = h;
    bool ok = true;
    if (art == 0) {
        // Fills row by row from the top left. With 3 columns, image n = 4 lands in column 1 of row
        // 1, at (w, h). Images of other proportions are stretched to the cell.
        links = (n % xanzahl) * w;
        oben = (n / xanzahl) * h;
    } else if (n > 0) {
        SInt32 gb = 0, gh = 0;
        PrvGetGWorldSize(mf->Katalogseitenbild, &gb, &gh);
        if (art == 1) {
            // Keeps the proportions at the common height: with h = 480, an image of 1000 x 500
            // becomes 960 wide. The 64-bit product avoids overflow.
            rbreite = SInt32(SInt64(h) * bild->Bildbreite / bild->Bildhoehe);
            rhoehe = h;
            // The new image begins at the old right edge, so the size must be read before the
            // composite grows.
            links = gb;
            // A very narrow image can come out 0 wide; it is then left out and the composite
            // doesn't grow.
            ok = rbreite >= 1 && Vergroessern(mf, gb + rbreite, gh);
        } else {
            rbreite = w;
            // The same for the vertical strip: at w = 600, an image of 300 x 200 becomes 400 high
            // and is added at the bottom.
            rhoehe = SInt32(SInt64(w) * bild->Bildhoehe / bild->Bildbreite);
            oben = gh;
            ok = rhoehe >= 1 && Vergroessern(mf, gb, gh + rhoehe);
        }
    }
    // 5.
    if (ok) {
        // Clears only before the first image; later it would wipe those already drawn. Grid cells
        // that are never filled stay white.
        if (n == 0) PrvEraseWhiteGWorld(mf->Katalogseitenbild);
        const Rect rechteck{static_cast<short>(oben), static_cast<short>(links), static_cast<short>(oben + rhoehe),
                            static_cast<short>(links + rbreite)};
        // Reads the composite from the record again, because Vergroessern may have replaced the
        // buffer.
        Einzeichnen(bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, mf->Katalogseitenbild, rechteck);
        ++mf->Verbindenanzahl;
    }
    pv::services::Fensterinhaltloeschen(bild);
    // 6.
    if (art == 0 && mf->Verbindenanzahl >= xanzahl * yanzahl) {
        // With 3 columns and 2 rows the sixth image leads here. Strips are never full and wait for
        // a separate call of Concatbeenden.
        Concatbeenden(mf, ziel, zielposition, nummer);
        mf->Verbindenanzahl = 0;
    }
    return true;
}

// Turns the composite into a picture, saves it and closes it. Without a composite it returns at
// once, so a call right after a full grid was saved does nothing.
void Concatbeenden(Mfrec* mf, const FSSpec& ziel, SInt16 zielposition, SInt32 nummer) {
    // 1.
    if (!mf || !mf->Katalogseitenbild || !G_origingParameterPtr) return;
    // 2. The number goes before the extension, so that the name keeps it last.
    const std::string erster = mf->Verbindenname.str();
    std::string name = pv::batch::Namensstamm(erster);
    // "strand.jpg" with number 3 becomes "strand_3.jpg"; number 0 adds nothing.
    if (nummer != 0) name += "_" + std::to_string(nummer);
    name += pv::batch::Namensendung(erster);
    if (G_origingParameterPtr->Batchchangeextension != 0) {
        Str255 mitendung(name);
        Endungfuerformataendern(mitendung, zielposition);
        name = mitendung.str();
    }
    // 4.
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        // No picture can take over the buffers, so they are freed here and the composite is lost.
        Verbundfreigeben(mf);
        return;
    }
    Initfuerneuesbild(bild);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(mf->Katalogseitenbild, &breite, &hoehe);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = mf->Verbindentiefe;
    bild->Aufloesungx = mf->Verbindenxaufloesung;
    bild->Aufloesungy = mf->Verbindenyaufloesung;
    std::copy(mf->Verbindenpalette, mf->Verbindenpalette + 256, bild->Bildpalette);
    // The picture takes over buffer and colour table. The record's fields must become nil, or both
    // would be freed twice, and the next Verbindenschritt would draw into a buffer that is gone.
    bild->Bildgworld = mf->Katalogseitenbild;
    bild->Bildfarbtabelle = mf->Verbindenfarbtabelle;
    mf->Katalogseitenbild = nullptr;
    mf->Verbindenfarbtabelle = nullptr;
    // 5. The alpha channel from byte 0 of the composite's pixels.
    if (mf->Verbindenalpha != 0 && bild->Bildtiefe == 32 &&
        PrvNewGWorld(&bild->Alphagworld, breite, hoehe, 8, nullptr) == noErr && bild->Alphagworld) {
        // Both buffers must be locked while their base addresses are in use.
        pv::bridges::GWorldLock a(bild->Bildgworld), b(bild->Alphagworld);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)) +
                             std::size_t(y) * PrvGetRowBytes(bild->Bildgworld);
            UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Alphagworld)) +
                       std::size_t(y) * PrvGetRowBytes(bild->Alphagworld);
            // Each pixel takes 4 bytes, so x = 10 reads byte 40. The alpha buffer has 8 bits per
            // pixel and takes one byte for each.
            for (SInt32 x = 0; x < breite; ++x) z[x] = q[4 * x];
        }
    }
    // 3., 6. (the overwrite decision is taken by the save helper).
    if (pv::services::Neuesbild(bild, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false) && bild) {
        bild->Bildveraendert = false;
        pv::batch::Bildunternamensichern(bild, ziel, name, zielposition, mf);
    }
    // 7.
    if (bild) pv::services::Fensterinhaltloeschen(bild);
}
