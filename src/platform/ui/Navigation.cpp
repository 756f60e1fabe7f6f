// Navigation Services: the file dialogs and the ask-save-changes dialog.
//
// A run has three ways to end: a preset answer (tests), the headless rule
// (no input queued and nobody waiting for it: cancel with a line on standard
// error), or the interactive window driven by events. Whichever way, the
// folder shown is listed through the same routine, so the type list and the
// filter procedure apply alike and the last listing can be asked for.
#include "platform/ui/Navigation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/corefoundation/CFBase.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ControlsInternal.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogsInternal.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/WindowServer.h"

using pv::ui::detail::InputQueueEmpty;

namespace {

// Returned by the two item getters of a reply when the index is out of range or the item lacks the
// form asked for (no FSSpec, or no FSRef), so a client can tell "no such item" from a bad pointer,
// which gives paramErr.
constexpr OSErr kErrAEDescNotFound = -1701;
// Every new dialog record starts with this value and NavDialogDispose sets it to 0. The public
// calls compare it through ValidDialog before they touch any other field.
constexpr UInt32 kNavDialogMagic = 0x4E415644;  // 'NAVD'

// Decides nearly every branch below: what is listed, what may be chosen and which action comes
// back. askSave is the odd one out, with no folder, no list and no custom area, so code that
// touches the folder tests for it first.
enum class Kind { getFile, chooseFile, chooseFolder, chooseObject, putFile, askSave };

// One row of the browser list. Paths are built and names compared with diskName, while displayName
// serves type selection, whose keys arrive as single Mac Roman bytes. isFolder and isPackage are
// never both true: a directory offered as one item counts as a file for choosing.
struct Entry {
    std::string diskName;     // UTF-8
    std::string displayName;  // Mac Roman
    bool isFolder = false;    // navigable folder
    bool isPackage = false;   // bundle offered as one item
    bool dimmed = false;      // shown but not choosable (files in a save dialog)
};

// A preset answer of a file dialog.
struct FileAnswer {
    enum class Kind { cancel, path, asShown } kind = Kind::cancel;
    std::string path;  // the item (path) or the folder (asShown; empty: the folder shown)
    std::vector<std::string> more;  // further items of a multiple choice (same folder)
};

// A step of the next file dialog that answers at once.
struct Step {
    // `item` counts from 1 within the client's own items, not within the whole dialog. `entry`
    // matters to choosePopup alone and `name` to typeName alone; the other kinds leave them at
    // their defaults.
    enum class Kind { choosePopup, click, typeName } kind = Kind::click;
    SInt16 item = 0;
    SInt16 entry = 0;
    std::string name;  // UTF-8
};

// Shared by all dialogs of the process. The queues are emptied from the front: a run takes one
// answer of its own sort, and a file dialog with a preset answer takes all the waiting steps at
// once. The last... fields outlive the dialog that wrote them, so they can be read after it is
// disposed of.
struct NavState {
    bool waitForInput = false;
    std::deque<FileAnswer> fileAnswers;
    std::deque<Step> steps;
    std::deque<NavUserAction> saveChangesAnswers;
    std::vector<std::string> lastListing;
    std::string lastFolder;
    Rect lastCustomArea{0, 0, 0, 0};
    std::vector<SInt16> lastCustomValues;  // the custom items' control values as the dialog answered
    std::string lastStatus;  // UTF-8: the last complaint a dialog's status line showed
};

// The state is a local static, built at the first call, so it exists whichever source file's
// start-up code asks for it first.
NavState& N() {
    static NavState s;
    return s;
}

// Goes by way of UTF-16, the unit in which CFStringGetLength counts: two units for a character
// outside the basic plane. The buffer is therefore sized in units and needs no room for a
// terminator. A null string gives an empty one, so optional fields can be passed straight in.
std::string CFToUtf8(CFStringRef s) {
    if (!s) return {};
    const CFIndex n = CFStringGetLength(s);
    std::u16string u(size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(u.data()));
    return pv::text::Utf16ToUtf8(u);
}

std::string CFToMacRoman(CFStringRef s) { return pv::text::Utf8ToMacRoman(CFToUtf8(s)); }

// The caller owns the string that comes back. NavDialogGetReply passes it on in saveFileName,
// where NavDisposeReply releases it; NavDialogGetSaveFileName passes it to its client.
CFStringRef Utf8ToCF(const std::string& utf8) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                   kCFStringEncodingUTF8, false);
}

CFStringRef MacRomanToCF(const std::string& macRoman) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(macRoman.data()), CFIndex(macRoman.size()),
                                   kCFStringEncodingMacRoman, false);
}

CFStringRef Retained(CFStringRef s) { return s ? static_cast<CFStringRef>(CFRetain(s)) : nullptr; }
// Takes the field by reference and clears it, so a second call on the same field does nothing.
// That lets NavDisposeReply be called again on a reply it has already emptied.
void Release(CFStringRef& s) {
    if (s) CFRelease(s);
    s = nullptr;
}

// The line is put together first and written with one call, then flushed, so it is out even if the
// process ends soon afterwards. Nothing is written when ModalReportsWanted says no; the dialogs
// behave the same either way.
void NavigationWriteErrorLine(const std::string& line) {
    if (!pv::ui::ModalReportsWanted()) return;
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".". With a
// slash at the end, "/a/b/" gives "/a/b", so pass paths without one when the real parent is
// wanted.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash has an empty name ("/a/b/" gives ""). AnswerFromPreset relies on
// that to refuse such a path.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root needs its own case, or "/" and "x" would give "//x". Joined paths are compared as plain
// text later (NavDialogGetReply does so with the chosen path), so the spelling has to be the same
// wherever a path is made.
std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// False both for a file and for a path that does not exist. Where the difference matters, as in
// the status line's wording, ExistsPath is asked as well.
bool IsFolderPath(const std::string& path) {
    FSRef ref;
    if (pv::files::PathToRef(path, ref) != noErr) return false;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr) return false;
    return info.nodeFlags & kFSNodeIsDirectoryMask;
}

bool ExistsPath(const std::string& path) {
    FSRef ref;
    return pv::files::PathToRef(path, ref) == noErr;
}

// HOME counts only when it is set, not empty and really a folder; otherwise the dialogs start at
// the root, which can be listed in any case where the disk can.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home && IsFolderPath(home)) return home;
    return "/";
}

// A leading dot does not start an extension: ".profile" gives "", as does a name without a dot.
// "Archive.tar.GZ" gives "gz", and "name." gives "" because nothing follows the dot.
std::string LowerExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Extensions of folders that are bundles.
bool PackageName(const std::string& name) {
    const std::string ext = LowerExtension(name);
    return ext == "app" || ext == "bundle" || ext == "plugin" || ext == "framework" || ext == "pkg";
}

// Three steps make this a strict order with no ties between different names: bytes without regard
// to case, then the shorter name, then the raw bytes. "a" comes before "ab"; "README" and "Readme"
// are equal in the first two steps and the third puts "README" first, since 'E' is less than 'e'.
// The casts are needed because tolower takes no negative values.
bool LessByName(const Entry& a, const Entry& b) {
    const size_t n = std::min(a.diskName.size(), b.diskName.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a.diskName[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b.diskName[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.diskName.size() != b.diskName.size()) return a.diskName.size() < b.diskName.size();
    return a.diskName < b.diskName;
}

}  // namespace

// What a client holds as a NavDialogRef, from Create to NavDialogDispose. The window, list and
// control fields are set while a run has them and cleared by TeardownWindow, so null means "not on
// the screen"; folder, saveName, action and the chosen paths stay after the run for
// NavDialogGetReply.
struct OpaqueNavDialogRef {
    UInt32 magic = kNavDialogMagic;
    Kind kind = Kind::getFile;
    // A copy of the client's options. Its six strings are retained by Create and released by
    // NavDialogDispose; a new string field has to be added to the loops in both.
    NavDialogCreationOptions options;
    bool hasTypeList = false;
    std::vector<OSType> types;
    NavEventUPP eventProc = nullptr;
    NavObjectFilterUPP filterProc = nullptr;
    NavPreviewUPP previewProc = nullptr;
    void* clientData = nullptr;
    OSType fileType = 0;
    OSType fileCreator = 0;
    NavAskSaveChangesAction askAction = kNavSaveChangesOther;
    std::string saveName;  // UTF-8; the field shows its Mac Roman form
    std::string folder;    // the folder shown
    // True from the start of NavDialogRun until the window is gone. Meanwhile a second run is
    // refused and a dispose ignored, since the client's procedures are called in between and hold
    // the dialog.
    bool running = false;
    // NavDialogGetReply refuses a dialog that has not finished a run yet.
    bool ran = false;
    NavUserAction action = kNavUserActionNone;
    // Empty means nothing was chosen. NavDialogGetReply then returns noErr with a reply that is
    // not valid.
    std::string chosen;    // POSIX path of the chosen item
    std::vector<std::string> chosenMore;  // further chosen items (multiple selection)
    bool replacing = false;
    // Row i of the list stands for entries[i]; the cell stores just that index. Whoever changes
    // this vector while the window is up has to call FillList afterwards, as GoTo does.
    std::vector<Entry> entries;
    // The window while it runs.
    WindowRef window = nullptr;
    ListHandle list = nullptr;
    ControlRef okButton = nullptr;
    ControlRef cancelButton = nullptr;
    ControlRef otherButton = nullptr;  // "Don't Save" / enclosing folder
    ControlRef nameField = nullptr;
    ControlRef folderLabel = nullptr;
    // The location field (Ctrl+L, or "/" or "~" typed in the list): it takes
    // the folder label's place while it is open; the status line below the
    // list says why a typed location was not taken.
    ControlRef pathField = nullptr;
    ControlRef statusLabel = nullptr;
    bool pathOpen = false;
    std::string pathPrefill;  // UTF-8: what the field was opened with
    // Set by Finish and tested by the event loop at the top of each round, so a client's procedure
    // can end the dialog from inside a callback.
    bool done = false;
    std::string typed;        // type-select prefix
    UInt32 typedAt = 0;
    // The client's custom area (local to the window; empty when none) and the
    // number of dialog items before the client's (-1 until it added some).
    Rect customRect{0, 0, 0, 0};
    DialogItemIndex customFirst = -1;
    // The preview panel (local; empty when the dialog shows none).
    Rect previewRect{0, 0, 0, 0};
};

namespace {

bool ValidDialog(NavDialogRef d) { return d && d->magic == kNavDialogMagic; }

// Comes back in Mac Roman, as window titles need it; the lines for standard error convert it to
// UTF-8. A title from the client wins over the one for the kind.
std::string Title(const OpaqueNavDialogRef& d) {
    if (d.options.windowTitle) return CFToMacRoman(d.options.windowTitle);
    switch (d.kind) {
    case Kind::getFile: return "Open";
    case Kind::chooseFile: return "Choose a File";
    case Kind::chooseFolder: return "Choose a Folder";
    case Kind::chooseObject: return "Choose";
    case Kind::putFile: return "Save";
    case Kind::askSave: return d.options.clientName ? CFToMacRoman(d.options.clientName) : std::string();
    }
    return {};
}

std::string ActionLabel(const OpaqueNavDialogRef& d) {
    if (d.options.actionButtonLabel) return CFToMacRoman(d.options.actionButtonLabel);
    switch (d.kind) {
    case Kind::getFile: return "Open";
    case Kind::putFile: case Kind::askSave: return "Save";
    default: return "Choose";
    }
}

// The record lives on this call's stack, so a client may use it during the callback but not keep a
// pointer to it. `context` is the dialog itself, through which the client can call
// NavCustomControl at once. Changes made to the record are not read back, unlike in Customize.
// After a callback the folder, the entries and `done` may have changed.
void Callback(OpaqueNavDialogRef& d, NavEventCallbackMessage message, EventRecord* event = nullptr) {
    if (!d.eventProc) return;
    NavCBRec rec;
    rec.context = &d;
    rec.window = d.window;
    rec.customRect = d.customRect;
    rec.eventData.eventDataParms.event = event;
    rec.userAction = d.action;
    d.eventProc(message, &rec, d.clientData);
}

bool HasCustomArea(const OpaqueNavDialogRef& d) {
    return d.customRect.right > d.customRect.left && d.customRect.bottom > d.customRect.top;
}

// Offers the client an area whose top left is `origin` (local to the window
// still to be made); keeps what it asks for, within reasonable bounds.
void Customize(OpaqueNavDialogRef& d, Point origin) {
    // The area begins empty at the origin, and an untouched record keeps it empty: no custom area.
    // Just the width and height of the answer count, not a moved corner. With the origin at h 14,
    // v 318, a client asking for 300 by 60 gets left 14, top 318, right 314, bottom 378.
    d.customRect = Rect{origin.v, origin.h, origin.v, origin.h};
    if (!d.eventProc || d.kind == Kind::askSave) return;
    NavCBRec rec;
    rec.context = &d;
    rec.window = nullptr;
    rec.customRect = d.customRect;
    d.eventProc(kNavCBCustomize, &rec, d.clientData);
    constexpr short kMaxWidth = 1200, kMaxHeight = 700;
    const int width = rec.customRect.right - rec.customRect.left;
    const int height = rec.customRect.bottom - rec.customRect.top;
    if (width <= 0 || height <= 0) return;
    // The limits are applied to int values before the conversion to short, so a very large request
    // is cut down and cannot wrap to a negative edge.
    d.customRect.right = short(origin.h + std::min<int>(width, kMaxWidth));
    d.customRect.bottom = short(origin.v + std::min<int>(height, kMaxHeight));
}

// A window for the dialog: a dialog window when the client has a custom
// area (its items become the dialog's items), a plain one otherwise.
WindowRef MakeNavWindow(const OpaqueNavDialogRef& d, const Rect& bounds, const std::string& title) {
    Str255 t;
    // A Str255 holds at most 255 bytes, so a longer title is cut there.
    t.assign(std::string_view(title).substr(0, 255));
    if (HasCustomArea(d))
        return pv::ui::detail::MakeDialog(bounds, t, false, 0, nullptr, false, 0, {}, 0, kWindowNoPosition,
                                          kMovableModalWindowClass);
    WindowRef w = nullptr;
    if (CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &bounds, &w) != noErr) return nullptr;
    SetWTitle(w, t);
    return w;
}

// Lists d.folder after the type list and the filter; fills d.entries and
// the listing the test driver reads.
void ListFolder(OpaqueNavDialogRef& d) {
    // The entries are cleared before the folder is opened, so a folder that cannot be read shows
    // as empty and not with the rows of the one before.
    d.entries.clear();
    FSRef folderRef;
    FSIterator it = nullptr;
    if (pv::files::PathToRef(d.folder, folderRef) == noErr && FSOpenIterator(&folderRef, kFSIterateFlat, &it) == noErr) {
        const bool packagesAsFiles = d.options.optionFlags & kNavSupportPackages;
        const bool showInvisible = d.options.optionFlags & kNavAllowInvisibleFiles;
        constexpr ItemCount kBatch = 64;
        // The four arrays are filled in parallel: element i of each describes the same item. They
        // are used again for every batch, so anything to be kept has to be copied out within the
        // loop below.
        std::vector<FSCatalogInfo> infos(kBatch);
        std::vector<FSRef> refs(kBatch);
        std::vector<FSSpec> specs(kBatch);
        std::vector<HFSUniStr255> names(kBatch);
        for (;;) {
            ItemCount got = 0;
            const OSErr err = FSGetCatalogInfoBulk(
                it, kBatch, &got, nullptr,
                kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes |
                    kFSCatInfoCreateDate | kFSCatInfoContentMod | kFSCatInfoValence,
                infos.data(), refs.data(), specs.data(), names.data());
            for (ItemCount i = 0; i < got; ++i) {
                const FSCatalogInfo& ci = infos[i];
                Entry e;
                // The name as the disk has it (a colon, bytes that are no
                // UTF-8): the entry's path is made of it.
                const std::u16string_view unicode(reinterpret_cast<const char16_t*>(names[i].unicode), names[i].length);
                // The disk form is preferred because paths are built from it. If the name has
                // none, plain UTF-8 is used, so that the item still shows up in the list.
                if (pv::files::UnicodeNameToDisk(unicode, e.diskName) != noErr)
                    e.diskName = pv::text::Utf16ToUtf8(unicode);
                e.displayName = pv::text::Utf8ToMacRoman(e.diskName);
                const bool dir = ci.nodeFlags & kFSNodeIsDirectoryMask;
                const FileInfo fi = GetCatalogFileInfo(ci);
                const FolderInfo fo = GetCatalogFolderInfo(ci);
                // Files and folders keep their Finder flags in different records laid over the
                // same bytes of the catalog information, so the right one must be picked before
                // the invisible bit is read.
                const UInt16 flags = dir ? fo.finderFlags : fi.finderFlags;
                // Without kNavSupportPackages an ".app" directory is an ordinary folder that can
                // be opened. With it, the directory becomes a single item that the type list can
                // judge and the file dialogs can return.
                e.isPackage = dir && packagesAsFiles && PackageName(e.diskName);
                e.isFolder = dir && !e.isPackage;
                // Dot names count as visible here: the file system marks them
                // invisible by their name, and a filter's own dot-name rule
                // decides about them (without a filter they stay hidden).
                const bool visible = !(flags & kIsInvisible) || e.diskName.front() == '.';
                OSType type = dir ? 0 : fi.fileType;
                // A bundle offered as one item: applications are 'APPL'.
                if (e.isPackage) type = LowerExtension(e.diskName) == "app" ? FourCC("APPL") : FourCC("BNDL");
                // In a folder dialog files are dropped before any filter sees them, and so are
                // directories offered as packages.
                if (d.kind == Kind::chooseFolder && !e.isFolder) continue;
                // The type list decides for files (folders stay navigable).
                if (!e.isFolder && d.hasTypeList && !d.types.empty() && d.kind != Kind::putFile &&
                    std::find(d.types.begin(), d.types.end(), type) == d.types.end())
                    continue;
                // With a filter procedure the client decides about everything left, folders and
                // invisible items included, and the rule for hidden names in the other branch is
                // not applied. Save dialogs do not call the filter, so there the hidden rule
                // holds.
                if (d.filterProc && d.kind != Kind::putFile) {
                    NavFilterItem item;
                    item.spec = specs[i];
                    item.ref = refs[i];
                    // A volume number of 0 is taken as a spec that was not filled in; the item is
                    // then described by its FSRef instead.
                    item.descriptorType = specs[i].vRefNum != 0 ? typeFSS : typeFSRef;
                    NavFileOrFolderInfo info;
                    info.isFolder = dir;
                    info.visible = visible;
                    info.creationDate = ci.createDate.lowSeconds;
                    info.modificationDate = ci.contentModDate.lowSeconds;
                    info.fileInfo.finderInfo.fdType = fi.fileType;
                    info.fileInfo.finderInfo.fdCreator = fi.fileCreator;
                    info.fileInfo.finderInfo.fdFlags = fi.finderFlags;
                    // The record has 32 bits for a size. A file of 5 GiB is reported as
                    // 0xFFFFFFFF; a bare conversion would keep the low 32 bits and report 1 GiB.
                    info.fileInfo.dataSize = UInt32(std::min<UInt64>(ci.dataLogicalSize, 0xFFFFFFFFu));
                    info.fileInfo.resourceSize = UInt32(std::min<UInt64>(ci.rsrcLogicalSize, 0xFFFFFFFFu));
                    info.folderInfo.numberOfFiles = ci.valence;
                    info.folderInfo.isPackage = e.isPackage;
                    if (!d.filterProc(&item, &info, d.clientData, kNavFilteringBrowserList)) continue;
                } else if (!showInvisible && (!visible || e.diskName.front() == '.')) {
                    continue;
                }
                // Files stay in view so the user sees which names are taken, but DrawEntryCell
                // greys them and MoveSelection steps over them.
                if (d.kind == Kind::putFile && !e.isFolder) e.dimmed = true;
                d.entries.push_back(std::move(e));
            }
            // Tested after the items are handled, because the last batch can arrive together with
            // the error that says there are no more. With 100 items the first call brings 64 and
            // the second 36 plus that error; testing first would lose the 36. The test for 0 ends
            // the loop should a call bring neither items nor an error.
            if (err != noErr || got == 0) break;
        }
        FSCloseIterator(it);
    }
    // Sorted once at the end, since batches come in the file system's order. The copy for the
    // driver is made after the sort, so its names stand in the order of the rows, dimmed files
    // included.
    std::stable_sort(d.entries.begin(), d.entries.end(), LessByName);
    auto& listing = N().lastListing;
    listing.clear();
    for (const Entry& e : d.entries) listing.push_back(e.diskName);
}

// Looks first at the dialog's own folder (set by the client, or left from an earlier run), then at
// the folder where a file dialog was last accepted, then at the home folder. The first two are
// tested again each time, since a folder may have been deleted or renamed meanwhile.
std::string StartFolder(const OpaqueNavDialogRef& d) {
    if (!d.folder.empty() && IsFolderPath(d.folder)) return d.folder;
    if (!N().lastFolder.empty() && IsFolderPath(N().lastFolder)) return N().lastFolder;
    return HomeFolder();
}

// Just records the outcome; the window stays up until the loop in RunInteractive sees `done`, and
// TeardownWindow closes it later. Arguments left out clear the fields they stand for, so a cancel
// after an earlier run leaves no old path or further items behind. If it is called twice, the last
// call counts.
void Finish(OpaqueNavDialogRef& d, NavUserAction action, const std::string& chosen = {}, bool replacing = false,
            std::vector<std::string> more = {}) {
    d.action = action;
    d.chosen = chosen;
    d.chosenMore = std::move(more);
    d.replacing = replacing;
    d.done = true;
}

// Several files can be chosen at once (get-file dialogs that allow it).
bool MultipleAllowed(const OpaqueNavDialogRef& d) {
    // A choose-file dialog ignores the flag. BuildFileWindow takes the list's selection mode from
    // here and AnswerFromPreset its further items, so both ways of answering follow one rule.
    return d.kind == Kind::getFile && (d.options.optionFlags & kNavAllowMultipleFiles);
}

NavUserAction AcceptAction(const OpaqueNavDialogRef& d) {
    switch (d.kind) {
    case Kind::getFile: return kNavUserActionOpen;
    case Kind::putFile: return kNavUserActionSaveAs;
    default: return kNavUserActionChoose;
    }
}

// ---- Preset answers

void AnswerFromPreset(OpaqueNavDialogRef& d, const FileAnswer& answer) {
    if (answer.kind == FileAnswer::Kind::cancel) {
        // The folder is listed even though nothing is chosen, so that NextFileDialogItems tells
        // what this dialog would have shown.
        ListFolder(d);
        Finish(d, kNavUserActionCancel);
        return;
    }
    if (answer.kind == FileAnswer::Kind::asShown) {
        const std::string folder = answer.path.empty() ? d.folder : answer.path;
        // The name is the one the dialog has by now, after the steps have run and the client's
        // procedure may have changed it, not the one it was created with.
        const std::string name = d.saveName;
        std::string disk;
        // The conversion comes last in the condition on purpose: it also fills `disk`, which is
        // used below. Any other kind of dialog, a missing folder or a name with no disk form ends
        // as a cancel with a line on standard error.
        if (d.kind != Kind::putFile || !IsFolderPath(folder) ||
            pv::files::UnicodeNameToDisk(pv::text::Utf8ToUtf16(name), disk) != noErr) {
            NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no name \"" + name +
                           "\" in " + folder + ", cancelled");
            Finish(d, kNavUserActionCancel);
            return;
        }
        d.folder = folder;
        ListFolder(d);
        const std::string path = Join(folder, disk);
        if (IsFolderPath(path)) {
            NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": " + path +
                           " is a folder, cancelled");
            Finish(d, kNavUserActionCancel);
            return;
        }
        // No question about replacing is asked here. Whether the file existed goes into
        // `replacing`, which the client finds in its reply.
        Finish(d, kNavUserActionSaveAs, path, ExistsPath(path));
        return;
    }
    const std::string& path = answer.path;
    const std::string folder = ParentOf(path), name = NameOf(path);
    // A path such as "/a/b/" has an empty name and is refused here, even if the folder "/a/b"
    // exists.
    if (!IsFolderPath(folder) || name.empty()) {
        NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no folder for " + path +
                       ", cancelled");
        Finish(d, kNavUserActionCancel);
        return;
    }
    d.folder = folder;
    // Has to run before offered() below, which searches d.entries. A preset answer can thus pick
    // nothing that the type list or the filter would have kept from the user.
    ListFolder(d);
    if (d.kind == Kind::putFile) {
        if (IsFolderPath(path)) {
            NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": " + path +
                           " is a folder, cancelled");
            Finish(d, kNavUserActionCancel);
            return;
        }
        // The name must follow the path: NavDialogGetReply builds the target from saveName again,
        // and the old name would send the save to another file.
        d.saveName = name;
        Finish(d, kNavUserActionSaveAs, path, ExistsPath(path));
        return;
    }
    // Follows what the window would let the user choose: anything listed in an object dialog,
    // folders in a folder dialog, and non-folders (packages among them) in the file dialogs. Names
    // are compared exactly, with regard to case.
    auto offered = [&](const std::string& itemName) {
        return std::any_of(d.entries.begin(), d.entries.end(), [&](const Entry& e) {
            if (e.diskName != itemName) return false;
            if (d.kind == Kind::chooseObject) return true;
            return d.kind == Kind::chooseFolder ? e.isFolder : !e.isFolder;
        });
    };
    if (!offered(name)) {
        NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": " + path +
                       " is not offered, cancelled");
        Finish(d, kNavUserActionCancel);
        return;
    }
    std::vector<std::string> more;
    // A further item that lies in another folder or is not listed is left out with a line, and the
    // dialog still succeeds with the rest. Where multiple choice is not allowed, the further paths
    // are passed over silently.
    if (MultipleAllowed(d)) {
        for (const std::string& p : answer.more) {
            if (ParentOf(p) == folder && offered(NameOf(p))) {
                more.push_back(p);
            } else {
                NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": " + p +
                               " is not offered, left out");
            }
        }
    }
    Finish(d, AcceptAction(d), path, false, std::move(more));
}

// ---- The interactive window

constexpr short kFileW = 460, kFileH = 360;
constexpr short kPreviewW = 240;  // the preview panel beside the list
constexpr short kAskW = 420, kAskH = 130;

// Draws one row for the List Manager. The cell's data is the 4-byte index that FillList stored,
// and the list's refCon leads to the dialog that holds the entries. Selecting a row is drawn like
// any other row, from the background up, so messages other than draw and highlight can be ignored.
void DrawEntryCell(short message, Boolean selected, Rect* r, Cell cell, short dataOffset, short dataLen,
                   ListHandle lh) {
    if (message != lDrawMsg && message != lHiliteMsg) return;
    auto* d = reinterpret_cast<OpaqueNavDialogRef*>((**lh).refCon);
    // The refCon is set after the list has been made, so a draw during its creation finds null
    // here. An empty cell has no 4 bytes yet and is passed over too.
    if (!d || dataLen != 4) return;
    SInt32 index = 0;
    // Copied byte by byte because the offset into the cell data need not be aligned for a 32-bit
    // value.
    std::memcpy(&index, *(**lh).cells + dataOffset, 4);
    // ListFolder replaces the entries before FillList rebuilds the rows. A draw in between may
    // carry an index from the longer old listing.
    if (index < 0 || size_t(index) >= d->entries.size()) return;
    (void)cell;
    const Entry& e = d->entries[size_t(index)];
    EraseRect(r);
    RGBColor fore;
    GetForeColor(&fore);
    // A dimmed row gets no fill even while the list has it selected, as it cannot be chosen. The
    // fill is blue when the list is active and grey when it is not.
    if (selected && !e.dimmed) {
        const RGBColor fill = (**lh).lActive ? RGBColor{0xB5B5, 0xD5D5, 0xFFFF} : RGBColor{0xD8D8, 0xD8D8, 0xD8D8};
        RGBForeColor(&fill);
        PaintRect(r);
    }
    const RGBColor text = e.dimmed ? RGBColor{0x8000, 0x8000, 0x8000} : RGBColor{0, 0, 0};
    RGBForeColor(&text);
    FontInfo fi;
    GetFontInfo(&fi);
    // Centres the line of text in the row. In a row 18 high with ascent 11 and descent 3, (18 -
    // 14) / 2 + 11 puts the baseline 13 below the top.
    const short base = short(r->top + (r->bottom - r->top - fi.ascent - fi.descent) / 2 + fi.ascent);
    MoveTo(short(r->left + 6), base);
    // The real name, not its Mac Roman form; a name too long for the row
    // loses its middle (its start and extension stay) and ends clear of a
    // folder's arrow.
    std::string shown = e.diskName;
    // The width left for the name is the row less 6 on the left and, on the right, 6 for a file or
    // 20 for a folder. In a row 416 wide that is 404 for a file and 390 for a folder. The text is
    // cut in a copy; the entry keeps its full name.
    pv::qd::TruncUtf8Text(short(r->right - r->left - 6 - (e.isFolder ? 20 : 6)), shown, truncMiddle);
    pv::qd::DrawUtf8Text(shown);
    if (e.isFolder) {
        const char arrow = char(0xDD);  // the single right guillemet of Mac Roman
        MoveTo(short(r->right - 14), base);
        DrawText(&arrow, 0, 1);
    }
    // The port is shared with the rest of the window, so its colour goes back to what it was, or
    // the next thing drawn would take on this row's.
    RGBForeColor(&fore);
}

CFStringRef CF(const std::string& macRoman) { return MacRomanToCF(macRoman); }

// The title is Mac Roman, so one-byte literals such as those for the arrow and the apostrophe can
// be passed in. The control's variable begins as null, and callers test it before they set data on
// the button.
ControlRef Button(WindowRef w, const Rect& r, const std::string& title) {
    ControlRef c = nullptr;
    CFStringRef t = CF(title);
    CreatePushButtonControl(w, &r, t, &c);
    if (t) CFRelease(t);
    return c;
}

ControlRef Label(WindowRef w, const Rect& r, const std::string& text) {
    ControlRef c = nullptr;
    CFStringRef t = CF(text);
    CreateStaticTextControl(w, &r, t, nullptr, &c);
    if (t) CFRelease(t);
    return c;
}

void UpdatePreview(OpaqueNavDialogRef& d);

// Rebuilds the rows from d.entries, so ListFolder has to come first. Deleting the rows also drops
// the selection, and callers count on that: after GoTo nothing is selected in the new folder.
void FillList(OpaqueNavDialogRef& d) {
    if (!d.list) return;
    // Drawing is off while rows change, or every added row would appear one by one. It must be on
    // again before LUpdate, which would otherwise draw nothing.
    LSetDrawingMode(false, d.list);
    // A count of 0 tells the List Manager to delete all rows.
    LDelRow(0, 0, d.list);
    // Row numbers are 16-bit, with 32767 as the highest, so the list stops at 32000 rows. Entries
    // past that stay in d.entries but have no row.
    LAddRow(short(std::min<size_t>(d.entries.size(), 32000)), 0, d.list);
    for (size_t i = 0; i < d.entries.size() && i < 32000; ++i) {
        const SInt32 index = SInt32(i);
        LSetCell(&index, 4, Cell{short(i), 0}, d.list);
    }
    // A distance larger than any possible number of rows brings the list back to its top.
    LScroll(0, -32000, d.list);
    LSetDrawingMode(true, d.list);
    Rect view;
    GetListViewBounds(d.list, &view);
    // EraseRect draws into whatever port is current, which after a client's callback need not be
    // this window's.
    SetPortWindowPort(d.window);
    EraseRect(&view);
    LUpdate(nullptr, d.list);
    // The folder's path, in any script (it is UTF-8); a path too long for
    // the line loses its middle behind an ellipsis, so its start and the
    // folder shown stay in sight.
    if (d.folderLabel) {
        // A copy is shortened for display; d.folder has to stay whole, as paths are made from it.
        std::string shown = d.folder;
        {
            // The inner block ends this object's life before the label's text is set and drawn.
            // The font is applied first because the cut depends on the width of the characters.
            pv::ui::detail::ControlPort port(d.folderLabel);
            if (port.ok()) {
                pv::ui::detail::ApplyFont(d.folderLabel);
                Rect box;
                GetControlBounds(d.folderLabel, &box);
                pv::qd::TruncUtf8Text(short(box.right - box.left), shown, truncMiddle);
            }
        }
        pv::ui::SetStaticTextUtf8(d.folderLabel, shown);
        Draw1Control(d.folderLabel);
    }
    UpdatePreview(d);
}

// A path that is no folder is ignored without a word, so callers that owe the user a message test
// it themselves. The client hears of the new location last, when folder, entries and rows already
// agree, so it can ask for the selection or move on from within the callback. Indexes into
// d.entries taken before the call are worthless after it.
void GoTo(OpaqueNavDialogRef& d, const std::string& folder) {
    if (!IsFolderPath(folder)) return;
    d.folder = folder;
    d.typed.clear();  // type-selection starts afresh in the new folder
    ListFolder(d);
    FillList(d);
    Callback(d, kNavCBNewLocation);
}

bool SelectedEntry(const OpaqueNavDialogRef& d, size_t* index) {
    if (!d.list) return false;
    // LGetSelect searches from the given cell onwards, so starting at the top finds the first
    // selected row. The index goes out just to a caller that gets true, after the check against
    // the entries.
    Cell c{0, 0};
    if (!LGetSelect(true, &c, d.list)) return false;
    *index = size_t(c.v);
    return *index < d.entries.size();
}

bool HasPreview(const OpaqueNavDialogRef& d) {
    return d.previewRect.right > d.previewRect.left && d.previewRect.bottom > d.previewRect.top;
}

// The item the preview shows: the first selected entry, as a filter
// procedure would get it.
bool PreviewItem(const OpaqueNavDialogRef& d, NavFilterItem& item) {
    size_t index = 0;
    if (!SelectedEntry(d, &index)) return false;
    const std::string path = Join(d.folder, d.entries[index].diskName);
    // Both forms are tried and both are filled in when they can be. The FSSpec is named as the
    // item's form if there is one; a name it cannot express falls back to the FSRef.
    const bool spec = pv::files::PathToSpec(path, item.spec) == noErr;
    const bool ref = pv::files::PathToRef(path, item.ref) == noErr;
    if (!spec && !ref) return false;
    item.descriptorType = spec ? typeFSS : typeFSRef;
    return true;
}

// Clears the preview panel and lets the client draw the selected item
// into it; without a picture from the client the panel stays empty.
void UpdatePreview(OpaqueNavDialogRef& d) {
    // Draws nothing before ShowWindow. The selection has no change notice of its own, so whoever
    // alters it (a click, an arrow key, typing, a refill) calls this afterwards.
    if (!d.window || !HasPreview(d) || !IsWindowVisible(d.window)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(d.window);
    Rect inner = d.previewRect;
    EraseRect(&inner);
    FrameRect(&inner);
    NavFilterItem item;
    const bool have = PreviewItem(d, item);
    if (have && d.previewProc) {
        NavCBRec rec;
        rec.context = &d;
        rec.window = d.window;
        rec.customRect = d.customRect;
        rec.previewRect = d.previewRect;
        // The client gets the panel less one pixel on each side, so that a picture filling the
        // rectangle leaves the frame standing.
        InsetRect(&rec.previewRect, 1, 1);
        rec.eventData.eventDataParms.param = &item;
        SetPortWindowPort(d.window);
        d.previewProc(&rec, d.clientData);
        // The client may have changed the port while drawing; the window's is set again before the
        // flush, and the caller's port comes back at the end.
        SetPortWindowPort(d.window);
    }
    QDFlushPortBuffer(GetWindowPort(d.window), nullptr);
    SetPort(saved);
}

// The name field's text (Mac Roman).
std::string NameFieldText(const OpaqueNavDialogRef& d) {
    if (!d.nameField) return pv::text::Utf8ToMacRoman(d.saveName);
    char buf[256];
    Size actual = 0;
    if (GetControlData(d.nameField, 0, kControlEditTextTextTag, sizeof buf, buf, &actual) != noErr) return {};
    // The size reported can be that of the whole text, more than was copied, so it is limited to
    // the buffer. With 300 characters in the field, the first 256 come back.
    return std::string(buf, size_t(std::min<Size>(actual, sizeof buf)));
}

// The code points of a UTF-8 text, each as UTF-8.
std::vector<std::string> CodePoints(const std::string& utf8) {
    const std::u16string u = pv::text::Utf8ToUtf16(utf8);
    std::vector<std::string> out;
    // A surrogate pair is taken as one step of two units, so the name is not cut in the middle of
    // a character: "a" followed by an emoji is 3 units and 2 entries. A surrogate without its
    // partner becomes an entry of its own.
    for (std::size_t i = 0; i < u.size();) {
        const std::size_t n =
            u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF ? 2 : 1;
        out.push_back(pv::text::Utf16ToUtf8(u.substr(i, n)));
        i += n;
    }
    return out;
}

std::string Joined(const std::vector<std::string>& cps, std::size_t from, std::size_t to) {
    std::string out;
    // The range is half open and cut at the end of the list, so `to` may lie beyond it, and an
    // empty range gives an empty string.
    for (std::size_t k = from; k < to && k < cps.size(); ++k) out += cps[k];
    return out;
}

// For each k, the length of the Mac Roman form of the first k code points:
// where each code point stands in the field.
std::vector<std::size_t> RomanOffsets(const std::vector<std::string>& cps) {
    // The result has one element more than the code points. "aé" takes 3 bytes in UTF-8 but gives
    // {0, 1, 2}, as both letters are one byte in Mac Roman. This is the bridge between the field,
    // which counts in Mac Roman bytes, and the name, which is cut in code points.
    std::vector<std::size_t> offsets{0};
    std::string prefix;
    for (const std::string& cp : cps) {
        prefix += cp;
        offsets.push_back(pv::text::Utf8ToMacRoman(prefix).size());
    }
    return offsets;
}

// The last code point boundary at or before a byte of the field's text.
std::size_t CodePointAt(const std::vector<std::size_t>& offsets, std::size_t byte) {
    // With offsets {0, 1, 2}, byte 1 gives 1, and any byte past the end gives 2, the position
    // behind the last code point.
    std::size_t k = 0;
    while (k + 1 < offsets.size() && offsets[k + 1] <= byte) ++k;
    return k;
}

// The save name (UTF-8). The field holds Mac Roman ('?' for the characters
// it cannot show): what the user changed in the field since the name was
// last taken replaces that part of the name, and every character the field
// cannot show outside it stays.
std::string CurrentName(const OpaqueNavDialogRef& d) {
    if (!d.nameField) return d.saveName;
    const std::string shown = NameFieldText(d);
    const std::string before = pv::text::Utf8ToMacRoman(d.saveName);
    // An untouched field gives back the stored name itself. Converting the shown text instead
    // would turn characters Mac Roman lacks into question marks for good.
    if (shown == before) return d.saveName;
    // p counts the bytes that are equal at the start and q those equal at the end; what lies
    // between is the edit. Take "Ж.txt", shown as "?.txt", with an "a" typed after the first
    // character: "?a.txt" gives p = 1 and q = 4, nothing of the old name falls between, and the
    // result is "Жa.txt".
    std::size_t p = 0;
    while (p < shown.size() && p < before.size() && shown[p] == before[p]) ++p;
    std::size_t q = 0;
    // The end may not reach back into the start already matched. When "aa" becomes "a", p is 1 and
    // q stays 0, so one letter is removed; without the limit the same "a" would be counted twice.
    while (q < shown.size() - p && q < before.size() - p && shown[shown.size() - 1 - q] == before[before.size() - 1 - q])
        ++q;
    const std::vector<std::string> cps = CodePoints(d.saveName);
    const std::vector<std::size_t> offsets = RomanOffsets(cps);
    // Both edges go from bytes to code points. The max keeps the range from running backwards when
    // the two edges land on the same or crossed boundaries.
    const std::size_t from = CodePointAt(offsets, p), to = std::max(from, CodePointAt(offsets, before.size() - q));
    return Joined(cps, 0, from) + pv::text::MacRomanToUtf8(shown.substr(p, shown.size() - q - p)) +
           Joined(cps, to, cps.size());
}

// Shows a name in the field (its Mac Roman form) with the selection given in
// code points, keeping the name itself.
void ShowName(OpaqueNavDialogRef& d, const std::string& utf8, std::size_t selFrom, std::size_t selTo) {
    // The real name is stored before the field is touched, since CurrentName compares the field
    // with it from then on. The two must be set together.
    d.saveName = utf8;
    if (!d.nameField) return;
    const std::string mac = pv::text::Utf8ToMacRoman(utf8);
    SetControlData(d.nameField, 0, kControlEditTextTextTag, Size(mac.size()), mac.data());
    const std::vector<std::size_t> offsets = RomanOffsets(CodePoints(utf8));
    // Positions past the end are drawn back to it, so a caller can pass the name's length to put
    // the insertion point at the end.
    const auto at = [&](std::size_t k) { return SInt16(offsets[std::min(k, offsets.size() - 1)]); };
    ControlEditTextSelectionRec sel{at(selFrom), at(selTo)};
    // Set after the text, because the offsets belong to the new text and not to the one it
    // replaced.
    SetControlData(d.nameField, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
    if (d.window && IsWindowVisible(d.window)) Draw1Control(d.nameField);
}

// Text the field cannot show (characters Mac Roman lacks) typed into the
// name field: it goes into the name at the selection.
OSStatus NameFieldTextInput(EventHandlerCallRef, EventRef event, void* userData) {
    // eventNotHandledErr hands the key on to the usual handling, where HandleKey gives it to the
    // field; noErr ends it here. The handler therefore claims just the input that the field would
    // spoil, and none while the location field is open or the dialog is over.
    auto& d = *static_cast<OpaqueNavDialogRef*>(userData);
    if (!d.nameField || d.pathOpen || d.done) return eventNotHandledErr;
    UInt32 size = 0;
    // The first call asks for the size alone. It is in bytes, two for each UTF-16 unit, so
    // anything below 2 holds no character.
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr ||
        size < 2)
        return eventNotHandledErr;
    std::u16string typed(size / 2, u'\0');
    GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, typed.data());
    bool lossless = true;
    pv::text::Utf16ToMacRoman(typed, '?', &lossless);
    if (lossless) return eventNotHandledErr;  // a key of the field's own
    const std::string name = CurrentName(d);
    // The selection comes in Mac Roman bytes and is turned into code points below. Starting from
    // CurrentName and not saveName takes in edits the field has had since the name was last
    // stored.
    ControlEditTextSelectionRec sel{};
    GetControlData(d.nameField, 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr);
    const std::vector<std::string> cps = CodePoints(name);
    const std::vector<std::size_t> offsets = RomanOffsets(cps);
    // The two ends are put in order and raised to 0 if negative before they are looked up. What is
    // selected between a and b is replaced by the typed text; when both are equal the text is
    // inserted.
    const std::size_t a = CodePointAt(offsets, std::size_t(std::max<SInt16>(0, std::min(sel.selStart, sel.selEnd))));
    const std::size_t b =
        std::max(a, CodePointAt(offsets, std::size_t(std::max<SInt16>(0, std::max(sel.selStart, sel.selEnd)))));
    const std::vector<std::string> eingabe = CodePoints(pv::text::Utf16ToUtf8(typed));
    std::string neu = Joined(cps, 0, a) + Joined(eingabe, 0, eingabe.size()) + Joined(cps, b, cps.size());
    // Input that would make the name longer than 255 UTF-16 units is dropped: the name stays as it
    // was, and noErr keeps the field from adding question marks in its place.
    if (pv::text::Utf8ToUtf16(neu).size() > 255) return noErr;  // a name's longest
    SetPortWindowPort(d.window);
    ShowName(d, neu, a + eingabe.size(), a + eingabe.size());
    return noErr;
}

// Replaces the name outright, whether or not there is a field, so a client can set it before the
// run, during it or while the dialog ends. For "Report.txt" the dot is at 6 and the first 6
// characters are selected; for ".txt" the dot is at 0 and the whole name is.
void SetName(OpaqueNavDialogRef& d, const std::string& utf8) {
    d.saveName = utf8;
    if (!d.nameField) return;
    const std::string mac = pv::text::Utf8ToMacRoman(utf8);
    SetControlData(d.nameField, 0, kControlEditTextTextTag, Size(mac.size()), mac.data());
    // A name set by the program (a new extension for the chosen format) is
    // selected without its extension, as when the dialog opens, so that what
    // the user types next replaces the name and not adds to it.
    const size_t dot = mac.find_last_of('.');
    ControlEditTextSelectionRec sel{0, SInt16(dot == std::string::npos || dot == 0 ? mac.size() : dot)};
    SetControlData(d.nameField, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
    if (d.window && IsWindowVisible(d.window)) Draw1Control(d.nameField);
}

// The name is UTF-8 and shown as it is, whatever characters it has.
bool ConfirmReplace(const OpaqueNavDialogRef& d, const std::string& name) {
    // True means "go on and write". A client that sets this flag gets no question from here, but
    // still finds `replacing` set in its reply.
    if (d.options.optionFlags & kNavDontConfirmReplacement) return true;
    const std::string quoted = "\u201C" + name + "\u201D";
    std::string m = quoted + " already exists. Do you want to replace it?";
    std::string x = "A file with the same name already exists in this folder. Replacing it will overwrite its "
                    "current contents.";
    // The message is measured in Mac Roman bytes, the name included. The explanation takes over
    // the name when the two together pass 255.
    if (pv::text::Utf8ToMacRoman(m).size() > 255) {
        // A long name: the question alone, the name whole in the explanation.
        m = "A file of this name already exists. Do you want to replace it?";
        x = quoted;
    }
    auto cf = [](const std::string& utf8) {
        return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                       kCFStringEncodingUTF8, false);
    };
    CFStringRef message = cf(m), explanation = cf(x), cancel = cf("Cancel"), replace = cf("Replace");
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.movable = true;
    params.defaultText = cancel;    // item 1, the safe answer
    params.cancelText = replace;    // item 2
    params.defaultButton = kAlertStdAlertOKButton;
    // No item is named as the cancel button: naming item 2, which carries "Replace", would make
    // Escape overwrite the file.
    params.cancelButton = 0;
    DialogRef alert = nullptr;
    DialogItemIndex hit = 0;
    // Each step runs if the one before it worked. If the strings or the alert cannot be made,
    // `shown` is false and the answer is "do not replace", so a failure here cannot cost the user
    // a file.
    const bool shown = message && explanation && cancel && replace &&
                       CreateStandardAlert(kAlertCautionAlert, message, explanation, &params, &alert) == noErr &&
                       alert && RunStandardAlert(alert, nullptr, &hit) == noErr;
    for (CFStringRef t : {message, explanation, cancel, replace})
        if (t) CFRelease(t);
    // "Replace" sits on the item the alert calls its cancel button, because the texts were
    // exchanged above. Comparing with the OK button would turn the answer round.
    return shown && hit == kAlertStdAlertCancelButton;
}

// Every selected entry, in list order.
std::vector<size_t> SelectedEntries(const OpaqueNavDialogRef& d) {
    std::vector<size_t> all;
    if (!d.list) return all;
    Cell c{0, 0};
    // LGetSelect also accepts the cell it starts from, so LNextCell has to step past a row once it
    // is found, or the loop would find that row for ever. It returns false behind the last cell,
    // which ends the loop.
    while (LGetSelect(true, &c, d.list)) {
        if (size_t(c.v) < d.entries.size()) all.push_back(size_t(c.v));
        if (!LNextCell(true, true, &c, d.list)) break;
    }
    return all;
}

// ---- The location field

// A typed location as a path: "~" and "~/..." start at the home folder, a
// relative location at the folder shown; "." and ".." steps and repeated
// slashes are resolved by name. `wantsFolder` tells whether it ended in "/".
std::string ResolveTyped(const std::string& typed, const std::string& folder, bool* wantsFolder) {
    // In the folder "/a/x", "../b/" becomes "/a/x/../b/", then the parts a, x are reduced to a, b
    // is added, and the result is "/a/b" with wantsFolder true. The result begins with a slash
    // and, except for the root, does not end in one, as Join expects.
    std::string path = typed;
    if (path == "~" || path.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        // Removing just the tilde keeps the slash behind it: "~/x" with the home "/home/u" gives
        // "/home/u/x". Without HOME the path begins with two slashes, which the splitting below
        // reduces to one.
        path = std::string(home && *home ? home : "/") + path.substr(1);
    } else if (path.empty() || path.front() != '/') {
        path = folder + "/" + path;
    }
    // Asked of the text as typed, since the slash at its end is lost when the path is put together
    // again.
    if (wantsFolder) *wantsFolder = !typed.empty() && (typed.back() == '/' || typed == "~");
    std::vector<std::string> parts;
    size_t start = 0;
    // A slash at the very end leaves an empty last part, which is dropped like those from doubled
    // slashes. When no slash is left, `start` moves past the size and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove and stays there: "/../a" is "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

void SetStatus(OpaqueNavDialogRef& d, const std::string& utf8) {
    if (!d.statusLabel) return;
    // Clearing the line keeps the last complaint, so LastFileDialogStatus can still tell of it
    // after the location was corrected or the dialog closed.
    if (!utf8.empty()) N().lastStatus = utf8;
    pv::ui::SetStaticTextUtf8(d.statusLabel, utf8);
    if (d.window && IsWindowVisible(d.window)) {
        SetPortWindowPort(d.window);
        Rect box;
        GetControlBounds(d.statusLabel, &box);
        // The old text is erased first, or a shorter message would leave the end of the longer one
        // standing.
        EraseRect(&box);
        Draw1Control(d.statusLabel);
    }
}

// The location field's text (UTF-8). The field holds Mac Roman: the part it
// was opened with stands for the real (UTF-8) folder path.
std::string PathFieldText(const OpaqueNavDialogRef& d) {
    if (!d.pathField) return {};
    // The size is asked for first because a path can be longer than any fixed buffer; a name field
    // can do with one.
    Size size = 0;
    if (GetControlDataSize(d.pathField, 0, kControlEditTextTextTag, &size) != noErr || size <= 0) return {};
    std::string shown(size_t(size), '\0');
    Size actual = 0;
    if (GetControlData(d.pathField, 0, kControlEditTextTextTag, size, shown.data(), &actual) != noErr) return {};
    shown.resize(size_t(std::clamp<Size>(actual, 0, size)));
    const std::string prefill = pv::text::Utf8ToMacRoman(d.pathPrefill);
    // As long as the text still begins with what it was opened with, that part is exchanged for
    // the true path. Opened with "/Ж/", the field shows "/?/"; after "a" is typed, "/?/a" is read
    // as "/Ж/a". Once the user has changed the beginning, the text counts as it stands.
    if (!d.pathPrefill.empty() && shown.rfind(prefill, 0) == 0)
        return d.pathPrefill + pv::text::MacRomanToUtf8(shown.substr(prefill.size()));
    return pv::text::MacRomanToUtf8(shown);
}

void RedrawControl(OpaqueNavDialogRef& d, ControlRef c) {
    if (!c || !d.window || !IsWindowVisible(d.window)) return;
    SetPortWindowPort(d.window);
    Rect box;
    GetControlBounds(c, &box);
    EraseRect(&box);
    Draw1Control(c);
}

// Opens the location field holding `utf8`; `selectAll` selects it (typing
// replaces it), else the insertion point is at its end.
void OpenPathField(OpaqueNavDialogRef& d, const std::string& utf8, bool selectAll) {
    if (!d.pathField) return;
    // Kept because the field shows just the Mac Roman form; PathFieldText needs the true text to
    // undo the question marks.
    d.pathPrefill = utf8;
    const std::string mac = pv::text::Utf8ToMacRoman(utf8);
    SetControlData(d.pathField, 0, kControlEditTextTextTag, Size(mac.size()), mac.data());
    ControlEditTextSelectionRec sel{SInt16(selectAll ? 0 : mac.size()), SInt16(mac.size())};
    SetControlData(d.pathField, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
    // When the field is open already, its text and selection are simply replaced. Label and field
    // lie on the same spot, so one is hidden before the other is shown.
    if (!d.pathOpen) {
        d.pathOpen = true;
        if (d.folderLabel) HideControl(d.folderLabel);
        ShowControl(d.pathField);
    }
    SetKeyboardFocus(d.window, d.pathField, kControlFocusNextPart);
    RedrawControl(d, d.pathField);
}

// Does nothing while the field is closed, so it can be called from any place that leaves the
// location. The keys go back to the name field or, without one, to no control at all, which leaves
// them to the list.
void ClosePathField(OpaqueNavDialogRef& d) {
    if (!d.pathOpen) return;
    d.pathOpen = false;
    d.pathPrefill.clear();
    SetStatus(d, "");
    if (d.pathField) HideControl(d.pathField);
    if (d.folderLabel) ShowControl(d.folderLabel);
    if (d.nameField) SetKeyboardFocus(d.window, d.nameField, kControlFocusNextPart);
    else if (d.window) ClearKeyboardFocus(d.window);
    // The order matters: the label's box lies inside that of the field. Erasing the field's larger
    // box first clears its remains; the other way round the label just drawn would vanish.
    RedrawControl(d, d.pathField);
    RedrawControl(d, d.folderLabel);
}

void Accept(OpaqueNavDialogRef& d);
void SelectOnly(OpaqueNavDialogRef& d, size_t index);

// Acts on a typed location: a folder is shown; a file is opened or chosen
// (or, saving, written under that name in its folder). What cannot be
// taken is said in the status line and false comes back (the field stays).
bool GoToTyped(OpaqueNavDialogRef& d, const std::string& typed) {
    if (typed.empty()) return false;
    bool wantsFolder = false;
    // Worked out before any GoTo, since a relative location starts from the folder shown now.
    const std::string path = ResolveTyped(typed, d.folder, &wantsFolder);
    const std::string quoted = "\u201C" + typed + "\u201D";
    if (IsFolderPath(path)) {
        GoTo(d, path);
        ClosePathField(d);
        return true;
    }
    const bool exists = ExistsPath(path);
    // The file itself need not exist, but its folder must. A slash at the end says a folder is
    // meant, so such a text goes on to the complaint below and no file is made of it.
    if (d.kind == Kind::putFile && !wantsFolder && IsFolderPath(ParentOf(path))) {
        // Saving: the file's folder is shown and the name field names it.
        GoTo(d, ParentOf(path));
        ClosePathField(d);
        SetName(d, NameOf(path));
        // GoTo has emptied the selection, so Accept goes straight to the name, where the question
        // about replacing is asked. If the user declines, the dialog stays open with the folder
        // and the name as typed.
        Accept(d);
        return true;
    }
    if (!exists || wantsFolder) {
        SetStatus(d, quoted + (exists ? " is not a folder." : " does not exist."));
        return false;
    }
    if (d.kind == Kind::chooseFolder) {
        SetStatus(d, quoted + " is not a folder.");
        return false;
    }
    // Once the file's folder is listed, d.entries holds what the type list and the filter let
    // through, so a typed path cannot reach a file the list would not show. If the file is missing
    // there, the complaint below is given and the new folder stays in view.
    GoTo(d, ParentOf(path));
    const std::string name = NameOf(path);
    for (size_t i = 0; i < d.entries.size(); ++i) {
        const Entry& e = d.entries[i];
        if (e.diskName != name || (e.isFolder && d.kind != Kind::chooseObject)) continue;
        SelectOnly(d, i);
        ClosePathField(d);
        Finish(d, AcceptAction(d), path);
        return true;
    }
    SetStatus(d, quoted + " is not among the items this dialog offers.");
    return false;
}

// What the OK button, Return, a double-click and the client's kNavCtlAccept have in common. It
// need not end the dialog: it may open a folder, complain in the status line, or do nothing when
// no file is selected or the name is empty.
void Accept(OpaqueNavDialogRef& d) {
    size_t index = 0;
    const bool haveSel = SelectedEntry(d, &index);
    switch (d.kind) {
    case Kind::getFile:
    case Kind::chooseFile: {
        if (!haveSel) return;
        const std::vector<size_t> selected = SelectedEntries(d);
        // One folder selected: the dialog shows it. Among several items the
        // folders are passed over.
        if (selected.size() <= 1 && d.entries[index].isFolder) {
            GoTo(d, Join(d.folder, d.entries[index].diskName));
            return;
        }
        std::vector<std::string> files;
        for (size_t i : selected)
            if (!d.entries[i].isFolder) files.push_back(Join(d.folder, d.entries[i].diskName));
        if (files.empty()) return;
        // Copied before the erase, which would destroy the string a reference pointed to. With
        // b.txt, a folder and c.txt selected, the folder is passed over, b.txt becomes the chosen
        // item and c.txt the further one.
        const std::string first = files.front();
        files.erase(files.begin());
        Finish(d, AcceptAction(d), first, false, std::move(files));
        return;
    }
    case Kind::chooseObject:
        // The selected file or folder, or the folder shown.
        Finish(d, kNavUserActionChoose, haveSel ? Join(d.folder, d.entries[index].diskName) : d.folder);
        return;
    case Kind::chooseFolder:
        // With no row selected the folder shown is itself the answer, so a user can open a folder
        // and choose it from within.
        Finish(d, kNavUserActionChoose, haveSel ? Join(d.folder, d.entries[index].diskName) : d.folder);
        return;
    case Kind::putFile: {
        // A selected folder is opened first.
        if (haveSel && d.entries[index].isFolder) {
            GoTo(d, Join(d.folder, d.entries[index].diskName));
            return;
        }
        const std::string name = CurrentName(d);
        if (name.find('/') != std::string::npos) {
            // A location typed into the name field: its folder is shown and,
            // when it names a file, that file is saved; a folder alone
            // leaves the name as it was.
            const std::string before = d.saveName;
            bool wantsFolder = false;
            const std::string path = ResolveTyped(name, d.folder, &wantsFolder);
            if (IsFolderPath(path)) {
                GoTo(d, path);
                // The field still holds the typed location, so the earlier name is put back; a
                // plain return would leave the path standing as the file name.
                SetName(d, before);
                SetStatus(d, "");
            } else if (!wantsFolder && IsFolderPath(ParentOf(path))) {
                GoTo(d, ParentOf(path));
                SetName(d, NameOf(path));
                SetStatus(d, "");
                // Runs one level deep: the name just set is what follows the last slash and so
                // holds none, and the move to the folder has cleared the selection.
                Accept(d);
            } else {
                SetStatus(d, "\u201C" + name + "\u201D" + (ExistsPath(path) ? " is not a folder." : " does not exist."));
            }
            return;
        }
        std::string disk;
        // A name that is empty or has no form on disk leaves the dialog open.
        if (name.empty() || pv::files::UnicodeNameToDisk(pv::text::Utf8ToUtf16(name), disk) != noErr) return;
        const std::string path = Join(d.folder, disk);
        // The name of an existing folder opens that folder, as no file can be written in its
        // place.
        if (IsFolderPath(path)) {
            GoTo(d, path);
            return;
        }
        const bool exists = ExistsPath(path);
        // Asked after the folder test and before anything is stored, so a refusal leaves the
        // dialog just as it was.
        if (exists && !ConfirmReplace(d, name)) return;
        // NavDialogGetReply builds its target from this name, so it has to match the path handed
        // to Finish.
        d.saveName = name;
        Finish(d, kNavUserActionSaveAs, path, exists);
        return;
    }
    case Kind::askSave: Finish(d, kNavUserActionSaveChanges); return;
    }
}

// The custom area lies between the browser list and the buttons.
constexpr short kCustomTop = kFileH - 42, kCustomLeft = 14, kCustomGap = 8;

// Needs d.folder and the result of Customize beforehand, as the custom area decides both the sort
// of window and its size. The list ends at 310 and the area starts at 318; an area 60 high adds
// 68, which makes the window 428 high, with the area's bottom at 378 and the buttons from 392.
void BuildFileWindow(OpaqueNavDialogRef& d) {
    const Rect screen = pv::ui::ScreenBounds();
    const short customH = HasCustomArea(d) ? short(d.customRect.bottom - d.customRect.top + kCustomGap) : 0;
    // The panel needs a preview procedure, the option flag and a kind of dialog in which files can
    // be chosen. Without it previewRect stays empty, and that is what HasPreview reads.
    const bool preview = d.previewProc && (d.options.optionFlags & kNavAllowPreviews) && d.kind != Kind::putFile &&
                         d.kind != Kind::chooseFolder;
    const short browserW = short(kFileW + (preview ? kPreviewW : 0));
    const short winW = HasCustomArea(d) ? std::max<short>(browserW, short(d.customRect.right + 14)) : browserW;
    const short winH = short(kFileH + customH);
    Rect r{0, 0, winH, winW};
    // A location counts if neither coordinate is negative; otherwise the window is centred across
    // and set in the upper part of the screen. On a screen of 1024 by 768 a plain window of 460 by
    // 360 lands at h 282, v 158.
    if (d.options.location.h >= 0 && d.options.location.v >= 0)
        OffsetRect(&r, d.options.location.h, d.options.location.v);
    else
        OffsetRect(&r, short((screen.right - screen.left - winW) / 2), short((screen.bottom - screen.top - winH) / 3 + 22));
    d.window = MakeNavWindow(d, r, Title(d));
    if (!d.window) return;
    SetPortWindowPort(d.window);
    // y moves down with each row that is there, while the list's bottom stays fixed, so a message
    // or name field makes the list shorter and not the window taller. A plain dialog starts its
    // list at 40 and has 270 for it, or 15 rows of 18; with both rows it starts at 96.
    short y = 12;
    if (d.options.message) {
        Label(d.window, Rect{y, 14, short(y + 16), short(kFileW - 14)}, CFToMacRoman(d.options.message));
        y = short(y + 24);
    }
    if (d.kind == Kind::putFile) {
        Label(d.window, Rect{short(y + 3), 14, short(y + 19), 84}, "Save As:");
        ControlRef field = nullptr;
        const Rect fr{y, 90, short(y + 22), short(kFileW - 120)};
        CFStringRef name = CF(pv::text::Utf8ToMacRoman(d.saveName));
        if (CreateEditTextControl(d.window, &fr, name, false, false, nullptr, &field) == noErr) d.nameField = field;
        if (name) CFRelease(name);
        const EventTypeSpec textInput{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};
        // The handler gets the dialog as its user data, and the dialog outlives the window:
        // NavDialogDispose does nothing while a run is on.
        if (d.nameField) InstallWindowEventHandler(d.window, NameFieldTextInput, 1, &textInput, &d, nullptr);
        y = short(y + 32);
    }
    d.otherButton = Button(d.window, Rect{y, 14, short(y + 20), 54}, "\xDC");  // enclosing folder
    d.folderLabel = Label(d.window, Rect{short(y + 2), 62, short(y + 18), short(kFileW - 14)}, "");
    {
        ControlRef field = nullptr;
        const Rect pr{short(y - 1), 62, short(y + 21), short(kFileW - 14)};
        if (CreateEditTextControl(d.window, &pr, nullptr, false, false, nullptr, &field) == noErr) {
            // Made now but hidden, so opening it later is a matter of showing one control and
            // hiding another. If it cannot be made, the pointer stays null and HandleKey skips the
            // location keys altogether.
            d.pathField = field;
            HideControl(field);
        }
        d.pathOpen = false;
    }
    y = short(y + 28);
    // The list leaves 16 on its right for the scroll bar, which lies outside the view. HandleMouse
    // adds the same 16 when it tests a click; change both together.
    const Rect view{y, 14, short(kFileH - 50), short(kFileW - 14 - 16)};
    d.previewRect = preview ? Rect{y, short(kFileW + 2), short(kFileH - 50), short(kFileW + kPreviewW - 14)}
                            : Rect{0, 0, 0, 0};
    // No rows and one column to begin with; FillList adds the rows.
    const ListBounds data{0, 0, 0, 1};
    ListDefSpec spec;
    spec.defType = kListDefUserProcType;
    spec.u.userProc = DrawEntryCell;
    if (CreateCustomList(&view, &data, Point{18, short(view.right - view.left)}, &spec, d.window, true, false, false,
                         true, &d.list) == noErr) {
        SetListRefCon(d.list, long(reinterpret_cast<std::intptr_t>(&d)));
        // With 0 the list takes its usual selection by Shift and Command clicks; lOnlyOne keeps a
        // single row selected.
        SetListSelectionFlags(d.list, MultipleAllowed(d) ? 0 : lOnlyOne);
    }
    d.cancelButton = Button(d.window, Rect{short(winH - 36), short(winW - 200), short(winH - 12), short(winW - 110)},
                            d.options.cancelButtonLabel ? CFToMacRoman(d.options.cancelButtonLabel) : "Cancel");
    d.okButton = Button(d.window, Rect{short(winH - 36), short(winW - 100), short(winH - 12), short(winW - 14)},
                        ActionLabel(d));
    d.statusLabel = Label(d.window, Rect{short(winH - 46), 14, short(winH - 8), short(winW - 208)}, "");
    const Boolean yes = true;
    if (d.okButton) SetControlData(d.okButton, 0, kControlPushButtonDefaultTag, sizeof yes, &yes);
    if (d.cancelButton) SetControlData(d.cancelButton, 0, kControlPushButtonCancelTag, sizeof yes, &yes);
    if (!d.nameField) ClearKeyboardFocus(d.window);
    if (d.nameField) {
        SetKeyboardFocus(d.window, d.nameField, kControlFocusNextPart);
        // The name is selected without its extension, ready to be typed over.
        const std::string shown = pv::text::Utf8ToMacRoman(d.saveName);
        const size_t dot = shown.find_last_of('.');
        ControlEditTextSelectionRec sel{0, SInt16(dot == std::string::npos || dot == 0 ? shown.size() : dot)};
        SetControlData(d.nameField, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
    }
    // Shown before the list is filled, because UpdatePreview, which FillList calls at its end,
    // draws nothing in a hidden window.
    ShowWindow(d.window);
    SelectWindow(d.window);
    ListFolder(d);
    FillList(d);
    DrawControls(d.window);
}

// Without a window on the screen (the headless answers) the client's items
// still need a dialog: an invisible one holding only the custom area.
void BuildCustomWindow(OpaqueNavDialogRef& d) {
    // Without a custom area there is no window at all in a headless run, and the callbacks carry a
    // null window.
    if (!HasCustomArea(d)) return;
    Rect r{0, 0, short(d.customRect.bottom + 10), short(d.customRect.right + 10)};
    const Rect screen = pv::ui::ScreenBounds();
    OffsetRect(&r, short((screen.right - screen.left - r.right) / 2), short((screen.bottom - screen.top - r.bottom) / 3 + 22));
    d.window = MakeNavWindow(d, r, Title(d));
}

void BuildAskWindow(OpaqueNavDialogRef& d) {
    const Rect screen = pv::ui::ScreenBounds();
    Rect r{0, 0, kAskH, kAskW};
    OffsetRect(&r, short((screen.right - screen.left - kAskW) / 2), short((screen.bottom - screen.top - kAskH) / 3 + 22));
    if (CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &r, &d.window) != noErr) {
        d.window = nullptr;
        return;
    }
    SetPortWindowPort(d.window);
    // Label and Button take Mac Roman, so the quotation marks and apostrophes in these texts are
    // single bytes of that set and the client's name is converted to match.
    const std::string name = d.options.saveFileName ? CFToMacRoman(d.options.saveFileName) : "untitled";
    const std::string question = d.askAction == kNavSaveChangesQuittingApplication
                                     ? "Do you want to save the changes you made in the document \xD2" + name +
                                           "\xD3 before quitting?"
                                     : "Do you want to save the changes you made in the document \xD2" + name + "\xD3?";
    Label(d.window, Rect{14, 20, 50, short(kAskW - 20)}, question);
    Label(d.window, Rect{54, 20, 72, short(kAskW - 20)}, "Your changes will be lost if you don\xD5t save them.");
    d.otherButton = Button(d.window, Rect{short(kAskH - 36), 20, short(kAskH - 12), 120}, "Don\xD5t Save");
    d.cancelButton = Button(d.window, Rect{short(kAskH - 36), short(kAskW - 200), short(kAskH - 12), short(kAskW - 110)},
                            "Cancel");
    d.okButton = Button(d.window, Rect{short(kAskH - 36), short(kAskW - 100), short(kAskH - 12), short(kAskW - 20)},
                        "Save");
    const Boolean yes = true;
    if (d.okButton) SetControlData(d.okButton, 0, kControlPushButtonDefaultTag, sizeof yes, &yes);
    if (d.cancelButton) SetControlData(d.cancelButton, 0, kControlPushButtonCancelTag, sizeof yes, &yes);
    ShowWindow(d.window);
    SelectWindow(d.window);
    DrawControls(d.window);
}

void TeardownWindow(OpaqueNavDialogRef& d) {
    // The field goes away with the window, so its text is saved first. NavDialogRun calls this
    // after its last callbacks, and a name the client sets in one of them is still taken in.
    if (d.kind == Kind::putFile && d.nameField) d.saveName = CurrentName(d);
    // The list goes before the window it draws in. All pointers are cleared afterwards, so the
    // second call, from NavDialogDispose, finds nothing to do.
    if (d.list) LDispose(d.list);
    d.list = nullptr;
    if (d.window) DisposeWindow(d.window);
    d.window = nullptr;
    d.okButton = d.cancelButton = d.otherButton = d.nameField = d.folderLabel = nullptr;
    d.pathField = d.statusLabel = nullptr;
    d.pathOpen = false;
    d.pathPrefill.clear();
    d.customFirst = -1;
    d.previewRect = Rect{0, 0, 0, 0};
}

void MoveSelection(OpaqueNavDialogRef& d, int delta) {
    if (!d.list || d.entries.empty()) return;
    size_t index = 0;
    // With nothing selected, Down begins at the first row and Up at the last.
    int next = SelectedEntry(d, &index) ? int(index) + delta : (delta > 0 ? 0 : int(d.entries.size()) - 1);
    // Dimmed items (files in a save dialog) are passed over.
    while (next >= 0 && next < int(d.entries.size()) && d.entries[size_t(next)].dimmed) next += delta > 0 ? 1 : -1;
    // At either end the selection stays where it is. With a folder, a dimmed file and a folder,
    // Down from row 0 passes row 1 and lands on 2; if only dimmed files follow, nothing moves.
    if (next < 0 || next >= int(d.entries.size())) return;
    SelectOnly(d, size_t(next));
}

void SelectOnly(OpaqueNavDialogRef& d, size_t index) {
    if (!d.list) return;
    Cell c{0, 0};
    // Every selected row is cleared, not just the first, since a get-file dialog may have several.
    // The caller sees to it that the index is within the entries.
    while (LGetSelect(true, &c, d.list)) {
        LSetSelect(false, c, d.list);
        if (!LNextCell(true, true, &c, d.list)) break;
    }
    LSetSelect(true, Cell{short(index), 0}, d.list);
    LAutoScroll(d.list);
}

void TypeSelect(OpaqueNavDialogRef& d, unsigned char ch) {
    const UInt32 now = TickCount();
    // After a pause of more than twice the double-click time the prefix starts afresh: "r" and "e"
    // in quick succession look for "re", while after the pause "e" looks for names with that
    // letter. The unsigned difference is right even when the tick count wraps round to 0.
    if (now - d.typedAt > GetDblTime() * 2) d.typed.clear();
    d.typedAt = now;
    d.typed.push_back(char(ch));
    for (size_t i = 0; i < d.entries.size(); ++i) {
        const std::string& n = d.entries[i].displayName;
        // A name shorter than the prefix cannot match, and this also keeps the comparison below
        // within the name. When nothing matches, the selection stays and the letter remains in the
        // prefix.
        bool match = n.size() >= d.typed.size();
        for (size_t k = 0; match && k < d.typed.size(); ++k)
            match = std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(d.typed[k]));
        if (match) {
            Cell c{0, 0};
            while (LGetSelect(true, &c, d.list)) {
                LSetSelect(false, c, d.list);
                if (!LNextCell(true, true, &c, d.list)) break;
            }
            LSetSelect(true, Cell{short(i), 0}, d.list);
            LAutoScroll(d.list);
            return;
        }
    }
}

void Redraw(OpaqueNavDialogRef& d) {
    SetPortWindowPort(d.window);
    // Drawing between BeginUpdate and EndUpdate is clipped to the part that needs it, and
    // EndUpdate takes the event off. The preview comes afterwards so that the client can draw the
    // whole panel, not just the damaged part.
    BeginUpdate(d.window);
    Rect all;
    GetWindowPortBounds(d.window, &all);
    EraseRect(&all);
    DrawControls(d.window);
    if (d.list) LUpdate(nullptr, d.list);
    EndUpdate(d.window);
    UpdatePreview(d);
    QDFlushPortBuffer(GetWindowPort(d.window), nullptr);
}

// A click is offered to the list first, then to the client's area, then to the dialog's own
// controls. The client's area has to come before the controls, or its items would be treated as
// unknown ones and the client would not hear of them.
void HandleMouse(OpaqueNavDialogRef& d, EventRecord& ev) {
    WindowRef hit = nullptr;
    const WindowPartCode part = FindWindow(ev.where, &hit);
    if (hit != d.window) return;  // other windows are blocked while the dialog is up
    if (part == inDrag) {
        DragWindow(d.window, ev.where, nullptr);
        return;
    }
    if (part != inContent) return;
    SetPortWindowPort(d.window);
    Point pt = ev.where;
    GlobalToLocal(&pt);
    if (d.list) {
        Rect view;
        GetListViewBounds(d.list, &view);
        Rect withBar = view;
        // The scroll bar lies just right of the view, and LClick serves both.
        withBar.right = short(withBar.right + 16);
        if (PtInRect(pt, &withBar)) {
            // Returns when the mouse button is up again, with true for a double-click. The
            // selection is already changed by then, so the code below reads the new one.
            const bool dbl = LClick(pt, ev.modifiers, d.list);
            size_t index = 0;
            if (d.kind == Kind::putFile && SelectedEntry(d, &index) && !d.entries[index].isFolder) {
                // Files in a save dialog cannot be chosen; their name is offered.
                if (d.nameField) {
                    // The file's whole name, not the '?' of its Mac Roman form.
                    const std::string n =
                        pv::text::Utf16ToUtf8(pv::files::DiskNameToUnicode(d.entries[index].diskName));
                    const std::size_t laenge = CodePoints(n).size();
                    ShowName(d, n, laenge, laenge);
                }
                // With the row cleared, a double-click on a file goes on to Accept without a
                // selection and saves under the name just offered, after the question about
                // replacing.
                LSetSelect(false, Cell{short(index), 0}, d.list);
            }
            if (dbl) {
                // A double-click opens a folder in every kind of dialog.
                if (SelectedEntry(d, &index) && d.entries[index].isFolder && d.kind != Kind::putFile)
                    GoTo(d, Join(d.folder, d.entries[index].diskName));
                else
                    Accept(d);
            }
            UpdatePreview(d);
            return;
        }
    }
    ControlRef c = nullptr;
    FindControl(pt, d.window, &c);
    if (d.customFirst >= 0 && PtInRect(pt, &d.customRect)) {
        // The client's area: its control is tracked here, and the client
        // learns of the click (also of one on an inactive or no control)
        // unless the mouse went up outside the control.
        const bool track = c && IsControlActive(c);
        const ControlPartCode got = track ? HandleControlClick(c, pt, ev.modifiers, nullptr) : ControlPartCode(0);
        if (!track || got != 0) Callback(d, kNavCBEvent, &ev);
        return;
    }
    if (!c) return;
    const ControlPartCode got = HandleControlClick(c, pt, ev.modifiers, nullptr);
    // Part 0 means the mouse went up outside the control: the click was taken back.
    if (!got) return;
    if (c == d.pathField) {
        SetKeyboardFocus(d.window, d.pathField, kControlFocusNextPart);
        return;
    }
    if (c == d.nameField) {
        ClosePathField(d);  // the name field takes the keys again
        return;
    }
    // While a location is being typed, the OK button does what Return does there. The name and the
    // list have to wait until the field is closed.
    if (c == d.okButton && d.pathOpen) GoToTyped(d, PathFieldText(d));
    else if (c == d.okButton) Accept(d);
    else if (c == d.cancelButton) Finish(d, kNavUserActionCancel);
    else if (c == d.otherButton) {
        if (d.kind == Kind::askSave) Finish(d, kNavUserActionDontSaveChanges);
        else if (d.folder != "/") GoTo(d, ParentOf(d.folder));
    }
}

// The order of the tests is the rule here. The open location field comes first and keeps every
// key; then come Return and Escape, the keys of the ask dialog, the list's arrows, and last the
// name field or type selection.
void HandleKey(OpaqueNavDialogRef& d, EventRecord& ev) {
    const unsigned char ch = static_cast<unsigned char>(ev.message & charCodeMask);
    const bool cmd = ev.modifiers & cmdKey;
    if (d.kind != Kind::askSave && d.pathField) {
        // Ctrl+L asks for a location; while its field is open it takes the
        // keys: Return goes there, Escape closes the field.
        if (cmd && (ch == 'l' || ch == 'L')) {
            // Opens with the folder shown and a slash at the end, all selected: typing starts
            // afresh, while moving to the end lets the user add to the path. The root has its
            // slash already.
            OpenPathField(d, d.folder == "/" ? "/" : d.folder + "/", true);
            return;
        }
        if (d.pathOpen) {
            if (ch == 13 || ch == 3) {
                GoToTyped(d, PathFieldText(d));
            } else if (ch == 27 || (cmd && ch == '.')) {
                ClosePathField(d);
            } else if (!cmd || ch == 'a' || ch == 'A' || ch == 'c' || ch == 'C' || ch == 'x' || ch == 'X' ||
                       ch == 'v' || ch == 'V') {
                if (!cmd && (ch == 30 || ch == 31 || ch == 9)) return;  // the list's keys; no tabs in a path
                SetPortWindowPort(d.window);
                HandleControlKey(d.pathField, SInt16((ev.message & keyCodeMask) >> 8), SInt16(ch), ev.modifiers);
                // A complaint about the earlier text no longer fits once the text is being
                // changed.
                SetStatus(d, "");
            }
            // Keys the field has no use for end here too, so an arrow or a command cannot move the
            // list behind the open field.
            return;
        }
        // Without a name field, a typed "/" or "~" starts a location.
        if (!d.nameField && !cmd && (ch == '/' || ch == '~')) {
            OpenPathField(d, std::string(1, char(ch)), false);
            return;
        }
    }
    if (ch == 13 || ch == 3) {
        Accept(d);
        return;
    }
    if (ch == 27 || (cmd && ch == '.')) {
        Finish(d, kNavUserActionCancel);
        return;
    }
    if (d.kind == Kind::askSave) {
        if (cmd && (ch == 'd' || ch == 'D')) Finish(d, kNavUserActionDontSaveChanges);
        return;
    }
    // Has to stand before the plain arrow test, which does not look at the Command key and would
    // move the selection instead.
    if (cmd && ch == 30) {
        if (d.folder != "/") GoTo(d, ParentOf(d.folder));
        return;
    }
    if (ch == 30 || ch == 31) {
        MoveSelection(d, ch == 30 ? -1 : 1);
        UpdatePreview(d);
        return;
    }
    // The name field's command keys: select all, copy, cut, paste.
    const bool fieldCommand = ch == 'a' || ch == 'A' || ch == 'c' || ch == 'C' || ch == 'x' || ch == 'X' ||
                              ch == 'v' || ch == 'V';
    // Command keys go no further, unless they are the editing ones and there is a name field to
    // take them; otherwise Command with a letter would count as typing.
    if (cmd && !(d.nameField && fieldCommand)) return;
    if (d.nameField) {
        SetPortWindowPort(d.window);
        HandleControlKey(d.nameField, SInt16((ev.message & keyCodeMask) >> 8), SInt16(ch), ev.modifiers);
        // The change is taken into the name at once, so that the characters
        // the field cannot show stay where they are.
        d.saveName = CurrentName(d);
        return;
    }
    if (ch >= 32) {
        TypeSelect(d, ch);
        UpdatePreview(d);
    }
}

// Builds the window, tells the client, then serves events until Finish has been called. The custom
// area is asked for before the window exists, because its size goes into the window's. The window
// is hidden at the end but not yet disposed of: NavDialogRun still sends two callbacks and reads
// the custom controls.
void RunInteractive(OpaqueNavDialogRef& d) {
    if (d.kind == Kind::askSave) {
        BuildAskWindow(d);
    } else {
        Customize(d, Point{kCustomTop, kCustomLeft});
        BuildFileWindow(d);
    }
    Callback(d, kNavCBStart);
    // The start callback goes out even without a window, so a client that sets up in kNavCBStart
    // and cleans up in kNavCBTerminate sees both.
    if (!d.window) {
        Finish(d, kNavUserActionCancel);
        return;
    }
    if (d.kind != Kind::askSave) Callback(d, kNavCBNewLocation);
    while (!d.done) {
        EventRecord ev;
        // With somebody waiting, the call may sleep 6 ticks, a tenth of a second, so an idle
        // dialog does not use up the processor. Fed from a queue it does not sleep at all. The
        // setting is read anew each round.
        WaitNextEvent(everyEvent, &ev, N().waitForInput ? 6 : 0, nullptr);
        // The dialog serves no high-level event: it waits for the main loop.
        if (ev.what == kHighLevelEvent) pv::ui::HoldUnservedHighLevelEvent();
        switch (ev.what) {
        case mouseDown: HandleMouse(d, ev); break;
        case keyDown:
        case autoKey: HandleKey(d, ev); break;
        case updateEvt: {
            WindowRef w = reinterpret_cast<WindowRef>(ev.message);
            if (w == d.window) {
                Redraw(d);
            } else {
                Callback(d, kNavCBEvent, &ev);
                // Nobody drew it: validate it, or its update would come back
                // before every other event.
                if (pv::ui::detail::Valid(w) && !EmptyRgn(w->updateRgn)) {
                    BeginUpdate(w);
                    EndUpdate(w);
                }
            }
            break;
        }
        case nullEvent:
            // Gives the controls their idle time, which is what makes the insertion point blink.
            if (d.window) IdleControls(d.window);
            Callback(d, kNavCBEvent, &ev);
            // Comes after the client has had its null event, so input it queues there is still
            // served. When the queue is dry and nobody waits, no event could end the dialog any
            // more, and without this cancel the loop would run for ever.
            if (!N().waitForInput && InputQueueEmpty()) {
                NavigationWriteErrorLine("[PV] " + std::string(d.kind == Kind::askSave ? "Save changes dialog" : "File dialog") +
                               " \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no input, cancelled");
                Finish(d, kNavUserActionCancel);
            }
            break;
        default: Callback(d, kNavCBEvent, &ev); break;
        }
    }
    // Accept has already stored the name for a save. In every other ending the field's text is
    // taken here, so the client can ask for it after a cancel as well.
    if (d.kind == Kind::putFile && d.nameField && d.action != kNavUserActionSaveAs) d.saveName = CurrentName(d);
    if (d.window) HideWindow(d.window);
}

// ---- Steps of the headless answers

// The control and rectangle (local) of item n of the client's area.
bool CustomItem(const OpaqueNavDialogRef& d, SInt16 item, ControlRef* control, Rect* box) {
    if (!d.window || d.customFirst < 0 || item < 1) return false;
    // customFirst is the number of items that stood before the client's, so with 2 of them the
    // client's item 1 is dialog item 3. False for a number past the last item is what ends the
    // loop in CustomValues.
    const DialogItemIndex n = DialogItemIndex(d.customFirst + item);
    if (n > CountDITL(d.window)) return false;
    GetDialogItem(d.window, n, nullptr, nullptr, box);
    *control = nullptr;
    GetDialogItemAsControl(d.window, n, control);
    return true;
}

EventRecord MakeEvent(EventKind what, Point where) {
    EventRecord ev{};
    ev.what = what;
    ev.when = TickCount();
    ev.where = where;
    return ev;
}

// The control values of the custom items in order (0 for an item that is no control).
std::vector<SInt16> CustomValues(const OpaqueNavDialogRef& d) {
    std::vector<SInt16> values;
    ControlRef c = nullptr;
    Rect box;
    for (SInt16 item = 1; CustomItem(d, item, &c, &box); ++item) values.push_back(c ? GetControlValue(c) : 0);
    return values;
}

// Plays one step for the client as the window would: the client's event procedure gets an event
// and can react, for instance by setting another name. A step that names no existing item or entry
// is skipped with a line, and the run goes on with the next.
void RunStep(OpaqueNavDialogRef& d, const Step& step) {
    if (step.kind == Step::Kind::typeName) {
        if (d.kind == Kind::putFile) SetName(d, step.name);
        // A null event follows the name, as in the interactive loop, so that a client which looks
        // at the name on idle notices the change.
        EventRecord ev = MakeEvent(nullEvent, Point{0, 0});
        Callback(d, kNavCBEvent, &ev);
        return;
    }
    ControlRef c = nullptr;
    Rect box;
    if (!CustomItem(d, step.item, &c, &box)) {
        NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no custom item " +
                       std::to_string(step.item) + ", step skipped");
        return;
    }
    if (step.kind == Step::Kind::choosePopup && c && IsControlActive(c)) {
        // The entry must lie within the control's range: with a minimum of 1 and a maximum of 3,
        // entry 4 is skipped and the client hears nothing of it.
        if (step.entry < GetControlMinimum(c) || step.entry > GetControlMaximum(c)) {
            NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no entry " +
                           std::to_string(step.entry) + " in custom item " + std::to_string(step.item) +
                           ", step skipped");
            return;
        }
        // Set before the callback, since the client reads the control's value when it gets the
        // click.
        SetControlValue(c, step.entry);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // LocalToGlobal works from the current port, so the window's has to be set for it. The event
    // then carries the middle of the item in screen coordinates, as a real click would: a box from
    // 20 to 40 down and 30 to 130 across gives v 30, h 80, plus the window's position.
    SetPortWindowPort(d.window);
    Point where{short((box.top + box.bottom) / 2), short((box.left + box.right) / 2)};
    LocalToGlobal(&where);
    SetPort(saved);
    EventRecord ev = MakeEvent(mouseDown, where);
    Callback(d, kNavCBEvent, &ev);
}

// The common part of all the create calls. The out parameter is cleared before memory is asked
// for, so a failure leaves null there. The callers add their own fields after it has succeeded.
OSStatus Create(Kind kind, const NavDialogCreationOptions* options, NavEventUPP eventProc, void* clientData,
                NavDialogRef* outDialog) {
    if (!outDialog) return paramErr;
    *outDialog = nullptr;
    auto* d = new (std::nothrow) OpaqueNavDialogRef;
    if (!d) return memFullErr;
    d->kind = kind;
    if (options) d->options = *options;
    else NavGetDefaultDialogCreationOptions(&d->options);
    // The structure copy above copied just the pointers. Retaining each string lets the client
    // release its own as soon as the create call returns; NavDialogDispose gives these references
    // back.
    for (CFStringRef* s : {&d->options.clientName, &d->options.windowTitle, &d->options.actionButtonLabel,
                           &d->options.cancelButtonLabel, &d->options.saveFileName, &d->options.message})
        *s = Retained(*s);
    d->eventProc = eventProc;
    d->clientData = clientData;
    d->saveName = d->options.saveFileName ? CFToUtf8(d->options.saveFileName) : "untitled";
    *outDialog = d;
    return noErr;
}

void ReadTypeList(OpaqueNavDialogRef& d, NavTypeListHandle list) {
    if (!list || !*list) return;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(list));
    // The part before the types takes 8 bytes. A handle too small for it counts as no list, and
    // then every file passes.
    if (bytes < 8) return;
    d.hasTypeList = true;
    const short count = (**list).osTypeCount;
    const long room = (bytes - 8) / 4;
    // The stated count is limited to what the handle really holds: 16 bytes have room for (16 - 8)
    // / 4 = 2 types, so a count of 5 reads 2. A negative count reads none, and an empty list
    // filters nothing.
    const long n = std::clamp<long>(count, 0, room);
    const OSType* types = (**list).osType;
    d.types.assign(types, types + n);
}

}  // namespace

// ---- Public calls

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
    if (!outOptions) return paramErr;
    *outOptions = NavDialogCreationOptions{};
    return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                void* inClientData, NavDialogRef* outDialog) {
    const OSStatus err = Create(Kind::getFile, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    // The types are copied out of the handle here, so the client may dispose of it once this call
    // returns.
    ReadTypeList(**outDialog, inTypeList);
    (*outDialog)->filterProc = inFilterProc;
    (*outDialog)->previewProc = inPreviewProc;
    return noErr;
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                   NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                   NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog) {
    const OSStatus err = Create(Kind::chooseFile, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    ReadTypeList(**outDialog, inTypeList);
    (*outDialog)->filterProc = inFilterProc;
    (*outDialog)->previewProc = inPreviewProc;
    return noErr;
}

OSStatus NavCreateChooseObjectDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
                                     NavDialogRef* outDialog) {
    // There is no type list in this kind of dialog: a filter procedure, if given, is what narrows
    // the choice, and both files and folders can be returned.
    const OSStatus err = Create(Kind::chooseObject, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    (*outDialog)->filterProc = inFilterProc;
    (*outDialog)->previewProc = inPreviewProc;
    return noErr;
}

OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog) {
    const OSStatus err = Create(Kind::chooseFolder, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    (*outDialog)->filterProc = inFilterProc;
    return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog) {
    const OSStatus err = Create(Kind::putFile, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    (*outDialog)->fileType = inFileType;
    (*outDialog)->fileCreator = inFileCreator;
    return noErr;
}

OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
                                       NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog) {
    // Tested before Create, so no dialog has been made that would need disposing of.
    if (inAction > kNavSaveChangesQuittingApplication) return paramErr;
    const OSStatus err = Create(Kind::askSave, inOptions, inEventProc, inClientData, outDialog);
    if (err != noErr) return err;
    (*outDialog)->askAction = inAction;
    return noErr;
}

// Returns when the dialog is over, with noErr even after a cancel; the outcome is read through
// NavDialogGetUserAction and NavDialogGetReply. Whichever way the run takes, a file dialog's
// client gets kNavCBStart, kNavCBNewLocation, kNavCBUserAction and kNavCBTerminate in this order,
// with events between.
OSStatus NavDialogRun(NavDialogRef inDialog) {
    if (!ValidDialog(inDialog)) return paramErr;
    OpaqueNavDialogRef& d = *inDialog;
    if (d.running) return kNavWrongDialogStateErr;
    d.running = true;
    // What the last run left is cleared here, so the same dialog can be run again. Its folder and
    // name are kept and serve as the starting point.
    d.done = false;
    d.action = kNavUserActionNone;
    d.chosen.clear();
    d.replacing = false;
    // Looks at the queue for this sort of dialog, so an answer meant for a save-changes question
    // does not end a file dialog. A preset answer goes before queued input.
    const bool preset = d.kind == Kind::askSave ? !N().saveChangesAnswers.empty() : !N().fileAnswers.empty();
    const bool headless = !preset && !N().waitForInput && InputQueueEmpty();
    if (!preset && !headless) {
        // The window is made first, so that kNavCBStart can find it.
        if (d.kind != Kind::askSave) d.folder = StartFolder(d);
        RunInteractive(d);
    } else {
        if (d.kind != Kind::askSave) {
            d.folder = StartFolder(d);
            Customize(d, Point{10, 10});
            BuildCustomWindow(d);
        }
        // Sent after the window is made, because clients add their controls in this callback and
        // kNavCtlAddControlList refuses without a window.
        Callback(d, kNavCBStart);
        if (d.kind != Kind::askSave) Callback(d, kNavCBNewLocation);
        if (d.kind == Kind::askSave) {
            if (preset) {
                const NavUserAction a = N().saveChangesAnswers.front();
                N().saveChangesAnswers.pop_front();
                Finish(d, a);
            } else {
                NavigationWriteErrorLine("[PV] Save changes dialog \"" +
                               pv::text::MacRomanToUtf8(d.options.saveFileName ? CFToMacRoman(d.options.saveFileName)
                                                                               : std::string("untitled")) +
                               "\": no input, cancelled");
                Finish(d, kNavUserActionCancel);
            }
        } else {
            if (preset) {
                // Copied before the pop, which destroys the queue's own element.
                const FileAnswer answer = N().fileAnswers.front();
                N().fileAnswers.pop_front();
                std::deque<Step> steps;
                // All waiting steps are taken out at once before the first is played. Steps that a
                // callback queues meanwhile are left for the next dialog.
                steps.swap(N().steps);
                // Played before the answer is worked out, so a name typed or a format chosen in a
                // step already counts for it.
                for (const Step& step : steps) RunStep(d, step);
                AnswerFromPreset(d, answer);
            } else {
                ListFolder(d);
                NavigationWriteErrorLine("[PV] File dialog \"" + pv::text::MacRomanToUtf8(Title(d)) + "\": no input, cancelled");
                Finish(d, kNavUserActionCancel);
            }
        }
    }
    // A cancelled dialog does not change where the next one starts.
    if (d.kind != Kind::askSave && !d.folder.empty() && d.action != kNavUserActionCancel) N().lastFolder = d.folder;
    if (d.kind != Kind::askSave) N().lastCustomArea = HasCustomArea(d) ? d.customRect : Rect{0, 0, 0, 0};
    // Read while the window is still there, as the controls go with it, and before the last two
    // callbacks, in which the client may alter them.
    if (d.kind != Kind::askSave) N().lastCustomValues = CustomValues(d);
    // `action` is final by now and travels in the record. The window and the name field still
    // exist in both callbacks, so the client can read its controls or set another file name;
    // TeardownWindow then takes that name over.
    Callback(d, kNavCBUserAction);
    Callback(d, kNavCBTerminate);
    TeardownWindow(d);
    d.running = false;
    d.ran = true;
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
    return ValidDialog(inDialog) ? inDialog->action : kNavUserActionNone;
}

// A cancelled dialog is no error: noErr comes back with validRecord false, so a client has to test
// that field too. The reply is emptied first without releasing anything, so an older reply must
// have gone through NavDisposeReply before it is passed in again.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply) {
    if (!ValidDialog(inDialog) || !outReply) return paramErr;
    *outReply = NavReplyRecord{};
    const OpaqueNavDialogRef& d = *inDialog;
    if (d.kind == Kind::askSave) return kNavWrongDialogClassErr;
    if (!d.ran) return kNavWrongDialogStateErr;
    if (d.chosen.empty() || d.action == kNavUserActionCancel || d.action == kNavUserActionNone) return noErr;
    NavReplyItem item;
    // A save names the file by the name the dialog ended with (the client
    // may still have changed it while the dialog terminated).
    std::string target = d.chosen;
    bool replacing = d.replacing;
    if (d.kind == Kind::putFile) {
        std::string disk;
        // If the dialog chose "/d/a.txt" and the client then set the name "a.rtf", the target
        // becomes "/d/a.rtf" and `replacing` is looked up again for that file. A name with no disk
        // form leaves the chosen path in force.
        if (pv::files::UnicodeNameToDisk(pv::text::Utf8ToUtf16(d.saveName), disk) == noErr &&
            Join(ParentOf(d.chosen), disk) != d.chosen) {
            target = Join(ParentOf(d.chosen), disk);
            if (IsFolderPath(target)) return noErr;  // no file can be written there: as cancelled
            replacing = ExistsPath(target);
        }
    }
    const OSErr specErr = pv::files::PathToSpec(target, item.spec);
    // For a save fnfErr is as good as success: the file is not there yet, but the spec names its
    // folder and its name. For an item to be opened it means that there is no spec.
    item.hasSpec = specErr == noErr || (d.kind == Kind::putFile && specErr == fnfErr);
    if (!item.hasSpec) item.spec = FSSpec{};
    if (d.kind == Kind::putFile) {
        // An FSRef can stand only for something that exists, so a save gives the folder's, with
        // the file's name in saveFileName. Clients have to treat the two kinds of reply
        // differently.
        item.hasRef = pv::files::PathToRef(ParentOf(target), item.ref) == noErr;
        outReply->saveFileName = Utf8ToCF(d.saveName);
        outReply->replacing = replacing;
    } else {
        item.hasRef = pv::files::PathToRef(d.chosen, item.ref) == noErr;
    }
    if (!item.hasSpec && !item.hasRef) return fnfErr;
    outReply->selection.push_back(item);
    // Further items follow the chosen one in list order. One that has gone since, and can be given
    // in neither form, is left out without an error.
    for (const std::string& path : d.chosenMore) {
        NavReplyItem further;
        further.hasSpec = pv::files::PathToSpec(path, further.spec) == noErr;
        further.hasRef = pv::files::PathToRef(path, further.ref) == noErr;
        if (!further.hasSpec) further.spec = FSSpec{};
        if (further.hasSpec || further.hasRef) outReply->selection.push_back(further);
    }
    // Set last, so every return above leaves the reply marked as not valid.
    outReply->validRecord = true;
    return noErr;
}

// Frees what the reply holds, not the record itself, which belongs to the caller. It may be called
// on a reply that was never filled beyond its defaults.
OSStatus NavDisposeReply(NavReplyRecord* inReply) {
    if (!inReply) return paramErr;
    Release(inReply->saveFileName);
    inReply->selection.clear();
    inReply->validRecord = false;
    return noErr;
}

void NavDialogDispose(NavDialogRef inDialog) {
    // Ignored while the dialog runs, because the loop that called the client goes on using the
    // record. A client disposes of the dialog after NavDialogRun has returned.
    if (!ValidDialog(inDialog) || inDialog->running) return;
    TeardownWindow(*inDialog);
    for (CFStringRef* s : {&inDialog->options.clientName, &inDialog->options.windowTitle,
                           &inDialog->options.actionButtonLabel, &inDialog->options.cancelButtonLabel,
                           &inDialog->options.saveFileName, &inDialog->options.message})
        Release(*s);
    inDialog->magic = 0;
    delete inDialog;
}

// Null before and after a run, and during a headless one that has no custom area.
WindowRef NavDialogGetWindow(NavDialogRef inDialog) { return ValidDialog(inDialog) ? inDialog->window : nullptr; }

CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog) {
    if (!ValidDialog(inPutFileDialog) || inPutFileDialog->kind != Kind::putFile) return nullptr;
    // Reads the field as it stands, so during the run the client gets what the user has typed so
    // far. The string belongs to the caller.
    return Utf8ToCF(CurrentName(*inPutFileDialog));
}

OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName) {
    if (!ValidDialog(inPutFileDialog) || !inFileName) return paramErr;
    if (inPutFileDialog->kind != Kind::putFile) return kNavWrongDialogClassErr;
    SetName(*inPutFileDialog, CFToUtf8(inFileName));
    return noErr;
}

OSStatus NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions) { return reply ? OSStatus(noErr) : OSStatus(paramErr); }

// The client's way back into the dialog, mostly used from inside its event procedure. What `parms`
// points to depends on the selector, and nothing here can check the type: an FSRef for a location,
// a string reference for a name, a dialog item list for added controls.
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms) {
    if (!ValidDialog(dialog)) return paramErr;
    OpaqueNavDialogRef& d = *dialog;
    switch (selector) {
    case kNavCtlSetLocation: {
        const auto* ref = static_cast<const FSRef*>(parms);
        std::string path;
        if (!ref || pv::files::RefToPath(*ref, path) != noErr || !IsFolderPath(path)) return paramErr;
        // With a window the list moves there and the client gets kNavCBNewLocation, from within
        // this very call. Without one the folder is merely stored, and StartFolder takes it up
        // when the dialog is run.
        if (d.window) GoTo(d, path);
        else d.folder = path;
        return noErr;
    }
    case kNavCtlGetLocation: {
        auto* ref = static_cast<FSRef*>(parms);
        if (!ref) return paramErr;
        // Before the first run there is no folder yet, so the one the dialog would start in is
        // reported.
        return pv::files::PathToRef(d.folder.empty() ? StartFolder(d) : d.folder, *ref);
    }
    case kNavCtlCancel:
    case kNavCtlTerminate:
        // Marks the dialog as finished; the loop ends once the client's procedure has returned. On
        // a dialog that is not running nothing happens, and noErr still comes back.
        if (d.running) Finish(d, kNavUserActionCancel);
        return noErr;
    case kNavCtlAccept:
        if (d.running && d.window) Accept(d);
        return noErr;
    case kNavCtlGotoParent:
        if (d.window && d.folder != "/") GoTo(d, ParentOf(d.folder));
        return noErr;
    case kNavCtlSetEditFileName: {
        const auto* name = static_cast<const CFStringRef*>(parms);
        return name ? OSErr(NavDialogSetSaveFileName(dialog, *name)) : OSErr(paramErr);
    }
    case kNavCtlGetEditFileName: {
        auto* name = static_cast<CFStringRef*>(parms);
        if (!name) return paramErr;
        *name = NavDialogGetSaveFileName(dialog);
        return *name ? OSErr(noErr) : OSErr(kNavWrongDialogClassErr);
    }
    case kNavCtlAddControlList: {
        // The items keep their layout, moved to the custom area's top left;
        // they must fit into the area the client asked for.
        Handle items = static_cast<Handle>(parms);
        if (!items || !*items) return paramErr;
        // Items can be added just while the dialog runs, and only to a dialog window, which
        // MakeNavWindow makes when the client has asked for an area in kNavCBCustomize.
        if (!d.running || !d.window || !HasCustomArea(d) || !pv::ui::detail::DataOf(d.window))
            return OSErr(kNavCustomControlMessageFailedErr);
        // The count before and after tells which items are new, and no change means that the
        // append failed. An item at 0, 0 in the client's list moves to the area's corner, such as
        // h 14, v 318 in the interactive window.
        const DialogItemIndex before = CountDITL(d.window);
        AppendDITL(d.window, items, overlayDITL);
        const DialogItemIndex after = CountDITL(d.window);
        if (after <= before) return OSErr(kNavCustomControlMessageFailedErr);
        for (DialogItemIndex i = DialogItemIndex(before + 1); i <= after; ++i) {
            Rect box;
            GetDialogItem(d.window, i, nullptr, nullptr, &box);
            MoveDialogItem(d.window, i, short(box.left + d.customRect.left), short(box.top + d.customRect.top));
        }
        // Kept from the first call. A second list's items follow on in the same numbering: after 3
        // items and then 2 more, the client's last is number 5.
        if (d.customFirst < 0) d.customFirst = before;
        if (IsWindowVisible(d.window)) DrawControls(d.window);
        return noErr;
    }
    case kNavCtlIsPreviewShowing: {
        auto* showing = static_cast<Boolean*>(parms);
        if (!showing) return paramErr;
        *showing = HasPreview(d);
        return noErr;
    }
    case kNavCtlGetSelection: {
        // The selected items of the list, in list order (as a reply's
        // selection; folders included).
        auto* reply = static_cast<NavReplyRecord*>(parms);
        if (!reply) return paramErr;
        // Just the selection and validRecord are rewritten; other fields of the client's record
        // stay as they are.
        reply->selection.clear();
        for (size_t i : SelectedEntries(d)) {
            const std::string path = Join(d.folder, d.entries[i].diskName);
            NavReplyItem item;
            item.hasSpec = pv::files::PathToSpec(path, item.spec) == noErr;
            item.hasRef = pv::files::PathToRef(path, item.ref) == noErr;
            if (item.hasSpec || item.hasRef) reply->selection.push_back(item);
        }
        reply->validRecord = !reply->selection.empty();
        return noErr;
    }
    case kNavCtlBrowserRedraw:
        // Reads the folder again, which is how a client makes a changed filter take effect, for
        // instance after another format was picked in its popup. Rows are rebuilt, so the
        // selection is lost.
        if (d.window) {
            ListFolder(d);
            FillList(d);
        } else {
            ListFolder(d);
        }
        return noErr;
    case kNavCtlGetFirstControlID: {
        auto* first = static_cast<DialogItemIndex*>(parms);
        if (!first) return paramErr;
        if (d.customFirst < 0) return OSErr(kNavCustomControlMessageFailedErr);
        *first = d.customFirst;
        return noErr;
    }
    default: return OSErr(kNavInvalidCustomControlMessageErr);
    }
}

OSErr NavReplyCountItems(const NavReplyRecord* reply, long* count) {
    if (!reply || !count) return paramErr;
    *count = long(reply->selection.size());
    return noErr;
}

OSErr NavReplyGetFSSpec(const NavReplyRecord* reply, long index, FSSpec* spec) {
    if (!reply || !spec) return paramErr;
    // Indexes count from 1, as in an Apple event list: 1 is selection[0]. The tests stand in this
    // order so that a negative index is caught before the conversion to an unsigned type and the
    // element is not touched until the range is known to fit.
    if (index < 1 || size_t(index) > reply->selection.size() || !reply->selection[size_t(index) - 1].hasSpec)
        return kErrAEDescNotFound;
    *spec = reply->selection[size_t(index) - 1].spec;
    return noErr;
}

OSErr NavReplyGetFSRef(const NavReplyRecord* reply, long index, FSRef* ref) {
    if (!reply || !ref) return paramErr;
    // For the reply of a save dialog, the FSRef handed out is that of the folder and not of the
    // file.
    if (index < 1 || size_t(index) > reply->selection.size() || !reply->selection[size_t(index) - 1].hasRef)
        return kErrAEDescNotFound;
    *ref = reply->selection[size_t(index) - 1].ref;
    return noErr;
}

namespace pv::ui {
// A dialog already running follows the change at its next round. ResetNavigation leaves this
// setting alone.
void SetFileDialogsWaitForInput(bool wait) { N().waitForInput = wait; }
}  // namespace pv::ui

namespace pv::ui::driver {

// Answers queue up and each file dialog run takes one, in the order given. A null path stands for
// a cancel.
void AnswerNextFileDialog(const char* posixPath) {
    FileAnswer a;
    a.kind = posixPath ? FileAnswer::Kind::path : FileAnswer::Kind::cancel;
    if (posixPath) a.path = posixPath;
    N().fileAnswers.push_back(a);
}

// The first path sets the folder; the others have to lie in the same one and need a dialog that
// allows several files. An empty list counts as a cancel.
void AnswerNextFileDialogWithItems(const std::vector<std::string>& posixPaths) {
    if (posixPaths.empty()) {
        AnswerNextFileDialog(nullptr);
        return;
    }
    FileAnswer a;
    a.kind = FileAnswer::Kind::path;
    a.path = posixPaths.front();
    a.more.assign(posixPaths.begin() + 1, posixPaths.end());
    N().fileAnswers.push_back(a);
}

// A null folder keeps the one the dialog shows. Any kind but a save dialog ends as cancelled with
// this answer.
void AnswerNextSaveDialogAsShown(const char* folderPath) {
    FileAnswer a;
    a.kind = FileAnswer::Kind::asShown;
    if (folderPath) a.path = folderPath;
    N().fileAnswers.push_back(a);
}

// Item numbers count from 1 within the client's area. Steps wait for the next file dialog that has
// a preset answer, so an answer has to be queued as well; an interactive run leaves them in the
// queue.
void ChooseCustomPopupInNextFileDialog(SInt16 item, SInt16 entry) {
    Step s;
    s.kind = Step::Kind::choosePopup;
    s.item = item;
    s.entry = entry;
    N().steps.push_back(s);
}

void ClickCustomItemInNextFileDialog(SInt16 item) {
    Step s;
    s.kind = Step::Kind::click;
    s.item = item;
    N().steps.push_back(s);
}

void TypeNameInNextFileDialog(const char* utf8) {
    Step s;
    s.kind = Step::Kind::typeName;
    // A null pointer counts as an empty name. Dialogs other than save dialogs ignore the name but
    // still pass the null event to their client.
    s.name = utf8 ? utf8 : "";
    N().steps.push_back(s);
}

// A queue of its own, so these answers and those for file dialogs can be prepared in any order.
void AnswerNextSaveChanges(NavUserAction action) { N().saveChangesAnswers.push_back(action); }

// Names in UTF-8 as on disk, in the order of the rows, from the last folder listed by any dialog.
// A copy, so a later dialog does not change it.
std::vector<std::string> NextFileDialogItems() { return N().lastListing; }

Rect LastFileDialogCustomArea() { return N().lastCustomArea; }

std::vector<SInt16> LastFileDialogCustomValues() { return N().lastCustomValues; }

std::string LastFileDialogStatus() { return N().lastStatus; }

}  // namespace pv::ui::driver

namespace pv::ui::detail {
// Forgets answers, steps and everything recorded about the last dialog, so one test cannot
// influence the next; file dialogs start in the home folder again. Dialogs that still exist keep
// their own folder and name.
void ResetNavigation() {
    N().fileAnswers.clear();
    N().steps.clear();
    N().saveChangesAnswers.clear();
    N().lastListing.clear();
    N().lastFolder.clear();
    N().lastCustomArea = Rect{0, 0, 0, 0};
    N().lastCustomValues.clear();
    N().lastStatus.clear();
}
}  // namespace pv::ui::detail
