// Navigation Services stand-in: the standard open, choose and save file
// dialogs and the ask-save-changes dialog, as our own modal windows drawn by
// the window server (a folder label with an "enclosing folder" button, a list
// of the folder's items after the type list and the filter procedure, a name
// field when saving, Cancel and Open/Save buttons; folders open with a
// double-click).
//
// Ctrl+L (and, in dialogs without a name field, a typed "/" or "~") opens a
// location field in the folder label's place. Return there shows the folder
// it names ("~" and "~/..." are in the home folder, other relative
// locations in the folder shown), or opens or chooses the file it names;
// what cannot be taken is said below the list and the field stays; Escape
// closes it. In a save dialog a name with a "/" in the name field is such a
// location: its folder is shown, and a file's name in it is saved there.
//
// Apple events are not part of this layer yet, so two Carbon shapes are
// simplified, and callers use these forms:
//  - NavReplyRecord::selection is a plain vector of NavReplyItem (an FSSpec
//    and, for an existing item, its FSRef) instead of an AEDescList; read it
//    with NavReplyCountItems / NavReplyGetFSSpec / NavReplyGetFSRef or
//    directly. For a save dialog the one item names the file to write (which
//    need not exist); its parent folder's FSRef is in `ref`.
//  - A filter procedure gets a NavFilterItem (the item's FSSpec and FSRef)
//    instead of an AEDesc; descriptorType says which one is meaningful
//    (typeFSS when the name fits an FSSpec, else typeFSRef).
//  - kNavCtlSetLocation of NavCustomControl takes a const FSRef* (a folder);
//    kNavCtlGetSelection fills a NavReplyRecord* with the selected items;
//    kNavCtlIsPreviewShowing answers in a Boolean*.
//  - A preview procedure finds the item to show as a NavFilterItem* in
//    callBackParms->eventData.eventDataParms.param (nil: nothing selected)
//    and draws into previewRect of the dialog's window (its current port).
//    The interactive dialog shows a preview panel beside the list when it has
//    a preview procedure and kNavAllowPreviews is set; it asks the procedure
//    again whenever the selection changes.
//  - Get-file dialogs with kNavAllowMultipleFiles take several files (shift-
//    and command-clicks); the reply lists them in list order.
//
// Without a person at the keyboard (the headless back end) a file dialog that
// would wait with an empty input queue cancels and writes one line to
// standard error, unless a test preset the answer with
// pv::ui::driver::AnswerNextFileDialog; an ask-save-changes dialog cancels in
// the same way unless pv::ui::driver::AnswerNextSaveChanges preset it.
//
// The event procedure of a file dialog gets, in this order: kNavCBCustomize
// (customRect has its top left where the custom area goes and no width; the
// client widens it to ask for an area below the browser), kNavCBStart (the
// client adds its items with kNavCtlAddControlList and learns their numbers
// with kNavCtlGetFirstControlID), kNavCBNewLocation for the folder first
// shown, then kNavCBEvent with null events, mouse-downs in the custom area
// (after the control under the mouse was tracked) and update events of other
// windows, kNavCBUserAction and kNavCBTerminate. With a custom area the
// dialog's window is a dialog (GetDialogFromWindow), whose items are the
// client's items; it exists until the terminate message is handled. A save
// dialog's reply names the file in the chosen folder by the name the field
// holds after the terminate message.
//
// The headless back end runs the same messages when it answers at once: with
// a custom area the client's items live in an invisible dialog, and the steps
// queued with ChooseCustomPopupInNextFileDialog, ClickCustomItemInNextFileDialog
// and TypeNameInNextFileDialog act on it after kNavCBStart, before the answer.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueNavDialogRef;
using NavDialogRef = OpaqueNavDialogRef*;

using NavDialogOptionFlags = UInt32;
using NavUserAction = UInt32;
using NavEventCallbackMessage = SInt32;
using NavFilterModes = SInt16;
using NavAskSaveChangesAction = UInt32;
using NavAskSaveChangesResult = UInt32;
using NavCustomControlMessage = SInt32;
using NavTranslationOptions = UInt32;
using WindowModality = UInt32;
using DescType = FourCharCode;

enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};

enum : NavDialogOptionFlags {
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800,
    kNavSupportPackages = 0x00001000,
    kNavAllowOpenPackages = 0x00002000,
    kNavDontAddRecents = 0x00004000,
    kNavDontUseCustomFrame = 0x00008000,
    kNavDontConfirmReplacement = 0x00010000,
    kNavPreserveSaveFileExtension = 0x00020000,
    kNavDefaultNavDlogOptions = kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews |
                                kNavAllowMultipleFiles,
};

enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
    kNavUserActionNewFolder = 5,
    kNavUserActionSaveChanges = 6,
    kNavUserActionDontSaveChanges = 7,
    kNavUserActionDiscardChanges = 8,
    kNavUserActionReviewDocuments = 9,
    kNavUserActionDiscardDocuments = 10,
};

enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBAdjustRect = 4,
    kNavCBNewLocation = 5,
    kNavCBShowDesktop = 6,
    kNavCBSelectEntry = 7,
    kNavCBPopupMenuSelect = 8,
    kNavCBAccept = 9,
    kNavCBCancel = 10,
    kNavCBAdjustPreview = 11,
    kNavCBUserAction = 12,
    kNavCBOpenSelection = SInt32(0x80000000u),
};

enum : NavFilterModes {
    kNavFilteringBrowserList = 0,
    kNavFilteringFavorites = 1,
    kNavFilteringRecents = 2,
    kNavFilteringShortCutVolumes = 3,
    kNavFilteringLocationPopup = 4,
};

enum : NavAskSaveChangesAction {
    kNavSaveChangesOther = 0,
    kNavSaveChangesClosingDocument = 1,
    kNavSaveChangesQuittingApplication = 2,
};

enum : NavCustomControlMessage {
    kNavCtlShowDesktop = 0,
    kNavCtlSortBy = 1,
    kNavCtlSortOrder = 2,
    kNavCtlScrollHome = 3,
    kNavCtlScrollEnd = 4,
    kNavCtlPageUp = 5,
    kNavCtlPageDown = 6,
    kNavCtlGetLocation = 7,   // parms: FSRef* (out)
    kNavCtlSetLocation = 8,   // parms: const FSRef* (a folder)
    kNavCtlGetSelection = 9,
    kNavCtlSetSelection = 10,
    kNavCtlShowSelection = 11,
    kNavCtlOpenSelection = 12,
    kNavCtlEjectVolume = 13,
    kNavCtlNewFolder = 14,
    kNavCtlCancel = 15,
    kNavCtlAccept = 16,
    kNavCtlIsPreviewShowing = 17,
    kNavCtlAddControl = 18,
    kNavCtlAddControlList = 19,     // parms: Handle (a 'DITL'), laid out from the custom area's top left
    kNavCtlGetFirstControlID = 20,  // parms: DialogItemIndex* (out): the number of items before the client's
    kNavCtlSelectCustomType = 21,
    kNavCtlSelectAllType = 22,
    kNavCtlGetEditFileName = 23,    // parms: CFStringRef* (out, a new reference the caller releases)
    kNavCtlSetEditFileName = 24,    // parms: const CFStringRef*
    kNavCtlSelectEditFileName = 25,
    kNavCtlBrowserSelectAll = 26,
    kNavCtlGotoParent = 27,
    kNavCtlSetActionState = 28,
    kNavCtlBrowserRedraw = 29,
    kNavCtlTerminate = 30,
};

enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };

enum : DescType {
    typeFSS = FourCC("fss "),
    typeFSRef = FourCC("fsrf"),
};

// Navigation Services status codes.
enum : OSStatus {
    kNavWrongDialogStateErr = -5694,
    kNavWrongDialogClassErr = -5695,
    kNavInvalidSystemConfigErr = -5696,
    kNavCustomControlMessageFailedErr = -5697,
    kNavInvalidCustomControlMessageErr = -5698,
    kNavMissingKindStringErr = -5699,
};

enum : UInt16 { kNavDialogCreationOptionsVersion = 0, kNavReplyRecordVersion = 2, kNavCBRecVersion = 1 };

// Options of the Create calls. The CFStrings are retained by the dialog
// (the caller keeps and releases its own). windowTitle nil: "Open", "Save",
// "Choose a File" or the client name; actionButtonLabel / cancelButtonLabel
// nil: "Open"/"Save"/"Choose" and "Cancel"; saveFileName nil: "untitled".
struct NavDialogCreationOptions {
    UInt16 version = kNavDialogCreationOptionsVersion;
    NavDialogOptionFlags optionFlags = kNavDefaultNavDlogOptions;
    Point location{-1, -1};  // global top left of the window; -1, -1 centres it
    CFStringRef clientName = nullptr;
    CFStringRef windowTitle = nullptr;
    CFStringRef actionButtonLabel = nullptr;
    CFStringRef cancelButtonLabel = nullptr;
    CFStringRef saveFileName = nullptr;
    CFStringRef message = nullptr;
    UInt32 preferenceKey = 0;
    void* popupExtension = nullptr;  // CFArrayRef; not used
    WindowModality modality = kWindowModalityAppModal;
    WindowRef parentWindow = nullptr;
};

// The type list: in a handle, the signature of the application, a reserved
// word, the number of types and the types. The dialog reads at most as many
// types as the handle holds.
struct NavTypeList {
    OSType componentSignature = 0;
    short reserved = 0;
    short osTypeCount = 0;
    OSType osType[1] = {0};
};
using NavTypeListPtr = NavTypeList*;
using NavTypeListHandle = NavTypeListPtr*;
constexpr Size NavTypeListBytes(int count) { return Size(8 + 4 * (count > 1 ? count : 1)); }

// One chosen item of a reply (see the file header).
struct NavReplyItem {
    FSSpec spec;
    FSRef ref;
    bool hasSpec = false;  // false when the name does not fit an FSSpec
    bool hasRef = false;   // save dialogs: ref is the target's folder
};

struct NavReplyRecord {
    UInt16 version = kNavReplyRecordVersion;
    Boolean validRecord = false;
    Boolean replacing = false;
    Boolean isStationery = false;
    Boolean translationNeeded = false;
    std::vector<NavReplyItem> selection;  // stands in for the AEDescList
    ScriptCode keyScript = 0;
    CFStringRef saveFileName = nullptr;   // save dialogs: the name typed (owned by the reply)
    Boolean saveFileExtensionHidden = false;
};

// What a filter procedure learns about an item.
struct NavFileOrFolderInfo {
    UInt16 version = 0;
    Boolean isFolder = false;
    // The Finder's invisible flag is clear. Names starting with "." count as
    // visible here, so that a filter's own rule decides about them (without a
    // filter procedure the dialog hides them).
    Boolean visible = true;
    UInt32 creationDate = 0;
    UInt32 modificationDate = 0;
    struct {
        Boolean locked = false;
        UInt32 dataSize = 0;
        UInt32 resourceSize = 0;
        FInfo finderInfo;
    } fileInfo;
    struct {
        UInt32 numberOfFiles = 0;
        Boolean isPackage = false;  // our own: a bundle folder offered as one item
    } folderInfo;
};

struct NavFilterItem {
    DescType descriptorType = typeFSS;
    FSSpec spec;
    FSRef ref;
};

// The record handed to the event procedure.
struct NavEventData {
    union {
        EventRecord* event;
        void* param;
    } eventDataParms{nullptr};
    SInt16 itemHit = 0;
};
struct NavCBRec {
    UInt16 version = kNavCBRecVersion;
    NavDialogRef context = nullptr;
    WindowRef window = nullptr;
    Rect customRect;
    Rect previewRect;
    NavEventData eventData;
    NavUserAction userAction = kNavUserActionNone;
};
using NavCBRecPtr = NavCBRec*;

// Procedures (plain function pointers). The event procedure gets the
// messages listed in the file header.
using NavEventProcPtr = void (*)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                 void* callBackUD);
using NavEventUPP = NavEventProcPtr;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr p) { return p; }
inline void DisposeNavEventUPP(NavEventUPP) {}

using NavObjectFilterProcPtr = Boolean (*)(NavFilterItem* theItem, void* info, void* callBackUD,
                                           NavFilterModes filterMode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr p) { return p; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr callBackParms, void* callBackUD);
using NavPreviewUPP = NavPreviewProcPtr;
inline NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr p) { return p; }
inline void DisposeNavPreviewUPP(NavPreviewUPP) {}

// ---- Creating, running and disposing
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                   NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                   NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
// Chooses one file or folder: a double-click opens a folder, the Choose
// button takes the selected item or, with none, the folder shown.
OSStatus NavCreateChooseObjectDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
                                     NavDialogRef* outDialog);
OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
                                       NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
// Shows the dialog and runs it until the user acts (application-modal).
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
// kNavWrongDialogStateErr before the dialog ran; a cancelled dialog gives a
// reply with validRecord false.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* inReply);
void NavDialogDispose(NavDialogRef inDialog);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);  // nil unless running
// The name in the save dialog's field (a new reference the caller releases).
CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog);
OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName);
OSStatus NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions howToTranslate);
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);

// ---- Reply accessors (see the file header)
OSErr NavReplyCountItems(const NavReplyRecord* reply, long* count);
// index from 1; errAEDescNotFound (-1701) when out of range or the item has
// no such form.
OSErr NavReplyGetFSSpec(const NavReplyRecord* reply, long index, FSSpec* spec);
OSErr NavReplyGetFSRef(const NavReplyRecord* reply, long index, FSRef* ref);

namespace pv::ui {
// The display back end turns this on: file dialogs then wait for input
// instead of cancelling when the queue is empty.
void SetFileDialogsWaitForInput(bool wait);
}  // namespace pv::ui

namespace pv::ui::driver {
// The next file dialog (open, choose or save) that runs answers with this
// POSIX path (UTF-8) instead of waiting; nullptr answers Cancel. Several calls
// queue several answers, used in order. An open dialog lists the path's
// folder and answers only when the item is offered there (after the type
// list and the filter); otherwise it cancels with a line on standard error.
void AnswerNextFileDialog(const char* posixPath);
// The same for a multiple choice: the first path is the answer, the others
// (in the same folder) join it when the dialog allows several files.
void AnswerNextFileDialogWithItems(const std::vector<std::string>& posixPaths);
// The next ask-save-changes dialog answers kNavUserActionSaveChanges,
// kNavUserActionDontSaveChanges or kNavUserActionCancel.
void AnswerNextSaveChanges(NavUserAction action);
// The next save dialog answers Save with the name its field shows at that
// moment, in the folder (POSIX path) given, or in the folder it shows when
// the path is nil.
void AnswerNextSaveDialogAsShown(const char* folderPath);
// Steps of the next file dialog that answers at once (a preset answer), taken
// after kNavCBStart and before the answer, in the order queued. Items are
// counted from 1 in the client's custom area. Choosing a popup entry sets
// the popup's value and sends the mouse-down on it; a click sends a
// mouse-down at the item's centre; typing puts the name (UTF-8) into the
// name field and sends a null event. Steps that find no such item are
// skipped with a line on standard error.
void ChooseCustomPopupInNextFileDialog(SInt16 item, SInt16 entry);
void ClickCustomItemInNextFileDialog(SInt16 item);
void TypeNameInNextFileDialog(const char* utf8);
// The custom area (local to the dialog's window) the last file dialog ran
// with; empty when it had none.
Rect LastFileDialogCustomArea();
// The control values of the last file dialog's custom items (item 1 first)
// as it answered, after its steps; 0 for an item that is no control, empty
// when it had no custom items.
std::vector<SInt16> LastFileDialogCustomValues();
// The last complaint a file dialog's status line showed (UTF-8; a location
// that could not be taken), until ResetNavigation.
std::string LastFileDialogStatus();
// The names (UTF-8) the last file dialog listed, after filtering, in the
// order shown.
std::vector<std::string> NextFileDialogItems();
}  // namespace pv::ui::driver

namespace pv::ui::detail {
// Clears the preset answers and steps, the last listing and the remembered
// folder (tests).
void ResetNavigation();
}  // namespace pv::ui::detail
