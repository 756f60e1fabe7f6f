// Captions from the folder's description file: DESCRIPT.ION (one line per
// file, its name and a description in Windows Latin-1) read from the folder
// a browser window shows, each description written as the IPTC caption of
// the JPEG or TIFF file it names (Captions.cpp).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Reads the description file of the shown folder and sets the caption of
// every file it names that is in that folder. No progress, no redraw;
// write errors are shown per file.
void Insertdescriptionintocaption(Browserrec* browser);

// Sets the IPTC caption (at most 255 bytes, cut at a character) of a JPEG
// or TIFF file, rebuilds its XMP and writes both back, keeping the file's
// dates. Other files are passed over (noErr); a failed write is shown with
// the file's name and returned.
OSErr Iptcbeschreibungsetzen(const FSSpec& datei, const std::string& text);

namespace pv::captions {

// One line of a description file: the name as written (its bytes), the
// description in UTF-8 and the name in UTF-8. A file that is UTF-8 (with
// characters beyond ASCII, or its byte-order mark) is read as UTF-8, any
// other as Windows Latin-1.
struct Beschreibung {
    std::string name;
    std::string text;
    std::string utf8name;
};

// The lines of a description file, in file order. Lines end in runs of CR
// and LF; only the first 255 bytes of a line count. A quoted name runs to
// the next quote and the text begins two characters after it; otherwise the
// name ends at the first space. Lines without a name or text are dropped,
// and so are names that are no single item of the folder (empty, ".",
// "..", or holding "/" or a zero byte).
std::vector<Beschreibung> Beschreibungenlesen(std::span<const UInt8> daten);

}  // namespace pv::captions
