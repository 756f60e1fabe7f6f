/*
 * Reads a file's Finder comment and hands it back as UTF-8 in the caller's fixed buffer, cut short
 * if need be.
 */
#include "bridges/PrvSpotlight.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files/AppleDouble.h"
#include "platform/text/TextEncoding.h"
#include "foundation/StandInCallLog.h"

// No terminating zero is written, so callers must go by length, which stays 0 on failure; a
// shortened comment still returns noErr.
OSStatus PrvGetSpotlightComment(const char* path, char* buffer, SInt32& length, SInt32 capacity) {
    length = 0;
    pv::standins::RecordCall(pv::standins::Call{"PrvGetSpotlightComment", nullptr, nullptr, capacity,
                                                path ? path : "", false});
    if (!path || !buffer || capacity <= 0) return paramErr;
    std::string kommentar;
    const OSErr status = pv::files::ReadFinderComment(path, kommentar);
    if (status != noErr) return status;
    const std::string utf8 = pv::text::MacRomanToUtf8(kommentar);
    // With capacity 4, "abcé" (5 bytes) starts at n = 4, inside the é, and drops to 3.
    std::size_t n = std::min<std::size_t>(utf8.size(), std::size_t(capacity));
    // Never end inside a character: back up over continuation bytes.
    if (n < utf8.size())
        while (n > 0 && (UInt8(utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, utf8.data(), n);
    length = SInt32(n);
    return noErr;
}
