// The listing, parameters and previews of image filters beside our own and
// the plug-ins. This system has no system filter library: the filters come
// from the built-in filter registry of the effects (reached through
// pv::services::Tools()), and while none is installed every category is
// empty, a filter has no parameters and a preview draws nothing.
//
// Parameter information crosses to the filter dialog as fixed blocks (see
// PrvFilterParamInfo), cut from the printed text of the filter's attribute
// dictionary. Every text is written within its field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/graphics/CoreGraphics.h"

// One filter of a category: units 0 to 63 its name, units 64 to 127 its
// localized name, each followed by a 0 unit (at most 63 units are kept).
struct PrvFilterNameRec {
    UInt16 units[128];
};
static_assert(sizeof(PrvFilterNameRec) == 256);

// One input parameter: up to kPrvFilterEntries attribute entries, each a
// name (offset 256·j) and a value (offset 128 + 256·j) of at most 128 bytes,
// NUL-terminated when shorter; the input key at offset 10000 (at most 127
// bytes and a NUL); in the first block only, byte 10239 is 23 when the
// filter takes an "inputImage". The caller clears the blocks.
inline constexpr std::size_t kPrvFilterParamInfoSize = 10240;
inline constexpr std::size_t kPrvFilterFieldSize = 128;
inline constexpr std::size_t kPrvFilterKeyOffset = 10000;
inline constexpr std::size_t kPrvFilterImageFlagOffset = 10239;
inline constexpr UInt8 kPrvFilterTakesImage = 23;
inline constexpr int kPrvFilterEntries = 39;  // entries stay below the key
// The part of a description that is read (the working copies' size).
inline constexpr std::size_t kPrvFilterDescriptionSize = 8096;
struct PrvFilterParamInfo {
    UInt8 bytes[kPrvFilterParamInfoSize];
};

// One parameter value to apply: kind 0 a number (the value times 100), 1 a
// vector and 2 a colour in their text forms ("[x y]", "r g b a"), 3 an image.
struct PrvFilterParamValue {
    std::string key;
    SInt32 kind = 0;
    SInt32 number = 0;
    std::string text;
    CGImageRef image = nullptr;
};

// The filters of the category (0 to 11), at most `capacity` records, in the
// registry's order; `count` their number.
void PrvGetCoreImageFilters(SInt32 category, SInt32& count, PrvFilterNameRec* records, SInt32 capacity);

// Fills up to `maximum` blocks for the filter's input keys (see
// pv::bridges::ParseFilterDescription); `count` the blocks filled.
void PVFilterGetInputParameters(const char* filterName, SInt32& count, PrvFilterParamInfo* blocks, bool log,
                                SInt32 maximum);

// Applies the filter with its defaults and the `count` values to the input
// (nil: none) and draws the output into the context at (x, y), width ×
// height. False when nothing was drawn: no such filter, or an image value
// that is missing ("Allocation of second image for core image filter
// failed" on standard error).
bool PVPreviewFilter(const char* filterName, CGImageRef input, CGContextRef context, SInt32 x, SInt32 y, SInt32 width,
                     SInt32 height, SInt32 count, const PrvFilterParamValue* values, bool log);

namespace pv::bridges {

// Cuts the description into the blocks: for each of the first min(maximum,
// keys) keys that occurs in the description (not only at its start), the
// section between the next "{" and "}" after it gives "name = value;"
// entries. "inputImage" makes no block but sets the first block's flag.
// Returns the number of blocks filled. The description is read up to
// kPrvFilterDescriptionSize − 1 characters, as the low byte of each unit.
SInt32 ParseFilterDescription(std::u16string_view description, const std::vector<std::string>& keys,
                              SInt32 maximum, PrvFilterParamInfo* blocks, bool log);

}  // namespace pv::bridges
