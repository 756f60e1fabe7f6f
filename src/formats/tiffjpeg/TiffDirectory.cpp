/*
 * Turns TIFF image file directories held in memory into a Tiffinforec and passes the metadata
 * found on the way (XMP, IPTC, Photoshop resources, EXIF, colour profile) to the image record.
 * Tiffifdlesen is the entry: it optionally clears the record, has Eintraegelesen read one
 * directory or a bounded chain of them, and then settles values that depend on several tags. An
 * EXIF sub-directory goes through the same entry loop with changed flags and writes into the same
 * record, so what an earlier directory set can be replaced by a later one. Tiff_exif_einlesen uses
 * this path for a TIFF block with a thumbnail. The functions at the end go the other way and turn
 * comment lines into ASCII field values for writing.
 */
#include "formats/tiffjpeg/TiffDirectory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "formats/core/IfdWalker.h"
#include "formats/core/PhotoshopResources.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace pv::formats::tiff::detail {
namespace {

using pv::bytes::ByteReader;
using pv::formats::ifd::Entry;
using pv::formats::ifd::kAscii;
using pv::formats::ifd::kByte;
using pv::formats::ifd::kDouble;
using pv::formats::ifd::kIfd;
using pv::formats::ifd::kLong;
using pv::formats::ifd::kRational;
using pv::formats::ifd::kShort;
using pv::formats::ifd::kSLong;
using pv::formats::ifd::kSShort;
using pv::formats::ifd::kUndefined;

// Shown for an entry count out of range and for a start position outside the data, in both cases
// only when the caller wants errors reported and no preview is being made.
constexpr SInt16 kAlertschlechtesverzeichnis = 100;
constexpr SInt32 kKettenmax = 4096;  // directories followed in one chain

// Saturates instead of wrapping, so a huge count or offset stays a large positive number and fails
// later range tests. For example 0xFFFFFFFF becomes 2147483647, where a plain cast would give -1.
SInt32 Begrenzt(UInt64 v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : SInt32(v); }

// Numerator / denominator of the rational at pos; 1.0 when it does not lie
// inside the data or its denominator is 0.
double Rational(const ByteReader& f, UInt64 pos) {
    // The position is the entry's offset, since eight bytes never fit the value field. Both halves
    // are read before the one test of ok(), which therefore covers a rational cut off in the
    // middle as well.
    ByteReader r = f.at(pos);
    const UInt32 z = r.u32();
    const UInt32 n = r.u32();
    if (!r.ok() || n == 0) return 1.0;
    return double(z) / double(n);
}

// Decides only what is reported: Eintraegelesen puts a tag on the list of ignored ones when this
// returns false, whether or not its switch has a case for the tag. Tag 297 is exempted at that
// place instead.
bool Bekannt(UInt16 tag) {
    switch (tag) {
        case 253: case 254: case 256: case 257: case 258: case 259: case 262: case 263: case 266: case 270:
        case 271: case 272: case 273: case 274: case 277: case 278: case 279: case 282: case 283: case 284:
        case 286: case 287: case 292: case 293: case 296: case 301: case 305: case 306: case 315: case 316:
        case 317: case 320: case 322: case 323: case 324: case 325: case 338: case 339: case 347: case 512:
        case 513: case 514: case 515: case 517: case 518: case 519: case 520: case 521: case 530: case 531:
        case 700: case 33550: case 33723: case 33922: case 34377: case 34665: case 34675: case 34735:
        case 34737: case 34853: case 40961:
            return true;
        default:
            return false;
    }
}

// The fields the pixels are decoded by: sizes, samples, compression,
// strips and tiles. (A colour kind of another type is skipped, as libtiff
// does: the kind follows from the samples then.)
bool Dekodiertag(UInt16 tag) {
    switch (tag) {
        case 256: case 257: case 258: case 259: case 273: case 277: case 278: case 279: case 284:
        case 317: case 322: case 323: case 324: case 325:
            return true;
        default:
            return false;
    }
}

// The tags skipped inside a sub-directory. That directory is read into the same Tiffinforec as the
// image, so its own width, height or strip tables would otherwise replace those of the image.
bool Strukturtag(UInt16 tag) {
    return tag == 254 || tag == 256 || tag == 257 || tag == 258 || tag == 259 || tag == 273 || tag == 277 ||
           tag == 278 || tag == 279;
}

const Parameterrec* Param() { return &pv::prefs::Settings(); }

// Location of an offset table by the rule of the record; the count is
// clamped to what the data could hold from that location.
void Tabellelesen(const ByteReader& f, const Entry& e, SInt16& tabtyp, SInt32& ort, SInt32& tabanzahl) {
    // The type is kept with the table because the entries are addressed later, and their width (2
    // bytes for SHORT, otherwise 4) depends on it.
    tabtyp = SInt16(e.type);
    const UInt64 anzahl = e.count;
    // A single value stands in the entry itself, so `ort` holds the value and not a place where
    // one could be read. Whoever uses the table has to look at the count before following `ort`.
    if (anzahl == 1) {
        ort = e.type == kShort ? SInt32(e.fieldShort) : Begrenzt(e.field);
        tabanzahl = 1;
        return;
    }
    // Two SHORT values fill the four bytes of the value field exactly, so the table lies inside
    // the directory entry and its location is that of the field. Two LONG values no longer fit and
    // stand at the offset.
    if (e.type == kShort && anzahl == 2) {
        ort = SInt32(e.FieldPosition());
    } else {
        ort = Begrenzt(e.field);
    }
    const SInt64 groesse = e.type == kShort ? 2 : 4;
    // The count in the file is not relied on. With 1000 bytes of data, a LONG table at 900 and a
    // stored count of 40, there is room for (1000 - 900) / 4 = 25 entries, and 25 is kept. A
    // location beyond the data gives 0 entries.
    const SInt64 platz = f.fits(UInt64(ort), 0) ? (SInt64(f.size()) - ort) / groesse : 0;
    tabanzahl = Begrenzt(anzahl < UInt64(platz) ? anzahl : UInt64(platz));
}

// The first value of a SHORT or LONG entry (from the offset when the values
// do not fit the value field); 0 when that offset lies outside the data.
UInt32 Erstenwertlesen(const ByteReader& f, const Entry& e) {
    if (e.type == kShort && e.count <= 2) return e.fieldShort;
    if (e.type != kShort && e.count <= 1) return e.field;
    ByteReader r = f.at(e.field);
    const UInt32 v = e.type == kShort ? r.u16() : r.u32();
    return r.ok() ? v : 0;
}

// The new handle is allocated before the old one is given up, so when memory runs out `h` still
// holds its previous contents. On success the old handle is disposed of, and other copies of it
// become invalid.
void Handleersetzen(Handle& h, std::span<const UInt8> quelle) {
    Handle neu = NewHandle(Size(quelle.size()));
    if (neu == nullptr) return;
    std::memcpy(*neu, quelle.data(), quelle.size());
    if (h != nullptr) DisposeHandle(h);
    h = neu;
}

// Values of a table read one after another from `pos`; the values that lie
// beyond the end of the data read as 0 (the reader's failure is the end of
// the table, not of the directory).
class Wertfolge {
public:
    // Each sequence owns a reader with its own position and takes the byte order from `f` at this
    // moment. This lets several sequences run side by side over one table, as the colour map
    // needs.
    Wertfolge(const ByteReader& f, UInt64 pos) : r_(f.at(pos)) {}
    UInt32 Short() { return r_.u16(); }
    UInt32 Long() { return r_.u32(); }
    double Double() { return r_.f64(); }

private:
    ByteReader r_;
};

// Needs Bitspropixel to be known already, which holds when BitsPerSample (258) stands before the
// colour map (320) in the directory. The depth limits the entries kept: a count of 768 gives 256
// per colour, but at 4 bits per pixel only 16 of them are read.
void Colormaplesen(const ByteReader& f, const Entry& e, Tiffinforec& info) {
    info.Colormapvorhanden = true;
    const SInt32 bpp = info.Bitspropixel;
    UInt64 n = UInt64(e.count) / 3;
    // Must be taken before `n` is reduced. In the example of 256 values per colour and 4 bits per
    // pixel, green still begins 512 bytes and blue 1024 bytes after red, although only 16 values
    // of each are used.
    const UInt64 lauf = n;  // the three runs stand count / 3 values apart
    if (bpp >= 32 || bpp < 0) {
        n = 0;
    } else if (n > (UInt64(1) << bpp)) {
        n = UInt64(1) << bpp;
    }
    // Values of a run that lie outside the data read as 0; an absurd count
    // cannot take more entries than the data has bytes.
    if (n > UInt64(f.size())) n = UInt64(f.size());
    if (info.Colormap8bit != nullptr) {
        DisposePtr(info.Colormap8bit);
        info.Colormap8bit = nullptr;
        info.Colormap8bitanzahl = 0;
    }
    // Colormap has room for 256 entries, so larger palettes get a table of their own with three
    // bytes per entry, the high byte of each value. The record owns it and Tiffinforecfreigeben
    // disposes of it. If the allocation fails, its count stays 0 and only the first 256 entries
    // are available.
    if (n > 256) {
        info.Colormap8bit = NewPtrClear(Size(n * 3));
        if (info.Colormap8bit != nullptr) info.Colormap8bitanzahl = SInt32(n);
    }
    const UInt64 basis = e.field;
    // Three runs of 16-bit values: a table the file ends inside is damage.
    info.Colormapunvollstaendig = e.count > 2 && (basis >= f.size() || (f.size() - basis) / 2 < e.count);
    // A copy, because the byte order is turned round for the second pass and the caller's reader
    // has to keep the order of the file for the remaining entries.
    ByteReader g = f;
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
        bool hoch = false;
        // Created anew in each pass, which returns the three runs to their beginnings and makes
        // them take over the byte order now set in `g`.
        Wertfolge laeufe[3] = {Wertfolge(g, basis), Wertfolge(g, basis + 2 * lauf), Wertfolge(g, basis + 4 * lauf)};
        for (UInt64 i = 0; i < n; ++i) {
            UInt16 rgb[3];
            for (int k = 0; k < 3; ++k) rgb[k] = UInt16(laeufe[k].Short());
            for (int k = 0; k < 3; ++k) {
                if (rgb[k] >= 0x8000) hoch = true;
                if (i < 256) info.Colormap[i][k] = rgb[k];
                if (info.Colormap8bit != nullptr) info.Colormap8bit[i * 3 + k] = char(rgb[k] >> 8);
            }
        }
        // Files written with swapped palettes: no value reaches the upper
        // half, so read them again in the other byte order.
        if (hoch || durchgang == 1) break;
        // A component stored as 00 FF in a big-endian file reads as 0x00FF, and after the change
        // as 0xFF00. The second pass overwrites the entries of the first, and its result stands
        // without another test.
        g.setLittleEndian(!g.littleEndian());
    }
}

void Transferfunktionlesen(const ByteReader& f, const Entry& e, Tiffinforec& info) {
    if (info.Transferfunktion != nullptr) {
        DisposePtr(info.Transferfunktion);
        info.Transferfunktion = nullptr;
        info.Transferfunktionanzahl = 0;
    }
    UInt64 anzahl = e.count;
    if (anzahl == 0) return;
    // Bounds the allocation by the size of the data: a count in the billions in a file of 1000
    // bytes is cut to 502 values.
    const UInt64 grenze = UInt64(f.size() / 2) + 2;  // more values than the data could hold are not kept
    if (anzahl > grenze) anzahl = grenze;
    info.Transferfunktion = NewPtrClear(Size(anzahl * 2));
    if (info.Transferfunktion == nullptr) return;
    info.Transferfunktionanzahl = SInt32(anzahl);
    Wertfolge werte(f, anzahl <= 2 ? UInt64(e.FieldPosition()) : UInt64(e.field));
    auto* ziel = reinterpret_cast<UInt8*>(info.Transferfunktion);
    for (UInt64 i = 0; i < anzahl; ++i) {
        const UInt32 v = werte.Short();
        // Stored high byte first whatever the byte order of the file, so users of the table need
        // not know that order: 0x1234 becomes 12 34. Values beyond the end of the data are written
        // as 0.
        ziel[2 * i] = UInt8(v >> 8);
        ziel[2 * i + 1] = UInt8(v);
    }
}

// Up to `max` SHORT values (value field for one or two, else the offset).
SInt32 Shortslesen(const ByteReader& f, const Entry& e, SInt32 max, SInt32* ziel32, SInt16* ziel16) {
    // Returns the number of values stored, at most `max`, which must not exceed the room in the
    // target. Either target may be null; a 16-bit target keeps the bit pattern, so values from
    // 32768 up appear negative there.
    const SInt32 n = e.count > UInt32(max) ? max : SInt32(e.count);
    Wertfolge werte(f, e.count <= 2 ? UInt64(e.FieldPosition()) : UInt64(e.field));
    for (SInt32 i = 0; i < n; ++i) {
        const UInt32 v = werte.Short();
        if (ziel32) ziel32[i] = SInt32(v);
        if (ziel16) ziel16[i] = SInt16(v);
    }
    return n;
}

SInt32 Doubleslesen(const ByteReader& f, const Entry& e, double* ziel) {
    // One double already needs eight bytes, so the values are looked for at the offset even when
    // the count is 1. The clamp keeps a larger count in the file from running past the fixed
    // arrays of the record.
    const SInt32 n = e.count > UInt32(kTiffgeowertemax) ? kTiffgeowertemax : SInt32(e.count);
    Wertfolge werte(f, e.field);
    for (SInt32 i = 0; i < n; ++i) ziel[i] = werte.Double();
    return n;
}

void Bitsprosamplelesen(const ByteReader& f, const Entry& e, SInt64 ifdposition, Tiffinforec& info) {
    // The layout depends on the count: one value in the field, two SHORTs in the field, anything
    // longer at an offset. Bitspropixel is set for one value up to 32, for two values and in the
    // special case further down; otherwise it is left for the SamplesPerPixel entry to set.
    const SInt32 n = e.count > UInt32(kTiffbitsprosamplemax) ? kTiffbitsprosamplemax : SInt32(e.count);
    if (n <= 0) return;
    info.Bitsprosampleanzahl = n;
    info.Bitsprosamplevorhanden = true;
    // SHORT values, or LONG ones (some writers; libtiff takes them alike).
    const bool lang = e.type == kLong;
    auto vomoffset = [&](UInt64 offset) {
        Wertfolge werte(f, offset);
        for (SInt32 i = 0; i < n; ++i) info.Bitsprosample[i] = SInt32(lang ? werte.Long() : werte.Short());
    };
    if (n == 1 || n >= 6) {
        // Six or more values stand at the offset the whole field holds.
        const UInt32 v = e.type == kShort && n == 1 ? e.fieldShort : e.field;
        // A single value above 32 is no usable depth and is taken as an offset to the real value.
        // In that case only Bitsprosample is filled and Bitspropixel keeps what it had.
        if (n == 1 && v <= 32) {
            info.Bitsprosample[0] = SInt32(v);
            info.Bitspropixel = SInt32(v);
            // The zeros are a signal to the SamplesPerPixel entry, which copies the first depth
            // into the second and third when it finds 0 there. A file with the single depth 8 and
            // three samples so ends up with 8, 8, 8.
            for (SInt32 i = 1; i < kTiffbitsprosamplemax; ++i) info.Bitsprosample[i] = 0;
        } else {
            vomoffset(v);
        }
        return;
    }
    if (e.type == kShort && n == 2) {
        info.Bitsprosample[0] = SInt32(e.fieldShort);
        info.Bitsprosample[1] = SInt32(e.fieldShort2);
        // The two depths are added up, so two samples of 8 bits give 16 bits per pixel.
        info.Bitspropixel = info.Bitsprosample[0] + info.Bitsprosample[1];
    } else if (lang && n == 2) {
        vomoffset(e.field);
        info.Bitspropixel = info.Bitsprosample[0] + info.Bitsprosample[1];
    } else if (SInt64(e.field) == ifdposition) {
        // An offset that leads back to the directory itself points at no depths. Nothing is read
        // from there; 8 bits per pixel are assumed and Bitsprosample stays as it was.
        info.Bitspropixel = 8;
    } else {
        vomoffset(e.field);
    }
}

void Farbartsetzen(Tiffinforec& info, UInt32 photometrisch) {
    // The first photometric value decides for the whole record, including directories read later
    // into it, until the record is cleared. Bilevel is told from grey by Bitspropixel, so
    // BitsPerSample has to be read before this call.
    if (info.Photometrischgesehen) return;
    info.Photometrischgesehen = true;
    switch (photometrisch) {
        case 0:
        case 1: info.Farbart = info.Bitspropixel == 1 ? kTiffartbitmap : kTiffartgrau; break;
        case 2: info.Farbart = kTiffartrgb; break;
        case 3: info.Farbart = kTiffartpalette; break;
        case 5: info.Farbart = kTiffartcmyk; break;
        // YCbCr, like Lab below, sets the pixel depth to 32 here, whatever depth the BitsPerSample
        // entry gave.
        case 6: info.Farbart = kTiffartycbcr; info.Bitspropixel = 32; break;
        case 8: info.Farbart = kTiffartlab; info.Bitspropixel = 32; break;
        default: break;
    }
}

// The bytes of an ASCII or byte entry: in the value field for four or fewer,
// else at its offset; empty when they do not lie in the data.
std::span<const UInt8> Bytefeld(const ByteReader& f, const Entry& e) {
    // The result is a view into the file data and not a copy. It stays valid only as long as that
    // data does, so callers that keep the bytes copy them.
    ByteReader r = f.slice(e.count <= 4 ? e.FieldPosition() : std::size_t(e.field), e.count);
    return r.view(e.count);
}

// `n` bytes at `offset`; empty when they do not lie in the data.
std::span<const UInt8> Werte(const ByteReader& f, UInt64 offset, UInt64 n) {
    // Unlike Bytefeld this takes the number as an offset even for four bytes or fewer. The test
    // comes first because the conversion to size_t and the slice rely on a range inside the data.
    if (!f.fits(offset, n)) return {};
    return f.slice(std::size_t(offset), std::size_t(n)).view(std::size_t(n));
}

// The caption of the IPTC record from the ImageDescription: handed to the
// IIM parser as a one-dataset block (2:120) in merge mode with the question
// before a filled caption is replaced.
void Beschreibungalsueberschrift(Bildrec* bild, const ByteReader& f, const Entry& e, SInt32 modus,
                                 const Str255& dateiname) {
    if (bild == nullptr || e.count < 2) return;
    const std::span<const UInt8> text = Bytefeld(f, e);
    if (text.empty()) return;
    SInt64 n = SInt64(e.count) - 1;  // without the terminating NUL
    // The text is cut here, but the whole entry has already been found to lie in the data, so the
    // copy below stays within it.
    if (n > 32767) n = 32767;        // the longest dataset of a standard length field
    std::vector<UInt8> block(std::size_t(n) + 5);
    // Builds the five header bytes the parser expects: marker, record, dataset and the length with
    // its high byte first. An entry of 301 bytes gives a text of 300, the length bytes 1 and 44,
    // and a block of 305 bytes.
    block[0] = 0x1C;
    block[1] = 2;
    block[2] = 120;
    block[3] = UInt8(n >> 8);
    block[4] = UInt8(n);
    std::memcpy(block.data() + 5, text.data(), std::size_t(n));
    // The image may have no IPTC record yet, and the parser needs one to put the caption into.
    if (bild->Iptcdaten == nullptr) Initiptchdl(bild->Iptcdaten);
    Anpaauswerten(block.data(), SInt32(block.size()), bild->Iptcdaten, modus, dateiname, true, false, 0);
}

void Farbraumsetzen(Bildrec* bild, UInt32 wert) {
    if (bild == nullptr || Param() == nullptr || Param()->Openexifscancolormode == 0 || G_folderptr == nullptr)
        return;
    // The value 1 selects the sRGB alias, every other value the general RGB one. The image's
    // profile changes only when the alias resolves; with a missing or stale alias the earlier
    // setting remains.
    AliasHandle alias = wert == 1 ? G_folderptr->SRGBalias : G_folderptr->RGBalias;
    if (alias == nullptr) return;
    FSSpec spec;
    if (pv::aliases::ResolveAliasHandle(alias, spec) == noErr) {
        bild->Farbprofilspec = spec;
        bild->Farbprofilaktiv = true;
    }
}

void Unbekanntekommentieren(Bildrec* bild, SInt32 anzahl, const UInt16* liste) {
    if (bild == nullptr || anzahl <= 0 || liste == nullptr || Param() == nullptr) return;
    // Either of the two preferences is enough, because this reader also serves the EXIF block of
    // other formats.
    if (Param()->Opentiffshowunknowntags == 0 && Param()->Openjpegshowunknowntags == 0) return;
    std::string text = "Ignored Tags: ";
    for (SInt32 i = 0; i < anzahl && i < kTiffunbekanntmax; ++i) {
        if (i > 0) text += " + ";
        Str255 hex;
        Tifftaghexholen(liste[i], hex);
        text += "$";
        text += std::string(hex.view());
    }
    // The comment line is limited to 255 bytes. With 14 bytes of heading, 5 for the first tag and
    // 8 for each further one, 30 tags fit completely (251 bytes) and the next is cut.
    if (text.size() > 255) text.resize(255);
    Kommentarergaenzen(text.data(), SInt32(text.size()), true, bild->Kommentarhdl, false);
}

// Carries the arguments of one Tiffifdlesen call through the entry loop and into a sub-directory.
// The references write straight into the caller's variables, so a value must not outlive that
// call. It is filled by position in two places, Tiffifdlesen and Unterverzeichnislesen; a field
// added or moved here must be added or moved there too, since neighbouring flags of the same type
// would be swapped without an error.
struct Aufruf {
    const ByteReader& f;
    Tiffinforec& info;
    SInt32& unbekanntanzahl;
    UInt16* unbekanntliste;
    bool unterverzeichnisse;
    SInt32 modus;
    const Str255& dateiname;
    SInt32& jpeglaengeposition;
    SInt32& jpegoffsetposition;
    bool fehlermelden;
    bool unbekanntelisten;
    bool exifgewuenscht;
    bool imunterverzeichnis;
    bool beschreibung;
    bool vorschau;
};

// Declared ahead because it and Eintraegelesen call each other.
void Unterverzeichnislesen(const Aufruf& a, SInt64 offset);

// The EXIF parser's reading of a sub-directory of the data.
void Exifverzeichnislesen(const Aufruf& a, UInt16 art, UInt32 offset) {
    // The parser gets the whole data and not just the sub-directory, because offsets inside the
    // sub-directory count from the start of the data. The image record must exist; both callers
    // test for it.
    const std::span<const UInt8> daten = a.f.span();
    ExifParseIFD(daten.data(), SInt32(daten.size()), art, a.f.littleEndian() ? 1 : 0, SInt32(offset),
                 a.info.Bild->Exifdaten);
}

// Reads the entries of the IFD at ifd; the position after the entries, or -1
// for a bad directory.
SInt64 Eintraegelesen(const Aufruf& a, SInt64 ifd) {
    const ByteReader& f = a.f;
    Tiffinforec& info = a.info;
    Bildrec* bild = info.Bild;
    pv::formats::ifd::Directory verzeichnis;
    const bool da = ifd >= 0 && pv::formats::ifd::ReadDirectory(f, UInt64(ifd), verzeichnis);
    const SInt32 anzahl = da ? SInt32(verzeichnis.count) : 0;
    if (anzahl < 1 || anzahl > kTiffmaxeintraege) {
        if (a.fehlermelden && !a.vorschau) ALRTOK(kAlertschlechtesverzeichnis, Str255(), Str255(), a.modus);
        return -1;
    }
    for (SInt32 nr = 0; nr < anzahl; ++nr) {
        Entry e;
        if (!pv::formats::ifd::ReadEntry(f, verzeichnis, UInt32(nr), e)) {  // cut off by the end of the data
            if (!a.imunterverzeichnis) info.Eintragfalsch = true;
            break;
        }
        const UInt16 tag = e.tag;
        const UInt16 typ = e.type;
        const UInt64 zahl = e.count;
        // A SHORT fills only the first two bytes of the value field. In a big-endian file the
        // value 7 stands there as 00 07 00 00, which would read as 458752 when taken as a LONG.
        const UInt32 wert = typ == kShort ? e.fieldShort : e.field;
        const bool kurzlang = typ == kShort || typ == kLong;

        // An entry of no field type (0, or past the 18 there are) is a
        // directory overwritten by something else; so is a blank one that
        // entries follow (a blank tail pads a directory counted too long).
        if (!a.imunterverzeichnis && (typ == 0 || typ > 18)) {
            bool falsch = typ > 18 || tag != 0 || zahl != 0 || e.field != 0;
            Entry spaeter;
            for (SInt32 k = nr + 1; !falsch && k < anzahl; ++k)
                falsch = pv::formats::ifd::ReadEntry(f, verzeichnis, UInt32(k), spaeter) && spaeter.tag != 0;
            if (falsch) info.Eintragfalsch = true;
        }
        // When sub-directories are not followed, a zero tag counts as the end of the directory. In
        // a main directory the loop goes on, so that real entries after a blank one are still
        // read.
        if (tag == 0 && !a.unterverzeichnisse) break;
        if (a.imunterverzeichnis && Strukturtag(tag)) continue;
        // Fields of one value with another count, and offset tables of none.
        if (!a.imunterverzeichnis && Dekodiertag(tag) && (zahl == 0 || (zahl != 1 && tag != 258 && tag != 273 && tag != 279 && tag != 324 &&
                                               tag != 325)))
            info.Eintragfalsch = true;
        // Such a field read as text or a fraction would give sizes and
        // codes no writer meant: the directory is damaged.
        if (Dekodiertag(tag) && typ != kByte && typ != kShort && typ != kLong && typ != kSShort && typ != kSLong &&
            info.Falscherfeldtyp == 0)
            info.Falscherfeldtyp = tag;

        // Entries are handled in the order of the file, which TIFF defines as ascending by tag.
        // Several cases depend on it: 262 and 320 use the pixel depth set by 258, and 277
        // completes or trims the depths that 258 stored.
        switch (tag) {
            case 253: if (typ == kShort) info.Farbart = SInt32(wert); break;
            case 254: if (typ == kLong) info.Newsubfiletype = SInt32(wert); break;
            case 256: if (kurzlang) info.Breite = Begrenzt(wert); break;
            case 257: if (kurzlang) info.Hoehe = Begrenzt(wert); break;
            case 258: if (kurzlang) Bitsprosamplelesen(f, e, ifd, info); break;
            case 259:
                // Both Deflate numbers become 8 here, so later code has one value to test.
                if (kurzlang) info.Kompression = wert == 32946 ? 8 : Begrenzt(wert);
                break;
            case 262:
                if (typ == kShort) {
                    // The raw value follows the latest entry, while the colour kind derived from
                    // it is settled by the first.
                    info.Photometrisch = SInt32(wert);
                    Farbartsetzen(info, wert);
                }
                break;
            case 263: if (typ == kShort) info.Threshholding = SInt32(wert); break;
            case 266: if (kurzlang) info.Fillorder = Begrenzt(wert); break;
            case 270:
                if (typ == kAscii && a.beschreibung) Beschreibungalsueberschrift(bild, f, e, a.modus, a.dateiname);
                break;
            case 271: case 272: case 305: case 306: case 315: case 316:
                // Hands over the position of the entry and not its value, because the function
                // reads the entry again from the raw data and so can also be called without a
                // parsed Entry.
                if (typ == kAscii && a.exifgewuenscht) Tiffexifasciiuebernehmen(bild, f.span().data(), SInt32(e.position), f.littleEndian(), tag, SInt32(f.size()));
                break;
            case 273:
                if (kurzlang) {
                    info.Stripoffsetsvorhanden = true;
                    Tabellelesen(f, e, info.Stripoffsetstyp, info.Stripoffsetsort, info.Stripoffsetsanzahl);
                }
                break;
            case 274:
                if (kurzlang) {
                    // The main directory, chained directories and the EXIF sub-directory all write
                    // this field. With the preference set the first orientation found is kept,
                    // otherwise the last one wins.
                    const bool erste = Param() != nullptr && Param()->Openexifusefirstorientationtag != 0;
                    if (!(erste && info.Orientierungvorhanden)) {
                        info.Orientierung = Begrenzt(wert);
                        info.Orientierungvorhanden = true;
                    }
                }
                break;
            case 277:
                if (kurzlang) {
                    info.Samplespropixel = Begrenzt(wert);
                    if (info.Samplespropixel >= 3) {
                        // Three or more samples are shown in a 32-bit pixel buffer, whatever the
                        // file's own depth is. The two lines below supply the depths that a file
                        // with a single BitsPerSample value leaves out.
                        info.Bitspropixel = 32;
                        if (info.Bitsprosample[1] == 0) info.Bitsprosample[1] = info.Bitsprosample[0];
                        if (info.Bitsprosample[2] == 0) info.Bitsprosample[2] = info.Bitsprosample[0];
                    }
                    // More depths than samples: the surplus ones are cleared so that nothing
                    // counts them later. With depths 8, 8, 8 and one sample, 8, 0, 0 and a count
                    // of 1 remain.
                    if (info.Samplespropixel < info.Bitsprosampleanzahl) {
                        const SInt32 ab = info.Samplespropixel < 0 ? 0 : info.Samplespropixel;
                        for (SInt32 i = ab; i < kTiffbitsprosamplemax; ++i) info.Bitsprosample[i] = 0;
                        info.Bitsprosampleanzahl = ab;
                    }
                }
                break;
            case 278:
                if (kurzlang) {
                    info.Rowsperstripvorhanden = true;
                    info.Rowsperstrip = Begrenzt(wert);
                }
                break;
            case 279:
                if (kurzlang) {
                    info.Stripbytecountsvorhanden = true;
                    Tabellelesen(f, e, info.Stripbytecountstyp, info.Stripbytecountsort,
                                 info.Stripbytecountsanzahl);
                }
                break;
            case 282: if (typ == kRational) info.Aufloesungx = Rational(f, wert); break;
            case 283: if (typ == kRational) info.Aufloesungy = Rational(f, wert); break;
            case 284: if (typ == kShort) info.Chunky = wert == 1; break;
            case 286: if (typ == kRational) info.Xposition = Rational(f, wert); break;
            case 287: if (typ == kRational) info.Yposition = Rational(f, wert); break;
            case 292:
                if (typ == kLong) {
                    // The value is a set of bits, and the first is stored inverted: set means
                    // two-dimensional coding. The value 5 gives not one-dimensional, no
                    // uncompressed mode, and fill bits present.
                    info.T4eindimensional = (wert & 1) == 0;
                    info.T4unkomprimiert = (wert & 2) != 0;
                    info.T4fuellbits = (wert & 4) != 0;
                }
                break;
            case 293: if (typ == kLong) info.T6unkomprimiert = (wert & 2) != 0; break;
            case 296: if (typ == kShort) info.Aufloesungseinheit = SInt16(wert); break;
            case 301: if (typ == kShort) Transferfunktionlesen(f, e, info); break;
            case 317: if (kurzlang) info.Predictor = Begrenzt(wert); break;
            case 320: if (typ == kShort) Colormaplesen(f, e, info); break;
            case 322: if (kurzlang) info.Kachelbreite = Begrenzt(wert); break;
            case 323: if (kurzlang) info.Kachelhoehe = Begrenzt(wert); break;
            case 324:
                if (kurzlang) {
                    info.Gekachelt = true;
                    Tabellelesen(f, e, info.Tileoffsetstyp, info.Tileoffsetsort, info.Tileoffsetsanzahl);
                }
                break;
            case 325:
                if (kurzlang)
                    Tabellelesen(f, e, info.Tilebytecountstyp, info.Tilebytecountsort,
                                 info.Tilebytecountsanzahl);
                break;
            // Keeps the first value of the entry, which is the kind of the first extra sample, and
            // not the number of extra samples.
            case 338: if (kurzlang && zahl >= 1) info.Extrasamples = Begrenzt(Erstenwertlesen(f, e)); break;
            case 50674:
                // LercParameters: the LERC version, then the coding of the blobs.
                if (typ == kLong && zahl >= 2) {
                    ByteReader r = f.at(e.field);
                    r.u32();
                    const UInt32 v = r.u32();
                    // -1 marks a pair that does not lie in the data. It cannot be mistaken for a
                    // stored value, because Begrenzt returns no negative numbers.
                    info.Lercnachkompression = r.ok() ? Begrenzt(v) : -1;
                }
                break;
            case 339:
                if (typ == kShort && zahl >= 1) {
                    // The values per sample are kept up to the size of the array; the first also
                    // goes into Sampleformat for code that works with one format for the whole
                    // image.
                    Shortslesen(f, e, kTiffsampleformatmax, info.Sampleformate, nullptr);
                    info.Sampleformat = info.Sampleformate[0];
                }
                break;
            // Only count and location are noted, as with the other JPEG tables below and the ICC
            // profile. They are not compared with the length of the data here, so whoever reads
            // the tables has to do that.
            case 347: info.Jpegtablesanzahl = Begrenzt(zahl); info.Jpegtablesort = Begrenzt(e.field); break;
            case 512: if (kurzlang) info.Jpegproc = Begrenzt(wert); break;
            case 513:
                if (kurzlang) {
                    info.Jpeginterchangeformat = Begrenzt(wert);
                    // Besides the value, the caller learns where the value field itself stands in
                    // the data. When the tag is absent, the caller's variable is not touched.
                    a.jpegoffsetposition = SInt32(e.FieldPosition());
                }
                break;
            case 514:
                if (kurzlang) {
                    info.Jpeginterchangeformatlaenge = Begrenzt(wert);
                    a.jpeglaengeposition = SInt32(e.FieldPosition());
                }
                break;
            case 515: if (kurzlang) info.Jpegrestartinterval = Begrenzt(wert); break;
            case 517: info.Jpeglosslesspredictorsanzahl = Begrenzt(zahl); info.Jpeglosslesspredictorsort = Begrenzt(e.field); break;
            case 518: info.Jpegpointtransformsanzahl = Begrenzt(zahl); info.Jpegpointtransformsort = Begrenzt(e.field); break;
            case 519: info.Jpegqtablesanzahl = Begrenzt(zahl); info.Jpegqtablesort = Begrenzt(e.field); break;
            case 520: info.Jpegdctablesanzahl = Begrenzt(zahl); info.Jpegdctablesort = Begrenzt(e.field); break;
            case 521: info.Jpegactablesanzahl = Begrenzt(zahl); info.Jpegactablesort = Begrenzt(e.field); break;
            case 530:
                if (typ == kShort) {
                    info.Ycbcrsubsamplingh = SInt32(e.fieldShort);
                    info.Ycbcrsubsamplingv = SInt32(e.fieldShort2);
                }
                break;
            case 531: if (kurzlang) info.Ycbcrpositionierung = Begrenzt(wert); break;
            case 700:
                // Written as BYTE by most and as UNDEFINED by some writers.
                if ((typ == kByte || typ == kUndefined) && bild != nullptr && zahl >= 1 && zahl <= 0x7FFFFFFF) {
                    // An XMP packet outside the data gives an empty view, and a packet the image
                    // already has is then kept.
                    const std::span<const UInt8> xmp = Bytefeld(f, e);
                    if (!xmp.empty()) Handleersetzen(bild->Xmphdl, xmp);
                }
                break;
            case 33550: if (typ == kDouble) info.Modelpixelscaleanzahl = Doubleslesen(f, e, info.Modelpixelscale); break;
            case 33922: if (typ == kDouble) info.Modeltiepointanzahl = Doubleslesen(f, e, info.Modeltiepoint); break;
            case 33723: {
                // The count is in units of the field type. An entry of 25 LONGs holds 100 bytes of
                // IPTC data; the bytes are passed on as they stand, without turning the LONGs
                // round.
                const UInt64 n = typ == kLong ? zahl * 4 : zahl;
                const UInt32 offset = e.field;
                const std::span<const UInt8> iptc = Werte(f, offset, n);
                if (bild != nullptr && offset >= 1 && n >= 1 && !iptc.empty()) {
                    const SInt32 zusammenfuehren = Param() != nullptr ? Param()->Savealwaysconfirmoverwrite : 0;
                    Anpaauswerten(iptc.data(), SInt32(n), bild->Iptcdaten, a.modus, a.dateiname, true, false,
                                  zusammenfuehren);
                }
                break;
            }
            case 34377: {
                const UInt32 offset = e.field;
                const std::span<const UInt8> ressourcen = Werte(f, offset, zahl);
                if (bild != nullptr && offset >= 1 && zahl >= 1 && !ressourcen.empty())
                    Photoshopresourcedatenauswerten(bild, ressourcen.data(), SInt32(zahl), true, true, false, a.modus,
                                                    a.dateiname);
                break;
            }
            case 34665:
                // Pointers are LONG, or IFD with some writers.
                if ((typ == kLong || typ == kIfd) && a.unterverzeichnisse) {
                    const UInt32 offset = e.field;
                    info.Exifoffset = Begrenzt(offset);
                    info.Exifanzahl = Begrenzt(zahl);
                    const std::span<const UInt8> verzeichnis = Werte(f, offset, 2);
                    // Points into the file data and is not owned by the record, so it must not be
                    // used after the data is released. It stays null when not even the entry count
                    // of the sub-directory lies in the data.
                    info.Exifadresse = verzeichnis.empty() ? nullptr : verzeichnis.data();
                    if (verzeichnis.empty()) break;
                    // The sub-directory is read twice for different receivers: first by the EXIF
                    // parser, which fills the image's EXIF record, then by the entry loop, which
                    // picks out tags such as the colour space for this record.
                    if (a.exifgewuenscht && bild != nullptr) Exifverzeichnislesen(a, kExifIfdExif, offset);
                    Unterverzeichnislesen(a, offset);
                }
                break;
            case 34675:
                if (typ == kUndefined) {
                    info.Iccprofillaenge = Begrenzt(zahl);
                    info.Iccprofiloffset = Begrenzt(e.field);
                }
                break;
            case 34735:
                if (typ == kShort) info.Geokeyanzahl = Shortslesen(f, e, kTiffgeowertemax, nullptr, info.Geokeydirectory);
                break;
            case 34737:
                if (typ == kAscii && zahl >= 1 && zahl <= 0x7FFFFFFF) {
                    const std::span<const UInt8> text = Bytefeld(f, e);
                    if (!text.empty()) {
                        // A copy owned by the record, so it outlives the file data. The earlier
                        // copy is disposed of only after the new allocation has succeeded. No NUL
                        // is added; Geoasciilaenge gives the extent.
                        Ptr kopie = NewPtr(Size(zahl));
                        if (kopie != nullptr) {
                            std::memcpy(kopie, text.data(), std::size_t(zahl));
                            if (info.Geoasciikopie != nullptr) DisposePtr(info.Geoasciikopie);
                            info.Geoasciikopie = kopie;
                            info.Geoasciilaenge = SInt32(zahl);
                        }
                    }
                }
                break;
            case 34853:
                if ((typ == kLong || typ == kIfd) && a.unterverzeichnisse && a.exifgewuenscht && bild != nullptr) {
                    // The GPS directory goes to the EXIF parser alone; unlike the EXIF directory
                    // it is not read into this record.
                    if (f.fits(e.field, 2)) Exifverzeichnislesen(a, kExifIfdGps, e.field);
                }
                break;
            case 40961:
                // CMYK and Lab images are left out because Farbraumsetzen would give them an RGB
                // profile. The test relies on the photometric tag having been read before, which
                // is so when this tag comes from the sub-directory.
                if (kurzlang && info.Farbart != kTiffartcmyk && info.Farbart != kTiffartlab) {
                    info.Colorspace = Begrenzt(wert);
                    Farbraumsetzen(bild, wert);
                }
                break;
            default:
                break;
        }
        // The list is shared with the caller and continues from the count passed in, up to
        // kTiffunbekanntmax. Sub-directories switch the listing off, so their tags do not appear
        // in it.
        if (!Bekannt(tag) && tag != 297 && a.unbekanntelisten && a.unbekanntliste != nullptr &&
            a.unbekanntanzahl >= 0 && a.unbekanntanzahl < kTiffunbekanntmax)
            a.unbekanntliste[a.unbekanntanzahl++] = tag;
    }
    // Two samples with more strips than the stored RowsPerStrip leaves rows
    // for (whole strips would stay unused): the rows are shared out among the
    // strips, those of one plane when the samples lie in planes (known only
    // once the whole directory is read). A short last strip is the ordinary
    // case and keeps the stored value.
    if (!a.imunterverzeichnis && info.Rowsperstripvorhanden && info.Stripoffsetsvorhanden &&
        info.Bitsprosampleanzahl == 2) {
        const SInt32 streifen =
            info.Chunky ? info.Stripoffsetsanzahl : info.Stripoffsetsanzahl / std::max(info.Samplespropixel, 1);
        // With height 100, 50 rows per strip and 4 chunky strips, three strips would already cover
        // 150 rows, so the value becomes 100 / 4 = 25. With 2 strips one full strip covers 50
        // rows, less than the height, and 50 is kept.
        if (streifen > 1 && SInt64(info.Rowsperstrip) * (streifen - 1) >= info.Hoehe)
            info.Rowsperstrip = info.Hoehe / streifen;
    }
    // The offset of the next directory stands at this position. An early end of the loop does not
    // change it, since it follows from the entry count.
    return SInt64(verzeichnis.End());
}

void Unterverzeichnislesen(const Aufruf& a, SInt64 offset) {
    // Switches off the following of sub-directories, which limits the nesting to one level and
    // ends directories that point to themselves. The result of the reading is dropped on purpose
    // of the structure: a damaged sub-directory does not make the main one fail, though its alert
    // can still appear.
    Aufruf unter{a.f, a.info, a.unbekanntanzahl, a.unbekanntliste, false, a.modus, a.dateiname,
                 a.jpeglaengeposition, a.jpegoffsetposition, a.fehlermelden, false, a.exifgewuenscht, true,
                 a.beschreibung, a.vorschau};
    Eintraegelesen(unter, offset);
}

}  // namespace
}  // namespace pv::formats::tiff::detail

using namespace pv::formats::tiff::detail;

// Releases what the record owns and sets pointers and counts back together, so a second call does
// nothing more. Exifadresse and Bild belong to others and are not released.
void Tiffinforecfreigeben(Tiffinforec& info) {
    if (info.Colormap8bit != nullptr) DisposePtr(info.Colormap8bit);
    if (info.Transferfunktion != nullptr) DisposePtr(info.Transferfunktion);
    if (info.Geoasciikopie != nullptr) DisposePtr(info.Geoasciikopie);
    if (info.Sechzehnbitpuffer != nullptr) DisposePtr(info.Sechzehnbitpuffer);
    info.Colormap8bit = nullptr;
    info.Colormap8bitanzahl = 0;
    info.Transferfunktion = nullptr;
    info.Transferfunktionanzahl = 0;
    info.Geoasciikopie = nullptr;
    info.Geoasciilaenge = 0;
    info.Sechzehnbitpuffer = nullptr;
    info.Sechzehnbitpufferbenutzt = false;
}

// The buffers have to go first, because the assignment overwrites the pointers to them. The link
// to the image record is carried over, as it is set by the caller and not read from the file.
void Tiffinforecloeschen(Tiffinforec& info) {
    Tiffinforecfreigeben(info);
    Bildrec* bild = info.Bild;
    info = Tiffinforec{};
    info.Bild = bild;
}

// `position` goes in as the start of the first directory. Without `kettefolgen` it comes back at
// the next-directory offset, which is still unread; with it, behind the last such offset read. The
// result tells only whether the first directory could be read; a failure further along the chain
// does not change it. With `loeschen` false the record keeps what it had, and the closing steps
// for a complete record are left out.
bool Tiffifdlesen(const UInt8* daten, SInt32& position, bool littleendian, SInt32 laenge, Tiffinforec& info,
                  bool loeschen, SInt32& unbekanntanzahl, UInt16* unbekanntliste, bool unterverzeichnisse,
                  SInt32 modus, const Str255& dateiname, bool kettefolgen, SInt32& jpeglaengeposition,
                  SInt32& jpegoffsetposition, bool fehlermelden, bool unbekanntelisten, bool exifgewuenscht,
                  bool imunterverzeichnis, bool beschreibungalsueberschrift, bool vorschau) {
    Bildrec* bild = info.Bild;
    if (loeschen) {
        Tiffinforecloeschen(info);
        if (exifgewuenscht && bild != nullptr && bild->Exifdaten == nullptr) ExifAllocInfo(bild->Exifdaten);
    }
    info.Kleinesende = littleendian;
    const ByteReader f(daten, laenge > 0 ? std::size_t(laenge) : 0, littleendian);
    const SInt64 datenlaenge = SInt64(f.size());
    const Aufruf a{f, info, unbekanntanzahl, unbekanntliste, unterverzeichnisse, modus, dateiname,
                   jpeglaengeposition, jpegoffsetposition, fehlermelden, unbekanntelisten, exifgewuenscht,
                   imunterverzeichnis, beschreibungalsueberschrift, vorschau};

    bool gut = false;
    if (position >= 0 && f.fits(UInt64(position), 2)) {
        SInt64 ifd = position;
        // The chain of next-directory offsets: inside the data, not a
        // directory already read (loops of any length end).
        pv::formats::ifd::Chain kette(kKettenmax);
        // The first directory is entered as well, so that a chain leading back to it ends there.
        kette.Enter(UInt64(ifd));
        for (;;) {
            const SInt64 ende = Eintraegelesen(a, ifd);
            if (ende < 0) {
                // A bad first directory leaves the position just behind its entry count, or at the
                // end of the data. When a later one is bad, the position stays behind the offset
                // that led to it.
                if (ifd == position) position = SInt32(ifd + 2 <= datenlaenge ? ifd + 2 : datenlaenge);
                break;
            }
            if (ifd == position) gut = true;
            position = SInt32(ende < datenlaenge ? ende : datenlaenge);
            if (!kettefolgen) break;
            ByteReader naechsterfeld = f.at(UInt64(ende));
            const SInt64 naechster = naechsterfeld.u32();
            if (naechsterfeld.ok()) position = SInt32(ende + 4);
            if (naechster < 1 || naechster > datenlaenge - 1 || !kette.Enter(UInt64(naechster))) break;
            ifd = naechster;
        }
    } else if (fehlermelden && !vorschau) {
        ALRTOK(kAlertschlechtesverzeichnis, Str255(), Str255(), modus);
    }

    if (loeschen) {
        // With fewer than two samples there are no separate planes, so a planar tag is overruled
        // and later code can take the chunky path.
        if (info.Samplespropixel < 2) info.Chunky = true;
        // Some tiled files store their tile tables under the strip tags. A type of -1 means that
        // no TileOffsets entry was seen; together with a tile size and both strip tables this
        // makes the image tiled, and the tables are taken over.
        if (info.Kachelbreite >= 1 && info.Kachelhoehe >= 1 && info.Tileoffsetstyp == -1 &&
            info.Stripoffsetsvorhanden && info.Stripbytecountsvorhanden) {
            info.Gekachelt = true;
            info.Tileoffsetstyp = info.Stripoffsetstyp;
            info.Tileoffsetsort = info.Stripoffsetsort;
            info.Tileoffsetsanzahl = info.Stripoffsetsanzahl;
            info.Tilebytecountstyp = info.Stripbytecountstyp;
            info.Tilebytecountsort = info.Stripbytecountsort;
            info.Tilebytecountsanzahl = info.Stripbytecountsanzahl;
        }
        // Comes after the whole reading, because the texts are made from the tags gathered from
        // the main directory and its sub-directories.
        if (exifgewuenscht && bild != nullptr && bild->Exifdaten != nullptr) ExifTagsToText(bild->Exifdaten);
        if (unbekanntelisten) Unbekanntekommentieren(bild, unbekanntanzahl, unbekanntliste);
    }
    // A vertical resolution below a third of the horizontal one is taken as missing or wrong. With
    // 300 across and the fallback 1.0 down it becomes 300, while 150 down is above the limit of
    // 100 and stays.
    if (info.Aufloesungy < info.Aufloesungx / 3.0) info.Aufloesungy = info.Aufloesungx;
    return gut;
}

void Tiffexifasciiuebernehmen(Bildrec* bild, const UInt8* daten, SInt32 position, bool littleendian, UInt16 tag,
                              SInt32 laenge) {
    if (bild == nullptr || bild->Exifdaten == nullptr || daten == nullptr || position < 0) return;
    const ByteReader f(daten, laenge > 0 ? std::size_t(laenge) : 0, littleendian);
    Entry e;
    if (!pv::formats::ifd::ReadEntryAt(f, UInt64(position), e)) return;
    if (e.count == 0 || e.count > 0x7FFFFFFF) return;
    // The bytes go on with their stored count, including a terminating NUL where the file has one.
    // Text that does not lie wholly in the data is left out, and an EXIF value already present
    // stays.
    const std::span<const UInt8> text = Bytefeld(f, e);
    if (text.empty()) return;
    ExifSetTagBytes(bild->Exifdaten, kExifIfd0, tag, kAscii, text.data(), SInt32(e.count));
}

void Tifftaghexholen(UInt16 tag, Str255& text) {
    char puffer[8];
    // Four digits with leading zeros, so tag 270 becomes 010E. With the terminating NUL this takes
    // five of the eight bytes.
    std::snprintf(puffer, sizeof puffer, "%04X", unsigned(tag));
    text.assign(puffer);
}

// The block must begin with the byte-order mark, because all offsets in it count from there. True
// means only that the header was accepted: a damaged directory or a missing thumbnail still gives
// true, with thumbnail offset and length at 0.
bool Tiff_exif_einlesen(Bildrec* bild, const UInt8* block, SInt32 laenge, SInt32 modus, SInt32& thumbnailoffset,
                        SInt32& thumbnaillaenge, SInt32& orientierung) {
    thumbnailoffset = 0;
    thumbnaillaenge = 0;
    if (block == nullptr || laenge < 8) return false;
    ByteReader f(block, std::size_t(laenge));
    // The mark is read in a fixed order because the block's own order is not known yet. Each mark
    // consists of two equal bytes, so the comparison holds for both kinds; the numbers that follow
    // need the order set below.
    const UInt16 ordnung = f.u16be();
    if (ordnung != 0x4949 && ordnung != 0x4D4D) return false;  // "II" or "MM"
    const bool le = ordnung == 0x4949;
    f.setLittleEndian(le);
    const UInt32 kennung = f.u16();
    const SInt64 ifd0 = f.u32();
    // The first directory cannot begin inside the eight header bytes, and its offset must lie
    // within the block.
    if (!f.ok() || kennung <= 41 || ifd0 < 8 || ifd0 > laenge - 1) return false;

    const Str255 leer;
    SInt32 unbekannt = 0;
    SInt32 lpos = 0;
    SInt32 opos = 0;
    Tiffinforec info;
    info.Bild = bild;
    SInt32 position = SInt32(ifd0);
    // Reads IFD0 alone, without following the chain, so that `position` is left at the offset of
    // IFD1 for the step below. Alerts, the unknown-tag list and the transfer into EXIF are
    // switched off.
    Tiffifdlesen(block, position, le, laenge, info, true, unbekannt, nullptr, true, modus, leer, false, lpos, opos,
                 false, false, false, false, false, true);
    orientierung = info.Orientierung;

    // The thumbnail stands in IFD1, the directory after IFD0.
    ByteReader naechster = f.at(UInt64(position));
    // An offset above 2147483647 becomes negative here and fails the lower limit of 8 in the test
    // below.
    SInt32 ifd1 = SInt32(naechster.u32());
    // The values of IFD0 are the fallback; they are replaced only when IFD1 gives a thumbnail
    // length above 0.
    SInt32 thumbnail = info.Jpeginterchangeformat;
    SInt32 thumblaenge = info.Jpeginterchangeformatlaenge;
    if (naechster.ok() && ifd1 >= 8 && ifd1 < laenge - 1 && ifd1 != SInt32(ifd0)) {
        Tiffinforec info1;
        Tiffifdlesen(block, ifd1, le, laenge, info1, true, unbekannt, nullptr, false, modus, leer, false, lpos, opos,
                     false, false, false, false, false, true);
        if (info1.Jpeginterchangeformatlaenge > 0) {
            thumbnail = info1.Jpeginterchangeformat;
            thumblaenge = info1.Jpeginterchangeformatlaenge;
        }
        Tiffinforecfreigeben(info1);
    }
    // Offset and length come unchecked from the directory. They are handed out only when the whole
    // thumbnail lies in the block; otherwise both results stay 0.
    if (thumbnail > 0 && thumblaenge > 0 && f.fits(UInt64(thumbnail), UInt64(thumblaenge))) {
        thumbnailoffset = thumbnail;
        thumbnaillaenge = thumblaenge;
    }
    Tiffinforecfreigeben(info);
    return true;
}

namespace {

// The value of the comment line "key: value" (at most 255 bytes); empty when
// there is none.
std::string Kommentarwert(Bildrec* bild, const char* schluessel) {
    if (bild == nullptr || bild->Kommentarhdl == nullptr || *bild->Kommentarhdl == nullptr || schluessel == nullptr)
        return {};
    const std::string text(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl)));
    // The key must begin the line and be followed by a colon and a space, so looking for SCANNER
    // does not find a SCANNERMAKER line. Upper and lower case count, and the first matching line
    // is used.
    const std::string kopf = std::string(schluessel) + ": ";
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        // Either line-end character ends a line. A CR LF pair yields an empty line in between,
        // which is too short to match any key.
        std::size_t ende = text.find_first_of("\r\n", anfang);
        if (ende == std::string::npos) ende = text.size();
        if (ende - anfang >= kopf.size() && text.compare(anfang, kopf.size(), kopf) == 0) {
            std::string wert = text.substr(anfang + kopf.size(), ende - anfang - kopf.size());
            if (wert.size() > 255) wert.resize(255);
            return wert;
        }
        anfang = ende + 1;
    }
    return {};
}

bool Datumsmuster(const char* w) {
    // Tests the form only: length, separators and digits. Whether month, day or hour are in range
    // is not looked at.
    if (std::strlen(w) != 19) return false;
    for (int i = 0; i < 19; ++i) {
        const char c = w[i];
        // "YYYY:MM:DD hh:mm:ss"
        if (i == 4 || i == 7 || i == 13 || i == 16) {
            if (c != ':') return false;
        } else if (i == 10) {
            if (c != ' ') return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

// Works in place and needs a buffer of at least 256 bytes, however short the text is, because the
// replacement date is written with that limit. An empty text stays empty.
void Tiffdatumnormalisieren(char* wert) {
    if (wert == nullptr || wert[0] == 0) return;
    // Cut before the test, so a valid date with something after it, such as a time zone, is kept
    // without the addition. What still does not fit the pattern is replaced by the current local
    // time.
    if (std::strlen(wert) > 19) wert[19] = 0;
    if (Datumsmuster(wert)) return;
    const std::time_t jetzt = std::time(nullptr);
    std::tm t{};
    localtime_r(&jetzt, &t);
    std::snprintf(wert, 256, "%d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
}

// Places one comment value as an ASCII field, either in the field record itself or in `block` at
// `position`. It returns false when the comment has no such value or the block has no room;
// `position` then stays unchanged and `feld` is empty, so the caller can simply leave the tag out.
bool Tiffasciifeldschreiben(Bildrec* bild, UInt8* block, SInt32 blockgroesse, SInt32& position,
                            const char* schluessel, Tiffasciifeld& feld) {
    feld = Tiffasciifeld{};
    std::string wert = Kommentarwert(bild, schluessel);
    if (wert.empty()) return false;
    if (std::strcmp(schluessel, "DATE") == 0) {
        // Kommentarwert returns at most 255 bytes, so the text and its NUL fit, and the size meets
        // what Tiffdatumnormalisieren needs.
        char puffer[256];
        std::memcpy(puffer, wert.data(), wert.size());
        puffer[wert.size()] = 0;
        Tiffdatumnormalisieren(puffer);
        wert = puffer;
    }
    // The count of an ASCII field includes the NUL. Three characters therefore still fit the
    // four-byte value field, while four characters need a place in the block.
    const SInt32 anzahl = SInt32(wert.size()) + 1;
    if (anzahl <= 4) {
        std::memcpy(feld.Inlinebytes, wert.c_str(), std::size_t(anzahl));
        feld.Inline = true;
        feld.Anzahl = anzahl;
        return true;
    }
    // Values in the block take an even number of bytes, so an even position stays even for the
    // next one. "Scan" has a count of 5 and takes 6 bytes; the count stored in the field remains
    // 5.
    const SInt32 belegt = anzahl + (anzahl & 1);
    // The sum is formed in 64 bits so that a position near the upper limit cannot wrap round and
    // pass the test.
    if (block == nullptr || position < 0 || blockgroesse < 0 || SInt64(position) + belegt > blockgroesse) return false;
    std::memcpy(block + position, wert.c_str(), std::size_t(anzahl));
    if (belegt > anzahl) block[position + anzahl] = 0;
    feld.Offset = position;
    feld.Anzahl = anzahl;
    position += belegt;
    return true;
}
