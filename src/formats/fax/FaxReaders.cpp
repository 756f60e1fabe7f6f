// The fax file readers: raw Group 3 data, STF and FAXexpress files (page
// tables in the resource fork), SFF, WinFax and C4 tiled Group 4 files.
// Each finds its page in the file, makes a 1-bit image (0 white, 1 black)
// and decodes with the CCITT codecs. A page whose coding breaks off shows
// the rows decoded up to there.

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Ccitt.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;
using Bytes = std::span<const UInt8>;

// Program strings: format names and progress titles.
constexpr SInt16 kStrfax3 = 590, kStrfax3titel = 335;
constexpr SInt16 kStrstf = 614, kStrstftitel = 613;
constexpr SInt16 kStrfaxexpress = 761, kStrfaxexpresstitel = 762;
constexpr SInt16 kStrsff = 811, kStrsfftitel = 812;
constexpr SInt16 kStrwinfax = 1047;
constexpr SInt16 kStrc4 = 818, kStrc4titel = 819;
constexpr SInt16 kFaxReadersMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown

// A raw page has no stated width: its rows are decoded up to this width and
// the image is as wide as its longest row.
constexpr SInt32 kRohbreite = 8192;
// At most this many rows of a Group 3 stream are decoded.
constexpr SInt32 kMaxzeilen = 32000;
// Pages with fewer rows than this are taken as normal resolution (half the
// fine vertical resolution) and shown with every row twice.
constexpr SInt32 kNormalaufloesunggrenze = 1768;

Bytes Spanne(Ptr puffer, SInt32 laenge) {
    if (!puffer || laenge <= 0) return {};
    return {reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge)};
}

// The four code trees of one decoding job, freed at the end of the scope.
struct Baeume {
    Ccittbaeume b;
    bool ok;
    explicit Baeume(SInt32 modus) { ok = Initccitt(modus, b.weiss, b.schwarz, b.modi, b.erweiterungen); }
    ~Baeume() { Deinitccitt(b); }
    Baeume(const Baeume&) = delete;
    Baeume& operator=(const Baeume&) = delete;
};

// Size, depth 1, the white-first grey palette and a cleared pixel buffer; on
// failure the status is reported and nothing is left in the record.
bool Bildanlegen(Bildrec* bild, SInt32 breite, SInt32 hoehe, const Str255& dateiname, SInt32 modus) {
    if (breite < 1 || hoehe < 1) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 1;
    Graustufenpalettesetzen(bild->Bildpalette, 1, true);
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 1, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr || !bild->Bildgworld) {
        Systemalrtausfuehren(SInt16(err != noErr ? err : memFullErr), dateiname, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    std::memset(PrvGetBaseAddr(bild->Bildgworld), 0, std::size_t(PrvGetRowBytes(bild->Bildgworld)) * hoehe);
    return true;
}

void Fertig(Bildrec* bild, OSType code, SInt16 name, double xdpi, double ydpi) {
    if (bild->Bildgworld) PrvUnlockGWorld(bild->Bildgworld);
    bild->Aufloesungx = xdpi;
    bild->Aufloesungy = ydpi;
    bild->Formatcode = code;
    Stringholen(name, bild->Formatname);
    Zaehler_stoppen(bild);
}

void Seitenmerken(Bildrec* bild, SInt32 anzahl, SInt32 index) {
    if (anzahl > 1) {
        bild->Seitenanzahl = anzahl;
        bild->Seitenindex = index;
    }
}

// The rows and the longest row of a one-dimensional Group 3 stream (a first
// pass over one scratch row).
Ccittergebnis G3vermessen(const Ccittbaeume& b, Bytes daten, SInt32 fillorder, SInt32 breite, SInt32 maxzeilen) {
    std::vector<UInt8> zeile(std::size_t((breite + 7) / 8));
    UInt8 abbruch = 0;
    Ccittergebnis e;
    Unfaxccittclass3(b, daten.data(), SInt32(daten.size()), zeile.data(), maxzeilen, breite, 0, 0, maxzeilen,
                     fillorder, false, abbruch, 0, 1, nullptr, &e);
    return e;
}

// A one-dimensional Group 3 page of unknown width: decoded as wide as its
// longest row and, with fewer rows than a fine page has, every row twice
// when `verdoppeln` is set; otherwise such a page keeps its rows and
// `normal` says it is of normal (98 dpi) vertical resolution.
bool G3seitelesen(Bildrec* bild, Bytes daten, SInt32 fillorder, const Str255& dateiname, SInt32 modus,
                  Prozentdialogrec* prozent, bool verdoppeln = true, bool* normal = nullptr) {
    Baeume b(kCcittGruppe3);
    if (!b.ok) return false;
    const Ccittergebnis mass = G3vermessen(b.b, daten, fillorder, kRohbreite, kMaxzeilen);
    if (mass.zeilen < 1 || mass.breitestezeile < 1) return false;
    const SInt32 breite = std::min(mass.breitestezeile, kRohbreite);
    if (normal) *normal = mass.zeilen < kNormalaufloesunggrenze;
    const bool doppelt = verdoppeln && mass.zeilen < kNormalaufloesunggrenze;
    const SInt32 zeilen = mass.zeilen;
    if (!Bildanlegen(bild, breite, doppelt ? 2 * zeilen : zeilen, dateiname, modus)) return false;
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    UInt8 abbruch = 0;
    // Whole: every row's codes sound and as wide as the page, and the page
    // ended by its two ends of line rather than by the end of the data.
    const bool ganz = Unfaxccittclass3(b.b, daten.data(), SInt32(daten.size()), basis, zeilen, breite, 0, 0, zeilen,
                                       fillorder, false, abbruch, zeilenbytes, modus, prozent) &&
                      (mass.seitenende || mass.zeilen >= kMaxzeilen);
    if (doppelt) {
        // Row i to rows 2i and 2i + 1, from the last row up.
        for (SInt32 i = zeilen - 1; i >= 0; --i) {
            UInt8* quelle = basis + SInt64(i) * zeilenbytes;
            std::memmove(basis + SInt64(2 * i + 1) * zeilenbytes, quelle, std::size_t(zeilenbytes));
            if (i > 0) std::memmove(basis + SInt64(2 * i) * zeilenbytes, quelle, std::size_t(zeilenbytes));
        }
    }
    if (!ganz && !abbruch) ALRTOK(kFaxReadersMeldungbeschaedigt, dateiname, Str255(), modus);
    return true;
}

// A resource of the file's resource fork, copied; empty when there is none.
std::vector<UInt8> Resourceholen(const FSSpec& datei, ResType typ, SInt16 id, bool nachindex) {
    std::vector<UInt8> inhalt;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) return inhalt;
    if (Handle h = nachindex ? Get1IndResource(typ, id) : Get1Resource(typ, id)) {
        const Size n = GetHandleSize(h);
        if (n > 0 && *h) inhalt.assign(reinterpret_cast<const UInt8*>(*h), reinterpret_cast<const UInt8*>(*h) + n);
    }
    CloseResFile(fork);
    UseResFile(vorher);
    return inhalt;
}

}  // namespace

Boolean Fax3_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool nurendung, SInt32 modus,
                       Prozentdialogrec* prozent) {
    const Bytes daten = Spanne(puffer, laenge);
    if (!bild || daten.size() < 2) return false;
    // TIFF files have their own reader.
    if ((daten[0] == 'I' && daten[1] == 'I') || (daten[0] == 'M' && daten[1] == 'M')) return false;
    if (nurendung) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "FAX" || endung == "FAXVRHUF" || endung == "G3")) return false;
    }
    Infotitelausgebennr(prozent, kStrfax3titel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    // The page's rows as they are coded (as other fax decoders give them);
    // a page of normal resolution says so by its vertical resolution.
    bool normal = false;
    if (!G3seitelesen(bild, daten, 1, dateiname, modus, prozent, false, &normal)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Fertig(bild, FourCC("FAX3"), kStrfax3, 196, normal ? 98 : 196);
    return true;
}

Boolean Faxstf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent, Seitenanforderung* seite) {
    if (!bild || (dateityp != FourCC("SFAX") && dateityp != FourCC("RFax"))) return false;
    const Bytes daten = Spanne(puffer, laenge);
    const std::vector<UInt8> index = Resourceholen(datei, FourCC("PIDX"), 1, true);
    const SInt32 seiten = SInt32(index.size() / 16);
    if (seiten < 1) return false;
    const SInt32 nummer = std::clamp(SeitenNummerHolen(seiten, modus, seite), 0, seiten - 1);
    Seitenmerken(bild, seiten, nummer);
    ByteReader eintrag = ByteReader(index.data(), index.size()).at(std::size_t(nummer) * 16);
    const UInt32 start = eintrag.u32be(), ende = eintrag.u32be();
    Bytes seitendaten = daten;
    if (start > 0 && start < daten.size() && start < ende && ende <= daten.size())
        seitendaten = daten.subspan(start, ende - start);
    Infotitelausgebennr(prozent, kStrstftitel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    if (!G3seitelesen(bild, seitendaten, 2, datei.name, modus, prozent)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Fertig(bild, dateityp, kStrstf, 196, 196);
    return true;
}

Boolean Faxexpressauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                            Prozentdialogrec* prozent, Seitenanforderung* seite) {
    if (!bild || dateityp != FourCC("RHUF")) return false;
    const Bytes daten = Spanne(puffer, laenge);
    const std::vector<UInt8> faxi = Resourceholen(datei, FourCC("FAXI"), 0, false);
    const std::vector<UInt8> pagi = Resourceholen(datei, FourCC("PAGI"), 0, false);
    const std::vector<UInt8> pagl = Resourceholen(datei, FourCC("PAGL"), 0, false);
    ByteReader info(faxi.data(), faxi.size());
    info.skip(6);
    const UInt16 xdpi = info.u16be(), ydpi = info.u16be(), breite = info.u16be();
    UInt16 hoehe = info.u16be();
    info.skip(2);
    const UInt16 flags = info.u16be();
    ByteReader seitenleser(pagi.data(), pagi.size());
    const SInt32 seiten = seitenleser.u16be();
    if (!info.ok() || !seitenleser.ok() || seiten < 1) return false;
    // Only the page offsets that are there count.
    const SInt32 vorhanden = std::min<SInt32>(seiten, SInt32(seitenleser.remaining() / 4));
    if (vorhanden < 1) return false;
    const SInt32 nummer = std::clamp(SeitenNummerHolen(vorhanden, modus, seite), 0, vorhanden - 1);
    Seitenmerken(bild, vorhanden, nummer);
    ByteReader versatz = seitenleser.at(2 + std::size_t(nummer) * 4);
    const UInt64 start = std::min<UInt64>(versatz.u32be(), daten.size());
    UInt64 ende = daten.size();
    if (nummer + 1 < vorhanden) ende = std::clamp<UInt64>(versatz.u32be(), start, daten.size());
    ByteReader hoehen(pagl.data(), pagl.size());
    if (hoehen.fits(std::size_t(nummer) * 2, 2)) hoehe = hoehen.at(std::size_t(nummer) * 2).u16be();
    Infotitelausgebennr(prozent, kStrfaxexpresstitel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    if (!Bildanlegen(bild, breite, hoehe, datei.name, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Baeume b(kCcittGruppe3);
    if (b.ok) {
        const Bytes seitendaten = daten.subspan(start, ende - start);
        UInt8 abbruch = 0;
        const bool ganz =
            Unfaxccittclass3(b.b, seitendaten.data(), SInt32(seitendaten.size()),
                             reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)), hoehe, breite, 0, 0, hoehe,
                             (flags & 2) ? 2 : 1, false, abbruch, PrvGetRowBytes(bild->Bildgworld), modus, prozent);
        if (!ganz && !abbruch) ALRTOK(kFaxReadersMeldungbeschaedigt, datei.name, Str255(), modus);
    }
    Fertig(bild, FourCC("RHUF"), kStrfaxexpress, xdpi, ydpi);
    return true;
}

namespace {

// Rows counted beyond this make a page too large to show anyway.
constexpr SInt32 kMaxsffzeilen = 1 << 24;

struct Sffseite {
    SInt32 breite = 0;
    SInt32 zeilen = 0;
    std::size_t records = 0;  // offset of the page's first record
    bool abgeschnitten = false;  // a record of the page cut by the end of the file
    SInt32 angegeben = 0;        // the rows the page header states (0: not stated)
    bool bisdateiende = false;   // the records ran to the end of the file (no header after them)
};

// Walks the records of a page from `pos`: counts its rows and returns the
// offset of the next page header (or the end of the file). With `ziel` the
// rows are decoded into it (at most `maxzeilen`, `schritt` rows apart).
std::size_t Sffrecords(Bytes daten, std::size_t pos, SInt32& zeilen, const Ccittbaeume* b, UInt8* ziel,
                       SInt32 zeilenbytes, SInt32 breite, SInt32 maxzeilen, SInt32 schritt,
                       bool* abgeschnitten = nullptr) {
    if (abgeschnitten) *abgeschnitten = false;
    ByteReader leser(daten.data(), daten.size());
    leser.seek(pos);
    zeilen = 0;
    while (leser.has(1)) {
        const std::size_t hier = leser.position();
        const UInt8 art = leser.u8();
        std::size_t n = 0;
        if (art == 254) return hier;
        if (art == 255) {
            leser.skip(leser.u8());
            continue;
        }
        if (art >= 217) {
            zeilen = std::min(zeilen + (art - 216), kMaxsffzeilen);
            continue;
        }
        n = art != 0 ? art : leser.u16le();
        const Bytes zeile = leser.view(n);
        if (!leser.ok()) {
            if (abgeschnitten) *abgeschnitten = true;
            break;
        }
        if (ziel && b && zeilen < maxzeilen)
            Unfaxzeile(*b, zeile.data(), SInt32(zeile.size()), ziel + SInt64(zeilen) * schritt * zeilenbytes, breite,
                       2);
        zeilen = std::min(zeilen + 1, kMaxsffzeilen);
        if (ziel && zeilen >= maxzeilen) break;
    }
    return daten.size();
}

}  // namespace

Boolean Sff_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite) {
    const Bytes daten = Spanne(puffer, laenge);
    if (!bild || daten.size() < 4 || std::memcmp(daten.data(), "Sfff", 4) != 0) return false;
    ByteReader kopf(daten.data(), daten.size(), true);
    kopf.skip(8);
    const SInt32 seitenzahl = kopf.u16le();
    std::size_t pos = kopf.u16le();
    if (!kopf.ok()) return false;
    // The page index: at most 100 pages (later pages are not shown).
    std::vector<Sffseite> seiten;
    while (pos < daten.size() && seiten.size() < 100) {
        ByteReader k = ByteReader(daten.data(), daten.size()).at(pos);
        k.u8();
        const UInt8 laengekopf = k.u8();
        k.skip(4);
        Sffseite s;
        s.breite = k.u16le();
        if (!k.ok()) break;
        const UInt32 seitenlaenge = k.u16le();
        if (k.ok() && laengekopf >= 8) s.angegeben = SInt32(seitenlaenge);
        s.records = pos + 2 + laengekopf;
        if (s.records > daten.size()) break;
        pos = Sffrecords(daten, s.records, s.zeilen, nullptr, nullptr, 0, 0, 0, 1, &s.abgeschnitten);
        s.bisdateiende = pos >= daten.size();
        seiten.push_back(s);
        if (pos >= daten.size()) break;
    }
    if (seiten.empty()) return false;
    const SInt32 anzahl = SInt32(seiten.size());
    const SInt32 nummer = std::clamp(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
    Seitenmerken(bild, anzahl, nummer);
    const Sffseite& s = seiten[std::size_t(nummer)];
    Infotitelausgebennr(prozent, kStrsfftitel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    // A page of fewer rows than it is wide is of normal resolution: every
    // row is shown twice.
    const bool doppelt = s.zeilen < s.breite;
    const Str255 name("");
    if (!Bildanlegen(bild, s.breite, doppelt ? 2 * s.zeilen : s.zeilen, name, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Baeume b(kCcittGruppe3);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    if (b.ok) {
        SInt32 zeilen = 0;
        Sffrecords(daten, s.records, zeilen, &b.b, basis, zeilenbytes, s.breite, s.zeilen, doppelt ? 2 : 1);
        if (doppelt)
            for (SInt32 i = 0; i < s.zeilen; ++i)
                std::memcpy(basis + SInt64(2 * i + 1) * zeilenbytes, basis + SInt64(2 * i) * zeilenbytes,
                            std::size_t(zeilenbytes));
    }
    // Records carry no row count, so a file cut between two records shows
    // only through the headers: the last page's rows fewer than its header
    // states, or fewer pages than the document header counts.
    const Sffseite& letzte = seiten.back();
    const bool zeilenfehlen = s.bisdateiende && s.angegeben > 0 && s.zeilen < s.angegeben;
    const bool seitenfehlen = letzte.bisdateiende && anzahl < 100 && seitenzahl > anzahl;
    if (s.abgeschnitten || zeilenfehlen || seitenfehlen) ALRTOK(kFaxReadersMeldungbeschaedigt, name, Str255(), modus);
    Fertig(bild, FourCC(".SFF"), kStrsff, 196, 196);
    return true;
}

Boolean Winfaxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent, Seitenanforderung* seite) {
    const Bytes daten = Spanne(puffer, laenge);
    if (!bild || daten.empty()) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "FXM")) return false;
    ByteReader kopf(daten.data(), daten.size(), true);
    const UInt8 s0 = kopf.u8(), s1 = kopf.u8(), s2 = kopf.u8();
    const SInt32 breite = kopf.u16le(), zeilenproseite = kopf.u16le();
    const UInt32 datenstart = kopf.at(89).u32le();
    const SInt32 seiten = kopf.at(101).u16le();
    const UInt8 fein = kopf.at(115).u8();
    if (!kopf.ok() || !kopf.fits(116, 4) || s0 != 11 || s1 != 35 || s2 != 200) return false;
    if (breite < 1 || breite > 3999 || zeilenproseite < 1 || zeilenproseite > 3999 || seiten < 1 || datenstart < 1 ||
        datenstart > daten.size() - 1)
        return false;
    const SInt32 nummer = std::clamp(SeitenNummerHolen(seiten, modus, seite), 0, seiten - 1);
    Seitenmerken(bild, seiten, nummer);
    Infotitelausgebennr(prozent, kStrsfftitel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    Baeume b(kCcittGruppe3);
    if (!b.ok) {
        Zaehler_stoppen(bild);
        return false;
    }
    // The pages follow each other in one stream: all rows are decoded, each
    // page has an equal share of them.
    const SInt32 arbeitshoehe = zeilenproseite < 1000 || zeilenproseite > 2500
                                    ? kMaxzeilen
                                    : SInt32(std::min<SInt64>(SInt64(zeilenproseite) * seiten, kMaxzeilen));
    const Bytes strom = daten.subspan(datenstart);
    const Ccittergebnis mass = G3vermessen(b.b, strom, 2, breite, arbeitshoehe);
    const SInt32 seitenhoehe = std::max(mass.zeilen / seiten, 1);
    if (!Bildanlegen(bild, breite, seitenhoehe, dateiname, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    const SInt64 bis = SInt64(nummer + 1) * seitenhoehe;
    std::vector<UInt8> alle;
    if (bis <= kMaxzeilen) alle.assign(std::size_t(bis * zeilenbytes), 0);
    if (!alle.empty()) {
        UInt8 abbruch = 0;
        // As with a raw page: rows whole, and the stream ended by its codes.
        const bool ganz = Unfaxccittclass3(b.b, strom.data(), SInt32(strom.size()), alle.data(), SInt32(bis), breite,
                                           0, 0, SInt32(bis), 2, false, abbruch, zeilenbytes, modus, prozent) &&
                          (mass.seitenende || mass.zeilen >= arbeitshoehe);
        if (!ganz && !abbruch) ALRTOK(kFaxReadersMeldungbeschaedigt, dateiname, Str255(), modus);
        std::memcpy(PrvGetBaseAddr(bild->Bildgworld), alle.data() + SInt64(nummer) * seitenhoehe * zeilenbytes,
                    std::size_t(SInt64(seitenhoehe) * zeilenbytes));
    }
    Fertig(bild, FourCC(".fxm"), kStrwinfax, 196, fein ? 196 : 98);
    return true;
}

Boolean C4_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung*) {
    const Bytes daten = Spanne(puffer, laenge);
    if (!bild || daten.empty()) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "C4")) return false;
    ByteReader kopf(daten.data(), daten.size(), true);
    const UInt32 kopflaenge = kopf.u32le();
    const SInt32 hoehe = kopf.u16le();
    const SInt32 breite = 8 * SInt32(kopf.u16le());
    const UInt32 erste = kopf.u32be();
    if (!kopf.ok() || kopflaenge != 128 || erste <= 128 || erste >= daten.size() || hoehe < 1 || breite < 1)
        return false;
    constexpr SInt32 kKachel = 512, kKachelbytes = kKachel / 8;
    const SInt32 quer = (breite + kKachel - 1) / kKachel, runter = (hoehe + kKachel - 1) / kKachel;
    const SInt32 kacheln = quer * runter;
    Infotitelausgebennr(prozent, kStrc4titel);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    if (!Bildanlegen(bild, breite, hoehe, dateiname, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Baeume b(kCcittGruppe4);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    std::vector<UInt8> kachel(std::size_t(kKachelbytes) * kKachel);
    ByteReader verzeichnis(daten.data(), daten.size(), true);
    verzeichnis.seek(128);
    std::size_t pos = erste;
    bool unvollstaendig = false;  // tiles missing, cut short or damaged
    SInt32 i = 0;
    for (; i < kacheln && pos < daten.size() && b.ok; ++i) {
        verzeichnis.u8();
        const UInt8 speicherung = verzeichnis.u8();
        // The length is an unsigned 16-bit count.
        const std::size_t n = verzeichnis.u16le();
        if (!verzeichnis.ok()) break;
        if (n == 0) continue;  // an empty tile stays white
        const Bytes kacheldaten = daten.subspan(pos, std::min(n, daten.size() - pos));
        if (kacheldaten.size() < n) unvollstaendig = true;
        std::fill(kachel.begin(), kachel.end(), UInt8(0));
        bool ok = true;
        if (speicherung != 0) {
            std::memcpy(kachel.data(), kacheldaten.data(), std::min(kacheldaten.size(), kachel.size()));
        } else {
            UInt8 abbruch = 0;
            ok = Unfaxccittclass4(b.b, kacheldaten.data(), SInt32(kacheldaten.size()), kachel.data(), kKachel, kKachel,
                                  0, i, kacheln, 1, abbruch, kKachelbytes, modus, nullptr);
        }
        if (!ok) unvollstaendig = true;
        if (ok) {
            const SInt32 spalte = i % quer, reihe = i / quer;
            const SInt32 bytes = spalte == quer - 1 ? Bpsminimalbestimmen(1, breite - kKachel * (quer - 1)) : kKachelbytes;
            for (SInt32 y = 0; y < kKachel; ++y) {
                const SInt64 zeile = SInt64(reihe) * kKachel + y;
                if (zeile >= hoehe) break;
                std::memcpy(basis + zeile * zeilenbytes + SInt64(spalte) * kKachelbytes,
                            kachel.data() + SInt64(y) * kKachelbytes, std::size_t(bytes));
            }
        }
        if (prozent) ProzentZahlSetzen(prozent, SInt32(SInt64(i + 1) * 100 / kacheln));
        pos += n;
    }
    // The tile table or the data end before the last tile.
    if (b.ok && i < kacheln) unvollstaendig = true;
    if (unvollstaendig) ALRTOK(kFaxReadersMeldungbeschaedigt, dateiname, Str255(), modus);
    Fertig(bild, FourCC(".c4."), kStrc4, 200, 200);
    return true;
}
