// MrSID images. Their decoding kit does not exist on this system, so the
// reader says that the format is not available (an alert when opened by the
// user, a line in the diagnostic log in a batch, the slide show and the
// browser). The size rules work on whatever the bridge reports; tests put a
// bridge of their own in.
#pragma once

#include "platform/MacTypes.h"

namespace pv::eps {

struct MrsidBruecke {
    Boolean (*verfuegbar)();
    SInt32 (*info)(const char* path, SInt32& width, SInt32& height, SInt32& colorSpace, double& minMagnification,
                   double& maxMagnification);
    SInt32 (*dekodieren)(const char* path, void* dst, SInt32 dstRowBytes, SInt32 width, SInt32 height, SInt32 depth,
                         SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32& decodeStatus);
};
// Replaces the bridge (nil: the system's, PrvMrSID.h).
void Mrsidbrueckesetzen(const MrsidBruecke* bruecke);

// The size a W x H image is decoded at: a preview of at most maxbreite x
// maxhoehe at a multiple of the smallest magnification; else, with
// "open mrsid reduce", both sides at most 4,000 by an integer factor of up
// to 10 (never below the smallest magnification); else full size.
void Mrsidausgabegroesse(SInt32 w, SInt32 h, double kleinstevergroesserung, bool vorschau, SInt32 maxbreite,
                         SInt32 maxhoehe, bool verkleinern, SInt32& breite, SInt32& hoehe);

// The reduction factor of step s of "open downsample wavelet": 2^(s - 1).
SInt32 Mrsidfaktor(SInt32 stufe);
// The region the import-area dialog confirmed, made one to decode: an empty
// one is the whole W x H image, a typed one is brought inside it; at step s
// above 1 its corners are raised to multiples of 2^(s - 1), within the image.
void Mrsidbereich(SInt32 w, SInt32 h, SInt32 stufe, SInt32& x0, SInt32& y0, SInt32& x1, SInt32& y1);

}  // namespace pv::eps
