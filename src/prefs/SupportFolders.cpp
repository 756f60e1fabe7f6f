// Support folders and companion folders over the Folder Manager and the
// catalog calls.
#include "prefs/SupportFolders.h"

#include <cstdlib>

#include "bridges/PrvFiles.h"
#include "foundation/Aliases.h"
#include "platform/files/Folders.h"

namespace {

// The names of the table, indexed by subfolder number.
constexpr const char* kSupportNames[] = {
    nullptr,
    "Pixvane",
    "Application Support",
    "Library",
    "Plug-ins",
    "Scripts",
    "Rename",
    "Helpers",
    "Actions",
    "Profiles",
    "Contextual Menu Items",
    "Documentation",
    "Automator",
    "HTML",
    "Environment",
    "Edges and Frames",
    "ColorPickers",
    "Temp Items",
    "IPTC",
    "Services",
};
// Counts the empty slot 0 too: 20 slots, so valid numbers run from 1 to 19.
constexpr SInt16 kSupportNameCount = static_cast<SInt16>(sizeof kSupportNames / sizeof kSupportNames[0]);
constexpr const char* kUndefinedName = "undefined SU string";
// The machine-wide application folder has the name the per-user one has.
constexpr const char* kLocalAppFolderName = "pixvane";

// Looks the folder up: true when it exists and is a folder; dirID receives
// the lookup's directory id (0 when the lookup failed).
bool FolderPresent(const FSSpec& spec, SInt32& dirID) {
    dirID = 0;
    CInfoPBRec pb;
    // The parameter block takes a writable name buffer, while spec is const; hence the copy.
    Str63 name(spec.name);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    // Index 0 selects the lookup by name inside the folder given in ioDirID.
    pb.hFileInfo.ioFDirIndex = 0;
    if (PBGetCatInfoUncountedSync(&pb) != noErr) return false;
    // The call replaces the parent id in ioDirID with the id of the item found. This is also
    // handed out when the item is a file, so callers must test the result before using dirID as a
    // folder.
    dirID = pb.hFileInfo.ioDirID;
    return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
}

// Ensures the folder `name` inside folder parentID: looked up, created when
// absent, looked up again. spec names the level; dirID is its own id.
bool EnsureLevel(SInt16 volume, SInt32 parentID, const Str255& name, FSSpec& spec, SInt32& dirID) {
    spec.vRefNum = volume;
    spec.parID = parentID;
    spec.name = name;
    if (FolderPresent(spec, dirID)) return true;
    SInt32 created = 0;
    // The status of the creation is ignored because the second lookup decides: it succeeds if the
    // folder exists by then, whoever made it, and fails if creation was refused or a file has the
    // name.
    FSpDirCreate(&spec, 0, &created);
    return FolderPresent(spec, dirID);
}

// The domain's application folder: its volume and directory id.
bool DomainFolder(SInt32 domain, SInt16& volume, SInt32& dirID) {
    // For the user domain FindFolder supplies the application folder itself. For the machine only
    // the last level is created here; its parent path must already resolve to a directory id.
    if (domain == kSupportUserDomain)
        return FindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &volume, &dirID) == noErr;
    SInt32 parentID = 0;
    if (pv::files::PathToDirID(pv::support::LocalDomainParentPath(), parentID) != noErr) return false;
    FSSpec level;
    volume = kPVVolumeRefNum;
    return EnsureLevel(volume, parentID, Str255(kLocalAppFolderName), level, dirID);
}

// Places the folder directly below the user's application-support folder, so index 19 gives
// "Services" there. Unlike Supportordnerda it follows no alias, and spec keeps the parent id while
// the folder's own id goes to dirID. If FindFolder fails, spec is untouched and dirID is 0.
OSErr CompanionFolder(SInt16 index, FSSpec& spec, SInt32& dirID) {
    dirID = 0;
    SInt16 volume = 0;
    SInt32 library = 0;
    if (FindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &volume, &library) != noErr) return -1;
    Str255 name;
    Supportordnername(index, name);
    spec.vRefNum = volume;
    spec.parID = library;
    spec.name = name;
    if (FolderPresent(spec, dirID)) return noErr;
    SInt32 created = 0;
    FSpDirCreate(&spec, 0, &created);
    return FolderPresent(spec, dirID) ? noErr : OSErr(-1);
}

}  // namespace

void Supportordnername(SInt16 index, Str255& name) {
    // The range test also keeps the null pointer in slot 0 from reaching assign.
    name.assign(index >= 1 && index < kSupportNameCount ? kSupportNames[index] : kUndefinedName);
}

bool Supportordnerda(SInt32 domain, FSSpec& spec, SInt16 subfolder, bool wantDir) {
    if (domain != kSupportLocalDomain && domain != kSupportUserDomain) return false;
    // Checked before any folder is touched; otherwise a wrong number would create a folder called
    // "undefined SU string".
    if (subfolder < 1 || subfolder >= kSupportNameCount) return false;
    SInt16 volume = 0;
    SInt32 appFolder = 0;
    if (!DomainFolder(domain, volume, appFolder)) return false;
    Str255 name;
    Supportordnername(subfolder, name);
    SInt32 dirID = 0;
    if (!EnsureLevel(volume, appFolder, name, spec, dirID)) return false;
    // An alias or link standing at that place is followed; its answer does
    // not change the result.
    const FSSpec source = spec;
    // The call reads source and writes spec, which is why the two are separate records.
    SInt32 isFolder = 0;
    PrvResolveAliasFile(source, spec, isFolder, 0);
    if (!wantDir) return true;
    // The id from EnsureLevel is not reused, since resolving may have pointed spec at another
    // folder; the id is looked up again for the final place.
    SInt32 ownID = 0;
    const OSErr err = Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, ownID);
    // Turns the parent id into the folder's own: parent 500 with "Profiles" whose id is 731
    // becomes 731 with "Profiles". From here on spec no longer works as an ordinary FSSpec of the
    // folder.
    spec.parID = ownID;
    return err == noErr;
}

bool Getuserdocumentationfolder(FSSpec& spec) {
    return Supportordnerda(kSupportUserDomain, spec, kSupportDocumentation, true);
}

bool Getglobaldocumentationfolder(FSSpec& spec) {
    return Supportordnerda(kSupportLocalDomain, spec, kSupportDocumentation, true);
}

// Both results are dropped on purpose of the flow: a machine-wide folder that cannot be created
// does not keep the user's from being made.
void Actionsinitialisieren() {
    FSSpec spec;
    Supportordnerda(kSupportLocalDomain, spec, kSupportActions, true);
    Supportordnerda(kSupportUserDomain, spec, kSupportActions, true);
}

OSErr Ordnerspecholen(SInt16 vRefNum, SInt32 dirID, FSSpec& spec) {
    CInfoPBRec pb;
    Str63 name;
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = dirID;
    // Index -1 asks about the directory whose id is in ioDrDirID; the name buffer is then output
    // only.
    pb.dirInfo.ioFDirIndex = -1;
    const OSErr err = PBGetCatInfoUncountedSync(&pb);
    if (err != noErr) return err;
    spec.vRefNum = vRefNum;
    spec.parID = pb.dirInfo.ioDrParID;
    spec.name = name;
    return noErr;
}

bool Ordnervorhanden(const FSSpec& spec, SInt32& dirID) { return FolderPresent(spec, dirID); }

bool Getprofilesfolder(SInt16& volume, SInt32& dirID) {
    FSSpec spec;
    // wantDir must be true here, because parID is passed on below as the folder's own id.
    if (!Supportordnerda(kSupportUserDomain, spec, kSupportProfiles, true)) return false;
    volume = spec.vRefNum;
    dirID = spec.parID;
    return true;
}

OSErr Getcontextualmenuitemsfolder(FSSpec& spec, SInt32& dirID) {
    return CompanionFolder(kSupportContextualMenuItems, spec, dirID);
}
OSErr Getautomatorfolder(FSSpec& spec, SInt32& dirID) { return CompanionFolder(kSupportAutomator, spec, dirID); }
OSErr Getcolorpickersfolder(FSSpec& spec, SInt32& dirID) { return CompanionFolder(kSupportColorPickers, spec, dirID); }
OSErr Getservicesfolder(FSSpec& spec, SInt32& dirID) { return CompanionFolder(kSupportServices, spec, dirID); }

namespace pv::support {

bool ReadFolderItem(SInt16 vRefNum, SInt32 dirID, SInt16 index, SInt32 aliasDepth, FolderItem& item) {
    item = FolderItem{};
    CInfoPBRec pb{};
    // The catalogue writes the name straight into the result, so item has to be reset before this
    // and not after.
    pb.hFileInfo.ioNamePtr = item.name;
    pb.hFileInfo.ioVRefNum = vRefNum;
    pb.hFileInfo.ioDirID = dirID;
    pb.hFileInfo.ioFDirIndex = index;
    // Indexes below 1 are refused because 0 and negative values select other kinds of lookup and
    // would not mean an item of the folder.
    if (index < 1 || PBGetCatInfoUncountedSync(&pb) != noErr) return false;
    item.info = pb.hFileInfo.ioFlFndrInfo;
    item.folder = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
    // A failure from here on goes into status while the result stays true, so a walk can skip one
    // broken item and continue.
    item.status = FSMakeFSSpec(vRefNum, dirID, item.name, &item.spec);
    // For an alias, spec and folder come to describe the target, while name and info stay those of
    // the alias itself.
    if (item.status == noErr && !item.folder && (item.info.fdFlags & kIsAlias)) {
        const FSSpec source = item.spec;
        SInt32 isFolder = 0;
        item.status = PrvResolveAliasFile(source, item.spec, isFolder, aliasDepth);
        item.folder = isFolder != 0;
    }
    return true;
}

UInt32 FolderStamp(const FSSpec& folder) {
    CInfoPBRec pb{};
    Str63 name;
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = folder.vRefNum;
    pb.dirInfo.ioDrDirID = folder.parID;
    // Looks up the directory by id, so parID must be the folder's own id, as Supportordnerda gives
    // it with wantDir true.
    pb.dirInfo.ioFDirIndex = -1;
    return PBGetCatInfoUncountedSync(&pb) == noErr ? pb.dirInfo.ioDrMdDat : 0;
}

std::string LocalDomainParentPath() {
    // The first absolute folder of the list, as the XDG base directory
    // rules order them.
    if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs) {
        std::string list(dirs);
        std::size_t start = 0;
        // Relative and empty entries are passed over: "share::/opt/data/:/usr/share" gives
        // "/opt/data". Trailing slashes are removed, but a lone "/" stays.
        while (start <= list.size()) {
            const std::size_t end = list.find(':', start);
            const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!entry.empty() && entry[0] == '/') {
                std::string trimmed = entry;
                while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
                return trimmed;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Also reached when the variable is set but lists no absolute path.
    return "/usr/local/share";
}

}  // namespace pv::support
