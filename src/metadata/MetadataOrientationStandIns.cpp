#include "metadata/MetadataOrientationStandIns.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const ExifInfo* exif, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, exif, number, {}, false});
}
}  // namespace

bool ExifHasDoubleOrientation(ExifInfo* exif) {
    Record("ExifHasDoubleOrientation", exif);
    return false;
}

void ExifRemoveDoubleOrientation(ExifInfo* exif) { Record("ExifRemoveDoubleOrientation", exif); }

void ExifTagsToText(ExifInfo* exif) { Record("ExifTagsToText", exif); }

bool ExifNextTagIndex(SInt32&, UInt16 tag, SInt32&, ExifInfo* exif) {
    Record("ExifNextTagIndex", exif, tag);
    return false;
}

void ExifDeleteTagAt(SInt32 index, ExifInfo* exif) { Record("ExifDeleteTagAt", exif, index); }
