// The everyday file layer (module Io): creating, opening, reading, writing
// and closing data forks with the errors reported to the user, storing a
// handle with its length, the Finder flags the application cares about, the
// locked attribute, adding a resource, telling the file browser that a
// folder changed, and moving an item to the Trash.
//
// Saving safely. A file made by Dateianlegenundoeffnen is written under a
// temporary name beside its target (a hidden ".pv-save-<process id>-<host>-..."
// file in the same folder) and only takes the target's place when it is closed with
// Dateischliessen: the old file (if any) stays untouched until then. When a
// write through Blockschreiben or Handleschreiben failed, when the user
// cancelled (G_abbrechen is set at closing) or when the caller abandons the
// file (pv::io::AbandonFile), closing removes the temporary file and the old
// file is kept as it was. Such files must be closed with Dateischliessen (or
// AbandonFile), not with FSClose, which would leave the temporary file
// behind without replacing the target. Until then the target name still
// names the old file (or nothing).
//
// Reports go through Systemalrtausfuehren with the caller's alert context.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Finder flags used here.
constexpr UInt16 kIoCustomIconFlag = 0x0400;
constexpr UInt16 kIoHasBeenInitedFlag = 0x0100;
constexpr UInt16 kIoHiddenExtensionFlag = 0x0010;
constexpr UInt16 kIoStationeryFlag = 0x0800;

// Largest handle Handlelesen accepts.
constexpr SInt32 kIoMaxStoredHandleSize = 10240;

// Creates the file anew with the creator (the application's own signature
// 'PXVN' is replaced as "save creator kind" says: 2 the code of "save
// creator", 3 '????') and the type, with an empty resource fork when asked,
// and opens its data fork for reading and writing into refNum (see "Saving
// safely" above). Failures are shown with the file's name. With "misc
// verbose console" on, writes "[PV] Creation of file: <name> result: <status>".
bool Dateianlegenundoeffnen(FSSpec spec, OSType creator, OSType fileType, SInt16& refNum, bool withResourceFork,
                            SInt32 context);
// Opens the data fork read-only; a failure is shown with the file's name.
bool Dateioeffnen(FSSpec spec, SInt16& refNum, SInt32 context);
// Writes (reads) count bytes at the current position; a failure (also a
// short read or write) is shown with an empty file name.
bool Blockschreiben(SInt16 refNum, SInt32 count, const void* buffer, SInt32 context);
bool Blocklesen(SInt16 refNum, SInt32 count, void* buffer, SInt32 context);
// The position counted from the start of the file.
OSErr Dateipositionsetzen(SInt16 refNum, SInt32 position);
SInt32 Dateipositionholen(SInt16 refNum);
// Closes the file; a file made by Dateianlegenundoeffnen now replaces its
// target (or is dropped, see above). The status of closing, or of the
// replacement; after a dropped save the status of the failed write (or
// userCanceledErr).
OSErr Dateischliessen(SInt16 refNum);

// Stored handle: the length as a signed 32-bit little-endian integer, then
// the contents. Handleschreiben of nil writes the length 0.
bool Handleschreiben(SInt16 refNum, Handle handle, SInt32 context);
// Reads a stored handle. A failed length read, or a length outside
// 0..10240, gives false with the variable untouched. Otherwise the old
// handle is disposed, a new one made (nil and false when that fails) and
// filled; a failed read leaves the new handle in the variable and gives false.
bool Handlelesen(SInt16 refNum, Handle& handle);

// Finder flags. The setters return the file system's status (0 also when
// nothing had to change); the tests answer false when the Finder
// information cannot be read.
OSErr Customiconflagssetzen(FSSpec spec, bool clearInitialised);    // always clears "has been inited"
OSErr Customiconflagsloeschen(FSSpec spec, bool clearInitialised);  // clears it only when asked
bool Customiconflaggesetzt(FSSpec spec);
OSErr Hidesuffixflagsetzen(FSSpec spec);
OSErr Hidesuffixflagloeschen(FSSpec spec);
bool Hidesuffixflaggesetzt(FSSpec spec);
OSErr Istformularblocksetzen(FSSpec spec);
bool Istformularblock(FSSpec spec);
// True when the catalog information can be read and the locked bit is set.
bool Lockedflaggesetzt(FSSpec spec);

// Adds a copy of the handle as a resource of the current resource file
// (nothing for nil); the caller keeps its own handle.
void Myaddresource(Handle handle, ResType type, SInt16 id, const Str255& name);
// Tells the file browser that the item's folder changed.
void Ordneranfassen(FSSpec spec);

// Moves the item to the Trash (freedesktop layout; a name already there gets
// the numbered name "<first 28 characters> <n>", n from 2 to 21). When the
// Trash cannot be had or the move fails, the item is left where it is (it is
// never deleted instead) and the lines
//   [PV] Find trash folder for deletion of file/folder "<name>" failed with error <n>
//   [PV] Moving of file/folder "<name>" failed with error <n>
// (whichever applies) and "[PV] The item was not deleted" go to standard
// output; the status is returned. 0 when the item is in the Trash.
OSErr ItemInDenPapierkorb(FSSpec spec);

void Io_init();

namespace pv::io {

// Closes a file made by Dateianlegenundoeffnen without letting it replace
// its target (the old file stays); for any other file the same as FSClose.
OSErr AbandonFile(SInt16 refNum);

// Removes the files that saves of programs no longer running left in a
// folder (a save that was killed before it closed its file): only a file
// (and its sidecar) whose name says it was made on this machine by a process
// that has ended, owned by this user. Files of live programs, of this
// program, of other machines and users, and everything else stay.
void RemoveStaleSaveFiles(SInt32 dirID);
// The same, once per folder and process: for runs that save many files into
// one folder.
void RemoveStaleSaveFilesOnce(SInt32 dirID);

// A free name of this program's own in the folder of `beside` (its volume
// and parent), for a file that is written first and renamed to its real name
// afterwards: hidden, ".pv-save-<process id>-<host>-<48 random bits>[.extension]"
// (<host>: the eight hexadecimal digits of SaveFileHostTag),
// so that it is never the name of a file of the user's, and a killed run's
// leftover is recognised by RemoveStaleSaveFiles. The file is not made here:
// the writer creates it (exclusively, as every save does).
OSErr FreeSaveName(const FSSpec& beside, std::string_view extension, FSSpec& free);
// A fresh name of that form (not looked up): for callers that create the
// file themselves, exclusively, and try again when the name is taken.
std::string SaveFileName(std::string_view extension);
// The digits that name this machine in save files.
std::string SaveFileHostTag();
// Whether a name is one FreeSaveName (or a save) of this process gave.
bool IsOwnSaveName(std::string_view name);
// Removes the regular file named by `made`, and its sidecar (also when the
// file is gone), when its name is one this process gave (never a file of
// another name).
void RemoveSaveName(const FSSpec& made);

// Whether an item of the target's name may be replaced by a save: noErr
// when there is none; dupFNErr for a folder, fLckdErr for a locked file and,
// with `readOnlyToo`, wrPermErr for a file its owner made read-only.
OSErr CheckReplaceable(const FSSpec& spec, bool readOnlyToo);

// True when the file exists and its owner has made it read-only (or this
// process may not write it): such a file is never replaced.
bool ReadOnlyFile(const FSSpec& spec);
// The message that says so: "The file “#” is read-only and was not replaced."
inline constexpr SInt16 kReadOnlyMessage = 1900;
// Whether refNum is a file made by Dateianlegenundoeffnen that is not
// closed yet, and the POSIX path it is being written under.
bool PendingSavePath(SInt16 refNum, std::string& temporaryPath);

// The name a writer stores inside its file (a window name, a database name,
// an image title): the name of the file the user saves to. The save routine
// hands it over with a guard while the writer writes under another name (a
// hidden temporary name, a sibling, a copy in the temporary folder);
// without a guard it is the written file's own name.
class ScopedWriterName {
public:
    explicit ScopedWriterName(const Str255& name);
    ~ScopedWriterName();
    ScopedWriterName(const ScopedWriterName&) = delete;
    ScopedWriterName& operator=(const ScopedWriterName&) = delete;

private:
    Str255 name_;
    const ScopedWriterName* outer_;
    friend Str255 WriterTargetName(const FSSpec& written);
};
Str255 WriterTargetName(const FSSpec& written);

}  // namespace pv::io
