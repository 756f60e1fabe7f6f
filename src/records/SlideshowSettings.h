// The slideshow settings record and the three effect descriptions, as far as
// the settings store loads and saves them. The record's fields belong to the
// slideshow and its settings files; until they are built the record is kept
// as its 232-byte stored image, which the store reads and writes unchanged.
// The settings' accessors are in slideshow/SlideshowSettings.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

inline constexpr SInt32 kSlideshowsettingsSize = 232;

struct Slideshowsettingsrec {
    UInt8 image[kSlideshowsettingsSize] = {0};
};

// The settings of the slide show; never nil (a zero-filled record until the
// shell allocates its own at start).
extern Slideshowsettingsrec* G_slideshowsettingsptr;

// Fields of the record that other subsystems read, from the stored image
// (little-endian, as the settings files hold it): the display kind of the
// images (offset 12: 0 shrink to fit, 1 fit, 2 power-of-two factor, 3 the
// percentage at offset 16) and the background colour (offset 172).
inline SInt32 Slideshowsettingswert(SInt32 offset) {
    const UInt8* p = G_slideshowsettingsptr->image + offset;
    return SInt32(UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24);
}
// Writes a 32-bit field by its stored offset.
void Slideshowsettingswertsetzen(Slideshowsettingsrec& rec, SInt32 offset, SInt32 wert);
inline SInt32 Slideshowanzeigeart() { return Slideshowsettingswert(12); }
inline SInt32 Slideshowprozent() { return Slideshowsettingswert(16); }
inline RGBColor Slideshowhintergrundfarbe() {
    const UInt8* p = G_slideshowsettingsptr->image + 172;
    return RGBColor{UInt16(p[0] | p[1] << 8), UInt16(p[2] | p[3] << 8), UInt16(p[4] | p[5] << 8)};
}

// Opaque effect descriptions (nil when none): the slide show's transition,
// the movie export's effect and the single-image effect.
extern Handle Geffekthdl;
extern Handle Gmovieexporteffekthdl;
extern Handle Gsingleimageeffekthdl;
