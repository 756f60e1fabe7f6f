/*
 * Logs the sidecar request and answers file not found, leaving the caller's handle as it was.
 */
#include "metadata/IptcStorage.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall({routine, nullptr, record, number, {}, false});
}
}  // namespace

OSErr XMPFileOeffnen(const FSSpec& spec, Handle& handle, SInt32 kind) {
    Record("XMPFileOeffnen", &spec, kind);
    (void)handle;
    return fnfErr;
}
