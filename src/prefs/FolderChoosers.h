// Choosing a folder or an outside application with the standard file dialogs,
// and the dialog item that shows a stored folder alias as a full path.
#pragma once

#include <string>

#include "foundation/Aliases.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

// Item list added below the folder chooser of file lists: its items 1 and 2
// are the radio pair of "list with both forks", 3 and 4 that of "list with KB
// as unit".
inline constexpr SInt16 kDateilistenoptionen = 3200;

// Lets the user choose a folder. The window's title is program string 677,
// ": " and program string `promptIndex` (string 37 when below 1). With
// listOptions 1 the chooser shows the two file-list settings, and a click on
// them stores the setting at once. True with the folder's volume, its own
// directory id and its name when one was chosen; false when the user
// cancelled, and false with alert 65 when a file dialog is already open.
bool Pfadholen(SInt16& volume, SInt32& dirID, Str255& name, SInt16 listOptions, SInt32 promptIndex);
// The same without the file-list settings (`reserved` is not used: nil).
inline bool Pfadholen(SInt16& volume, SInt32& dirID, Str255& name, void* /*reserved*/, SInt16 promptNumber) {
    return Pfadholen(volume, dirID, name, SInt16(0), SInt32(promptNumber));
}

// Lets the user choose a folder and replaces `alias` by a new alias to it.
// The old alias goes only when the new one is about to be made: on cancel or
// failure it stays. True when a new alias was made.
bool Pfadaliasholen(AliasHandle& alias);

// Draws the folder the alias names as one line of its POSIX path into the
// dialog item (erased first), shortened in the middle with "..." when it does
// not fit. Nothing for a nil alias; program string 1057 when the alias cannot
// be resolved.
void Pfaduseritemausgeben(DialogRef dialog, SInt16 item, AliasHandle alias);

// The reply of the application chooser: only sfGood and sfFile are written.
struct StandardFileReply {
    Boolean sfGood = false;
    Boolean sfReplacing = false;
    OSType sfType = 0;
    FSSpec sfFile;
    SInt16 sfScript = 0;
    SInt16 sfFlags = 0;
    Boolean sfIsFolder = false;
    Boolean sfIsVolume = false;
};

// Lets the user choose one file. `type` selects what the chooser offers:
// 'APPL' applications (application bundles, files of type 'APPL' or ending
// in ".app", and on this system executable files and desktop entries),
// 'TEXT' text files, '.fld', '****' and any other value every file. Invisible items show only with "open show invisible
// files". True with sfGood set and sfFile the chosen item; false (the reply
// unchanged) on cancel.
bool Applikationauswaehlen(StandardFileReply& reply, OSType type);

namespace pv::prefs {
// Draws a POSIX path (UTF-8) on one line in the box of the current port,
// shortened in the middle with "..." when it does not fit, never past the box.
void Pfadzeilezeichnen(const std::string& pfad, const Rect& box);
// The application chooser's rule for one listed item, apart from the dialog
// (tests): the item's path, whether it is a folder, whether the dialog offers
// it as a package, its file type and its visibility.
bool Applikationzeigen(const std::string& path, bool folder, bool package, OSType fileType, bool visible);
// The rule of the text-like choosers for one listed item: `kind` 'TEXT' and
// '.fld' offer text files and files ending in ".fld" (any case; 'TEXT' also
// the usual text extensions), '****' files ending in ".bin"; both offer
// visible folders, and nothing invisible.
bool Dateiwahlzeigen(const std::string& path, bool folder, bool visible, OSType fileType, OSType kind);
}  // namespace pv::prefs
