// Adding text to an image's comment (Bildrec::Kommentarhdl): line ends are
// normalised to carriage returns and zero bytes dropped on the way.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Adds `laenge` bytes of `text` to the comment, creating the handle when
// nil. At the end (vorne false): a carriage return first when `trennen` and
// a comment exists. In front (vorne true): the text goes before the old
// comment, followed by a carriage return when `trennen` and a comment
// exists. A length of 0 or less, or no memory, changes nothing.
void Kommentarergaenzen(const void* text, SInt32 laenge, bool trennen, Handle& kommentar, bool vorne);
void Kommentarcrergaenzen(const void* text, SInt32 laenge, Handle& kommentar);
void Kommentarohnecrergaenzen(const void* text, SInt32 laenge, Handle& kommentar);
void Str255alskommentarergaenzen(const Str255& text, Handle& kommentar);
// Key lines of a comment: "<key>: <value>", one per line (carriage
// returns), found at a line start and compared byte for byte. DESCRIPTION
// is special: its value may run over several lines and always stays last.
//
// Sets the key's line: an existing line of the key is replaced in place;
// a new key goes before the description, or at the end (after a carriage
// return when a comment exists). Setting DESCRIPTION drops the old
// description and everything after it and appends the new one. An empty
// value sets nothing.
void Keywordsetzen(Handle& kommentar, const std::string& schluessel, const std::string& wert);
void Keywordsetzen(Bildrec* bild, const std::string& schluessel, const std::string& wert);
// The same with the decimal text of a number.
void Keywordsetzenlong(Bildrec* bild, const std::string& schluessel, SInt32 zahl);
// The key's value (after the colon and any blanks, up to the line end; for
// DESCRIPTION to the end of the comment), at most 255 bytes; empty without
// the key.
std::string Keywordholen(Handle kommentar, const std::string& schluessel);
std::string Keywordholen(Bildrec* bild, const std::string& schluessel);
// The byte position of the key's line; -1 without a comment, without the
// key, or when the key and ":" are the comment's last bytes.
SInt32 Keywordsuchen(Bildrec* bild, const std::string& schluessel);
// The first position of a text in the comment (or in any text handle); -1
// when absent or when the text is empty.
SInt32 Stringincommentsuchen(Bildrec* bild, const std::string& muster);
SInt32 Stringincommenthdlsuchen(Handle text, const std::string& muster);
// Appends the whole data fork of a text file to the comment (created when
// nil), then removes every line feed from the whole comment. The open error
// when the file cannot be opened; the comment is then unchanged.
OSErr Dateialskommentarergaenzen(FSSpec datei, Handle& kommentar);
