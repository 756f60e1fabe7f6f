// The two searches of the JPEG writer that make a file meet a size target,
// apart from the encoding: each trial is a callback that writes a file for
// the given quality or size and reports its length. Separate so that their
// ending can be checked with any file-size behaviour.
#pragma once

#include <functional>

#include "platform/MacTypes.h"

namespace pv::jpeg::detail {

// A trial: writes the file and reports its length in bytes; false when the
// trial could not be written.
using Qualitaetsversuch = std::function<bool(SInt32 qualitaet, SInt64& laenge)>;
using Groessenversuch = std::function<bool(SInt32 breite, SInt32 hoehe, SInt64& laenge)>;

struct Qualitaetsergebnis {
    SInt32 qualitaet = 100;  // the quality for the final file
    SInt32 versuche = 0;     // trials made
    bool fehler = false;     // a trial failed (the search stopped there)
    bool erreicht = false;   // a trial met the limit
};

// Lowers the quality from 100 by halving steps (50, 25, 12 …) until the
// file fits `grenze` bytes, then by single steps (at most three). Ends after
// at most nine trials; a quality is never tried twice and never below 1.
// The result is the highest tried quality whose file fitted, else the last
// tried one.
Qualitaetsergebnis Qualitaetsuchen(SInt64 grenze, const Qualitaetsversuch& versuch);

struct Groessenergebnis {
    bool ok = false;         // a size was settled (else the image is written unscaled)
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    SInt32 versuche = 0;
    bool fehler = false;
};

// Shrinks the image from its full size by halving steps until the file fits
// `grenze` bytes: a fitting size grows again by the next step, a size too
// large shrinks. Ends when the steps fall to one pixel (the largest tried
// size that fitted, else the last step's size), or with failure when a side
// falls below 5 pixels or a trial fails without any size having fitted.
Groessenergebnis Groessesuchen(SInt32 vollbreite, SInt32 vollhoehe, SInt64 grenze, const Groessenversuch& versuch);

}  // namespace pv::jpeg::detail
