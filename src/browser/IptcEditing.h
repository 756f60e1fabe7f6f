// Editing the IPTC data of browser files with the IPTC dialog, and writing
// it back into each file in the place its kind keeps it.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

// The selected file of the browser, with Previous and Next in the dialog;
// several selected entries, or a folder, go to Iptcaendernmehrere. `art`
// not 0: the outermost call (the separate preview window steps aside).
void Browseriptcaendern(Browserrec* browser, SInt16 art);
// The selected files (and the files inside selected folders) together: the
// fields marked in the dialog go into every file, all other fields keep
// each file's own values.
void Iptcaendernmehrere(Browserrec* browser);
// One file given by its FSSpec (the slide show's edit command).
void Iptcaendernone(const FSSpec& datei);

// Writes the IPTC record and the XMP packet into the file in the place its
// kind asks for (format code as ReadFileMetadata gives it, upper-case
// extension): JPEG, TIFF and PNG inside the file, camera raw files in their
// XMP sidecar, other files in the resource fork. 0, -2 when a sidecar cannot
// be made, else the status of the writer called.
OSErr Iptcmetadatenaktualisieren(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc, Handle paket,
                                 bool leise, bool exifaktualisieren);

namespace pv::iptcedit {
// The write step of the several-files editor after the dialog: the first
// file gets the confirmed record as it is, every further file the record
// merged with its own (unmarked fields from the file). Writer errors are
// reported with the file's name and the next file follows.
void Mehrereschreiben(const std::vector<FSSpec>& dateien, Handle bestaetigt);
// The browser editor's write step for one file with the confirmed record.
void Einzelnschreiben(const FSSpec& datei, Handle iptc);
}  // namespace pv::iptcedit
