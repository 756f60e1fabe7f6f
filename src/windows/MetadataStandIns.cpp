#include "metadata/XmpBridge.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall({routine, nullptr, record, number, {}, false});
}
}  // namespace

void* XMPInit(const void* data, SInt32 length) {
    Record("XMPInit", data, length);
    return nullptr;
}

void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind) {
    (void)iptc;
    (void)kind;
    Record("XMPToIPTC", xmp, confirmSetting);
}

void XMPToEXIF(void* xmp, ExifInfo*& exif) {
    (void)exif;
    Record("XMPToEXIF", xmp, 0);
}
