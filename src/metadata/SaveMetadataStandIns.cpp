/*
 * Hands each XMP call to the shared recorder and leaves the object pointer as it came, so nil
 * stays nil.
 */
#include "metadata/XmpBridge.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall({routine, nullptr, record, number, {}, false});
}
}  // namespace

void* XMPInitEmpty() {
    Record("XMPInitEmpty", nullptr, 0);
    return nullptr;
}

// The number records whether an object came in: 0 after XMPInitEmpty's nil, otherwise 1.
void XMPFromEXIF(void*& xmp, ExifInfo* exif, SInt32) { Record("XMPFromEXIF", exif, xmp != nullptr); }

void IPTCToXMP(void*& xmp, Handle iptc, Handle&, const Str255& formatname, SInt32, SInt32, SInt32) {
    pv::standins::RecordCall({"IPTCToXMP", nullptr, iptc, xmp != nullptr, formatname.str(), false});
}

