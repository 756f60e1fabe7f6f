// The slideshow settings record and the three effect descriptions, as far as
// the settings store loads and saves them. The record's fields belong to the
// slideshow and its settings files; until they are built the record is kept
// as its 232-byte stored image, which the store reads and writes unchanged.
#pragma once

#include "fileio/FolderLists.h"  // Ordnerleseschalter
#include "platform/MacTypes.h"

inline constexpr SInt32 kSlideshowsettingsSize = 232;

struct Slideshowsettingsrec {
    UInt8 image[kSlideshowsettingsSize] = {0};
};

// The settings of the slide show; never nil (a zero-filled record until the
// shell allocates its own at start).
extern Slideshowsettingsrec* G_slideshowsettingsptr;

// Opaque effect descriptions (nil when none): the slide show's transition,
// the movie export's effect and the single-image effect.
extern Handle Geffekthdl;
extern Handle Gmovieexporteffekthdl;
extern Handle Gsingleimageeffekthdl;

// The group name length of the settings (the leading characters compared
// for group skips; batch code 41); 0 while the record has no such field
// (stand-in in batch/BatchFunctionStandIns.cpp).
SInt32 Slideshowgruppennamenlaenge();

// The switch that hides the menu bar while a show is on screen (stand-in in
// SlideshowEventStandIns.cpp: off).
bool Slideshowmenuebalkenverstecken();

// The folder-reading switches of the settings (Ordnerleseschalter,
// fileio/FolderLists.h). Until the settings record has its fields they hold
// the defaults, which tests may change (SlideshowListStandIns.cpp).
Ordnerleseschalter Slideshowordnerleseschalter();
