// Palm databases, the container of every Palm picture kind: a 78-byte
// header (name, attributes, version, dates, type, creator, entry count),
// then a list of record entries (8 bytes: offset, attributes, unique id) or,
// in a resource database, of resource entries (10 bytes: type, id,
// offset), then the records' bytes. All numbers are big-endian.
//
// Readers walk the header and the list with `Datenbanklesen`, which refuses
// a list that does not lie inside the data; record offsets and lengths are
// bounded by `Satzdaten`, so that no reader reads outside the file's bytes.
// Writers build the header in memory with `Kopfschreiben` and write it with
// the shared checked file writing of `Palmdateischreiben`.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "records/LoadOptions.h"

struct Bildrec;

namespace pv::palm {

using Bytes = std::span<const UInt8>;

inline constexpr SInt32 kKopflaenge = 78;
inline constexpr SInt32 kNamenlaenge = 32;
inline constexpr SInt32 kMaxsaetze = 1023;
inline constexpr SInt32 kMaxresourcen = 4096;

// Seconds since 1 January 1904: the two fixed dates the viewer and paint
// writers put into their headers, and the current time.
inline constexpr UInt32 kDatumviewer = 114377902;   // 0x06D144AE
inline constexpr UInt32 kDatumlogo = 986891746;     // 0x3AD2C5E2
UInt32 Jetzt();

struct Eintrag {
    UInt32 offset = 0;
    UInt8 attribute = 0;
    UInt32 id = 0;      // the record's 24-bit unique id
    OSType typ = 0;     // resource databases: the resource type
    SInt16 resid = 0;   // and its id
};

struct Datenbank {
    std::string name;  // the name field up to its first zero byte
    UInt16 attribute = 0;
    UInt16 version = 0;
    OSType typ = 0;
    OSType ersteller = 0;
    SInt32 anzahl = 0;  // the entry count as stored (signed)
    std::vector<Eintrag> eintraege;
};

// The file's bytes as the open routine hands them (empty for none).
inline Bytes Dateibytes(Ptr puffer, SInt32 laenge) {
    if (!puffer || laenge <= 0) return {};
    return Bytes(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge));
}

// Reads the header (false with fewer than 78 bytes).
bool Kopflesen(Bytes daten, Datenbank& db);
// The header walk: the header, the entry count from 1 to the limit (1,023
// records, or 4,096 resources with `resourcen`) and the list, which must lie
// inside the data. Type and creator are compared exactly when not 0.
bool Datenbanklesen(Bytes daten, OSType typ, OSType ersteller, bool resourcen, Datenbank& db);

// The bytes of entry i: from its offset to the next entry's offset (the end
// of the data for the last one, or when the next offset lies before it),
// clipped to the data; empty when the offset lies outside it.
Bytes Satzdaten(Bytes daten, const Datenbank& db, std::size_t i);
// Everything from the entry's offset to the end of the data (empty when the
// offset lies outside it).
Bytes Abeintrag(Bytes daten, const Datenbank& db, std::size_t i);

// The picture of `anzahl` the user or the batch asks for (0 below 2), kept
// in the record's page index with the count as its page count.
SInt32 Bildwaehlen(Bildrec* bild, SInt32 anzahl, SInt32 modus, Seitenanforderung* seite);

// ---- Writing

void Be16(std::vector<UInt8>& aus, UInt32 wert);
void Be32(std::vector<UInt8>& aus, UInt32 wert);
void Nullen(std::vector<UInt8>& aus, std::size_t n);
// The 32-byte name field: the name's bytes, padded with zero bytes (a name
// of 32 or more bytes fills it without a terminating zero).
void Namenfeld(std::vector<UInt8>& aus, std::string_view name);
// A file name without its extension (the text before its last dot).
std::string Ohneendung(const Str255& name);

struct Kopfwerte {
    std::string name;
    UInt16 attribute = 0;
    UInt16 version = 0;
    UInt32 datum = 0;  // creation and modification date
    OSType typ = 0;
    OSType ersteller = 0;
    UInt16 anzahl = 0;
};
// The 78-byte header (no list).
void Kopfschreiben(std::vector<UInt8>& aus, const Kopfwerte& k);
// The header and the entry of a database of one record that follows the
// entry at once (offset 86), as the TealPaint and TinyViewer writers write
// it: their fixed date, attributes 0x40, unique id 0x6F8000.
void Einsatzkopf(std::vector<UInt8>& aus, const std::string& name, OSType typ, OSType ersteller);
// One 8-byte record entry.
void Satzeintrag(std::vector<UInt8>& aus, UInt32 offset, UInt8 attribute, UInt32 id);

// Creates the file (the type and creator given), writes the bytes and closes
// it; every failure is reported and gives false, and a file not written
// completely never replaces its target.
bool Palmdateischreiben(const FSSpec& ziel, OSType typ, OSType ersteller, const std::vector<UInt8>& bytes,
                        SInt32 modus);
// The file creator of the photo databases: 'Gld1' when "save palm use palm
// creator" is on, else the application's.
OSType Fotoersteller();

// ---- Colours

// The Palm 8-bit system colours of the codec module into a palette.
void Systemfarbensetzen(RGBColor* palette);
// Index 0 white, index 1 black.
void Schwarzweisssetzen(RGBColor* palette);

// ---- Pixels

// A new w x h pixel buffer of the depth (the palette's colour table up to 8
// bits), white, holding the source (`breite` x `hoehe`): at its own size in
// the top-left corner, or with `einpassen` scaled down to fit (proportions
// kept; a smaller source keeps its size) and centred; dithered with
// `rastern`. Locked; nil when it cannot be made.
GWorldPtr Leinwand(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 w, SInt32 h, SInt16 tiefe,
                   const RGBColor* palette, bool einpassen, bool rastern);
// The first `zeilenlaenge` bytes of each of `hoehe` rows of a locked pixel
// buffer, one row after another (zero where the buffer's rows are shorter).
std::vector<UInt8> Zeilenbytes(GWorldPtr gw, SInt32 hoehe, SInt32 zeilenlaenge);
// Rows of `zeilenlaenge` bytes from `daten` into the image's locked pixel
// buffer, zero past the end of the data.
void Zeilensetzen(Bildrec* bild, Bytes daten, SInt32 zeilenlaenge);
// 16-bit pixels: Palm's 5-6-5 and the pixel buffers' 5-5-5 (the lowest
// green bit is dropped, and 0 on the way back).
inline UInt16 Aus565(UInt16 v) { return UInt16(((v >> 1) & 0x7FE0) | (v & 0x1F)); }
inline UInt16 Nach565(UInt16 v) { return UInt16(((v & 0x7FE0) << 1) | (v & 0x1F)); }
// Every 16-bit pixel of the bytes (big-endian) from 5-6-5 to 5-5-5, and back.
void Pixel565nach555(std::span<UInt8> bytes);
void Pixel555nach565(std::span<UInt8> bytes);
// The finished read: format name (program string) and code.
void Formatsetzen(Bildrec* bild, SInt16 name, OSType code);

// Comment texts of the databases are single bytes of the handheld's
// character set: valid UTF-8 stays, anything else is taken as Latin-1.
std::string AlsUtf8(std::string_view text);
// The comment's text for a database field: Latin-1 where it can be, '?'
// for other characters.
std::string AlsLatin1(std::string_view utf8);

}  // namespace pv::palm
