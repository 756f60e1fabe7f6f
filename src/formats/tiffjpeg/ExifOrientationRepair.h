// Keeping the EXIF data of JPEG files and images consistent with their
// pixels: rebuilding the EXIF thumbnail (turning the pixels first where the
// orientation asks for it), removing duplicated orientation tags, removing
// the thumbnail, reading a file's orientation, and resetting the orientation
// of an image's EXIF record after its pixels were turned.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Sets the orientation tag (274) of the image's EXIF data to 1 in IFD0 and
// IFD1 where the tag exists, in its EXIF record and in the segment kept as
// read.
void Exiforientationzuruecksetzen(Bildrec* bild);

// For a file whose extension is "JPG", "JPEG" or "JPE" (any case): an
// orientation of 2 to 8 turns or mirrors the pixels losslessly so that they
// show upright (2 left to right, 3 by 180 degrees, 4 top to bottom, 5 across
// the diagonal, 6 by 90, 7 across the anti-diagonal, 8 by 270); the
// orientation then becomes 1 and the EXIF thumbnail is made anew.
// Orientation 1 (or none) only gets the new thumbnail; values outside 1 to 8
// leave the file alone.
void Dorecreateexifpreview(const FSSpec& datei);

// Removes a second orientation tag of IFD0 or IFD1 and sets the orientation
// to 1 (turning nothing); the thumbnail is made anew where the file changed.
void Doremovedoubletags(const FSSpec& datei);

// Removes the EXIF thumbnail through the outside metadata tool; success when
// the tool ran without error.
void Doremoveexifthumbnail(const FSSpec& datei, bool& erfolg);

// The IFD0 orientation of the file; -1 without EXIF data or without the tag.
void Jpegexiforientationholen(const FSSpec& datei, SInt32& orientierung);
