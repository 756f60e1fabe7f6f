// Camera, scanner-service and container formats that hold a JPEG stream
// behind a header of their own (SNX, J6I, HPI, CAM, PSF, sub-JPEG) or a
// stream with altered markers (SFW, PWP). Each reader finds or repairs the
// stream, hands it to the JPEG reader and finishes the record with its own
// format code and name.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/CameraCodecs.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "processing/MirrorInvert.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Gworldskalieren;
using pv::services::Gworldskalierensoft;
using pv::services::Fensterinhaltloeschen;

namespace {

using pv::bytes::ByteReader;

// Program strings of the format names.
constexpr SInt16 kStrhpi = 434;
constexpr SInt16 kStrj6i = 540;
constexpr SInt16 kStrcamklein = 559;
constexpr SInt16 kStrcam = 560;
constexpr SInt16 kStrsfw = 593;
constexpr SInt16 kStrsnx = 749;
// Messages of list 400.
constexpr SInt16 kMeldungcam = 55;
constexpr SInt16 kMeldungsfw = 64;

// How many start positions Snxauspacken tries for the JPEG behind the header.
constexpr SInt32 kSnxsuchbereich = 2048;
constexpr SInt32 kJpegContainersCameintraege = 5;
constexpr SInt32 kCamfallback = 54;
// Extra room for the repaired SFW stream, which may come out longer than its input.
constexpr SInt32 kSfwreserve = 204800;
// Upper limit for the pages collected from one PWP or PSF file; pages beyond it cannot be chosen.
constexpr SInt32 kSeitenmax = 256;
// Used twice by Psfauspacken: as the step from one page start to the next search, and as the tail
// of the file in which no page may start.
constexpr SInt32 kPsfschritt = 1024;
// An embedded stream must start more than this many bytes before the end of the file to be taken
// up by Subjpegauspacken.
constexpr SInt32 kSubjpegrest = 10240;
constexpr SInt32 kPuffernachlauf = 8192;   // zero bytes behind a copied stream, as behind every file

// A copy of bytes in a pointer block followed by zero bytes (the shape the
// readers get from the open routine); nil when memory is short.
class Stromkopie {
public:
    // The limit keeps laenge + 8192 within SInt32. A length of 0 or less, or one too large, leaves
    // block() nil just like a lack of memory, so callers need that one test only.
    explicit Stromkopie(SInt32 laenge) : laenge_(laenge) {
        if (laenge > 0 && laenge <= 0x7FFFFFFF - kPuffernachlauf) block_ = NewPtrClear(Size(laenge) + kPuffernachlauf);
    }
    Stromkopie(const Stromkopie&) = delete;
    Stromkopie& operator=(const Stromkopie&) = delete;
    ~Stromkopie() {
        if (block_) DisposePtr(block_);
    }
    Ptr block() const { return block_; }
    UInt8* bytes() const { return reinterpret_cast<UInt8*>(block_); }
    SInt32 laenge() const { return laenge_; }
    // Lowers the length handed to the reader but not the block, and cannot raise it. The bytes
    // behind the new end keep what was written there.
    void kuerzen(SInt32 laenge) { laenge_ = std::clamp<SInt32>(laenge, 0, laenge_); }

private:
    Ptr block_ = nullptr;
    SInt32 laenge_ = 0;
};

// A pattern that would run past the end counts as no match, so callers can test any offset without
// checking the length first. The 64-bit sum cannot overflow.
bool JpegContainersIst(const UInt8* d, SInt32 laenge, SInt32 pos, std::initializer_list<UInt8> muster) {
    if (pos < 0 || SInt64(pos) + SInt64(muster.size()) > laenge) return false;
    return std::equal(muster.begin(), muster.end(), d + pos);
}

// The first place from `von` on (as long as `bis` is not passed) where the
// bytes of `muster` stand; -1 when there is none.
SInt32 JpegContainersSuchen(const UInt8* d, SInt32 laenge, SInt32 von, SInt32 bis, std::string_view muster) {
    const auto m = reinterpret_cast<const UInt8*>(muster.data());
    const SInt32 n = SInt32(muster.size());
    // `bis` limits where a match may begin, not where it ends; the end is held by `laenge`. A
    // negative `bis`, as small files produce, means no pass at all. `muster` must not be empty,
    // since its first byte is read.
    for (SInt32 p = std::max<SInt32>(von, 0); p < bis && SInt64(p) + n <= laenge; ++p)
        if (d[p] == m[0] && std::equal(m, m + n, d + p)) return p;
    return -1;
}

Str255 JpegContainersGrossendung(const Str255& name) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung;
}

// The FSSpec for a stream that is not the file's own bytes: an
// empty name makes the JPEG reader decode from memory.
FSSpec Ohnename(const FSSpec& datei) {
    FSSpec s = datei;
    s.name = Str63();
    return s;
}

// The reader gets the block from its beginning and the stream's place as `start`. The fixed
// arguments ask for the full picture: no preview and no size limit.
Boolean Jpeglesen(Bildrec* bild, Ptr daten, SInt32 laenge, const FSSpec& datei, SInt32 start, SInt32 modus,
                  Prozentdialogrec* prozent, bool fortschritt = true, bool texte = true) {
    return Jfifauspacken(bild, daten, laenge, datei, FourCC("JPEG"), fortschritt, texte, start, modus, prozent, false,
                         0, 0);
}

// Called after the JPEG reader has succeeded, so that the container's code and name replace what
// that reader entered.
void Formatsetzen(Bildrec* bild, OSType code, SInt16 namensnummer) {
    bild->Formatcode = code;
    Stringholen(namensnummer, bild->Formatname);
}

// Scales the image to the size: plainly below 32 bits, smoothly at 32 bits
// (there is no system decoder whose scaling is preferred). A failure leaves
// the image at its size.
void Bildskalieren(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild->Bildgworld || breite < 1 || hoehe < 1) return;
    SInt16 status;
    if (bild->Bildtiefe < 32)
        status = Gworldskalieren(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, bild->Bildtiefe, modus, 3, 0);
    else
        status = Gworldskalierensoft(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, 6, 1, modus, prozent);
    // The record's size changes only together with the world, so the two agree after a failure
    // too. Callers get no result and carry on.
    if (status == noErr) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
    }
}

// Two decimal digits packed in one byte: 0x59 gives 5 * 10 + 9 = 59.
UInt8 Bcd(UInt8 b) { return UInt8((b >> 4) * 10 + (b & 0x0F)); }

// Flips the rows of the image (row i with row height - 1 - i).
void Senkrechtspiegeln(Bildrec* bild) {
    GWorldPtr gw = bild->Bildgworld;
    if (!gw) return;
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    std::vector<UInt8> zeile(std::size_t(std::max<SInt32>(zeilenbytes, 0)));
    // Half the height is enough, as each pass swaps two rows: with 5 rows, 0 and 4, then 1 and 3;
    // the middle one stays. Running over the full height would turn the picture back again.
    for (SInt32 i = 0; i < bild->Bildhoehe / 2; ++i) {
        UInt8* a = basis + std::ptrdiff_t(zeilenbytes) * i;
        UInt8* b = basis + std::ptrdiff_t(zeilenbytes) * (bild->Bildhoehe - 1 - i);
        std::memcpy(zeile.data(), a, zeile.size());
        std::memcpy(a, b, zeile.size());
        std::memcpy(b, zeile.data(), zeile.size());
    }
}

void Seitenmerken(Bildrec* bild, SInt32 anzahl, SInt32 index) {
    // A single page leaves the record's page fields untouched.
    if (anzahl > 1) {
        bild->Seitenanzahl = anzahl;
        bild->Seitenindex = index;
    }
}

}  // namespace

// `endung` is the upper-case extension the caller expects. Jpeg2000auspacken calls with "JPX" and
// afterwards puts its own format code and name over those set here.
Boolean Snxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, bool fortschritt, bool texte,
                     SInt32 modus, const Str255& endung, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 4) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (JpegContainersIst(d, laenge, 0, {0xFF, 0xD8, 0xFF})) return false;  // a plain JPEG has no header
    SInt32 start = -1;
    // The first FF D8 FF wins. It cannot lie at 0, because that case was refused above, so a
    // `start` of 0 or less can only mean that nothing was found.
    for (SInt32 p = 0; p < kSnxsuchbereich && p + 3 < laenge; ++p)
        if (d[p] == 0xFF && d[p + 1] == 0xD8 && d[p + 2] == 0xFF) {
            start = p;
            break;
        }
    const Str255 name(datei.name);
    if (start <= 0 || name.empty() || !(JpegContainersGrossendung(name) == endung)) return false;
    if (!Jfifauspacken(bild, puffer, laenge, datei, FourCC("JPEG"), fortschritt, texte, start, modus, prozent, false, 0,
                       0))
        return false;
    Formatsetzen(bild, FourCC("SNX "), kStrsnx);
    return true;
}

Boolean J6iauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 8) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // Byte 0 is the type of the first record and byte 1 its length, which may have any value here;
    // that is why the signature is compared from offset 2.
    if (d[0] != 0x80 || !JpegContainersIst(d, laenge, 2, {'D', 'S', 'C', 'I', 'M'})) return false;

    // The chain of records: a type byte and a length byte each.
    SInt64 versatz = 0;
    std::string datum;
    SInt64 pos = 0;
    bool ende = false;
    while (pos + 2 <= laenge) {
        const UInt8 typ = d[pos];
        const UInt8 recordlaenge = d[pos + 1];
        if (typ == 0xFF) {
            ende = true;
            break;
        }
        // The reader spans from this record to the end of the file, so offsets count from the
        // record's type byte. A field cut off by the end of the file makes ok() false and is
        // ignored.
        ByteReader r(d + pos, std::size_t(laenge - pos));
        if (typ == 0x80) {
            const UInt32 v = r.at(56).u32be();
            // An offset above 0x7FFFFFFF turns negative here and is refused by the range test
            // behind the loop.
            if (r.ok()) versatz = SInt32(v);
        } else if (typ == 0x81) {
            ByteReader z = r.at(2);
            // Within the record, byte 2 is the zone, byte 3 is skipped, and bytes 4 to 9 are year,
            // month, day, hour, minute and second, in BCD.
            const UInt8 zone = z.u8();
            z.skip(1);
            const UInt8 jahr = z.u8(), monat = z.u8(), tag = z.u8(), stunde = z.u8(), minute = z.u8(),
                        sekunde = z.u8();
            if (z.ok()) {
                const int j = Bcd(jahr);
                char text[64];
                // The two-digit year is split at 51: 0x05 gives 2005, 0x50 gives 2050 and 0x99
                // gives 1999.
                std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d GMT+%d", j < 51 ? 2000 + j : 1900 + j,
                              Bcd(monat), Bcd(tag), Bcd(stunde), Bcd(minute), Bcd(sekunde), Bcd(zone));
                datum = text;
            }
        }
        // A record of length 0 would never end the chain.
        if (recordlaenge == 0) break;
        pos += recordlaenge;
    }
    // The chain must have reached its 0xFF record; one that stops at a zero length or at the end
    // of the file is refused. The offset counts from the start of the file and must leave at least
    // three bytes.
    if (!ende || versatz <= 0 || versatz >= laenge - 2) return false;

    // The empty FSSpec makes the JPEG reader work from the buffer, where `versatz` is valid.
    if (!Jpeglesen(bild, puffer, laenge, FSSpec{}, SInt32(versatz), modus, prozent)) return false;
    Formatsetzen(bild, FourCC("j6i "), kStrj6i);

    // The camera's pixels are 1.2 times as high as wide: the smaller side is
    // stretched (the width of a square picture).
    if (bild->Bildhoehe < bild->Bildbreite)
        Bildskalieren(bild, bild->Bildbreite, SInt32(SInt64(bild->Bildhoehe) * 12 / 10), modus, prozent);
    else
        Bildskalieren(bild, SInt32(SInt64(bild->Bildbreite) * 12 / 10), bild->Bildhoehe, modus, prozent);
    // Without a complete 0x81 record there is no date and the comment stays as it is; with
    // several, the last one counts.
    if (!datum.empty()) Kommentarergaenzen(datum.data(), SInt32(datum.size()), true, bild->Kommentarhdl, false);
    return true;
}

Boolean Hpiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 28) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!JpegContainersIst(d, laenge, 0, {0x89, 'H', 'P', 'I'}) || !(JpegContainersGrossendung(dateiname) == "HPI")) return false;
    ByteReader kopf(d, std::size_t(laenge));
    // Four little-endian values follow from byte 12: offset and length of the JPEG, then of the
    // PNG. They end at byte 28, the minimum length asked for above.
    kopf.seek(12);
    const UInt32 jpegversatz = kopf.u32le(), jpeglaenge = kopf.u32le();
    const UInt32 pngversatz = kopf.u32le(), pnglaenge = kopf.u32le();
    // The JPEG part must lie inside the file. A bad PNG range is no reason to refuse: the picture
    // is then opened without a mask.
    if (!kopf.ok() || !kopf.fits(jpegversatz, jpeglaenge) || jpeglaenge < 4) return false;

    // The PNG part holds the mask: read into a record of its own and
    // inverted into the alpha channel (black opaque).
    GWorldPtr alpha = nullptr;
    CTabHandle alphatabelle = nullptr;
    if (pnglaenge > 8 && kopf.fits(pngversatz, pnglaenge)) {
        Stromkopie png{SInt32(pnglaenge)};
        Bildrec* maske = nullptr;
        // The mask record is made only when the copy has its memory; otherwise `maske` stays null
        // and the mask is skipped without a message.
        if (png.block()) Initbildptr(maske);
        if (maske) {
            Initfuerneuesbild(maske);
            std::memcpy(png.bytes(), d + pngversatz, pnglaenge);
            if (Pngauspacken(maske, png.block(), png.laenge(), Str255(), modus, nullptr) && maske->Bildgworld) {
                RGBColor palette[256];
                if (Alphagworld32biterzeugen(alpha, alphatabelle, palette, maske->Bildbreite, maske->Bildhoehe)) {
                    // The Rect order is top, left, bottom, right, so the height comes before the
                    // width.
                    const Rect r{0, 0, SInt16(maske->Bildhoehe), SInt16(maske->Bildbreite)};
                    Prvcopybitsgworldtogworld(maske->Bildgworld, alpha, r, r, 0, nullptr);
                    pv::bridges::GWorldLock sperre(alpha);
                    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(alpha));
                    const SInt32 zeilenbytes = PrvGetRowBytes(alpha);
                    // One byte per pixel and only the picture's width is inverted; the padding at
                    // the end of a row is left alone.
                    for (SInt32 y = 0; y < maske->Bildhoehe; ++y)
                        Invert8bit(basis + std::ptrdiff_t(zeilenbytes) * y, maske->Bildbreite);
                }
            }
            // Runs whether or not the PNG could be read. The channel lives on in `alpha`, a world
            // separate from the mask's own.
            Fensterinhaltloeschen(maske);
        }
    }

    // The copy puts zero bytes behind the JPEG, where the file itself may go on with other data.
    Stromkopie jpeg{SInt32(jpeglaenge)};
    bool gelesen = false;
    if (jpeg.block()) {
        std::memcpy(jpeg.bytes(), d + jpegversatz, jpeglaenge);
        bild->Bildtiefe = 32;
        FSSpec s{};
        gelesen = Jpeglesen(bild, jpeg.block(), jpeg.laenge(), s, 0, modus, prozent);
    } else {
        Keinspeicher(SInt32(jpeglaenge), 0, 0, 0, modus);
    }
    if (gelesen && alpha) {
        // A mask of another size than the picture is no channel of it.
        Rect g{};
        PrvGetGWorldBounds(alpha, &g);
        const SInt32 ab = g.right - g.left, ah = g.bottom - g.top;
        // An alpha channel that the JPEG reader has already put into the record takes precedence
        // over the mask.
        if (ab == bild->Bildbreite && ah == bild->Bildhoehe && !bild->Alphagworld) {
            // World and table pass to the record. Clearing the local pointers keeps the disposal
            // below from freeing what the record now owns; a mask that was not taken over is freed
            // there.
            bild->Alphagworld = alpha;
            bild->Alphafarbtabelle = alphatabelle;
            alpha = nullptr;
            alphatabelle = nullptr;
        }
    }
    PrvDisposeGWorld(&alpha);
    PrvDisposeCTab(&alphatabelle);
    if (!gelesen) return false;
    Formatsetzen(bild, FourCC("HPI "), kStrhpi);
    return true;
}

Boolean Camauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 8) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    ByteReader r(d, std::size_t(laenge));
    // The first four bytes must be 07 20 'M' 'M'; the number of entries follows as a 16-bit
    // big-endian value.
    if (r.u32be() != 0x07204D4D) return false;
    const UInt16 anzahl = r.u16be();
    if (!r.ok()) return false;

    // The first of the first five entries whose type is 3, 4 or 7 decides.
    struct Eintrag {
        UInt16 typ = 0;
        UInt32 groesse = 0;
        // Not read from the file but worked out from the sizes of the entries before it.
        SInt64 versatz = 0;
        SInt32 werte[3]{};
    };
    Eintrag wahl;
    bool gefunden = false;
    // The data starts behind the 6-byte header and the whole table, including entries beyond the
    // five looked at: with 7 entries at 6 + 112 = 118.
    SInt64 datenversatz = 6 + 16 * SInt64(anzahl);
    for (SInt32 i = 0; i < std::min<SInt32>(anzahl, kJpegContainersCameintraege); ++i) {
        // Entry i stands at 6 + 16 * i. Twelve of its 16 bytes are read: type, size and three
        // 16-bit values.
        ByteReader e = r.at(6 + std::size_t(i) * 16);
        Eintrag x;
        x.typ = e.u16be();
        x.groesse = e.u32be();
        for (SInt32& w : x.werte) w = e.u16be();
        if (!e.ok()) break;
        x.versatz = datenversatz;
        // The data blocks lie one behind the other in table order, so passed-over entries must be
        // counted too. With two entries of 1000 and 5000 bytes, the data starts at 38 and 1038.
        datenversatz += x.groesse;
        // A type 7 ends the search but is not decoded through its entry: like a file with no
        // match, it goes on to the older layout at the end of the function.
        if (x.typ == 3 || x.typ == 4 || x.typ == 7) {
            wahl = x;
            gefunden = true;
            break;
        }
    }

    const FSSpec ohne{};
    if (gefunden && (wahl.typ == 3 || wahl.typ == 4)) {
        if (!r.fits(UInt64(wahl.versatz), wahl.groesse) || wahl.groesse < 4) {
            ALRTOK(kMeldungcam, dateiname, Str255(), modus);
            return false;
        }
        // The camera's own coding: two quantisation tables and three scans,
        // which the rebuilt stream surrounds with 641 bytes of headers.
        const SInt64 scans = SInt64(wahl.werte[0]) + wahl.werte[1] + wahl.werte[2];
        // The two tables of 64 bytes and the three scans must fit the entry, or CamBuildJPEG would
        // be sent past its data.
        if (wahl.typ == 3 && 128 + scans > SInt64(wahl.groesse)) {
            ALRTOK(kMeldungcam, dateiname, Str255(), modus);
            return false;
        }
        // The block is sized exactly: scans of 10000, 3000 and 3000 bytes give 16641. A type 4
        // entry is copied as it stands.
        const SInt32 kapazitaet = wahl.typ == 3 ? SInt32(641 + scans) : SInt32(wahl.groesse);
        Stromkopie strom{kapazitaet};
        if (!strom.block()) {
            Keinspeicher(kapazitaet, 0, 0, 0, modus);
            return false;
        }
        bool ok = true;
        if (wahl.typ == 3) {
            SInt32 laenge3 = 0;
            CamBuildJPEG(d + wahl.versatz, strom.bytes(), kapazitaet, &laenge3, wahl.werte[0], wahl.werte[1],
                         wahl.werte[2]);
            // A rebuilt stream of any other length than the one computed counts as damaged.
            ok = laenge3 == kapazitaet;
        } else {
            std::memcpy(strom.bytes(), d + wahl.versatz, wahl.groesse);
        }
        if (!ok || !Jpeglesen(bild, strom.block(), strom.laenge(), ohne, 0, modus, prozent)) {
            ALRTOK(kMeldungcam, dateiname, Str255(), modus);
            return false;
        }
        bild->Formatcode = FourCC("CAMf");
        if (wahl.typ == 4) {
            Stringholen(kStrcam, bild->Formatname);
            return true;
        }
        bild->Aufloesungx = bild->Aufloesungy = 72;
        // The small picture is brought to 480 x 360. If that fails it keeps its size and still
        // counts as read.
        Bildskalieren(bild, 480, 360, modus, prozent);
        Stringholen(kStrcamklein, bild->Formatname);
        return true;
    }

    // The older layout: the stream from offset 54 to the end.
    if (!JpegContainersIst(d, laenge, 2, {'M', 'M'}) || !JpegContainersIst(d, laenge, kCamfallback, {0xFF, 0xD8})) return false;
    // The test above has found bytes at 54 and 55, so the length here is at least 2.
    Stromkopie strom(laenge - kCamfallback);
    if (!strom.block()) {
        Keinspeicher(laenge - kCamfallback, 0, 0, 0, modus);
        return false;
    }
    std::memcpy(strom.bytes(), d + kCamfallback, std::size_t(strom.laenge()));
    // Unlike the entries of type 3 and 4, a failure here shows no message of this function.
    if (!Jpeglesen(bild, strom.block(), strom.laenge(), ohne, 0, modus, prozent)) return false;
    Formatsetzen(bild, FourCC("CAMf"), kStrcamklein);
    return true;
}

Boolean Sfwauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 4) return false;
    // The file type is the second way in: Pwpauspacken passes 'SFWI' for its pages, whose file
    // name ends in PWP and would fail the extension test.
    if (!(JpegContainersGrossendung(dateiname) == "SFW") && dateityp != FourCC("SFWI")) return false;
    // Keeps laenge + 204800, and the zero bytes that Stromkopie adds, within SInt32.
    if (laenge > 0x7FFFFFFF - kSfwreserve - kPuffernachlauf) return false;
    // The repair maps marker codes in place: it works on a copy, so the
    // file's bytes stay as they are for the readers tried after this one.
    Stromkopie eingabe{laenge};
    Stromkopie strom{laenge + kSfwreserve};
    if (!eingabe.block() || !strom.block()) {
        Keinspeicher(laenge + kSfwreserve, 0, 0, 0, modus);
        return false;
    }
    std::memcpy(eingabe.bytes(), puffer, std::size_t(laenge));
    SInt32 ausgabe = 0;
    // The second argument points at the last input byte, not behind it. A result counts as
    // repaired only with return value 0 and a length above 0 that fits the output block.
    const bool repariert =
        SfwFixMarkers(eingabe.bytes(), eingabe.bytes() + laenge - 1, strom.bytes(), &ausgabe) == 0 && ausgabe > 0 &&
        ausgabe <= strom.laenge();
    // The reader is to see the repaired bytes only, not the unused reserve behind them.
    if (repariert) strom.kuerzen(ausgabe);
    if (!repariert || !Jpeglesen(bild, strom.block(), strom.laenge(), FSSpec{}, 0, modus, prozent)) {
        ALRTOK(kMeldungsfw, dateiname, Str255(), modus);
        return false;
    }
    Formatsetzen(bild, FourCC("SFWI"), kStrsfw);
    // The stream holds the picture upside down.
    Senkrechtspiegeln(bild);
    return true;
}

Boolean Pwpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite) {
    if (!bild || !puffer || !(JpegContainersGrossendung(dateiname) == "PWP")) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    struct Teil {
        // `start` is the place of the "SFW94A" mark, `laenge` the bytes from there on.
        SInt32 start, laenge;
    };
    std::vector<Teil> teile;
    SInt32 pos = 20;
    while (SInt32(teile.size()) < kSeitenmax) {
        const SInt32 p = JpegContainersSuchen(d, laenge, pos, laenge, "SFW94A");
        if (p < 12) {
            if (p < 0) break;
            pos = p + 1;
            continue;
        }
        // The page length is a 24-bit little-endian number 12 bytes before the mark: 00 80 01
        // gives 0x018000 = 98304.
        const SInt32 n = SInt32(d[p - 12]) | SInt32(d[p - 11]) << 8 | SInt32(d[p - 10]) << 16;
        // A length reaching past the end of the file is cut to what is there, so a truncated last
        // page can still be tried.
        const SInt32 l = std::min<SInt32>(n, laenge - p);
        if (l > 6) teile.push_back({p, l});
        // The next search starts behind this page. The minimum of 6, the length of the mark, keeps
        // the loop moving when the length is 0.
        pos = p + std::max<SInt32>(l, 6);
    }
    if (teile.empty()) return false;
    const SInt32 anzahl = SInt32(teile.size());
    // The clamp keeps the page number usable as an index whatever the request returns; `teile` is
    // known not to be empty here.
    const SInt32 nummer = std::clamp(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
    const Teil& t = teile[std::size_t(nummer)];
    if (!Sfwauspacken(bild, puffer + t.start, t.laenge, dateiname, FourCC("SFWI"), modus, prozent)) return false;
    Seitenmerken(bild, anzahl, nummer);
    // Must follow the call above, because Sfwauspacken has entered the SFW code and name. It has
    // also turned the page upright already.
    bild->Formatcode = FourCC(".PWP");
    bild->Formatname = Str255("PWP");
    return true;
}

Boolean Psfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite) {
    if (!bild || !puffer || laenge < 8) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!JpegContainersIst(d, laenge, 0, {'F', 'S', 'P', 'A'})) return false;
    std::vector<SInt32> starts;
    // The length of 7 is given explicitly because the pattern contains a zero byte, at which a
    // plain C string would end.
    const std::string_view soi("\xFF\xD8\xFF\xE0\x00\x10\x4A", 7);
    SInt32 pos = 4;
    while (SInt32(starts.size()) < kSeitenmax) {
        const SInt32 p = JpegContainersSuchen(d, laenge, pos, laenge - kPsfschritt, soi);
        if (p < 0) break;
        starts.push_back(p);
        // Another start within 1024 bytes of this one is not counted as a page.
        pos = p + kPsfschritt;
    }
    if (starts.empty()) return false;
    const SInt32 anzahl = SInt32(starts.size());
    const SInt32 nummer = std::clamp(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
    // The pages are ordinary streams in the file itself, so its FSSpec goes along with the offset
    // and nothing is copied.
    if (!Jpeglesen(bild, puffer, laenge, datei, starts[std::size_t(nummer)], modus, prozent)) return false;
    Seitenmerken(bild, anzahl, nummer);
    // PSF shares this format code with PWP; the format name tells them apart.
    bild->Formatcode = FourCC(".PWP");
    bild->Formatname = Str255("PSF");
    return true;
}

Boolean Subjpegauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool& merker) {
    if (!bild || !puffer || laenge <= kSubjpegrest) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const Str255 name(datei.name);
    std::string gross(name.view());
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // letters above 127 can give.
    for (char& c : gross) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (gross == "THUMBS.DB" || JpegContainersIst(d, laenge, 0, {'R', 'I', 'F', 'F'})) return false;
    const Str255 endung = JpegContainersGrossendung(name);
    // Files with these extensions are refused even when they contain a JPEG stream.
    for (const char* e : {"VSD", "QXD", "PDB", "DKO", "ICO"})
        if (endung == e) return false;
    const SInt32 start = JpegContainersSuchen(d, laenge, 0, laenge - kSubjpegrest, std::string_view("\xFF\xD8\xFF", 3));
    if (start < 0) return false;
    // A JPG file is searched regardless of the setting; other names need Openjpegjpegstream.
    if (!(endung == "JPG") && !pv::prefs::Settings().Openjpegjpegstream) return false;
    if (!Jpeglesen(bild, puffer, laenge, Ohnename(datei), start, modus, prozent)) return false;
    // The caller's flag is cleared only after a successful read. Format code and name stay as the
    // JPEG reader left them, since this container has none of its own.
    merker = false;
    return true;
}
