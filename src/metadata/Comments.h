// Adding text to an image's comment (Bildrec::Kommentarhdl): line ends are
// normalised to carriage returns and zero bytes dropped on the way.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Adds `laenge` bytes of `text` to the comment, creating the handle when
// nil. At the end (vorne false): a carriage return first when `trennen` and
// a comment exists. In front (vorne true): the text goes before the old
// comment, followed by a carriage return when `trennen` and a comment
// exists. A length of 0 or less, or no memory, changes nothing.
void Kommentarergaenzen(const void* text, SInt32 laenge, bool trennen, Handle& kommentar, bool vorne);
void Kommentarcrergaenzen(const void* text, SInt32 laenge, Handle& kommentar);
void Kommentarohnecrergaenzen(const void* text, SInt32 laenge, Handle& kommentar);
void Str255alskommentarergaenzen(const Str255& text, Handle& kommentar);
// Sets the comment line "<schluessel>: <wert>": the first line that begins
// with the key and ":" is replaced, otherwise the line is added at the end
// (after a carriage return when a comment exists). An empty value sets
// nothing.
void Keywordsetzen(Handle& kommentar, const std::string& schluessel, const std::string& wert);
// The value of the first comment line "<schluessel>: <wert>" (what follows
// the colon and one blank up to the line's end); empty without such a line.
std::string Keywordholen(Handle kommentar, const std::string& schluessel);
// Appends the whole data fork of a text file to the comment (created when
// nil), then removes every line feed from the whole comment. The open error
// when the file cannot be opened; the comment is then unchanged.
OSErr Dateialskommentarergaenzen(FSSpec datei, Handle& kommentar);
