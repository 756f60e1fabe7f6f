// Stand-ins for the tool operations that the actions of an action list call
// and that are not built yet. Each records its call in the shared stand-in
// log (windows/WindowStandIns.h), leaves the image as it is and answers
// unimpErr, so that the action reports it as not available; the tools' own
// issue replaces each with the real routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Reads a slice file into the image's slices.
OSErr Openslicefile(const FSSpec& datei, Bildrec* bild);
// Perspective correction from the image's four handle points and the
// unskew settings.
OSErr Sonderfunktionunskew(Bildrec* bild, bool mitdialog);
// White balance: the colour (rot, gruen, blau; 0 to 255) becomes white.
OSErr Sonderfunktionweissabgleich(Bildrec* bild, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau);
// The text of one information field of an image.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text);
