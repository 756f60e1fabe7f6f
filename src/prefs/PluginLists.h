// Plug-in discovery and the plug-in lists.
//
// Filter and acquire plug-ins live in the "Plug-ins" support folders of the
// machine and of the user, as plain files or as plug-in folders (packages),
// in any arrangement of subfolders. A plug-in describes itself by its
// property list, the first 'PiPL' resource of its resource fork (kept in the
// AppleDouble sidecar of the file; for a plug-in folder, that of its shared
// object "plugin.so", else the resource file "Contents/Resources/<name>.rsrc").
//
// Only plug-ins that can run on this machine are listed: native shared
// objects of the machine's own architecture (a file, or a plug-in folder's
// "plugin.so"). Plug-ins built for another system (their property list may
// name PowerPC, Mach-O or Intel code) are left out; with "misc verbose
// console" on, a line of the diagnostic log says so. A native object without a
// property list is a filter named after its file.
//
// The lists are ordered by file name (localised comparison); the filter list
// also holds the built-in filters of the filter menus (Core Image flag set).
#pragma once

#include <span>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// One found plug-in or built-in filter; the script and action lists use the
// record too. Entries are handles chained through Naechstes.
struct Filtereintrag {
    UInt32 Menureferenz = 0;              // the reference value of its item in the filter menus
    SInt32 Coreimage = 0;                 // not 0: a built-in filter, else a plug-in
    Filtereintrag** Naechstes = nullptr;  // the next entry; nil at the end
    Str255 Name;                          // the menu text: the property list's name, else the file name
    SInt32 Paketflag = 0;                 // not 0: a plug-in folder (its shared object inside)
    FSSpec Dateispec;                     // the plug-in file or folder
    SInt16 Bildmodi = 14;                 // modes it accepts: 2 grey, 4 indexed colour, 8 RGB colour
    char Coreimagekennung[64] = {};       // a built-in filter's identifier (Coreimage not 0)
    Str255 Kategorie;                     // submenu title; empty: no submenu
    FSRef Paketreferenz;                  // the plug-in folder's reference (Paketflag set)
    UInt8 PowerPCcode = 0;                // the property list names PowerPC code
    UInt8 MachOcode = 0;                  // ... Mach-O code
    UInt8 Intelcode = 0;                  // ... Intel code
    UInt8 Nativ = 0;                      // a shared object this machine can load
    OSType Dateityp = 0;                  // scripts and action files: the file's type
    OSType Art = 0;                       // '8BFM' filter, '8BAM' acquire; first the file type
    HFSUniStr255 Langname{};              // scripts and action files: the name as found in the folder
                                          // (Name may hold the FSSpec's stand-in for a long one)
};

inline constexpr OSType kPluginFilterKind = 0x3842464D;   // '8BFM'
inline constexpr OSType kPluginAcquireKind = 0x3842414D;  // '8BAM'

// The filter list (plug-ins and built-in filters) and the acquire list with
// their counts; nil and 0 when empty.
extern Filtereintrag** G_anffilterhdl;
extern SInt32 G_filteranz;
extern Filtereintrag** G_anfscannenhdl;
extern SInt32 G_scannenanz;

// Walks one folder of a Plug-ins folder (the Plug-ins folder itself with
// depth 0; folders are walked down to depth 10). Text files go to the matrix
// reader (Matrixdateilesen), other files and plug-in folders to
// Pluginpruefen. An item that cannot be resolved (a broken alias) is skipped.
void Pluginordnerlesen(SInt16 vRefNum, SInt32 dirID, SInt32 depth);
// Examines one candidate and files it into its list, or drops it.
void Pluginpruefen(const FSSpec& spec, SInt32 packageFlag, const FSRef& bundleRef, OSType fileType);
// Inserts the entry after every entry whose name does not sort after its
// own, and adds one to count.
void Plugineinfuegen(Filtereintrag** entry, Filtereintrag**& listHead, SInt32& count);
// Reads the first 'PiPL' resource of the current resource file into the
// entry: kind, name, category and the three code flags. Without a name the
// entry takes its file's name.
void Piplauswerten(Filtereintrag** entry);
// Empties the acquire, filter and matrix lists (at quit).
void Extensionsfreigeben();
// Empties one list of entries.
void Filterlistefreigeben(Filtereintrag**& listHead);

namespace pv::plugins {

// The property list's effect on the entry (see Piplauswerten), from the
// resource's bytes. Name and category are cleared first; the kind changes
// only when the list names one.
void ReadPipl(std::span<const UInt8> pipl, Filtereintrag& entry);
// Whether the file at path is a shared object of this machine's
// architecture.
bool NativeObject(const std::string& path);
// The line written for a plug-in that cannot run here.
std::string ArchitectureLine(const Str255& fileName);

}  // namespace pv::plugins
