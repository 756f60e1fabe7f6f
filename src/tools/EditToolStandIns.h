// Stand-ins for the selection and text-field services of the image window's
// tools that the Edit commands call and that are not built yet. Commands of
// their own record their call and tell the user that the command is not
// available (foundation/NotAvailable.h); helpers that only take part in a
// command record their call.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The comment field of the image-information palette.
void Kommentarcut(Bildrec* bild);
void Kommentarcopy(Bildrec* bild);
void Kommentarclear(Bildrec* bild);
void Kommentarpaste(Bildrec* bild);
// The EXIF entries / the outside metadata tool's listing as text on the clipboard.
void Copyexiftoscrap(Bildrec* bild);
void Copyexiftooltoscrap(Bildrec* bild);
