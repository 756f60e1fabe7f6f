// Vectorising: the front image traced into line drawings. Every connected
// run of equal-coloured, non-white pixels becomes a chain of straight
// segments, written as HP-GL pen commands in a text file or drawn in black
// into a picture file. The image itself is not changed: the tracing works on
// a copy of its pixels and erases what it traced there, so that each pixel
// is used once.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Prozentdialogrec;

// The command: save dialog, the choice of picture or HP-GL text ("vectorize
// as pict"), then the tracing with a progress dialog.
void Vektorisieren(Bildrec* bild);

void Vektor_init();

namespace pv::processing {

// One pen step of a tracing: a move (pen up) or a draw (pen down) to x, y in
// image coordinates (y downwards).
struct Vektorbefehl {
    bool zeichnen = false;
    SInt32 x = 0;
    SInt32 y = 0;
};

// Traces the image's pixels (the buffer is not changed). noErr with the pen
// steps in order; paramErr for an indexed image whose palette has no white
// (nothing is traced); userCanceledErr when the user stopped the progress or
// memory for the point stack ran out.
OSErr Vektorisierungsbefehle(Bildrec* bild, std::vector<Vektorbefehl>& befehle, Prozentdialogrec* fortschritt);

// Traces the image into `ziel`: as a picture file ('PICT', 512 zero bytes
// and the picture) when `alsbild`, else as HP-GL text ('TEXT'). A palette
// without white gives alert 46 and writes nothing; a picture without any
// line leaves no file; a stopped tracing leaves the target as it was.
OSErr Vektorisierenausfuehren(Bildrec* bild, const FSSpec& ziel, bool alsbild, Prozentdialogrec* fortschritt);

}  // namespace pv::processing
