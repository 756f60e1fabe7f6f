// The last resort of opening: files no reader of the application takes are
// handed to the system's importers (the importer bridge over Debian's image
// libraries, bridges/PrvImageIO.h). The reader itself, Mitquicktimeauspacken,
// is declared with the core readers (formats/core/LaterCoreReaders.h); here
// are the previews through the importers and the question for the movie
// library's version.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Draws a preview of the file into the current port, fitted proportionally
// into `ziel` and centred there. False (nothing drawn) for ".OIB" files,
// when "browser use quicktime for preview" is off, or when no importer
// reads the file.
Boolean Displaypreviewmitquicktime(const FSSpec& datei, const Rect& ziel);

// True when the movie library's version is 6.0 or later; there is no movie
// library here, so never.
Boolean Quicktime6da();
