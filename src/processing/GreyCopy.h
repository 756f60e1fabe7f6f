// The 16-bit samples behind an 8-bit grey image. A reader of 16-bit grey
// data shows the samples from `unten` to `oben` stretched to the pixels 0 to
// 255 and keeps the samples in the record (Bildrec::Graukopie16, host order,
// row after row, width x height). Levels and gamma then work on the samples
// at their full precision and derive the pixels again; the TIFF writer saves
// them with 16 bits. The copy counts only while it is in step: an 8-bit grey
// ramp whose every pixel is what the copy gives (any other change of the
// pixels, an undo included, leaves it out of step, and it is then ignored).
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

namespace pv::processing {

// Takes the handle (width x height samples) over; replaces an older copy.
void Graukopiesetzen(Bildrec* bild, Handle samples, double unten, double oben);
void Graukopiefreigeben(Bildrec* bild);
bool Graukopieimtakt(const Bildrec* bild);

// Maps every sample through `f` (a function of the visible grey level as a
// real 0..255, whichever way the image's grey ramp runs) and derives the
// image's pixels again. False, with the copy dropped and nothing changed,
// when the copy is not in step.
bool Graukopieanwenden(Bildrec* bild, const std::function<double(double)>& f);

// The continuous curves of levels and of the gamma change on grey levels.
double Levelskurve(double x, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz, SInt32 ausgabeweiss);
double Gammakurve(double x, double aenderung);

}  // namespace pv::processing
