// PGPF photo databases: a Palm resource database (type and creator 'IMVS')
// whose pictures are described by typed resources: 'iINF' (size, depth,
// tile size and coding, frame and palette ids), 'iPLT' (palette), 'iFRI'
// (the tiles' base id) and 'iTIL' (one square tile each, stored or packed),
// with a date ('iDAT') and a text ('tSTR'). Files written here hold a 44 x 44
// thumbnail (id 1000) and the picture (id 1100); readers show the pictures
// above id 1099.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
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
#include "foundation/Palettes.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using Palmbytes = pv::palm::Bytes;

constexpr SInt16 kStrpgpf = 800;
constexpr SInt16 kMeldungpgpfvielefarben = 162;
constexpr SInt16 kPgpfdaumenid = 1000, kPgpfbildid = 1100, kPgpftextid = 1000;
constexpr SInt32 kPgpfdaumen = 44, kPgpfkachel = 64;
// Tiles larger than this are refused: no real file comes near it.
constexpr SInt32 kPgpfmaxkachel = 2048;

// The last resource of the type and id (the list's later entries count).
SInt32 Pgpfsuchen(const pv::palm::Datenbank& db, OSType typ, SInt16 id) {
    SInt32 gefunden = -1;
    for (std::size_t i = 0; i < db.eintraege.size(); ++i)
        if (db.eintraege[i].typ == typ && db.eintraege[i].resid == id) gefunden = SInt32(i);
    return gefunden;
}

// The resource's bytes from its offset to the end of the data, when the
// offset lies from 1 to the data's length - 1.
Palmbytes Pgpfab(Palmbytes daten, const pv::palm::Datenbank& db, SInt32 i) {
    if (i < 0) return {};
    const UInt32 o = db.eintraege[std::size_t(i)].offset;
    if (o < 1 || o >= daten.size()) return {};
    return daten.subspan(o);
}

// Unpacks one tile: units of `einheit` bytes, a unit equal to the one before
// followed by a count byte of further copies. Returns the bytes of the tile
// it filled.
std::size_t Pgpfentpacken(Palmbytes ein, std::vector<UInt8>& kachel, std::size_t einheit) {
    std::size_t p = 0, z = 0;
    UInt8 vorher[2] = {0, 0};
    bool merker = false;
    while (z + einheit <= kachel.size() && p + einheit <= ein.size()) {
        const UInt8* u = ein.data() + p;
        p += einheit;
        std::memcpy(kachel.data() + z, u, einheit);
        z += einheit;
        if (merker && std::memcmp(u, vorher, einheit) == 0) {
            // The input ended where a count was due; the two equal units already written stay and
            // count as filled.
            if (p >= ein.size()) break;
            const UInt8 n = ein[p++];
            for (UInt8 i = 0; i < n && z + einheit <= kachel.size(); ++i, z += einheit)
                std::memcpy(kachel.data() + z, vorher, einheit);
            // After a count the next unit starts afresh and is not compared with the old one, even
            // if it is equal. Pgpfkachelpacken relies on this for runs longer than one count can
            // hold.
            merker = false;
        } else {
            std::memcpy(vorher, u, einheit);
            merker = true;
        }
    }
    return z;
}

}  // namespace

Boolean Pgpfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite) {
    (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!pv::palm::Datenbanklesen(daten, FourCC("IMVS"), FourCC("IMVS"), true, db)) return false;
    std::vector<SInt32> bilder;
    // The choice is limited to 127 pictures. Thumbnails have ids below 1100 and so are not
    // offered.
    for (std::size_t i = 0; i < db.eintraege.size() && bilder.size() < 127; ++i)
        if (db.eintraege[i].typ == FourCC("iINF") && db.eintraege[i].resid > 1099) bilder.push_back(SInt32(i));
    if (bilder.empty()) return false;
    const SInt32 anzahl = SInt32(bilder.size());
    const SInt32 index = anzahl >= 2 ? pv::palm::Bildwaehlen(bild, anzahl, modus, seite) : 0;

    pv::bytes::ByteReader info(Pgpfab(daten, db, bilder[std::size_t(index)]));
    // The nine 16-bit fields stand in the order in which Pgpfbildressourcenanlegen writes them.
    // They are signed, so a stored size above 32767 turns negative and is refused by the test
    // below.
    const SInt32 breite = info.s16be(), hoehe = info.s16be();
    info.skip(2);
    const SInt32 tiefe = info.s16be();
    info.skip(2);
    const SInt32 kachel = info.s16be(), kodierung = info.s16be(), rahmenid = info.s16be(), paletteid = info.s16be();
    if (!info.ok() || breite <= 1 || hoehe <= 1 || (tiefe != 8 && tiefe != 16)) return false;
    // The limit keeps the tile buffer to at most 2048 * 2048 * 2 bytes, 8 MB, and being at least 1
    // keeps the divisions by kachel valid.
    if (kachel < 1 || kachel > kPgpfmaxkachel || !pv::raster::Groesseerlaubt(breite, hoehe)) return false;

    Clutindexsetzen(kClutPalm, bild->Bildpalette);
    // Palette id 0 means the Palm colours set just above stay in force. Otherwise they are cleared
    // first, so that a short palette leaves no Palm colours behind its own.
    if (paletteid != 0) {
        Paletteloeschen(bild->Bildpalette);
        pv::bytes::ByteReader r(Pgpfab(daten, db, Pgpfsuchen(db, FourCC("iPLT"), SInt16(paletteid))));
        const SInt32 farben = std::min<SInt32>(r.u16be(), 256);
        for (SInt32 i = 0; i < farben && r.has(4); ++i) {
            // Each entry is four bytes, and the first is not a colour component; the writer puts 0
            // there.
            r.skip(1);
            const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
            Rgb8bitsetzen(bild->Bildpalette[i], rot, gruen, blau);
        }
    }
    pv::bytes::ByteReader rahmen(Pgpfab(daten, db, Pgpfsuchen(db, FourCC("iFRI"), SInt16(rahmenid))));
    // The count is only required to be at least 1. How many tiles are read follows from the
    // picture's size and the tile size, as the writer stores 1 here whatever the number of tiles.
    const SInt32 kacheln = rahmen.u16be();
    rahmen.skip(4);
    const SInt16 basis = rahmen.s16be();
    if (!rahmen.ok() || kacheln < 1) return false;

    // The tiles by id (the last of an id counts).
    std::vector<SInt32> kachelsatz(65536, -1);
    for (std::size_t i = 0; i < db.eintraege.size(); ++i)
        if (db.eintraege[i].typ == FourCC("iTIL")) kachelsatz[UInt16(db.eintraege[i].resid)] = SInt32(i);

    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    const std::size_t einheit = std::size_t(tiefe / 8);
    // Rounded up, so a part tile at the right or bottom counts: 100 pixels in tiles of 64 need
    // (100 + 63) / 64 = 2.
    const SInt32 quer = (breite + kachel - 1) / kachel, hoch = (hoehe + kachel - 1) / kachel;
    const std::size_t kachelzeile = std::size_t(kachel) * einheit;
    std::vector<UInt8> puffer_(kachelzeile * std::size_t(kachel));
    const SInt32 bildzeile = std::min<SInt32>(breite * SInt32(einheit), PrvGetRowBytes(bild->Bildgworld));
    bool stopp = false, kurz = false;
    for (SInt32 k = 0; k < quer * hoch && !stopp; ++k) {
        // Cleared for each tile, so one with too little data shows zeros and not the pixels of the
        // tile before.
        std::fill(puffer_.begin(), puffer_.end(), 0);
        const SInt32 kachelreihe = k / quer, kachelspalte = k % quer;
        const SInt32 x = kachelspalte * kachel * SInt32(einheit);
        // x and n are bytes, not pixels. In an 8-bit picture of 100 x 80 with tiles of 64, tile 3
        // is at row 1, column 1: x is 64 and n is 36. The bytes it needs are then (16 - 1) * 64 +
        // 36 = 996 out of 4096.
        const std::size_t n = x < bildzeile ? std::min<std::size_t>(kachelzeile, std::size_t(bildzeile - x)) : 0;
        // The bytes of the tile that lie in the picture: its rows above the
        // bottom edge, the last of them up to the right edge.
        const std::size_t noetig =
            std::size_t(std::min(kachel, hoehe - kachelreihe * kachel) - 1) * kachelzeile + n;
        // The id is taken modulo 65536 to match the table's indexing. A tile that is absent has -1
        // there, gives an empty span and fails the length read below.
        const SInt32 satz = kachelsatz[UInt16(basis + k)];
        pv::bytes::ByteReader r(Pgpfab(daten, db, satz));
        const std::size_t s = r.u16be();
        if (!r.ok()) {
            kurz = true;  // the tile is missing
            continue;
        }
        if (s > r.remaining()) kurz = true;  // its data run past the file's end
        const auto ein = r.view(std::min(s, r.remaining()));
        std::size_t gefuellt = 0;
        // Coding 255 is a plain copy, and any other value is unpacked as unit runs. An empty tile
        // leaves gefuellt at 0 and the buffer cleared.
        if (kodierung == 255 && !ein.empty()) {
            gefuellt = std::min(ein.size(), puffer_.size());
            std::memcpy(puffer_.data(), ein.data(), gefuellt);
        } else if (kodierung != 255 && !ein.empty()) {
            gefuellt = Pgpfentpacken(ein, puffer_, einheit);
        }
        // Measured against the part inside the picture, so an edge tile that leaves out its
        // padding does not count as incomplete.
        if (gefuellt < noetig) kurz = true;
        if (tiefe == 16) pv::palm::Pixel565nach555(puffer_);
        if (x >= bildzeile) continue;
        for (SInt32 m = 0; m < kachel; ++m) {
            const SInt32 y = kachelreihe * kachel + m;
            if (y >= hoehe) break;
            std::memcpy(Zeilenanfang(bild->Bildgworld, y) + x, puffer_.data() + std::size_t(m) * kachelzeile, n);
        }
        // Progress is reported once per row of tiles, after its last column. A stop asked for
        // there ends the loop before the next row.
        if (kachelspalte == quer - 1) stopp = pv::raster::Zeilefertig(prozent, kachelreihe, hoch);
    }
    bool abgebrochen = false;
    // Runs after a stop too, and its result decides whether the picture is kept. Missing data
    // alone do not make the read fail: they are reported and the picture stands.
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    pv::raster::Vollstaendigkeitmelden(kurz, modus);
    pv::palm::Formatsetzen(bild, kStrpgpf, FourCC("IMVS"));

    const Palmbytes text = Pgpfab(daten, db, Pgpfsuchen(db, FourCC("tSTR"), kPgpftextid));
    std::size_t ende = 0;
    while (ende < text.size() && text[ende] != 0) ++ende;
    if (ende > 0) {
        const std::string utf8 = pv::palm::AlsUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), ende));
        // The old comment is released and the field set to null first, so the file's text replaces
        // it and is not added to its end.
        if (bild->Kommentarhdl) DisposeHandle(bild->Kommentarhdl);
        bild->Kommentarhdl = nullptr;
        Kommentarergaenzen(utf8.data(), SInt32(utf8.size()), false, bild->Kommentarhdl, false);
    }
    return true;
}

namespace pv::palm {

// Packs n / einheit whole units in the form Pgpfentpacken reads. The first two bytes are kept free
// for the length, which is known only at the end and does not count itself.
std::vector<UInt8> Pgpfkachelpacken(const UInt8* s, std::size_t n, int einheit) {
    const std::size_t e = std::size_t(einheit);
    const std::size_t m = n / e;
    std::vector<UInt8> aus(2, 0);
    aus.reserve(n + 1024);
    auto gleich = [&](std::size_t i, const UInt8* v) { return std::memcmp(s + i * e, v, e) == 0; };
    auto schreiben = [&](std::size_t i) { aus.insert(aus.end(), s + i * e, s + (i + 1) * e); };
    const UInt8* vorher = nullptr;
    std::size_t i = 0;
    while (i < m) {
        if (vorher && gleich(i, vorher)) {
            schreiben(i++);
            UInt8 wiederholt = 0;
            while (i < m && gleich(i, vorher) && wiederholt < 255) ++wiederholt, ++i;
            aus.push_back(wiederholt);
            // The unit after a count must go out as a plain one, even when it equals the run just
            // ended, because the unpacker does not compare it.
            if (i < m) {
                vorher = s + i * e;
                schreiben(i++);
            }
        } else {
            vorher = s + i * e;
            schreiben(i++);
        }
    }
    // Pairs cost the most, as each needs a count of 0. A 16-bit tile of 64 x 64 grows from 8192 to
    // at most 10240 bytes, well inside the 16-bit length.
    const std::size_t laenge = aus.size() - 2;
    aus[0] = UInt8(laenge >> 8);
    aus[1] = UInt8(laenge);
    return aus;
}

}  // namespace pv::palm

namespace {

// The order of these in the table is their order in the file: both the list and the data are
// written by walking it once.
struct Pgpfresource {
    OSType typ;
    SInt16 id;
    std::vector<UInt8> bytes;
};

std::vector<UInt8> Pgpfwerte(std::initializer_list<SInt32> werte) {
    std::vector<UInt8> aus;
    for (SInt32 w : werte) pv::palm::Be16(aus, UInt32(w));
    return aus;
}

// The resources of one picture: 'iINF', 'iPLT' (8 bits with colours),
// 'iFRI' and its tiles.
void Pgpfbildressourcenanlegen(GWorldPtr gw, std::vector<Pgpfresource>& tabelle, SInt16 id, SInt32 kachel,
                               const RGBColor* palette, SInt32 farben) {
    // Size and depth are taken from the buffer itself, so the caller draws it at its final size
    // and depth first.
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    const bool gespeichert = pv::prefs::Settings().Savesonycliemethod == 1;
    // A caller passing 0 colours gets no 'iPLT' and palette id 0, which makes the reader fall back
    // on the Palm colours. The thumbnail is written this way.
    const bool mitpalette = tiefe == 8 && farben >= 1;
    tabelle.push_back({FourCC("iINF"), id,
                       Pgpfwerte({breite, hoehe, 0, tiefe, 0, kachel, gespeichert ? 255 : 1, id, mitpalette ? id : 0})});
    if (mitpalette) {
        std::vector<UInt8> plt;
        pv::palm::Be16(plt, UInt32(farben));
        for (SInt32 i = 0; i < farben; ++i) {
            plt.push_back(0);
            // The cast keeps the low byte, so the palette must arrive with 8-bit components;
            // Pgpfschreiben shifts them down before the call.
            plt.push_back(UInt8(palette[i].red));
            plt.push_back(UInt8(palette[i].green));
            plt.push_back(UInt8(palette[i].blue));
        }
        tabelle.push_back({FourCC("iPLT"), id, std::move(plt)});
    }
    // The last value is the id of the first tile; tile k gets id + k, counted along the rows from
    // the top left.
    tabelle.push_back({FourCC("iFRI"), id, Pgpfwerte({1, 0, 0, id})});
    const std::size_t einheit = std::size_t(tiefe / 8);
    const SInt32 quer = (breite + kachel - 1) / kachel, hoch = (hoehe + kachel - 1) / kachel;
    const std::size_t kachelzeile = std::size_t(kachel) * einheit;
    std::vector<UInt8> puffer(kachelzeile * std::size_t(kachel));
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 k = 0; k < quer * hoch; ++k) {
        std::fill(puffer.begin(), puffer.end(), 0);
        const SInt32 x0 = (k % quer) * kachel, y0 = (k / quer) * kachel;
        // Tiles at the right edge copy only the columns there are, and the row loop stops at the
        // bottom edge. The rest stays 0, yet every tile is written at full size.
        const std::size_t n = std::size_t(std::min(kachel, breite - x0)) * einheit;
        for (SInt32 m = 0; m < kachel && y0 + m < hoehe; ++m)
            std::memcpy(puffer.data() + std::size_t(m) * kachelzeile, Zeilenanfang(gw, y0 + m) + std::size_t(x0) * einheit, n);
        if (tiefe == 16) pv::palm::Pixel555nach565(puffer);
        std::vector<UInt8> til;
        if (gespeichert) {
            pv::palm::Be16(til, UInt32(puffer.size()));
            til.insert(til.end(), puffer.begin(), puffer.end());
        } else {
            til = pv::palm::Pgpfkachelpacken(puffer.data(), puffer.size(), int(einheit));
        }
        tabelle.push_back({FourCC("iTIL"), SInt16(id + k), std::move(til)});
    }
}

// The colours of an indexed source (the palette entries its pixels use),
// black and white added; false when there are 225 or more.
bool Pgpffarben(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const RGBColor* quellpalette, RGBColor* farben,
                SInt32& anzahl) {
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    std::array<bool, 256> benutzt{};
    {
        pv::bridges::GWorldLock sperre(quelle);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* z = Zeilenanfang(quelle, y);
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt32 bit = x * tiefe;
                // Picks the pixel out of its byte, leftmost pixel in the highest bits. At 4 bits,
                // pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, mask 15, so the low half.
                // The depth must be 8 or less.
                benutzt[(z[bit >> 3] >> (8 - tiefe - (bit & 7))) & ((1 << tiefe) - 1)] = true;
            }
        }
    }
    anzahl = 0;
    auto hinzu = [&](const RGBColor& c) {
        // Both bytes of a component are made equal, 0x12FF becoming 0x1212, so colours that differ
        // only below 8 bits count as one.
        const RGBColor acht{UInt16((c.red >> 8) * 257), UInt16((c.green >> 8) * 257), UInt16((c.blue >> 8) * 257)};
        for (SInt32 i = 0; i < anzahl && i < 256; ++i)
            if (Rgbrgb8bitvergleich(farben[i], acht)) return;
        if (anzahl < 256) farben[anzahl] = acht;
        // Counted even when there is no room left to store the colour. The total is then far over
        // the limit, so the result is false whatever is repeated after that.
        ++anzahl;
    };
    for (int i = 0; i < 256; ++i)
        if (benutzt[std::size_t(i)]) hinzu(quellpalette[i]);
    // Black and white go in last and add nothing if the picture has them. 223 other colours plus
    // these two make 225, which is already too many.
    hinzu(RGBColor{0, 0, 0});
    hinzu(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    return anzahl < 225;
}

bool Pgpfschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                   const Str255& dateiname, SInt32 modus) {
    std::vector<Pgpfresource> tabelle;
    Bildpalette palm{};
    Clutindexsetzen(kClutPalm, palm);
    // If no buffer can be had for the thumbnail, the file is written without one. Its tile size
    // equals its side, so it is a single tile with id 1000.
    if (GWorldPtr daumen = pv::palm::Leinwand(quelle, breite, hoehe, kPgpfdaumen, kPgpfdaumen, 8, palm, true, true)) {
        Pgpfbildressourcenanlegen(daumen, tabelle, kPgpfdaumenid, kPgpfdaumen, palm, 0);
        PrvDisposeGWorld(&daumen);
    }
    SInt16 tiefe = 16;
    Bildpalette farben{};
    SInt32 anzahl = 0;
    // Sources of up to 8 bits keep their colours exactly if there are few enough. Otherwise the
    // user is told and the picture is stored at 16 bits like a deeper source.
    if (PrvGetPixelDepth(quelle) <= 8) {
        if (Pgpffarben(quelle, breite, hoehe, bild->Bildpalette, farben, anzahl))
            tiefe = 8;
        else
            ALRTOK(kMeldungpgpfvielefarben, Str255(ziel.name), Str255(), modus);
    }
    const SInt32 groesse = pv::prefs::Settings().Openpgpfresize;
    // Setting 1 gives 320 x 320, setting 2 gives 320 x 480, and any other value leaves the
    // picture's own size.
    const SInt32 w = groesse == 1 || groesse == 2 ? 320 : breite;
    const SInt32 h = groesse == 1 ? 320 : groesse == 2 ? 480 : hoehe;
    const SInt32 quer = (w + kPgpfkachel - 1) / kPgpfkachel, hoch = (h + kPgpfkachel - 1) / kPgpfkachel;
    // Every tile needs a resource of its own and an id above the picture's.
    if (SInt64(quer) * hoch + 8 > pv::palm::kMaxresourcen || w > 32000 || h > 32000) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    GWorldPtr voll = pv::palm::Leinwand(quelle, breite, hoehe, w, h, tiefe, farben, true, true);
    if (!voll) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    // The palette resource holds the 8-bit components.
    for (SInt32 i = 0; i < anzahl && i < 256; ++i) {
        farben[i].red >>= 8;
        farben[i].green >>= 8;
        farben[i].blue >>= 8;
    }
    Pgpfbildressourcenanlegen(voll, tabelle, kPgpfbildid, kPgpfkachel, farben, tiefe == 8 ? anzahl : 0);
    PrvDisposeGWorld(&voll);

    Str255 datum;
    Prvgetuniversaldatestring(datum);
    std::vector<UInt8> dat(datum.view().begin(), datum.view().end());
    // The date resource has a fixed 20 bytes, filled up with zeros or cut off.
    dat.resize(20, 0);
    tabelle.push_back({FourCC("iDAT"), 1000, std::move(dat)});
    if (bild->Kommentarhdl && GetHandleSize(bild->Kommentarhdl) > 0) {
        std::vector<UInt8> text(reinterpret_cast<const UInt8*>(*bild->Kommentarhdl),
                                reinterpret_cast<const UInt8*>(*bild->Kommentarhdl) + GetHandleSize(bild->Kommentarhdl));
        // The closing zero is what the reader searches for, as the list gives no length for the
        // text.
        text.push_back(0);
        tabelle.push_back({FourCC("tSTR"), kPgpftextid, std::move(text)});
    }

    std::vector<UInt8> aus;
    pv::palm::Kopfwerte k;
    k.name = pv::palm::Ohneendung(dateiname);
    // Attribute bit 1 marks a Palm database as holding resources, so its list entries have the
    // type, id and offset form.
    k.attribute = 1;
    k.version = 512;
    k.datum = pv::palm::Jetzt();
    k.typ = FourCC("IMVS");
    k.ersteller = FourCC("IMVS");
    k.anzahl = UInt16(tabelle.size());
    pv::palm::Kopfschreiben(aus, k);
    // A list entry is 4 + 2 + 4 = 10 bytes, and the data follow the list directly. Each offset is
    // the sum of the sizes before it: after the 18 bytes of an 'iINF' the next resource lies 18
    // further on.
    UInt32 offset = UInt32(pv::palm::kKopflaenge + 10 * tabelle.size());
    for (const Pgpfresource& r : tabelle) {
        pv::palm::Be32(aus, r.typ);
        pv::palm::Be16(aus, UInt16(r.id));
        pv::palm::Be32(aus, offset);
        offset += UInt32(r.bytes.size());
    }
    for (const Pgpfresource& r : tabelle) aus.insert(aus.end(), r.bytes.begin(), r.bytes.end());
    return pv::palm::Palmdateischreiben(ziel, FourCC("IMVS"), pv::palm::Fotoersteller(), aus, modus);
}

}  // namespace

Boolean Pgpfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                      const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    // Tiles, resources and the finished file are all built in memory; running out in any of these
    // vectors ends here with a message, before the file is written.
    try {
        return Pgpfschreiben(bild, quelle, breite, hoehe, ziel, dateiname, modus);
    } catch (const std::bad_alloc&) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
}
