// Byte-level helpers of the lossless JPEG file operations, open to the tests.
#pragma once

#include <vector>

#include "platform/MacTypes.h"

namespace pv::jpeg::detail {

// Sets the orientation tag (274) of IFD0 and IFD1 in the first EXIF APP1
// segment of the JPEG data to 1 where it is present; true when a value
// changed. Data it cannot follow is left as it is.
bool ResetExifOrientation(std::vector<UInt8>& daten);

// Removes the selected metadata segments (EXIF and XMP APP1, ICC APP2,
// APP13, COM) that stand before the first frame, table or scan marker.
void StripSegments(std::vector<UInt8>& daten, bool exif, bool iptc, bool icc, bool kommentar, bool xmp);

}  // namespace pv::jpeg::detail
