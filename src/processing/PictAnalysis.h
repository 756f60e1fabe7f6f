// Analysis of a QuickDraw picture (PICT) before it is rendered into a pixel
// buffer: the pixel size, depth and resolution to render it at, the palette
// of an indexed rendering, whether it carries alpha, and an embedded colour
// profile. The picture's opcodes are walked as drawing would walk them; what
// each drawing operation would hand to its drawing procedure (colours,
// patterns, bitmaps and pixel maps, comments, compressed images) is
// recorded; nothing is drawn.
//
// Picture data (big-endian): size (2), frame (8: top, left, bottom, right),
// then the version opcode: 0x11 0x01 for version 1 (one-byte opcodes), or
// 0x0011 0x02FF followed by the header opcode 0x0C00 and its 24 bytes for
// version 2 (two-byte opcodes, data padded to even lengths). An extended
// version-2 header has -2 at byte 16, the resolutions (16.16 fixed) at 20
// and 24 and the source rectangle at 28.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// What the analysis found; the record of one call.
struct Pictergebnis {
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    SInt32 tiefe = 0;          // 0: nothing drawable seen
    double hres = 72;
    double vres = 72;
    bool alpha = false;
    std::vector<UInt8> profil;  // an embedded colour profile, empty without one
    RGBColor palette[256]{};
    SInt32 farben = 0;          // colours gathered into the palette
    bool gefunden = false;      // the analysis' result
};

// Analyses the picture data. Mode 4 takes the frame at depth 32 without
// looking further. `scanbitmaps`: a picture holding exactly one bitmap or
// pixel map is sized by that map's source rectangle.
Pictergebnis Pictdatenanalysieren(std::span<const UInt8> daten, SInt32 modus, bool scanbitmaps);

// The analysis of a picture handle (the picture's data) for the readers.
// The palette (256 entries) is filled; the codec, quality and compressed
// outputs are always 0, 0 and false. The profile, when one is found, is a
// new pointer block that the caller disposes of. True when something
// drawable was found. "open pict scan bitmaps" is read from the settings.
bool Pictanalysieren(Bildrec* bild, Handle picture, SInt32& breite, SInt32& hoehe, SInt32& tiefe, RGBColor* palette,
                     double& hres, double& vres, SInt32& codec, SInt32& qualitaet, bool& komprimiert, bool& alpha,
                     Ptr& profil, SInt32& profillaenge, SInt32 modus);
