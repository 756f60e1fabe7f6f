// Dialog Manager stand-in: dialogs and alerts built from 'DLOG', 'DITL' and
// 'ALRT' resources (or from item lists made in memory), modal dialog
// handling with filter procedures, modeless dialog events, item access, the
// parameter texts ^0 to ^3 and the standard alerts.
//
// A dialog is a window (DialogRef is WindowRef) whose `dialog` pointer holds
// the Dialog Manager's data. Every item is a control of the window's control
// hierarchy: buttons, checkboxes and radio buttons are push buttons,
// checkboxes and radio buttons; static and edit texts are static-text and
// edit-text controls; user items are user panes that call the item's
// UserItemUPP to draw; icons ('cicn', else the icon family of the id) are
// drawn by the Dialog Manager inside a user pane; picture items are user
// panes that stay empty (QuickDraw has no picture player yet); resource
// controls come from their 'CNTL' (a user pane when it is missing), placed
// at the item's rectangle. GetDialogItem answers the ControlRef (cast to Handle)
// of every item but user items, for which it answers the UserItemUPP set
// through SetDialogItem (nil until one is set).
//
// Without a person at the keyboard (the headless back end) a modal dialog or
// alert that would wait with an empty input queue answers its default item
// at once and writes one line to standard error ("[PV] Dialog <id>: no
// input, item <n>"; alerts "[PV] Alert <id>: <parameter texts>" and "[PV]
// Alert: <text> <explanation>"), unless a test preset the answer with
// pv::ui::driver::AnswerNextModal. Return, Enter, Escape and Command-period
// never reach an edit text of a modal dialog: without a usable default or
// cancel item they are dropped.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct TERec;
using TEHandle = TERec**;  // TextEdit.h

using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemIndexZeroBased = SInt16;
using DialogItemType = SInt16;
using DITLMethod = SInt16;
using AlertType = SInt16;

// Item kinds of a 'DITL' entry and of GetDialogItem / SetDialogItem.
enum : DialogItemType {
    kUserDialogItem = 0,
    kHelpDialogItem = 1,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kRadioButtonDialogItem = 6,
    kResourceControlDialogItem = 7,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128,
    // The classic lower-case names.
    userItem = 0,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128,
};

enum : DialogItemIndex {
    kStdOkItemIndex = 1,
    kStdCancelItemIndex = 2,
};

// Alert icons of the 'ALRT' kinds and of StandardAlert.
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
    stopIcon = 0,
    noteIcon = 1,
    cautionIcon = 2,
};

// Items of a standard alert.
enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// AppendDITL methods; a negative value -n places the new items relative to
// item n (to its right, as appendDITLRight does for the whole dialog).
enum : DITLMethod {
    overlayDITL = 0,
    appendDITLRight = 1,
    appendDITLBottom = 2,
};

// Window positions of the standard alerts and of the 'DLOG' / 'ALRT'
// position rule (its trailing word).
enum : UInt16 {
    kWindowNoPosition = 0x0000,
    kWindowDefaultPosition = 0x0000,
    kWindowCenterMainScreen = 0x280A,
    kWindowAlertPositionMainScreen = 0x300A,
    kWindowStaggerMainScreen = 0x380A,
    kWindowCenterParentWindow = 0xA80A,
    kWindowAlertPositionParentWindow = 0xB00A,
    kWindowStaggerParentWindow = 0xB80A,
    kWindowCenterParentWindowScreen = 0x680A,
    kWindowAlertPositionParentWindowScreen = 0x700A,
    kWindowStaggerParentWindowScreen = 0x780A,
};

// Flags of NewFeaturesDialog and of a 'dlgx' resource (accepted; every
// dialog here uses the control hierarchy and the theme background).
enum : UInt32 {
    kDialogFlagsUseThemeBackground = 1u << 0,
    kDialogFlagsUseControlHierarchy = 1u << 1,
    kDialogFlagsHandleMovableModal = 1u << 2,
    kDialogFlagsUseThemeControls = 1u << 3,
};

// Filter procedure of ModalDialog and the alerts: called with every event
// (null events too) before the standard handling; it may change the event.
// Returning true ends ModalDialog with *itemHit as the filter set it (an
// alert goes on waiting when that is not a positive item); returning false
// lets the standard handling see the event.
using ModalFilterUPP = Boolean (*)(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
using ModalFilterProcPtr = ModalFilterUPP;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr p) { return p; }
inline void DisposeModalFilterUPP(ModalFilterUPP) {}
inline Boolean InvokeModalFilterUPP(DialogRef d, EventRecord* e, DialogItemIndex* i, ModalFilterUPP p) {
    return p ? p(d, e, i) : false;
}

// Drawing procedure of a user item, called with the dialog's port current.
using UserItemUPP = void (*)(DialogRef theDialog, DialogItemIndex itemNo);
using UserItemProcPtr = UserItemUPP;
inline UserItemUPP NewUserItemUPP(UserItemProcPtr p) { return p; }
inline void DisposeUserItemUPP(UserItemUPP) {}
inline void InvokeUserItemUPP(DialogRef d, DialogItemIndex i, UserItemUPP p) {
    if (p) p(d, i);
}

// The parameters of StandardAlert. A button text of kAlertDefaultOKText,
// kAlertDefaultCancelText or kAlertDefaultOtherText stands for "OK",
// "Cancel" and "Don't Save"; nil leaves the button out.
struct AlertStdAlertParamRec {
    Boolean movable = false;
    Boolean helpButton = false;
    ModalFilterUPP filterProc = nullptr;
    ConstStringPtr defaultText = nullptr;
    ConstStringPtr cancelText = nullptr;
    ConstStringPtr otherText = nullptr;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;
    UInt16 position = kWindowDefaultPosition;
};
using AlertStdAlertParamPtr = AlertStdAlertParamRec*;
inline const ConstStringPtr kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(-1);
inline const ConstStringPtr kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(-1);
inline const ConstStringPtr kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(-1);

// The parameters of CreateStandardAlert. Button texts are CFStrings; nil
// leaves the button out, except that a nil default text gives "OK".
enum : UInt32 { kStdCFStringAlertVersionOne = 1 };
enum : UInt32 { kStdAlertDoNotDisposeSheet = 1u << 0, kStdAlertDoNotAnimateOnDefault = 1u << 1,
                kStdAlertDoNotAnimateOnCancel = 1u << 2, kStdAlertDoNotAnimateOnOther = 1u << 3,
                kStdAlertDoNotCloseOnHelp = 1u << 4 };
struct AlertStdCFStringAlertParamRec {
    UInt32 version = kStdCFStringAlertVersionOne;
    Boolean movable = false;
    Boolean helpButton = false;
    CFStringRef defaultText = nullptr;
    CFStringRef cancelText = nullptr;
    CFStringRef otherText = nullptr;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;
    UInt16 position = kWindowDefaultPosition;
    UInt32 flags = 0;
};
using AlertStdCFStringAlertParamPtr = AlertStdCFStringAlertParamRec*;

// ---- Making and disposing dialogs
// Reads 'DLOG' dialogID and its 'DITL'; nil when either is missing or
// damaged. `behind` as for NewCWindow (kFirstWindowOfClass: in front).
DialogRef GetNewDialog(SInt16 dialogID, void* dStorage, WindowRef behind);
// A dialog from an item list handle in the 'DITL' layout (copied; the caller
// keeps its handle). procID is a window definition id (dBoxProc,
// movableDBoxProc, plainDBox, documentProc …).
DialogRef NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items);
DialogRef NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                         SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items);
DialogRef NewFeaturesDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                            SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle itmLstHndl,
                            UInt32 flags);
// Disposes the window with its items.
void DisposeDialog(DialogRef theDialog);
void CloseDialog(DialogRef theDialog);

// ---- Accessors
WindowRef GetDialogWindow(DialogRef dialog);
// The dialog of a window; nil when the window is no dialog.
DialogRef GetDialogFromWindow(WindowRef window);
CGrafPtr GetDialogPort(DialogRef dialog);
void SetPortDialogPort(DialogRef dialog);
// The edit record of the edit-text item that has the keyboard focus (nil
// when none has).
TEHandle GetDialogTextEditHandle(DialogRef dialog);
// The 'DLOG' id the dialog was made from (0 for NewDialog).
SInt16 GetDialogID(DialogRef dialog);

// ---- Events
// True when the event belongs to a dialog: a mouse-down in a dialog's
// content, a key while the front window is a dialog, an update or activate
// event of a dialog.
Boolean IsDialogEvent(const EventRecord* theEvent);
// Handles a dialog event for a modeless dialog; true with *theDialog and
// *itemHit when an enabled item was hit.
Boolean DialogSelect(const EventRecord* theEvent, DialogRef* theDialog, DialogItemIndex* itemHit);
// Runs the front dialog until an enabled item is hit (see the file header
// for the headless rule). Standard behaviour after the filter: Return and
// Enter hit the default item, Escape and Command-period the cancel item,
// clicks track the item's control, keys go to the focused edit text, Tab
// moves the focus, update events of the dialog draw it, a movable dialog
// can be dragged. Other windows' update events are left to the filter (when
// it does not draw them they are masked for the rest of the call). Without
// any dialog *itemHit is 0 at once.
void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit);
// The standard filter: Return/Enter and Escape/Command-period as above, and
// the cursor over edit texts when the dialog tracks the cursor.
Boolean StdFilterProc(DialogRef theDialog, EventRecord* event, DialogItemIndex* itemHit);
OSErr GetStdFilterProc(ModalFilterUPP* theProc);

// ---- Drawing
void DrawDialog(DialogRef theDialog);
// Draws the items that meet the region (local coordinates; nil for all).
void UpdateDialog(DialogRef theDialog, RgnHandle updateRgn);

// ---- Items
DialogItemIndex CountDITL(DialogRef theDialog);
// *itemType gets the kind with kItemDisableBit when disabled; *item the
// ControlRef (as Handle) or the user item's procedure; *box the rectangle
// (local). Any output may be nil. An item number out of range leaves the
// outputs 0, nil and an empty rectangle.
void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box);
// Changes an item's kind (its disable bit; any item may become a user item,
// its control then becomes a user pane), handle (a user item's procedure)
// and rectangle (a rectangle moved 16384 or more to the right hides the
// item, as HideDialogItem does).
void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item,
                   const Rect* box);
OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl);
// Text of a static-text, edit-text or button item, by its handle (static
// texts as set, with ^0 … ^3 not yet replaced). text has room for 255
// bytes; an unknown handle gives the empty string.
void GetDialogItemText(Handle item, StringPtr text);
void SetDialogItemText(Handle item, ConstStr255Param text);
// Sets a static-text item to UTF-8 text (a file's real name Mac Roman cannot
// hold): drawn as given, wrapped in the item's box; GetDialogItemText gives
// its Mac Roman form. An edit-text item gets the Mac Roman form.
void SetDialogItemTextUtf8(DialogRef theDialog, DialogItemIndex itemNo, std::string_view utf8);
// Gives the edit-text item the focus and selects strtSel..endSel (clipped
// to the text; 0, 32767 selects everything).
void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, SInt16 strtSel, SInt16 endSel);
void HideDialogItem(DialogRef theDialog, DialogItemIndex itemNo);
void ShowDialogItem(DialogRef theDialog, DialogItemIndex itemNo);
void MoveDialogItem(DialogRef theDialog, DialogItemIndex itemNo, SInt16 horizontal, SInt16 vertical);
void SizeDialogItem(DialogRef theDialog, DialogItemIndex itemNo, SInt16 width, SInt16 height);
// The item under a point (local); zero-based, -1 when none.
DialogItemIndexZeroBased FindDialogItem(DialogRef theDialog, Point thePt);
// Adds the items of a 'DITL' layout handle (appendDITLRight, appendDITLBottom,
// overlayDITL or -n relative to item n); the dialog grows to hold them.
void AppendDITL(DialogRef theDialog, Handle theHandle, DITLMethod method);
OSStatus AppendDialogItemList(DialogRef dialog, SInt16 ditlID, DITLMethod method);
// Removes the last numberItems items.
void ShortenDITL(DialogRef theDialog, DialogItemIndex numberItems);
OSStatus RemoveDialogItems(DialogRef theDialog, DialogItemIndex itemNo, DialogItemIndex amountToRemove,
                           Boolean disposeItemData);
// The edit-text item with the keyboard focus; -1 when none.
DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog);
OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem);
DialogItemIndex GetDialogDefaultItem(DialogRef dialog);
DialogItemIndex GetDialogCancelItem(DialogRef dialog);
OSErr SetDialogTracksCursor(DialogRef theDialog, Boolean tracks);
// Font of the edit and static texts of dialogs made from now on (0 system).
void SetDialogFont(SInt16 fontNum);

// ---- Parameter texts and alerts
// The texts that replace ^0 … ^3 in static texts of dialogs and alerts,
// from their next drawing on; nil leaves a text as it is.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3);
// Sets parameter text `index` (0 to 3) from UTF-8: ^index stands for its Mac
// Roman form in item texts, and static texts that use it draw it as given.
void ParamTextUtf8(SInt16 index, std::string_view utf8);
// Alerts from 'ALRT' alertID with its 'DITL'; the item hit, -1 when the
// resources are missing or damaged. StopAlert, NoteAlert and CautionAlert
// draw their icon in the icon area; Alert draws none.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
// The words an alert shows: the texts of its static text items in their
// order, joined by a space, ^0 … ^3 not yet put in (Mac Roman); empty when
// the alert or its item list is missing or damaged.
std::string AlertStaticTexts(SInt16 alertID);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter);
// Stage of the alerts (0 to 3): counts successive showings of the same alert.
SInt16 GetAlertStage();
void ResetAlertStage();
// An alert from texts; *outItemHit gets the button hit. inAlertParam nil:
// one "OK" button, not movable, default position (the alert position on the
// main screen). Its items: 1 the default text's button (always there), 2
// the cancel text's, 3 the other text's, 4 help, 5 the message, 6 the
// explanation; buttons without a text are hidden items. defaultButton and
// cancelButton name the items Return and Escape hit; the default button is
// drawn at the right.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit);
// Makes (invisible) the alert that RunStandardAlert then shows, runs and
// disposes.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);

namespace pv::ui::driver {
// Queues a click (mouse-down and mouse-up) at the centre of the item.
void ClickDialogItem(DialogRef dialog, DialogItemIndex item);
// The next ModalDialog, Alert or standard alert that would wait for input
// with an empty queue answers this item instead of its default item.
// Several calls queue several answers, used in order.
void AnswerNextModal(DialogItemIndex item);
// The next alert writes the screen (WriteScreenPPM) to the path once it is
// drawn, before it answers. The path is copied.
void CaptureNextAlert(const char* ppmPath);
}  // namespace pv::ui::driver

namespace pv::ui {
// The display back end turns this on: modal dialogs and alerts then wait for
// input instead of answering at once when the queue is empty.
void SetDialogsWaitForInput(bool wait);
// True while they do (a person can answer).
bool DialogsWaitForInput();
// True when the next modal dialog or alert would answer at once without
// input: no display waits for input, the input queue is empty, no answer is
// preset and no capture is pending.
bool ModalAnswersAtOnce();
// The lines that report an alert or dialog answered without a person ("[PV]
// Alert …", "[PV] Dialog …: no input", "[PV] File dialog …", "[PV] Save
// changes dialog …") are diagnostics: they go to standard error only when
// `wanted` answers true at the time (the application asks its setting
// "misc verbose console"). Without a question installed (nil), always.
void SetModalReportsWanted(bool (*wanted)());
// True when such a line is written now.
bool ModalReportsWanted();
}  // namespace pv::ui

namespace pv::ui::detail {
// Clears the presets, the parameter texts, the alert stage, a pending
// capture and the dialog font (tests, through pv::ui::driver::Reset).
void ResetDialogs();
}  // namespace pv::ui::detail
