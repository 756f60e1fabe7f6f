// Metafile to PDF conversion.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Converts the Windows metafile `quelle` (placeable, or named .wmf) into a
// one-page PDF `ziel` of its drawing's size in points (sides at most 8096),
// lines, shapes and text as vectors. noErr when the PDF was written; any
// other status leaves `ziel` untouched (not a metafile, nothing drawable,
// an enhanced metafile, or the read or write failed). No alert.
OSErr Convertwmftopdf(const FSSpec& quelle, const FSSpec& ziel);
