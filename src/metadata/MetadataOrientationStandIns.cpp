/*
 * Notes each formatter call with its EXIF record and leaves the record itself untouched.
 */
#include "metadata/Exif.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const ExifInfo* exif, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, exif, number, {}, false});
}
}  // namespace

void ExifTagsToText(ExifInfo* exif) { Record("ExifTagsToText", exif); }
