// Rows of a large JPEG picture decoded as the writer takes them: the batch's
// convert step asks for it around its open of one file, when nothing between
// the open and a writer that reads its rows in order needs the whole picture.
// The JPEG reader then makes the picture's record and pixel buffer as always
// but decodes only its first row; the buffer's other rows come as the writer
// asks for them (bridges/PrvGWorld.h, PendingRows), and the rows it has
// written give their memory back. The bytes of every row are those of the
// decode at the open.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::jpeg {

// The decoded size (row bytes times rows) from which on a picture's rows may
// be left to the writer: 32 MiB (8 megapixels in colour); the environment
// variable PIXVANE_STREAMING_MIN_BYTES (a number of bytes) sets another.
SInt64 RowStreamThreshold();

// While it lives, the JPEG reader's next open of `file` on this thread may
// leave the rows of its picture to come (the file's own baseline stream of
// one or three components, decoded at full size from the file itself, no
// turn by its EXIF orientation, at least RowStreamThreshold() bytes).
class ScopedRowStreamRequest {
public:
    explicit ScopedRowStreamRequest(const FSSpec& file);
    ~ScopedRowStreamRequest();
    ScopedRowStreamRequest(const ScopedRowStreamRequest&) = delete;
    ScopedRowStreamRequest& operator=(const ScopedRowStreamRequest&) = delete;
};

}  // namespace pv::jpeg
