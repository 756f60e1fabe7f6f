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
// IFD1 where the tag exists.
void Exiforientationzuruecksetzen(Bildrec* bild);

// For a file whose extension is "JPG" (any case): orientation 6 and 8 turn
// the pixels losslessly (90 and 270 degrees), 7 mirrors them across the
// anti-diagonal (transverse); the orientation then becomes 1 and the EXIF
// thumbnail is made anew. Orientation 1 (or none) only gets the new
// thumbnail. Other orientations (2 to 5) leave the file alone.
void Dorecreateexifpreview(const FSSpec& datei);

// Removes a second orientation tag of IFD0 or IFD1 and sets the orientation
// to 1 (turning nothing); the thumbnail is made anew where the file changed.
void Doremovedoubletags(const FSSpec& datei);

// Removes the EXIF thumbnail through the outside metadata tool; success when
// the tool ran without error.
void Doremoveexifthumbnail(const FSSpec& datei, bool& erfolg);

// The IFD0 orientation of the file; -1 without EXIF data or without the tag.
void Jpegexiforientationholen(const FSSpec& datei, SInt32& orientierung);
