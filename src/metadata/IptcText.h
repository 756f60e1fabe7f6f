// The IPTC text export: one line per image file appended to an open text
// file, in one of three kinds (the preference "batch iptc com extract
// kind"):
//   0  the IPTC columns switched on in "ipct export array", tab-separated,
//      in double quotes when "iptc export format" is set;
//   1  the file name and its comment;
//   2  the 37 columns of a picture archive, with a header line at the start
//      of the file.
// Every line ends with a carriage return; texts are written as the record
// stores them (UTF-8), without escaping.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// Appends the line of `datei` to the open file `ausgabe` at its mark. The
// record, comment and EXIF information may be nil. The result is the error
// of writing the final carriage return.
OSErr Iptcinfosichern(const FSSpec& datei, Handle iptc, Handle kommentar, ExifInfo* exif, SInt16 ausgabe,
                      SInt32 art);

// The column writers: each ends with a tab and returns the error of
// writing it. A text column is quoted when `anfuehrung` is set, the other
// two when "iptc export format" is.
OSErr Iptctextspalte(Ptr text, SInt16 ausgabe, bool anfuehrung);
OSErr Iptclistenspalte(SInt32 anzahl, Handle liste, SInt16 ausgabe);
OSErr Iptcstrspalte(SInt16 ausgabe, const std::string& text);

// Writes the picture-archive columns 1 to 37 (and the header line first
// when the output is empty); the caller ends the line.
void Iptcarchivzeile(const FSSpec& datei, Handle iptc, SInt16 ausgabe);

// Line n (from 1) of a text: lines end at CR, LF, CR LF or LF CR; a text of
// fewer lines gives its last line, nil an empty one. At most 255 bytes, cut
// before a character that would be split.
std::string Textzeileholen(Ptr text, SInt32 n);
