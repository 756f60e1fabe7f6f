// Questions about the running system.
#pragma once

// The application's code takes the newer of two paths on systems from 10.5
// on; the platform under it always offers the newer services.
bool PrvIsMacOS105OrLater();

#include "platform/MacTypes.h"

// The settings of a graphics exporter: the file format it writes, its byte
// order and its compression (0: none).
struct PrvGraphicsExporter {
    OSType format = 0;
    bool littleEndian = false;
    OSType compression = 0;
};

// Sets the exporter to write TIFF in little-endian byte order without
// compression. 0, or paramErr for a nil exporter.
OSErr PrvSetTIFFExportSettings(PrvGraphicsExporter* exporter);
