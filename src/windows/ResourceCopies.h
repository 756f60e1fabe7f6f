// Small services of the image documents that other subsystems call: copying
// files of the application's resources folder (profiles, catalog navigation
// pictures, the slice spacer) into a user's folder, freeing the frame list
// of an animation, testing a point against a control, and taking over the
// XMP metadata of an image's file for records that are not opened as
// documents (the browser's previews).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"

struct Bildrec;

// The kind of "no animation": four blanks.
inline constexpr OSType kKeinfilmtyp = 0x20202020;

// The bytes of the resources-folder file resourceFile, or (without such a
// file) of the application's own resource of type fileType and that name, in
// a new handle; nil when neither can be read.
Handle Resourceinhaltholen(ConstStr255Param resourceFile, OSType fileType);

// Writes those bytes into target (renamed to newName first when that is not
// empty, cut to 63 bytes), replacing an existing file. False when the bytes
// cannot be read (a new target then stays empty; an existing file is kept as
// it was), when the target cannot be made, or when the write fails (the old
// file stays).
bool Copyresourceintofile(ConstStr255Param newName, ConstStr255Param resourceFile, FSSpec& target, OSType fileType,
                          OSType creator);

// Writes length bytes from data into target (renamed to newName first when
// that is not empty). An existing file is left alone and counts as success.
bool Copydataptrintofile(ConstStr255Param newName, const void* data, SInt32 length, FSSpec& target, OSType fileType,
                         OSType creator);

// Copies the resources-folder file base + "_" + number + "." + extension into
// target through Copydataptrintofile.
bool Copyfileintofile(ConstStr255Param base, SInt16 number, ConstStr255Param extension, ConstStr255Param newName,
                      FSSpec& target, OSType fileType, OSType creator);

// Frees an animation's frame list: every entry's pixel buffer, colour table
// and palette block, then the list; frames nil, count 0, kind four blanks.
// Nothing at all for a nil list.
void Bildfilmhdlloeschen(Handle& frames, SInt32& count, OSType& kind);

// True when the point lies in the control's rectangle (half-open).
bool Punktincontrol(Point point, ControlRef control);

// Takes over the XMP sidecar of the image's file (with the setting "open
// xmp") into its XMP object, IPTC record and EXIF data, and rebuilds the
// EXIF text lines; mode is passed on.
void Optionalemetadatenauswerten(Bildrec* bild, SInt32 mode);
