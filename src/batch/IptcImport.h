// IPTC import from a tab-separated text file (batch function 34): each line
// names an image file of the text file's folder and gives its IPTC fields in
// a fixed column order; the file's IPTC data (and the IPTC properties of its
// XMP) are replaced by the line's record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;

// The whole import for the batch window: the first selected row of the
// source list names the text file. Clears the text of item 31 at the end.
void Iptcaustextdatei(Mfrec* mf);

// Splits a text into keywords at the separator (the low byte of "iptc
// separator"): at most 2,000 keywords of at most 255 bytes each, blanks
// around each removed, empty pieces dropped. Creates the handle (2,000
// pointer slots) and sets the count.
void Keywordssetzen(Handle& liste, SInt32& anzahl, const char* text, SInt32 laenge);

namespace pv::batch {

// One parsed line of an import file: the file name and its columns.
struct Iptcimportzeile {
    std::string name;
    std::vector<std::string> spalten;
};

// Parses the text: lines end with CR, LF or CR LF; fields are separated by
// tabs; a line that ends after its name is skipped. Names are cut to 255
// bytes, fields to 39,999.
std::vector<Iptcimportzeile> Iptcimportlesen(std::string_view text);

// A new IPTC record from a line's columns by the column table (text limits
// unless "iptc ignore length standard" is on). Nil when memory runs out.
Handle Iptcrecausspalten(const std::vector<std::string>& spalten, bool ohnelaengen);

// Imports the text file: returns the number of files rewritten. Not a text
// file: message 97; a named file missing: the system error alert; a file
// that is neither JPEG nor TIFF or a failed rewrite: message 161.
SInt32 Iptcimportausfuehren(const FSSpec& textdatei);

}  // namespace pv::batch
