// The shared reader of plain sample data: formats that are a small header
// followed by samples (raw files, FPF, Photoshop raw, Bio-Rad, Analyze,
// Gatan, Fuji raw, WBIN, TCL) work out the layout and hand it to
// Rawdatenlesen, which makes the image: grey samples of 1 to 64 bits scaled
// to 8-bit grey, 16-bit colour pixels, 24- and 32-bit colour pixels in four
// channel orders, planar or interleaved, and a 2 x 2 colour mosaic;
// optionally further frames when the data holds several.
//
// Grey sample kinds (colour mode 0): 0 1-bit, 1 2-bit, 2 4-bit, 3 8-bit
// (copied), 4 16-bit unsigned, 5 16-bit signed (-32,768 marks no value and
// takes no part in the range), 6 32-bit unsigned, 7 32-bit signed, 8 32-bit
// float, 9 64-bit float (the last six scaled from their value range to 0..255).
// Colour (mode 1): kind 0 16-bit pixels (0RRRRRGGGGGBBBBB); kind 1 8 bits
// per channel with the sub-mode 0 RGB, 1 BGR, 2 ARGB, 3 BGRA, 4 2 x 2 mosaic.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Ladeoptionen;
struct Prozentdialogrec;

struct Rawleseauftrag {
    Bildrec* bild{};
    SInt16 titel{};        // progress title: program string
    SInt16 formatname{};   // program string
    OSType formatcode{};
    const UInt8* daten{};
    SInt32 laenge{};
    SInt32 breite{};
    SInt32 hoehe{};
    SInt32 farbmodus{};    // 0 grey, 1 colour
    SInt32 sampleart{};
    SInt32 untermodus{};
    SInt32 byteordnung{};  // 0 big-endian, else little-endian
    SInt32 offset{};       // its absolute value is used
    SInt32 verschraenkt{}; // colour kind 1: 0 planar, else pixel by pixel
    SInt32 invertiert{};   // grey: white at entry 0
    SInt32 modus{};        // alert context
    Prozentdialogrec* prozent{};
    bool ohneskalierungsdialog{};
    Ladeoptionen* vorgabe{};
    // Forces the "open raw frames" setting for this call (-1 the preference).
    SInt32 frames{-1};
    // Out: Stop was clicked or the scale dialog cancelled.
    bool abgebrochen{};
};

// True when the image was made and Stop was not clicked.
bool Rawdatenlesen(Rawleseauftrag& a);

// Decodes the samples into the pixel buffer (all of it cleared first);
// samples beyond the data leave their pixels 0.
void Rawpixelumsetzen(const UInt8* daten, SInt32 offset, SInt32 laenge, GWorldPtr ziel, SInt32 breite, SInt32 hoehe,
                      SInt32 tiefe, bool& abgebrochen, SInt32 farbmodus, SInt32 sampleart, SInt32 untermodus,
                      SInt32 verschraenkt, double tief, double skala, SInt32 modus, Prozentdialogrec* prozent,
                      SInt32 byteordnung);

namespace pv::raster1 {

// The frame list of a multi-frame image: the image's own buffer as frame 0
// (a copy), room for `plaetze` frames in all. False when memory is short (the
// image then stays a single picture).
bool Framelisteanlegen(Bildrec* bild, OSType typ, SInt32 plaetze, SInt32 verzoegerung, SInt32 modus);
// Appends a frame of the image's size and depth; the list takes the buffer,
// its colour table and a copy of the palette over. False when the list is
// full or memory is short (the buffer is then freed).
bool Frameanhaengen(Bildrec* bild, GWorldPtr gw, CTabHandle tabelle, const RGBColor* palette, SInt32 verzoegerung);
// Frees a frame list that holds no frame beyond frame 0.
void Framelisteabschliessen(Bildrec* bild);

// Sample readers for the scientific formats: big- or little-endian.
inline UInt16 RohU16(const UInt8* p, bool le) { return le ? UInt16(p[0] | (p[1] << 8)) : UInt16((p[0] << 8) | p[1]); }
inline UInt32 RohU32(const UInt8* p, bool le) {
    return le ? UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24)
              : (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
UInt64 RohU64(const UInt8* p, bool le);
float RohF32(const UInt8* p, bool le);
double RohF64(const UInt8* p, bool le);

}  // namespace pv::raster1
