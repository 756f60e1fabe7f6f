// Movie helpers: whether a file opens as a movie, the compression settings
// dialogs, the progress procedure and frame stepping. No movie library is
// present: movies are never recognised and the movie calls report that
// movies are not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// True when the file is to be opened as a movie.
Boolean Istquicktimedatei(OSType dateityp, const Str255& dateiname, SInt16 vref, SInt32 ordnerid);
