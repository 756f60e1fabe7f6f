// Reading TealPaint databases.
//
// Database (big-endian): record count at 76, then 8 bytes a record from 78,
// the first four the record's offset in the file. A record:
//   0 header length (the depth word at 26 is there when it exceeds 27)
//   8 pixel data offset, 12 its length, 16 name offset (all from the record)
//  21 compression (0 raw, else run-length), 22 width, 24 height, 26 depth
// Its name is "#(x,y) - WxH {layer/layers} title" for a tile of a larger
// picture (the layer group may be missing); any other name is a picture of
// one record titled by the whole name. Pixel rows top first, the bits of a
// byte from the top: 1 bit (1 black; rows of 16-pixel multiples), 2 and 4
// bits (grey levels through a table into the palette), 8 bits (palette
// indices) and 16 bits (5-6-5), rows of 4, 2, 2 and 2-pixel multiples.
#include "codecs/TealPaint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"

namespace {

// Counts the characters of a name without its zero byte. The arrays in TpDatensatz and TpBild are
// one larger, and the caller's title and name buffers must be too, since they are filled by strcpy
// without a length.
constexpr int kTpTitelGrenze = 998;
constexpr int kTpKachel = 160;

// Bytes at an offset; past the end of the file they read as 0xFF.
std::size_t TpLesen(std::FILE* f, long offset, UInt8* ziel, std::size_t n) {
    // Filled before the seek, so a negative offset or a failed seek still leaves 0xFF in every
    // byte. The return value alone tells real bytes from filler.
    std::memset(ziel, 0xFF, n);
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return 0;
    const std::size_t da = std::fread(ziel, 1, n, f);
    if (da < n) std::memset(ziel + da, 0xFF, n - da);
    return da;
}
UInt32 TpLang(std::FILE* f, long offset) {
    UInt8 b[4];
    TpLesen(f, offset, b, 4);
    return UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3];
}
UInt16 TpWort(std::FILE* f, long offset) {
    UInt8 b[2];
    TpLesen(f, offset, b, 2);
    return UInt16(b[0] << 8 | b[1]);
}

struct TpDatensatz {
    bool da = false;
    char name[kTpTitelGrenze + 1] = {};
    SInt32 breite = 0, hoehe = 0, tiefe = 1;
    UInt32 datenlaenge = 0;
    long datenanfang = 0;
    UInt8 kompression = 0;
};

SInt32 TpAnzahl(std::FILE* f) { return TpWort(f, 76); }

// `da` stays false only for an index outside the record count. A record whose header lies past the
// end of the file still counts as present, with its fields made of 0xFF bytes.
TpDatensatz TpKopf(std::FILE* f, SInt32 index) {
    TpDatensatz d;
    if (index < 0 || index >= TpAnzahl(f)) return d;
    // Record 3, for example, has its offset at 78 + 24 = 102.
    const long anfang = long(TpLang(f, 78 + 8 * long(index)));
    UInt8 k[28];
    TpLesen(f, anfang, k, sizeof k);
    auto lang = [&](int o) { return UInt32(k[o]) << 24 | UInt32(k[o + 1]) << 16 | UInt32(k[o + 2]) << 8 | k[o + 3]; };
    const UInt32 kopflaenge = lang(0);
    d.datenanfang = anfang + long(lang(8));
    d.datenlaenge = lang(12);
    const long namenanfang = anfang + long(lang(16));
    d.kompression = k[21];
    d.breite = k[22] << 8 | k[23];
    d.hoehe = k[24] << 8 | k[25];
    // The depth word takes up bytes 26 and 27, so it counts only when the header is at least 28
    // bytes long. A shorter header means 1 bit.
    d.tiefe = kopflaenge > 27 ? (k[26] << 8 | k[27]) : 1;
    // The name up to its zero byte (read in pieces: names are short); the
    // first tab or line break is a space.
    int n = 0;
    // Ends at a zero byte, at a short read or at the limit. A name of full length takes seven
    // pieces of 128 bytes and a last one of 102, which keeps n within d.name.
    for (bool ende = false; !ende && n < kTpTitelGrenze;) {
        UInt8 stueck[128];
        const int verlangt = std::min<int>(int(sizeof stueck), kTpTitelGrenze - n);
        const int da = int(TpLesen(f, namenanfang + n, stueck, std::size_t(verlangt)));
        int i = 0;
        while (i < da && stueck[i] != 0) d.name[n++] = char(stueck[i++]);
        ende = i < da || da < verlangt;
    }
    d.name[n] = 0;
    // Only the first such character is replaced; later ones stay in the name.
    if (char* p = std::strpbrk(d.name, "\t\n\r")) *p = ' ';
    d.da = true;
    return d;
}

// What a tile's name says. `felder` counts the fields matched in order, as
// "#(%hd,%hd) - %hdx%hd {%hd/%hd} " would; `titel` points after the size and
// its space, or after the layer group and its space when there is one.
struct TpName {
    int felder = 0;
    SInt32 x = 0, y = 0, breite = 0, hoehe = 0, ebene = 0, ebenen = 0;
    // Points into the string given to TpNamelesen, so it is valid only as long as that string. It
    // stays null while felder is below 4.
    const char* titel = nullptr;
};

// Moves p only on success, so a failed match leaves the caller at the same place.
bool TpZahl(const char*& p, SInt32& v) {
    const char* q = p;
    while (*q == ' ' || *q == '\t') ++q;
    bool minus = false;
    if (*q == '-' || *q == '+') minus = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    SInt32 w = 0;
    while (*q >= '0' && *q <= '9') {
        // The cap keeps the next step within 32 bits: 134217727 * 10 + 9 is still below
        // 2147483647. Further digits are consumed without raising the value.
        w = std::min<SInt32>(w * 10 + (*q - '0'), 0x7FFFFFF);
        ++q;
    }
    // Keeps the low 16 bits as a signed number, as %hd would: 40000 becomes -25536.
    v = SInt32(SInt16(minus ? -w : w));
    p = q;
    return true;
}
// A space in the pattern matches any run of blanks, even none, so ") - " also accepts ")-". Other
// characters must be equal, and p moves only when the whole pattern matched.
bool TpText(const char*& p, const char* muster) {
    const char* q = p;
    for (; *muster; ++muster) {
        if (*muster == ' ') {
            while (*q == ' ' || *q == '\t') ++q;
            continue;
        }
        if (*q != *muster) return false;
        ++q;
    }
    p = q;
    return true;
}
// "#(160,0) - 320x320 {1/2} Map" gives felder 6, x 160, y 0, size 320 x 320, layer 1 of 2 and the
// title "Map". Each early return keeps the fields matched so far, and callers take 4 or more as a
// tile name.
TpName TpNamelesen(const char* name) {
    TpName n;
    const char* p = name;
    if (!TpText(p, "#(") || !TpZahl(p, n.x)) return n;
    n.felder = 1;
    if (!TpText(p, ",") || !TpZahl(p, n.y)) return n;
    n.felder = 2;
    if (!TpText(p, ") - ") || !TpZahl(p, n.breite)) return n;
    n.felder = 3;
    if (!TpText(p, "x") || !TpZahl(p, n.hoehe)) return n;
    n.felder = 4;
    if (*p == ' ') ++p;
    n.titel = p;
    // The layer group is tried on a copy of the pointer. Unless it matches up to its closing
    // brace, the title still begins right after the size, brace included.
    const char* q = p;
    if (TpText(q, "{") && TpZahl(q, n.ebene)) {
        n.felder = 5;
        if (TpText(q, "/") && TpZahl(q, n.ebenen)) {
            n.felder = 6;
            if (TpText(q, "}")) {
                if (*q == ' ') ++q;
                n.titel = q;
            }
        }
    }
    return n;
}

// A continuation record: a tile away from the corner or a later layer.
bool TpFortsetzung(const TpName& n) { return n.felder >= 4 && (n.x != 0 || n.y != 0 || n.ebene > 1); }

struct TpBild {
    bool gefunden = false;
    SInt32 anzahl = 0;
    SInt32 erster = 0, zeilen = 1, spalten = 1, breite = kTpKachel, hoehe = kTpKachel, tiefe = 1, ebenen = 1;
    SInt32 bytes = 0;
    bool mitgroesse = false;
    char titel[kTpTitelGrenze + 1] = {};
};

// Walks all records even after the match, so anzahl is the full picture count. A record that is no
// continuation starts a picture, and the continuations after it belong to it. A negative n only
// counts.
TpBild TpSuchen(std::FILE* f, SInt32 n) {
    TpBild b;
    const SInt32 anzahl = TpAnzahl(f);
    bool offen = false;  // the wanted picture has just been found
    for (SInt32 i = 0; i < anzahl; ++i) {
        const TpDatensatz d = TpKopf(f, i);
        const TpName name = TpNamelesen(d.name);
        if (TpFortsetzung(name)) {
            // Added in 64 bits and capped, so a sum of large record lengths cannot turn negative.
            if (offen) b.bytes = SInt32(std::min<UInt64>(UInt64(b.bytes) + d.datenlaenge, 0x7FFFFFFF));
            continue;
        }
        offen = false;
        ++b.anzahl;
        if (n < 0 || b.gefunden) continue;
        // n counts down over starting records: with n = 2 two are passed over and the third is
        // taken.
        if (n > 0) {
            --n;
            continue;
        }
        b.gefunden = offen = true;
        b.bytes = SInt32(std::min<UInt32>(d.datenlaenge, 0x7FFFFFFF));
        b.erster = i;
        b.tiefe = d.tiefe;
        if (name.felder >= 4 && name.breite != 0 && name.hoehe != 0) {
            b.mitgroesse = true;
            b.breite = name.breite;
            b.hoehe = name.hoehe;
            // Rounded up to whole tiles: 320 pixels need 2 columns, 330 need 3. The lower bound of
            // 1 also covers a negative size out of the name, which TealPaintDecodeImage refuses
            // later.
            b.spalten = std::max<SInt32>(1, (name.breite + kTpKachel - 1) / kTpKachel);
            b.zeilen = std::max<SInt32>(1, (name.hoehe + kTpKachel - 1) / kTpKachel);
            if (name.felder >= 6 && name.ebenen > 0) b.ebenen = name.ebenen;
            // strncpy may leave out the zero byte, but titel starts zeroed and is one longer than
            // the limit, so it stays terminated.
            std::strncpy(b.titel, name.titel, kTpTitelGrenze);
        } else {
            b.breite = d.breite;
            b.hoehe = d.hoehe;
            std::strncpy(b.titel, d.name, kTpTitelGrenze);
        }
    }
    return b;
}

// Both grey tables index the record palette and do not suit the system one: entry 224 is 0xEEEEEE
// in the first and 0x880000 in the second.
constexpr UInt8 kTpGrau2[4] = {0, 221, 218, 255};
constexpr UInt8 kTpGrau4[16] = {0, 224, 223, 25, 222, 221, 50, 220, 219, 165, 218, 217, 190, 216, 215, 255};

// Bytes of one row at a depth, rows padded as the format pads them.
SInt64 TpZeilenbytes(SInt32 breite, SInt32 tiefe) {
    // A row of 17 pixels at 1 bit takes 32 / 16 * 2 = 4 bytes. An unknown depth gives -1, by which
    // TealPaintDecodeRecord refuses the record.
    switch (tiefe) {
        case 1: return (SInt64(breite) + 15) / 16 * 2;
        case 2: return (SInt64(breite) + 3) / 4;
        case 4: return (SInt64(breite) + 1) / 2;
        case 8: return (SInt64(breite) + 1) / 2 * 2;
        case 16: return (SInt64(breite) + 1) / 2 * 4;
        default: return -1;
    }
}

Ptr TpNeu(SInt64 bytes) {
    if (bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
    return NewPtr(Size(bytes));
}

// The pixel cube levels and the palette shared by both palettes.
constexpr UInt8 kTpStufen[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x11};
// Green steps by 1, red by 18, and blue picks a group of six, the last three blues lying in the
// second half of the cube. Levels r 1, g 2, b 3 land at 18 + 2 + 108 = 128 as 0xCC9966; the
// highest index is 215.
constexpr int kTpBlauversatz[6] = {0, 6, 12, 108, 114, 120};
constexpr UInt8 kTpGraustufen[8] = {0x22, 0x44, 0x55, 0x77, 0x88, 0xAA, 0xBB, 0xDD};

void TpWuerfel(UInt32* p) {
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[18 * r + g + kTpBlauversatz[b]] = UInt32(kTpStufen[r]) << 16 | UInt32(kTpStufen[g]) << 8 | kTpStufen[b];
    for (int i = 0; i < 8; ++i) p[216 + i] = UInt32(kTpGraustufen[i]) * 0x010101u;
    // Clears the tail, so both palette builders must set their own entries from 224 on after this
    // call.
    for (int i = 224; i < 256; ++i) p[i] = 0;
}

}  // namespace

void PalmBuildSystemPalette(UInt32* p) {
    if (!p) return;
    TpWuerfel(p);
    p[224] = 0x880000;
    p[225] = 0x880088;
    p[226] = 0x008800;
    p[227] = 0x008888;
}

void TealPaintBuildRecordPalette(UInt32* p, SInt32 rf, SInt32 gf, SInt32 bf) {
    if (!p) return;
    TpWuerfel(p);
    p[224] = 0xEEEEEE;
    p[225] = 0xCCCCCC;
    p[226] = 0x880000;
    p[227] = 0x880088;
    p[228] = 0x008800;
    p[229] = 0x008888;
    // Factors above 255 would let a component spill into its neighbour when the three are packed
    // again.
    rf = std::clamp<SInt32>(rf, 0, 255), gf = std::clamp<SInt32>(gf, 0, 255), bf = std::clamp<SInt32>(bf, 0, 255);
    for (int i = 0; i < 256; ++i) {
        // The division truncates: 204 at factor 128 gives 102. Factor 255 leaves a component
        // unchanged.
        const UInt32 r = (p[i] >> 16 & 0xFF) * UInt32(rf) / 255, g = (p[i] >> 8 & 0xFF) * UInt32(gf) / 255,
                     b = (p[i] & 0xFF) * UInt32(bf) / 255;
        p[i] = r << 16 | g << 8 | b;
    }
}

// With remaining at 0 the next read takes a control byte, so the file must already stand at the
// start of the packed data.
void RleStreamBegin(RleStream& s, std::FILE* file) { s = RleStream{file, 0, 0, 0}; }

// Control byte 5 repeats the next byte three times, 4 copies the next three. Literals are fetched
// from the file one per call, so nothing else may move the file position between calls.
UInt8 RleStreamReadByte(RleStream& s) {
    auto roh = [&]() -> UInt8 {
        const int c = s.file ? std::fgetc(s.file) : EOF;
        // Past the end 0xFF also serves as control byte, a run of 128 times 0xFF, so the output
        // goes on as 0xFF without end.
        return c == EOF ? 0xFF : UInt8(c);
    };
    if (s.remaining == 0) {
        const UInt8 c = roh();
        s.remaining = ((c >> 1) & 0x7F) + 1;
        s.mode = (c & 1) ? 1 : 2;
        if (s.mode == 1) s.value = roh();
    }
    --s.remaining;
    return s.mode == 1 ? s.value : roh();
}

void RleStreamEnd(RleStream&) {}

bool TealPaintReadRecordInfo(std::FILE* file, SInt16 record, char* name, SInt16* width, SInt16* height,
                             SInt16* depth, SInt32* dataLength, SInt32* dataOffset, UInt8* compression) {
    if (!file) return false;
    const TpDatensatz d = TpKopf(file, record);
    if (!d.da) return false;
    if (name) std::strcpy(name, d.name);
    if (width) *width = SInt16(d.breite);
    if (height) *height = SInt16(d.hoehe);
    if (depth) *depth = SInt16(d.tiefe);
    if (dataLength) *dataLength = SInt32(std::min<UInt32>(d.datenlaenge, 0x7FFFFFFF));
    if (dataOffset) *dataOffset = SInt32(std::min<long>(d.datenanfang, 0x7FFFFFFF));
    if (compression) *compression = d.kompression;
    return true;
}

SInt32 TealPaintGetImageInfo(std::FILE* file, SInt16* count, SInt16 n, char* title, SInt16* firstRecord,
                             SInt16* tileRows, SInt16* tileColumns, SInt16* width, SInt16* height, SInt16* depth,
                             SInt16* layers, SInt32* byteCount) {
    // Defaults are set before any check, so every early return leaves the outputs defined.
    if (count) *count = 0;
    if (title) *title = 0;
    if (firstRecord) *firstRecord = 0;
    if (tileRows) *tileRows = 1;
    if (tileColumns) *tileColumns = 1;
    if (width) *width = kTpKachel;
    if (height) *height = kTpKachel;
    if (depth) *depth = 1;
    if (layers) *layers = 1;
    if (byteCount) *byteCount = 0;
    if (!file) return -1;
    const TpBild b = TpSuchen(file, n);
    // Set before the lookup result is tested, so the count is valid even when picture n does not
    // exist.
    if (count) *count = SInt16(std::min<SInt32>(b.anzahl, 0x7FFF));
    if (n < 0) return 0;
    if (!b.gefunden) return -1;
    if (title) std::strcpy(title, b.titel);
    if (firstRecord) *firstRecord = SInt16(b.erster);
    if (tileRows) *tileRows = SInt16(b.zeilen);
    if (tileColumns) *tileColumns = SInt16(b.spalten);
    if (width) *width = SInt16(b.breite);
    if (height) *height = SInt16(b.hoehe);
    if (depth) *depth = SInt16(b.tiefe);
    if (layers) *layers = SInt16(b.ebenen);
    if (byteCount) *byteCount = b.bytes;
    return 0;
}

// Returns 0 on failure too; callers must test *rgb. On success the block belongs to the caller.
SInt32 TealPaintDecodeRecord(std::FILE* file, SInt16 record, Ptr* rgb, SInt16* width, SInt16* height) {
    if (rgb) *rgb = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!file || !rgb) return 0;
    const TpDatensatz d = TpKopf(file, record);
    const SInt64 zeilenbytes = TpZeilenbytes(d.breite, d.tiefe);
    if (!d.da || d.breite < 1 || d.hoehe < 1 || zeilenbytes < 0 || d.breite > 0x7FFF || d.hoehe > 0x7FFF ||
        pv::graphics::PictureTooLarge(d.breite, d.hoehe))
        return 0;
    Ptr aus = TpNeu(SInt64(d.breite) * d.hoehe * 3);
    if (!aus) return 0;
    UInt32 palette[256];
    TealPaintBuildRecordPalette(palette, 255, 255, 255);
    std::vector<UInt8> zeile(static_cast<std::size_t>(zeilenbytes));
    RleStream rle;
    const bool gepackt = d.kompression != 0;
    if (gepackt) {
        // When the data offset cannot be reached, the file is put at its end, so the decoder
        // delivers 0xFF instead of bytes from some other place.
        if (std::fseek(file, d.datenanfang, SEEK_SET) != 0) std::fseek(file, 0, SEEK_END);
        RleStreamBegin(rle, file);
    }
    long position = d.datenanfang;
    auto* z = reinterpret_cast<UInt8*>(aus);
    for (SInt32 y = 0; y < d.hoehe; ++y) {
        if (gepackt) {
            // The whole padded row is unpacked, padding included, or the next row would start too
            // early. A run may cross from one row into the next because the state lives outside
            // the loop.
            for (auto& b : zeile) b = RleStreamReadByte(rle);
        } else {
            TpLesen(file, position, zeile.data(), zeile.size());
            position += long(zeile.size());
        }
        for (SInt32 x = 0; x < d.breite; ++x, z += 3) {
            UInt32 farbe = 0;
            switch (d.tiefe) {
                // Depth 1 bypasses the palette. Pixel 10 is in byte 1, shifted right by 5.
                case 1: farbe = (zeile[std::size_t(x) / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFFFFFF; break;
                case 2: farbe = palette[kTpGrau2[(zeile[std::size_t(x) / 4] >> (6 - 2 * (x % 4))) & 3]]; break;
                case 4: farbe = palette[kTpGrau4[(zeile[std::size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 15]]; break;
                case 8: farbe = palette[zeile[std::size_t(x)]]; break;
                default: {
                    const UInt8 a = zeile[2 * std::size_t(x)], b = zeile[2 * std::size_t(x) + 1];
                    // The first byte holds red and the upper three green bits, the second the
                    // lower three and blue. The low bits stay 0, so 0xFFFF becomes 0xF8FCF8, not
                    // full white.
                    farbe = UInt32(a & 0xF8) << 16 | UInt32(((a << 5) | (b >> 3)) & 0xFC) << 8 | UInt32((b << 3) & 0xFF);
                    break;
                }
            }
            z[0] = UInt8(farbe >> 16), z[1] = UInt8(farbe >> 8), z[2] = UInt8(farbe);
        }
    }
    RleStreamEnd(rle);
    *rgb = aus;
    if (width) *width = SInt16(d.breite);
    if (height) *height = SInt16(d.hoehe);
    return 0;
}

SInt32 TealPaintDecodeImage(std::FILE* file, SInt16 n, Ptr* rgb, SInt16* width, SInt16* height) {
    if (rgb) *rgb = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!file || !rgb || n < 0) return -1;
    const TpBild b = TpSuchen(file, n);
    if (!b.gefunden) return -1;
    // A picture of one record without a size in its name is that record.
    if (!b.mitgroesse && b.zeilen <= 1 && b.spalten <= 1 && b.ebenen <= 1) {
        SInt16 w = 0, h = 0;
        TealPaintDecodeRecord(file, SInt16(b.erster), rgb, &w, &h);
        if (!*rgb) return -1;
        if (width) *width = w;
        if (height) *height = h;
        return 0;
    }
    // Tiles (and layers) into the picture of the size its name gives,
    // clipped to it; a near-white pixel of a later layer lets the layers
    // beneath show.
    if (b.breite < 1 || b.hoehe < 1 || pv::graphics::PictureTooLarge(b.breite, b.hoehe)) return -1;
    Ptr bild = TpNeu(SInt64(b.breite) * b.hoehe * 3);
    if (!bild) return -64;
    // The white ground is what shows where a tile is missing, cannot be decoded or is smaller than
    // its place.
    std::memset(bild, 0xFF, std::size_t(b.breite) * std::size_t(b.hoehe) * 3);
    auto* ziel = reinterpret_cast<UInt8*>(bild);
    const SInt32 anzahl = TpAnzahl(file);
    bool etwas = false;
    // Records follow each other by layer, tile row and tile column.
    const SInt64 kacheln = SInt64(b.zeilen) * b.spalten, alle = kacheln * b.ebenen;
    // A tile's place comes from its position after the first record alone; the coordinates in its
    // name are not looked at here. The second condition ends the loop when the database has fewer
    // records than the size and layers call for.
    for (SInt64 t = 0; t < alle && b.erster + t < anzahl; ++t) {
        // With 2 rows, 3 columns and 2 layers, t = 10 is layer 1, row 1, column 1. The column can
        // be taken from t directly because a layer is a whole number of rows.
        const SInt32 l = SInt32(t / kacheln), i = SInt32(t % kacheln / b.spalten), j = SInt32(t % b.spalten);
        const SInt64 index = b.erster + t;
        Ptr kachel = nullptr;
        SInt16 kw = 0, kh = 0;
        TealPaintDecodeRecord(file, SInt16(index), &kachel, &kw, &kh);
        if (!kachel) continue;
        etwas = true;
        const auto* quelle = reinterpret_cast<const UInt8*>(kachel);
        const SInt32 x0 = j * kTpKachel, y0 = i * kTpKachel;
        // Clips tiles at the right and bottom edge: in a picture 330 wide the third column starts
        // at 320 and gives 10 pixels.
        const SInt32 spalten = std::min<SInt32>(kw, b.breite - x0), reihen = std::min<SInt32>(kh, b.hoehe - y0);
        for (SInt32 y = 0; y < reihen; ++y) {
            const UInt8* s = quelle + std::size_t(y) * std::size_t(kw) * 3;
            UInt8* d = ziel + (std::size_t(y0 + y) * std::size_t(b.breite) + std::size_t(x0)) * 3;
            if (spalten <= 0) break;
            // The first layer is copied whole, white included, since only the ground lies beneath
            // it.
            if (l == 0) {
                std::memcpy(d, s, std::size_t(spalten) * 3);
                continue;
            }
            // The limit 248 is 0xF8, the most a five-bit component reaches, so white from 16-bit
            // records counts as see-through as well.
            for (SInt32 x = 0; x < spalten; ++x)
                if (s[3 * x] < 248 || s[3 * x + 1] < 248 || s[3 * x + 2] < 248) std::memcpy(d + 3 * x, s + 3 * x, 3);
        }
        DisposePtr(kachel);
    }
    // Single failed tiles are tolerated, but when no record decodes the picture block is released
    // here and *rgb stays nil.
    if (!etwas) {
        DisposePtr(bild);
        return -1;
    }
    *rgb = bild;
    if (width) *width = SInt16(b.breite);
    if (height) *height = SInt16(b.hoehe);
    return 0;
}
