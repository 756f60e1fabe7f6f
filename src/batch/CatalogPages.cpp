// Image catalog pages (batch function 6): a page buffer that lives for the
// whole run, the grid of cells, one thumbnail with its caption lines per
// cell, and the finished page saved in the batch's save format.
#include <algorithm>
#include <cmath>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/CatalogInternal.h"
#include "batch/Catalogs.h"
#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "effects/Scaling.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

// Draws and saves the sheets of thumbnails of an image catalog. Bildseiteanlegen makes one page
// buffer and leaves it in the batch record, where the later steps find it, so it has to succeed
// before they run. Bildraster derives the grid from the page size, the thumbnail box and the
// caption font. Bildplatzieren shrinks an image, copies it into its cell and writes the caption
// lines below it. Bildseitesichern copies the buffer into a new image record and saves that, which
// leaves the buffer free for the next page.
constexpr SInt32 kGlattskalieren = 10;  // the filtered resampler with the Lanczos kernel

Parameterrec& Kp_prefs() { return *G_origingParameterPtr; }

// The setting counts depths as powers of two: 1 to 6 give 1, 2, 4, 8, 16 and 32 bits, so 4 becomes
// 1 << 3 = 8. Clamping first keeps the shift within that range.
SInt16 Seitenbits() { return SInt16(1 << (std::clamp<SInt32>(Kp_prefs().Catalogdepth, 1, 6) - 1)); }

// Depths above 8 bits hold direct colours and get no table. For the others, setting 2 picks the
// gray table (8 bits asks for id 40) and other values the colour table of that depth. The caller
// owns the result.
CTabHandle Seitentabelle(SInt16 bits) {
    if (bits > 8) return nullptr;
    return GetCTable(short(Kp_prefs().Catalogcolortable == 2 ? bits + 32 : bits));
}

// Draws a caption line centred in its cell, condensed and then cut to the
// pitch when it is too wide.
void Zeilezeichnen(std::string text, SInt32 links, SInt32 schritt, SInt32 grundlinie) {
    // A Str255 holds at most 255 characters, so the text is converted to Mac Roman first and cut
    // afterwards, when one byte is one character.
    Str255 s(pv::text::Utf8ToMacRoman(text).substr(0, 255));
    if (StringWidth(s) > schritt) {
        TextFace(condense);
        if (StringWidth(s) > schritt) TruncString(short(std::clamp<SInt32>(schritt, 0, 32767)), s, 0);
    }
    const SInt32 x = links + (schritt - StringWidth(s)) / 2;
    MoveTo(short(x), short(grundlinie));
    DrawString(s);
    // The next line has to be measured in the plain face again, or it would start out condensed.
    TextFace(normal);
}

}  // namespace

namespace pv::catalog {

void Eingepasst(SInt32 boxbreite, SInt32 boxhoehe, SInt32& w, SInt32& h) {
    // Adding half the divisor before dividing rounds halves up: 5 / 2 gives (10 + 2) / 4 = 3. The
    // products are formed in 64 bits.
    auto runden = [](SInt64 z, SInt64 n) { return SInt32((2 * z + n) / (2 * n)); };
    if (boxbreite < w && w > 0) {
        h = runden(SInt64(boxbreite) * h, w);
        w = boxbreite;
    }
    // The height test works on the size the width test left. For 3000x4000 in a 160x120 box the
    // first step gives 160x213 and this one 90x120.
    if (boxhoehe < h && h > 0) {
        w = runden(SInt64(boxhoehe) * w, h);
        h = boxhoehe;
    }
    // A very flat or narrow image can round to 0: 5000x10 in a box 160 wide gives height 0, which
    // becomes 1 here.
    w = std::max<SInt32>(w, 1);
    h = std::max<SInt32>(h, 1);
}

OSErr Bildseiteanlegen(Mfrec* mf) {
    const Parameterrec& p = Kp_prefs();
    mf->Katalogseitenrect = Rect{0, 0, short(p.Catalogheight), short(p.Catalogwidth)};
    const SInt16 bits = Seitenbits();
    GWorldPtr seite = nullptr;
    CTabHandle tabelle = Seitentabelle(bits);
    const SInt32 status = PrvNewGWorld(&seite, p.Catalogwidth, p.Catalogheight, bits, tabelle);
    if (tabelle) DisposeCTable(tabelle);
    // A missing buffer counts as a failure even when the status is noErr, and is then reported as
    // memFullErr. The batch record takes the buffer only on success; Katalogschliessen disposes of
    // it.
    if (status != noErr || !seite) return OSErr(status != noErr ? status : memFullErr);
    mf->Katalogseitenbild = seite;
    return noErr;
}

Raster Bildraster(Mfrec* mf) {
    const Parameterrec& p = Kp_prefs();
    Raster r;
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    // The font is measured in the page's own port, so the buffer must exist by now. The caller's
    // port is put back before the arithmetic.
    GetGWorld(&alt, &altgeraet);
    SetGWorld(mf->Katalogseitenbild, nullptr);
    TextFont(short(p.Catalogfont));
    TextSize(short(p.Catalogsize));
    FontInfo f{};
    GetFontInfo(&f);
    SetGWorld(alt, altgeraet);
    // Lines are counted from the settings alone, so the grid is the same for each image, whether
    // or not it has a caption text.
    r.zeilen = (p.Catalogshowname == 1) + (p.Catalogshowsize == 1) + (p.Catalogshowfilesize == 1) +
               (p.Catalogwithiptccaption != 0);
    r.zeilenhoehe = f.ascent + f.descent;
    r.unterlaenge = f.descent;
    const SInt32 breite = mf->Katalogseitenrect.right, hoehe = mf->Katalogseitenrect.bottom;
    // An 800x600 page with a 160x120 box and two 12-pixel lines has cells of 162x148, hence 4
    // columns and 4 rows. The pitches become 200 and 150, which spreads the leftover space. The
    // lower limits of 1 keep these divisions, and those of Katalogergaenzen, away from zero.
    const SInt32 zellbreite = std::max<SInt32>(p.Cataloghtmlthumbwidth + 2, 1);
    const SInt32 zellhoehe = std::max<SInt32>(p.Cataloghtmlthumbheight + r.zeilen * r.zeilenhoehe + 4, 1);
    r.spalten = std::max<SInt32>(breite / zellbreite, 1);
    r.reihen = std::max<SInt32>(hoehe / zellhoehe, 1);
    r.schrittx = std::max<SInt32>(breite / r.spalten, 1);
    r.schritty = std::max<SInt32>(hoehe / r.reihen, 1);
    return r;
}

void Bildplatzieren(Mfrec* mf, Mfdateirec* eintrag, Bildrec* bild, const Raster& r, SInt32 i, SInt32 j,
                    bool erstes) {
    const Parameterrec& p = Kp_prefs();
    // The dimensions and byte count are taken before the scaling, because the captions describe
    // the source image and not the thumbnail.
    const SInt32 quellbreite = bild->Bildbreite, quellhoehe = bild->Bildhoehe;
    const SInt32 dateigroesse = bild->Bilddateigroesse;
    std::string caption;
    if (Iptcrec* iptc = Iptcrecholen(bild->Iptcdaten)) caption = pv::iptc::Text(iptc->Caption);
    // 2. The reduction is made with the smooth scaling before the copy.
    SInt32 w = quellbreite, h = quellhoehe;
    Eingepasst(p.Cataloghtmlthumbwidth, p.Cataloghtmlthumbheight, w, h);
    if (w != quellbreite || h != quellhoehe) {
        if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
        Doskalieren(bild, 0, 0, w, h, true, false, 1, nullptr, kGlattskalieren, 0);
    }
    // 1.
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(mf->Katalogseitenbild, nullptr);
    pv::bridges::GWorldLock seitesperre(mf->Katalogseitenbild);
    // The buffer still shows the previous page when a new one begins. Painting it with the first
    // image keeps old thumbnails out of cells that stay empty.
    if (erstes) {
        RGBForeColor(&p.Catalogbackgroundcolor);
        PaintRect(&mf->Katalogseitenrect);
        PenNormal();
    }
    TextFont(short(p.Catalogfont));
    TextSize(short(p.Catalogsize));
    // 3.
    const SInt32 dx = i * r.schrittx + (r.schrittx - w) / 2;
    const SInt32 dy = j * r.schritty + (r.schritty - r.zeilen * r.zeilenhoehe - h - 2) / 2;
    Rect ziel{short(dy), short(dx), short(dy + h), short(dx + w)};
    // 4.
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (bild->Bildgworld) {
        SInt32 gb = 0, gh = 0;
        PrvGetGWorldSize(bild->Bildgworld, &gb, &gh);
        pv::bridges::GWorldLock bildsperre(bild->Bildgworld);
        const Rect quelle{0, 0, short(gh), short(gb)};
        CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(mf->Katalogseitenbild), &quelle,
                 &ziel, ditherCopy, nullptr);
    }
    // 5.
    if (G_katalogthumbrahmen != 0) {
        InsetRect(&ziel, -1, -1);
        RGBForeColor(&G_katalogthumbrahmenfarbe);
        FrameRect(&ziel);
        ForeColor(blackColor);
        InsetRect(&ziel, 1, 1);
    }
    // 6.
    RGBForeColor(&p.Catalogtextcolor);
    RGBBackColor(&p.Catalogbackgroundcolor);
    SInt32 n = r.zeilen;
    const SInt32 unten = (j + 1) * r.schritty;
    // Lines are placed upwards from the cell's bottom edge, the first one highest. With the bottom
    // at 150, descent 3 and two 12-pixel lines the baselines are 133 and 145.
    auto zeile = [&](const std::string& text) {
        --n;
        Zeilezeichnen(text, i * r.schrittx, r.schrittx, unten - r.unterlaenge - n * r.zeilenhoehe - 2);
    };
    if (p.Catalogshowname == 1) {
        std::string name = pv::batch::Eintragname(*eintrag);
        if (p.Catalogwithextension == 0) name = pv::batch::Namensstamm(name);
        std::string ordner;
        // The folder is put in front only after the extension was removed, and a folder that
        // cannot be resolved leaves the bare name.
        if (p.Catalogwithpath == 1 && pv::files::DirIDToPath(eintrag->Parid, ordner) == noErr) name = ordner + "/" + name;
        zeile(name);
    }
    // An empty caption does not use up its counted line: the lines after it move up by one and the
    // lowest stays blank.
    if (p.Catalogwithiptccaption != 0 && !caption.empty()) zeile(caption.substr(0, 255));
    if (p.Catalogshowfilesize == 1)
        zeile("(" + std::to_string(quellbreite) + "x" + std::to_string(quellhoehe) + ")");
    if (p.Catalogshowsize == 1) {
        Str255 s;
        Bytesinstring(dateigroesse, s, true);
        zeile(pv::text::MacRomanToUtf8(s.view()));
    }
    // 7.
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    SetGWorld(alt, altgeraet);
}

bool Bildseitesichern(Mfrec* mf, const std::string& name) {
    const Parameterrec& p = Kp_prefs();
    if (!mf->Katalogseitenbild) return false;
    const SInt32 breite = mf->Katalogseitenrect.right, hoehe = mf->Katalogseitenrect.bottom;
    const SInt16 bits = Seitenbits();
    // 3. The record takes a copy, so that the page buffer stays the run's.
    SInt32 nb = breite, nh = hoehe;
    // The border is a percentage of the page size, shared by both sides: 10 on 800x600 gives
    // 880x660, with margins of 40 and 30 pixels.
    if (p.Catalogborder > 0) {
        nb = SInt32(SInt64(breite) * (100 + p.Catalogborder) / 100);
        nh = SInt32(SInt64(hoehe) * (100 + p.Catalogborder) / 100);
    }
    GWorldPtr kopie = nullptr;
    CTabHandle tabelle = Seitentabelle(bits);
    const SInt32 status = PrvNewGWorld(&kopie, nb, nh, bits, tabelle);
    if (tabelle) DisposeCTable(tabelle);
    if (status != noErr || !kopie) {
        Systemalrtausfuehren(memFullErr, Str255(), 1);
        return false;
    }
    {
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        SetGWorld(kopie, nullptr);
        pv::bridges::GWorldLock a(mf->Katalogseitenbild), b(kopie);
        const Rect ganz{0, 0, short(nh), short(nb)};
        RGBForeColor(&p.Catalogbackgroundcolor);
        PaintRect(&ganz);
        ForeColor(blackColor);
        BackColor(whiteColor);
        const SInt32 links = (nb - breite) / 2, oben = (nh - hoehe) / 2;
        const Rect ziel{short(oben), short(links), short(oben + hoehe), short(links + breite)};
        CopyBits(GetPortBitMapForCopyBits(mf->Katalogseitenbild), GetPortBitMapForCopyBits(kopie),
                 &mf->Katalogseitenrect, &ziel, srcCopy, nullptr);
        SetGWorld(alt, altgeraet);
    }
    // 2., 4.
    Bildrec* bild = nullptr;
    // Until the record exists the copy belongs to this function, so a failure here has to dispose
    // of it. Once it is stored in Bildgworld it is left to the record.
    Initbildptr(bild);
    if (!bild) {
        PrvDisposeGWorld(&kopie);
        return false;
    }
    Initfuerneuesbild(bild);
    bild->Bildbreite = nb;
    bild->Bildhoehe = nh;
    bild->Bildtiefe = bits;
    bild->Farbmodus = bits == 32 ? 4 : (p.Catalogcolortable == 2 ? 3 : 2);
    bild->Aufloesungx = bild->Aufloesungy = 72.0;
    bild->Bildgworld = kopie;
    if (bits <= 8) {
        CTabHandle tab = Seitentabelle(bits);
        if (tab) {
            // ctSize holds the number of entries minus one, so an 8-bit table with 255 yields 256
            // colours. The table itself stays with the record and is not disposed of here.
            const SInt32 anzahl = std::min<SInt32>((**tab).ctSize + 1, 256);
            for (SInt32 k = 0; k < anzahl; ++k) bild->Bildpalette[k] = (**tab).ctTable[k].rgb;
            bild->Bildfarbtabelle = tab;
        }
    }
    // 5., 6.
    bool ok = false;
    if (pv::services::Neuesbild(bild, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false) && bild) {
        bild->Bildveraendert = false;
        ok = pv::batch::Bildunternamensichern(bild, mf->Ausgabedatei, name, mf->Ziel.Formatwahl, mf);
    }
    // The record is released whether or not the page was saved; only the copy goes with it, not
    // the page buffer.
    if (bild) pv::services::Fensterinhaltloeschen(bild);
    return ok;
}

}  // namespace pv::catalog
