// Finder comments of files (kept in the file's sidecar on this system) and
// the POSIX path of a file's parent folder. The two comment routines are
// also exported under C names for the scripting layer.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Reads the comment as UTF-8 into `puffer` (at most `kapazitaet` bytes with
// the terminating NUL) and its length into `laenge` (0 when there is none
// or it cannot be read). Always 0.
SInt32 DTCommentHolen(SInt16 volume, SInt32 ordner, const Str255& name, char* puffer, SInt32& laenge,
                      SInt32 kapazitaet);
// Sets the comment to `laenge` bytes of `kommentar` (UTF-8) when `laenge` is
// greater than 0; otherwise changes nothing. Always 0.
SInt32 DTCommentSichern(SInt16 volume, SInt32 ordner, const Str255& name, const char* kommentar, SInt32 laenge);
// The POSIX path of the folder holding the file, or nil on any error; the
// caller releases it.
CFStringRef Getparentascf(const FSSpec& datei);

// The two comment routines under C names for the C service layer and the
// scripting layer: `name` is a length-prefixed string, `laenge` a pointer.
extern "C" {
SInt32 PvDTCommentHolen(SInt16 volume, SInt32 ordner, const unsigned char* name, char* puffer, SInt32* laenge,
                        SInt32 kapazitaet);
SInt32 PvDTCommentSichern(SInt16 volume, SInt32 ordner, const unsigned char* name, const char* kommentar,
                          SInt32 laenge);
}
