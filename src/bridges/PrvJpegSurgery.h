// Edits of JPEG files that need no decoding: the resolution of the JFIF
// header, and the removal of metadata segments (EXIF, XMP, ICC profile,
// IPTC, comments, Adobe and other application segments, bytes after the
// end of the image), optionally trimming the IPTC block to a fixed set of
// fields. Both read the whole file, edit its marker structure up to the
// first frame, table or scan marker, and write the result through a
// temporary file in the target's folder that replaces the target only when
// complete: on any failure the old file is as it was.
//
// The CRC-32 of the PNG writer is in bridges/PrvCrc.h.
#pragma once

#include <vector>

#include "platform/MacTypes.h"

// Sets the JFIF density to `dpi` dots per inch in both directions (1 to
// 65,535). A file without a JFIF header gets one (version 1.02, 18 bytes)
// right after its start-of-image marker. 0 after writing, also 0 without
// writing when the header says so already; -1 the file cannot be read; -108
// out of memory; -3 the marker structure is broken (or the file does not
// begin with a start-of-image marker); -2 the file cannot be rewritten;
// -50 a density outside 1 to 65,535.
SInt32 PrvSetJPEGFileDPI(const char* path, SInt32 dpi);

// Copies the source to the destination (which may be the source) without
// the segments the flags name:
//   exif      APP1 "Exif"                 comments  COM
//   iptc      APP13                       icc       APP2
//   xmp       APP1 with the XMP namespace adobe     APP14
//   jfif      APP0 "JFIF"
//   others    any other APP0 and APP1, APP3 to APP12 and APP15; the data is
//             then also passed through the lossless transform without a
//             rotation (the stripped data stays when that fails)
//   trailing  the bytes after the last end-of-image marker (when it lies at
//             offset 513 or later)
//   trimIptc  a kept APP13 keeps only the first of each of the IPTC fields
//             of record 2 that captions and keywords use
// Only segments before the first frame, table or scan marker are looked at.
// 0 after writing; -1 source not readable; -108 out of memory; -3 a marker
// position does not hold 0xFF (or a segment runs past the end of the data);
// -4 a segment length below 2; -2 the destination cannot be written.
SInt32 PrvStripJPEGMetadata(const char* source, const char* destination, bool exif, bool iptc, bool icc,
                            bool comments, bool trailing, bool trimIptc, bool xmp, bool adobe, bool jfif,
                            bool others);

namespace pv::bridges::detail {

struct JpegStripFlags {
    bool exif{}, iptc{}, icc{}, comments{}, trailing{}, trimIptc{}, xmp{}, adobe{}, jfif{}, others{};
};

// The edits on bytes in memory, as the file routines make them. SetDpi sets
// `changed` when the bytes were changed (and the file is to be written).
SInt32 JpegSetDpiInMemory(std::vector<UInt8>& data, SInt32 dpi, bool& changed);
SInt32 JpegStripInMemory(std::vector<UInt8>& data, const JpegStripFlags& flags);

}  // namespace pv::bridges::detail
