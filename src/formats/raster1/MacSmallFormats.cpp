// Four smaller Mac formats: the colour pattern resource ('ppat', written),
// the IPLab scientific image (two layouts, read), the MacDraw document (drawn
// at four times its size) and the XML image object of IP desk phones
// (written).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMacDraw.h"
#include "bridges/RawScaleDialog.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/PcMacFormats.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/resources/Resources.h"
#include "records/Bildrec.h"

namespace pv::macsmall {

// Holds four independent converters that share only the big-endian store helpers, the byte view
// and the string numbers. The IPLab entry picks one of two layouts by the first four bytes; both
// fill a pixel buffer, the newer one after finding or asking for a value range. The MacDraw reader
// lets a renderer draw into a buffer of four times the size. The pattern writer assembles a
// complete resource in memory before adding it to the file, and the phone image writer dithers
// into a 2-bit offscreen world and prints it as hex text.
constexpr SInt16 kStrpatternschreiben = 421;
constexpr SInt16 kStriplab = 435;
constexpr SInt16 kStriplablesen = 436;
constexpr SInt16 kStrmacdraw = 825;
constexpr SInt16 kStrmacdrawlesen = 826;
constexpr SInt16 kMeldungpatterngroesse = 57;
constexpr SInt16 kNotepatterngross = 10;

using Feld = pv::pcmac::Dateisicht;

// Accepts 8, 16, 32, 64 and so on. 24 fails because 24 / 8 = 3 and 3 & 2 is not zero.
bool Istzweierpotenzmal8(SInt32 v) { return v >= 8 && v % 8 == 0 && ((v / 8) & (v / 8 - 1)) == 0; }

// Writes over bytes that are already there; the vector must reach at least to at + 1. Higher bits
// of `v` are dropped, which Wort32 relies on for its low half.
void Wort16(std::vector<UInt8>& b, std::size_t at, UInt32 v) {
    b[at] = UInt8(v >> 8), b[at + 1] = UInt8(v);
}
void Wort32(std::vector<UInt8>& b, std::size_t at, UInt32 v) {
    Wort16(b, at, v >> 16), Wort16(b, at + 2, v);
}

// The current IPLab layout: true with the picture when the header holds.
bool Iplabneu(Bildrec* bild, const Feld& f, SInt32 modus, Prozentdialogrec* prozent, bool ohnedialog,
              Ladeoptionen* optionen, bool& abgebrochen) {
    // The length at offset 4 says how much to skip before the "data" block. Kept in 64 bits, the
    // sum cannot wrap for a huge value and fails the bounds test instead.
    const SInt64 l = f.u32(4);
    const SInt64 kopf = 8 + l;
    if (kopf + 40 > f.n || std::memcmp(f.d + kopf, "data", 4) != 0) return false;
    const SInt64 breite = f.u32(kopf + 8), hoehe = f.u32(kopf + 12), kanaele = f.u32(kopf + 16);
    const UInt32 typ = f.u32(kopf + 28);
    // Rejecting types above 3 here also keeps the index into kBytes in range.
    if (breite < 1 || hoehe < 1 || kanaele < 1 || typ > 3 || !pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    static constexpr SInt32 kBytes[4] = {1, 2, 2, 4};
    const SInt64 samplebytes = kBytes[typ];
    const SInt64 daten = kopf + 32;
    const SInt64 ebene = breite * hoehe;
    // Only the channels that become the picture are looked at.
    const SInt64 genutzt = kanaele == 1 ? 1 : std::min<SInt64>(kanaele, 3);
    // Reads sample i counted over all channels, which lie one complete plane after another. Types
    // are unsigned 8-bit, signed 16-bit, unsigned 16-bit and signed 32-bit; a double holds each of
    // them exactly.
    auto sample = [&](SInt64 i) -> double {
        const SInt64 p = daten + i * samplebytes;
        switch (typ) {
            case 0: return f.b(p);
            case 1: return SInt16(UInt16(f.u16(p)));
            case 2: return UInt16(f.u16(p));
            default: return SInt32(f.u32(p));
        }
    };
    double tief = 0, hoch = 255;
    if (typ != 0) {
        // One range is found over all the channels used, so they are scaled alike and keep their
        // balance.
        tief = hoch = sample(0);
        for (SInt64 i = 0, ende = genutzt * ebene; i < ende; ++i) {
            const double v = sample(i);
            tief = std::min(tief, v), hoch = std::max(hoch, v);
        }
        // The dialog is held back for a caller that wants none and outside normal mode; a range
        // already stored in `optionen` is applied in that case.
        if (!ohnedialog && Modusnormal(modus)) {
            // The first channel in host order for the dialog's histogram
            // and preview: 16-bit signed (kind 0), 16-bit unsigned (4) or
            // 32-bit signed (1).
            const SInt32 art = typ == 1 ? 0 : typ == 2 ? 4 : 1;
            // Only the first channel goes to the dialog, so the probe has the size of one plane.
            std::vector<UInt8> probe(std::size_t(ebene * samplebytes));
            for (SInt64 i = 0; i < ebene; ++i) {
                if (typ == 3) {
                    const SInt32 v = SInt32(sample(i));
                    std::memcpy(&probe[std::size_t(i * 4)], &v, 4);
                } else {
                    // Signed and unsigned 16-bit samples share this path, since only the bit
                    // pattern is copied and `art` tells the dialog how to read it.
                    const UInt16 v = UInt16(f.u16(daten + i * 2));
                    std::memcpy(&probe[std::size_t(i * 2)], &v, 2);
                }
            }
            // `t` and `h` are separate copies because the call also receives `tief` and `hoch`,
            // the limits found in the data. They are taken over only after a result of 0; any
            // other result ends the read.
            double t = tief, h = hoch;
            if (PasPVDoGetScaleValuesForRaw(probe.data(), SInt32(breite), SInt32(hoehe), art, t, h, tief, hoch, 0,
                                            false, SInt32(std::min<std::size_t>(probe.size(), 0x7FFFFFFF)),
                                            optionen) != 0) {
                abgebrochen = true;
                return false;
            }
            tief = t, hoch = h;
        } else if (optionen && optionen->Skalierunganwenden) {
            tief = optionen->Skalierungunten, hoch = optionen->Skalierungoben;
        }
    }
    // Two channels also give a 32-bit image, of which only the red and green bytes are written
    // below.
    const SInt16 tiefe = kanaele == 1 ? 8 : 32;
    // Started after the dialog, so the time the user spends there is not measured.
    Zaehler_starten(bild);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = tiefe;
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // A flat image would divide by zero; factor 0 makes all its pixels 0 instead.
    const double faktor = hoch > tief ? 255.0 / (hoch - tief) : 0;
    GWorldPtr gw = bild->Bildgworld;
    for (SInt64 z = 0; z < genutzt; ++z) {
        for (SInt64 y = 0; y < hoehe; ++y) {
            UInt8* zeile = Zeilenanfang(gw, SInt32(y));
            for (SInt64 x = 0; x < breite; ++x) {
                const double v = sample(z * ebene + y * breite + x);
                // With a range of 100 to 1120 the factor is 0.25, so 500 becomes 100, while 2000
                // gives 475 and is held to 255. The clamp is needed because the chosen range may
                // be narrower than the data. 8-bit samples pass unscaled.
                const double w = typ == 0 ? v : std::nearbyint((v - tief) * faktor);
                const UInt8 pixel = UInt8(std::clamp(w, 0.0, 255.0));
                if (tiefe == 8)
                    zeile[x] = pixel;
                else
                    zeile[4 * x + 1 + z] = pixel;
            }
        }
        (void)prozent;
    }
    return pv::pcmac::Lesenfertig(bild, kStriplab, FourCC("IPLI"));
}

// The older IPLab layout (big-endian, a palette of 256 entries).
bool Iplabalt(Bildrec* bild, const Feld& f, SInt32 modus, Prozentdialogrec* prozent) {
    const UInt8 typ = f.b(5);
    const SInt64 breite = f.u32(6), hoehe = f.u32(10);
    static constexpr SInt32 kBytes[7] = {1, 2, 4, 4, 2, 4, 2};
    // This layout has no signature that is checked, so the type and size tests carry the
    // recognition; the type test also guards the index into kBytes.
    if (typ > 6 || breite < 1 || hoehe < 1 || !pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    const SInt64 samplebytes = kBytes[typ];
    // Types 4 and 5 hold finished 16- and 32-bit pixels; the others are reduced to 8 bits.
    const SInt16 tiefe = typ == 4 ? 16 : typ == 5 ? 32 : 8;
    constexpr SInt64 kDaten = 2120;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStriplablesen);
    for (SInt32 i = 0; i < 256; ++i) {
        // Palette entries take 8 bytes, of which the first word is skipped. 256 of them from
        // offset 72 end at 2120, where the pixels begin.
        const SInt64 p = 72 + 8 * SInt64(i);
        bild->Bildpalette[i] = RGBColor{UInt16(f.u16(p + 2)), UInt16(f.u16(p + 4)), UInt16(f.u16(p + 6))};
    }
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Prozentbalkenzeichnen(prozent, true);
    // Only types 1 and 6 need the largest value of the whole image, so they are read through once
    // before the conversion.
    UInt32 groesster = 0;
    if (typ == 1 || typ == 6)
        for (SInt64 i = 0, n = breite * hoehe; i < n; ++i) groesster = std::max(groesster, f.u16(kDaten + 2 * i));
    const SInt64 zeilenlaenge = breite * tiefe / 8;
    GWorldPtr gw = bild->Bildgworld;
    for (SInt64 y = 0; y < hoehe; ++y) {
        UInt8* zeile = Zeilenanfang(gw, SInt32(y));
        const SInt64 anfang = kDaten + y * breite * samplebytes;
        // For these types a pixel in the file has the same size and byte order as in the buffer,
        // so the row is copied byte by byte.
        if (typ == 0 || typ == 4 || typ == 5) {
            for (SInt64 i = 0; i < zeilenlaenge; ++i) zeile[i] = f.b(anfang + i);
        } else {
            for (SInt64 x = 0; x < breite; ++x) {
                const SInt64 p = anfang + x * samplebytes;
                UInt32 v = 0;
                if (typ == 1 || typ == 6) {
                    v = f.u16(p);
                    // Scaled only when a value exceeds 255, which also rules out a division by
                    // zero. With a maximum of 4095, 2000 becomes 124; the product stays below 2 to
                    // the power of 24.
                    if (groesster > 255) v = v * 255 / groesster;
                } else if (typ == 2) {
                    v = f.u32(p) >> 4;
                } else {
                    const UInt64 bits = f.u64(p);
                    double r = 0;
                    std::memcpy(&r, &bits, 8);
                    const double w = std::nearbyint(r / 16);
                    v = std::isfinite(w) && std::fabs(w) < 4.0e18 ? UInt32(SInt64(w)) : 0;
                }
                zeile[x] = UInt8(v);
            }
        }
        pv::raster::Zeilefertig(prozent, SInt32(y), SInt32(hoehe));
    }
    return pv::pcmac::Lesenfertig(bild, kStriplab, FourCC("IPLI"));
}

}  // namespace pv::macsmall

Boolean Iplabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, const Str255& dateiname, bool vorschau, Ladeoptionen* optionen) {
    using namespace pv::macsmall;
    // 16 bytes cover the fields that both layouts read before their own tests.
    if (!bild || !puffer || laenge < 16) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // Either the file type or the extension is enough; the extension arrives in upper case, so
    // "ipl" matches too.
    if (dateityp != FourCC("IPLI") && endung.view() != "IPL") return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    bool abgebrochen = false;
    // The first letter also sets the byte order of the view: 'i' selects the opposite of the
    // big-endian order that the older layout uses.
    if (std::memcmp(d, "iiii", 4) == 0 || std::memcmp(d, "mmmm", 4) == 0)
        return Iplabneu(bild, Feld{d, laenge, d[0] == 'i'}, modus, prozent, vorschau, optionen, abgebrochen);
    return Iplabalt(bild, Feld{d, laenge, false}, modus, prozent);
}

Boolean Macdrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent) {
    using namespace pv::macsmall;
    // Files without a known type (no Finder information on this system) are
    // taken by their first four bytes alone.
    const bool typpasst = dateityp == FourCC("DRWG") || dateityp == FourCC("????") || dateityp == 0;
    if (!bild || !puffer || laenge < 512 || !typpasst || std::memcmp(puffer, "DRWG", 4) != 0) return false;
    const Feld f{reinterpret_cast<const UInt8*>(puffer), laenge, false};
    // Height and width are signed words, so negative ones are rejected below. The factor 4 must
    // agree with the 4.0 given to the renderer and with the resolution of 288, which is 4 * 72 and
    // keeps the document at its natural size.
    const SInt64 hoehe = SInt64(SInt16(f.u16(170))) * 4, breite = SInt64(SInt16(f.u16(172))) * 4;
    if (hoehe <= 0 || breite <= 0) return false;
    Infotitelausgebennr(prozent, kStrmacdrawlesen);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 32;
    // The timer has not started yet, so this exit needs no stop.
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    // A damaged document keeps what was drawn before the damage.
    const SInt32 status = PrvRenderMacDraw(bild->Bildgworld, puffer, laenge, 4.0);
    PrvUnlockGWorld(bild->Bildgworld);
    // Only these two results discard the picture; with any other status the buffer is kept as
    // drawn.
    if (status == memFullErr || status == paramErr) {
        Systemalrtausfuehren(SInt16(status), Str255(), modus);
        pv::raster::Bildpufferverwerfen(bild);
        Zaehler_stoppen(bild);
        return false;
    }
    Stringholen(kStrmacdraw, bild->Formatname);
    bild->Formatcode = FourCC("DRWG");
    bild->Aufloesungx = bild->Aufloesungy = 288;
    Zaehler_stoppen(bild);
    return true;
}

Boolean Ppateinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                      Prozentdialogrec* prozent) {
    using namespace pv::macsmall;
    if (!quelle) return false;
    if (!Istzweierpotenzmal8(breite) || !Istzweierpotenzmal8(hoehe)) {
        ALRTOK(kMeldungpatterngroesse, Str255(), Str255(), modus);
        return false;
    }
    PixMapHandle pm = GetGWorldPixMap(quelle);
    if (!pm || !*pm) return false;
    const PixMap& karte = **pm;
    const SInt16 tiefe = karte.pixelSize;
    const SInt32 r = Bpsminimalbestimmen(tiefe, breite);
    // The pixels follow 28 bytes of pattern record and 50 bytes of pixel map. With 16 rows of 16
    // bytes at depth 8 they end at 334, and the colour table adds 8 + 8 * 256 bytes for a total of
    // 2390.
    const std::size_t pixelende = 78 + std::size_t(r) * std::size_t(hoehe);
    const SInt32 farben = tiefe <= 8 ? 1 << tiefe : 0;
    const std::size_t groesse = pixelende + (tiefe <= 8 ? 8 + 8 * std::size_t(farben) : 0);
    // The row length shares its word with flags in the top two bits, so it must stay at or below
    // 0x3FFF.
    if (r <= 0 || r > 0x3FFF || groesse > 0x7FFFFFFF) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    std::vector<UInt8> b(groesse, 0);
    // A pattern above 128 pixels only brings a note; the export goes on.
    if (breite > 128 || hoehe > 128) pv::services::Notealrtausfuehren(kNotepatterngross, Str255(ziel.name).data, modus);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("ppat"), datei, true, modus)) return false;
    // The data fork stays empty.
    if (Dateischliessen(datei) != noErr) return false;
    Infotitelausgebennr(prozent, kStrpatternschreiben);
    Wort16(b, 0, 1);
    // The record refers to its parts by offsets from its own start: the pixel map at 28, the pixel
    // data at 78.
    Wort32(b, 2, 28);
    Wort32(b, 6, 78);
    for (int i = 0; i < 8; ++i) b[20 + i] = 127;
    // The added 32768 sets the top bit of the row length, which marks a pixel map rather than a
    // plain bitmap.
    Wort16(b, 32, UInt32(r + 32768));
    Wort16(b, 34, UInt16(karte.bounds.top)), Wort16(b, 36, UInt16(karte.bounds.left));
    Wort16(b, 38, UInt16(karte.bounds.bottom)), Wort16(b, 40, UInt16(karte.bounds.right));
    Wort16(b, 42, UInt16(karte.pmVersion)), Wort16(b, 44, UInt16(karte.packType));
    Wort32(b, 46, UInt32(karte.packSize)), Wort32(b, 50, UInt32(karte.hRes)), Wort32(b, 54, UInt32(karte.vRes));
    Wort16(b, 58, UInt16(karte.pixelType)), Wort16(b, 60, UInt16(karte.pixelSize));
    Wort16(b, 62, UInt16(karte.cmpCount)), Wort16(b, 64, UInt16(karte.cmpSize));
    // The colour table's offset: in the pixel map's table field (70), where
    // pattern readers look, and in the word after it (74) as well.
    Wort32(b, 70, UInt32(pixelende));
    Wort32(b, 74, UInt32(pixelende));
    {
        pv::bridges::GWorldLock sperre(quelle);
        // Rows are packed at `r` bytes each, whatever the row length of the source is; the stored
        // row length above must be the same `r`.
        for (SInt32 y = 0; y < hoehe; ++y) std::memcpy(&b[78 + std::size_t(y) * r], Zeilenanfang(quelle, y), r);
    }
    if (farben) {
        CTabHandle ct = karte.pmTable;
        // Without a colour table the entries are still written, numbered by index and black, so
        // that the size matches `groesse`.
        const bool hat = ct && *ct;
        Wort32(b, pixelende, hat ? UInt32((*ct)->ctSeed) : 0);
        Wort16(b, pixelende + 4, hat ? UInt16((*ct)->ctFlags) : 0);
        // The size field of a colour table holds the number of entries less one.
        Wort16(b, pixelende + 6, hat ? UInt16((*ct)->ctSize) : UInt16(farben - 1));
        for (SInt32 i = 0; i < farben; ++i) {
            const std::size_t p = pixelende + 8 + 8 * std::size_t(i);
            RGBColor c{};
            UInt16 wert = UInt16(i);
            if (hat && i <= (*ct)->ctSize) c = (*ct)->ctTable[i].rgb, wert = UInt16((*ct)->ctTable[i].value);
            Wort16(b, p, wert), Wort16(b, p + 2, c.red), Wort16(b, p + 4, c.green), Wort16(b, p + 6, c.blue);
        }
    }
    Handle h = NewHandle(Size(b.size()));
    if (!h) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    std::memcpy(*h, b.data(), b.size());
    // The current resource file is global state, so it is remembered here and set back on both the
    // failure and the normal path.
    const ResFileRefNum vorher = CurResFile();
    FSSpec d = ziel;
    FSpCreateResFile(&d, FourCC("PXVN"), FourCC("ppat"), 0);
    const ResFileRefNum gabel = FSpOpenResFile(&d, fsRdWrPerm);
    if (gabel == kResFileNotOpened) {
        DisposeHandle(h);
        UseResFile(vorher);
        Systemalrtausfuehren(SInt16(ResError() != noErr ? ResError() : resFNotFound), Str255(ziel.name), modus);
        return false;
    }
    // AddResource puts the resource into the current file, so the new fork has to be made current
    // first.
    UseResFile(gabel);
    AddResource(h, FourCC("ppat"), 128, Str255(ziel.name));
    OSErr fehler = ResError();
    // Once added, the handle belongs to the resource file and is released when that closes; only
    // after a failed add is it still ours to dispose of.
    if (fehler != noErr) DisposeHandle(h);
    if (fehler == noErr) {
        // Written out explicitly before closing, so that a write error can still be picked up and
        // reported.
        UpdateResFile(gabel);
        fehler = ResError();
    }
    CloseResFile(gabel);
    UseResFile(vorher);
    if (fehler != noErr) Systemalrtausfuehren(fehler, Str255(ziel.name), modus);
    return fehler == noErr;
}

Boolean Ciscoeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus) {
    using namespace pv::macsmall;
    // The copy rectangle has 16-bit coordinates, hence the limit of 32767.
    if (!quelle || breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) return false;
    CTabHandle grau = GetCTable(34);
    GWorldPtr zwei = nullptr;
    const SInt32 status = PrvNewGWorld(&zwei, breite, hoehe, 2, grau);
    if (grau) DisposeCTable(grau);
    if (status != noErr || !zwei) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("????"), FourCC("TEXT"), datei, true, modus)) {
        PrvDisposeGWorld(&zwei);
        return false;
    }
    pv::raster::Schreibpuffer aus(datei, modus);
    {
        // Both locks end with this block, before the 2-bit world is disposed of below.
        pv::bridges::GWorldLock sperre(zwei);
        pv::bridges::GWorldLock quellsperre(quelle);
        const Rect r{0, 0, SInt16(hoehe), SInt16(breite)};
        // Dithering keeps the impression of shades that 2 bits per pixel cannot hold.
        Prvcopybitsgworldtogworld(quelle, zwei, r, r, ditherCopy, nullptr);
        aus.Text("<CiscoIPPhoneImage>\r\n  <LocationX>0</LocationX>\r\n  <LocationY>0</LocationY>\r\n  <Width>");
        aus.Text(std::to_string(breite));
        aus.Text("</Width>\r\n  <Height>");
        aus.Text(std::to_string(hoehe));
        aus.Text("</Height>\r\n  <Depth>2</Depth>\r\n  <Data>");
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Rounded up to whole bytes: 5 pixels take 10 bits and so 2 bytes, the second of which
        // holds one real pixel.
        const SInt32 bytes = (breite * 2 + 7) / 8;
        for (SInt32 y = 0; y < hoehe && aus.ok(); ++y) {
            const UInt8* z = Zeilenanfang(zwei, y);
            for (SInt32 i = 0; i < bytes; ++i) {
                // The leftmost pixel goes to the two lowest bits; pixels
                // past the width are white (0).
                UInt8 wert = 0;
                // Reverses the order of the four pixels in a byte without reversing the bits
                // inside each one: 0xE4 holds the pixels 3, 2, 1, 0 and becomes 3 + 8 + 16 + 0 =
                // 27, printed as "1B".
                for (SInt32 k = 0; k < 4; ++k) {
                    const SInt32 x = 4 * i + k;
                    const UInt8 pixel = x < breite ? UInt8((z[i] >> (6 - 2 * k)) & 3) : 0;
                    wert = UInt8(wert | (pixel << (2 * k)));
                }
                aus.Byte(UInt8(kHex[wert >> 4]));
                aus.Byte(UInt8(kHex[wert & 15]));
            }
        }
        aus.Text("</Data>\r\n</CiscoIPPhoneImage>\r\n");
    }
    const bool ok = aus.Leeren();
    PrvDisposeGWorld(&zwei);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}
