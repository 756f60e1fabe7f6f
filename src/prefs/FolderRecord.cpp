#include "prefs/FolderRecord.h"

#include <algorithm>
#include <string>

#include "bridges/PrvPrefs.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"

namespace {
Folderrec g_startFolders;
}  // namespace

Folderrec* G_folderptr = &g_startFolders;
Recentrec G_recentrec;

bool Systemordneraliasholen(OSType folderType, AliasHandle& alias) {
    // (1) the folder on the system disk, made when missing
    SInt16 volume = 0;
    SInt32 folderID = 0;
    if (FindFolder(kOnSystemDisk, folderType, kCreateFolder, &volume, &folderID) != noErr) return false;
    // (2) the folder's own catalog entry: its name and parent
    Str63 name;
    CInfoPBRec pb;
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = volume;
    pb.dirInfo.ioFDirIndex = -1;
    pb.dirInfo.ioDrDirID = folderID;
    if (PBGetCatInfoSync(&pb) != noErr) return false;
    // (3) its FSSpec and (4) the alias
    FSSpec spec;
    if (FSMakeFSSpec(volume, pb.dirInfo.ioDrParID, name, &spec) != noErr) return false;
    AliasHandle made = nullptr;
    if (Newaliasfuerordner(spec, made) != noErr || !made) return false;
    if (alias) DisposeHandle(alias);
    alias = made;
    return true;
}

namespace pv::prefs {
namespace {

void SetNil(AliasHandle& field) {
    if (field) DisposeHandle(field);
    field = nullptr;
}

// One alias field from the store: nil when the key holds no data.
void ReadAliasField(ConstStr255Param key, AliasHandle& field, CFStringRef appID) {
    const SInt32 size = PrvPrefsGetDataSize(key, appID);
    if (size <= 0) {
        SetNil(field);
        return;
    }
    Handle h = NewHandle(size);
    if (!h) {  // no memory for it: the slot stays empty rather than half-filled
        SetNil(field);
        return;
    }
    HLock(h);
    PrvPrefsGetData(key, size, *h, appID);
    HUnlock(h);
    SetNil(field);
    field = h;
}

void ReadAliasField(const char* key, AliasHandle& field, CFStringRef appID) {
    ReadAliasField(Str255(key), field, appID);
}

// A non-empty slot is stored whole; an empty one removes its key.
void WriteAliasField(ConstStr255Param key, AliasHandle field, CFStringRef appID) {
    if (!field || !*field) {
        PrvPrefsSetData(key, 0, nullptr, appID);
        return;
    }
    const SInt8 state = HGetState(field);
    HLock(field);
    PrvPrefsSetData(key, SInt32(std::min<Size>(GetHandleSize(field), 0x7FFFFFFF)), *field, appID);
    HSetState(field, state);
}

void WriteAliasField(const char* key, AliasHandle field, CFStringRef appID) {
    WriteAliasField(Str255(key), field, appID);
}

// Entries 0 .. count - 1 of a list; slots keep their index.
void ReadAliasList(const char* base, AliasHandle* slots, SInt32 count, CFStringRef appID) {
    for (SInt32 n = 0; n < count; ++n) ReadAliasField(NumberedAliasKey(base, n), slots[n], appID);
}

// Entries 0 .. count - 1 of a list with a count of its own: returns how many
// were found (slots keep their index, so a gap leaves nil in its slot).
SInt32 ReadCountedAliasList(const char* base, AliasHandle* slots, SInt32 limit, CFStringRef appID) {
    SInt32 found = 0;
    for (SInt32 n = 0; n < limit; ++n) {
        ReadAliasField(NumberedAliasKey(base, n), slots[n], appID);
        if (slots[n]) ++found;
    }
    return found;
}

void WriteAliasList(const char* base, AliasHandle* slots, SInt32 count, CFStringRef appID) {
    for (SInt32 n = 0; n < count; ++n) WriteAliasField(NumberedAliasKey(base, n), slots[n], appID);
}

// A reopen count as stored: 0 when remembering is off or it is out of bounds.
SInt32 ReopenCount(const char* key, CFStringRef appID) {
    SInt32 count = 0;
    PrvPrefsGetLong(Str255(key), count, appID);
    if (G_origingParameterPtr->Displayrememberrecentfiles == 0 || count < 0 || count > kReopenMax) count = 0;
    return count;
}

// The number of recent items to read and write: the setting "open recent max
// an", which the preferences keep between 5 and 64. A hand-edited store may
// hold anything, so it is bounded by the room of the lists.
SInt32 RecentLimit() { return std::clamp<SInt32>(G_origingParameterPtr->Openrecentmaxan, 0, kRecentItemsMax); }

// The favourites count as its stored 4 bytes (little-endian).
SInt32 StoredFavouriteCount(CFStringRef appID) {
    UInt8 bytes[4] = {0, 0, 0, 0};
    PrvPrefsGetData(Str255("favorite count"), 4, bytes, appID);
    return SInt32(UInt32(bytes[0]) | (UInt32(bytes[1]) << 8) | (UInt32(bytes[2]) << 16) | (UInt32(bytes[3]) << 24));
}

struct SingleAlias {
    const char* key;
    AliasHandle Folderrec::*field;
};

// The single aliases in the order the loader reads and the saver writes them.
constexpr SingleAlias kSingleAliases[] = {
    {"slideshow alias folder", &Folderrec::Slideshowaliasfolder},
    {"slideshow find folder", &Folderrec::Slideshowfindfolder},
    {"scratch alias folder", &Folderrec::Scratchaliasfolder},
    {"epstopict alias", &Folderrec::Epstopictalias},
    {"ghostscript alias", &Folderrec::Ghostscriptalias},
    {"slideshow logo alias", &Folderrec::Slideshowlogoalias},
    {"background image alias", &Folderrec::Backgroundimagealias},
    {"sRGB alias", &Folderrec::SRGBalias},
    {"CMYK alias", &Folderrec::CMYKalias},
    {"RGB alias", &Folderrec::RGBalias},
    {"uncalibrated alias", &Folderrec::Uncalibratedalias},
    {"icc alias", &Folderrec::Iccalias},
    {"browser open with alias", &Folderrec::Browseropenwithalias},
    {"browser last", &Folderrec::Browserlast},
    {"browser selected", &Folderrec::Browserselected},
    {"slideshow sound", &Folderrec::Slideshowsound},
};

constexpr SingleAlias kLateAliases[] = {
    {"downloadscript", &Folderrec::Downloadscript},
    {"iphoto lib", &Folderrec::Iphotolib},
    {"image utility source", &Folderrec::Imageutilitysource},
    {"image utility target", &Folderrec::Imageutilitytarget},
    {"background landscape", &Folderrec::Backgroundlandscape},
    {"background portrait", &Folderrec::Backgroundportrait},
};

}  // namespace

Str255 NumberedAliasKey(const char* base, SInt32 n) {
    std::string key(base);
    if (n != 0) key += " " + std::to_string(n);
    return Str255(std::string_view(key));
}

void LoadRecentLists(CFStringRef appID) {
    Folderrec& f = *G_folderptr;
    // Reopen files and folders: the counts are bounded before they index.
    G_recentrec.Recentfilelist = ReopenCount("recent file list", appID);
    ReadAliasList("recent file alias", G_recentrec.Recentfilealias, G_recentrec.Recentfilelist, appID);
    G_recentrec.Recentfolderlist = ReopenCount("recent folder list", appID);
    ReadAliasList("recent folder alias", G_recentrec.Recentfolderalias, G_recentrec.Recentfolderlist, appID);
    // Move folders: always all 30.
    ReadAliasList("slideshow move folder", f.Slideshowmovefolder, kMoveFolderCount, appID);
    // Recent items and recent browser folders, counted as they are found.
    const SInt32 limit = RecentLimit();
    f.Recentitemsanz = ReadCountedAliasList("recent items", f.Recentitems, limit, appID);
    f.Recentbrowseritemsanz = ReadCountedAliasList("recent browser items", f.Recentbrowseritems, limit, appID);
}

void LoadSingleFolderAliases(CFStringRef appID) {
    for (const SingleAlias& a : kSingleAliases) ReadAliasField(a.key, G_folderptr->*a.field, appID);
}

void LoadEditorAliases(CFStringRef appID) {
    ReadAliasList("external editor", G_folderptr->Externaleditor, kExternalEditorCount, appID);
    for (const SingleAlias& a : kLateAliases) ReadAliasField(a.key, G_folderptr->*a.field, appID);
}

void LoadFavourites(CFStringRef appID) {
    Folderrec& f = *G_folderptr;
    SInt32 count = StoredFavouriteCount(appID);
    if (count < 0 || count > kFavouritesMax) count = 0;
    f.Favoritecount = count;
    ReadAliasList("favorite browser items", f.Favoritebrowseritems, count, appID);
}

void InstallDefaultFavourites() {
    Folderrec& f = *G_folderptr;
    for (OSType type : {kPictureDocumentsFolderType, kMovieDocumentsFolderType, kCurrentUserFolderType}) {
        if (f.Favoritecount < 0 || f.Favoritecount >= kFavouritesMax) break;
        AliasHandle alias = nullptr;
        if (Systemordneraliasholen(type, alias)) {
            SetNil(f.Favoritebrowseritems[f.Favoritecount]);
            f.Favoritebrowseritems[f.Favoritecount] = alias;
            ++f.Favoritecount;
        }
    }
}

void SaveReopenLists(CFStringRef appID) {
    if (G_origingParameterPtr->Displayrememberrecentfiles == 0) {
        G_recentrec.Recentfilelist = 0;
        G_recentrec.Recentfolderlist = 0;
    }
    // Counts past the lists' room are written as what the lists can hold.
    G_recentrec.Recentfilelist = std::clamp<SInt32>(G_recentrec.Recentfilelist, 0, kReopenMax);
    G_recentrec.Recentfolderlist = std::clamp<SInt32>(G_recentrec.Recentfolderlist, 0, kReopenMax);
    PrvPrefsSetLong(Str255("recent file list"), G_recentrec.Recentfilelist, appID);
    WriteAliasList("recent file alias", G_recentrec.Recentfilealias, G_recentrec.Recentfilelist, appID);
    PrvPrefsSetLong(Str255("recent folder list"), G_recentrec.Recentfolderlist, appID);
    WriteAliasList("recent folder alias", G_recentrec.Recentfolderalias, G_recentrec.Recentfolderlist, appID);
}

void SaveFolderAliases(CFStringRef appID) {
    Folderrec& f = *G_folderptr;
    WriteAliasList("slideshow move folder", f.Slideshowmovefolder, kMoveFolderCount, appID);
    const SInt32 limit = RecentLimit();
    WriteAliasList("recent items", f.Recentitems, limit, appID);
    WriteAliasList("recent browser items", f.Recentbrowseritems, limit, appID);
    for (const SingleAlias& a : kSingleAliases) WriteAliasField(a.key, f.*a.field, appID);
    WriteAliasList("external editor", f.Externaleditor, kExternalEditorCount, appID);
    f.Favoritecount = std::clamp<SInt32>(f.Favoritecount, 0, kFavouritesMax);
    const auto count = UInt32(f.Favoritecount);
    const UInt8 bytes[4] = {UInt8(count), UInt8(count >> 8), UInt8(count >> 16), UInt8(count >> 24)};
    PrvPrefsSetData(Str255("favorite count"), 4, bytes, appID);
    WriteAliasList("favorite browser items", f.Favoritebrowseritems, f.Favoritecount, appID);
    for (const SingleAlias& a : kLateAliases) WriteAliasField(a.key, f.*a.field, appID);
}

void ClearFolderRecords() {
    Folderrec& f = *G_folderptr;
    for (AliasHandle& h : f.Slideshowmovefolder) SetNil(h);
    for (AliasHandle& h : f.Recentitems) SetNil(h);
    for (AliasHandle& h : f.Recentbrowseritems) SetNil(h);
    for (AliasHandle& h : f.Favoritebrowseritems) SetNil(h);
    for (AliasHandle& h : f.Externaleditor) SetNil(h);
    for (const SingleAlias& a : kSingleAliases) SetNil(f.*a.field);
    for (const SingleAlias& a : kLateAliases) SetNil(f.*a.field);
    SetNil(f.Cropfolder);
    f.Recentitemsanz = 0;
    f.Recentbrowseritemsanz = 0;
    f.Recentitemschanged = 0;
    f.Recentbrowseritemschanged = 0;
    f.Favoritecount = 0;
    for (AliasHandle& h : G_recentrec.Recentfilealias) SetNil(h);
    for (AliasHandle& h : G_recentrec.Recentfolderalias) SetNil(h);
    G_recentrec.Recentfilelist = 0;
    G_recentrec.Recentfolderlist = 0;
}

}  // namespace pv::prefs
