// The small images stored inside image files: the EXIF thumbnail and the
// thumbnails of the XMP packet opened as image windows or written as a file
// of their own, and the quick previews of JPEG, CAM and camera raw files
// drawn into a rectangle of the current port.
#include "formats/tiffjpeg/EmbeddedThumbnails.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "bridges/PrvPackage.h"
#include "codecs/CameraCodecs.h"
#include "codecs/PVImage.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "metadata/XmpBridge.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "processing/ColourConversion.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Fensterinhaltloeschen;
using pv::services::Neuesbild;
using pv::services::Drawshadow;
using pv::services::Thmvorhanden;

namespace {

using pv::bytes::ByteReader;
using Bytes = std::vector<UInt8>;

constexpr SInt32 kNachlauf = 8192;          // zero bytes behind data handed to a reader
constexpr SInt32 kCamvorschaubreite = 52;
constexpr SInt32 kCamvorschauhoehe = 36;
constexpr SInt32 kCameintraege = 5;
constexpr SInt32 kRawmindestlaenge = 2097152;
constexpr SInt32 kRawsuchrest = 10240;
// RAF data has its own, shorter stretch at the end in which no picture start is looked for; the
// other searches leave out the last 10,240 bytes.
constexpr SInt32 kRafsuchrest = 2048;
constexpr SInt32 kRafkopie = 512000;
constexpr SInt16 kModusdither = 64;
constexpr SInt16 kMeldungkeinvorschaubild = 56;  // list 400

// A record for a picture that is drawn or opened and then dropped.
class Temporaer {
public:
    // `bild_` can still be null afterwards, so users test get() before they decode into the
    // record.
    Temporaer() {
        Initbildptr(bild_);
        if (bild_) Initfuerneuesbild(bild_);
    }
    // A copy would hold the same pointer, and both destructors would then clear the one record.
    Temporaer(const Temporaer&) = delete;
    Temporaer& operator=(const Temporaer&) = delete;
    ~Temporaer() {
        // Clears the record with whatever was decoded into it, unless abgeben has taken it and
        // left null behind.
        if (bild_) Fensterinhaltloeschen(bild_);
    }
    Bildrec* get() const { return bild_; }
    // Hands the record over (for a new document).
    Bildrec* abgeben() {
        Bildrec* b = bild_;
        bild_ = nullptr;
        return b;
    }

private:
    Bildrec* bild_ = nullptr;
};

// A pointer block holding the bytes followed by zero bytes, the shape the
// readers are given by the open routine.
class Block {
public:
    Block(const UInt8* daten, SInt32 laenge) : laenge_(laenge) {
        // The upper limit keeps the length plus 8,192 within 32 bits signed. NewPtrClear zeroes
        // the whole block, so after the copy the tail still reads as zeros.
        if (laenge > 0 && laenge <= 0x7FFFFFFF - kNachlauf) block_ = NewPtrClear(Size(laenge) + kNachlauf);
        if (block_) std::memcpy(block_, daten, std::size_t(laenge));
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        if (block_) DisposePtr(block_);
    }
    Ptr get() const { return block_; }
    // The length of the data without the zero tail. It is kept even when no block could be made,
    // so get() is the test for failure.
    SInt32 laenge() const { return laenge_; }

private:
    Ptr block_ = nullptr;
    SInt32 laenge_ = 0;
};

// Reads JPEG bytes into the record, decoding from memory; a reduced decode
// when a target size is given.
bool Jpegdekodieren(Bildrec* bild, const UInt8* daten, SInt32 laenge, bool texte, SInt32 modus,
                    SInt32 zielbreite = 0, SInt32 zielhoehe = 0, SInt32 start = 0) {
    if (!bild || !daten || laenge < 4) return false;
    // The reader works on a copy with the zero tail, because `daten` may point into the middle of
    // a larger block or a mapped file. The copy lives until this function returns.
    Block b(daten, laenge);
    if (!b.get()) return false;
    // Both target sides must be positive. Callers that give none, or a rectangle without area, get
    // the full-size decode.
    const bool reduziert = zielbreite > 0 && zielhoehe > 0;
    return Jfifauspacken(bild, b.get(), b.laenge(), FSSpec{}, FourCC("JPEG"), texte, texte, start, modus, nullptr,
                         reduziert, zielbreite, zielhoehe);
}

// A new 32-bit buffer; nil when it cannot be made.
GWorldPtr Neuerpuffer(SInt32 breite, SInt32 hoehe) {
    GWorldPtr gw = nullptr;
    // The size test stands first, so sides below 1 are not passed to PrvNewGWorld.
    if (breite < 1 || hoehe < 1 || PrvNewGWorld(&gw, breite, hoehe, 32, nullptr) != noErr) PrvDisposeGWorld(&gw);
    return gw;
}

Rect Grenzen(GWorldPtr gw) {
    Rect r{};
    PrvGetGWorldBounds(gw, &r);
    return r;
}

// A copy of the buffer turned by the angle (degrees counter-clockwise) into
// a buffer of exchanged sides (indexed pixels keep the colour table given);
// nil when it cannot be made.
GWorldPtr Gedreht(GWorldPtr quelle, SInt32 grad, CTabHandle farben = nullptr) {
    const Rect q = Grenzen(quelle);
    const SInt32 breite = q.right - q.left, hoehe = q.bottom - q.top;
    GWorldPtr ziel = nullptr;
    // The sides are exchanged whatever the angle, so this suits quarter turns only: the callers
    // pass 90 or 270. A 160 x 120 source gives a buffer 120 wide and 160 high.
    if (PrvNewGWorld(&ziel, hoehe, breite, PrvGetPixelDepth(quelle), farben) != noErr) {
        PrvDisposeGWorld(&ziel);
        return nullptr;
    }
    const Rect z = Grenzen(ziel);
    // The shift turns whole degrees into a 16.16 fixed-point number: 90 becomes 5,898,240.
    PrvRotateGWorld(quelle, ziel, &q, &z, Fixed(grad << 16), 0);
    return ziel;
}

// Replaces the record's pixels by the copy turned a quarter counter-clockwise.
void Vierteldrehen(Bildrec* bild) {
    GWorldPtr neu = nullptr;
    bool abgebrochen = false;
    // The turning routine receives a bare base address, so the pixels must stay in place until it
    // returns.
    PrvLockGWorld(bild->Bildgworld);
    const bool gedreht = Gworlddrehenum90grad(neu, PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld),
                                              bild->Bildbreite, bild->Bildhoehe, SInt16(bild->Bildtiefe),
                                              bild->Bildfarbtabelle, false, abgebrochen, 0);
    PrvUnlockGWorld(bild->Bildgworld);
    // On failure the record keeps its old pixels and sizes and can still be drawn, unturned. On
    // success the old buffer goes first, then the new one and the exchanged sides are entered
    // together.
    if (gedreht) {
        PrvDisposeGWorld(&bild->Bildgworld);
        bild->Bildgworld = neu;
        std::swap(bild->Bildbreite, bild->Bildhoehe);
    }
}

// Replaces the record's pixels by the copy turned by the angle.
void Drehen(Bildrec* bild, SInt32 grad) {
    GWorldPtr neu = Gedreht(bild->Bildgworld, grad, bild->Bildfarbtabelle);
    // Without a new buffer the picture simply stays as it was; callers go on to draw it unturned.
    if (!neu) return;
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    std::swap(bild->Bildbreite, bild->Bildhoehe);
}

// Draws the buffer fitted (proportions kept) and centred into the rectangle
// of the current port. With `schlicht`, a plain copy with black foreground
// and white background (the port's colours restored afterwards), else a
// dithered one.
void Zeichnen(GWorldPtr gw, Rect rechteck, bool schlicht, bool einpassen = true) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!gw || !port) return;
    const Rect quelle = Grenzen(gw);
    // Without `einpassen` the picture lands at the buffer's own coordinates in the port, and
    // `rechteck` plays no part.
    Rect ziel = quelle;
    if (einpassen) {
        OffsetRect(&ziel, SInt16(-ziel.left), SInt16(-ziel.top));
        AinBZentrierenMitScale(ziel, rechteck);
    }
    RGBColor vorne{}, hinten{};
    GetPortForeColor(port, &vorne);
    GetPortBackColor(port, &hinten);
    if (schlicht) {
        // QuickDraw copies mix in the port's foreground and background colours; with black and
        // white the pixels keep their own.
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    Prvcopybitsgworldtografptr(gw, port, quelle, ziel, schlicht ? 0 : kModusdither, nullptr);
    if (schlicht) {
        RGBForeColor(&vorne);
        RGBBackColor(&hinten);
    }
}

// The uncompressed RGB thumbnail of IFD 1 as a 32-bit buffer; nil when
// there is none of the required form.
GWorldPtr Rgbvorschau(ExifInfo* exif) {
    UInt32 breite = 0, hoehe = 0, kompression = 0, zeilen = 0;
    // The TIFF tags for width (256), height (257), compression (259) and rows per strip (278). All
    // four must be present.
    if (!ExifGetTagLong(exif, kExifIfd1, 256, breite) || !ExifGetTagLong(exif, kExifIfd1, 257, hoehe) ||
        !ExifGetTagLong(exif, kExifIfd1, 259, kompression) || !ExifGetTagLong(exif, kExifIfd1, 278, zeilen))
        return nullptr;
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    ExifFindTag(exif, kExifIfd1, 273, laenge, daten, typ);
    // Asks for uncompressed data in a single strip, since the loop reads on without a break. The
    // product is taken in 64 bits; a 160 x 120 thumbnail needs 57,600 bytes, and a shorter strip
    // is refused before a buffer is made.
    if (breite < 1 || hoehe < 1 || breite > 4096 || hoehe > 4096 || kompression != 1 || zeilen != hoehe || !daten ||
        UInt64(laenge) < UInt64(breite) * hoehe * 3)
        return nullptr;
    GWorldPtr gw = Neuerpuffer(SInt32(breite), SInt32(hoehe));
    if (!gw) return nullptr;
    // Keeps the pixels in place while `basis` is used, and lets go when the function returns.
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    const UInt8* q = daten;
    for (UInt32 y = 0; y < hoehe; ++y) {
        // Each row is found through the row bytes, which can be larger than four times the width;
        // running on from the previous row would then slant the picture.
        UInt8* z = basis + std::ptrdiff_t(zeilenbytes) * y;
        for (UInt32 x = 0; x < breite; ++x, q += 3) {
            // A 32-bit pixel holds an unused byte followed by red, green and blue, while the
            // source has three bytes a pixel.
            z[4 * x] = 0;
            z[4 * x + 1] = q[0];
            z[4 * x + 2] = q[1];
            z[4 * x + 3] = q[2];
        }
    }
    return gw;
}

// The picture of the EXIF thumbnail (JPEG, else uncompressed RGB) in the
// temporary record; false when there is none.
bool Exifvorschaulesen(ExifInfo* exif, Bildrec* bild) {
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    // JPEG data under tag 513 settles the matter: its decode result is returned as it is. The
    // uncompressed form is tried only where there is no such data.
    if (ExifFindTag(exif, kExifIfd1, 513, laenge, daten, typ) && daten && laenge > 4)
        return Jpegdekodieren(bild, daten, SInt32(laenge), false, 3);
    GWorldPtr gw = Rgbvorschau(exif);
    if (!gw) return false;
    const Rect r = Grenzen(gw);
    // The buffer now belongs to the record and is cleared away with it.
    bild->Bildgworld = gw;
    bild->Bildtiefe = 32;
    bild->Bildbreite = r.right - r.left;
    bild->Bildhoehe = r.bottom - r.top;
    return true;
}

// JPEG data counts by its presence alone, without a decode, so true is no promise that
// Exifvorschaulesen can draw it. The uncompressed form is tested by building the buffer and
// dropping it again.
bool Exifhatvorschau(ExifInfo* exif) {
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    if (ExifFindTag(exif, kExifIfd1, 513, laenge, daten, typ) && daten && laenge > 4) return true;
    GWorldPtr gw = Rgbvorschau(exif);
    const bool da = gw != nullptr;
    PrvDisposeGWorld(&gw);
    return da;
}

UInt32 Orientierung(ExifInfo* exif) {
    UInt32 o = 0;
    // The thumbnail's own orientation comes first, the main image's stands in when it has none. 0
    // means that neither is given.
    if (!ExifGetTagLong(exif, kExifIfd1, 274, o)) ExifGetTagLong(exif, kExifIfd0, 274, o);
    return o;
}

// The drawing routines take a rectangle without area as a question: they then report whether there
// is a preview and draw nothing.
bool Rechteckleer(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Str255 Grossendung(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung;
}

bool Ist(const UInt8* d, SInt32 laenge, SInt32 pos, std::initializer_list<UInt8> muster) {
    // The sum is taken in 64 bits, since a position near the upper end of 32 bits would overflow
    // before the comparison.
    if (pos < 0 || SInt64(pos) + SInt64(muster.size()) > laenge) return false;
    return std::equal(muster.begin(), muster.end(), d + pos);
}

// The first place from `von` on, before `bis`, where the bytes stand; -1.
SInt32 Suchen(const UInt8* d, SInt32 laenge, SInt32 von, SInt32 bis, std::initializer_list<UInt8> muster) {
    // `bis` limits where a match may start; the pattern itself may run past it, but not past
    // `laenge`. A `bis` of zero or less, as data shorter than the excluded end gives, finds
    // nothing.
    for (SInt32 p = std::max<SInt32>(von, 0); p < bis && SInt64(p) + SInt64(muster.size()) <= laenge; ++p)
        if (Ist(d, laenge, p, muster)) return p;
    return -1;
}

// Opens the record as a new image window named `name`.
void Alsfensteroeffnen(Temporaer& t, const char* name) {
    // The record leaves `t` before the window is made, so that the destructor of `t` does not
    // clear a document that is now open.
    Bildrec* neu = t.abgeben();
    neu->Dateispec.name = Str63(name);
    // Counts four bytes a pixel whatever the record's depth: 160 x 120 gives 76,800.
    const SInt32 groesse = neu->Bildbreite * 4 * neu->Bildhoehe;
    Neuesbild(neu, true, groesse, false, false, 0, 0, 0, false, false);
}

// JPEG or PNG data by its first bytes.
bool Istbild(const UInt8* d, UInt32 laenge) {
    static constexpr UInt8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each length test stands before the reads it covers, so short data is refused without being
    // touched beyond its end.
    return (laenge > 3 && d[0] == 0xFF && d[1] == 0xD8) || (laenge > 8 && std::equal(kPng, kPng + 8, d));
}

// The command found no thumbnail it could read: the user is told.
void Keinvorschaubild(const Bildrec* bild) {
    ALRTOK(kMeldungkeinvorschaubild, Str255(bild->Dateispec.name), Str255(), 0);
}

}  // namespace

namespace pv::thumbnails::detail {

// Gives the decoded bytes of each image element in the order of the packet, without testing what
// they are; the caller sorts out JPEG and PNG. A null packet gives an empty list.
std::vector<Bytes> Xmpvorschaubilder(const char* packet, std::size_t laenge) {
    static constexpr std::string_view kMarken[] = {"<xapGImg:image>", "<xmpGImg:image>"};
    auto wert = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<Bytes> bilder;
    const std::string_view text(packet ? packet : "", packet ? laenge : 0);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t fund = std::string_view::npos, markenlaenge = 0;
        for (std::string_view m : kMarken) {
            const std::size_t f = text.find(m, pos);
            // A mark that is not found gives npos, the largest value there is, and so cannot win.
            // The nearer of the two marks is taken, which keeps the images in order when both
            // prefixes occur.
            if (f < fund) {
                fund = f;
                markenlaenge = m.size();
            }
        }
        if (fund == std::string_view::npos) break;
        std::size_t p = fund + markenlaenge;
        Bytes daten;
        bool ende = false;
        // Line by line (a line of any length): groups of four characters of
        // the alphabet give three bytes. "=" ends the data, so do an empty
        // line and the
        // element's end ("<": the packet's markup never stands inside the
        // text). Character references of line ends ("&#xA;") end a line.
        while (!ende && p < text.size()) {
            // The group starts afresh with each line, so characters left over at one line's end
            // are not joined to the next line.
            int gruppe[4] = {0, 0, 0, 0};
            int n = 0, zeichen = 0;
            auto gruppeschreiben = [&](int anzahl) {
                // Four values of six bits make 24 bits. "TWFu" gives 19, 22, 5 and 46, together
                // 0x4D616E, which is written as the bytes 4D, 61 and 6E.
                const UInt32 v = UInt32(gruppe[0]) << 18 | UInt32(gruppe[1]) << 12 | UInt32(gruppe[2]) << 6 |
                                 UInt32(gruppe[3]);
                const UInt8 b[3] = {UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
                daten.insert(daten.end(), b, b + std::min(anzahl, 3));
                gruppe[0] = gruppe[1] = gruppe[2] = gruppe[3] = 0;
                n = 0;
            };
            while (p < text.size()) {
                const char c = text[p];
                if (c == '\r' || c == '\n') break;
                if (c == '&') {
                    const std::size_t semikolon = text.find(';', p);
                    // A reference with its semicolon at most 8 places on ends the line; "&#xA;"
                    // has it 4 places on. Otherwise the "&" is passed over alone and reading goes
                    // on behind it.
                    if (semikolon == std::string_view::npos || semikolon - p > 8) {
                        ++p;
                        continue;
                    }
                    p = semikolon + 1;
                    break;
                }
                if (c == '<' || c == '=') {
                    ende = true;
                    break;
                }
                ++p;
                // Characters outside the alphabet are counted too, though they add no data, so a
                // line of blanks is not taken for an empty one.
                ++zeichen;
                const int v = wert(c);
                if (v < 0) continue;
                gruppe[n++] = v;
                if (n == 4) gruppeschreiben(3);
            }
            // A group cut short gives the bytes its characters hold (the
            // zero values completing it would only add bytes).
            if (n > 1) gruppeschreiben(n * 6 / 8);
            // A single character left over holds six bits, too few for a byte, and is dropped. Two
            // give 12 / 8 = 1 byte and three give 18 / 8 = 2.
            n = 0;
            // Must come before the line ends are skipped, as it looks at the character the line
            // stopped at. After a line with text the whole run is skipped, so CR LF does not count
            // as an empty line.
            if (zeichen == 0 && !ende && (p >= text.size() || text[p] == '\r' || text[p] == '\n')) ende = true;
            while (p < text.size() && (text[p] == '\r' || text[p] == '\n')) ++p;
        }
        if (!daten.empty()) bilder.push_back(std::move(daten));
        // `p` starts behind the mark and only grows, so each round begins further on and the loop
        // comes to an end.
        pos = std::max(p, fund + markenlaenge);
    }
    return bilder;
}

}  // namespace pv::thumbnails::detail

void Showexifthumbail(Bildrec* bild) {
    if (!bild) return;
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    // The tag, its data and a known picture start are all needed before anything is decoded; if
    // one is missing the user is told. A decode that fails later returns without this message.
    if (!bild->Exifdaten || !ExifFindTag(bild->Exifdaten, kExifIfd1, 513, laenge, daten, typ) || !daten ||
        laenge < 4 || !Istbild(daten, laenge)) {
        Keinvorschaubild(bild);
        return;
    }
    Temporaer t;
    if (!t.get() || !Jpegdekodieren(t.get(), daten, SInt32(laenge), true, 0)) return;
    Alsfensteroeffnen(t, "EXIF Thumbnail");
}

void Showxmpthumbail(Bildrec* bild) {
    if (!bild) return;
    std::vector<Bytes> bilder;
    if (bild->Xmphdl && *bild->Xmphdl) {
        // The search runs directly over the handle's memory, which must not move meanwhile. The
        // images found are copies, so the lock can go before they are decoded.
        HLock(bild->Xmphdl);
        bilder = pv::thumbnails::detail::Xmpvorschaubilder(*bild->Xmphdl, std::size_t(GetHandleSize(bild->Xmphdl)));
        HUnlock(bild->Xmphdl);
    }
    bool erkannt = false;
    for (const Bytes& b : bilder) {
        // Data that is neither JPEG nor PNG is refused by both readers
        // without a word; the others report their own failures.
        if (!Istbild(b.data(), UInt32(b.size()))) continue;
        erkannt = true;
        // Each image gets a record of its own, as a successful one is given away to its window.
        Temporaer t;
        if (!t.get()) return;
        bool gelesen = Jpegdekodieren(t.get(), b.data(), SInt32(b.size()), true, 0);
        // The PNG reader takes a pointer block and makes none itself, so the bytes are copied into
        // one first. It fills the same record the JPEG attempt was given.
        if (!gelesen) {
            Block block(b.data(), SInt32(b.size()));
            gelesen = block.get() && Pngauspacken(t.get(), block.get(), block.laenge(), Str255(), 0, nullptr);
        }
        if (gelesen) Alsfensteroeffnen(t, "XMP Thumbnail");
    }
    // Stays silent once a JPEG or PNG start was seen, even if its decode failed.
    if (!erkannt) Keinvorschaubild(bild);
}

bool Extractexifjpeg(const FSSpec& quelle, const FSSpec& ziel) {
    ExifInfo* exif = nullptr;
    ExifReadFromFile(quelle, exif);
    if (!exif) return false;
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    bool ok = ExifFindTag(exif, kExifIfd1, 513, laenge, daten, typ) && daten && laenge > 0;

    // The thumbnail is written under a hidden name in the target folder and
    // then given the source's name with the extension "jpg"; an existing
    // file of that name is kept.
    HFSUniStr255 name;
    SInt32 vorhanden = 0;
    if (ok) ok = PrvGetLongName(quelle, name, vorhanden, nullptr) == noErr && name.length > 0;
    if (ok) {
        // The search runs from the end and stops before index 0, so a leading dot does not count
        // as the start of an extension: ".photo" becomes ".photo.jpg".
        SInt32 punkt = -1;
        for (SInt32 i = name.length - 1; i > 0; --i)
            if (name.unicode[i] == '.') {
                punkt = i;
                break;
            }
        SInt32 n = punkt > 0 ? punkt : name.length;
        // Leaves room for the four characters of ".jpg" within 255. "IMG_12.CR2" has its dot at
        // index 6, so the name becomes "IMG_12.jpg" with length 10.
        n = std::min<SInt32>(n, 255 - 4);
        name.unicode[n] = '.';
        name.unicode[n + 1] = 'j';
        name.unicode[n + 2] = 'p';
        name.unicode[n + 3] = 'g';
        name.length = UInt16(n + 4);
    }
    if (ok) {
        FSSpec datei = ziel;
        datei.name = Str63((".pv-thumbnail-" + std::to_string(TickCount()) + ".jpg").c_str());
        SInt16 ref = 0;
        ok = Dateianlegenundoeffnen(datei, FourCC("PXVN"), FourCC("JPEG"), ref, false, 1);
        if (ok) {
            ok = Blockschreiben(ref, SInt32(laenge), daten, 1);
            // The close stands on the left of the && so that it happens after a failed write as
            // well; the earlier result still counts.
            ok = Dateischliessen(ref) == noErr && ok;
        }
        if (ok && PrvRenameUnicode(datei, name, 0) != noErr) {
            // Without this a refused rename would leave the file with the hidden name in the
            // target folder.
            PrvDeleteFile(datei);
            ok = false;
        }
    }
    // `daten` came out of `exif`, so the metadata is kept until the bytes have been written.
    ExifDisposeInfo(exif);
    return ok;
}

Boolean Exifthumbnailzeichnen(ExifInfo* exif, Rect rechteck, bool schatten) {
    if (!exif) return false;
    if (Rechteckleer(rechteck)) return Exifhatvorschau(exif);
    Temporaer t;
    if (!t.get() || !Exifvorschaulesen(exif, t.get())) return false;
    // Orientation 6 asks for a quarter turn clockwise, which is 270 degrees counter-clockwise.
    // Other values are drawn as stored.
    if (Orientierung(exif) == 6) Drehen(t.get(), 270);
    if (schatten) {
        // The shadow needs the rectangle the picture will fill, so the turned size is fitted here
        // just as Zeichnen does it. It is drawn first, and the picture then goes over it.
        Rect r{0, 0, SInt16(t.get()->Bildhoehe), SInt16(t.get()->Bildbreite)};
        AinBZentrierenMitScale(r, rechteck);
        Drawshadow(r, true);
    }
    Zeichnen(t.get()->Bildgworld, rechteck, true);
    return true;
}

Boolean Jpegexifpreviewausgeben(const FSSpec& datei, Rect rechteck) {
    // With the setting off, the answer is false before the file is opened, for the query with an
    // empty rectangle too.
    if (!pv::prefs::Settings().Openexifscanthumbnail) return false;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    if (!exif) return false;
    bool ergebnis = false;
    if (Rechteckleer(rechteck)) {
        ergebnis = Exifhatvorschau(exif);
    } else {
        Temporaer t;
        if (t.get() && Exifvorschaulesen(exif, t.get())) {
            const UInt32 o = Orientierung(exif);
            // Orientation 8 needs a quarter turn counter-clockwise and 6 one clockwise. The value
            // is read once, so at most one of the two turns is made.
            if (o == 8) Vierteldrehen(t.get());
            if (o == 6) Drehen(t.get(), 270);
            Zeichnen(t.get()->Bildgworld, rechteck, true);
            ergebnis = true;
        }
    }
    ExifDisposeInfo(exif);
    return ergebnis;
}

Boolean Displayjpegpreview(const FSSpec& datei, Rect rechteck) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten) return false;
    bool ergebnis = false;
    if (laenge > 20) {
        Temporaer t;
        const SInt32 w = rechteck.right - rechteck.left, h = rechteck.bottom - rechteck.top;
        // The rectangle's size asks for a reduced decode, which is enough for a preview. An empty
        // rectangle asks for the full size.
        if (t.get() && Jpegdekodieren(t.get(), reinterpret_cast<const UInt8*>(daten), laenge, false, 3, w, h)) {
            // Must follow the decode, which fills in the record, and precede the drawing, since a
            // turn changes the proportions that are fitted.
            Orientierungkorrigieren(t.get(), 3);
            Zeichnen(t.get()->Bildgworld, rechteck, false);
            ergebnis = true;
        }
    }
    DisposePtr(daten);
    return ergebnis;
}

// The CAM thumbnail (52 x 36 pixels of red, green, blue) of the first five
// directory entries; nil when there is none.
GWorldPtr Camvorschau(const UInt8* d, SInt32 laenge) {
    ByteReader r(d, std::size_t(std::max<SInt32>(laenge, 0)));
    if (r.u32be() != 0x07204D4D) return nullptr;
    const UInt16 anzahl = r.u16be();
    if (!r.ok()) return nullptr;
    // The data blocks follow the directory: six bytes of header, then 16 for each entry, so three
    // entries put the first block at 54. All entries count here, though no more than five are
    // looked at.
    SInt64 versatz = 6 + 16 * SInt64(anzahl);
    for (SInt32 i = 0; i < std::min<SInt32>(anzahl, kCameintraege); ++i) {
        ByteReader e = r.at(6 + std::size_t(i) * 16);
        const UInt16 typ = e.u16be();
        const UInt32 groesse = e.u32be();
        if (!e.ok()) return nullptr;
        if (typ == 2) {
            // 52 x 36 pixels of three bytes make 5,616 bytes. Both the entry's stated size and the
            // data really there must cover them.
            const UInt32 noetig = kCamvorschaubreite * kCamvorschauhoehe * 3;
            if (groesse < noetig || !r.fits(UInt64(versatz), noetig)) return nullptr;
            GWorldPtr gw = Neuerpuffer(kCamvorschaubreite, kCamvorschauhoehe);
            if (!gw) return nullptr;
            pv::bridges::GWorldLock sperre(gw);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
            const SInt32 zeilenbytes = PrvGetRowBytes(gw);
            const UInt8* q = d + versatz;
            for (SInt32 y = 0; y < kCamvorschauhoehe; ++y) {
                UInt8* z = basis + std::ptrdiff_t(zeilenbytes) * y;
                for (SInt32 x = 0; x < kCamvorschaubreite; ++x, q += 3) {
                    z[4 * x] = 0;
                    z[4 * x + 1] = q[0];
                    z[4 * x + 2] = q[1];
                    z[4 * x + 3] = q[2];
                }
            }
            return gw;
        }
        // Entries carry no offset that is used here; a block's place is the sum of the sizes
        // before it. The 64-bit sum cannot overflow with five 32-bit sizes.
        versatz += groesse;
    }
    return nullptr;
}

Boolean Displaycampreview(const FSSpec& datei, SInt32 laenge, Rect rechteck) {
    Ptr daten = nullptr;
    SInt32 gelesen = 0;
    if (PrvReadFileData(datei, daten, gelesen) != noErr || !daten) return false;
    // The smaller of the caller's length and the bytes read is used, so a length that is too large
    // does not lead past the buffer. The pixels are copied, which lets the file data go right
    // after.
    GWorldPtr gw = Camvorschau(reinterpret_cast<const UInt8*>(daten), std::min(laenge, gelesen));
    DisposePtr(daten);
    if (!gw) return false;
    // From a width of 104 on, the picture is drawn at twice its size, otherwise at its own. In a
    // rectangle from 0 to 200 it is 104 wide and starts at 48.
    const SInt32 faktor = rechteck.right - rechteck.left >= 2 * kCamvorschaubreite ? 2 : 1;
    const SInt16 w = SInt16(kCamvorschaubreite * faktor), h = SInt16(kCamvorschauhoehe * faktor);
    Rect ziel{0, 0, h, w};
    OffsetRect(&ziel, SInt16((rechteck.left + rechteck.right - w) / 2), SInt16((rechteck.top + rechteck.bottom - h) / 2));
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port) Prvcopybitsgworldtografptr(gw, port, Grenzen(gw), ziel, kModusdither, nullptr);
    PrvDisposeGWorld(&gw);
    return port != nullptr;
}

Boolean Rawjpegsuchen(const UInt8* daten, SInt32& position, SInt32 laenge, const Str255& endung) {
    if (!daten) return false;
    // Data of 10,240 bytes or less gives a limit of zero or below, and the loop does not run.
    const SInt32 bis = laenge - kRawsuchrest;
    // `position` is both the place to start from and the result. It changes on a match only, so a
    // caller can keep using its old value after false.
    for (SInt32 p = std::max<SInt32>(position, 0); p < bis; ++p) {
        bool treffer = false;
        if (endung == "CRW") {
            treffer = Ist(daten, laenge, p, {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x84});
        } else if (endung == "CR2" || endung == "PEF") {
            const bool marke = endung == "CR2" ? Ist(daten, laenge, p, {0xFF, 0xD8, 0xFF, 0xC4})
                                               : Ist(daten, laenge, p, {0xFF, 0xD8, 0xFF, 0xDB});
            if (marke) {
                SInt32 h = 0, w = 0, k = 0, hd = 0, vd = 0;
                // Four bytes are a weak sign in raw data, so the JPEG header behind them is read
                // too; the place counts when it gives a width and a height.
                Jpegkopflesen(daten + p, laenge - p, h, w, k, hd, vd);
                treffer = w > 0 && h > 0;
            }
        } else {
            return false;
        }
        if (treffer) {
            position = p;
            return true;
        }
    }
    return false;
}

void Rawexifholen(Bildrec* bild, const UInt8* daten, SInt32 laenge, const FSSpec& datei, bool& seitendatei,
                  bool text) {
    if (!bild) return;
    // The old metadata goes first, because the steps below go by whether Exifdaten is still empty:
    // the companion file comes first, then the raw data itself.
    ExifDisposeInfo(bild->Exifdaten);
    seitendatei = false;
    FSSpec thm{};
    if (Thmvorhanden(datei, thm, true)) {
        ExifReadFromFile(thm, bild->Exifdaten);
        seitendatei = bild->Exifdaten != nullptr;
    }
    if (!bild->Exifdaten && daten && laenge > 8) {
        if (Ist(daten, laenge, 0, {'I', 'I'}) || Ist(daten, laenge, 0, {'M', 'M'})) {
            const SInt32 intel = daten[0] == 'I';
            // The first two letters give the byte order, "II" for little-endian and "MM" for
            // big-endian, and the reader must know it before it takes a number.
            ByteReader r(daten, std::size_t(laenge), intel != 0);
            if (Ist(daten, laenge, 6, {'H', 'E', 'A', 'P'})) {
                // A CIFF heap: its root directory's offset is the last four
                // bytes plus the header's length.
                const UInt32 kopf = r.at(2).u32();
                const UInt32 letzte = r.at(std::size_t(laenge - 4)).u32();
                const UInt64 verzeichnis = UInt64(letzte) + kopf;
                // The sum is made in 64 bits, so large values cannot wrap to a small offset: 5,000
                // with a header of 26 gives 5,026. The match of "HEAP" at 6 proves at least ten
                // bytes, so the subtraction cannot go below zero.
                if (r.ok() && verzeichnis < UInt64(laenge) - 10)
                    CiffParseHeap(daten, laenge, kExifIfd0, intel, SInt32(verzeichnis), SInt32(kopf), bild->Exifdaten);
            } else {
                ExifParseIFD(daten, laenge, kExifIfd0, intel, 0, bild->Exifdaten);
                // The file's other metadata, where the record has none yet.
                Handle iptc = nullptr, xmp = nullptr, kommentar = nullptr;
                void* objekt = nullptr;
                OSType format = 0;
                ReadFileMetadata(datei, iptc, xmp, objekt, kommentar, format);
                // A swap moves the new data into the empty field and leaves null in the local.
                // What the record did not take stays in the locals and is disposed of below, so
                // nothing is released twice.
                if (!bild->Iptcdaten) std::swap(bild->Iptcdaten, iptc);
                // The packet and its parsed object are taken together or not at all, which keeps
                // the two from describing different data.
                if (!bild->Xmphdl && !bild->Xmpdaten) {
                    std::swap(bild->Xmphdl, xmp);
                    std::swap(bild->Xmpdaten, objekt);
                }
                if (!bild->Kommentarhdl) std::swap(bild->Kommentarhdl, kommentar);
                if (iptc) Exitiptchdl(iptc);
                if (xmp) DisposeHandle(xmp);
                if (objekt) XMPDispose(objekt);
                if (kommentar) DisposeHandle(kommentar);
            }
        } else {
            const SInt32 p = Suchen(daten, laenge, 0, laenge - kRawsuchrest, {'E', 'x', 'i', 'f', 0});
            if (p >= 0) {
                // Steps over the five bytes found, then over further zeros up to the TIFF header.
                // With "Exif" and two zeros at 100, `s` goes from 105 to 106.
                SInt32 s = p + 5;
                while (s < laenge && daten[s] == 0) ++s;
                if (s + 8 < laenge) {
                    const SInt32 intel = daten[s] == 'I';
                    // The block starts at `s`, because offsets in EXIF data count from its TIFF
                    // header and not from the start of the file.
                    ExifParseIFD(daten + s, laenge - s, kExifIfd0, intel, 0, bild->Exifdaten);
                }
            }
        }
    }
    if (!bild->Exifdaten) return;
    if (text) ExifTagsToText(bild->Exifdaten);
    UInt32 o = 0;
    // Without the tag the record keeps the orientation it had.
    if (ExifGetTagLong(bild->Exifdaten, kExifIfd0, 274, o)) bild->Exiforientierung = SInt32(o);
}

Boolean Gworldschwarz(GWorldPtr gw) {
    // Another depth is not examined and counts as not black, so a picture in such a buffer is
    // still shown.
    if (!gw || PrvGetPixelDepth(gw) != 32) return false;
    const Rect r = Grenzen(gw);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < r.bottom - r.top; ++y) {
        const UInt8* z = basis + std::ptrdiff_t(zeilenbytes) * y;
        // Byte 0 of each pixel is left out, as it holds no colour. The first coloured pixel ends
        // the search, so a normal picture is settled quickly.
        for (SInt32 x = 0; x < r.right - r.left; ++x)
            if (z[4 * x + 1] || z[4 * x + 2] || z[4 * x + 3]) return false;
    }
    return true;
}

Boolean Displaydcrawpreview(const FSSpec& datei, SInt32 laenge, Rect rechteck, bool schatten) {
    FSSpec geprueft{};
    // Returns noErr only for an existing file, so a missing one is turned away before anything is
    // loaded.
    if (FSMakeFSSpec(datei.vRefNum, datei.parID, datei.name, &geprueft) != noErr) return false;
    const Str255 endung = Grossendung(datei);
    const bool leer = Rechteckleer(rechteck);

    if (pv::prefs::Settings().Openphotorawusetoolbox && Extensionindicatesadcrawfile(endung)) {
        GWorldPtr gw = nullptr;
        CTabHandle farben = nullptr;
        SInt16 tiefe = 0;
        SInt32 w = 0, h = 0, hdpi = 0, vdpi = 0;
        const char* typ = nullptr;
        // An import that comes back entirely black counts as failed: its buffers are dropped and
        // the search in the file's own data follows.
        if (PrvImportImageFile(datei, &gw, &farben, &tiefe, &w, &h, &hdpi, &vdpi, &typ, false, 512, false, false) ==
                noErr &&
            gw && !Gworldschwarz(gw)) {
            if (!leer) {
                const UInt8* karte = nullptr;
                SInt32 kartenlaenge = 0;
                // This record serves only to receive the orientation; the picture drawn is the
                // imported one. If the file cannot be mapped, it is drawn unturned.
                Temporaer t;
                if (t.get() && PrvMapFileSpec(datei, karte, kartenlaenge) == 0) {
                    bool seite = false;
                    if (kartenlaenge > 1024) Rawexifholen(t.get(), karte, kartenlaenge, datei, seite, false);
                    PrvUnmapFile(karte, kartenlaenge);
                }
                GWorldPtr gedreht = nullptr;
                if (t.get() && t.get()->Exiforientierung == 6) gedreht = Gedreht(gw, 270);
                if (t.get() && t.get()->Exiforientierung == 8) gedreht = Gedreht(gw, 90);
                // If the turned buffer could not be made, the unturned picture is shown instead of
                // nothing.
                Zeichnen(gedreht ? gedreht : gw, rechteck, false);
                PrvDisposeGWorld(&gedreht);
            }
            PrvDisposeGWorld(&gw);
            PrvDisposeCTab(&farben);
            return true;
        }
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&farben);
    }
    // Concerns the search in the file's data only; the import above has no such limit. A file of
    // exactly 2,097,152 bytes is still turned away.
    if (laenge <= kRawmindestlaenge) return false;

    const UInt8* karte = nullptr;
    SInt32 kartenlaenge = 0;
    Ptr gelesen = nullptr;
    const UInt8* d = nullptr;
    SInt32 n = 0;
    // The mapped file is preferred, as it avoids loading a large raw file whole. The read is the
    // way out when mapping fails, and for RAF the search is then held to the first 512,000 bytes.
    if (PrvMapFileSpec(datei, karte, kartenlaenge) == 0) {
        d = karte;
        n = kartenlaenge;
    } else if (PrvReadFileData(datei, gelesen, n) == noErr && gelesen) {
        d = reinterpret_cast<const UInt8*>(gelesen);
        if (endung == "RAF") n = std::min(n, kRafkopie);
    }
    bool ergebnis = false;
    // A file cut short by another program while it is mapped reads as zeros
    // past its new end: nothing found in it then counts.
    const auto ganz = [&] { return !karte || PrvMappedFileStatus(karte) == 0; };
    if (d) {
        Temporaer t;
        ExifInfo* exif = nullptr;
        PVImage* x3f = nullptr;
        SInt32 jpegstart = -1;
        if (endung == "X3F") {
            if (X3FReadThumbnail(d, n, x3f) != 0) PVImageDispose(&x3f);
        } else if (endung == "CR2") {
            ExifParseIFD(d, n, kExifIfd0, d[0] == 'I', 0, exif);
            // Metadata without a thumbnail is dropped at once, because a non-null `exif` means a
            // find further down.
            if (exif && !Exifhatvorschau(exif)) ExifDisposeInfo(exif);
        } else if (endung == "RAF") {
            jpegstart = Suchen(d, n, 108, n - kRafsuchrest, {0xFF, 0xD8});
        } else if (endung == "ORF" || endung == "NEF") {
            jpegstart = Suchen(d, n, 108, n - kRawsuchrest, {0xFF, 0xD8, 0xFF, 0xDB, 0x00});
            if (jpegstart >= 0) {
                // Such files can hold more than one JPEG picture. The search goes on 200 bytes
                // behind the first match, and a second one is preferred; the first stands if there
                // is no other.
                const SInt32 spaeter = Suchen(d, n, jpegstart + 200, n - kRawsuchrest, {0xFF, 0xD8, 0xFF, 0xDB, 0x00});
                if (spaeter >= 0) jpegstart = spaeter;
            }
        } else {
            SInt32 p = 0;
            if (Rawjpegsuchen(d, p, n, endung)) jpegstart = p;
        }
        // The file's state is asked after the search, since the bytes just read are what it has to
        // vouch for.
        const bool gefunden = (x3f || exif || jpegstart >= 0) && ganz();
        if (!gefunden) {
            // nothing to show
        } else if (leer) {
            ergebnis = true;
        } else if (x3f) {
            const ImageGWorld* bildwelt = PVImageGetGWorld(x3f);
            if (bildwelt && bildwelt->gworld) {
                Zeichnen(bildwelt->gworld, rechteck, false);
                ergebnis = true;
            }
        } else if (exif) {
            // Asked again, as the metadata's picture was read in the meantime and the file may
            // have been cut during that time.
            ergebnis = Exifthumbnailzeichnen(exif, rechteck, schatten) && ganz();
        } else if (jpegstart >= 0 && t.get()) {
            const SInt32 w = rechteck.right - rechteck.left, h = rechteck.bottom - rechteck.top;
            // The decode reads the mapping, so the check comes after it and before anything
            // reaches the screen.
            if (Jpegdekodieren(t.get(), d + jpegstart, n - jpegstart, false, 3, w, h) && ganz()) {
                Orientierungkorrigieren(t.get(), 3);
                Zeichnen(t.get()->Bildgworld, rechteck, false);
                ergebnis = true;
            }
        }
        // What was made from `d` is released first, and the mapping or the buffer behind `d` goes
        // last.
        if (x3f) PVImageDispose(&x3f);
        ExifDisposeInfo(exif);
    }
    if (karte) PrvUnmapFile(karte, kartenlaenge);
    if (gelesen) DisposePtr(gelesen);
    return ergebnis;
}
