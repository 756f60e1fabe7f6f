// File names and paths: taking names apart, building the C paths handed to
// outside tools, inserting into length-prefixed strings, and the two
// most-recently-used lists (recent files, recent browser folders) kept with
// aliases in the folder and alias record.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Splits at the last '.' when everything after it is letters or digits: the
// extension (without the dot) is returned and the name is cut before the dot;
// otherwise the extension is empty and the name unchanged.
void Nameextensionsplitten(Str255& name, Str255& extension);

// An FSSpec's name as the item's name on the disk (UTF-8): the whole name a
// stand-in name stands for, else the Mac Roman name converted (its bytes as
// they are when it has no disk form).
std::string Ganzername(const Str63& macname);
// The name without its extension (at the last '.' when ASCII letters and
// digits follow), cut to its first `zeichen` characters (UTF-8 characters,
// not bytes).
std::string Namensstamm(const std::string& utf8, std::size_t zeichen);
// A name (UTF-8) as an HFS Unicode name: at most 255 units, a character of
// two units not cut in half.
HFSUniStr255 Unicodenameaus(const std::string& utf8);

// The name (UTF-8) a user means by `neuroman`, typed into an edit field
// (Mac Roman) that was given the name `altutf8`: the field shows each
// character Mac Roman lacks as '?'; where the typed text keeps the shown
// name's beginning and end, those parts come from the old name, so such
// characters survive an edit of the rest.
std::string Getippternamen(const std::string& altutf8, const std::string& neuroman);

// A C path buffer: `capacity` bytes, of which `length` are used, kept
// zero-terminated. Moves the contents right and puts the text in front; false
// (nothing changed but the terminator) when the result would not fit.
bool Stringinpathvorhaengen(const Str255& text, char* buffer, SInt32 capacity, SInt32& length);
// Prepends the folder's path to the C path: "Volumes/", the volume name, "/",
// each folder name followed by "/", then what the buffer held. No leading
// "/". fnfErr-style status of the catalog, or bdNamErr when it does not fit.
OSErr Getfullpath(SInt16 volume, SInt32 dirID, char* buffer, SInt32 capacity, SInt32& length);
// Copies the first min(length, 255) bytes of a C text.
void Myctop(const char* text, SInt32 length, Str255& s);
// The folder's own name and its parent's directory id.
OSErr Getdirname(SInt32 dirID, SInt16 volume, Str255& name, SInt32& parentID);
// Inserts text into target at position (1-based): nothing for a position
// outside 1..255 or beyond length + 1; the result is cut at 255 characters.
void Pvinsertstr255(const Str255& text, Str255& target, SInt16 position);
// Reads the n characters at position as a decimal number and advances position by n.
SInt32 Zahlausarrayholen(const UInt8* bytes, SInt32 size, SInt32& position, SInt32 n);

// Puts the file (folder) at the top of the recent-files (recent browser
// folders) list when "display remember recent files" is on; an entry of the
// same name is replaced; the 65th entry falls off.
void Specrechinzufuegen(const FSSpec& file);
void Browserspecrechinzufuegen(const FSSpec& folder);
