// The browser's EXIF commands (ExifCommands.cpp): camera texts and
// orientation written by the outside metadata tool, the tags kept by the
// EXIF clean-up, the tab-separated EXIF export file, and their dialogs.
#pragma once

#include <cstdio>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;
struct ExifInfo;

// ---- Parameter steps (true on OK; the choices go into the settings)

// Dialog 4001: the four camera texts, preset from the first selected file's
// EXIF Make, Model, Software and DateTime where they have text.
bool Kameradatendialog(Browserrec* browser);
// Dialog 4003: "browser new orientation value", 1 to 8.
bool Orientierungsdialog();
// Dialog 4026: "exif delete exclude list". Item 2 goes on, item 1 cancels.
bool Exifbereinigendialog();

// ---- Per-file routines

// Command 32: the non-empty camera texts into EXIF Make, Model, Software and
// the three dates; then the creation date from the new EXIF date.
void Exifkameradatensetzen(const FSSpec& datei);
// Command 46: one line of the file's formatted EXIF values appended to the
// export file (with the header line of names first while `hattext` is
// clear). Files without EXIF write nothing.
void Exifexportieren(const FSSpec& datei, std::FILE* exportdatei, bool& hattext);
// Command 47: every EXIF tag not in the stored list removed. Only JPEG files
// are rewritten (others are left as they are, paramErr); noErr when the
// file was rewritten or has no EXIF, else the writer's status, which is
// reported with the file's name.
OSErr Exifbereinigen(const FSSpec& datei);

// Rewrites the JPEG file with the EXIF record as its EXIF segment (its IFD1
// thumbnail carried along when `miniatur`) and, when given, the XMP packet,
// keeping the file's dates. No EXIF block: only the packet is written.
// noErr, or the writer's status.
OSErr Exifinjpegschreiben(const FSSpec& datei, ExifInfo* exif, bool miniatur, Handle xmp);

// The export file of command 46 in the folder at `ordner`, opened for
// appending; `hattext` tells whether it holds text already. Nil when it
// cannot be opened or made.
std::FILE* Exifexportdateioeffnen(const std::string& ordner, bool& hattext);
inline constexpr const char* kExifexportname = "exif export.txt";

// The tag numbers of an exclude-list text: each run of hexadecimal digits
// is one number; at most `hoechstens` are taken, later ones are dropped.
// Returns the count.
inline constexpr SInt32 kExifausschlussmax = 64;
SInt32 Exifausschlussliste(const std::string& text, SInt32* tags, SInt32 hoechstens);
