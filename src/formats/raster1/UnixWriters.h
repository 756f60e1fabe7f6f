// The writers of the Unix and workstation formats (SGI, X bitmap, X pixmap,
// X window dump, C source images) and the helpers they share with the icon
// writer and the readers: a buffered output that stops at the first failed
// write, the bit-reversal of a byte (X bitmaps keep the leftmost pixel in
// the low bit), and the end of a reading the user stopped.
//
// Every writer creates its file with the safe save of Dateianlegenundoeffnen
// (type per format, creator PXVN), reports a failed write once through
// Blockschreiben, closes through Dateischliessen (or abandons the file when
// the user stopped), and returns true only when the whole file was written.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// SGI image, save code 22: the method is the preference "save sgi method"
// (1 grey verbatim, 2 grey RLE, 3 colour verbatim, 4 colour RLE); colour
// files hold four channels when the image has an alpha channel (taken from
// byte 0 of the 32-bit source pixels).
bool Sgieinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// X bitmap, save code 32: byte values when "save xbm method" is non-zero,
// else 16-bit values.
bool Xbmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// X pixmap, save code 33: deeper images are reduced to 256 colours first.
bool Xpmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// X window dump, save code 31: indexed images with their colour map, all
// deeper ones as 32-bit pixels.
bool Xwdeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// C source image, save code 62: the samples as "0x" items, 4 bytes per pixel
// when the image has an alpha channel (byte 0 of the 32-bit pixels).
bool Csourceeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                      Prozentdialogrec* prozent);

namespace pv::rasterout {

// Output gathered in memory and written in blocks; after the first failed
// write nothing more is written and Ok() stays false.
class Dateiausgabe {
public:
    Dateiausgabe(SInt16 datei, SInt32 modus, std::size_t schwelle = 16384)
        : datei_(datei), modus_(modus), schwelle_(schwelle) {}
    void Byte(UInt8 b) { puffer_.push_back(b); }
    void Bytes(const void* p, std::size_t n) {
        const UInt8* q = static_cast<const UInt8*>(p);
        puffer_.insert(puffer_.end(), q, q + n);
    }
    void Text(std::string_view t) { Bytes(t.data(), t.size()); }
    void Zeilenende() { Text("\r\n"); }
    void Wortbe(UInt32 w) {
        for (int i = 24; i >= 0; i -= 8) Byte(UInt8(w >> i));
    }
    void Halbwortbe(UInt32 w) {
        Byte(UInt8(w >> 8));
        Byte(UInt8(w));
    }
    void Wortle(UInt32 w) {
        for (int i = 0; i < 32; i += 8) Byte(UInt8(w >> i));
    }
    void Halbwortle(UInt32 w) {
        Byte(UInt8(w));
        Byte(UInt8(w >> 8));
    }
    std::size_t Gesammelt() const { return puffer_.size(); }
    // Writes what is gathered once it holds more than the threshold.
    bool Wennvoll() { return puffer_.size() > schwelle_ ? Leeren() : ok_; }
    // Writes everything gathered.
    bool Leeren();
    bool Ok() const { return ok_; }

private:
    SInt16 datei_;
    SInt32 modus_;
    std::size_t schwelle_;
    std::vector<UInt8> puffer_;
    bool ok_ = true;
};

// Closes a file made by Dateianlegenundoeffnen: it replaces its target only
// when everything was written and the user did not stop; true then.
bool Dateiabschliessen(SInt16 datei, bool vollstaendig);

// The byte with its eight bits in reverse order.
constexpr UInt8 Bitumkehr(UInt8 v) {
    v = UInt8((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = UInt8((v & 0xCC) >> 2 | (v & 0x33) << 2);
    return UInt8((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

// The value of pixel x of a packed row of 1, 2, 4 or 8 bits (leftmost pixel
// in the high bits).
inline UInt32 Indexholen(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    switch (tiefe) {
        case 1: return (zeile[x >> 3] >> (7 - (x & 7))) & 1;
        case 2: return (zeile[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4: return (zeile[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        default: return zeile[x];
    }
}

// Ends a reading the user stopped: the image's pixel buffer (locked or
// not) and colour table are freed, the cancelled flag is set and the timing
// stopped. Always false, the reader's result.
bool Lesengestoppt(Bildrec* bild, bool& abgebrochen);

// A 32-bit copy of a buffer of any depth (colours through `palette` at the
// indexed depths); nil after the failure was reported in `modus`.
GWorldPtr Kopie32bit(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const RGBColor* palette, SInt32 modus);

}  // namespace pv::rasterout
