/*
 * Allocates an EXIF record as one zeroed block, and frees it together with the tag data and
 * orphans it owns.
 */
#include "records/ExifInfo.h"

#include <cstdlib>

void ExifAllocInfo(ExifInfo*& info) {
    if (info) return;
    info = static_cast<ExifInfo*>(std::calloc(1, sizeof(ExifInfo)));
}

void ExifDisposeInfo(ExifInfo*& info) {
    if (!info) return;
    // The second bound keeps a tagCount above kExifMaxTags from reading past the table.
    for (SInt32 i = 0; i < info->tagCount && i < kExifMaxTags; ++i) std::free(info->tags[i].data);
    for (SInt32 i = 0; i < info->orphanCount; ++i) std::free(info->orphans[i]);
    std::free(info->orphans);
    std::free(info);
    info = nullptr;
}
