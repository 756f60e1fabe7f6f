// Icon families ('icns' data, big-endian): the type 'icns' and the total
// length, then elements, each a type, a length (8 plus its data) and the
// data. Families are built from pixel buffers in the element sizes 32, 48,
// 128, 256 and 512 and read back into a 32-bit buffer from their largest
// element, and set as the custom icon of a file or folder.
//
// Elements written: 'il32', 'ih32', 'it32' (32, 48, 128 pixels; 32-bit
// pixels, red, green, blue in bytes 1 to 3, uncompressed) with their 8-bit
// masks 'l8mk', 'h8mk', 't8mk'; 'ic08' and 'ic09' (256 and 512 pixels) as PNG
// with the mask as alpha, the compressed form other readers of the format
// expect there.
//
// Elements read: the 24-bit ones uncompressed or run-length coded ('is32',
// 'il32', 'ih32', 'it32') with their masks, PNG and JPEG 2000 elements of
// any type, raw 32-bit 'ic08'/'ic09' whose byte 0 is the mask, and the 1-bit
// 'ICN#' and 'ics#'. An element that cannot be read is passed over for the next smaller
// one.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/Aliases.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/IconRefs.h"

// Ten buffers, each may be nil: the 32-bit buffer and 8-bit mask of 32, 48
// and 128 pixels, then colour and mask of 256 and of 512 (those two only
// when both of their buffers are given). Buffers of the wrong size or depth
// are left out. A new family (caller disposes); nil when even its header
// cannot be had. The buffers are expected locked.
Handle PrvBuildIconFamily(GWorldPtr il32, GWorldPtr l8mk, GWorldPtr ih32, GWorldPtr h8mk, GWorldPtr it32,
                          GWorldPtr t8mk, GWorldPtr ic08, GWorldPtr ic08mask, GWorldPtr ic09, GWorldPtr ic09mask);

// A family with every element made by scaling the 32-bit colour buffer
// (never enlarged, centred) onto white; the masks are the 8-bit mask buffer
// scaled the same way on black, or without it (or with ignoreMask) the
// image's rectangle in white. frame strokes a black line of width 0.5 around
// the image (not with a mask). Nil when the header cannot be had.
Handle PrvMakeIconFamily(GWorldPtr colour, GWorldPtr mask, bool frame, bool ignoreMask, const FSSpec* profile);

// The icon mask of an image's alpha channel (8 bits, black opaque): an 8-bit
// grey buffer of the same size with 255 where the image is opaque; nil for
// another depth or when it cannot be made.
GWorldPtr PrvIconMaskFromAlpha(GWorldPtr alpha);

// The rectangle (x, y, width, height) in which an image of width x height
// is drawn in a square element of side n.
struct PrvIconFit {
    double x, y, width, height;
};
PrvIconFit PrvIconFitRect(double width, double height, double n);

// Adds the element, or replaces the family's element of that type; keeps the
// total length right. paramErr for a family that is not one, memFullErr.
OSErr PrvSetIconFamilyData(Handle family, OSType type, const void* data, std::size_t length);
// Copies the element's data into a new handle (nil when absent).
Handle PrvGetIconFamilyData(Handle family, OSType type);

// The side of the element a family is drawn from: 1024, 512, 256, 128, 48,
// 32 or 16 by its largest readable element; 0 when the data is no family
// (tag 'icns', a stored length no larger than the data) or has no element
// that can be read.
SInt32 PrvIconFamilySide(const void* data, std::size_t length);
// Draws the family's largest readable element into a new 32-bit buffer of
// its side: the colours with their opacity in byte 0; fully transparent
// pixels are white (0x00FFFFFF). codecBadDataErr when nothing can be read,
// memFullErr. `wholeness`, when given, says whether that element is the
// family's whole picture: read whole from a family whose elements fill its
// stored length, or only in part (an element cut off, a larger element or
// the element's mask unreadable), or not known (a JPEG 2000 element).
enum class PrvIconFamilyWholeness { unknown, whole, part };
OSErr PrvRenderIconFamily(const void* data, std::size_t length, GWorldPtr* buffer,
                          PrvIconFamilyWholeness* wholeness = nullptr);

// The family's readable elements as images of an icon reference, one a side
// (the first readable element of each side, the larger kinds first), and the
// types of all its elements. False when the data is no family.
bool PrvDecodeIconFamilyImages(const void* data, std::size_t length, std::vector<pv::ui::IconRefImage>& images,
                               std::vector<OSType>& types);

// Sets the family as the custom icon of the file or folder. An item that
// already carries resources gets the family as its 'icns' resource -16455
// and the custom-icon Finder flag; every item gets thumbnails of the family
// in the desktop's thumbnail cache ($XDG_CACHE_HOME/thumbnails, the
// freedesktop layout: 128 and 256 pixels, keyed by the item's address and
// modification time), which file managers show as its icon. Then the file
// browser is told. 0, the item's status (fnfErr), paramErr for a family
// that is not one, or the status of writing the thumbnails.
OSErr PrvSetCustomIcon(const FSSpec& item, Handle family);

// Tells the file browser about the item the alias names. The update event
// ('fupd') needs no telling here (file managers watch their folders): 0.
// Other events cannot be sent to the file browser of this system: -600 (no
// such process). paramErr for a nil alias.
OSErr PrvSendFinderAliasEvent(AliasHandle alias, OSType eventID);
