// Setting the Finder comment of a file. This system keeps Finder comments in
// the file's AppleDouble sidecar (the comment entry, Mac Roman), so the
// comment is written there directly; reading goes through
// PrvGetSpotlightComment.
#pragma once

#include "platform/MacTypes.h"

// Sets the comment of the item at the POSIX path (UTF-8) to the `length`
// bytes of UTF-8 text at `comment`; characters that Mac Roman lacks become
// '?', and an empty comment removes it. Returns 0, paramErr for a nil path,
// a nil text with a length or a negative length, or the file system's
// status (fnfErr when the item does not exist, ioErr for a damaged sidecar,
// which is left as it is).
OSStatus PrvSetFinderComment(const char* path, const char* comment, SInt32 length);
