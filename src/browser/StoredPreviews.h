// Stored previews and side files.
#pragma once

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// True when the name, upper-cased (Mac Roman, diacritical marks kept),
// contains `text` (BrowserEntries.cpp).
bool Nameenthalten(const Str255& name, const Str255& text);

// Side files beside a file (SideFiles.cpp). Names are compared without
// regard to case, so "img_0001.thm" serves IMG_0001.CRW.

// The side file of a movie ("MP4", "MPG", "AVI", "MOV") or camera raw file:
// the name with its last three characters replaced by "THM", else "MSH",
// else (unless `nurseitendateien`) "JPG"; a raw file without one gets a THM
// file made when "browser create thm for raw" is on. A name with "#" has
// none. True with its FSSpec when there is one.
bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool nurseitendateien);
// The XMP side file of a camera raw file whose metadata lives beside it:
// the name with its last three characters replaced by "xmp".
bool Xmpvorhanden(const FSSpec& datei, FSSpec& seitendatei);
// True when the file carries a preview that can be drawn at once: Photo CD
// and CAM files, any resource fork with "browser quick preview check",
// start-up screens, a 'pnot' naming a 'PICT' or an 'icns' resource (only
// with `inresourcen`), or an EXIF thumbnail when one of the two EXIF preview
// settings is on. The data fork length is not used.
bool Vorschauvorhanden(const Str255& name, SInt16 volume, SInt32 ordner, OSType typ, SInt32 datenlaenge,
                       SInt32 resourcelaenge, bool inresourcen);
// True for files the browser makes no thumbnail of (disk images, Photo CD,
// CAM, KDC, icon files, some drawings, movies, start-up screens).
bool Previewnichtgenerieren(OSType typ, const Str255& name, SInt16 volume, SInt32 ordner);

// Draws the drop shadow of a preview inside the rectangle and shrinks the
// rectangle by the shadow's width at its right and bottom edges.
void Drawshadow(Rect& rechteck, bool imbrowser);
