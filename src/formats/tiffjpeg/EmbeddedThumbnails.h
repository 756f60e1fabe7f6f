// Embedded thumbnails and file previews: the EXIF and XMP thumbnails of an
// image opened as windows or written as a file, and the quick previews of
// JPEG, CAM and camera raw files.
#pragma once

#include "platform/files/Files.h"

// Writes the EXIF thumbnail of a JPEG file as a file of its own.
bool Extractexifjpeg(const FSSpec& quelle, const FSSpec& ziel);

struct Bildrec;

void Showexifthumbail(Bildrec* bild);   // opens the thumbnail embedded in the EXIF data

void Showxmpthumbail(Bildrec* bild);    // opens the thumbnail embedded in the XMP packet

#include <cstddef>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// ---- File previews, drawn fitted and centred into a rectangle of the
// current port. Given an empty rectangle, the EXIF and raw routines only
// answer whether a preview exists.

// The EXIF thumbnail of a JPEG file (only with "open exif scan thumbnail").
Boolean Jpegexifpreviewausgeben(const FSSpec& datei, Rect rechteck);
// The whole JPEG file, decoded reduced to the rectangle and turned upright.
Boolean Displayjpegpreview(const FSSpec& datei, Rect rechteck);
// The 52 x 36 thumbnail of a CAM file (104 x 72 into a rectangle at least
// 104 pixels wide), centred without further scaling.
Boolean Displaycampreview(const FSSpec& datei, SInt32 laenge, Rect rechteck);
// The preview embedded in a camera raw file of `laenge` bytes.
Boolean Displaydcrawpreview(const FSSpec& datei, SInt32 laenge, Rect rechteck, bool schatten);

// The EXIF thumbnail of the record (the record stays the caller's), with a
// drop shadow when asked.
Boolean Exifthumbnailzeichnen(ExifInfo* exif, Rect rechteck, bool schatten);
// The start of the JPEG preview of a raw file by its extension ("CRW",
// "CR2", "PEF"), searched from `position` up to 10,240 bytes before the end.
Boolean Rawjpegsuchen(const UInt8* daten, SInt32& position, SInt32 laenge, const Str255& endung);
// The EXIF data of a raw file (from its THM side file when it has one, else
// from the file) into the record, with its orientation.
void Rawexifholen(Bildrec* bild, const UInt8* daten, SInt32 laenge, const FSSpec& datei, bool& seitendatei,
                  bool text);
// True when every pixel of the 32-bit buffer has red, green and blue 0.
Boolean Gworldschwarz(GWorldPtr gw);

namespace pv::thumbnails::detail {
// The thumbnails of an XMP packet: the base64 text behind each
// "<xapGImg:image>" (or "<xmpGImg:image>"), decoded.
std::vector<std::vector<UInt8>> Xmpvorschaubilder(const char* packet, std::size_t laenge);
}  // namespace pv::thumbnails::detail
