// HP-GL and HP-GL/2 plots, also inside PCL and PJL jobs, as images: a
// measuring pass gives the extent, the colours and the page starts, then
// one page is drawn into a white pixel buffer of the extent's size (at most
// 8,000 pixels a side, two pixels of margin all round).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "formats/vector/HpglReader.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// These numbers are handed to Infotitelausgebennr and Stringholen, which fetch the progress title
// and the format name.
constexpr SInt16 kStrhpglzeichnen = 270;
constexpr SInt16 kStrhpglformat = 271;
constexpr SInt32 kHpglmaxseite = 8000;
constexpr SInt32 kHpglmindestseite = 32;
constexpr std::string_view kHpglendungen[] = {"HPP", "HPL", "PLT", "HGL", "HPGL", "HPG"};

// One side of the image in pixels. At 0.1 pixels a unit an extent of 1000 gives 100, while 200
// gives 20 and is raised to 32. An extent that was never grown is negative and also ends at 32, as
// does NaN. The cap of 1e9 keeps the cast in range.
SInt32 HpglSeite(double skala, double von, double bis) {
    const double v = std::round(skala * (bis - von));
    return v < kHpglmindestseite || !(v == v) ? kHpglmindestseite : SInt32(std::min(v, 1e9));
}

}  // namespace

// Returns true only when a page was drawn completely. The caller then owns Bildgworld and
// Bildfarbtabelle; after a failed allocation or a cancelled drawing both are disposed of here.
Boolean Hpglauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname, bool probe,
                      Prozentdialogrec* prozent, Seitenanforderung* seite) {
    using namespace pv::hpgl;
    if (!bild || !puffer || laenge <= 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    Hpglzustandrec z;
    z.datenlaenge = laenge;
    z.bild = bild;
    z.prozent = prozent;
    const Parameterrec& p = pv::prefs::Settings();
    z.einstellungen = p.Openhpglrec;
    // The negated tests catch NaN as well as zero and negative settings. The scale is a divisor
    // further down, so it must be positive.
    if (!(z.einstellungen.scale > 0)) z.einstellungen.scale = 0.25;
    if (!(z.einstellungen.resolution > 0)) z.einstellungen.resolution = 102;
    if (!(z.einstellungen.value > 0)) z.einstellungen.value = 1.0;
    z.ipscerlaubt = z.einstellungen.defaultSwitch == 1;
    z.orientierungseinstellung = SInt16(std::clamp<SInt32>(p.Openhpglorientation, 0, 3));
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // The name decides only when probing; otherwise any extension is read. The list is in capitals
    // because the extension was turned into capitals just before.
    if (probe && std::none_of(std::begin(kHpglendungen), std::end(kHpglendungen),
                              [&](std::string_view e) { return endung.str() == e; }))
        return false;
    // From here on each way out has to stop the counter again.
    Zaehler_starten(bild);

    bool abgebrochen = false;
    SInt32 pos = 0;
    if (!Hpglvermessen(z, d, pos, abgebrochen)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // A plot drawn in user units (SC with parameters, as drawing programs
    // write it) means nothing without its scaling: it is drawn scaled
    // whatever the setting says.
    if (!z.ipscerlaubt && z.scgesetzt && !abgebrochen) {
        // HgSkalierung notes SC even where it may not apply it, which is how this case is
        // recognised. The second measuring pass starts extent, palette and page table afresh, so
        // nothing of the first remains.
        z.ipscerlaubt = true;
        pos = 0;
        if (!Hpglvermessen(z, d, pos, abgebrochen)) {
            Zaehler_stoppen(bild);
            return false;
        }
    }

    // The count is the number of PG commands, so a plot with one PG at its end is a single page.
    SInt32 seitenanzahl = z.seitenanzahl, seitenindex = 0;
    if (seitenanzahl > 1) {
        Seitebestimmen(seitenanzahl, seitenindex, modus, seite);
        seitenindex = std::clamp<SInt32>(seitenindex, 0, z.seitenanzahl - 1);
        if (seitenanzahl > 1) {
            bild->Seitenanzahl = seitenanzahl;
            bild->Seitenindex = seitenindex;
        }
    }

    // The frame: clamped minimums, one scale for both axes.
    if (p.Openhpglignoreillegalvalues != 0) {
        // Raising the minimum moves the frame's edge to the origin; a minimum above zero stays as
        // it is.
        if (z.minx < 0) z.minx = 0;
        if (z.miny < 0) z.miny = 0;
    }
    z.transminx = z.minx;
    z.transminy = z.miny;
    // Pixels per plotter unit: 0.025 mm a unit at 0.25 mm a pixel gives 0.1.
    double s = kPlottereinheit / z.einstellungen.scale;
    SInt32 breite = HpglSeite(s, z.minx, z.maxx), hoehe = HpglSeite(s, z.miny, z.maxy);
    // Shrinking the scale and not the side keeps the proportions: a width of 10000 multiplies s by
    // 0.8, and the height follows.
    if (breite > kHpglmaxseite) {
        s *= double(kHpglmaxseite) / breite;
        breite = HpglSeite(s, z.minx, z.maxx);
        hoehe = HpglSeite(s, z.miny, z.maxy);
    }
    if (hoehe > kHpglmaxseite) {
        s *= double(kHpglmaxseite) / hoehe;
        breite = HpglSeite(s, z.minx, z.maxx);
        hoehe = HpglSeite(s, z.miny, z.maxy);
    }
    // The four pixels are the margins that HgPixel allows for with its offset of 2. The minimum
    // still matters for extents so large that HpglSeite capped them at 1e9, since one shrinking
    // step is then too small.
    breite = std::min(breite, kHpglmaxseite) + 4;
    hoehe = std::min(hoehe, kHpglmaxseite) + 4;
    z.skalax = z.skalay = s;
    bild->Aufloesungx = bild->Aufloesungy = z.einstellungen.resolution;

    z.polygonregion = NewRgn();
    z.subpolygonregion = NewRgn();
    SetEmptyRgn(z.polygonregion);
    Infotitelausgebennr(prozent, kStrhpglzeichnen);

    // The limit of 255 leaves room for the added white in the palette's 256 entries.
    if (z.farbanzahl <= 255) {
        bool weiss = false;
        for (SInt16 i = 0; i < z.farbanzahl; ++i) {
            const RGBColor& c = bild->Bildpalette[i];
            weiss = weiss || (c.red >> 8 == 255 && c.green >> 8 == 255 && c.blue >> 8 == 255);
        }
        if (!weiss) bild->Bildpalette[z.farbanzahl++] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
    // White and one further colour fit into one bit. A colour raster has set the count to 1000 and
    // so gets 32 bits.
    const SInt16 tiefe = z.farbanzahl < 3 ? 1 : 32;
    const SInt32 status =
        pv::graphics::PictureTooLarge(breite, hoehe)
            ? SInt32(memFullErr)
            : Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, tiefe, bild->Bildpalette, &bild->Bildfarbtabelle);
    bool ok = false;
    if (status != noErr || !bild->Bildgworld) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), dateiname, modus);
    } else {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = tiefe;
        z.bildbreite = breite;
        z.bildhoehe = hoehe;
        z.ziel = bild->Bildgworld;
        PrvEraseWhiteGWorld(bild->Bildgworld);
        PrvLockGWorld(bild->Bildgworld);
        bild->Formatname = Str255();
        // The saved port is put back after the drawing. Hpglrasterende opens and closes this same
        // bracket in between, so the pair must stay around Hpglzeichnen.
        GWorldRetten();
        PrvSetGWorld(bild->Bildgworld);
        PenNormal();
        z.fortschrittsschwelle = 0;
        z.fortschrittsbasis = 50;
        Hpglzeichnen(z, d, pos, abgebrochen, seitenindex);
        PenNormal();
        GWorldRestaurieren();
        PrvUnlockGWorld(bild->Bildgworld);
        if (abgebrochen) {
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
        } else {
            ok = true;
            Stringholen(kStrhpglformat, bild->Formatname);
            bild->Formatcode = FourCC("HPGL");
        }
    }
    DisposeRgn(z.polygonregion);
    DisposeRgn(z.subpolygonregion);
    Zaehler_stoppen(bild);
    return ok;
}
