// Renaming the entries of a batch file list by the rename settings (batch
// function 35): mode 0 computes an entry's new name and finds its side
// files (THM, XMP), mode 1 renames the file and then its side files.
#pragma once

#include "batch/RenamePattern.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Mfdateirec;

// The most "_n" names tried when the wanted name exists.
inline constexpr SInt32 kUmbenennenversuche = 9999;

// mode 0: computes (true when the entry's FSSpec could be
// made); mode 1: renames (true on success, when nothing had to be renamed
// or when the file is gone; false after an alert); another mode only makes
// the FSSpec. `spec` receives the entry's (renamed) file.
bool Dokumentumbenennen(Mfdateirec** eintrag, SInt32& jahr, SInt32& monat, SInt32& tag, SInt32& stunde,
                        SInt32& minute, SInt32& sekunde, SInt32& letzterordner, SInt32& zaehler, FSSpec& spec,
                        SInt16 modus, Str255& letztebasis);
bool Dokumentumbenennen(Mfdateirec* eintrag, Renamelauf& lauf, FSSpec& spec, SInt16 modus);

// The batch's second chance for an entry whose first rename met an existing
// name: the file moves from its "_n" name to the name it wanted, without
// replacing; its side files follow when it moved. True when it moved.
bool Umbenennennachholen(Mfdateirec& eintrag);
