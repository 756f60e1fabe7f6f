// Stand-ins for the browser services that the contextual menu of an image
// window calls and that are not built yet. Commands of their own record
// their call and tell the user that the command is not available
// (foundation/NotAvailable.h); queries record their call and answer the
// least that is sound.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Browserrec;

// All open image windows as a slide show.
void Viewallopenwindowsinslideshow();
// Sends files by e-mail: the browser's drop items or selection (browser
// given), else the one file. The stand-in answers unimpErr.
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art);
// Renames the file after asking for the new name; the specification follows
// the file. The stand-in answers unimpErr and leaves the file alone.
OSErr Browserfilerename(FSSpec& datei);
// The EXIF date of the image as text; empty when it has none. The stand-in
// gives the empty text.
void Getexifdate(Bildrec* bild, Str255& datum);
