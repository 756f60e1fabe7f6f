// Undo levels and the temporary save (unit Undoutil).
//
// Every operation that changes an image first calls Bildretten, which writes
// the image's current state into a new undo level: a descriptor (Undoebene,
// records/UndoLevel.h) inside the image record plus one file in the
// temporary folder holding the pixels. The levels of an image form a linear
// history: slots below Undoindex are undo steps, slots from Undoindex up to
// Undoanzahl are redo steps; a new change discards the redo steps. At most
// kUndomaxanzahl levels are kept (slots 0..39); slot 40 always stays free.
//
// Level files are the running program's own scratch data (host byte order,
// read back only by the process that wrote them). Each is created
// exclusively under a fresh name that carries the writing process's id, so
// that an existing file is never written through and a later start can tell
// the files of a program that has ended (Undodateienaufraeumen) from those
// of one still running.
//
// The unit also keeps one raw copy of a pixel buffer (Tempsavenow,
// Temprestorenow, Tempdeletenow) for long in-place operations that must put
// the pixels back when the user stops them.
//
// Everything here runs on the main thread.
#pragma once

#include "records/UndoContents.h"  // the content flags of a level
#include "records/UndoLevel.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// String list of the undo texts, and the texts this unit itself uses.
inline constexpr SInt16 kUndotextliste = 170;
inline constexpr SInt16 kUndotextundozustand = 65;  // the state Aktbildundo saves for Redo
inline constexpr SInt16 kUndotextalphaneu = 67;     // alpha channel added or filled from a path
// The text of the mirror commands' levels (menu and scripting). Such a level
// holds pixels only; its undo mirrors the slices back as well (see ApplyPixels).
inline constexpr SInt16 kUndotextspiegeln = 18;

// Alert shown (once per run) when the temporary volume runs short of space.
inline constexpr SInt16 kUndoplatzalert = 2006;
// Free space the purge tries to keep on the temporary volume.
inline constexpr SInt32 kUndomindestplatz = 1073741824;

// Set once the low-space warning was shown (or is not wanted) in this run.
extern bool G_undowarnung;

// Saves the image's current state as a new undo level: undoText selects the
// level's text from string list 170, inhalt says what the level holds (the
// flags above), warn allows the low-space purge and warning. Nothing is saved
// while the setting "undo mode" is 0. A level that cannot be written
// completely is not added (its file is removed); the counters are then as
// before, apart from the redo steps this call discarded.
void Bildretten(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn);

// Puts the state of level `ebene` back into the image. The whole level is
// read before anything of the image changes: a missing or damaged level file,
// or a buffer that cannot be made, is reported (with an empty file name) and
// leaves the image as it was. noErr on success.
OSErr Aktbildrestaurieren(Bildrec* bild, SInt32 ebene);
// One step back; at the newest state the current state is saved first, so
// that Redo can return to it.
void Aktbildundo(Bildrec* bild);
// One step forward; never saves.
void Aktbildredo(Bildrec* bild);
// Drop every level of the image (files and selection copies included) and
// set both counters to 0. The two do the same.
void Aktbildundoaus(Bildrec* bild);
void Undofreecomplete(Bildrec* bild);
// The low-space purge: in passes over all open images, every image with undo
// steps loses its oldest level, until a pass drops nothing or the volume has
// kUndomindestplatz bytes free again.
void Undoplatzschaffen(SInt16 volume);

// Writes the raw pixel bytes of the buffer (height x row bytes) to a fresh
// temporary save file and returns its FSSpec in `spec`. -1 when the
// file cannot be created (reported), else the status of writing and closing
// (0 success). The buffer's lock state is as before.
SInt16 Tempsavenow(FSSpec& spec, GWorldPtr gw);
// Reads the bytes saved by Tempsavenow back into the same buffer: the error
// of opening the file, else that of reading (a short file is eofErr), else
// that of closing it.
SInt16 Temprestorenow(const FSSpec& spec, GWorldPtr gw);
// Deletes the temporary save file; the delete status.
SInt16 Tempdeletenow(const FSSpec& spec);

// Resets the tool colours: above 8 bits foreground black and background
// white; indexed images background index 0 with the first palette entry and
// foreground index 2^depth - 1 with the last one.
void Defaultfarbensetzen(Bildrec* bild);

// Start-up clean-up: removes undo level files and temporary save files left
// in the temporary folders by programs that are no longer running (a crash
// leaves them behind). Files of a running program are kept.
void Undodateienaufraeumen();

void Undoutil_init();

namespace pv::undo {

// Test hook: the free-space check of the temporary volume (true: at least
// kUndomindestplatz bytes free). nullptr restores the default (the real free
// space of the disk the temporary folder is on).
using FreeSpaceCheck = bool (*)(SInt16 volume);
void SetFreeSpaceCheckForTesting(FreeSpaceCheck check);

// Whether `name` has the form of an undo level file or a temporary save file
// of this program; the id of the process that made it goes to `pid`.
bool ParseScratchFileName(const Str63& name, SInt32& pid);

}  // namespace pv::undo
