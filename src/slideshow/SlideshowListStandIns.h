// Stand-ins for what folder reading needs of the slideshow: freeing the
// preloaded images of a file list, and the three switches of the slideshow
// settings that steer the reading. The slideshow's own issue replaces them
// (the switches become fields of Slideshowsettingsrec).
#pragma once

#include "platform/MacTypes.h"

struct Dateinamenrec;

// Frees the preloaded image, colour table and caption of every entry from
// `erster` on and clears those fields; the entries stay. Records the call
// (windows/WindowStandIns.h).
void Bufferfreigeben(Dateinamenrec* erster);

// The folder-reading switches of the slideshow settings: sort ascending
// (0: descending), enter folders named "Originals", enter folders named
// "Thumbs". Until the settings record has its fields they hold these
// defaults, which tests may change.
struct Ordnerleseschalter {
    SInt32 aufsteigend = 1;
    SInt32 originalszulassen = 0;
    SInt32 thumbszulassen = 0;
};
Ordnerleseschalter Slideshowordnerleseschalter();

namespace pv::slideshow::standins {
void SetFolderReadingSwitches(const Ordnerleseschalter& schalter);
}  // namespace pv::slideshow::standins
