// Byte-level helpers of the lossless JPEG file operations, open to the tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::jpeg::detail {

// Sets the orientation tag (274) of IFD0 and IFD1 of a TIFF-structured EXIF
// block (from its "II" or "MM" on) to 1 where it is present; true when a
// value changed. A block it cannot follow is left as it is.
bool ResetTiffOrientation(UInt8* tiff, std::size_t laenge);

// Sets the orientation tag (274) of IFD0 and IFD1 in the first EXIF APP1
// segment of the JPEG data to 1 where it is present; true when a value
// changed. Data it cannot follow is left as it is.
bool ResetExifOrientation(std::vector<UInt8>& daten);

// Removes the selected metadata segments (EXIF and XMP APP1, ICC APP2,
// APP13, COM) that stand before the first frame, table or scan marker.
void StripSegments(std::vector<UInt8>& daten, bool exif, bool iptc, bool icc, bool kommentar, bool xmp);

// Gives the JPEG file orientation 1 and a new EXIF thumbnail of its pixels
// as stored, the same way as a rotation changes a file (new contents beside
// it, exchanged when complete, dates kept); the pixels stay as they are. 0,
// -1 when the file is no JPEG, or the file system's error.
OSErr RefreshExifThumbnail(const FSSpec& datei);

// Runs an edit of the JPEG file on a copy beside it and puts the copy in
// its place (contents exchanged) only when the edit succeeded and left a
// readable JPEG; the modification date is put back with `datumbehalten`.
// The edit's status, -1 when it left no readable JPEG, or the file system's
// error; the file is unchanged whenever the result is not 0.
OSErr EditBeside(const FSSpec& datei, bool datumbehalten, const std::function<OSErr(const FSSpec&)>& bearbeiten);

}  // namespace pv::jpeg::detail
