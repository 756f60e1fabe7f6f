// The temporary folder and temporary files.
//
// Temporary files go to the scratch folder the user chose in the
// preferences, else to the application's "Temp Items" support folder, else
// to the system's private temporary folder. A folder is only used when it
// is private to the user: a real folder owned by the user that nobody else
// can write into (the "Temp Items" folder is made mode 0700 on use), so
// that nobody else can plant or read files under the predictable names
// below. Whoever creates a temporary file creates it exclusively
// (FSpCreate, Dateianlegenundoeffnen), so an existing name is never
// written through.
//
// Several Pixvane processes may work in these folders at once (command-line
// conversions beside the window): the names below carry the process id, so
// that no process makes another's name. At start-up Cleartempitems empties
// the "Temp Items" support folder, unless another process is using it
// (each process holds a shared lock on the folder from its first use of it
// on); files in a scratch folder or in the system's
// temporary folder are never removed.
#pragma once

#include "foundation/Aliases.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// The folder for temporary files (0 on success).
OSErr Gettemporaryfolder(SInt16& volume, SInt32& dirID);
// Increments G_tempcounter and makes an FSSpec named
// "pv_<process id>_<counter>_tmp." + name in the temporary folder (cut to
// 63 bytes, keeping the name's extension); an existing file of that name
// (left by an earlier process of the same id) is deleted. The folder's error,
// else that of making the FSSpec: fnfErr for a new name (the ordinary
// case), 0 when an old file was found and deleted. Callers accept both.
OSErr Gettemporaryspec(FSSpec& spec, const Str255& name);
// The same form of name, without folder, check or deletion.
void Pvgettempfilename(Str255& name, const Str255& base);
// In a process forked to convert beside its parent: the counter and tick
// names above continue in a range of their own (`nummer` from 1 counts the
// process among its siblings, up to a million names each), so that no two
// of them, nor the parent, make the same name.
void Temporarenamenabtrennen(SInt32 nummer);
// An FSSpec in the temporary folder named "<process id>-<ticks>.<name>"
// (cut to 63 bytes), the tick count taken anew and never the same twice in
// a run. The folder's error, else 0.
OSErr Prvgettempspec(FSSpec& spec, const Str255& name);
// An FSSpec in the temporary folder named "<base> <n>.<extension>" with
// the smallest n from 1 for which no file exists. The folder's error, else 0.
OSErr Gettemporaryspecwithname(FSSpec& spec, const Str255& base, const Str255& extension);
// Deletes up to 100 files of the "Temp Items" support folder (not folders,
// alias files or names beginning with "."), writing for each
// "[PV] Deleting temporary cache file <name> with result <status>"; while
// another Pixvane process uses the folder nothing is deleted and
// "[PV] Temporary files are kept: another Pixvane process is using them"
// is written.
void Cleartempitems();

namespace pv::temp {

// Files deleted per start.
constexpr int kMaxClearedItems = 100;

// The scratch-folder alias: by default the preference store's
// G_folderptr->Scratchaliasfolder (nil while no scratch folder is chosen).
// Tests put another source in; nullptr restores the default.
using ScratchFolderSource = AliasHandle (*)();
void SetScratchFolderSource(ScratchFolderSource source);
AliasHandle ScratchFolderAlias();

// The "Temp Items" support folder, made private (mode 0700) and checked to
// be a real folder owned by the user at the expected place. afpAccessDenied
// when it is not private and cannot be made so.
OSErr PrivateTempItemsFolder(SInt16& volume, SInt32& dirID);

// The tick count: sixtieths of a second since the system started.
UInt32 TickCount();

}  // namespace pv::temp
