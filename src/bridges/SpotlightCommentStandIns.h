// Stand-in for the bridge to the metadata store's Finder comment of a file.
// This system keeps Finder comments in the file's AppleDouble sidecar, so the
// stand-in reads them from there; the bridge's own issue replaces it with the
// routine of the same name.
#pragma once

#include "platform/MacTypes.h"

// Reads the Finder comment of the item at the POSIX path as UTF-8 into the
// buffer, at most `capacity` bytes (cut before a character that would not
// fit); `length` is the number of bytes written, 0 when there is none.
// Returns 0, or the file system's status when the item cannot be read.
OSStatus PrvGetSpotlightComment(const char* path, char* buffer, SInt32& length, SInt32 capacity);
