// The browser's metadata transfer commands (MetadataTransfer.cpp): the JPEG
// comment and the IPTC caption copied into each other; the file name, the
// EXIF data and the Finder comment copied into IPTC fields; EXIF and IPTC
// mirrored into the XMP packet. Each reads the file's metadata, changes the
// IPTC record and the XMP object, rebuilds the packet from the record (a
// merge: an empty IPTC field leaves its XMP property alone) and writes both
// back by the file's format. Files of other kinds, and files without the
// source information, stay as they are without a message; a write error is
// reported with the file's name.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

void Jpegkommentarzuiptc(const FSSpec& datei);   // command 8
void Iptczujpegkommentar(const FSSpec& datei);   // command 9
// Commands 23 (mode 0: object name), 25 (mode 1: caption) and 60 (mode 2:
// the name appended to the caption on a new line).
void Dateinamezuiptc(const FSSpec& datei, SInt16 modus);
void Exifdatumzuiptc(const FSSpec& datei);       // command 36
void Exifzuiptc(const FSSpec& datei);            // command 50
void Exifzuxmp(const FSSpec& datei);             // command 53
void Iptczuxmp(const FSSpec& datei);             // command 54
void Finderkommentarzuiptc(const FSSpec& datei);     // command 56
void Finderkommentarzukeywords(const FSSpec& datei); // command 57

// The keywords of a text split at the separator (blanks before an item
// dropped, empty items skipped), at most 2000.
inline constexpr std::size_t kSchlagwortmax = 2000;
std::vector<std::string> Schlagwortetrennen(const std::string& text, char trenner);
