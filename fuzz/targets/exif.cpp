// Fuzz target for the EXIF code: the input is a TIFF-structured EXIF block.
// It is parsed from its header on, the record is written back into a new
// block in the arrangement and byte order the input's size picks, and that
// block is parsed again. The input also goes through the CIFF heap reader
// with a directory position taken from its last bytes.
#include <cstdlib>

#include "metadata/Exif.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

}  // namespace

int PvFuzzExif(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7fffffff) return 0;
    const SInt32 length = SInt32(size);
    ExifInfo* info = nullptr;
    ExifParseIFD(data, length, 0, 0, 0, info);
    if (info) {
        Check(info->tagCount >= 0 && info->tagCount <= kExifMaxTags);
        info->byteOrder = SInt32(size & 1);
        const SInt32 ifdsFirst = SInt32((size >> 1) & 1);
        UInt32 thumbLength = 0;
        UInt8* thumb = nullptr;
        UInt16 type = 0;
        ExifFindTag(info, kExifIfd1, 513, thumbLength, thumb, type);
        SInt32 built = -1;
        UInt8* block = ExifBuildBlock(info, built, thumb, SInt32(thumbLength), 160, 120, SInt32((size >> 2) & 1),
                                      SInt32((size >> 3) & 1), ifdsFirst);
        Check(built >= 0 && built <= 64000);
        Check((block != nullptr) == (built > 0));
        if (block) {
            ExifInfo* back = nullptr;
            ExifParseIFD(block + 6, built - 6, 0, 0, 0, back);
            if (back) Check(back->tagCount <= kExifMaxTags);
            ExifDisposeInfo(back);
            std::free(block);
        }
        ExifDisposeInfo(info);
    }
    if (size >= 16) {
        const SInt32 position = SInt32(data[size - 2] << 8 | data[size - 1]);
        ExifInfo* ciff = nullptr;
        CiffParseHeap(data, length, 0, data[0] == 'I', position, SInt32(data[size - 3]), ciff);
        if (ciff) Check(ciff->tagCount <= kExifMaxTags);
        ExifDisposeInfo(ciff);
    }
    return 0;
}
