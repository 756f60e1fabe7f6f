// The file operations of a running slide show on the file of the current
// slide: to the Trash, out of the show's list, an alias in the alias
// folder, renaming, and copying, moving or aliasing into one of the thirty
// folder slots. Also the routine that writes an alias file, which the
// browser windows use too.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Dateinamenrec;

// The alert context of the slide show (foundation/Alerts.h).
inline constexpr SInt32 kSlideshowalertkontext = 2;

// Alert messages of list 400.
inline constexpr SInt16 kSlotohneordnermeldung = 245;   // the slot has no folder
inline constexpr SInt16 kSlotnichtgefundenmeldung = 246;  // the slot's folder cannot be found
inline constexpr SInt16 kSchonimordnermeldung = 247;     // the file already lies in that folder

// The file to the Trash and its entry out of the list; true on success. When
// the Trash does not take the file, the user is asked before it is deleted
// at once (the default keeps it).
bool Slideloeschen(Dateinamenrec* eintrag);
// Takes an entry whose file is gone or unusable out of the show's list and
// frees it (the entry must not be used afterwards).
void Slideausliste(Dateinamenrec* eintrag);
// An alias of the file in the alias folder (slot 30); an existing file of
// the alias's name is never replaced.
void Slidealiasanlegen(Dateinamenrec* eintrag);
// Writes an alias file of `ziel` at `aliasdatei` (nothing when that exists).
void Doaliaserzeugen(FSSpec ziel, FSSpec aliasdatei);
// The rename dialog (405); true only when the file was renamed.
bool Slideumbenennen(Dateinamenrec* eintrag);
// Copies, moves or aliases the file into folder slot 0-29; true on success.
// A move deletes the original only after the copy is complete.
bool Slideinordner(Dateinamenrec* eintrag, SInt32 slot, bool option);

// The entry at a 0-based index of the show's list (nil outside it) and the
// index of an entry (-1 when it is not in the list).
Dateinamenrec* Slideeintrag(SInt32 index);
SInt32 Slideposition(const Dateinamenrec* eintrag);
