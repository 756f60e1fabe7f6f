// Palm image-viewer pictures ('vIMG' databases): every record begins with a
// header naming the picture and giving its version, kind, size and coding;
// large pictures (version classes 3 and 4) run over several records that
// the reader joins by their index. Written for FireViewer (creator 'View',
// 1 to 16 bits) and TinyViewer (creator 'KSic', 1- or 2-bit grey).
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/PalmDatabase.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "platform/bytes/ByteReader.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using Palmbytes = pv::palm::Bytes;

constexpr SInt16 kStrfireviewer = 680, kStrfireviewerlesen = 681, kStrtinyviewer = 765;
constexpr SInt16 kMeldungviewerkodierung = 269, kMeldungviewerteilfehlt = 146;
constexpr SInt16 kNotizviewerklein = 16;
constexpr SInt32 kViewermindest = 160;
constexpr SInt32 kViewersatzbytes = 32000;

// index, anzahl and bytes are filled for classes 3 and 4 and keep their 0 otherwise. laenge is the
// size of the header itself, so a record's offset plus laenge is where its palette block or its
// pixels begin.
struct Viewerkopf {
    SInt32 klasse = 0, kodierung = 0, art = 0;
    SInt32 index = 0, anzahl = 0;
    UInt32 bytes = 0;
    SInt32 breite = 0, hoehe = 0;
    SInt32 laenge = 0;  // 58 or 70
};

// Takes one record's bytes and fills k in file order; the result is the reader's ok(), and k is
// not to be used when it is false. The reader below calls it for the first record,
// Viewerzusammensetzen for each candidate for the next index.
bool Viewerkopflesen(Palmbytes satz, Viewerkopf& k) {
    pv::bytes::ByteReader r(satz.data(), satz.size());
    r.skip(32);
    const UInt8 version = r.u8();
    // The class sits in the upper five bits and the coding in the lower three: 25 (0x19) gives
    // class 3 and coding 1. Viewerrecordkopf builds the same byte as klasse * 8 + kodierung.
    k.klasse = version >> 3;
    k.kodierung = version & 7;
    k.art = r.u8();
    r.skip(8);  // reserved, note
    // The long form adds up to 32 + 1 + 1 + 8 + 2 + 2 + 4 + 16 + 4 = 70 bytes, the short one to 32
    // + 1 + 1 + 8 + 12 + 4 = 58. laenge must agree with the skips, because the start of the pixels
    // is computed from it.
    if (k.klasse == 3 || k.klasse == 4) {
        k.index = r.u16be();
        k.anzahl = r.u16be();
        k.bytes = r.u32be();
        r.skip(16);
        k.laenge = 70;
    } else {
        r.skip(12);
        k.laenge = 58;
    }
    k.breite = r.u16be();
    k.hoehe = r.u16be();
    return r.ok();
}

// The depth of a version class and kind byte; 0 for none.
SInt32 Viewertiefe(SInt32 klasse, SInt32 art) {
    // Class 0 reads every kind but 0 and 2 as 1 bit, which covers the 255 that the TinyViewer
    // writer stores for black and white. The other classes up to 3 use the kind as an exponent: 0,
    // 1 and 2 give 1, 2 and 4 bits.
    switch (klasse) {
        // Kind 2 is 4-bit grey here too (16 grey levels, as image-viewer
        // writers store it with version 0 and 1).
        case 0: return art == 0 ? 2 : art == 2 ? 4 : 1;
        case 1: return art <= 2 ? (1 << art) : 0;
        case 2:
        case 3:
            // The top bit of the kind stands for 8 bits and is tested before the exponent: the
            // FireViewer writer's 131 is 0x83 and so gives 8. A depth of 8 also tells the caller
            // that a palette block follows the header.
            if (art & 0x80) return 8;
            return art <= 2 ? (1 << art) : 0;
        case 4: return 16;
        default: return 0;
    }
}


// Reads the 8-bit palette block; its length in bytes.
std::size_t Viewerpalettelesen(Palmbytes block, RGBColor* palette) {
    // Entries the block does not set stay black, while index 0 starts out white. The FireViewer
    // writer counts on that white: it pads with index 0 and stores no colour for it.
    for (int i = 0; i < 256; ++i) Rgb8bitsetzen(palette[i], 0, 0, 0);
    Rgb8bitsetzen(palette[0], 255, 255, 255);
    pv::bytes::ByteReader r(block.data(), block.size());
    // The mask limits the count to 255, so n + 1 below cannot pass the last palette entry.
    const SInt32 anzahl = r.u16be() & 0xFF;
    bool erstenull = false, nullgelesen = false;
    SInt32 n = 0;
    for (; n < anzahl && r.has(4); ++n) {
        const SInt32 index = r.u8();
        const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
        if (n == 0) erstenull = index == 0;
        // If the first entry has index 0, all indices move up by one, which keeps entry 0 free. A
        // further index 0 means the list carries no real indices, so its position counts: indices
        // 0, 0, 0 fill entries 1, 2 and 3. A list starting with index 5 puts that colour at 5. An
        // index of 255 moved up to 256 is dropped.
        SInt32 ort = erstenull ? index + 1 : index;
        if (index == 0 && nullgelesen) ort = n + 1;
        if (index == 0) nullgelesen = true;
        if (ort < 256) Rgb8bitsetzen(palette[ort], rot, gruen, blau);
    }
    // n counts the entries really read, not the number announced, so a block that breaks off early
    // still gives an offset within what was read, plus the two count bytes.
    return 2 + std::size_t(n) * 4;
}

// The picture's records joined in index order (classes 3 and 4), at most
// as many bytes as the file holds.
std::vector<UInt8> Viewerzusammensetzen(Palmbytes daten, const pv::palm::Datenbank& db, Viewerkopf kopf,
                                        std::size_t erstesdaten, SInt32 modus) {
    // kopf is a copy that becomes the header of the record in hand, satz is that record's place in
    // the list and anfang the file offset of its pixels. The three must change together, as the
    // length of the next piece is worked out from them.
    std::vector<UInt8> aus;
    std::size_t satz = 0;
    std::size_t anfang = erstesdaten;
    for (;;) {
        std::size_t n = 0;
        if (anfang < daten.size()) {
            // For stored rows the header's byte count is the length. For run-coded rows the writer
            // puts the size before coding there, so the coded length has to come from where the
            // next listed record begins, or from the end of the file.
            if (kopf.kodierung == 0) {
                n = kopf.bytes;
            } else {
                UInt64 ende = daten.size();
                // The next entry's offset is used only if it is not below anfang; with a list out
                // of file order the subtraction would otherwise wrap to a huge length.
                if (satz + 1 < db.eintraege.size() && db.eintraege[satz + 1].offset >= anfang)
                    ende = std::min<UInt64>(db.eintraege[satz + 1].offset, daten.size());
                n = std::size_t(ende - anfang);
            }
        }
        // What the file holds of it, and never more than the file's length in all.
        const std::size_t da = anfang < daten.size() ? std::min({n, daten.size() - anfang, daten.size() - aus.size()}) : 0;
        aus.insert(aus.end(), daten.begin() + std::ptrdiff_t(std::min(anfang, daten.size())),
                   daten.begin() + std::ptrdiff_t(std::min(anfang, daten.size()) + da));
        const bool passt = da == n;
        // A piece cut off by the end of the file is kept, but nothing is joined after it.
        // Otherwise the record's own count decides: with anzahl 3, index 0 and index 1 look for a
        // successor and index 2 ends the loop.
        if (!passt || kopf.index >= kopf.anzahl - 1) break;
        // The record of the next index; each record's index is larger than
        // the one before, so no record is taken twice.
        bool gefunden = false;
        // The list need not be in index order, so every search starts at the first entry. Entries
        // with offset 0 or an offset past the file are passed over before a header is read from
        // them.
        for (std::size_t i = 0; i < db.eintraege.size(); ++i) {
            const UInt32 o = db.eintraege[i].offset;
            if (o == 0 || o >= daten.size()) continue;
            Viewerkopf k;
            if (!Viewerkopflesen(daten.subspan(o), k) || k.index != kopf.index + 1) continue;
            kopf = k;
            satz = i;
            anfang = std::size_t(o) + std::size_t(k.laenge);
            gefunden = true;
            break;
        }
        // With a part missing, the user is told and the parts joined so far are returned; the
        // caller leaves the rows without data at 0.
        if (!gefunden) {
            Str255 name(std::string_view(db.name).substr(0, 255));
            ALRTOK(kMeldungviewerteilfehlt, name, Str255(), modus);
            break;
        }
    }
    return aus;
}

}  // namespace

// Reads the first record's header, settles depth and palette, gathers the pixel bytes, unpacks
// them into a buffer of whole rows and hands these to the picture. The refusals up to the size
// test come before any field of bild is changed.
Boolean Fireviewerpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, FourCC("vIMG"), 0, false, db)) return false;
    const Palmbytes erster = pv::palm::Abeintrag(daten, db, 0);
    Viewerkopf kopf;
    if (!Viewerkopflesen(erster, kopf)) return false;
    const SInt32 tiefe = Viewertiefe(kopf.klasse, kopf.art);
    if (tiefe == 0) return false;
    if (kopf.kodierung == 2) {
        ALRTOK(kMeldungviewerkodierung, Str255(), Str255(), modus);
        return false;
    }
    if (kopf.breite <= 1 || kopf.hoehe <= 1 || kopf.kodierung > 1) return false;
    if (!pv::raster::Groesseerlaubt(kopf.breite, kopf.hoehe)) return false;
    // The grey palette has to come first: for 8 bits the palette block then overwrites all 256
    // entries, and for 1, 2 and 4 bits the greys remain. 16-bit pictures need no palette.
    if (tiefe <= 8) Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), true);
    std::size_t datenanfang = std::size_t(kopf.laenge);
    if (tiefe == 8) datenanfang += Viewerpalettelesen(erster.subspan(std::min(datenanfang, erster.size())), bild->Bildpalette);

    std::vector<UInt8> zusammen;
    Palmbytes pixel;
    if (kopf.klasse >= 3) {
        // Viewerzusammensetzen works on the whole file, so it gets the first record's offset added
        // to the start of the pixels. For classes 0 to 2 the pixels are simply the rest of the
        // first record.
        zusammen = Viewerzusammensetzen(daten, db, kopf, std::size_t(db.eintraege[0].offset) + datenanfang, modus);
        pixel = Palmbytes(zusammen.data(), zusammen.size());
    } else if (datenanfang < erster.size()) {
        pixel = erster.subspan(datenanfang);
    }

    bild->Bildbreite = kopf.breite;
    bild->Bildhoehe = kopf.hoehe;
    bild->Bildtiefe = tiefe;
    // Rows are a multiple of 2 bytes long in the file. The buffer uses the same length, so the
    // unpacked bytes can be laid down in one piece without looking at row ends.
    SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, kopf.breite);
    Teilbarmachen(zeilenlaenge, 2);
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrfireviewerlesen);
    const std::size_t gesamt = std::size_t(zeilenlaenge) * std::size_t(kopf.hoehe);
    // Zero-filled to the full picture size, so data that end early leave index 0, or black at 16
    // bits, in the remaining rows.
    std::vector<UInt8> zeilen(gesamt, 0);
    if (kopf.kodierung == 0) {
        if (!pixel.empty()) std::memcpy(zeilen.data(), pixel.data(), std::min(gesamt, pixel.size()));
    } else {
        std::size_t p = 0, z = 0;
        while (z < gesamt && p < pixel.size()) {
            const UInt8 c = pixel[p++];
            // The low seven bits plus one are the count. With the top bit set, the next byte is
            // repeated: 0x83 0x55 gives four times 0x55. Without it, that many bytes are copied:
            // 0x02 takes the next three. Both branches cut the count to the room left in zeilen.
            const std::size_t n = std::size_t(c & 0x7F) + 1;
            if (c & 0x80) {
                if (p >= pixel.size()) break;
                const UInt8 wert = pixel[p++];
                const std::size_t m = std::min(n, gesamt - z);
                std::memset(zeilen.data() + z, wert, m);
                z += m;
            } else {
                const std::size_t m = std::min({n, gesamt - z, pixel.size() - p});
                std::memcpy(zeilen.data() + z, pixel.data() + p, m);
                z += m;
                // p moves by the full count even when fewer bytes were there; it then lies past
                // the input and the loop condition ends the unpacking.
                p += n;
            }
        }
    }
    if (tiefe == 16) pv::palm::Pixel565nach555(zeilen);
    // The picture buffer is laid out from Bildbreite, Bildhoehe and Bildtiefe, so these are set
    // before. The counter is already running by now, which is why the failure path stops it.
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    pv::palm::Zeilensetzen(bild, Palmbytes(zeilen.data(), zeilen.size()), zeilenlaenge);
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    // The creator plays no part in the decoding; here it decides which format name and code the
    // picture carries.
    if (db.ersteller == FourCC("KSic"))
        pv::palm::Formatsetzen(bild, kStrtinyviewer, FourCC("KSic"));
    else
        pv::palm::Formatsetzen(bild, kStrfireviewer, FourCC("PDB "));
    return true;
}

namespace pv::palm {

std::vector<UInt8> Fireviewerkodieren(const UInt8* s, std::size_t n) {
    std::vector<UInt8> aus;
    // Length of the run starting at q, from 1 to 128. More would not fit, since the control byte
    // holds the length minus one in seven bits.
    auto lauf = [&](std::size_t q) {
        std::size_t r = 1;
        while (q + r < n && s[q + r] == s[q] && r <= 127) ++r;
        return r;
    };
    std::size_t p = 0;
    while (p < n) {
        const std::size_t r = lauf(p);
        if (r >= 2) {
            aus.push_back(UInt8((r - 1) | 0x80));
            aus.push_back(s[p]);
            p += r;
            continue;
        }
        std::size_t k = 1;
        for (;;) {
            while (p + k < n && s[p + k] != s[p + k - 1] && k <= 127) ++k;
            // The scan has also counted the first byte of a possible run, so that byte is given
            // back before the run at q is measured.
            if (k > 1) --k;
            const std::size_t q = p + k;
            const std::size_t r2 = q < n ? lauf(q) : 0;
            // A run of two is cheaper inside the literal than on its own. For a b b c d the
            // literal grows over the pair to 04 a b b c d, six bytes; split up it would be 00 a,
            // 81 b, 01 c d, seven bytes. Three or more equal bytes end the literal before them.
            k = std::min({r2 > 2 ? k : k + r2, std::size_t(128), n - p});
            if (r2 > 2 || k > 127 || p + k >= n) break;
        }
        aus.push_back(UInt8(k - 1));
        aus.insert(aus.end(), s + p, s + p + k);
        p += k;
    }
    return aus;
}

std::vector<UInt8> Tinyviewerkodieren(const UInt8* s, std::size_t n) {
    std::vector<UInt8> aus;
    std::size_t p = 0;
    while (p < n) {
        std::size_t r = 1;
        while (p + r < n && s[p + r] == s[p] && r <= 127) ++r;
        // Pairs are not coded as runs here. A literal stops after the first byte of a run, as the
        // scan compares neighbours: a b b b b becomes 01 a b, 82 b. The reader's loop unpacks this
        // and the FireViewer coding alike.
        if (r >= 3) {
            aus.push_back(UInt8((r - 1) | 0x80));
            aus.push_back(s[p]);
            p += r;
            continue;
        }
        std::size_t k = 1;
        while (p + k < n && s[p + k] != s[p + k - 1] && k <= 127) ++k;
        aus.push_back(UInt8(k - 1));
        aus.insert(aus.end(), s + p, s + p + k);
        p += k;
    }
    return aus;
}

}  // namespace pv::palm

namespace {

// Writes the header that Viewerkopflesen reads, 70 bytes for classes 3 and up and 58 below. index,
// anzahl and bytes are dropped for the short form, so callers may pass any values for them there.
void Viewerrecordkopf(std::vector<UInt8>& aus, const std::string& name, SInt32 klasse, SInt32 kodierung, UInt8 art,
                      SInt32 index, SInt32 anzahl, UInt32 bytes, SInt32 breite, SInt32 hoehe) {
    pv::palm::Namenfeld(aus, name);
    aus.push_back(UInt8(klasse * 8 + kodierung));
    aus.push_back(art);
    pv::palm::Nullen(aus, 8);
    if (klasse >= 3) {
        pv::palm::Be16(aus, UInt32(index));
        pv::palm::Be16(aus, UInt32(anzahl));
        pv::palm::Be32(aus, bytes);
        pv::palm::Nullen(aus, 16);
    } else {
        pv::palm::Nullen(aus, 12);
    }
    pv::palm::Be16(aus, UInt32(breite));
    pv::palm::Be16(aus, UInt32(hoehe));
}

}  // namespace

Boolean Fireviewerpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535) return false;
    const Parameterrec& p = pv::prefs::Settings();
    const SInt32 kodierung = p.Savefireviewermethod == 0 ? 0 : 1;
    const SInt32 farben = std::clamp<SInt32>(p.Savefireviewercolors, 0, 4);
    const bool rastern = p.Savefireviewerdither != 0;
    SInt32 w = std::max(breite, kViewermindest);
    const SInt32 h = std::max(hoehe, kViewermindest);
    static constexpr SInt16 kTiefen[] = {1, 2, 4, 8, 16};
    const SInt16 tiefe = kTiefen[farben];
    SInt32 klasse = tiefe == 16 ? 4 : tiefe == 8 ? 2 : 1;
    // Makes each row a whole number of 16-bit units: 16 pixels at 1 bit, 8 at 2 bits, 4 at 4 bits
    // and 2 at 8 bits. A 16-bit pixel is such a unit already.
    if (tiefe <= 4) Teilbarmachen(w, 16 / tiefe);
    if (tiefe == 8) Teilbarmachen(w, 2);
    if (breite < kViewermindest || hoehe < kViewermindest) pv::services::Notealrtausfuehren(kNotizviewerklein, dateiname, modus);

    const SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, w);
    std::vector<UInt8> zeilen;
    Bildpalette palette{};
    if (tiefe == 8) {
        GWorldPtr acht = nullptr;
        CTabHandle tabelle = nullptr;
        // The colours are reduced to 254 at most, since the palette block written below holds
        // entries 1 to 254.
        if (!Pixmaphandlenach8bit(bild, quelle, bild->Bildpalette, acht, palette, tabelle, rastern ? 1 : 0, 254, modus,
                                  prozent, nullptr) ||
            !acht) {
            PrvDisposeGWorld(&acht);
            PrvDisposeCTab(&tabelle);
            return false;
        }
        // The reduced picture at its own size; the rows and columns beyond
        // it are index 0, which readers show white.
        zeilen.assign(std::size_t(zeilenlaenge) * std::size_t(h), 0);
        {
            SInt32 achtbreite = 0, achthoehe = 0;
            PrvGetGWorldSize(acht, &achtbreite, &achthoehe);
            pv::bridges::GWorldLock sperre(acht);
            // One byte per pixel, so the width is also a byte count. It is held to the reduced
            // buffer's own width and row length, as that buffer may differ from the source.
            const std::size_t n = std::size_t(std::min({breite, achtbreite, PrvGetRowBytes(acht)}));
            for (SInt32 y = 0; y < std::min(hoehe, achthoehe); ++y)
                std::memcpy(zeilen.data() + std::size_t(y) * std::size_t(zeilenlaenge), Zeilenanfang(acht, y), n);
        }
        PrvDisposeGWorld(&acht);
        PrvDisposeCTab(&tabelle);
    } else {
        if (tiefe <= 4) Graustufenpalettesetzen(palette, tiefe, true);
        if (tiefe == 1) pv::palm::Schwarzweisssetzen(palette);
        GWorldPtr leinwand = pv::palm::Leinwand(quelle, breite, hoehe, w, h, tiefe, palette, false, rastern);
        if (!leinwand) {
            Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
            return false;
        }
        zeilen = pv::palm::Zeilenbytes(leinwand, h, zeilenlaenge);
        PrvDisposeGWorld(&leinwand);
        if (tiefe == 16) pv::palm::Pixel555nach565(zeilen);
    }

    // Records of at most 32,000 bytes of rows.
    const SInt32 zeilenjesatz = std::min(std::max<SInt32>(1, kViewersatzbytes / zeilenlaenge), h);
    const std::size_t satzbytes = std::size_t(zeilenjesatz) * std::size_t(zeilenlaenge);
    const std::size_t gesamt = zeilen.size();
    const SInt32 anzahl = SInt32((gesamt + satzbytes - 1) / satzbytes);
    if (anzahl > pv::palm::kMaxsaetze) return false;
    // Several records need the long header with index and count, so classes 1 and 2 become 3.
    // Viewertiefe reads the kind the same way for 1, 2, 3, so the depth survives the change; 16
    // bits is class 4 in any case.
    if (anzahl > 1) klasse = tiefe == 16 ? 4 : 3;
    std::vector<std::vector<UInt8>> saetze(static_cast<std::size_t>(anzahl));
    std::vector<UInt32> unkodiert(static_cast<std::size_t>(anzahl));
    // Each record is coded by itself, so no run reaches into the next one. The size before coding
    // is kept for the header.
    for (SInt32 j = 0; j < anzahl; ++j) {
        const std::size_t anfang = std::size_t(j) * satzbytes;
        const std::size_t n = std::min(satzbytes, gesamt - anfang);
        unkodiert[std::size_t(j)] = UInt32(n);
        saetze[std::size_t(j)] = kodierung == 0 ? std::vector<UInt8>(zeilen.begin() + std::ptrdiff_t(anfang),
                                                                     zeilen.begin() + std::ptrdiff_t(anfang + n))
                                                : pv::palm::Fireviewerkodieren(zeilen.data() + anfang, n);
    }

    const std::string name = dateiname.str();
    const UInt8 art = tiefe == 1 ? 0 : tiefe == 2 ? 1 : tiefe == 4 ? 2 : tiefe == 8 ? 131 : 4;
    const SInt32 kopflaenge = klasse >= 3 ? 70 : 58;
    std::vector<UInt8> aus;
    pv::palm::Kopfwerte k;
    k.name = name;
    k.datum = pv::palm::kDatumviewer;
    k.typ = FourCC("vIMG");
    k.ersteller = FourCC("View");
    k.anzahl = UInt16(anzahl);
    pv::palm::Kopfschreiben(aus, k);
    UInt32 offset = UInt32(pv::palm::kKopflaenge + 8 * anzahl);
    for (SInt32 j = 0; j < anzahl; ++j) {
        pv::palm::Satzeintrag(aus, offset, 0x40, UInt32(0x6F8000 + 256 * j));
        // The list is written before the records, so the offsets are added up in advance. They
        // must match the second loop byte for byte, including the palette block of 2 + 254 * 4 =
        // 1018 bytes in the first record.
        offset += UInt32(kopflaenge) + UInt32(saetze[std::size_t(j)].size());
        if (j == 0 && tiefe == 8) offset += 2 + 254 * 4;
    }
    for (SInt32 j = 0; j < anzahl; ++j) {
        Viewerrecordkopf(aus, name, klasse, kodierung, art, j, anzahl, unkodiert[std::size_t(j)], w, h);
        if (j == 0 && tiefe == 8) {
            pv::palm::Be16(aus, 254);
            for (int i = 1; i <= 254; ++i) {
                // Every entry gets index 0. Viewerpalettelesen then goes by position and puts the
                // first colour at entry 1 and the last at 254, just where palette[i] came from.
                aus.push_back(0);
                aus.push_back(UInt8(palette[i].red >> 8));
                aus.push_back(UInt8(palette[i].green >> 8));
                aus.push_back(UInt8(palette[i].blue >> 8));
            }
        }
        aus.insert(aus.end(), saetze[std::size_t(j)].begin(), saetze[std::size_t(j)].end());
    }
    return pv::palm::Palmdateischreiben(ziel, FourCC("PDB "), FourCC("PXVN"), aus, modus);
}

Boolean Tinyviewerpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    // 65520 is 4095 times 16, so making the width divisible by 16 or 4 cannot push it beyond the
    // header's 16-bit field.
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 65520 || hoehe > 65535) return false;
    const SInt16 tiefe = PrvGetPixelDepth(quelle) == 1 ? 1 : 2;
    SInt32 w = breite;
    Teilbarmachen(w, tiefe == 1 ? 16 : 4);
    Bildpalette palette{};
    Graustufenpalettesetzen(palette, tiefe, true);
    if (tiefe == 1) pv::palm::Schwarzweisssetzen(palette);
    GWorldPtr leinwand = pv::palm::Leinwand(quelle, breite, hoehe, w, hoehe, tiefe, palette, false, bild->Bildtiefe > 8);
    if (!leinwand) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, w);
    Teilbarmachen(zeilenlaenge, 2);
    const std::vector<UInt8> zeilen = pv::palm::Zeilenbytes(leinwand, hoehe, zeilenlaenge);
    PrvDisposeGWorld(&leinwand);
    const bool gepackt = pv::prefs::Settings().Savetinyviewercompression != 1;
    const std::vector<UInt8> daten = gepackt ? pv::palm::Tinyviewerkodieren(zeilen.data(), zeilen.size()) : zeilen;

    std::vector<UInt8> aus;
    pv::palm::Einsatzkopf(aus, dateiname.str(), FourCC("vIMG"), FourCC("KSic"));
    // Class 0 makes the version byte equal to the coding, 0 or 1. Kind 255 reads back as 1 bit and
    // kind 0 as 2 bits; the index, count and byte arguments are not written for this class.
    Viewerrecordkopf(aus, dateiname.str(), 0, gepackt ? 1 : 0, tiefe == 1 ? 255 : 0, 0, 1, 0, w, hoehe);
    aus.insert(aus.end(), daten.begin(), daten.end());
    return pv::palm::Palmdateischreiben(ziel, FourCC("KSic"), FourCC("PXVN"), aus, modus);
}
