// Stand-in for writing an image's IPTC record into a file's resource fork.
// The metadata issue replaces it with the routine of the same name; until
// then it records the call in the shared stand-in log
// (windows/WindowStandIns.h) and writes nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Writes the IPTC record ('ANPA' 10000, 'TEXT' 128, 'STR#' 128) into the
// file's resource fork, keeping the file's dates. The stand-in returns 0
// without touching the file.
OSErr Iptcaddanparesource(const FSSpec& datei, Handle iptc, bool interaktiv, bool zusatz, SInt32 modus);
