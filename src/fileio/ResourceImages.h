// Images from the resource fork of a file: pictures, colour patterns, icons
// and icon families, TIFF data, and the classic start-up screen in a data
// fork (ResourceImages.cpp).
#pragma once

#include <span>

#include "fileio/FileIO.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Opens an image stored in the file's resource fork as a document. A file
// of type 'PICS' opens as an animation of its pictures 128 onward. Every
// resource of the types 'TIFF', 'PICT', 'ppat', 'cicn', 'ICON', 'ICN#',
// 'icl8' and 'icns' (in that order, each type in its file order) is one page;
// the page rules of multi-page files choose the one opened. A file without a
// resource fork may be a start-up screen (a data fork of 21,888 bytes). True
// when the document was made; on a failure of the document step `bild` is
// freed and nil.
Boolean Resourceoeffnen(Bildrec*& bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen);

// Opens the first 'PICT' resource of the file as an image; `bild` is
// allocated here. False without an alert when the file has no resource fork.
Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen);

namespace pv::resimages {

// The resource types read as images, in the order their pages are counted.
inline constexpr OSType kImageResourceTypes[] = {FourCC("TIFF"), FourCC("PICT"), FourCC("ppat"), FourCC("cicn"),
                                                 FourCC("ICON"), FourCC("ICN#"), FourCC("icl8"), FourCC("icns")};
// At most this many resources are listed.
inline constexpr std::size_t kMaxListed = 5000;
// The start-up screen: 512 x 342 pixels, one bit, 64 bytes a row.
inline constexpr SInt32 kStartscreenbytes = 21888;

// Decodes the data of one 'ppat', 'cicn', 'ICON', 'ICN#' or 'icl8' resource
// into the record's pixel buffer, colour table, palette, size, depth and
// (from a mask) alpha channel; `maske` is the 'ICN#' whose mask gives an
// 'icl8' its alpha channel (may be empty). noErr; paramErr for data that does
// not hold the image it says (nothing outside `daten` is read); the status of
// a pixel buffer that cannot be made. Makes no document and shows no alert.
OSErr Iconresourcedekodieren(Bildrec* bild, OSType typ, std::span<const UInt8> daten,
                             std::span<const UInt8> maske = {});

}  // namespace pv::resimages
