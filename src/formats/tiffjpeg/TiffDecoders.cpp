// The strip and tile decoders of the TIFF reader.
//
// Compressed strips and tiles are first decoded into a row buffer in the
// file's sample layout; a horizontal-differencing predictor is undone there
// on the raw samples (in the file's byte order), and the rows are then placed
// into the pixel buffer by the sample unpackers with the predictor switched
// off, so that it is undone exactly once whatever the layout. Uncompressed
// rows are placed straight from the file.
#include "formats/tiffjpeg/TiffDecoders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Ccitt.h"
#include "formats/core/Inflate.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/TiffLzw.h"
#include "formats/tiffjpeg/JpegDecodeDetail.h"
#include "formats/tiffjpeg/TiffCodecs.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "formats/tiffjpeg/TiffSamples.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/PackBits.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pv::tiff::detail {
namespace {

// Turns the strips or tiles of a TIFF into pixels of the offscreen image named by a
// Tiffdekodierrec. Eintrag reads the offset and byte count tables, Stueckholen bounds a chunk to
// the file, Platzbestimmen finds a strip's plane and rows, and the unpackers of TiffSamples write
// the pixels. Compressed data usually passes through a zeroed row buffer; fax strips, YCbCr strips
// and chunky JPEG strips are written without it. The record is the shared state: abbruch ends the
// loops, luecken notes absent data, and gemeldet holds back the general damage message once
// another message was shown.
constexpr SInt16 kTypShort = 3;
// Largest decoded strip or tile buffer accepted (bytes).
constexpr SInt64 kPuffermax = SInt64(1) << 30;

// With le set the low byte comes first: the bytes 34 12 give 0x1234, without it 0x3412.
UInt32 Lies16(const UInt8* p, bool le) { return le ? UInt32(p[0] | (p[1] << 8)) : UInt32((p[0] << 8) | p[1]); }
// The bytes are widened to UInt32 before the shift, as a byte of 0x80 or more moved up by 24 would
// otherwise reach the sign bit of an int.
UInt32 Lies32(const UInt8* p, bool le) {
    return le ? UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24)
              : (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
// Keeps the low 16 bits of v and drops the rest, so a sum may be handed in with its carry.
void Schreib16(UInt8* p, UInt32 v, bool le) {
    if (le) p[0] = UInt8(v), p[1] = UInt8(v >> 8);
    else p[0] = UInt8(v >> 8), p[1] = UInt8(v);
}
// Byte i of the value, counted from the lowest, goes to index i in little-endian data and to 3 - i
// in big-endian data.
void Schreib32(UInt8* p, UInt32 v, bool le) {
    for (int i = 0; i < 4; ++i) p[le ? i : 3 - i] = UInt8(v >> (8 * i));
}

// A zeroed block that frees itself; reports -108 when it cannot be had.
class Block {
public:
    Block() = default;
    // Copying is forbidden because two objects holding the same pointer would both dispose of it.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { Freigeben(); }
    // The old block is released first, so its contents do not survive a call. After a failure the
    // object is empty with a size of 0, and a caller comparing Groesse() with its need sees that
    // nothing is there.
    bool Holen(SInt64 groesse, SInt32 modus) {
        Freigeben();
        // A request for nothing still gets one byte, so that success always means a usable
        // pointer.
        if (groesse <= 0) groesse = 1;
        // The limit of 1 GiB also keeps accepted sizes within SInt32, to which the decoders cast
        // the buffer size when they call the unpackers.
        if (groesse > kPuffermax) {
            Systemalrtausfuehren(memFullErr, Str255(), modus);
            return false;
        }
        p_ = NewPtrClear(Size(groesse));
        if (!p_) {
            Systemalrtausfuehren(memFullErr, Str255(), modus);
            return false;
        }
        groesse_ = groesse;
        return true;
    }
    // Pointer and size are reset together, so a second call, or the destructor after it, finds
    // nothing left to free.
    void Freigeben() {
        if (p_) DisposePtr(p_);
        p_ = nullptr;
        groesse_ = 0;
    }
    // Clears the whole allocation, not just the part the next strip needs, since the block may
    // have been made for a larger strip.
    void Loeschen() {
        if (p_) std::memset(p_, 0, std::size_t(groesse_));
    }
    // Null until Holen has succeeded; a pointer taken earlier is stale after the next Holen or
    // Freigeben.
    UInt8* Daten() const { return reinterpret_cast<UInt8*>(p_); }
    SInt64 Groesse() const { return groesse_; }

private:
    Ptr p_ = nullptr;
    SInt64 groesse_ = 0;
};

// The locked pixel buffer.
struct Ziel {
    // Borrowed from the offscreen world and not freed here.
    UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0;
    SInt32 tiefe = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    // False when the world, the directory, the base address or a positive size is missing; the
    // decoders test it before they touch a row.
    bool ok = false;

    explicit Ziel(const Tiffdekodierrec& k) {
        if (!k.gworld || !k.info) return;
        basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(k.gworld));
        zeilenbytes = PrvGetRowBytes(k.gworld);
        tiefe = PrvGetPixelDepth(k.gworld);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(k.gworld, &w, &h);
        // The smaller of the world's and the directory's size counts: a world 100 pixels wide with
        // a Breite of 120 gives 100. Loops bounded by breite and hoehe therefore stay inside both.
        breite = std::min(w, k.info->Breite);
        hoehe = std::min(h, k.info->Hoehe);
        ok = basis && breite > 0 && hoehe > 0;
    }
    // y is 64 bits wide, so the product cannot overflow SInt32 in tall images. The row is not
    // checked; callers keep it below hoehe.
    UInt8* Zeile(SInt64 y) const { return basis + y * zeilenbytes; }
};

// Switches the predictor off while rows whose differences were already
// undone are placed.
class OhnePraediktor {
public:
    // The initialisers run before the body, so alt_ holds the directory's own value before the
    // field is set to 1, the value for no predictor.
    explicit OhnePraediktor(Tiffinforec& info) : info_(info), alt_(info.Predictor) { info.Predictor = 1; }
    // The directory serves the following strips and tiles too, which must find the real predictor
    // again to undo their own differences. Restoring in the destructor covers whatever way the
    // scope is left.
    ~OhnePraediktor() { info_.Predictor = alt_; }
    OhnePraediktor(const OhnePraediktor&) = delete;
    OhnePraediktor& operator=(const OhnePraediktor&) = delete;

private:
    // A reference, not a copy: the directory record has to outlive this object.
    Tiffinforec& info_;
    SInt32 alt_;
};

// Clamping keeps loops over Bitsprosample inside the array and makes entry 0 always count: a
// stored count of 0 is taken as 1.
SInt32 Bpsanzahl(const Tiffinforec& info) { return std::clamp(info.Bitsprosampleanzahl, 1, kTiffbitsprosamplemax); }

// Adds the stored entries, so 8, 8, 8 gives 24 bits a pixel; Samplespropixel is not consulted.
// Negative entries count as 0, and a sum of 0 makes the callers fall back to another value.
SInt64 Bpssumme(const Tiffinforec& info) {
    SInt64 summe = 0;
    for (SInt32 i = 0; i < Bpsanzahl(info); ++i) summe += std::max(info.Bitsprosample[i], 0);
    return summe;
}

// With a single sample both layouts are the same bytes, so such an image is treated as chunky
// whatever the directory says.
bool Planar(const Tiffinforec& info) { return !info.Chunky && info.Samplespropixel >= 2; }

// Brings a 64-bit count into the range of SInt32 without wrapping. Zeilenplatzieren uses it for a
// number of bytes.
SInt32 Zeilenzahl(SInt64 zeilen) { return SInt32(std::clamp<SInt64>(zeilen, 0, 0x7FFFFFFF)); }

// Row length of `pixel` pixels at `bits` bits, 0 when unreasonably long.
SInt32 Bitzeile(SInt64 pixel, SInt64 bits) {
    // Rows are filled up to whole bytes: 10 pixels of 12 bits are 120 bits or 15 bytes, and 3
    // pixels of 1 bit take 1 byte.
    const SInt64 n = (pixel * bits + 7) / 8;
    // The result 0 is the signal on which callers stop before making a buffer or dividing by the
    // row length.
    return n > 0 && n < kPuffermax ? SInt32(n) : 0;
}

// Row length of the compressed decoders' row buffers: as the image's row
// length, but every sample counted for images with two samples and for
// samples of more than 8 bits stored in 8-bit pixels.
SInt32 Rohzeilenlaenge(const Tiffinforec& info, SInt32 tiefe, SInt32 breite) {
    // These cases come before the test of the depth, because the file's rows are longer than the
    // pixels suggest. With 100 columns, 8-bit grey with 8-bit alpha needs 200 bytes, and 12-bit
    // grey shown in 8 bits needs 150. Samples of 16 bits have their own rule below.
    if (info.Samplespropixel == 2 || Bpsanzahl(info) == 2 ||
        (tiefe <= 8 && info.Bitsprosample[0] > 8 && info.Bitsprosample[0] != 16) || Graubitsungerade(info))
        return Bitzeile(breite, std::max<SInt64>(Bpssumme(info), 1));
    // Three entries of 8 bits over 100 columns give 300 bytes, although the 32-bit pixels take
    // 400. The pixel depth is used when the directory gives no bits at all.
    if (tiefe > 8) return Bitzeile(breite, Bpssumme(info) > 0 ? Bpssumme(info) : tiefe);
    if (info.Bitsprosample[0] == 16) return Bitzeile(breite, (Bpsanzahl(info) >= 2 && info.Bitsprosample[1] == 16) ? 32 : 16);
    return Bpsminimalbestimmen(tiefe, breite);
}

// Row length of one plane of planar data.
SInt32 Ebenenzeilenlaenge(const Tiffinforec& info, SInt32 ebene, SInt32 breite) {
    // A plane without an entry of its own takes the first one, which covers files that state a
    // single value for all planes.
    const SInt32 bits = ebene < Bpsanzahl(info) ? info.Bitsprosample[ebene] : info.Bitsprosample[0];
    return Bitzeile(breite, std::max(bits, 1));
}

// Undoes horizontal differencing on raw rows in the file's byte order:
// `pixel` pixels of `spp` samples of `bits` bits per row.
void Praediktorrueckgaengig(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 anzahl, SInt32 pixel, SInt32 spp, SInt32 bits,
                            bool le) {
    // The first pixel of a row is stored as it is, so rows of fewer than two pixels hold no
    // differences.
    if (spp < 1 || pixel < 2 || zeilenlaenge <= 0) return;
    for (SInt32 r = 0; r < anzahl; ++r) {
        UInt8* z = zeilen + SInt64(r) * zeilenlaenge;
        if (bits == 8) {
            // The loop must run from left to right, as the value added has to be restored already.
            // With three samples, 10 20 30 5 5 5 becomes 10 20 30 15 25 35. Sums wrap at 256, so
            // 250 and a difference of 10 give 4. The row length bounds the loop when the directory
            // claims more samples.
            const SInt64 n = std::min<SInt64>(SInt64(pixel) * spp, zeilenlaenge);
            for (SInt64 i = spp; i < n; ++i) z[i] = UInt8(z[i] + z[i - spp]);
        } else if (bits == 16) {
            // The values are put together in the file's byte order before adding, as adding byte
            // by byte would lose the carry from the low to the high byte.
            const SInt64 n = std::min<SInt64>(SInt64(pixel) * spp, zeilenlaenge / 2);
            for (SInt64 i = spp; i < n; ++i)
                Schreib16(z + 2 * i, (Lies16(z + 2 * i, le) + Lies16(z + 2 * (i - spp), le)) & 0xFFFF, le);
        } else if (bits == 32) {
            // Unsigned addition wraps at 32 bits, which the differences rely on. Samples of sizes
            // other than 8, 16 and 32 bits pass through this function unchanged.
            const SInt64 n = std::min<SInt64>(SInt64(pixel) * spp, zeilenlaenge / 4);
            for (SInt64 i = spp; i < n; ++i) Schreib32(z + 4 * i, Lies32(z + 4 * i, le) + Lies32(z + 4 * (i - spp), le), le);
        }
    }
}

// Undoes the floating-point predictor (3) on raw rows: a row holds the bytes
// of its samples in planes, the most significant byte of every sample first,
// differenced byte by byte across the pixels (`spp` bytes apart); the
// samples come back in the file's byte order.
void Gleitkommapraediktorrueckgaengig(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 anzahl, SInt32 pixel, SInt32 spp,
                                      SInt32 bits, bool le) {
    const SInt32 bytes = bits / 8;
    // A sample of one byte has no planes to bring together, so at least 16 bits are needed; the
    // bits are divided down to whole bytes.
    if (spp < 1 || pixel < 1 || bytes < 2 || zeilenlaenge <= 0) return;
    const SInt64 werte = SInt64(pixel) * spp, n = werte * bytes;
    // The regrouping needs a complete row. Rows shorter than their samples claim are left as they
    // were decoded.
    if (n > zeilenlaenge) return;
    // A copy is needed because the regrouping reads from all over the row while it writes to the
    // same row.
    std::vector<UInt8> ebenen(static_cast<std::size_t>(n));
    for (SInt32 r = 0; r < anzahl; ++r) {
        UInt8* z = zeilen + SInt64(r) * zeilenlaenge;
        // The running sum goes through the whole row, across the borders between the byte planes,
        // and must be finished before the bytes are regrouped.
        for (SInt64 i = spp; i < n; ++i) z[i] = UInt8(z[i] + z[i - spp]);
        std::memcpy(ebenen.data(), z, std::size_t(n));
        // Example of two 32-bit samples: the planes are 2 bytes long, so the top byte of sample 1
        // lies at index 1. It goes to byte 7 of the row in a little-endian file and to byte 4 in a
        // big-endian one.
        for (SInt64 w = 0; w < werte; ++w)
            for (SInt32 b = 0; b < bytes; ++b) z[w * bytes + (le ? bytes - 1 - b : b)] = ebenen[std::size_t(b * werte + w)];
    }
}

// The predictors the decoders undo: none, horizontal differencing, and the
// floating-point predictor for floating-point samples.
bool Praediktorbekannt(const Tiffinforec& info) {
    // Asked by the LZW paths, which refuse other predictors with a message. The paths of the other
    // codings do not ask and leave the rows of an unknown predictor as decoded. Value 3 with
    // integer samples counts as unknown.
    return info.Predictor == 1 || info.Predictor == 2 || (info.Predictor == 3 && info.Sampleformate[0] == 3);
}

// Setting gemeldet holds back the general message about damage, which the decoders show only when
// it is still false. The messages for one particular coding do not look at it.
void Melden(Tiffdekodierrec& k, SInt16 nummer) {
    ALRTOK(nummer, k.dateiname, Str255(), k.modus);
    k.gemeldet = true;
}

// Polls the dialog for a cancel and keeps it in k.abbruch. The loops here ignore the result and
// test that field in their condition instead, so the current strip or tile is always finished.
bool Fortschritt(Tiffdekodierrec& k, SInt64 i, SInt64 n) {
    // Without a dialog there is nothing to poll, and the test of n keeps the division below from
    // dividing by zero.
    if (!k.prozent || n <= 0) return k.abbruch == 0;
    bool abgebrochen = false;
    // Strip 3 of 8 shows 37 percent. The product is formed in 64 bits, so a large strip number
    // cannot overflow.
    Prozentzahlsetzenmitabbrechen(k.prozent, SInt16(std::clamp<SInt64>(i * 100 / n, 0, 100)), true, abgebrochen);
    if (abgebrochen) k.abbruch = 1;
    return k.abbruch == 0;
}

// Strip and tile tables.
struct Tabelle {
    // The value 3 means entries of 2 bytes; other values are read as 4 bytes.
    SInt16 typ = 0;
    // Position of the table in the file, but with a single entry the entry's value itself, so it
    // must not be used as a position before anzahl has been checked.
    SInt32 ort = 0;
    SInt32 anzahl = 0;
    bool vorhanden = false;
};

// Tile tables count as present when they have entries, while strip tables have a flag of their own
// in the directory.
Tabelle Offsets(const Tiffdekodierrec& k, bool kacheln) {
    const Tiffinforec& i = *k.info;
    if (kacheln) return {i.Tileoffsetstyp, i.Tileoffsetsort, i.Tileoffsetsanzahl, i.Tileoffsetsanzahl > 0};
    return {i.Stripoffsetstyp, i.Stripoffsetsort, i.Stripoffsetsanzahl, i.Stripoffsetsvorhanden};
}
Tabelle Bytecounts(const Tiffdekodierrec& k, bool kacheln) {
    const Tiffinforec& i = *k.info;
    if (kacheln) return {i.Tilebytecountstyp, i.Tilebytecountsort, i.Tilebytecountsanzahl, i.Tilebytecountsanzahl > 0};
    return {i.Stripbytecountstyp, i.Stripbytecountsort, i.Stripbytecountsanzahl, i.Stripbytecountsvorhanden};
}

// Entries of a table that can lie inside the file (all of a one-entry table).
SInt32 Eintraege(const Tiffdekodierrec& k, const Tabelle& t) {
    // A single entry sits in the directory and not in a table, so there is no position to check
    // against the file.
    if (t.anzahl <= 1) return std::max(t.anzahl, 0);
    if (t.ort < 0 || t.ort >= k.laenge) return 0;
    const SInt64 groesse = t.typ == kTypShort ? 2 : 4;
    // Cuts the count to the whole entries before the file's end: 100 entries of 4 bytes at
    // position 1000 of a file of 1200 bytes leave 50.
    return SInt32(std::min<SInt64>(t.anzahl, (SInt64(k.laenge) - t.ort) / groesse));
}

// i counts from 1. An entry that cannot be read comes back as 0, the same as a stored 0, and
// callers treat both as no chunk.
UInt32 Eintrag(const Tiffdekodierrec& k, const Tabelle& t, SInt32 i) {
    return Tifftabelleneintrag(k.daten, k.laenge, k.littleendian, t.typ, t.ort, t.anzahl, i);
}

// One strip or tile: its offset and the bytes that may be read from it.
struct Stueck {
    SInt32 offset = 0;
    SInt32 verfuegbar = 0;  // min(byte count, rest of the file); the rest of the file without a count
    SInt32 bytecount = -1;  // -1: no byte counts
    // Set when the offset lies inside the file and at least one byte can be read there; offset and
    // verfuegbar have no use otherwise.
    bool ok = false;
};

Stueck Stueckholen(const Tiffdekodierrec& k, SInt32 i, bool kacheln) {
    Stueck s;
    const UInt32 off = Eintrag(k, Offsets(k, kacheln), i);
    // Offset 0 is the file's own header and cannot hold a chunk. Both cases return with ok false,
    // so callers ask Eintrag again to tell a chunk never written (0) from one beyond the end of
    // the file.
    if (off == 0 || off >= UInt32(k.laenge)) return s;
    s.offset = SInt32(off);
    const SInt32 rest = k.laenge - s.offset;
    s.verfuegbar = rest;
    const Tabelle bc = Bytecounts(k, kacheln);
    if (bc.vorhanden && bc.anzahl > 0) {
        const UInt32 n = Eintrag(k, bc, i);
        s.bytecount = SInt32(std::min<UInt32>(n, 0x7FFFFFFF));
        // A file of 1000 bytes with a chunk at 900 and a count of 300 gives verfuegbar 100 but
        // keeps bytecount 300, from which the tile loop sees that the chunk runs past the end. A
        // stored count of 0 is taken as unknown and leaves the rest of the file.
        if (n > 0) s.verfuegbar = SInt32(std::min<UInt32>(n, UInt32(rest)));
    }
    s.ok = s.verfuegbar > 0;
    return s;
}

// Strips to visit: the table's entries, never more than rows times planes.
SInt32 Streifenanzahl(const Tiffdekodierrec& k) {
    // A strip holds at least one row of one plane, so 10 rows of 3 samples need no more than 30
    // strips. This bounds the loops when the directory claims a huge table.
    const SInt64 grenze = SInt64(std::max(k.info->Hoehe, 1)) * std::max(k.info->Samplespropixel, 1);
    return SInt32(std::min<SInt64>(Eintraege(k, Offsets(k, false)), grenze));
}

SInt32 Rowsperstrip(const Tiffinforec& info, SInt32 hoehe) {
    // A missing or zero value means one strip for the whole image. The result is at least 1, so
    // callers may divide by it.
    return info.Rowsperstrip > 0 ? std::min(info.Rowsperstrip, std::max(hoehe, 1)) : std::max(hoehe, 1);
}

// Where strip i (from 1) goes: plane, first row and rows.
struct Streifenplatz {
    // Planes count from 0, unlike strips. With zeilen at 0 the strip begins below the image and
    // has nothing to place.
    SInt32 ebene = 0;
    SInt32 erste = 0;
    SInt32 zeilen = 0;
};

Streifenplatz Platzbestimmen(const Tiffdekodierrec& k, const Ziel& z, SInt32 i, SInt32 n, SInt32 rps) {
    Streifenplatz p;
    const Tiffinforec& info = *k.info;
    if (Planar(info)) {
        const SInt32 spp = info.Samplespropixel;
        // Planar strips run through one plane after the other: 12 strips of 3 samples make 4 a
        // plane, so strip 6 is the second strip of plane 1 and begins at row rps.
        SInt32 proebene = std::max(n / spp, 1);
        // As many strips as BitsPerSample entries means one strip for a whole plane, even if
        // Samplespropixel says otherwise. The image height then replaces RowsPerStrip as the
        // strip's number of rows.
        if (n == Bpsanzahl(info)) proebene = 1;
        p.ebene = (i - 1) / proebene;
        const SInt32 ebenenrps = proebene == 1 ? z.hoehe : rps;
        const SInt64 erste = SInt64(ebenenrps) * ((i - 1) % proebene);
        if (erste >= z.hoehe) return p;
        p.erste = SInt32(erste);
        p.zeilen = SInt32(std::min<SInt64>(ebenenrps, z.hoehe - erste));
        return p;
    }
    // With 100 rows, 30 rows a strip and 4 strips, strip 4 begins at row 90 and has 10 rows. If
    // the table has just 2 strips, strip 2 is the last and takes rows 30 to 99, more than
    // RowsPerStrip.
    const SInt64 erste = SInt64(rps) * (i - 1);
    if (erste >= z.hoehe) return p;
    p.erste = SInt32(erste);
    // The last strip holds the rows left.
    p.zeilen = SInt32(i == n ? z.hoehe - erste : std::min<SInt64>(rps, z.hoehe - erste));
    return p;
}

// Places chunky rows; `verfuegbar` bytes may be read from `zeilen`.
void Zeilenplatzieren(Tiffdekodierrec& k, const Ziel& z, UInt8* zeilen, SInt32 zeilenlaenge, SInt32 erste,
                      SInt32 anzahl, SInt64 verfuegbar) {
    // Clipping to the image comes before the pixel address is formed, so that a strip reaching
    // below the last row cannot write there.
    anzahl = std::min(anzahl, z.hoehe - erste);
    if (anzahl <= 0 || verfuegbar <= 0 || zeilenlaenge <= 0 || erste < 0) return;
    // The unpacker is given the directory with its Predictor. Rows whose differences were already
    // undone must therefore arrive here under an OhnePraediktor, or they would be summed twice.
    Tiffzeileneinordnen(zeilen, zeilenlaenge, anzahl, z.tiefe, z.Zeile(erste), z.zeilenbytes,
                        k.info->Samplespropixel, z.breite, *k.info, erste, Zeilenzahl(verfuegbar), true, 0, 0, 0,
                        k.littleendian);
}

// Places the rows of one plane; only whole rows inside `verfuegbar` bytes.
void Ebeneplatzieren(Tiffdekodierrec& k, const Ziel& z, UInt8* zeilen, SInt32 zeilenlaenge, SInt32 erste,
                     SInt32 anzahl, SInt64 verfuegbar, SInt32 ebene) {
    const Tiffinforec& info = *k.info;
    // A 32-bit pixel has four bytes, so planes after the fourth have no place in it and are
    // dropped.
    if (ebene < 0 || ebene >= info.Samplespropixel || (z.tiefe == 32 && ebene > 3)) return;
    if (zeilenlaenge <= 0 || erste < 0) return;
    // 250 readable bytes at 100 bytes a row place 2 rows; the started third is left out. A first
    // row below the image gives a negative count, which the next test catches.
    anzahl = SInt32(std::min<SInt64>({SInt64(anzahl), SInt64(z.hoehe) - erste, verfuegbar / zeilenlaenge}));
    if (anzahl <= 0) return;
    // Handed over because the call takes them; their values are not used here afterwards.
    SInt32 minimum = 32000, maximum = -32000;
    Tiffebeneeinordnen(zeilen, zeilenlaenge, anzahl, z.tiefe, z.Zeile(erste), z.zeilenbytes, z.breite, ebene,
                       *k.info, k.littleendian, minimum, maximum, false);
}

// Places decoded rows of strip i.
void Streifenplatzieren(Tiffdekodierrec& k, const Ziel& z, const Streifenplatz& p, UInt8* zeilen,
                        SInt32 zeilenlaenge, SInt64 verfuegbar) {
    if (Planar(*k.info))
        Ebeneplatzieren(k, z, zeilen, zeilenlaenge, p.erste, p.zeilen, verfuegbar, p.ebene);
    else
        Zeilenplatzieren(k, z, zeilen, zeilenlaenge, p.erste, p.zeilen, verfuegbar);
}

// Decoding, undoing the predictor and placing must all use this one length, as a different value
// in any of them would shear the rows.
SInt32 Streifenzeilenlaenge(const Tiffdekodierrec& k, const Ziel& z, const Streifenplatz& p) {
    return Planar(*k.info) ? Ebenenzeilenlaenge(*k.info, p.ebene, z.breite)
                           : Rohzeilenlaenge(*k.info, z.tiefe, z.breite);
}

void Praediktorfuerstreifen(const Tiffdekodierrec& k, UInt8* zeilen, SInt32 zeilenlaenge, SInt32 anzahl,
                            SInt32 pixel, SInt32 ebene) {
    const Tiffinforec& info = *k.info;
    if (info.Predictor != 2 && info.Predictor != 3) return;
    const bool planar = Planar(info);
    // Planes may differ in depth, so planar data takes the plane's own entry. Chunky data is
    // judged by its first entry.
    const SInt32 bits = info.Bitsprosample[planar && ebene < Bpsanzahl(info) ? ebene : 0];
    // Predictor 3 with samples that are not floating point ends here with the rows unchanged, and
    // never falls through to horizontal differencing.
    if (info.Predictor == 3) {
        if (info.Sampleformate[0] == 3)
            Gleitkommapraediktorrueckgaengig(zeilen, zeilenlaenge, anzahl, pixel,
                                             planar ? 1 : std::max(info.Samplespropixel, 1), bits, k.littleendian);
        return;
    }
    // In planar rows the left neighbour is the previous value; in chunky rows it lies one whole
    // pixel back. Hence the distance of 1 or Samplespropixel.
    Praediktorrueckgaengig(zeilen, zeilenlaenge, anzahl, pixel, planar ? 1 : std::max(info.Samplespropixel, 1), bits,
                           k.littleendian);
}

// The YCbCr path of uncompressed strips.
void Ycbcrlesen(Tiffdekodierrec& k, const Ziel& z, SInt32 n, SInt32 rps) {
    const Tiffinforec& info = *k.info;
    if (z.tiefe != 32) return;
    // Factors other than 1, 2 and 4 become 2, which is also the TIFF default.
    auto teilung = [](SInt32 v) { return v == 1 || v == 2 || v == 4 ? v : 2; };
    const SInt32 h = teilung(info.Ycbcrsubsamplingh), v = teilung(info.Ycbcrsubsamplingv);
    // The last block of a row may reach past the right edge: a width of 5 with h at 2 needs 3
    // blocks.
    const SInt64 quer = (SInt64(z.breite) + h - 1) / h;
    // A block stores its h times v luma values, then one Cb and one Cr. With 2 by 2 that is 6
    // bytes for four pixels, and 3 blocks across make rows of 18 bytes.
    const SInt64 blockbytes = SInt64(h) * v + 2;
    const SInt64 blockzeilenbytes = quer * blockbytes;
    // The sums below can leave the range 0 to 255, and converting such a double to UInt8 is
    // undefined in C++.
    auto begrenzen = [](double x) { return UInt8(std::clamp(x, 0.0, 255.0)); };
    for (SInt32 i = 1; i <= n && !k.abbruch; ++i) {
        const Streifenplatz p = Platzbestimmen(k, z, i, n, rps);
        if (p.zeilen <= 0) break;
        const Stueck s = Stueckholen(k, i, false);
        if (s.ok) {
            // 5 rows with v at 2 need 3 rows of blocks, the last of them half filled.
            const SInt64 blockzeilen = (p.zeilen + v - 1) / v;
            for (SInt64 br = 0; br < blockzeilen; ++br) {
                // The position follows from the strip's offset alone. The limit tested next is the
                // end of the file, not the strip's byte count.
                const SInt64 pos = s.offset + br * blockzeilenbytes;
                if (pos + blockzeilenbytes > k.laenge) {  // outside the file: left cleared
                    k.luecken = true;
                    break;
                }
                const UInt8* block = k.daten + pos;
                for (SInt64 bx = 0; bx < quer; ++bx, block += blockbytes) {
                    // The two colour values follow the luma values directly and are stored with
                    // 128 as zero.
                    const double cb = double(block[h * v]) - 128.0, cr = double(block[h * v + 1]) - 128.0;
                    for (SInt32 dy = 0; dy < v; ++dy) {
                        const SInt64 y = p.erste + br * v + dy;
                        // The spare rows of the last blocks are padding; without the test against
                        // p.zeilen they would be written over the first rows of the next strip.
                        if (y >= z.hoehe || y >= p.erste + p.zeilen) break;
                        for (SInt32 dx = 0; dx < h; ++dx) {
                            const SInt64 x = bx * h + dx;
                            if (x >= z.breite) break;
                            const double luma = block[dy * h + dx];
                            // With luma weights 0.299, 0.587 and 0.114 the red factor is 1.402.
                            // Luma 100, Cr 50 and Cb 0 give red 170 and blue 100, and green is
                            // what is left of the luma: (100 - 11.4 - 50.83) / 0.587, rounded to
                            // 64.
                            const double r = luma + std::round((2 - 2 * info.Lumarot) * cr);
                            const double b = luma + std::round((2 - 2 * info.Lumablau) * cb);
                            const double g = std::round((luma - info.Lumablau * b - info.Lumarot * r) / info.Lumagruen);
                            UInt8* px = z.Zeile(y) + 4 * x;
                            // Clamping waits until here, because green was computed from the
                            // unclamped red and blue. The bytes of a pixel are 0, red, green,
                            // blue.
                            px[0] = 0, px[1] = begrenzen(r), px[2] = begrenzen(g), px[3] = begrenzen(b);
                        }
                    }
                }
            }
        } else if (Eintrag(k, Offsets(k, false), i) != 0) {
            // An offset that is not 0 points outside the file and counts as damage, whereas 0 is a
            // strip never written.
            k.luecken = true;
        }
        Fortschritt(k, i, n);
    }
    if (k.luecken && !k.gemeldet && !k.abbruch) Melden(k, kTiffmeldungbeschaedigt);
}

// Decodes a JPEG stream from memory; for new-style JPEG the photometric
// interpretation states the colour space of three-component streams, as
// the TIFF rules for this compression say (the markers inside may be
// missing or say otherwise). The glue's status.
SInt32 Jpegspeicherlesen(const Tiffdekodierrec& k, const UInt8* block, SInt32 laenge, UInt8* ziel,
                         SInt32 zeilenbytes, SInt32 komponenten, SInt32& hs, SInt32& vs) {
    // The decoder writes straight to `ziel` with the given row distance, so the caller must have
    // checked that the stream's size fits there.
    pv::jpeg::detail::Dekodierauftrag a;
    a.daten = block;
    a.laenge = laenge;
    a.basis = reinterpret_cast<Ptr>(ziel);
    a.zeilenbytes = zeilenbytes;
    a.farbmodus = komponenten;
    // Only compression 7 with three components overrides the stream's own statement. For old-style
    // JPEG (6) and for other component counts the field keeps its default.
    if (k.info->Kompression == 7 && k.info->Farbart == kTiffartrgb && komponenten == 3)
        a.strommodus = pv::jpeg::detail::kJpegstromrgb;
    else if (k.info->Kompression == 7 && k.info->Farbart == kTiffartycbcr && komponenten == 3)
        a.strommodus = pv::jpeg::detail::kJpegstromycbcr;
    pv::jpeg::detail::Dekodierergebnis e;
    pv::jpeg::detail::Jpegdekodieren(a, &e);
    hs = e.samplingh;
    vs = e.samplingv;
    return e.status;
}

// Decodes one JPEG block into `zeilen` rows of the destination starting at
// `ziel`; a stream larger than that space is decoded aside and cut. The
// glue's status (1 decoded, 2 damaged, 0 cancelled) or 2 when the block is
// not JPEG data at all.
SInt32 Jpegblockdekodieren(Tiffdekodierrec& k, const UInt8* block, SInt32 laenge, UInt8* ziel, SInt32 zeilenbytes,
                           SInt32 breite, SInt32 zeilen, SInt32 komponenten) {
    SInt32 w = 0, h = 0, c = 0, r = 0;
    // The stream's header is read before anything is decoded. If it cannot be read or gives no
    // size, the destination stays as it was.
    if (laenge < 4 || PrvGetJpegInfo(block, laenge, w, h, c, r) != 1 || w <= 0 || h <= 0) return 2;
    SInt32 hs = 0, vs = 0;
    // One component gives one byte a pixel. Three components take four bytes, as four do, because
    // the output is 32-bit pixels.
    const SInt32 bpp = komponenten == 1 ? 1 : 4;
    SInt32 status = 0;
    // A stream that fits is decoded in place. If it is smaller than the space, the pixels to its
    // right and below keep the values the caller put there.
    if (w <= breite && h <= zeilen) {
        status = Jpegspeicherlesen(k, block, laenge, ziel, zeilenbytes, komponenten, hs, vs);
    } else {
        // The size comes from the stream itself and can be far larger than the strip, so it is
        // checked before a buffer of w times h pixels is asked for.
        if (pv::graphics::PictureTooLarge(w, h) || w > kPrvMaxGWorldSide || h > kPrvMaxGWorldSide) return 2;
        Block beiseite;
        if (!beiseite.Holen(SInt64(w) * h * bpp, k.modus)) return 2;
        status = Jpegspeicherlesen(k, block, laenge, beiseite.Daten(), w * bpp, komponenten, hs, vs);
        // Only the shared part is copied: a stream of 256 by 256 for a space of 200 columns and
        // 100 rows gives 200 by 100 pixels.
        const SInt32 spalten = std::min(w, breite), n = std::min(h, zeilen);
        for (SInt32 y = 0; y < n; ++y)
            std::memcpy(ziel + SInt64(y) * zeilenbytes, beiseite.Daten() + SInt64(y) * w * bpp,
                        std::size_t(spalten) * bpp);
    }
    // Each decoded block overwrites these values, so after the image they are those of the last
    // one.
    if (k.info->Bild) {
        k.info->Bild->Jpegsamplingh = hs;
        k.info->Bild->Jpegsamplingv = vs;
    }
    if (komponenten == 3 && k.info->Farbart == kTiffartgrau && k.info->Samplespropixel == 2 && !Planar(*k.info)) {
        // Grey and alpha in one stream of two components: the glue gives
        // (0, grey, alpha, alpha); the pixel is (alpha, grey, grey, grey), as
        // uncompressed grey with alpha is placed.
        const SInt32 n = std::min(h, zeilen), spalten = std::min(w, breite);
        for (SInt32 y = 0; y < n; ++y) {
            UInt8* z = ziel + SInt64(y) * zeilenbytes;
            for (SInt64 x = 0; x < spalten; ++x) {
                UInt8* px = z + 4 * x;
                // The order matters: alpha has to be saved from byte 2 before grey is written
                // there. (0, 90, 200, 200) becomes (200, 90, 90, 90).
                px[0] = px[2];
                px[2] = px[3] = px[1];
            }
        }
    }
    if (komponenten == 4) {
        // The glue delivers four components inverted (the convention of
        // JPEG files); TIFF stores CMYK as ink amounts. Red, green, blue and
        // alpha become the pixel's alpha (byte 0), red, green and blue.
        const bool alpha = k.info->Farbart != kTiffartcmyk;
        const SInt32 n = std::min(h, zeilen), spalten = std::min(w, breite);
        for (SInt32 y = 0; y < n; ++y) {
            UInt8* z = ziel + SInt64(y) * zeilenbytes;
            // Inverting must come before the reordering and covers all four bytes, alpha included.
            for (SInt64 x = 0; x < SInt64(spalten) * 4; ++x) z[x] = UInt8(255 - z[x]);
            if (alpha)
                for (SInt64 x = 0; x < spalten; ++x) {
                    UInt8* px = z + 4 * x;
                    // Alpha is kept aside because byte 3 is overwritten first. The others then
                    // move up from the back, so that none is lost: (10, 20, 30, 255) becomes (255,
                    // 10, 20, 30).
                    const UInt8 a = px[3];
                    px[3] = px[2], px[2] = px[1], px[1] = px[0], px[0] = a;
                }
        }
    }
    return status;
}

// Components of one JPEG stream: planar data holds a single-component
// stream per plane; chunky RGB with an extra sample holds four (red, green,
// blue, alpha), as CMYK does.
SInt32 Jpegkomponenten(const Tiffinforec& info, SInt32 tiefe) {
    // Planar data is asked first, so planar CMYK is one component a stream as well. CMYK in an
    // 8-bit image gives 4, which Jpegtiefepasst then refuses.
    if (tiefe >= 9 && Planar(info)) return 1;
    if (info.Farbart == kTiffartcmyk) return 4;
    if (tiefe >= 9 && info.Farbart == kTiffartrgb && info.Samplespropixel >= 4) return 4;
    return tiefe < 9 ? 1 : 3;
}

// The depth of the image a stream of `komponenten` components can fill:
// 8 bits for one component, 32 for more, or one plane of 32-bit pixels.
bool Jpegtiefepasst(const Tiffinforec& info, SInt32 komponenten, SInt32 tiefe) {
    // Depths other than 8 and 32 are refused, because the decoder's output is one or four bytes a
    // pixel.
    if (tiefe == 8) return komponenten == 1;
    return tiefe == 32 && (komponenten > 1 || Planar(info));
}

// The block of one JPEG strip or tile: the interchange stream or the tables
// before the data when the file has them.
bool Jpegblockbauen(const Tiffdekodierrec& k, const UInt8* daten, SInt32 laenge, std::vector<UInt8>& block) {
    const Tiffinforec& info = *k.info;
    block.clear();
    // Position and length are added in 64 bits and must end inside the file; otherwise the stream
    // counts as absent and the next choice is tried.
    const bool strom = info.Jpeginterchangeformatlaenge >= 1 && info.Jpeginterchangeformat > 0 &&
                       SInt64(info.Jpeginterchangeformat) + info.Jpeginterchangeformatlaenge <= k.laenge;
    const bool tabellen = info.Jpegtablesanzahl >= 4 && info.Jpegtablesort > 0 &&
                          SInt64(info.Jpegtablesort) + info.Jpegtablesanzahl <= k.laenge;
    if (strom) {
        // The interchange stream goes before the strip's data whole, and the separate tables are
        // then not used.
        block.assign(k.daten + info.Jpeginterchangeformat,
                     k.daten + info.Jpeginterchangeformat + info.Jpeginterchangeformatlaenge);
        block.insert(block.end(), daten, daten + laenge);
    } else if (tabellen && laenge >= 2) {
        // The tables form a short JPEG stream of their own. Dropping its two-byte end marker and
        // the strip's two-byte start marker joins both into one stream: 574 bytes of tables and a
        // strip of 5000 give 5570 bytes.
        block.assign(k.daten + info.Jpegtablesort, k.daten + info.Jpegtablesort + info.Jpegtablesanzahl - 2);
        block.insert(block.end(), daten + 2, daten + laenge);
    } else {
        block.assign(daten, daten + laenge);
    }
    return !block.empty();
}

bool Ccittlesen(Tiffdekodierrec& k, SInt32 modus, SInt16 fortschrittstext) {
    Ziel z(k);
    // The fax decoders write finished rows of bits straight into the image, so its pixels must be
    // 1 bit deep.
    if (!z.ok || z.tiefe != 1) return false;
    Infotitelausgebennr(k.prozent, fortschrittstext);
    Ccittbaeume baeume;
    if (!Initccitt(modus, baeume.weiss, baeume.schwarz, baeume.modi, baeume.erweiterungen)) {
        // Without the code trees nothing can be decoded: the read fails.
        Deinitccitt(baeume);
        Melden(k, kTiffmeldungccitt);
        return false;
    }
    const Tiffinforec& info = *k.info;
    // With no usable table entry the loop still runs once, finds offset 0 and leaves the image as
    // it is.
    const SInt32 n = std::max(Streifenanzahl(k), 1);
    const SInt32 rps = Rowsperstrip(info, z.hoehe);
    const SInt32 zeilenbytes = z.zeilenbytes;
    const SInt32 fillorder = info.Fillorder == 2 ? 2 : 1;
    bool fehler = false;
    for (SInt32 i = 1; i <= n && !k.abbruch; ++i) {
        const Streifenplatz p = Platzbestimmen(k, z, i, n, rps);
        if (p.zeilen <= 0) break;
        const Stueck s = Stueckholen(k, i, false);
        if (!s.ok) {
            if (Eintrag(k, Offsets(k, false), i) != 0) k.luecken = true;  // a strip outside the file
            continue;
        }
        const UInt8* daten = k.daten + s.offset;
        // The limit is counted in bits, so 300 million bytes would already exceed SInt32; it is
        // capped rather than left to wrap.
        const SInt32 bitgrenze = SInt32(std::min<SInt64>(SInt64(s.verfuegbar) * 8, 0x7FFFFFFF));
        UInt8* ziel = z.Zeile(p.erste);
        bool ok = false;
        // The decoders write directly at the strip's first row and are also given that row and the
        // image height. Modified Huffman takes no bit limit, and the fill bits setting concerns
        // the two Group 3 forms.
        switch (modus) {
            case kCcittModifiedHuffman:
                ok = Unccittclass3(baeume, daten, s.verfuegbar, ziel, p.zeilen, z.breite, p.erste, z.hoehe, fillorder,
                                   k.abbruch, zeilenbytes, k.modus, k.prozent);
                break;
            case kCcittGruppe3:
                ok = Unfaxccittclass3(baeume, daten, s.verfuegbar, ziel, p.zeilen, z.breite, bitgrenze, p.erste,
                                      z.hoehe, fillorder, info.T4fuellbits, k.abbruch, zeilenbytes, k.modus, k.prozent);
                break;
            case kCcittGruppe3zweidim:
                ok = Unfaxccittclass3_2d(baeume, daten, s.verfuegbar, ziel, p.zeilen, z.breite, bitgrenze, p.erste,
                                         z.hoehe, fillorder, info.T4fuellbits, k.abbruch, zeilenbytes, k.modus, k.prozent);
                break;
            default:
                ok = Unfaxccittclass4(baeume, daten, s.verfuegbar, ziel, p.zeilen, z.breite, bitgrenze, p.erste,
                                      z.hoehe, fillorder, k.abbruch, zeilenbytes, k.modus, k.prozent);
                break;
        }
        // A decoder that stopped because of a cancel also answers false, which is not damage.
        // After real damage the loop goes on with the next strip.
        if (!ok && !k.abbruch) fehler = true;
        Fortschritt(k, i, n);
    }
    // The loop has no return in it, so the trees are released after a cancel as well.
    Deinitccitt(baeume);
    // A decoding failure takes precedence, so that one read does not show two messages.
    if (fehler) Melden(k, kTiffmeldungccitt);
    else if (k.luecken && !k.gemeldet && !k.abbruch) Melden(k, kTiffmeldungbeschaedigt);
    return true;
}

// FillOrder 2: the strip's or tile's coded bytes stand with their bits
// reversed (libtiff, which writes such files, reverses them before any
// decoder but its JBIG one sees them; LZW and fax decoding take the fill
// order themselves). The bytes to decode: the chunk, or its reversed copy
// in `kopie`.
const UInt8* Bitfolgegerichtet(const Tiffinforec& info, const UInt8* daten, SInt32 laenge, std::vector<UInt8>& kopie) {
    // The result points either into the file's data or into `kopie`, so the vector must live until
    // decoding is done. The file's own bytes are never changed.
    if (info.Fillorder != 2 || !daten || laenge <= 0) return daten;
    kopie.assign(daten, daten + laenge);
    for (UInt8& b : kopie) {
        UInt8 r = 0;
        // The lowest bit is taken first and pushed up by those after it: 0xB0 becomes 0x0D.
        for (int i = 0; i < 8; ++i) r = UInt8((r << 1) | ((b >> i) & 1));
        b = r;
    }
    return kopie.data();
}

}  // namespace
}  // namespace pv::tiff::detail

using namespace pv::tiff::detail;

UInt32 Tifftabelleneintrag(const UInt8* daten, SInt32 laenge, bool littleendian, SInt16 typ, SInt32 ort,
                           SInt32 anzahl, SInt32 i) {
    // A single value is stored in the directory entry itself, so `ort` already is the value.
    // Neither i nor the file's length plays a part then.
    if (anzahl == 1) return UInt32(ort);
    // i counts from 1. The result 0 stands for no entry, which suits both offsets and byte counts,
    // as 0 is no usable value for either.
    if (!daten || anzahl < 1 || i < 1 || i > anzahl || ort < 0) return 0;
    const SInt64 groesse = typ == kTypShort ? 2 : 4;
    // Entry 3 of a table of 2-byte values at 100 lies at 104. The end of the entry is checked too,
    // so one cut off by the end of the file reads as 0.
    const SInt64 pos = SInt64(ort) + groesse * (i - 1);
    if (pos + groesse > laenge) return 0;
    return groesse == 2 ? Lies16(daten + pos, littleendian) : Lies32(daten + pos, littleendian);
}

SInt32 Tiffzeilenlaenge(const Tiffinforec& info, SInt32 tiefe) {
    const SInt32 breite = info.Breite;
    if (breite <= 0) return 0;
    if (tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8) {
        // Such samples keep their two bytes in the file however shallow the pixels are: 100
        // columns give 200 bytes, or 400 when the second entry is 16 bits too.
        if (info.Bitsprosample[0] == 16) return Bitzeile(breite, (info.Bitsprosample[1] == 16) ? 32 : 16);
        // 12-bit grey samples are longer than the 8-bit pixels they become.
        if (info.Bitsprosample[0] > 8 && Bpsanzahl(info) == 1) return Bitzeile(breite, info.Bitsprosample[0]);
        // So are grey samples of 3, 5, 6 and 7 bits.
        if (Graubitsungerade(info)) return Bitzeile(breite, info.Bitsprosample[0]);
        return Bpsminimalbestimmen(tiefe, breite);
    }
    // Beyond 8 bits of depth the file's samples decide and not the pixel: 8, 8, 8 over 100 columns
    // gives 300 bytes a row.
    const SInt64 summe = Bpssumme(info);
    return Bitzeile(breite, summe > 0 ? summe : tiefe);
}

bool Tifflzwanfangpruefen(const UInt8* daten, SInt32 verfuegbar, SInt32 fillorder) {
    if (!daten || verfuegbar < 2) return false;
    auto umkehren = [](UInt8 b) {
        UInt8 r = 0;
        for (int i = 0; i < 8; ++i) r = UInt8(r | (((b >> i) & 1) << (7 - i)));
        return r;
    };
    UInt8 a = daten[0], b = daten[1];
    if (fillorder == 2) a = umkehren(a), b = umkehren(b);
    // The Clear code is 256 in 9 bits, binary 100000000. Written from the top bit down it gives
    // 0x80 and a second byte whose top bit is 0. Written from the low bit up, its eight zeros fill
    // the first byte and the 1 becomes the lowest bit of the second. Both forms are accepted.
    return (a == 0x80 && b < 0x80) || (a == 0x00 && (b & 1));
}

bool Tiffunkomprimiertlesen(Tiffdekodierrec& k) {
    Ziel z(k);
    if (!z.ok) return false;
    Tiffinforec& info = *k.info;
    SInt32 n = Streifenanzahl(k);
    // Files whose third strip of grey-with-alpha data is empty hold two strips.
    if (Bpsanzahl(info) == 2 && n == 3 && info.Stripbytecountsvorhanden &&
        Eintrag(k, Bytecounts(k, false), 3) == 0)
        n = 2;
    if (Bpsanzahl(info) == 2 && z.tiefe == 32) Prvpaintblackgworld(k.gworld);
    SInt32 rps = Rowsperstrip(info, z.hoehe);
    // Subsampled YCbCr is stored in blocks and not in rows of pixels, so the row length below does
    // not apply; this path also shows its own message.
    if (info.Farbart == kTiffartycbcr) {
        Ycbcrlesen(k, z, n, rps);
        return true;
    }
    const SInt32 zeilenlaenge = Tiffzeilenlaenge(info, z.tiefe);
    if (zeilenlaenge <= 0) return true;
    if (!Planar(info) && n >= 2 && double(z.hoehe) / rps > n && info.Stripbytecountsvorhanden) {
        // RowsPerStrip too small for the strips: take it from the first strip's size.
        const UInt32 erster = Eintrag(k, Bytecounts(k, false), 1);
        // Example: 100 rows, RowsPerStrip 10 and two strips cannot cover the image. With 5000
        // bytes in the first strip and 100 bytes a row, 50 rows a strip are used.
        if (erster > 0 && erster / UInt32(zeilenlaenge) >= 1)
            rps = SInt32(std::min<UInt32>(erster / UInt32(zeilenlaenge), UInt32(z.hoehe)));
    }
    // Planar images with one strip per plane and three BitsPerSample values
    // but two samples store their planes the other way round.
    const bool tauschen = Planar(info) && n == Bpsanzahl(info) && Bpsanzahl(info) == 3 && info.Samplespropixel == 2;
    for (SInt32 i = 1; i <= n && !k.abbruch; ++i) {
        Streifenplatz p = Platzbestimmen(k, z, i, n, rps);
        if (p.zeilen <= 0) {
            // In chunky data the strips after this one lie below the image as well. In planar data
            // the next plane begins again at row 0, so the loop has to go on.
            if (!Planar(info)) break;
            continue;
        }
        // Swaps planes 0 and 1; a third plane keeps its number.
        if (tauschen && p.ebene < 2) p.ebene = 1 - p.ebene;
        const Stueck s = Stueckholen(k, i, false);
        if (s.ok) {
            // Counts to the end of the file and not to the strip's byte count, so rows are still
            // placed when the stated count is too small.
            const SInt64 rest = k.laenge - s.offset;
            const SInt32 laenge = Planar(info) ? Ebenenzeilenlaenge(info, p.ebene, z.breite) : zeilenlaenge;
            // The file ends inside the strip's rows: those rows stay black.
            if (rest < SInt64(laenge) * std::min(p.zeilen, z.hoehe - p.erste)) k.luecken = true;
            // The rows come straight from the file and nothing has undone a predictor, so no
            // OhnePraediktor is set here.
            if (Planar(info))
                Ebeneplatzieren(k, z, k.daten + s.offset, laenge, p.erste, p.zeilen, rest, p.ebene);
            else
                Zeilenplatzieren(k, z, k.daten + s.offset, zeilenlaenge, p.erste, p.zeilen, rest);
        } else if (Eintrag(k, Offsets(k, false), i) != 0) {
            k.luecken = true;  // a strip outside the file (offset 0: a strip never written)
        }
        Fortschritt(k, i, n);
    }
    if (k.luecken && !k.gemeldet && !k.abbruch) Melden(k, kTiffmeldungbeschaedigt);
    return true;
}

// The strip loop of the compressed strips: each strip is unpacked by
// `entpacken` into a row buffer of its rows (zeroed first), its predictor is
// undone there once when `praediktor` says so, and its rows are placed with
// the predictor switched off. `entpacken` answers false for damaged data:
// the rows decoded so far are still placed and the loop ends. True unless
// the row buffer cannot be had; `fehler` tells whether a strip was damaged.
template <typename Entpacken>
bool Komprimiertestreifenlesen(Tiffdekodierrec& k, bool praediktor, bool& fehler, Entpacken entpacken) {
    fehler = false;
    Ziel z(k);
    if (!z.ok) return false;
    Tiffinforec& info = *k.info;
    const SInt32 n = Streifenanzahl(k);
    const SInt32 rps = Rowsperstrip(info, z.hoehe);
    Block puffer;
    for (SInt32 i = 1; i <= n && !k.abbruch && !fehler; ++i) {
        const Streifenplatz p = Platzbestimmen(k, z, i, n, rps);
        if (p.zeilen <= 0) {
            if (!Planar(info)) break;
            continue;
        }
        const SInt32 zeilenlaenge = Streifenzeilenlaenge(k, z, p);
        const SInt64 groesse = SInt64(zeilenlaenge) * p.zeilen;
        if (zeilenlaenge <= 0) break;
        // The buffer only ever grows. A shorter last strip uses the larger block again, which is
        // why the size handed to the decoder is `groesse` and not the block's own.
        if (puffer.Groesse() < groesse && !puffer.Holen(groesse, k.modus)) return false;
        // Without this, rows that a short strip does not reach would show the previous strip's
        // data.
        puffer.Loeschen();
        const Stueck s = Stueckholen(k, i, false);
        if (s.ok) {
            if (!entpacken(s, puffer.Daten(), groesse, zeilenlaenge, p)) fehler = true;
            // Runs after a damaged strip too, since the rows decoded before the damage are still
            // differenced.
            if (praediktor) Praediktorfuerstreifen(k, puffer.Daten(), zeilenlaenge, p.zeilen, z.breite, p.ebene);
            // Lives until the end of this block only, so the predictor is back before the next
            // strip asks for it.
            OhnePraediktor ohne(info);
            Streifenplatzieren(k, z, p, puffer.Daten(), zeilenlaenge, groesse);
        } else {
            k.luecken = true;  // a strip outside the file: its rows stay black
        }
        Fortschritt(k, i, n);
    }
    // Strips missing or cut short: the user is told once.
    if (k.luecken && !k.gemeldet && !k.abbruch) Melden(k, kTiffmeldungbeschaedigt);
    return true;
}

bool Tiffpackbitslesen(Tiffdekodierrec& k) {
    bool fehler = false;
    return Komprimiertestreifenlesen(k, false, fehler,
                                     [&](const Stueck& s, UInt8* ziel, SInt64 groesse, SInt32, const Streifenplatz&) {
                                         // Declared in here so that it lives as long as the
                                         // decoding of its strip, since `daten` may point into it.
                                         std::vector<UInt8> kopie;
                                         const UInt8* daten =
                                             Bitfolgegerichtet(*k.info, k.daten + s.offset, s.verfuegbar, kopie);
                                         SInt32 quelle = 0, ausgabe = 0;
                                         Pv_unpackbits(daten, ziel, SInt32(groesse), quelle, ausgabe, s.verfuegbar);
                                         // Fewer bytes than the strip's rows need counts as a gap,
                                         // not as damage, so the answer stays true and the
                                         // following strips are still read.
                                         if (ausgabe < groesse) k.luecken = true;
                                         return true;
                                     });
}

bool Tifflzwstreifenlesen(Tiffdekodierrec& k) {
    bool fehler = false;
    const Tiffinforec& info = *k.info;
    const bool ok =
        Komprimiertestreifenlesen(k, true, fehler,
                                  [&](const Stueck& s, UInt8* ziel, SInt64 groesse, SInt32, const Streifenplatz&) {
                                      bool kurz = false;
                                      const bool ok = Unlzwtiff(k.daten + s.offset, ziel, SInt32(groesse),
                                                                info.Fillorder, k.modus, s.verfuegbar, &kurz);
                                      // Codes that merely end early leave the rest of the rows
                                      // cleared and the loop running; false from the decoder ends
                                      // the loop.
                                      if (ok && kurz) k.luecken = true;
                                      return ok;
                                  });
    if (ok && fehler && !k.abbruch) Melden(k, kTiffmeldunglzwanfang);
    return ok;
}

bool Tifflzwlesen(Tiffdekodierrec& k) {
    Ziel z(k);
    if (!z.ok) return false;
    Tiffinforec& info = *k.info;
    // Checked before any strip is read, since rows with differences nobody undoes would give a
    // false picture; the image stays untouched.
    if (!Praediktorbekannt(info)) {
        Melden(k, kTiffmeldunglzwpraediktor);
        return false;
    }
    Infotitelausgebennr(k.prozent, kTiffstrlzw);
    // The search for a misplaced strip below is made for a single strip only.
    if (Streifenanzahl(k) != 1) return Tifflzwstreifenlesen(k);

    // One strip: it must begin with a Clear code, here or at the offset
    // stored where the strip's offset points (files that point at a pointer).
    const Stueck s = Stueckholen(k, 1, false);
    SInt32 offset = s.ok ? s.offset : 0;
    // The test may look up to the end of the file and not just at the strip's byte count, as the
    // place may hold a mere pointer of 2 or 4 bytes.
    if (s.ok && !Tifflzwanfangpruefen(k.daten + offset, k.laenge - offset, info.Fillorder)) {
        // The stored pointer is taken to be as wide as the entries of the offset table, 2 bytes
        // for type 3 and otherwise 4.
        const bool kurz = info.Stripoffsetstyp == kTypShort;
        UInt32 zweiter = 0;
        if (SInt64(offset) + (kurz ? 2 : 4) <= k.laenge)
            zweiter = kurz ? Lies16(k.daten + offset, k.littleendian) : Lies32(k.daten + offset, k.littleendian);
        // The second place must lie inside the file and begin with a Clear code itself. If neither
        // place does, the read fails with a message.
        if (zweiter == 0 || zweiter >= UInt32(k.laenge) ||
            !Tifflzwanfangpruefen(k.daten + zweiter, k.laenge - SInt32(zweiter), info.Fillorder)) {
            Melden(k, kTiffmeldunglzwanfang);
            return false;
        }
        offset = SInt32(zweiter);
    }
    // No readable strip is not a failure: nothing is placed and the image stays as it was.
    if (!s.ok) return true;
    const SInt32 zeilenlaenge = Planar(info) ? 0 : Rohzeilenlaenge(info, z.tiefe, z.breite);
    if (Planar(info) || zeilenlaenge <= 0) return Tifflzwstreifenlesen(k);
    // The single strip holds all the rows, so the buffer covers the image's full height whatever
    // RowsPerStrip says.
    const SInt64 groesse = SInt64(zeilenlaenge) * z.hoehe;
    Block puffer;
    if (!puffer.Holen(groesse, k.modus)) return false;
    const SInt32 verfuegbar =
        offset == s.offset ? s.verfuegbar : k.laenge - offset;  // a moved strip has no byte count of its own
    bool kurz = false;
    const bool ok =
        Unlzwtiff(k.daten + offset, puffer.Daten(), SInt32(groesse), info.Fillorder, k.modus, verfuegbar, &kurz);
    // Done even if the decoder failed, as the rows decoded up to there are still shown.
    Praediktorfuerstreifen(k, puffer.Daten(), zeilenlaenge, z.hoehe, z.breite, 0);
    {
        OhnePraediktor ohne(info);
        Zeilenplatzieren(k, z, puffer.Daten(), zeilenlaenge, 0, z.hoehe, groesse);
    }
    Fortschritt(k, 1, 1);
    if (!ok && !k.abbruch) Melden(k, kTiffmeldunglzwanfang);
    // The strip's codes end before its last row.
    else if (kurz && !k.abbruch && !k.gemeldet) Melden(k, kTiffmeldungbeschaedigt);
    return true;
}

bool Tiffdeflatelesen(Tiffdekodierrec& k) {
    // Without byte counts Stueckholen could offer no better length than the rest of the file, so
    // such files are refused.
    if (!k.info || !k.info->Stripbytecountsvorhanden) return false;
    bool fehler = false;
    return Komprimiertestreifenlesen(
        k, true, fehler, [&](const Stueck& s, UInt8* ziel, SInt64, SInt32 zeilenlaenge, const Streifenplatz& p) {
            // Inflated as plain bytes; the samples are converted when placed.
            bool beschaedigt = false;
            std::vector<UInt8> kopie;
            const UInt8* daten = Bitfolgegerichtet(*k.info, k.daten + s.offset, s.verfuegbar, kopie);
            Zdekomprimieren(daten, ziel, s.verfuegbar, 8, zeilenlaenge, p.zeilen, 0, zeilenlaenge, 8, 0,
                            0, nullptr, false, 1, k.littleendian ? 1 : 0, 1, 0, &beschaedigt);
            // A damaged strip becomes a gap and the answer stays true, so the strips after it are
            // still read, unlike in the LZW loop.
            if (beschaedigt) k.luecken = true;
            return true;
        });
}

bool Tiffbibliothekstreifenlesen(Tiffdekodierrec& k) {
    if (!k.info || !k.info->Stripbytecountsvorhanden) return false;
    const Tiffinforec& info = *k.info;
    bool fehler = false;
    // The predictor is undone for Zstandard and LZMA alone. LERC (34887) also returns the file's
    // bytes but is left out, and WebP and JBIG fail the first test.
    return Komprimiertestreifenlesen(
        k, Tiffbibliothekbytetreu(info.Kompression) && info.Kompression != 34887, fehler,
        [&](const Stueck& s, UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge, const Streifenplatz& p) {
            const bool planar = Planar(info);
            const SInt32 samples = planar ? 1 : std::max(info.Samplespropixel, 1);
            // A planar strip holds one sample a pixel at the depth of its own plane, so both
            // numbers change with the layout.
            const SInt32 bits = info.Bitsprosample[planar && p.ebene < Bpsanzahl(info) ? p.ebene : 0];
            std::vector<UInt8> kopie;
            const UInt8* daten = info.Kompression == 34661 ? k.daten + s.offset
                                                           : Bitfolgegerichtet(info, k.daten + s.offset, s.verfuegbar, kopie);
            // Short and damaged data are treated alike: what was decoded is placed, the gap is
            // noted and the loop goes on.
            if (Tiffbibliothekentpacken(info, daten, s.verfuegbar, ziel, groesse,
                                        zeilenlaenge, info.Breite, p.zeilen, samples, bits) != Tiffentpackt::ganz)
                k.luecken = true;
            return true;
        });
}

bool Tiffjpeglesen(Tiffdekodierrec& k) {
    Ziel z(k);
    if (!z.ok) return false;
    Tiffinforec& info = *k.info;
    const SInt32 komponenten = Jpegkomponenten(info, z.tiefe);
    // Refused before the image is touched, as the decoder would write four bytes a pixel into rows
    // made for another depth.
    if (!Jpegtiefepasst(info, komponenten, z.tiefe)) return false;
    const bool planar = Planar(info);
    const SInt32 n = Streifenanzahl(k);
    const SInt32 rps = Rowsperstrip(info, z.hoehe);
    bool fehler = false;
    std::vector<UInt8> block;
    const bool strom = info.Jpeginterchangeformatlaenge >= 1 && info.Jpeginterchangeformat > 0 &&
                       SInt64(info.Jpeginterchangeformat) + info.Jpeginterchangeformatlaenge <= k.laenge;

    if (strom && n > 1 && info.Stripbytecountsvorhanden && !planar) {
        // Old-style JPEG: the interchange stream followed by every strip is one stream.
        block.assign(k.daten + info.Jpeginterchangeformat,
                     k.daten + info.Jpeginterchangeformat + info.Jpeginterchangeformatlaenge);
        // The strips must be added in order, as they continue one another. Those outside the file
        // are skipped, and the total stays below 1 GiB so that it can be passed as SInt32.
        for (SInt32 i = 1; i <= n; ++i) {
            const Stueck s = Stueckholen(k, i, false);
            if (s.ok && SInt64(block.size()) + s.verfuegbar < kPuffermax)
                block.insert(block.end(), k.daten + s.offset, k.daten + s.offset + s.verfuegbar);
        }
        const SInt32 status = Jpegblockdekodieren(k, block.data(), SInt32(block.size()), z.basis, z.zeilenbytes,
                                                  z.breite, z.hoehe, komponenten);
        // Status 0 means that the user cancelled, which is passed on without a message.
        if (status == 0) k.abbruch = 1;
        if (status == 2) Melden(k, kTiffmeldungjpeg);
        return true;
    }
    // Without byte counts it is unknown where one strip's stream ends. A single strip may still
    // run to the end of the file.
    if (n > 1 && !info.Stripbytecountsvorhanden) return false;
    std::vector<UInt8> ebene;  // one decoded plane of a strip of planar data
    for (SInt32 i = 1; i <= n && !k.abbruch; ++i) {
        const Streifenplatz p = Platzbestimmen(k, z, i, n, rps);
        if (p.zeilen <= 0) {
            if (!planar) break;
            continue;
        }
        const Stueck s = Stueckholen(k, i, false);
        // Chunky rows are cleared so that a failed or short stream leaves black. Planar rows are
        // not, because the same pixels may already hold the planes placed before.
        if (!planar)
            for (SInt32 y = 0; y < p.zeilen; ++y) std::memset(z.Zeile(p.erste + y), 0, std::size_t(z.zeilenbytes));
        if (!s.ok) {
            if (Eintrag(k, Offsets(k, false), i) != 0) fehler = true;  // a strip outside the file
            continue;
        }
        const UInt8* daten = k.daten + s.offset;
        // A JPEG stream begins with the byte 0xFF. Data without it can be decoded only when an
        // interchange stream with the markers goes before it.
        if (daten[0] != 0xFF && !strom) continue;
        if (!Jpegblockbauen(k, daten, s.verfuegbar, block)) {
            fehler = true;
            continue;
        }
        SInt32 status = 0;
        if (planar) {
            // Each plane's strip is a stream of its own: decoded aside and
            // placed as the plane's samples.
            const SInt32 zeilenlaenge = Ebenenzeilenlaenge(info, p.ebene, z.breite);
            // The decoder writes one byte for each column, so a plane of fewer than 8 bits a
            // sample has rows too short to take them.
            if (zeilenlaenge < z.breite) continue;
            ebene.assign(std::size_t(zeilenlaenge) * std::size_t(p.zeilen), 0);
            status = Jpegblockdekodieren(k, block.data(), SInt32(block.size()), ebene.data(), zeilenlaenge, z.breite,
                                         p.zeilen, 1);
            // JPEG samples hold no differences, whatever Predictor the directory names.
            OhnePraediktor ohne(info);
            Ebeneplatzieren(k, z, ebene.data(), zeilenlaenge, p.erste, p.zeilen, SInt64(ebene.size()), p.ebene);
        } else {
            status = Jpegblockdekodieren(k, block.data(), SInt32(block.size()), z.Zeile(p.erste), z.zeilenbytes,
                                         z.breite, p.zeilen, komponenten);
        }
        // Damage in one strip does not stop the others; the user is told once after the loop.
        if (status == 2) fehler = true;
        if (status == 0) k.abbruch = 1;
        Fortschritt(k, i, n);
    }
    if (fehler) Melden(k, kTiffmeldungjpeg);
    return true;
}

bool Tiffccittmhlesen(Tiffdekodierrec& k) { return Ccittlesen(k, kCcittModifiedHuffman, kTiffstrccittmh); }
bool Tiffccittg3lesen(Tiffdekodierrec& k) { return Ccittlesen(k, kCcittGruppe3, kTiffstrccittg3); }
bool Tiffccittg32dlesen(Tiffdekodierrec& k) { return Ccittlesen(k, kCcittGruppe3zweidim, kTiffstrccittg3); }
bool Tiffccittg4lesen(Tiffdekodierrec& k) { return Ccittlesen(k, kCcittGruppe4, kTiffstrccittg4); }

bool Tiffkachelnlesen(Tiffdekodierrec& k) {
    Ziel z(k);
    if (!z.ok) return false;
    Tiffinforec& info = *k.info;
    const SInt32 tw = info.Kachelbreite, tl = info.Kachelhoehe;
    // Tiles of impossible size leave the image untouched, and the read still counts as done.
    if (tw < 1 || tl < 1 || tw > kPrvMaxGWorldSide || tl > kPrvMaxGWorldSide) return true;
    if (pv::graphics::PictureTooLarge(tw, tl)) return true;
    const SInt32 kompression = info.Kompression;
    if (kompression == 4) Infotitelausgebennr(k.prozent, kTiffstrccittg4);
    if (kompression == 2 || kompression == 3)
        Infotitelausgebennr(k.prozent, kompression == 2 ? kTiffstrccittmh : kTiffstrccittg3);

    const bool planar = Planar(info);
    // The alpha, red, green and blue bytes of a 32-bit pixel can take four planes; the tiles of
    // further planes are never visited.
    const SInt32 ebenen = planar ? std::min(info.Samplespropixel, z.tiefe == 32 ? 4 : info.Samplespropixel) : 1;
    // Edge tiles count in full: 1000 columns with tiles of 256 need 4 across.
    const SInt64 quer = (SInt64(z.breite) + tw - 1) / tw, runter = (SInt64(z.hoehe) + tl - 1) / tl;
    const SInt32 anzahl = SInt32(std::min<SInt64>(Eintraege(k, Offsets(k, true)), quer * runter * ebenen));
    // Grey of 9 to 16 bits goes to the 16-bit sample buffer at the tile's place.
    const bool sechzehn = info.Sechzehnbitpuffer && !planar && info.Samplespropixel <= 1 &&
                          info.Bitsprosample[0] >= 9 && info.Bitsprosample[0] <= 16;
    const bool jpeg = kompression == 6 || kompression == 7;
    const SInt32 komponenten = Jpegkomponenten(info, z.tiefe);
    if (jpeg && !Jpegtiefepasst(info, komponenten, z.tiefe)) return true;

    // Tiles are decoded into a raw buffer, then placed into a tile-sized
    // pixel buffer of the image's depth, whose covered part is copied.
    const SInt32 kachelzeilenbytes = Bpsbestimmen(z.tiefe, tw);
    Block roh, pixel;
    if (!pixel.Holen(SInt64(kachelzeilenbytes) * tl, k.modus)) return false;
    Ccittbaeume baeume;
    // The code trees are made at the first fax tile and kept for the rest. The first flag stops a
    // new attempt at each tile after a failure.
    bool baeumeversucht = false, baeumeda = false;
    // Errors are collected here so that a message appears once for the image and not once for each
    // tile.
    bool lzwgemeldet = false, lzwfehler = false, jpegfehler = false, ccittfehler = false;
    std::vector<UInt8> block;

    for (SInt32 i = 1; i <= anzahl && !k.abbruch; ++i) {
        // Tiles run from left to right, then down, then plane by plane. With 4 across and 3 down,
        // tile 18 is in column 1; its running row 4 makes it row 1 of plane 1.
        const SInt64 spalte = (i - 1) % quer;
        SInt64 kachelzeile = (i - 1) / quer;
        const SInt32 ebene = planar ? SInt32(kachelzeile / runter) : 0;
        kachelzeile -= SInt64(ebene) * runter;
        if (ebene >= ebenen || kachelzeile >= runter) break;
        const SInt32 x0 = SInt32(spalte * tw), y0 = SInt32(kachelzeile * tl);
        // Edge tiles are stored in full size, but only the part inside the image is used: a tile
        // of 256 that begins at column 768 of 1000 gives 232 columns.
        const SInt32 spalten = std::min<SInt32>(tw, z.breite - x0), zeilen = std::min<SInt32>(tl, z.hoehe - y0);
        if ((SInt64(x0) * z.tiefe) % 8 != 0) continue;  // tiles must start on a byte

        // Uses the tile's width and not the image's, since the padding at the right edge is coded
        // as well.
        const SInt32 rohzeile = planar ? Ebenenzeilenlaenge(info, ebene, tw) : Rohzeilenlaenge(info, z.tiefe, tw);
        if (rohzeile <= 0) break;
        const SInt64 rohgroesse = SInt64(rohzeile) * tl;
        // Leaves the loop rather than the function, so that the code trees are released and the
        // messages shown.
        if (roh.Groesse() < rohgroesse && !roh.Holen(rohgroesse, k.modus)) break;
        roh.Loeschen();
        pixel.Loeschen();
        const Stueck s = Stueckholen(k, i, true);
        const UInt8* daten = s.ok ? k.daten + s.offset : nullptr;
        // The coded bytes in their fill order (LZW, fax and JBIG take it themselves).
        std::vector<UInt8> umgekehrt;
        // Uncompressed (1 and 32771) and JPEG tiles are also handed on as they stand; what remains
        // is PackBits, Deflate and the library codings other than JBIG.
        if (daten && kompression != 1 && kompression != 32771 && kompression != 5 && kompression != 2 &&
            kompression != 3 && kompression != 4 && kompression != 6 && kompression != 7 && kompression != 34661)
            daten = Bitfolgegerichtet(info, daten, s.verfuegbar, umgekehrt);
        // A tile beyond the end of the file, or running past it, leaves
        // pixels out (offset 0 is a tile never written, not damage).
        if (s.ok ? s.bytecount > s.verfuegbar : Eintrag(k, Offsets(k, true), i) != 0) k.luecken = true;
        bool dekodiert = false;   // raw samples in `roh`
        bool pixelfertig = false; // pixels already in `pixel` (JPEG)
        if (daten) {
            switch (kompression) {
                case 1:
                case 32771:
                    // Copies no more than either side holds; rows the file does not supply stay 0
                    // from the clearing above.
                    std::memcpy(roh.Daten(), daten, std::size_t(std::min<SInt64>(s.verfuegbar, rohgroesse)));
                    if (s.verfuegbar < rohgroesse) k.luecken = true;
                    dekodiert = true;
                    break;
                case 5:
                    // The tile stays undecoded and its place in the image unwritten.
                    if (!Praediktorbekannt(info)) {
                        if (!lzwgemeldet) Melden(k, kTiffmeldunglzwpraediktor);
                        lzwgemeldet = true;
                        break;
                    }
                    {
                        bool kurz = false;
                        if (!Unlzwtiff(daten, roh.Daten(), SInt32(rohgroesse), info.Fillorder, k.modus, s.verfuegbar,
                                       &kurz))
                            lzwfehler = true;
                        else if (kurz)
                            k.luecken = true;
                    }
                    // Set after an error too, so that the part of the tile decoded before it is
                    // still shown.
                    dekodiert = true;
                    break;
                case 8: {
                    bool beschaedigt = false;
                    Zdekomprimieren(daten, roh.Daten(), s.verfuegbar, 8, rohzeile, tl, 0, rohzeile, 8, 0, 0, nullptr,
                                    false, 1, k.littleendian ? 1 : 0, 1, 0, &beschaedigt);
                    if (beschaedigt) k.luecken = true;
                    dekodiert = true;
                    break;
                }
                case 32773: {
                    SInt32 quelle = 0, ausgabe = 0;
                    Pv_unpackbits(daten, roh.Daten(), SInt32(rohgroesse), quelle, ausgabe, s.verfuegbar);
                    if (ausgabe < rohgroesse) k.luecken = true;
                    dekodiert = true;
                    break;
                }
                case 2:
                case 3:
                case 4: {
                    // A Group 4 tile whose byte count is exactly that of plain bits, 8192 for 256
                    // by 256, is taken as uncompressed and copied.
                    if (kompression == 4 && s.bytecount == SInt32(SInt64(tl) * tw / 8)) {
                        std::memcpy(roh.Daten(), daten, std::size_t(std::min<SInt64>(s.verfuegbar, rohgroesse)));
                        dekodiert = true;
                        break;
                    }
                    // Fax tiles: modified Huffman, Group 3 of one or two
                    // dimensions (as libtiff writes them) and Group 4.
                    const SInt32 modus = kompression == 2   ? kCcittModifiedHuffman
                                         : kompression == 3 ? (info.T4eindimensional ? kCcittGruppe3 : kCcittGruppe3zweidim)
                                                            : kCcittGruppe4;
                    if (!baeumeversucht) {
                        baeumeversucht = true;
                        baeumeda = Initccitt(modus, baeume.weiss, baeume.schwarz, baeume.modi, baeume.erweiterungen);
                    }
                    const SInt32 bitgrenze = SInt32(std::min<SInt64>(SInt64(s.verfuegbar) * 8, 0x7FFFFFFF));
                    const SInt32 fo = info.Fillorder == 2 ? 2 : 1;
                    bool ok = false;
                    if (baeumeda) {
                        if (modus == kCcittModifiedHuffman)
                            ok = Unccittclass3(baeume, daten, s.verfuegbar, roh.Daten(), tl, tw, 0, tl, fo, k.abbruch,
                                               rohzeile, k.modus, k.prozent);
                        else if (modus == kCcittGruppe3)
                            ok = Unfaxccittclass3(baeume, daten, s.verfuegbar, roh.Daten(), tl, tw, bitgrenze, 0, tl, fo,
                                                  info.T4fuellbits, k.abbruch, rohzeile, k.modus, k.prozent);
                        else if (modus == kCcittGruppe3zweidim)
                            ok = Unfaxccittclass3_2d(baeume, daten, s.verfuegbar, roh.Daten(), tl, tw, bitgrenze, 0, tl,
                                                     fo, info.T4fuellbits, k.abbruch, rohzeile, k.modus, k.prozent);
                        else
                            ok = Unfaxccittclass4(baeume, daten, s.verfuegbar, roh.Daten(), tl, tw, bitgrenze, 0, tl, fo,
                                                  k.abbruch, rohzeile, k.modus, k.prozent);
                    }
                    // Unlike a damaged LZW tile, a fax tile that failed is not placed at all.
                    if (ok)
                        dekodiert = true;
                    else
                        ccittfehler = true;
                    break;
                }
                case 6:
                case 7: {
                    const UInt8* quelle = daten;
                    SInt32 laenge = s.verfuegbar;
                    const bool strom = info.Jpeginterchangeformatlaenge >= 1 && info.Jpeginterchangeformat > 0 &&
                                       SInt64(info.Jpeginterchangeformat) + info.Jpeginterchangeformatlaenge <= k.laenge;
                    // When the only tile does not begin with a JPEG marker, the interchange stream
                    // is taken in its place.
                    if (quelle[0] != 0xFF && anzahl == 1 && strom) {
                        quelle = k.daten + info.Jpeginterchangeformat;
                        laenge = info.Jpeginterchangeformatlaenge;
                    }
                    if (quelle[0] != 0xFF) break;
                    const bool tabellen = info.Jpegtablesanzahl >= 4 && info.Jpegtablesort > 0 &&
                                          SInt64(info.Jpegtablesort) + info.Jpegtablesanzahl <= k.laenge;
                    // Joined as in Jpegblockbauen: the end marker of the tables and the start
                    // marker of the tile are cut away between them.
                    if (tabellen && laenge >= 2) {
                        block.assign(k.daten + info.Jpegtablesort,
                                     k.daten + info.Jpegtablesort + info.Jpegtablesanzahl - 2);
                        block.insert(block.end(), quelle + 2, quelle + laenge);
                    } else {
                        block.assign(quelle, quelle + laenge);
                    }
                    // A tile of planar data holds one plane: its samples go
                    // where raw samples of the plane would.
                    if (planar && rohzeile < tw) break;
                    // A plane goes to the raw buffer and is placed like other samples. Chunky data
                    // arrives as finished pixels and skips the unpacking.
                    const SInt32 status =
                        planar ? Jpegblockdekodieren(k, block.data(), SInt32(block.size()), roh.Daten(), rohzeile, tw,
                                                     tl, 1)
                               : Jpegblockdekodieren(k, block.data(), SInt32(block.size()), pixel.Daten(),
                                                     kachelzeilenbytes, tw, tl, komponenten);
                    if (status == 0) k.abbruch = 1;
                    if (status == 2) jpegfehler = true;
                    (planar ? dekodiert : pixelfertig) = true;
                    break;
                }
                default:
                    // An unknown compression leaves both flags false, so nothing is written for
                    // the tile.
                    if (Tiffbibliothekskompression(kompression)) {
                        const SInt32 samples = planar ? 1 : std::max(info.Samplespropixel, 1);
                        const SInt32 bits = info.Bitsprosample[planar && ebene < Bpsanzahl(info) ? ebene : 0];
                        if (Tiffbibliothekentpacken(info, daten, s.verfuegbar, roh.Daten(), rohgroesse,
                                                    rohzeile, tw, tl, samples, bits) != Tiffentpackt::ganz)
                            k.luecken = true;
                        dekodiert = true;
                    }
                    break;
            }
        }
        // Codings whose rows may carry a horizontal predictor.
        const bool differenzen = kompression == 5 || kompression == 8 ||
                                 (Tiffbibliothekbytetreu(kompression) && kompression != 34887);
        // Works on the full tile, padding included, because the differences were formed along the
        // tile's rows and not the image's.
        if (dekodiert && differenzen && info.Predictor == 2) {
            const SInt32 bits = info.Bitsprosample[planar && ebene < Bpsanzahl(info) ? ebene : 0];
            Praediktorrueckgaengig(roh.Daten(), rohzeile, tl, tw, planar ? 1 : std::max(info.Samplespropixel, 1), bits,
                                   k.littleendian);
        } else if (dekodiert && differenzen && info.Predictor == 3 &&
                   info.Sampleformate[0] == 3) {
            const SInt32 bits = info.Bitsprosample[planar && ebene < Bpsanzahl(info) ? ebene : 0];
            Gleitkommapraediktorrueckgaengig(roh.Daten(), rohzeile, tl, tw,
                                             planar ? 1 : std::max(info.Samplespropixel, 1), bits, k.littleendian);
        }
        if (dekodiert) {
            OhnePraediktor ohne(info);
            if (sechzehn) {
                // Samples as big-endian 16-bit values at the tile's place.
                UInt8* puffer = reinterpret_cast<UInt8*>(info.Sechzehnbitpuffer);
                // Only rows and columns inside the image are written. The buffer has Breite
                // samples a row and no space for the tile's padding.
                for (SInt32 y = 0; y < zeilen; ++y) {
                    const UInt8* q = roh.Daten() + SInt64(y) * rohzeile;
                    // Two bytes a sample: with a Breite of 1000, row 10 and column 256 the tile's
                    // row begins at byte 20512.
                    UInt8* d = puffer + ((SInt64(y0) + y) * info.Breite + x0) * 2;
                    for (SInt32 x = 0; x < spalten; ++x) {
                        UInt32 v;
                        if (info.Bitsprosample[0] == 16) {
                            v = info.Sampleformate[0] == 3 ? Halbalsganzzahl(q + 2 * x, k.littleendian)
                                                           : Lies16(q + 2 * x, k.littleendian);
                        } else {
                            // Samples below 16 bits are read as 12-bit pairs in three bytes: AB CD
                            // EF gives 0xABC for an even column and 0xDEF for an odd one.
                            const UInt8* t = q + (x / 2) * 3;
                            v = (x & 1) ? UInt32(((t[1] & 0x0F) << 8) | t[2]) : UInt32((t[0] << 4) | (t[1] >> 4));
                        }
                        // Written high byte first whatever the file's byte order, so that readers
                        // of the buffer need not know it.
                        d[2 * x] = UInt8(v >> 8), d[2 * x + 1] = UInt8(v);
                    }
                }
                // Marks the buffer as filled; in this case nothing is written to the pixel image.
                info.Sechzehnbitpufferbenutzt = true;
            } else if (planar) {
                // A plane writes only its own bytes: straight into the image.
                UInt8* ziel = z.Zeile(y0) + SInt64(x0) * z.tiefe / 8;
                SInt32 minimum = 32000, maximum = -32000;
                Tiffebeneeinordnen(roh.Daten(), rohzeile, zeilen, z.tiefe, ziel, z.zeilenbytes, spalten, ebene, info,
                                   k.littleendian, minimum, maximum, false);
            } else {
                // The full tile is unpacked into its own pixel buffer first, since its padding
                // would otherwise run over neighbouring tiles or the image's edge.
                Tiffzeileneinordnen(roh.Daten(), rohzeile, tl, z.tiefe, pixel.Daten(), kachelzeilenbytes,
                                    info.Samplespropixel, tw, info, y0, SInt32(rohgroesse), true, 0, 0, 0,
                                    k.littleendian);
                pixelfertig = true;
            }
        }
        if (pixelfertig) {
            // Rounded up to whole bytes: 232 columns of 1 bit are 29 bytes, and 5 columns still
            // take one.
            const SInt64 bytes = (SInt64(spalten) * z.tiefe + 7) / 8;
            for (SInt32 y = 0; y < zeilen; ++y)
                std::memcpy(z.Zeile(y0 + y) + SInt64(x0) * z.tiefe / 8, pixel.Daten() + SInt64(y) * kachelzeilenbytes,
                            std::size_t(bytes));
        }
        Fortschritt(k, i, anzahl);
    }
    // Every way out of the loop passes here, as it is left by break or by its condition and never
    // by return.
    Deinitccitt(baeume);
    if (k.luecken && !k.gemeldet && !k.abbruch) Melden(k, kTiffmeldungbeschaedigt);
    if (lzwfehler && !k.abbruch) Melden(k, kTiffmeldunglzwanfang);
    if (jpegfehler) Melden(k, kTiffmeldungjpeg);
    if (ccittfehler) {
        Melden(k, kTiffmeldungccitt);
        // Without code trees no fax tile could be decoded, so the read fails as it does for
        // strips. Damaged tiles alone still count as read.
        if (!baeumeda) return false;
    }
    return true;
}

Str255 Tiffkompressionsname(SInt32 kompression) {
    struct Name {
        SInt32 nummer;
        const char* name;
    };
    static constexpr Name kNamen[] = {
        {9, "JBIG"},
        {10, "JBIG2"},
        {32766, "NeXT 2-bit"},
        {32809, "ThunderScan"},
        {32867, "Kodak KDC"},
        {32895, "IT8 CT padding"},
        {32896, "IT8 line work RLE"},
        {32897, "IT8 monochrome picture"},
        {32898, "IT8 binary line art"},
        {32908, "Pixar film"},
        {32909, "Pixar log"},
        {32947, "Kodak DCS"},
        {34661, "JBIG"},
        {34676, "SGI log luminance"},
        {34677, "SGI log 24-bit"},
        {34712, "JPEG 2000"},
        {34713, "Nikon raw"},
        {34715, "JBIG2"},
        {34887, "LERC"},
        {34892, "lossy JPEG"},
        {34925, "LZMA"},
        {34926, "Zstandard"},
        {34927, "WebP"},
        {34933, "PNG"},
        {34934, "JPEG XR"},
        {50000, "Zstandard"},
        {50001, "WebP"},
        {50002, "JPEG XL"},
        {52546, "JPEG XL"},
        {65000, "Kodak raw"},
    };
    // The number is always part of the text, so that codings sharing a name, such as 34926 and
    // 50000, can be told apart.
    const std::string nummer = std::to_string(kompression);
    // A known number such as 34712 gives "JPEG 2000 compression (34712)"; others fall through to
    // the general wording.
    for (const Name& n : kNamen)
        if (n.nummer == kompression) return Str255(std::string(n.name) + " compression (" + nummer + ")");
    return Str255("An unknown kind of compression (" + nummer + ")");
}

// Compares the strips' byte counts with the size the directory implies and looks for another
// sample depth that explains them. True means that one was found, and `bytesprozeile` then holds
// the row length the strips really have; with false it is 0.
bool Tiffstreifenpassennicht(const UInt8* daten, SInt32 laenge, bool littleendian, const Tiffinforec& info,
                             SInt32 tiefe, SInt32& bytesprozeile) {
    bytesprozeile = 0;
    if (!daten || laenge <= 0 || info.Gekachelt || Planar(info) || !info.Stripbytecountsvorhanden) return false;
    // Only uncompressed strips have a size that follows from their rows, so the comparison means
    // nothing for other codings.
    if (info.Kompression != 1 && info.Kompression != 32771) return false;
    if (info.Farbart == kTiffartycbcr || info.Breite < 1 || info.Hoehe < 1) return false;
    // A temporary record, so that the table helpers can be used. They only read through these
    // pointers, which is what permits casting the const away.
    Tiffdekodierrec k;
    k.daten = const_cast<UInt8*>(daten);
    k.laenge = laenge;
    k.littleendian = littleendian;
    k.info = const_cast<Tiffinforec*>(&info);
    const SInt32 zeilenlaenge = Tiffzeilenlaenge(info, tiefe);
    const SInt32 rps = Rowsperstrip(info, info.Hoehe);
    const SInt32 n = Streifenanzahl(k);
    // The number of strips must be exactly what the height asks for, 4 for 100 rows at 30 a strip.
    // Otherwise RowsPerStrip itself is in doubt and proves nothing about the depth.
    if (zeilenlaenge <= 0 || rps < 1 || n < 1 || n != (info.Hoehe + rps - 1) / rps) return false;
    if (Eintraege(k, Bytecounts(k, false)) < n) return false;
    // The full strips: every one but the last, or the only one.
    const SInt32 volle = n == 1 ? 1 : n - 1;
    // The last strip may have fewer rows, so it is compared only when it is the only one, and then
    // with the image's height.
    const SInt32 zeilen = n == 1 ? info.Hoehe : rps;
    const UInt32 bytes = Eintrag(k, Bytecounts(k, false), 1);
    // Full strips of uncompressed data are all equally long; differing counts allow no conclusion.
    for (SInt32 i = 2; i <= volle; ++i)
        if (Eintrag(k, Bytecounts(k, false), i) != bytes) return false;
    // Ends when the counts agree with the directory, or when they do not divide into whole rows.
    if (bytes == 0 || bytes == UInt32(zeilenlaenge) * UInt32(zeilen) || bytes % UInt32(zeilen) != 0) return false;
    const SInt64 andere = bytes / UInt32(zeilen);
    const SInt64 samples = std::max(info.Samplespropixel, 1);
    // Example: 100 columns of 3 samples at a stated 8 bits with 10 rows a strip should take 3000
    // bytes. A count of 6000 makes 600 bytes a row, which 16 bits explains. The smallest depth
    // that fits is the one accepted, and the stated one is passed over.
    for (SInt64 bits : {1, 2, 4, 8, 12, 16, 24, 32, 64}) {
        if (bits == info.Bitsprosample[0]) continue;
        if ((SInt64(info.Breite) * samples * bits + 7) / 8 == andere) {
            bytesprozeile = SInt32(andere);
            return true;
        }
    }
    return false;
}
