// Stand-ins for the selection and text-field services of the image window's
// tools that the Edit commands call and that are not built yet. Commands of
// their own record their call and tell the user that the command is not
// available (foundation/NotAvailable.h); helpers that only take part in a
// command record their call.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Selects the whole image (trim false) or the image trimmed by the tolerance
// and the four sides (trim true); `geaendert` tells whether the selection
// changed. The stand-in selects nothing and reports no change.
void Maxmarkierung(Bildrec* bild, bool trim, SInt32 toleranz, SInt32 links, SInt32 rechts, SInt32 oben, SInt32 unten,
                   bool& geaendert, bool zuschneiden);
// Selects the rectangle as the image's selection.
void Quadratischemarkierung(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, bool flag);
// The comment field of the image-information palette.
void Kommentarcut(Bildrec* bild);
void Kommentarcopy(Bildrec* bild);
void Kommentarclear(Bildrec* bild);
void Kommentarpaste(Bildrec* bild);
// The EXIF entries / the outside metadata tool's listing as text on the clipboard.
void Copyexiftoscrap(Bildrec* bild);
void Copyexiftooltoscrap(Bildrec* bild);
