// Printing and acquisition routines that the shell's menus and the
// print-documents event call, not built yet. Printing tells the user that it
// is not available yet; the scanner's source selection answers -1 (no
// scanner interface) and the camera count 0, which their callers report
// with their own messages. The issue that builds a routine replaces it here
// under the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Prints the image (`dialog`: show the print dialog; font name and size of
// the caption, empty and 0 for the printing settings' own; copies).
void Bild_drucken(Bildrec* bild, bool dialog, const Str255& fontName, SInt16 fontSize, SInt32 copies);
// Prints a catalog sheet of a folder (asked for when `folder` is nil).
void Katalogdrucken(SInt32 mode, const FSSpec* folder, SInt32 flags, void* list);
// The scanner interface's source selection: -1 when there is no interface.
SInt32 TwainSelectSource();
// The number of connected cameras.
SInt32 CameraCount();
