// PICT files as PDF pages (PrvPictPdf.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The PICT file (with or without its 512-byte header) as a one-page PDF
// `ziel`, the picture drawn at its own resolution on white. noErr; paramErr
// when the file holds no picture or one larger than 8,096 pixels a side;
// ioErr, memFullErr or the PDF writer's status otherwise (the target is then
// left as it was).
OSErr PrvPictFileToPDF(const FSSpec& quelle, const FSSpec& ziel);
