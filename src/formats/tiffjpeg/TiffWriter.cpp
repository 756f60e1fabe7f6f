// The TIFF writer (save-format code 3): one image, or every frame of an
// animation as a page, as a baseline TIFF file.
//
// A page is laid out in a fixed order: the 8-byte header with the two
// resolutions right behind it (offsets 8 and 16), the colour map or the
// BitsPerSample array at offset 24, then every out-of-line value (comment
// fields, EXIF strings, the EXIF and GPS values, IPTC, ICC profile, XMP,
// Photoshop image resources), each on an even offset; then, with several
// strips, the StripOffsets and StripByteCounts arrays; then IFD0, the GPS and
// the EXIF directories; then the strips. Header, data area and directories
// are assembled in one memory block; the strips are filled one at a time and
// compressed straight into the file (none, PackBits, LZW with or without
// horizontal differencing, CCITT for 1-bit images). The strip offsets and
// byte counts are patched in at the end.
//
// Byte order: "save tiff endianess" chooses big-endian ("MM") or
// little-endian ("II"); every number of the file, the 16-bit samples and the
// values copied from the EXIF record included, is written in that order.
//
// The file is made through Dateianlegenundoeffnen, so an existing file of
// the target's name stays untouched until the page is complete; a failed
// write or a cancel abandons the new file.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "formats/core/Ccitt.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/Rampuffer.h"
#include "formats/core/TiffLzw.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempFiles.h"
#include "foundation/Utilities.h"
#include "foundation/WorkThreads.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/GreyCopy.h"
#include "records/Bildrec.h"
#include "processing/ColourConversion.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Notealrtausfuehren;
using pv::services::Bildnranspringen;

namespace {

constexpr OSType kEigenercreator = FourCC("PXVN");
constexpr OSType kTyptiff = FourCC("TIFF");

// Program strings: compression names of the format text, the page title,
// the progress texts.
constexpr SInt16 kStrunkomprimiert = 4;
constexpr SInt16 kStrpackbits = 5;
constexpr SInt16 kStrccitt3 = 148;
constexpr SInt16 kStrlzw = 149;
constexpr SInt16 kStrccitt4 = 339;
constexpr SInt16 kStrseite = 154;
constexpr SInt16 kStrvon = 155;
constexpr SInt16 kStrlzwschreiben = 160;
constexpr SInt16 kStrpackbitsschreiben = 162;
constexpr SInt16 kStrschreiben = 163;
constexpr SInt16 kStrccittschreiben = 531;
// Note: CCITT compression asked for an image deeper than 1 bit.
constexpr SInt16 kNotizccittnur1bit = 5;
// Message: the CCITT encoder could not write the strips.
constexpr SInt16 kMeldungccittfehlgeschlagen = 360;

// Field types and their sizes in bytes.
enum : UInt16 {
    kTypbyte = 1,
    kTypascii = 2,
    kTypshort = 3,
    kTyplong = 4,
    kTyprational = 5,
    kTypsbyte = 6,
    kTypundefined = 7,
    kTypsshort = 8,
    kTypslong = 9,
    kTypsrational = 10,
    kTypfloat = 11,
    kTypdouble = 12,
};
constexpr SInt32 kTypgroesse[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
SInt32 Typgroesse(UInt16 typ) { return typ < 13 ? kTypgroesse[typ] : 0; }
bool Istbytetyp(UInt16 typ) {
    return typ == kTypbyte || typ == kTypascii || typ == kTypsbyte || typ == kTypundefined;
}

// Tags written.
enum : UInt16 {
    kTagnewsubfiletype = 254,
    kTagbreite = 256,
    kTaghoehe = 257,
    kTagbitspersample = 258,
    kTagkompression = 259,
    kTagphotometrisch = 262,
    kTagfillorder = 266,
    kTiffWriterTagbeschreibung = 270,
    kTagmake = 271,
    kTagmodel = 272,
    kTagstripoffsets = 273,
    kTagorientierung = 274,
    kTagsamplesperpixel = 277,
    kTagrowsperstrip = 278,
    kTagstripbytecounts = 279,
    kTagxaufloesung = 282,
    kTagyaufloesung = 283,
    kTagplanar = 284,
    kTageinheit = 296,
    kTagsoftware = 305,
    kTagdatum = 306,
    kTagartist = 315,
    kTaghost = 316,
    kTagpredictor = 317,
    kTagcolormap = 320,
    kTagextrasamples = 338,
    kTiffWriterTagxmp = 700,
    kTagcopyright = 33432,
    kTiffWriterTagiptc = 33723,
    kTiffWriterTagphotoshop = 34377,
    kTagexififd = 34665,
    kTagexifpixelbreite = 40962,
    kTagexifpixelhoehe = 40963,
    kTiffWriterTagicc = 34675,
    kTaggpsifd = 34853,
};
constexpr UInt16 kTaginterop = 40965;
constexpr UInt16 kTagmakernote = 37500;

// Fixed places of the header.
constexpr SInt32 kPosifd0 = 4;
constexpr SInt32 kPosxaufloesung = 8;
constexpr SInt32 kPosyaufloesung = 16;
constexpr SInt32 kPosdaten = 24;

constexpr SInt32 kStreifenziel = 8192;        // bytes a strip aims at with striping on
constexpr SInt32 kBlockmindestens = 1048576;  // the assembly block's least size
constexpr SInt32 kBlockzusatz = 1024;
constexpr SInt32 kStreifenzusatz = 1024;
constexpr SInt64 kZeilenblock = 65536;  // bytes of rows filled at a time (but a whole strip for CCITT)
constexpr SInt64 kDateihoechstgroesse = 0x7FFF0000;

// Compressions.
constexpr SInt32 kKompohne = 1;
constexpr SInt32 kKompccitt3 = 2;
constexpr SInt32 kKompccitt4 = 4;
constexpr SInt32 kKomplzw = 5;
constexpr SInt32 kKomppackbits = 32773;

// Comment keys and their tags, in the order they are written.
struct Kommentarschluessel {
    const char* schluessel;
    UInt16 tag;
};
constexpr Kommentarschluessel kKommentarschluessel[] = {
    {"DESCRIPTION", kTiffWriterTagbeschreibung}, {"SCANNER", kTagmodel}, {"SOFTWARE", kTagsoftware},
    {"DATE", kTagdatum},               {"OWNER", kTagartist},  {"HOST", kTaghost},
    {"COPYRIGHT", kTagcopyright},      {"SCANNERMAKER", kTagmake},
};
// IFD0 strings the EXIF record may supply.
constexpr UInt16 kExififd0texte[] = {kTagmake, kTagmodel, kTagsoftware, kTagdatum, kTagartist, kTaghost};

// ---- Numbers in the file's byte order

void Setze16(UInt8* p, UInt32 wert, bool intel) {
    if (intel) {
        p[0] = UInt8(wert);
        p[1] = UInt8(wert >> 8);
    } else {
        p[0] = UInt8(wert >> 8);
        p[1] = UInt8(wert);
    }
}
void Setze32(UInt8* p, UInt32 wert, bool intel) {
    if (intel) {
        for (int k = 0; k < 4; ++k) p[k] = UInt8(wert >> (8 * k));
    } else {
        for (int k = 0; k < 4; ++k) p[k] = UInt8(wert >> (24 - 8 * k));
    }
}
UInt32 TiffWriterLies16(const UInt8* p, bool intel) {
    return intel ? UInt32(p[0]) | UInt32(p[1]) << 8 : UInt32(p[0]) << 8 | UInt32(p[1]);
}

// Reverses each element of `groesse` bytes (2, 4 or 8) in place.
void Elementedrehen(UInt8* p, SInt64 laenge, SInt32 groesse) {
    if (groesse < 2) return;
    for (SInt64 i = 0; i + groesse <= laenge; i += groesse) std::reverse(p + i, p + i + groesse);
}

// One directory entry: tag, type, count and the four bytes of its value
// field, already in the file's byte order.
struct Eintrag {
    UInt16 tag = 0;
    UInt16 typ = 0;
    UInt32 anzahl = 0;
    UInt8 feld[4] = {0, 0, 0, 0};
};
Eintrag Shorteintrag(UInt16 tag, UInt32 wert, bool intel) {
    Eintrag e{tag, kTypshort, 1, {}};
    Setze16(e.feld, wert, intel);
    return e;
}
Eintrag Longeintrag(UInt16 tag, UInt16 typ, UInt32 anzahl, UInt32 wert, bool intel) {
    Eintrag e{tag, typ, anzahl, {}};
    Setze32(e.feld, wert, intel);
    return e;
}

// The assembly block with its write position; a write that does not fit
// sets the failure flag and writes nothing.
struct Montage {
    UInt8* p = nullptr;
    SInt32 groesse = 0;
    SInt32 pos = 0;
    bool intel = true;
    bool ok = true;

    bool Platz(SInt64 n) {
        if (n < 0 || pos + n > groesse) ok = false;
        return ok;
    }
    void Bytes(const void* q, SInt64 n) {
        if (!Platz(n)) return;
        if (n > 0) std::memcpy(p + pos, q, std::size_t(n));
        pos += SInt32(n);
    }
    void Null(SInt64 n) {
        if (!Platz(n)) return;
        std::memset(p + pos, 0, std::size_t(n));
        pos += SInt32(n);
    }
    void U16(UInt32 w) {
        if (!Platz(2)) return;
        Setze16(p + pos, w, intel);
        pos += 2;
    }
    void U32(UInt32 w) {
        if (!Platz(4)) return;
        Setze32(p + pos, w, intel);
        pos += 4;
    }
    void Gerade() {
        if (pos % 2 != 0) Null(1);
    }
};

// How a page is written.
struct Seite {
    bool intel = true;
    SInt32 quelltiefe = 0;   // bits per pixel of the source buffer
    SInt32 ausgabebits = 0;  // bits per pixel written: 1..8, 16, 24 or 32
    SInt32 bitsprosample = 0;
    SInt32 samples = 1;
    SInt32 photometrisch = 1;
    bool palette = false;      // ColorMap written
    bool grau = false;         // 2..8-bit grey rows mapped through the palette's levels
    bool invertieren = false;  // 1-bit rows inverted on their way into the file
    bool cmyk = false;
    bool alpha = false;        // 32-bit RGB output: alpha as the fourth sample
    bool sechzehn = false;     // 16-bit grey from the grey copy
    SInt32 zeilenbytes = 0;
    SInt32 kompression = kKompohne;
    SInt32 predictor = 1;
    SInt32 zeilenprostreifen = 1;
    SInt32 streifen = 1;
};

// ---- Rows of a strip

// The grey level of each pixel index for `photometrisch` (0 white is zero,
// 1 black is zero): the top d bits of the red component of the entry at the
// index (1) or at 2^d - 1 - index (0).
void Graustufenbestimmen(const RGBColor* palette, SInt32 tiefe, SInt32 photometrisch, UInt8* stufen) {
    const SInt32 n = SInt32(1) << tiefe;
    for (SInt32 i = 0; i < 256; ++i) stufen[i] = UInt8(i);
    for (SInt32 i = 0; i < n; ++i) {
        const SInt32 k = photometrisch == 0 ? n - 1 - i : i;
        stufen[i] = UInt8(palette[k].red >> (16 - tiefe));
    }
}

// Maps the pixel indexes of a row of `bytes` bytes at `tiefe` bits (2, 4 or
// 8) through the grey levels.
void Tiffgraustufenabbilden(UInt8* zeile, SInt32 bytes, SInt32 tiefe, const UInt8* stufen) {
    if (tiefe == 8) {
        for (SInt32 i = 0; i < bytes; ++i) zeile[i] = stufen[zeile[i]];
        return;
    }
    const UInt32 maske = (UInt32(1) << tiefe) - 1;
    for (SInt32 i = 0; i < bytes; ++i) {
        UInt32 aus = 0;
        for (SInt32 s = 8 - tiefe; s >= 0; s -= tiefe) aus |= UInt32(stufen[(zeile[i] >> s) & maske] & maske) << s;
        zeile[i] = UInt8(aus);
    }
}

// Where the rows come from.
struct Quelle {
    const UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0;
    const pv::tiff::detail::Tiffgraukopie* graukopie = nullptr;
    const UInt8* stufen = nullptr;  // grey levels (Seite::grau)
    // Rows the buffer's decoder still has to provide, asked for (and given
    // up once written) under `lock`.
    pv::bridges::PendingRows* pending = nullptr;
    std::mutex* lock = nullptr;
    void Provide(SInt32 rows) const {
        if (!pending) return;
        std::lock_guard<std::mutex> l(*lock);
        pending->Provide(rows);
    }
    void Consumed(SInt32 rows) const {
        if (!pending) return;
        std::lock_guard<std::mutex> l(*lock);
        pending->Consumed(rows);
    }
};

// Fills `block` with the `zeilen` rows of the page from row `erste` on.
void Zeilenfuellen(const Seite& s, const Quelle& q, SInt32 breite, SInt32 erste, SInt32 zeilen, UInt8* block) {
    for (SInt32 k = 0; k < zeilen; ++k) {
        const SInt32 y = erste + k;
        UInt8* z = block + SInt64(k) * s.zeilenbytes;
        if (s.sechzehn) {
            const UInt16* g = q.graukopie->daten + SInt64(y) * q.graukopie->breite;
            for (SInt32 x = 0; x < breite; ++x) Setze16(z + 2 * x, g[x], s.intel);
            continue;
        }
        const UInt8* r = q.basis + SInt64(y) * q.zeilenbytes;
        if (s.ausgabebits == 32) {
            if (s.cmyk) {
                std::memcpy(z, r, std::size_t(4) * std::size_t(breite));
            } else {
                for (SInt32 x = 0; x < breite; ++x) {  // alpha, red, green, blue
                    z[4 * x] = r[4 * x + 1];
                    z[4 * x + 1] = r[4 * x + 2];
                    z[4 * x + 2] = r[4 * x + 3];
                    z[4 * x + 3] = r[4 * x];
                }
            }
        } else if (s.ausgabebits == 24 && s.quelltiefe == 32) {
            for (SInt32 x = 0; x < breite; ++x) {
                z[3 * x] = r[4 * x + 1];
                z[3 * x + 1] = r[4 * x + 2];
                z[3 * x + 2] = r[4 * x + 3];
            }
        } else if (s.ausgabebits == 24) {  // 16-bit source: 5 bits per component
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt32 w = UInt32(r[2 * x]) << 8 | r[2 * x + 1];
                const UInt32 c[3] = {(w >> 10) & 31, (w >> 5) & 31, w & 31};
                for (int i = 0; i < 3; ++i) z[3 * x + i] = UInt8(c[i] * 8 + c[i] / 4);
            }
        } else {
            std::memcpy(z, r, std::size_t(s.zeilenbytes));
            if (s.grau) Tiffgraustufenabbilden(z, s.zeilenbytes, s.ausgabebits, q.stufen);
            if (s.invertieren)
                for (SInt32 i = 0; i < s.zeilenbytes; ++i) z[i] = UInt8(~z[i]);
        }
    }
}

// Fills `block` with the rows of strip `nr` and returns their number.
SInt32 Tiffstreifenfuellen(const Seite& s, const Quelle& q, SInt32 breite, SInt32 hoehe, SInt32 nr, UInt8* block) {
    const SInt32 erste = nr * s.zeilenprostreifen;
    const SInt32 zeilen = std::min(s.zeilenprostreifen, hoehe - erste);
    Zeilenfuellen(s, q, breite, erste, zeilen, block);
    return zeilen;
}

// Horizontal differencing (Predictor 2), from the last sample of each row to
// the first: 8-bit samples byte by byte, 24- and 32-bit pixels per component,
// 16-bit samples as whole 16-bit words in the file's byte order.
void Differenzieren(const Seite& s, UInt8* block, SInt32 zeilen, SInt32 breite) {
    for (SInt32 k = 0; k < zeilen; ++k) {
        UInt8* z = block + SInt64(k) * s.zeilenbytes;
        if (s.sechzehn) {
            for (SInt32 x = breite - 1; x >= 1; --x)
                Setze16(z + 2 * x, (TiffWriterLies16(z + 2 * x, s.intel) - TiffWriterLies16(z + 2 * x - 2, s.intel)) & 0xFFFF, s.intel);
            continue;
        }
        const SInt32 schritt = s.ausgabebits / 8;  // 1, 3 or 4
        for (SInt32 i = breite * schritt - 1; i >= schritt; --i) z[i] = UInt8(z[i] - z[i - schritt]);
    }
}

// ---- LZW on several threads
//
// Strips are independent LZW streams: they are filled row by row and encoded
// on the threads the process may use and written in order as they are done. A
// single strip (no striping) is cut into pieces of whole rows, each encoded
// apart as a piece of one stream (LzwStrom) and joined bit for bit. The jobs
// do not depend on the number of threads (one thread does them in turn), so
// neither do the bytes written.

constexpr SInt64 kLzwparallelab = 1 << 20;      // raw bytes of a page from which threads are used
constexpr SInt64 kLzwstueckbytes = 1 << 20;     // raw bytes per piece of a single strip, about

// Bits appended without gaps; whole bytes are taken out by the writer.
struct TiffWriterBitfolge {
    std::vector<UInt8> bytes;
    UInt8 rest = 0;     // the pending bits, from the top
    int restbits = 0;   // 0..7

    void Anhaengen(const UInt8* p, SInt64 bits) {
        const SInt64 ganze = bits / 8;
        const int uebrig = int(bits % 8);
        if (restbits == 0) {
            bytes.insert(bytes.end(), p, p + ganze);
        } else if (ganze > 0) {
            // Each byte out of the end of one input byte and the start of the
            // next (a loop without dependences from byte to byte).
            const std::size_t alt = bytes.size();
            bytes.resize(alt + std::size_t(ganze));
            UInt8* z = bytes.data() + alt;
            const int links = 8 - restbits;
            z[0] = UInt8(rest | (p[0] >> restbits));
            for (SInt64 i = 1; i < ganze; ++i) z[i] = UInt8((p[i - 1] << links) | (p[i] >> restbits));
            rest = UInt8(p[ganze - 1] << links);
        }
        if (uebrig > 0) {
            const UInt8 b = UInt8(p[ganze] & UInt8(0xFF00 >> uebrig));
            rest = UInt8(rest | (b >> restbits));
            const int zusammen = restbits + uebrig;
            if (zusammen >= 8) {
                bytes.push_back(rest);
                rest = UInt8(b << (8 - restbits));
                restbits = zusammen - 8;
            } else {
                restbits = zusammen;
            }
        }
    }
    // The last partial byte, padded with zero bits.
    void Abschliessen() {
        if (restbits > 0) bytes.push_back(rest);
        rest = 0;
        restbits = 0;
    }
};

// The LZW strips of a page on several threads. Jobs, in file order: each
// piece of a single strip, or a run of whole strips of about kLzwstueckbytes.
// A thread fills a job's rows one at a time into a row of its own, feeds them
// to its encoder and leaves the job's bytes in one of a few slots; the calling
// thread writes the slots in order as they are done, so no more than
// `fenster` jobs' bytes are held at once and no buffer holds a strip's rows.
// `position` is the file position of the first strip and moves on past the
// last; the strips' offsets and byte counts go into the arrays.
bool Lzwparallelschreiben(const Seite& s, const Quelle& q, SInt32 breite, SInt32 hoehe, int threads, SInt16 datei,
                          SInt32 modus, const Str255& dateiname, Prozentdialogrec* prozent, SInt32& position,
                          UInt32* streifenoffsets, UInt32* streifenbytes, bool& abgebrochen) {
    const bool stuecke = s.streifen == 1;
    const SInt32 einheitzeilen =
        stuecke ? SInt32(std::clamp<SInt64>(kLzwstueckbytes / std::max<SInt32>(1, s.zeilenbytes), 1, hoehe))
                : s.zeilenprostreifen;
    const SInt32 einheiten = stuecke ? (hoehe + einheitzeilen - 1) / einheitzeilen : s.streifen;
    const SInt32 jeauftrag =
        stuecke ? 1
                : SInt32(std::clamp<SInt64>(kLzwstueckbytes / std::max<SInt64>(1, SInt64(einheitzeilen) * s.zeilenbytes),
                                            1, einheiten));
    const SInt32 auftraege = (einheiten + jeauftrag - 1) / jeauftrag;
    // On one thread the calling thread does the jobs itself: the same jobs,
    // so the same bytes as on several.
    const int team = threads > 1 ? std::clamp<int>(threads, 1, std::max<SInt32>(1, auftraege)) : 0;
    const SInt32 fenster = team + 2;

    struct Platz {
        std::vector<UInt8> bytes;     // the job's strips, each padded to an even length, or the piece
        std::vector<SInt32> laengen;  // the strips' lengths without the padding
        SInt64 bits = 0;              // the piece's length in bits
        bool fertig = false;
        bool ok = false;
    };
    std::vector<Platz> plaetze;
    try {
        plaetze.resize(std::size_t(fenster));
    } catch (const std::bad_alloc&) {
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }
    const std::size_t zeilengroesse = std::size_t(s.zeilenbytes) + std::size_t(kStreifenzusatz);

    auto kodieren = [&](SInt32 auftrag, Platz& p, LzwStrom& strom, std::vector<UInt8>& zeile) {
        p.bytes.clear();
        p.laengen.clear();
        p.bits = 0;
        try {
            if (zeile.size() < zeilengroesse) zeile.resize(zeilengroesse);
            const SInt32 u0 = auftrag * jeauftrag, u1 = std::min(einheiten, u0 + jeauftrag);
            for (SInt32 u = u0; u < u1; ++u) {
                LzwStueck art = LzwStueck::ganz;
                if (stuecke && einheiten > 1)
                    art = u == 0 ? LzwStueck::erstes : u == einheiten - 1 ? LzwStueck::letztes : LzwStueck::mittleres;
                const std::size_t anfang = p.bytes.size();
                if (!strom.Anfangen(p.bytes, art)) return false;
                const SInt32 erste = u * einheitzeilen, zeilen = std::min(einheitzeilen, hoehe - erste);
                q.Provide(erste + zeilen);
                for (SInt32 k = 0; k < zeilen; ++k) {
                    Zeilenfuellen(s, q, breite, erste + k, 1, zeile.data());
                    if (s.predictor == 2) Differenzieren(s, zeile.data(), 1, breite);
                    strom.Zufuehren(zeile.data(), s.zeilenbytes);
                }
                if (!strom.Beenden(&p.bits)) return false;
                const SInt32 laenge = SInt32(p.bytes.size() - anfang);
                p.laengen.push_back(laenge);
                if (!stuecke && laenge % 2 != 0) p.bytes.push_back(0);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    };

    std::mutex mx;
    std::condition_variable cv;
    SInt32 vergeben = 0, geschrieben = 0;
    bool halt = false;
    auto arbeiter = [&] {
        LzwStrom strom;
        std::vector<UInt8> zeile;
        for (;;) {
            SInt32 auftrag = 0;
            {
                std::unique_lock<std::mutex> l(mx);
                cv.wait(l, [&] { return halt || vergeben >= auftraege || vergeben < geschrieben + fenster; });
                if (halt || vergeben >= auftraege) return;
                auftrag = vergeben++;
            }
            Platz& p = plaetze[std::size_t(auftrag % fenster)];
            const bool gelungen = kodieren(auftrag, p, strom, zeile);
            {
                std::lock_guard<std::mutex> l(mx);
                p.ok = gelungen;
                p.fertig = true;
            }
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < team; ++t) {
        try {
            pool.emplace_back(arbeiter);
        } catch (const std::exception&) {
            break;  // the threads started share the jobs; with none the calling thread does them
        }
    }

    LzwStrom eigener;
    std::vector<UInt8> eigenezeile;
    TiffWriterBitfolge folge;
    SInt64 stromlaenge = 0;
    const UInt8 pad = 0;
    auto folgeschreiben = [&](bool alles) {
        if (alles) folge.Abschliessen();
        if (folge.bytes.empty()) return true;
        if (!Blockschreiben(datei, SInt32(folge.bytes.size()), folge.bytes.data(), modus)) return false;
        stromlaenge += SInt64(folge.bytes.size());
        folge.bytes.clear();
        return true;
    };
    bool ok = true;
    for (SInt32 auftrag = 0; auftrag < auftraege && ok && !abgebrochen; ++auftrag) {
        Platz& p = plaetze[std::size_t(auftrag % fenster)];
        if (pool.empty()) {
            p.ok = kodieren(auftrag, p, eigener, eigenezeile);
        } else {
            std::unique_lock<std::mutex> l(mx);
            cv.wait(l, [&] { return p.fertig; });
        }
        if (!p.ok) {
            Systemalrtausfuehren(memFullErr, dateiname, modus);
            ok = false;
            break;
        }
        if (stuecke) {
            try {
                folge.Anhaengen(p.bytes.data(), p.bits);
            } catch (const std::bad_alloc&) {
                Systemalrtausfuehren(memFullErr, dateiname, modus);
                ok = false;
                break;
            }
            ok = folgeschreiben(auftrag == auftraege - 1);
        } else {
            ok = Blockschreiben(datei, SInt32(p.bytes.size()), p.bytes.data(), modus);
            const SInt32 u0 = auftrag * jeauftrag;
            for (std::size_t k = 0; k < p.laengen.size() && ok; ++k) {
                const SInt32 laenge = p.laengen[k];
                streifenoffsets[u0 + SInt32(k)] = UInt32(position);
                streifenbytes[u0 + SInt32(k)] = UInt32(laenge);
                position += laenge + laenge % 2;
            }
        }
        bool stop = false;
        const SInt32 fertigeeinheiten = std::min(einheiten, (auftrag + 1) * jeauftrag);
        // The rows of the jobs written are not read again.
        q.Consumed(SInt32(std::min<SInt64>(hoehe, SInt64(fertigeeinheiten) * einheitzeilen)));
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(fertigeeinheiten) * 100 / einheiten), true, stop);
        if (stop) abgebrochen = true;
        {
            std::lock_guard<std::mutex> l(mx);
            p.fertig = false;
            ++geschrieben;
        }
        cv.notify_all();
    }
    {
        std::lock_guard<std::mutex> l(mx);
        halt = true;
    }
    cv.notify_all();
    for (std::thread& t : pool) t.join();
    if (ok && !abgebrochen && stuecke) {
        if (stromlaenge % 2 != 0) ok = Blockschreiben(datei, 1, &pad, modus);
        streifenoffsets[0] = UInt32(position);
        streifenbytes[0] = UInt32(stromlaenge);
        position += SInt32(stromlaenge + stromlaenge % 2);
    }
    return ok;
}

// PackBits (the toolbox's run-length scheme) of one row: runs of three and
// more equal bytes as a count byte 1 - n and the byte, everything else as a
// count byte n - 1 and n literal bytes, at most 128 bytes each. `aus` holds
// n + (n + 127) / 128 bytes. Returns the packed length.
SInt32 Packbits(const UInt8* z, SInt32 n, UInt8* aus) {
    SInt32 o = 0;
    SInt32 i = 0;
    while (i < n) {
        SInt32 r = 1;
        while (i + r < n && r < 128 && z[i + r] == z[i]) ++r;
        if (r >= 3) {
            aus[o++] = UInt8(257 - r);
            aus[o++] = z[i];
            i += r;
            continue;
        }
        SInt32 u = 0;
        while (i + u < n && u < 128) {
            if (i + u + 2 < n && z[i + u] == z[i + u + 1] && z[i + u] == z[i + u + 2]) break;
            ++u;
        }
        aus[o++] = UInt8(u - 1);
        std::memcpy(aus + o, z + i, std::size_t(u));
        o += u;
        i += u;
    }
    return o;
}

// ---- Preferences

const Parameterrec& Parameter() { return pv::prefs::Settings(); }

SInt32 Kompressionswahl(SInt32 methode, SInt32& predictor) {
    predictor = 1;
    switch (methode) {
        case 2: return kKomppackbits;
        case 3: return kKomplzw;
        case 4: predictor = 2; return kKomplzw;
        case 5: return kKompccitt3;
        case 6: return kKompccitt4;
        default: return kKompohne;
    }
}

// ---- Metadata of the data area

// Copies the EXIF directory's (or the GPS directory's) entries of the
// record into `eintraege`, their longer values into the block.
void Exifverzeichniskopieren(const ExifInfo* info, UInt16 ifd, Montage& m, std::vector<Eintrag>& eintraege) {
    const bool blockintel = info->byteOrder != 0;
    const SInt32 anzahl = std::clamp(info->tagCount, SInt32(0), kExifMaxTags);
    for (SInt32 i = 0; i < anzahl && m.ok; ++i) {
        const ExifTagEntry& t = info->tags[i];
        if (t.ifd != ifd || t.tag == kTaginterop || t.tag == kTagmakernote) continue;
        const SInt32 groesse = Typgroesse(t.type);
        const SInt64 laenge = SInt64(t.count) * groesse;
        if (groesse == 0 || t.count == 0) continue;
        Eintrag e{t.tag, t.type, t.count, {}};
        // Element size for the byte order: rationals are two 32-bit words.
        const SInt32 element = t.type == kTyprational || t.type == kTypsrational ? 4 : groesse;
        if (laenge > 4) {
            // A value whose copy is shorter than its count says is dropped.
            if (!t.data || SInt64(t.dataLength) < laenge) continue;
            if (!m.Platz(laenge + 1)) return;
            UInt8* ziel = m.p + m.pos;
            std::memcpy(ziel, t.data, std::size_t(laenge));
            // The record keeps SHORT, LONG, SLONG, RATIONAL and SRATIONAL
            // copies big-endian and the other numbers in its block's order.
            const bool grossgespeichert = t.type == kTypshort || t.type == kTyplong || t.type == kTypslong ||
                                          t.type == kTyprational || t.type == kTypsrational;
            const bool gespeichertintel = grossgespeichert ? false : blockintel;
            if (!Istbytetyp(t.type) && gespeichertintel != m.intel) Elementedrehen(ziel, laenge, element);
            Setze32(e.feld, UInt32(m.pos), m.intel);
            m.pos += SInt32(laenge);
            m.Gerade();
        } else if (t.dataLength > 0 && t.data) {
            if (SInt64(t.dataLength) < laenge) continue;
            std::memcpy(e.feld, t.data, std::size_t(laenge));
            const bool grossgespeichert = t.type == kTypshort || t.type == kTyplong || t.type == kTypslong;
            const bool gespeichertintel = grossgespeichert ? false : blockintel;
            if (!Istbytetyp(t.type) && gespeichertintel != m.intel) Elementedrehen(e.feld, laenge, element);
        } else if (Istbytetyp(t.type)) {
            std::memcpy(e.feld, &t.value, 4);
        } else if (t.type == kTypshort && t.count == 1) {
            Setze16(e.feld, t.value, m.intel);
        } else {
            // The inline value is the 32-bit word as the source block held
            // it: its bytes in the block's order, element by element into
            // the file's order.
            Setze32(e.feld, t.value, blockintel);
            if (blockintel != m.intel) Elementedrehen(e.feld, laenge, element);
        }
        eintraege.push_back(e);
    }
}

// The length of a length-prefixed name kept in a handle (0 for none).
SInt32 Namenslaenge(Handle name) {
    if (!name || !*name || GetHandleSize(name) < 1) return 0;
    return std::min<SInt32>(UInt8((*name)[0]), SInt32(GetHandleSize(name)) - 1);
}

// A resource's data length as far as its handle holds it.
SInt32 Ressourcenlaenge(const Pfadeintrag& p) {
    if (!p.daten || !*p.daten || p.groesse <= 0) return 0;
    return std::min<SInt32>(p.groesse, SInt32(GetHandleSize(p.daten)));
}

// Writes the Photoshop image resource blocks ("8BIM", id, padded name,
// length, data, pad byte) of the image's paths.
void Photoshopressourcenschreiben(const Bildrec* bild, Montage& m) {
    const SInt32 anzahl = std::clamp(bild->Pfadanzahl, SInt32(0), kPfademaxanzahl);
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Pfadeintrag& p = bild->Pfade[i];
        const SInt32 laenge = Ressourcenlaenge(p);
        const SInt32 namenslaenge = Namenslaenge(p.name);
        const UInt8 kennung[4] = {'8', 'B', 'I', 'M'};
        m.Bytes(kennung, 4);
        const bool intel = m.intel;
        m.intel = false;
        m.U16(UInt32(p.id) & 0xFFFF);
        const UInt8 n = UInt8(namenslaenge);
        m.Bytes(&n, 1);
        if (namenslaenge > 0) m.Bytes(*p.name + 1, namenslaenge);
        if ((namenslaenge + 1) % 2 != 0) m.Null(1);
        m.U32(UInt32(laenge));
        m.intel = intel;
        if (laenge > 0) m.Bytes(*p.daten, laenge);
        if (laenge % 2 != 0) m.Null(1);
    }
}

SInt64 Photoshopressourcengroesse(const Bildrec* bild) {
    SInt64 summe = 0;
    const SInt32 anzahl = std::clamp(bild->Pfadanzahl, SInt32(0), kPfademaxanzahl);
    for (SInt32 i = 0; i < anzahl; ++i)
        summe += 4 + 2 + 2 + Namenslaenge(bild->Pfade[i].name) + 4 + Ressourcenlaenge(bild->Pfade[i]) + 1;
    return summe;
}

SInt64 Exifgroesse(const ExifInfo* info) {
    if (!info) return 0;
    SInt64 summe = 0;
    const SInt32 anzahl = std::clamp(info->tagCount, SInt32(0), kExifMaxTags);
    for (SInt32 i = 0; i < anzahl; ++i) summe += SInt64(info->tags[i].dataLength) + 2 + 12;
    return summe;
}

// A block freed when the page ends.
struct Zeigerblock {
    Ptr p = nullptr;
    ~Zeigerblock() {
        if (p) DisposePtr(p);
    }
};

// Locks a pixel buffer for the page and unlocks it when it was unlocked.
struct Sperre {
    GWorldPtr gw = nullptr;
    bool gesperrt = false;
    void Setzen(GWorldPtr g) {
        gw = g;
        gesperrt = g && PrvIsGWorldLocked(g) == 0;
        if (gesperrt) PrvLockGWorld(g);
    }
    ~Sperre() {
        if (gesperrt) PrvUnlockGWorld(gw);
    }
};

bool Dateiposition(SInt16 datei, SInt32 position, const Str255& name, SInt32 modus) {
    const OSErr status = Dateipositionsetzen(datei, position);
    if (status != noErr) Systemalrtausfuehren(status, name, modus);
    return status == noErr;
}

// The 16-bit grey samples the image record holds, while they are in step
// with its pixels (processing/GreyCopy.h); nil otherwise.
const pv::tiff::detail::Tiffgraukopie* Graukopiedesbildes(const Bildrec* bild) {
    thread_local pv::tiff::detail::Tiffgraukopie kopie;
    if (!pv::processing::Graukopieimtakt(bild)) return nullptr;
    kopie = {reinterpret_cast<const UInt16*>(*bild->Graukopie16), 1, bild->Bildbreite, bild->Bildhoehe};
    return &kopie;
}

// The record's own copy, found in step with the pixels being written: it
// stays valid after levels and gamma changed the image.
bool Eigenegraukopie(const Bildrec* bild, GWorldPtr quelle, const pv::tiff::detail::Tiffgraukopie* graukopie) {
    return quelle == bild->Bildgworld && bild->Graukopie16 &&
           graukopie->daten == reinterpret_cast<const UInt16*>(*bild->Graukopie16) &&
           pv::processing::Graukopieimtakt(bild);
}

}  // namespace

namespace pv::tiff::detail {

bool Tiffschreibenmitgraukopie(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               double aufloesungx, double aufloesungy, SInt32 modus, Prozentdialogrec* prozent,
                               const Str255& seitentitel, const Tiffgraukopie* graukopie) {
    const Str255 dateiname(ziel.name);
    if (!bild || !quelle || breite <= 0 || hoehe <= 0) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }
    const Parameterrec& par = Parameter();
    Seite s;
    s.intel = par.Savetiffendianess == 0;

    // ---- Source: the image's CMYK copy for a CMYK image.
    GWorldPtr pixel = quelle;
    Sperre cmyksperre;
    // Rows still to come from the buffer's decoder are taken as the strips
    // are filled; the CMYK copy needs all of them.
    if (pv::bridges::PendingRowsOf(quelle) &&
        ((bild->Farbmodus == 5 && PrvGetPixelDepth(quelle) == 32) ||
         (PrvGetPixelDepth(quelle) != 8 && PrvGetPixelDepth(quelle) != 32)))
        pv::bridges::CompletePendingRows(quelle);
    if (bild->Farbmodus == 5 && PrvGetPixelDepth(quelle) == 32) {
        Convertrgbtocmyk(bild, modus, prozent);
        if (bild->Cmykgworld) {
            pixel = bild->Cmykgworld;
            cmyksperre.Setzen(pixel);
            s.cmyk = true;
        }
    }
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(pixel, &gwbreite, &gwhoehe);
    s.quelltiefe = PrvGetPixelDepth(pixel);
    if (breite > gwbreite || hoehe > gwhoehe ||
        !(s.quelltiefe == 1 || s.quelltiefe == 2 || s.quelltiefe == 4 || s.quelltiefe == 8 || s.quelltiefe == 16 ||
          s.quelltiefe == 32)) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }

    // ---- Samples and photometric interpretation.
    const Bildpalette& palette = bild->Bildpalette;
    const SInt32 d = s.quelltiefe;
    if (d == 1) {
        s.ausgabebits = s.bitsprosample = 1;
        const RGBColor& c = palette[0];
        const bool weiss = (c.red >> 8) == 255 && (c.green >> 8) == 255 && (c.blue >> 8) == 255;
        s.photometrisch = weiss ? 0 : 1;
        const SInt32 gewuenscht = par.Savetiffphotometric;
        if ((gewuenscht == 0 || gewuenscht == 1) && gewuenscht != s.photometrisch) {
            s.photometrisch = gewuenscht;
            s.invertieren = true;
        }
    } else if (d <= 8) {
        s.ausgabebits = s.bitsprosample = d;
        if (Graustufenpalette(palette, SInt16(d), true)) {
            s.photometrisch = 0;
            s.grau = true;
        } else if (Graustufenpalette(palette, SInt16(d), false)) {
            s.photometrisch = 1;
            s.grau = true;
        } else {
            s.photometrisch = 3;
            s.palette = true;
        }
    } else {
        s.bitsprosample = 8;
        if (s.cmyk) {
            s.photometrisch = 5;
            s.ausgabebits = 32;
            s.samples = 4;
        } else {
            s.photometrisch = 2;
            // Alpha travels in the first byte of 32-bit pixels; 16-bit
            // pixels have none.
            s.alpha = bild->Alphagworld != nullptr && d == 32;
            s.ausgabebits = s.alpha ? 32 : 24;
            s.samples = s.alpha ? 4 : 3;
        }
    }
    s.zeilenbytes = d <= 8 ? Bpsminimalbestimmen(d, breite) : breite * (s.ausgabebits / 8);

    // 16-bit grey from the image's grey copy of the same size.
    if (par.Savetiff16bit != 0 && graukopie && graukopie->daten && graukopie->kanaele == 1 &&
        graukopie->breite == breite && graukopie->hoehe == hoehe && d == 8 && s.grau &&
        (!bild->Bildveraendert || Eigenegraukopie(bild, quelle, graukopie))) {
        s.sechzehn = true;
        s.grau = false;
        s.ausgabebits = s.bitsprosample = 16;
        s.zeilenbytes = 2 * breite;
    }

    // ---- Compression.
    s.kompression = Kompressionswahl(par.Savetiffmethod, s.predictor);
    if (s.predictor == 2 && s.ausgabebits < 8) s.predictor = 1;
    if ((s.kompression == kKompccitt3 || s.kompression == kKompccitt4) && s.ausgabebits != 1) {
        Notealrtausfuehren(kNotizccittnur1bit, dateiname, modus);
        s.kompression = kKompohne;
    }

    // ---- Strips.
    if (par.Savetiffusestriping != 0) {
        s.zeilenprostreifen = std::max<SInt32>(1, kStreifenziel / s.zeilenbytes);
        if (s.zeilenprostreifen >= hoehe) s.zeilenprostreifen = hoehe / 2 + 1;
    } else {
        s.zeilenprostreifen = hoehe;
    }
    s.streifen = (hoehe + s.zeilenprostreifen - 1) / s.zeilenprostreifen;
    const SInt64 streifengroesse = SInt64(s.zeilenprostreifen) * s.zeilenbytes;
    if (SInt64(s.zeilenbytes) * hoehe > kDateihoechstgroesse / 2 || streifengroesse > kDateihoechstgroesse / 2) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }

    // ---- ICC profile.
    Zeigerblock profil;
    SInt32 profillaenge = 0;
    if (par.Savetifficc != 0 && !bild->Labdaten) {
        OSErr status = 1;
        if (bild->Farbmodus == 4 && bild->Farbprofilaktiv)
            status = PrvFlattenProfile(bild->Farbprofilspec, bild->Farbprofilname, profillaenge, profil.p);
        else if (bild->Farbmodus == 5 && bild->Cmykprofilaktiv)
            status = PrvFlattenProfile(bild->Cmykprofilspec, Str255(), profillaenge, profil.p);
        if (status != noErr || profillaenge <= 0) {
            if (profil.p) DisposePtr(profil.p);
            profil.p = nullptr;
            profillaenge = 0;
        }
    }
    // IPTC block.
    Handle iptc = nullptr;
    if (par.Savetiffiptc != 0 && bild->Iptcdaten) iptc = Iptcrecorderzeugen(bild->Iptcdaten);
    struct Handlefrei {
        Handle& h;
        ~Handlefrei() {
            if (h) DisposeHandle(h);
        }
    } iptcfrei{iptc};
    const SInt32 iptclaenge = iptc && *iptc ? SInt32(GetHandleSize(iptc)) : 0;
    const ExifInfo* exif = par.Savetiffexif != 0 ? bild->Exifdaten : nullptr;
    const SInt32 xmplaenge =
        par.Savetiffembedxmp != 0 && bild->Xmphdl && *bild->Xmphdl ? SInt32(GetHandleSize(bild->Xmphdl)) : 0;
    const bool ressourcen = par.Savetiffpathes != 0 && bild->Pfadanzahl > 0;
    const SInt32 kommentarlaenge =
        bild->Kommentarhdl && *bild->Kommentarhdl ? SInt32(GetHandleSize(bild->Kommentarhdl)) : 0;

    // ---- Blocks: the assembly block holds header, data area and
    // directories (and later the packed rows and the LZW output), sized from
    // the metadata to be written.
    SInt64 montagegroesse = std::max<SInt64>(SInt64(5) * breite + kBlockzusatz, kBlockmindestens);
    montagegroesse += profillaenge + 2 + iptclaenge + 4 + xmplaenge + 2 + Exifgroesse(exif) +
                      SInt64(std::size(kKommentarschluessel) + 1) * (kommentarlaenge + 24) +
                      (ressourcen ? Photoshopressourcengroesse(bild) : 0);
    if (montagegroesse > kDateihoechstgroesse / 2) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }
    const SInt32 speicherart = modus == 1 || modus == 2 ? modus : 0;
    // LZW of a large page in jobs, on the threads there are: the strips (or
    // the pieces of a single strip) in buffers of their own, no strip block
    // of the page. One thread takes the same jobs, so a file has the same
    // bytes whatever the number of threads.
    const int threads = pv::threads::Arbeitsthreads();
    const bool lzwparallel = s.kompression == kKomplzw && SInt64(s.zeilenbytes) * hoehe >= kLzwparallelab;
    // The rows filled at a time: a whole strip for CCITT, else a block of
    // about kZeilenblock bytes.
    const bool ccitt = s.kompression == kKompccitt3 || s.kompression == kKompccitt4;
    const SInt32 blockzeilen =
        ccitt ? s.zeilenprostreifen
              : SInt32(std::clamp<SInt64>(kZeilenblock / std::max<SInt32>(1, s.zeilenbytes), 1, s.zeilenprostreifen));
    Zeigerblock offsets, counts, montageblock, streifenblock;
    if (!Speicherptrholen(offsets.p, 4 * s.streifen, 0, speicherart) ||
        !Speicherptrholen(counts.p, 4 * s.streifen, 0, speicherart) ||
        !Speicherptrholen(montageblock.p, SInt32(montagegroesse), 0, speicherart) ||
        (!lzwparallel &&
         !Speicherptrholen(streifenblock.p, SInt32(SInt64(blockzeilen) * s.zeilenbytes), kStreifenzusatz, speicherart)))
        return false;
    auto* streifenoffsets = reinterpret_cast<UInt32*>(offsets.p);
    auto* streifenbytes = reinterpret_cast<UInt32*>(counts.p);

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kEigenercreator, kTyptiff, datei, false, modus)) return false;
    bool ok = true;
    bool abgebrochen = false;
    auto Abbrechen = [&]() {
        pv::io::AbandonFile(datei);
        return false;
    };

    // ---- Header and data area.
    Montage m;
    m.p = reinterpret_cast<UInt8*>(montageblock.p);
    m.groesse = SInt32(montagegroesse);
    m.intel = s.intel;
    const UInt8 kennung = s.intel ? 'I' : 'M';
    m.Bytes(&kennung, 1);
    m.Bytes(&kennung, 1);
    m.U16(42);
    m.U32(0);
    for (double a : {aufloesungx, aufloesungy}) {
        const double zaehler = std::round(a * 10.0);
        m.U32(zaehler > 0 && zaehler < 4294967295.0 ? UInt32(zaehler) : 720);
        m.U32(10);
    }
    if (s.palette) {
        const SInt32 n = SInt32(1) << d;
        for (SInt32 i = 0; i < n; ++i) m.U16(palette[i].red);
        for (SInt32 i = 0; i < n; ++i) m.U16(palette[i].green);
        for (SInt32 i = 0; i < n; ++i) m.U16(palette[i].blue);
    } else if (s.samples > 1) {
        for (SInt32 i = 0; i < s.samples; ++i) m.U16(8);
    }

    std::vector<Eintrag> ifd0;
    auto Hat = [&](UInt16 tag) {
        return std::any_of(ifd0.begin(), ifd0.end(), [tag](const Eintrag& e) { return e.tag == tag; });
    };
    // Comment fields.
    if (par.Savetiffcom != 0) {
        for (const Kommentarschluessel& k : kKommentarschluessel) {
            Tiffasciifeld feld;
            if (!Tiffasciifeldschreiben(bild, m.p, m.groesse, m.pos, k.schluessel, feld) || feld.Anzahl <= 0) continue;
            Eintrag e{k.tag, kTypascii, UInt32(feld.Anzahl), {}};
            if (feld.Inline)
                std::memcpy(e.feld, feld.Inlinebytes, 4);
            else
                Setze32(e.feld, UInt32(feld.Offset), s.intel);
            ifd0.push_back(e);
        }
        m.Gerade();
    }
    // Without any keyed value the whole comment becomes the description.
    if (ifd0.empty() && kommentarlaenge > 0) {
        HLock(bild->Kommentarhdl);
        const auto* text = reinterpret_cast<const UInt8*>(*bild->Kommentarhdl);
        const SInt32 anzahl = kommentarlaenge + (text[kommentarlaenge - 1] != 0 ? 1 : 0);
        Eintrag e{kTiffWriterTagbeschreibung, kTypascii, UInt32(anzahl), {}};
        if (anzahl <= 4) {
            std::memcpy(e.feld, text, std::size_t(kommentarlaenge));
        } else {
            Setze32(e.feld, UInt32(m.pos), s.intel);
            m.Bytes(text, kommentarlaenge);
            if (anzahl > kommentarlaenge) m.Null(1);
            m.Gerade();
        }
        HUnlock(bild->Kommentarhdl);
        ifd0.push_back(e);
    }
    // IFD0 strings, EXIF and GPS directories of the EXIF record.
    std::vector<Eintrag> exifeintraege, gpseintraege;
    if (exif) {
        const SInt32 anzahl = std::clamp(exif->tagCount, SInt32(0), kExifMaxTags);
        for (UInt16 tag : kExififd0texte) {
            if (Hat(tag)) continue;
            for (SInt32 i = 0; i < anzahl; ++i) {
                const ExifTagEntry& t = exif->tags[i];
                if (t.ifd != kExifIfd0 || t.tag != tag || t.type != kTypascii) continue;
                if (t.dataLength > 4 && t.data) {
                    const SInt32 laenge = SInt32(t.dataLength);
                    const SInt32 zaehler = laenge + (t.data[laenge - 1] != 0 ? 1 : 0);
                    Eintrag e{tag, kTypascii, UInt32(zaehler), {}};
                    Setze32(e.feld, UInt32(m.pos), s.intel);
                    m.Bytes(t.data, laenge);
                    if (zaehler > laenge) m.Null(1);
                    m.Gerade();
                    ifd0.push_back(e);
                } else if (t.dataLength == 0 && t.count > 0 && t.count <= 4) {
                    Eintrag e{tag, kTypascii, t.count, {}};
                    std::memcpy(e.feld, &t.value, 4);
                    ifd0.push_back(e);
                }
                break;
            }
        }
        Exifverzeichniskopieren(exif, kExifIfdExif, m, exifeintraege);
        Exifverzeichniskopieren(exif, kExifIfdGps, m, gpseintraege);
        // The picture's size as written: the record still holds the size
        // it was read at, before any scaling, rotation or crop.
        for (Eintrag& e : exifeintraege)
            if (e.tag == kTagexifpixelbreite || e.tag == kTagexifpixelhoehe)
                e = Longeintrag(e.tag, kTyplong, 1, UInt32(e.tag == kTagexifpixelbreite ? breite : hoehe), s.intel);
    }
    if (iptclaenge > 0) {
        // Other programs expect the block as LONGs: its bytes as they are,
        // padded with zeros to a whole LONG (the IIM parser stops there).
        const SInt32 longs = (iptclaenge + 3) / 4;
        ifd0.push_back(Longeintrag(kTiffWriterTagiptc, kTyplong, UInt32(longs), UInt32(m.pos), s.intel));
        HLock(iptc);
        m.Bytes(*iptc, iptclaenge);
        HUnlock(iptc);
        m.Null(SInt64(longs) * 4 - iptclaenge);
        m.Gerade();
    }
    if (profillaenge > 0) {
        ifd0.push_back(Longeintrag(kTiffWriterTagicc, kTypundefined, UInt32(profillaenge), UInt32(m.pos), s.intel));
        m.Bytes(profil.p, profillaenge);
        m.Gerade();
    }
    if (xmplaenge > 0) {
        ifd0.push_back(Longeintrag(kTiffWriterTagxmp, kTypbyte, UInt32(xmplaenge), UInt32(m.pos), s.intel));
        if (m.Platz(xmplaenge)) {
            const auto* q = reinterpret_cast<const UInt8*>(*bild->Xmphdl);
            for (SInt32 i = 0; i < xmplaenge; ++i) m.p[m.pos + i] = q[i] == 13 ? 10 : q[i];
            m.pos += xmplaenge;
        }
        m.Gerade();
    }
    if (ressourcen) {
        const SInt32 anfang = m.pos;
        Photoshopressourcenschreiben(bild, m);
        // Written as bytes: the count is the blocks' length in bytes.
        if (m.pos > anfang)
            ifd0.push_back(Longeintrag(kTiffWriterTagphotoshop, kTypbyte, UInt32(m.pos - anfang), UInt32(anfang), s.intel));
        m.Gerade();
    }
    if (!m.ok) {
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return Abbrechen();
    }

    // ---- IFD0 entries of the image structure.
    ifd0.push_back(Longeintrag(kTagnewsubfiletype, kTyplong, 1, 0, s.intel));
    ifd0.push_back(Longeintrag(kTagbreite, kTyplong, 1, UInt32(breite), s.intel));
    ifd0.push_back(Longeintrag(kTaghoehe, kTyplong, 1, UInt32(hoehe), s.intel));
    if (s.samples > 1)
        ifd0.push_back(Longeintrag(kTagbitspersample, kTypshort, UInt32(s.samples), kPosdaten, s.intel));
    else
        ifd0.push_back(Shorteintrag(kTagbitspersample, UInt32(s.bitsprosample), s.intel));
    ifd0.push_back(Shorteintrag(kTagkompression, UInt32(s.kompression), s.intel));
    ifd0.push_back(Shorteintrag(kTagphotometrisch, UInt32(s.photometrisch), s.intel));
    if (s.kompression == kKompccitt3 || s.kompression == kKompccitt4)
        ifd0.push_back(Shorteintrag(kTagfillorder, par.Openfillorder != 0 ? 1 : 2, s.intel));
    ifd0.push_back(Longeintrag(kTagstripoffsets, kTyplong, UInt32(s.streifen), 0, s.intel));
    ifd0.push_back(Shorteintrag(kTagsamplesperpixel, UInt32(s.samples), s.intel));
    ifd0.push_back(Longeintrag(kTagrowsperstrip, kTyplong, 1, UInt32(s.zeilenprostreifen), s.intel));
    ifd0.push_back(Longeintrag(kTagstripbytecounts, kTyplong, UInt32(s.streifen), 0, s.intel));
    ifd0.push_back(Longeintrag(kTagxaufloesung, kTyprational, 1, kPosxaufloesung, s.intel));
    ifd0.push_back(Longeintrag(kTagyaufloesung, kTyprational, 1, kPosyaufloesung, s.intel));
    if (s.samples > 1) ifd0.push_back(Shorteintrag(kTagplanar, 1, s.intel));
    ifd0.push_back(Shorteintrag(kTageinheit, 2, s.intel));
    if (s.kompression == kKomplzw) ifd0.push_back(Shorteintrag(kTagpredictor, UInt32(s.predictor), s.intel));
    if (s.palette)
        ifd0.push_back(Longeintrag(kTagcolormap, kTypshort, UInt32(3) << d, kPosdaten, s.intel));
    if (s.alpha) ifd0.push_back(Shorteintrag(kTagextrasamples, 2, s.intel));
    // The orientation says how the pixels written are to be shown, whether
    // or not the EXIF data goes along: pixels kept as the camera stored them
    // keep the camera's value (the image's EXIF record holds it; turned
    // upright on opening or by the user it says 1, and 1 needs no tag).
    UInt32 orientierung = 0;
    if (bild->Exifdaten && ExifGetTagLong(bild->Exifdaten, kExifIfd0, kTagorientierung, orientierung) &&
        orientierung >= 2 && orientierung <= 8)
        ifd0.push_back(Shorteintrag(kTagorientierung, orientierung, s.intel));
    std::stable_sort(ifd0.begin(), ifd0.end(), [](const Eintrag& a, const Eintrag& b) { return a.tag < b.tag; });

    // ---- Where the directories go.
    const SInt32 datenende = m.pos;
    const SInt32 arrays = s.streifen > 1 ? 8 * s.streifen : 0;
    const SInt32 ifd0pos = datenende + arrays;
    // The pointers to the GPS and EXIF directories take their place in IFD0.
    const SInt32 ifd0anzahl = SInt32(ifd0.size()) + (gpseintraege.empty() ? 0 : 1) + (exifeintraege.empty() ? 0 : 1);
    const SInt32 gpspos = ifd0pos + 2 + 12 * ifd0anzahl + 4;
    const SInt32 exifpos = gpspos + (gpseintraege.empty() ? 0 : 2 + 12 * SInt32(gpseintraege.size()) + 4);
    if (!gpseintraege.empty()) ifd0.push_back(Longeintrag(kTaggpsifd, kTyplong, 1, UInt32(gpspos), s.intel));
    if (!exifeintraege.empty()) ifd0.push_back(Longeintrag(kTagexififd, kTyplong, 1, UInt32(exifpos), s.intel));
    std::stable_sort(ifd0.begin(), ifd0.end(), [](const Eintrag& a, const Eintrag& b) { return a.tag < b.tag; });
    SInt32 offsetfeld = 0, zaehlerfeld = 0;
    for (std::size_t i = 0; i < ifd0.size(); ++i) {
        if (ifd0[i].tag == kTagstripoffsets) offsetfeld = ifd0pos + 2 + 12 * SInt32(i) + 8;
        if (ifd0[i].tag == kTagstripbytecounts) zaehlerfeld = ifd0pos + 2 + 12 * SInt32(i) + 8;
    }
    if (s.streifen > 1) {
        // The entries point at the arrays.
        for (Eintrag& e : ifd0) {
            if (e.tag == kTagstripoffsets) Setze32(e.feld, UInt32(datenende), s.intel);
            if (e.tag == kTagstripbytecounts) Setze32(e.feld, UInt32(datenende + 4 * s.streifen), s.intel);
        }
    }
    {
        SInt32 p = kPosifd0;
        Setze32(m.p + p, UInt32(ifd0pos), s.intel);
    }

    // The data area, then the (still empty) arrays.
    ok = Blockschreiben(datei, datenende, m.p, modus);
    if (ok && arrays > 0) ok = Blockschreiben(datei, 4 * s.streifen, streifenoffsets, modus) &&
                              Blockschreiben(datei, 4 * s.streifen, streifenbytes, modus);
    if (!ok) return Abbrechen();

    // ---- The directories, assembled from position 0 of the block.
    m.pos = 0;
    auto Verzeichnis = [&](const std::vector<Eintrag>& eintraege) {
        m.U16(UInt32(eintraege.size()));
        for (const Eintrag& e : eintraege) {
            m.U16(e.tag);
            m.U16(e.typ);
            m.U32(e.anzahl);
            m.Bytes(e.feld, 4);
        }
        m.U32(0);
    };
    Verzeichnis(ifd0);
    if (!gpseintraege.empty()) Verzeichnis(gpseintraege);
    if (!exifeintraege.empty()) Verzeichnis(exifeintraege);
    if (!m.ok || !Blockschreiben(datei, m.pos, m.p, modus)) return Abbrechen();
    SInt32 position = ifd0pos + m.pos;

    // ---- The strips.
    Quelle q;
    Sperre quellsperre;
    quellsperre.Setzen(pixel);
    q.basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(pixel));
    q.zeilenbytes = PrvGetRowBytes(pixel);
    q.graukopie = graukopie;
    std::mutex zeilensperre;
    if (s.kompression == kKompccitt3 || s.kompression == kKompccitt4) pv::bridges::CompletePendingRows(pixel);
    q.pending = pv::bridges::PendingRowsOf(pixel);
    q.lock = &zeilensperre;
    UInt8 stufen[256];
    if (s.grau) {
        Graustufenbestimmen(palette, d, s.photometrisch, stufen);
        q.stufen = stufen;
    }
    if (!q.basis) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return Abbrechen();
    }
    SInt16 text = kStrschreiben;
    if (s.kompression == kKomppackbits) text = kStrpackbitsschreiben;
    if (s.kompression == kKomplzw) text = kStrlzwschreiben;
    if (s.kompression == kKompccitt3 || s.kompression == kKompccitt4) text = kStrccittschreiben;
    Infotitelausgebennrplus(prozent, text, seitentitel);
    Prozentbalkenzeichnen(prozent, true);
    auto* streifen = reinterpret_cast<UInt8*>(streifenblock.p);
    const UInt8 pad = 0;
    // A strip of `bytes` written at `position`: padded to an even length,
    // entered in the tables, and the progress moved on.
    auto Streifenfertig = [&](SInt32 i, SInt32 bytes) {
        if (bytes % 2 != 0) ok = Blockschreiben(datei, 1, &pad, modus);
        streifenoffsets[i] = UInt32(position);
        streifenbytes[i] = UInt32(bytes);
        position += bytes + bytes % 2;
        bool stop = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(i + 1) * 100 / s.streifen), true, stop);
        if (stop) abgebrochen = true;
    };
    if (lzwparallel) {
        ok = Lzwparallelschreiben(s, q, breite, hoehe, threads, datei, modus, dateiname, prozent, position,
                                  streifenoffsets, streifenbytes, abgebrochen);
    } else if (s.kompression == kKompccitt3 || s.kompression == kKompccitt4) {
        for (SInt32 i = 0; i < s.streifen && ok && !abgebrochen; ++i) {
            const SInt32 zeilen = Tiffstreifenfuellen(s, q, breite, hoehe, i, streifen);
            SInt32 bytes = 0;
            const bool fo2 = par.Openfillorder == 0;
            ok = s.kompression == kKompccitt3
                     ? Doccitt3(streifen, m.p, s.zeilenbytes, breite, zeilen, datei, bytes, fo2, modus)
                     : Doccitt4(streifen, m.p, s.zeilenbytes, breite, zeilen, datei, bytes, fo2, modus);
            if (!ok) {
                ALRTOK(kMeldungccittfehlgeschlagen, dateiname, Str255(), modus);
                break;
            }
            Streifenfertig(i, bytes);
        }
    } else {
        // Uncompressed, PackBits and LZW on one thread: each strip's rows a
        // block at a time, written (or fed to the encoder) as they are
        // filled; no block holds a whole strip.
        LzwStrom lzw;
        SInt32 prozentzahl = -1;
        for (SInt32 i = 0; i < s.streifen && ok && !abgebrochen; ++i) {
            const SInt32 erste = i * s.zeilenprostreifen;
            const SInt32 zeilen = std::min(s.zeilenprostreifen, hoehe - erste);
            SInt32 bytes = 0;
            if (s.kompression == kKomplzw && !lzw.Anfangen(datei)) {
                Systemalrtausfuehren(memFullErr, dateiname, modus);
                ok = false;
                break;
            }
            for (SInt32 k = 0; k < zeilen && ok && !abgebrochen; k += blockzeilen) {
                const SInt32 n = std::min(blockzeilen, zeilen - k);
                q.Provide(erste + k + n);
                Zeilenfuellen(s, q, breite, erste + k, n, streifen);
                q.Consumed(erste + k + n);
                if (s.predictor == 2) Differenzieren(s, streifen, n, breite);
                switch (s.kompression) {
                    case kKomppackbits:
                        for (SInt32 r = 0; r < n && ok; ++r) {
                            const SInt32 l = Packbits(streifen + SInt64(r) * s.zeilenbytes, s.zeilenbytes, m.p);
                            ok = Blockschreiben(datei, l, m.p, modus);
                            bytes += l;
                        }
                        break;
                    case kKomplzw:
                        lzw.Zufuehren(streifen, n * s.zeilenbytes);
                        if (lzw.Fehler() != noErr) ok = false;
                        break;
                    default:
                        ok = Blockschreiben(datei, n * s.zeilenbytes, streifen, modus);
                        bytes += n * s.zeilenbytes;
                        break;
                }
                if (s.streifen == 1) {
                    // Progress (and cancel) within the single strip.
                    const SInt32 jetzt = SInt32(SInt64(k + n) * 100 / zeilen);
                    if (jetzt != prozentzahl && k + n < zeilen) {
                        prozentzahl = jetzt;
                        bool stop = false;
                        Prozentzahlsetzenmitabbrechen(prozent, SInt16(jetzt), true, stop);
                        if (stop) abgebrochen = true;
                    }
                }
            }
            if (s.kompression == kKomplzw) {
                const bool geschrieben = lzw.Beenden() && ok;
                bytes = lzw.Geschrieben();
                if (!geschrieben) {
                    Systemalrtausfuehren(lzw.Fehler() != noErr ? lzw.Fehler() : memFullErr, Str255(), modus);
                    ok = false;
                }
            }
            if (!ok || abgebrochen) break;
            Streifenfertig(i, bytes);
        }
    }
    if (!ok || abgebrochen) return Abbrechen();

    // ---- Strip offsets and byte counts.
    if (s.streifen == 1) {
        UInt8 feld[4];
        Setze32(feld, streifenoffsets[0], s.intel);
        ok = Dateiposition(datei, offsetfeld, dateiname, modus) && Blockschreiben(datei, 4, feld, modus);
        Setze32(feld, streifenbytes[0], s.intel);
        ok = ok && Dateiposition(datei, zaehlerfeld, dateiname, modus) && Blockschreiben(datei, 4, feld, modus);
    } else {
        m.pos = 0;
        for (SInt32 i = 0; i < s.streifen; ++i) m.U32(streifenoffsets[i]);
        for (SInt32 i = 0; i < s.streifen; ++i) m.U32(streifenbytes[i]);
        ok = m.ok && Dateiposition(datei, datenende, dateiname, modus) && Blockschreiben(datei, m.pos, m.p, modus);
    }
    if (!ok) return Abbrechen();
    return Dateischliessen(datei) == noErr;
}

}  // namespace pv::tiff::detail

bool Tiffschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, double aufloesungx,
                   double aufloesungy, SInt32 modus, Prozentdialogrec* prozent, const Str255& seitentitel) {
    return pv::tiff::detail::Tiffschreibenmitgraukopie(bild, quelle, breite, hoehe, ziel, aufloesungx, aufloesungy,
                                                       modus, prozent, seitentitel, Graukopiedesbildes(bild));
}

bool Tiffeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, double aufloesungx,
                   double aufloesungy, SInt32 modus, Prozentdialogrec* prozent) {
    const bool folge = modus == 0 && bild && Filmworkslikegif(bild) && bild->Filmframeanzahl > 1;
    if (!folge) return Tiffschreiben(bild, quelle, breite, hoehe, ziel, aufloesungx, aufloesungy, modus, prozent, {});

    Str255 seite, von;
    Stringholen(kStrseite, seite);
    Stringholen(kStrvon, von);
    bool ok = true;
    for (SInt32 i = 0; i < bild->Filmframeanzahl && ok; ++i) {
        const std::string text = "(" + std::string(seite.view()) + " " + std::to_string(i + 1) + " " +
                                 std::string(von.view()) + " " + std::to_string(bild->Filmframeanzahl) + ")";
        const Str255 titel(text);
        // The frame is drawn into the buffer while it is unlocked.
        const bool gesperrt = quelle && PrvIsGWorldLocked(quelle) != 0;
        if (gesperrt) PrvUnlockGWorld(quelle);
        Bildnranspringen(bild, i, true, kMausformUhr, 0);
        if (gesperrt) PrvLockGWorld(quelle);
        if (i == 0) {
            ok = Tiffschreiben(bild, quelle, breite, hoehe, ziel, aufloesungx, aufloesungy, modus, prozent, titel);
            continue;
        }
        // Appended pages carry no metadata.
        const pv::prefs::SettingsOverride ohnemetadaten([](Parameterrec& p) {
            p.Savetiffexif = p.Savetiffiptc = p.Savetifficc = p.Savetiffembedxmp = p.Savetiffpathes = 0;
        });
        // A new name in the target's folder, from the tick count.
        FSSpec temp;
        UInt32 ticks = pv::temp::TickCount();
        for (int versuch = 0; versuch < 1000; ++versuch, ++ticks) {
            if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(std::to_string(ticks)), &temp) == fnfErr) break;
        }
        ok = Tiffschreiben(bild, quelle, breite, hoehe, temp, aufloesungx, aufloesungy, modus, prozent, titel);
        if (ok) ok = pv::tiff::detail::Tiffanfuegenmitergebnis(temp, ziel, 0, true);
        if (!ok) FSpDelete(&temp);
    }
    return ok;
}

void Tiffbemerkungsetzen(Bildrec* bild) {
    if (!bild) return;
    SInt16 nr = 0;
    switch (Parameter().Savetiffmethod) {
        case 1: nr = kStrunkomprimiert; break;
        case 2: nr = kStrpackbits; break;
        case 3:
        case 4: nr = kStrlzw; break;
        case 5: nr = kStrccitt3; break;
        case 6: nr = kStrccitt4; break;
        default: break;
    }
    Str255 name;
    if (nr != 0) Stringholen(nr, name);
    Str255 text("TIFF");
    if (name.length() > 0) {
        text.append(' ');
        text.append(name);
    }
    bild->Formatname = text;
}
