/*
 * Copies the path of an FSSpec into the caller's fixed buffer.
 */
#include "bridges/PosixPath.h"

#include <cstring>
#include <string>

OSErr FSSpecToPOSIXPath(const FSSpec& spec, char* buffer) {
    if (!buffer) return paramErr;
    buffer[0] = '\0';
    std::string path;
    const OSErr err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;
    if (path.empty()) return fnfErr;
    // The >= keeps one byte for the closing zero: 2047 bytes fit.
    if (path.size() >= kPosixPathBufferSize) return pathTooLongErr;
    std::memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = '\0';
    return noErr;
}
