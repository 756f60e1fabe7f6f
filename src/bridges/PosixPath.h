// POSIX paths of FSSpecs, for texts shown to the user and for
// outside tools.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The size of the path buffers the callers keep.
inline constexpr UInt32 kPosixPathBufferSize = 2048;

// Writes the POSIX path (UTF-8) of the file or folder as a zero-terminated
// text into the buffer of kPosixPathBufferSize bytes. The item need not
// exist; its folder must. On failure the buffer holds an empty text and the
// status says why (pathTooLongErr when the path does not fit).
OSErr FSSpecToPOSIXPath(const FSSpec& spec, char* buffer);
