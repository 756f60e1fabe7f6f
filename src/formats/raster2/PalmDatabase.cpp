// The Palm database container: header walk, bounded record access, the
// header the writers write and the colours the Palm kinds share.
#include "formats/raster2/PalmDatabase.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "codecs/TealPaint.h"
#include "formats/raster1/RasterFrame.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "platform/bytes/ByteReader.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace pv::palm {

UInt32 Jetzt() {
    // 66 years with 17 leap days are 24,107 days, and times 86,400 seconds that gives
    // 2,082,844,800. The sum is formed in 64 bits and then cut to the header's unsigned 32-bit
    // date.
    constexpr SInt64 kVon1904bis1970 = 2082844800;
    return UInt32(SInt64(std::time(nullptr)) + kVon1904bis1970);
}

// Fields are read in file order: 32 + 2 + 2 + 24 + 4 + 4 + 8 + 2 = 78 bytes, so each skip has to
// keep its length or the later fields shift. The reader is checked once after the last field,
// before the name is used. The name may fill all 32 bytes without a zero, hence the bound in the
// loop.
bool Kopflesen(Bytes daten, Datenbank& db) {
    pv::bytes::ByteReader r(daten.data(), daten.size());
    const auto name = r.view(kNamenlaenge);
    db.attribute = r.u16be();
    db.version = r.u16be();
    r.skip(24);  // dates, modification number, info blocks
    db.typ = r.fourcc();
    db.ersteller = r.fourcc();
    r.skip(8);  // unique id seed, next record list
    db.anzahl = r.s16be();
    if (!r.ok()) return false;
    std::size_t n = 0;
    while (n < name.size() && name[n] != 0) ++n;
    db.name.assign(reinterpret_cast<const char*>(name.data()), n);
    return true;
}

bool Datenbanklesen(Bytes daten, OSType typ, OSType ersteller, bool resourcen, Datenbank& db) {
    db = Datenbank{};
    if (!Kopflesen(daten, db)) return false;
    if ((typ != 0 && db.typ != typ) || (ersteller != 0 && db.ersteller != ersteller)) return false;
    // The count is signed, so a stored 0xFFFF arrives as -1 and is refused here along with 0. The
    // check has to precede the resize, which it keeps to 4,096 entries at most.
    if (db.anzahl < 1 || db.anzahl > (resourcen ? kMaxresourcen : kMaxsaetze)) return false;
    pv::bytes::ByteReader r(daten.data(), daten.size());
    r.seek(kKopflaenge);
    db.eintraege.resize(std::size_t(db.anzahl));
    for (Eintrag& e : db.eintraege) {
        if (resourcen) {
            e.typ = r.fourcc();
            e.resid = r.s16be();
            e.offset = r.u32be();
        } else {
            e.offset = r.u32be();
            e.attribute = r.u8();
            e.id = r.u24be();
        }
    }
    // A list cut short leaves no half-read entries behind, though the header fields stay filled
    // in.
    if (!r.ok()) {
        db.eintraege.clear();
        return false;
    }
    return true;
}

// The result is a view into `daten`, valid only as long as those bytes are. Offsets 86 and 200 in
// 150 bytes of data give entry 0 the 64 bytes from 86 up to 150; two equal offsets make the first
// entry empty.
Bytes Satzdaten(Bytes daten, const Datenbank& db, std::size_t i) {
    if (i >= db.eintraege.size()) return {};
    const UInt64 anfang = db.eintraege[i].offset;
    if (anfang >= daten.size()) return {};
    UInt64 ende = daten.size();
    if (i + 1 < db.eintraege.size()) {
        const UInt64 naechster = db.eintraege[i + 1].offset;
        if (naechster >= anfang) ende = std::min<UInt64>(naechster, daten.size());
    }
    return daten.subspan(std::size_t(anfang), std::size_t(ende - anfang));
}

// Later offsets are ignored, so the view can run on into the following records; the caller has to
// find the end of its picture itself.
Bytes Abeintrag(Bytes daten, const Datenbank& db, std::size_t i) {
    if (i >= db.eintraege.size() || db.eintraege[i].offset >= daten.size()) return {};
    return daten.subspan(db.eintraege[i].offset);
}

SInt32 Bildwaehlen(Bildrec* bild, SInt32 anzahl, SInt32 modus, Seitenanforderung* seite) {
    // Below two pictures nothing is asked. Otherwise the answer is clamped: 7 with three pictures
    // becomes index 2.
    const SInt32 index = anzahl < 2 ? 0 : std::clamp(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
    bild->Seitenanzahl = anzahl;
    bild->Seitenindex = index;
    return index;
}

void Be16(std::vector<UInt8>& aus, UInt32 wert) {
    aus.push_back(UInt8(wert >> 8));
    aus.push_back(UInt8(wert));
}

void Be32(std::vector<UInt8>& aus, UInt32 wert) {
    Be16(aus, wert >> 16);
    // Be16 drops everything above bit 15, so the low half needs no mask: 0x06D144AE is appended as
    // 06 D1 44 AE.
    Be16(aus, wert);
}

void Nullen(std::vector<UInt8>& aus, std::size_t n) { aus.insert(aus.end(), n, 0); }

void Namenfeld(std::vector<UInt8>& aus, std::string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), kNamenlaenge);
    aus.insert(aus.end(), name.begin(), name.begin() + std::ptrdiff_t(n));
    Nullen(aus, kNamenlaenge - n);
}

std::string Ohneendung(const Str255& name) {
    const std::string_view v = name.view();
    // The last dot counts, so "a.b.pdb" gives "a.b". A name whose only dot comes first, such as
    // ".pdb", is kept whole instead of becoming empty.
    const std::size_t punkt = v.find_last_of('.');
    return std::string(punkt == std::string_view::npos || punkt == 0 ? v : v.substr(0, punkt));
}

// Keeps to the field order Kopflesen expects: 32 + 2 + 2 + 4 + 4 + 16 + 4 + 4 + 8 + 2 bytes make
// 78. The caller appends the list next, with as many entries as `k.anzahl` states.
void Kopfschreiben(std::vector<UInt8>& aus, const Kopfwerte& k) {
    Namenfeld(aus, k.name);
    Be16(aus, k.attribute);
    Be16(aus, k.version);
    Be32(aus, k.datum);
    Be32(aus, k.datum);
    Nullen(aus, 16);  // backup date, modification number, info blocks
    Be32(aus, k.typ);
    Be32(aus, k.ersteller);
    Nullen(aus, 8);
    Be16(aus, k.anzahl);
}

void Einsatzkopf(std::vector<UInt8>& aus, const std::string& name, OSType typ, OSType ersteller) {
    Kopfwerte k;
    k.name = name;
    k.datum = kDatumviewer;
    k.typ = typ;
    k.ersteller = ersteller;
    k.anzahl = 1;
    Kopfschreiben(aus, k);
    // 78 header bytes and one 8-byte entry end at 86, so the record's bytes must be appended
    // straight after this call.
    Satzeintrag(aus, 86, 0x40, 0x6F8000);
}

void Satzeintrag(std::vector<UInt8>& aus, UInt32 offset, UInt8 attribute, UInt32 id) {
    Be32(aus, offset);
    aus.push_back(attribute);
    // Only the low 24 bits of the id are stored.
    aus.push_back(UInt8(id >> 16));
    aus.push_back(UInt8(id >> 8));
    aus.push_back(UInt8(id));
}

bool Palmdateischreiben(const FSSpec& ziel, OSType typ, OSType ersteller, const std::vector<UInt8>& bytes,
                        SInt32 modus) {
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, ersteller, typ, datei, false, modus)) return false;
    // With no bytes the write is skipped and counts as done. Dateiabschliessen runs after a failed
    // write too, and its answer is the result.
    const bool ok = bytes.empty() || Blockschreiben(datei, SInt32(bytes.size()), bytes.data(), modus);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

OSType Fotoersteller() {
    return pv::prefs::Settings().Savepalmusepalmcreator != 0 ? FourCC("Gld1") : FourCC("PXVN");
}

void Systemfarbensetzen(RGBColor* palette) {
    UInt32 tabelle[256] = {};
    PalmBuildSystemPalette(tabelle);
    // Table entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The palette
    // must have room for 256 entries.
    for (int i = 0; i < 256; ++i)
        Rgb8bitsetzen(palette[i], UInt8(tabelle[i] >> 16), UInt8(tabelle[i] >> 8), UInt8(tabelle[i]));
}

void Schwarzweisssetzen(RGBColor* palette) {
    Rgb8bitsetzen(palette[0], 255, 255, 255);
    Rgb8bitsetzen(palette[1], 0, 0, 0);
}

GWorldPtr Leinwand(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 w, SInt32 h, SInt16 tiefe,
                   const RGBColor* palette, bool einpassen, bool rastern) {
    // Rect sides are shorts, so the canvas is limited to 32,000 pixels a side.
    if (!quelle || breite < 1 || hoehe < 1 || w < 1 || h < 1 || w > 32000 || h > 32000) return nullptr;
    CTabHandle tabelle = nullptr;
    if (tiefe <= 8 && PrvNewCTab(palette, &tabelle, tiefe) != 0) return nullptr;
    GWorldPtr gw = nullptr;
    const SInt32 err = PrvNewGWorld(&gw, w, h, tiefe, tabelle);
    // The colour table is given back before the result is looked at, so the failure path has only
    // the GWorld to dispose of.
    PrvDisposeCTab(&tabelle);
    if (err != 0 || !gw) {
        PrvDisposeGWorld(&gw);
        return nullptr;
    }
    // This lock stays in place for the caller, who has to dispose of the buffer; the source's lock
    // ends with the function.
    PrvLockGWorld(gw);
    pv::bridges::GWorldLock sperre(quelle);
    Rect quellbounds{}, zielbounds{};
    PrvGetGWorldBounds(quelle, &quellbounds);
    PrvGetGWorldBounds(gw, &zielbounds);
    Rect quellrect{};
    SetRect(&quellrect, quellbounds.left, quellbounds.top, short(quellbounds.left + breite),
            short(quellbounds.top + hoehe));
    Rect bildrect{};
    SetRect(&bildrect, 0, 0, short(std::min<SInt32>(breite, 32000)), short(std::min<SInt32>(hoehe, 32000)));
    if (einpassen) {
        Rect rahmen{};
        SetRect(&rahmen, 0, 0, short(w), short(h));
        AinBZentrierenMitScale(bildrect, rahmen);
    }
    OffsetRect(&bildrect, zielbounds.left, zielbounds.top);
    // The drawing target is saved here and restored after the copy, because the lines between
    // switch it. White goes on first, since a picture smaller than the canvas leaves part of it
    // uncovered.
    GWorldRetten();
    PrvSetGWorld(gw);
    PrvEraseWhiteGWorld(gw);
    Prvcopybitsgworldtogworld(quelle, gw, quellrect, bildrect, SInt16(rastern ? srcCopy | ditherCopy : srcCopy),
                              nullptr);
    GWorldRestaurieren();
    return gw;
}

std::vector<UInt8> Zeilenbytes(GWorldPtr gw, SInt32 hoehe, SInt32 zeilenlaenge) {
    std::vector<UInt8> aus(std::size_t(std::max(hoehe, 0)) * std::size_t(std::max(zeilenlaenge, 0)), 0);
    const std::size_t n = std::size_t(std::min(zeilenlaenge, PrvGetRowBytes(gw)));
    for (SInt32 y = 0; y < hoehe && n > 0; ++y)
        std::memcpy(aus.data() + std::size_t(y) * std::size_t(zeilenlaenge), Zeilenanfang(gw, y), n);
    return aus;
}

void Zeilensetzen(Bildrec* bild, Bytes daten, SInt32 zeilenlaenge) {
    GWorldPtr gw = bild->Bildgworld;
    const std::size_t n = std::size_t(std::min(zeilenlaenge, PrvGetRowBytes(gw)));
    for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
        const std::size_t anfang = std::size_t(y) * std::size_t(zeilenlaenge);
        if (anfang >= daten.size()) break;
        // The last row present may be partial: with rows of 160 bytes and 200 bytes of data, row 0
        // gets 160 bytes, row 1 gets 40 and the loop ends at row 2.
        std::memcpy(Zeilenanfang(gw, y), daten.data() + anfang, std::min(n, daten.size() - anfang));
    }
}

void Pixel565nach555(std::span<UInt8> bytes) {
    // Works in place, high byte first, and leaves an odd last byte alone. Pure green 0x07E0
    // becomes 0x03E0.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const UInt16 v = Aus565(UInt16(bytes[i] << 8 | bytes[i + 1]));
        bytes[i] = UInt8(v >> 8);
        bytes[i + 1] = UInt8(v);
    }
}

void Pixel555nach565(std::span<UInt8> bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The dropped green bit does not come back: 0x03E0 becomes 0x07C0, not 0x07E0.
        const UInt16 v = Nach565(UInt16(bytes[i] << 8 | bytes[i + 1]));
        bytes[i] = UInt8(v >> 8);
        bytes[i + 1] = UInt8(v);
    }
}

void Formatsetzen(Bildrec* bild, SInt16 name, OSType code) {
    Stringholen(name, bild->Formatname);
    bild->Formatcode = code;
}

namespace {
bool Gueltigesutf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 c = UInt8(s[i]);
        // The lead byte gives the length of the sequence; a stray continuation byte gives 0 and
        // fails the text. The Latin-1 byte 0xE4 looks like the start of three bytes and fails
        // unless two bytes of the form 10xxxxxx follow.
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || n > s.size() - i) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((UInt8(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

std::string AlsUtf8(std::string_view text) {
    if (Gueltigesutf8(text)) return std::string(text);
    std::string aus;
    for (char ch : text) {
        const UInt8 c = UInt8(ch);
        if (c < 0x80) {
            aus.push_back(ch);
        } else {
            // Latin-1 codes equal their Unicode values, so two bytes are enough: 0xE4 becomes 0xC3
            // 0xA4.
            aus.push_back(char(0xC0 | (c >> 6)));
            aus.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return aus;
}

std::string AlsLatin1(std::string_view utf8) {
    std::string aus;
    for (std::size_t i = 0; i < utf8.size();) {
        const UInt8 c = UInt8(utf8[i]);
        if (c < 0x80) {
            aus.push_back(char(c));
            ++i;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            // 0xC3 0xA4 gives 3 * 64 + 36 = 228, the Latin-1 byte 0xE4; 0xC4 0x80 gives 256, which
            // no single byte can hold, and becomes '?'.
            const UInt32 z = (UInt32(c & 0x1F) << 6) | (UInt8(utf8[i + 1]) & 0x3F);
            aus.push_back(z < 0x100 ? char(z) : '?');
            i += 2;
        } else {
            // A longer sequence collapses to one '?', because its continuation bytes are skipped:
            // 0xE2 0x82 0xAC yields a single character.
            aus.push_back('?');
            ++i;
            while (i < utf8.size() && (UInt8(utf8[i]) & 0xC0) == 0x80) ++i;
        }
    }
    return aus;
}

}  // namespace pv::palm
