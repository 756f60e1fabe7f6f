// The application's support folders and the companion folders.
//
// The application keeps its add-ons and working files in numbered subfolders
// of a folder of its own, one for the user and one for the whole machine:
//
//   user domain (1)   $XDG_DATA_HOME/pixvane/<subfolder>  (~/.local/share/pixvane),
//                     the application-support folder the Folder Manager gives
//   local domain (0)  <first folder of $XDG_DATA_DIRS>/pixvane/<subfolder>
//                     (/usr/local/share/pixvane when the variable is not set);
//                     usually not writable, so creating there fails quietly
//
// The four companion folders ("Contextual Menu Items", "Automator",
// "ColorPickers", "Services") live in the user's application-support folder
// too, which stands for the user's "Library" folder here.
//
// Every request creates the levels that are missing. Nothing here shows an
// alert or writes a log line: failures are reported through the results.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Domain codes.
constexpr SInt32 kSupportLocalDomain = 0;
constexpr SInt32 kSupportUserDomain = 1;

// Subfolder numbers of the name table (Supportordnername).
enum : SInt16 {
    kSupportAppFolder = 1,             // "Pixvane"
    kSupportApplicationSupport = 2,    // "Application Support"
    kSupportLibrary = 3,               // "Library"
    kSupportPlugins = 4,               // "Plug-ins"
    kSupportScripts = 5,               // "Scripts"
    kSupportRename = 6,                // "Rename"
    kSupportHelpers = 7,               // "Helpers"
    kSupportActions = 8,               // "Actions"
    kSupportProfiles = 9,              // "Profiles"
    kSupportContextualMenuItems = 10,  // "Contextual Menu Items"
    kSupportDocumentation = 11,        // "Documentation"
    kSupportAutomator = 12,            // "Automator"
    kSupportHTML = 13,                 // "HTML"
    kSupportEnvironment = 14,          // "Environment"
    kSupportEdgesAndFrames = 15,       // "Edges and Frames"
    kSupportColorPickers = 16,         // "ColorPickers"
    kSupportTempItems = 17,            // "Temp Items"
    kSupportIPTC = 18,                 // "IPTC"
    kSupportServices = 19,             // "Services"
};

// The name of a table entry; "undefined SU string" for any other index (a
// request with such an index names no folder and creates nothing).
void Supportordnername(SInt16 index, Str255& name);

// Finds (creating what is missing) support subfolder `subfolder` of the
// domain. On true, spec names the subfolder: with wantDir false as its own
// FSSpec (volume, parent id, name); with wantDir true its parID holds
// the subfolder's own directory id (so that volume and parID address its
// contents) and the name stays. On false spec holds whatever level was
// reached and must not be used; another domain code gives false and leaves
// spec untouched. A file in the place of a level makes the request fail.
bool Supportordnerda(SInt32 domain, FSSpec& spec, SInt16 subfolder, bool wantDir);

// The user's "Profiles" support folder (created when missing): its volume
// and own directory id. False leaves both untouched.
bool Getprofilesfolder(SInt16& volume, SInt32& dirID);

// The companion folders: status 0 with the folder's own FSSpec and
// its directory id, or -1 when it is absent and cannot be created.
OSErr Getcontextualmenuitemsfolder(FSSpec& spec, SInt32& dirID);
OSErr Getautomatorfolder(FSSpec& spec, SInt32& dirID);
OSErr Getcolorpickersfolder(FSSpec& spec, SInt32& dirID);
OSErr Getservicesfolder(FSSpec& spec, SInt32& dirID);

// The user's and the machine's "Documentation" support folders.
bool Getuserdocumentationfolder(FSSpec& spec);
bool Getglobaldocumentationfolder(FSSpec& spec);
// Makes sure both "Actions" folders exist (at start, with the defaults).
void Actionsinitialisieren();
// The volume, parent id and name of the folder with that directory id, as
// an FSSpec; the catalogue's error leaves spec untouched.
OSErr Ordnerspecholen(SInt16 vRefNum, SInt32 dirID, FSSpec& spec);
// True when spec names an existing folder; dirID always gets the lookup's
// directory id (0 when the lookup failed).
bool Ordnervorhanden(const FSSpec& spec, SInt32& dirID);

namespace pv::support {

// The folder that holds the local domain's application folder.
std::string LocalDomainParentPath();
// One item of a folder as a walk of the support folders meets it: its own
// name and Finder information, and (an alias resolved, starting at chain
// depth aliasDepth) the FSSpec of what it stands for and whether
// that is a folder. status not 0: the item or its alias cannot be resolved.
struct FolderItem {
    Str63 name;
    FInfo info;
    FSSpec spec;
    bool folder = false;
    OSErr status = noErr;
};
// Item `index` (from 1) of the folder; false past its last item.
bool ReadFolderItem(SInt16 vRefNum, SInt32 dirID, SInt16 index, SInt32 aliasDepth, FolderItem& item);
// The modification date of the folder that a support-folder request gave
// (its own id in the folder-id field); 0 when it cannot be read.
UInt32 FolderStamp(const FSSpec& folder);

}  // namespace pv::support
