/*
 * Finds the picture record through the file's directory, checks its fields against the file and
 * the canvas, and only then makes the buffer and unpacks the pixels. The unpacking moves two
 * cursors side by side, one over the control bytes that give the runs and one over the pixel data
 * behind the record's fields. Neither is reset between rows, so where a row starts in the data
 * depends on the rows before it.
 */
#include "codecs/ImPicture.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt16 kImUnbekannt = -1;
constexpr SInt16 kImZuKurz = -39;
constexpr UInt16 kImMagic = 0xDDCC;
constexpr UInt16 kImBildsatz = 33;
constexpr SInt32 kImPixeldaten = 58;  // pixel data from the record's start

UInt16 ImWort(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
SInt16 ImZahl(const UInt8* p) { return SInt16(ImWort(p)); }
// Each byte is widened before its shift: as an int, a top byte of 0x80 or more shifted by 24 would
// run into the sign bit.
UInt32 ImLang(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }

}  // namespace

SInt16 ImDecode(const UInt8* data, SInt32 length, GWorldPtr* buffer, CTabHandle* colorTable, SInt32& width,
                SInt32& height, SInt32& depth) {
    if (buffer) *buffer = nullptr;
    if (colorTable) *colorTable = nullptr;
    if (!data || !buffer || !colorTable || length < 16 || ImWort(data) != kImMagic) return kImUnbekannt;
    const std::size_t n = std::size_t(length);
    // The directory, up to its end entry, inside the file.
    std::size_t satz = 0;
    bool gefunden = false;
    for (std::size_t e = 8; e + 8 <= n; e += 8) {
        const UInt16 id = ImWort(data + e);
        if (id == 0) break;
        if (id == kImBildsatz) {
            satz = ImLang(data + e + 4);
            gefunden = true;
            break;
        }
    }
    // The order matters: n - satz is unsigned and would wrap if satz lay past the end. With 58
    // bytes present, the fixed fields read below (the last at 54 to 57) are inside the data.
    if (!gefunden || satz > n || n - satz < std::size_t(kImPixeldaten) || ImZahl(data + satz + 8) != 15)
        return kImUnbekannt;
    const SInt32 bildbreite = ImZahl(data + satz + 4), bildhoehe = ImZahl(data + satz + 6);
    const SInt32 xpos = ImZahl(data + satz + 16), ypos = ImZahl(data + satz + 18);
    const SInt32 leinwandbreite = ImZahl(data + satz + 34), leinwandhoehe = ImZahl(data + satz + 36);
    const std::size_t steuerung = ImLang(data + satz + 54);
    const SInt32 w = std::max(bildbreite, leinwandbreite), h = std::max(bildhoehe, leinwandhoehe);
    // The placed picture must lie inside the buffer.
    const SInt32 erstezeile = leinwandhoehe - ypos - bildhoehe;
    // ypos counts up from the canvas's bottom edge: canvas 100 high, picture 40 high and ypos 10
    // give first row 50, with 10 rows free below.
    if (bildbreite < 0 || bildhoehe < 0 || w <= 0 || h <= 0 || xpos < 0 || erstezeile < 0 || xpos + bildbreite > w ||
        erstezeile + bildhoehe > h || steuerung > n)
        return kImUnbekannt;
    if (SInt64(w) * h > pv::graphics::MaxImagePixels()) return memFullErr;
    width = w;
    height = h;
    depth = 32;
    SInt32 status = PrvNewCTab(nullptr, colorTable, 32);
    if (status != noErr) return SInt16(status);
    status = PrvNewGWorld(buffer, w, h, 32, *colorTable);
    if (status != noErr) {
        PrvDisposeCTab(colorTable);
        return SInt16(status);
    }
    PrvLockGWorld(*buffer);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*buffer));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(*buffer));
    for (SInt32 y = 0; y < h; ++y) std::memset(basis + std::size_t(y) * zeilenbytes, 0, std::size_t(w) * 4);
    std::size_t c = steuerung, d = satz + kImPixeldaten;
    SInt16 ergebnis = noErr;
    for (SInt32 y = 0; y < bildhoehe && ergebnis == noErr; ++y) {
        UInt8* ziel = basis + std::size_t(erstezeile + y) * zeilenbytes + std::size_t(xpos) * 4;
        SInt32 rest = bildbreite;
        while (rest > 0) {
            if (c >= n) {
                ergebnis = kImZuKurz;
                break;
            }
            const UInt8 b = data[c++];
            // A run is cut at the row's edge. With 3 pixels left, the byte 0x84 (5 single pixels)
            // writes 3 and uses 12 data bytes; the next row begins with a new control byte.
            const SInt32 anzahl = std::min(SInt32(b & 0x7F) + 1, rest);
            const bool einzeln = b & 0x80;
            // A repeated pixel is stored once, so it takes 4 bytes whatever the run's length.
            const std::size_t bedarf = einzeln ? std::size_t(anzahl) * 4 : 4;
            if (n - std::min(d, n) < bedarf) {
                ergebnis = kImZuKurz;
                break;
            }
            for (SInt32 i = 0; i < anzahl; ++i, ziel += 4) {
                const UInt8* q = data + d + (einzeln ? std::size_t(i) * 4 : 0);
                ziel[0] = q[3];
                ziel[1] = q[0];
                ziel[2] = q[1];
                ziel[3] = q[2];
            }
            d += bedarf;
            rest -= SInt32(b & 0x7F) + 1;
        }
    }
    PrvUnlockGWorld(*buffer);
    return ergebnis;
}
