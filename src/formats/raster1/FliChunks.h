// The FLI and FLC animation decoders: the header, the frame walk and one
// decoder per sub-chunk kind. The reader decodes the first frame with them;
// the animation player steps through the file (kept as the image's
// animation data) frame by frame with pv::fli::Framedekodieren.
//
// Every decoder reads the sub-chunk's data from daten[pos] up to, not
// including, daten[ende] (the sub-chunk's end, never past the file) and
// writes only inside the pixel buffer: runs and copies are cut at the end of
// their row, rows outside the buffer are read over and not written. A
// decoder that finds its data cut short stops there and returns false; what
// it decoded before stays. Numbers in the file are little-endian.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Colour sub-chunks (11: 64 levels, widened to 8 bits as v * 4 + v / 16;
// 4: 256 levels): packets of a skip count, a colour count (0 means 256) and
// that many RGB triples, into `palette` (256 entries); entries past 255 are
// read and dropped. When the chunk held a packet, the colour table
// `farbtabelle` and the buffer's own table are rebuilt from the palette.
Boolean Palettesetzen64(const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                        CTabHandle& farbtabelle);
Boolean Palettesetzen256(const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                         CTabHandle& farbtabelle);

// The pixel sub-chunks; `bild` is not used (it may be nil).
// 15: byte runs over the whole frame.
Boolean Brunauspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 25: byte runs of 16-bit pixels.
Boolean Brun16auspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 12: line delta in bytes from a first line.
Boolean Lcauspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 7: word delta with line skips.
Boolean Ss2auspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 27: word delta of 16-bit pixels.
Boolean Ss2_16_auspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 16: the frame's pixels uncompressed, row after row (16-bit pixels
// converted); `pos` is left where it was.
Boolean Copyauspacken(Bildrec* bild, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer);
// 13: every pixel 0.
void Blackauspacken(Bildrec* bild, GWorldPtr puffer);
// 18: the postage stamp, shown by nothing here.
void Pstampauspacken(Bildrec* bild, GWorldPtr puffer);

// Unit initialiser (runs once).
void Fli_init();

namespace pv::fli {

inline constexpr UInt16 kFli = 0xAF11, kFlc = 0xAF12, kFlctiefe = 0xAF44;
inline constexpr UInt16 kFramechunk = 0xF1FA;

// The file header: magic, frames (without the ring frame), size, depth (8
// unless the magic is 0xAF44), delay in milliseconds (125 for none) and the
// offset of the first frame.
struct Flikopf {
    UInt16 magie = 0;
    SInt32 frames = 0;
    SInt32 breite = 0, hoehe = 0;
    SInt16 tiefe = 8;
    SInt32 verzoegerung = 125;
    SInt32 erstesframe = 128;
};
// False when the data is not an FLI or FLC file this program can show (no
// header, a magic it does not know, a size of 0 or less, a depth other
// than 8 without 0xAF44, or other than 8, 15 or 16 with it).
bool Kopflesen(const UInt8* daten, SInt32 laenge, Flikopf& kopf);

// Decodes the frame chunk at `pos` into the buffer (chunks of other kinds
// before it, such as a prefix chunk, are passed over) and moves `pos` to the
// chunk after it. With `leser` the sub-chunks the reader leaves alone
// (postage stamps and 16-bit word deltas) are skipped as well. False when no
// frame chunk lies at or after `pos`, or the frame's data was damaged (the
// buffer then holds what could be decoded, and `pos` has still moved on).
bool Framedekodieren(const UInt8* daten, SInt32 laenge, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                     CTabHandle& farbtabelle, bool leser = false);

// Moves `pos` past the frame chunk at or after it (chunks of other kinds
// before it are passed over) without decoding it. False when no whole chunk
// header lies there or a chunk claims fewer than 6 bytes.
bool Frameueberspringen(const UInt8* daten, SInt32 laenge, SInt32& pos);

}  // namespace pv::fli
