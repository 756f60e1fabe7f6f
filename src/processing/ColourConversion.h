// Colour-space conversion and orientation correction of an opening image.
//
// Readers deliver CMYK and Lab images as 32-bit pixel buffers holding CMYK or
// Lab values, and photographs with an EXIF orientation other than upright.
// The application shows and edits RGB only: when such an image opens, its
// pixels are converted to RGB through ICC profiles and the image is turned
// and mirrored upright. For saving in CMYK formats Convertrgbtocmyk makes a
// CMYK copy of the RGB pixels (Cmykgworld); the copy made when a CMYK file
// was opened is reused while the image is unchanged, so an unedited CMYK
// file is saved with the CMYK values read from it.
//
// Profiles come from the aliases of the folder record: "RGB alias" (target of
// the CMYK and Lab conversions, source of RGB to CMYK), "CMYK alias" (source
// of CMYK conversion when the file brought no profile, target of RGB to
// CMYK) and "sRGB alias" (first choice of target for Lab). The built-in
// "lab.icc" and "sRGB.icc" stand in where no profile can be read, and the
// system's generic CMYK profile (PrvGenericCMYKProfile) where neither the
// file nor the settings name a CMYK profile. The
// setting "open icc conversion" is the rendering intent; its value 1 also
// tries the colour-matching path with the profile files first.
//
// No routine shows an alert of its own; the mode is the alert-routing kind
// of the opening (0 interactive, 1 batch, 2 slideshow, 4 browser) and is
// handed to the conversion engine. Results are statuses (0 success).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;
struct Prozentdialogrec;

// Program strings: the progress title of a conversion and the note appended
// to the format name of a turned image.
inline constexpr SInt16 kFarbkonvertierungtitel = 952;
inline constexpr SInt16 kOrientierungkorrigiertnotiz = 926;

// Converts the CMYK pixels of Bildgworld in place to RGB, keeping a copy of
// the CMYK pixels in Cmykgworld. Without keepProfiles the file's profile
// becomes the CMYK profile and the RGB alias the image's profile.
SInt32 Convertcmyktorgb(Bildrec* bild, SInt32 modus, bool keepProfiles);
// Converts the Lab pixels of Bildgworld in place to RGB.
SInt32 Labnachrgb(Bildrec* bild, SInt32 modus);
// Makes Cmykgworld, the CMYK copy of the RGB pixels; an existing copy of an
// unchanged image is kept. On failure there is no copy.
SInt32 Convertrgbtocmyk(Bildrec* bild, SInt32 modus, Prozentdialogrec* progress);
// Turns and mirrors the image upright by its EXIF orientation, sets the
// orientation to 1 and removes the Windows text tags of the EXIF data; the
// opened image does not count as changed afterwards.
void Orientierungkorrigieren(Bildrec* bild, SInt32 modus);
