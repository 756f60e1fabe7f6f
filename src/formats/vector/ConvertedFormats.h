// Formats converted by outside programs: FIG (fig2dev to EPS), XCF
// (ImageMagick's convert to TIFF), SVG (Inkfold to PDF), DjVu (ddjvu to
// TIFF), PRN (its PostScript part) and, the other way, Photo CD (a TIFF
// through convert). The readers are declared in VectorReaders.h.
//
// Every program gets an argument vector (paths are always whole arguments
// and absolute, so no name is taken for an option or a command), writes
// into a uniquely named file of the private temporary folder, and is judged
// by its exit status and the file it leaves. fig2dev is looked for in the
// folder "string 55" and convert in the folder "string 61" (/usr/bin/ while
// they are empty); convert runs only when that folder exists, and is given
// its coder explicitly (xcf:, tiff:, pcd:).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// The Photo CD writer (save code 66). True only when the file was written
// and is not empty; a failed write leaves no file.
bool Pcdeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

namespace pv::eps {

// The programs as they are started ("string 55" + fig2dev, "string 61" +
// convert); empty when the folder is not an absolute path of an existing
// folder.
std::string Fig2devprogramm();
std::string Convertprogramm();
// The argument vectors (program first).
std::vector<std::string> Fig2devargumente(const std::string& quelle, const std::string& ziel, SInt32 vergroesserung);
std::vector<std::string> Convertargumente(const std::string& quelle, const std::string& ziel);

}  // namespace pv::eps
