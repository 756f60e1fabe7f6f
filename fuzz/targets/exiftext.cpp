// Fuzz target for the EXIF display lines: the input is a TIFF-structured EXIF
// block. It is parsed from its header on and the record's tags are formatted
// into display lines (in both byte orders, so inline values are read both
// ways), and every line is read back through the line getters.
#include <cstdlib>
#include <cstring>

#include "metadata/Exif.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

}  // namespace

int PvFuzzExifText(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7fffffff) return 0;
    ExifInfo* info = nullptr;
    ExifParseIFD(data, SInt32(size), 0, 0, 0, info);
    if (!info) return 0;
    for (SInt32 order : {info->byteOrder, info->byteOrder ? 0 : 1}) {
        info->byteOrder = order;
        ExifTagsToText(info);
        const SInt32 n = ExifTextLineCount(info);
        Check(n >= 0 && n <= kExifMaxTextLines);
        for (SInt32 i = 0; i < n; ++i) {
            const ExifTextLine& line = info->textLines[i];
            Check(std::memchr(line.name, 0, sizeof line.name) != nullptr);
            Check(std::memchr(line.value, 0, sizeof line.value) != nullptr);
            Str255 name, value;
            ExifGetTextLine(info, i, name, value);
            Str255 text;
            ExifGetTextForTag(info, line.tag, text);
        }
    }
    ExifDisposeInfo(info);
    return 0;
}
