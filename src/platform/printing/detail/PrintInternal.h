// The session record shared by the files of the printing service.
#pragma once

#include <cstdio>
#include <string>

#include <cairo.h>

#include "platform/printing/PrintService.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"

namespace pv::print {

struct Session {
    PrinterInfo printer;
    OSStatus error = noErr;
    // The job under way.
    bool inDocument = false;
    PrintSettings settings;
    cairo_surface_t* surface = nullptr;
    std::FILE* out = nullptr;
    std::string outPath;   // the file cairo writes
    bool toQueue = false;  // outPath is a temporary file handed to CUPS
    // For a file destination: the file asked for. The output is written to a
    // temporary file beside it (outPath) that takes its name only when the
    // document ends with pages written, so that a job stopped before (a
    // question cancelled, a failure) leaves no empty or partial file.
    std::string finalPath;
    bool postscript = false;
    OSStatus writeStatus = noErr;  // the first failure of writing the output
    SInt32 pageNumber = 0;         // pages begun in this document
    SInt32 pagesWritten = 0;
    // The page under way.
    bool inPage = false;
    PageFormat pageFormat;
    GWorldPtr pagePort = nullptr;
    PicHandle recording = nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
};

}  // namespace pv::print
