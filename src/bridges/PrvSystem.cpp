#include "bridges/PrvSystem.h"

bool PrvIsMacOS105OrLater() { return true; }

OSErr PrvSetTIFFExportSettings(PrvGraphicsExporter* exporter) {
    if (!exporter) return paramErr;
    exporter->format = FourCC("TIFF");
    exporter->littleEndian = true;
    exporter->compression = 0;
    return noErr;
}
