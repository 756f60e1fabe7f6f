// The modal dialog engine.
#include "foundation/ModalDialogs.h"

#include "bridges/PrvDialogs.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuBarModes.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/ui/Events.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysBeep.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

// Opens modal dialogs, runs their event loop and gives the menu bar back when the last one closes.
// A dialog is opened hidden or visible, a waiting function then repeats ModalTurn until a turn
// counts as done, and ModalLoeschen closes it. Clicks in the content and ordinary keys pass
// through the caller's filter, then Rahmenfilter, then the Dialog Manager, and the first to report
// a result ends the turn. G_dialoganz, the count of open dialogs, decides when the menu bar
// changes state. Initmodal has to run before a dialog is opened if that dialog is to show help
// tags.
constexpr UInt32 kModalSleep = 10;         // ticks WaitNextEvent may sleep in the loop
// A tick is a sixtieth of a second, so the one-event form returns to its caller after about half a
// second at the latest when nothing happens.
constexpr UInt32 kCallbackSleep = 30;      // at most this long for the one-event form
constexpr SInt16 kPfeil = 0;               // the arrow cursor shape
constexpr unsigned char kTab = 9;

// Nil until Initmodal has run; OpenModal then installs no help callback.
HMWindowContentUPP g_helpUPP = nullptr;
SInt32 g_beeps = 0;

// A menu choice packs the menu id into the high half and the item into the low half: 0x00A10003 is
// menu 161, item 3. The shift is done unsigned so that the sign bit is not dragged along.
SInt16 HiWord(SInt32 x) { return SInt16(UInt32(x) >> 16); }
SInt16 LoWord(SInt32 x) { return SInt16(UInt32(x) & 0xFFFF); }

// Nothing more can arrive for the dialog: no person at the keyboard (the
// headless window server) and nothing left in its input queue. With a
// person the loop goes on here, so that the filter and the idle work see
// every event, the cancel keys among them.
bool NobodyThere() { return !pv::ui::DialogsWaitForInput() && pv::ui::detail::InputQueueEmpty(); }

// The filter may rewrite both the event and the item. The item is copied back even when the filter
// answers false, so callers that go on must not take it for a result.
bool CallFilter(ModalFilterUPP filter, DialogRef dialog, EventRecord& event, SInt16& item) {
    if (!filter) return false;
    DialogItemIndex hit = item;
    const bool handled = filter(dialog, &event, &hit);
    item = hit;
    return handled;
}

bool StandardFilter(DialogRef dialog, EventRecord& event, SInt16& item) {
    DialogItemIndex hit = item;
    const bool handled = Rahmenfilter(dialog, &event, &hit);
    item = hit;
    return handled;
}

// Lets the dialog handle the event; true when it reports an item.
bool Select(DialogRef dialog, const EventRecord& event, SInt16& item) {
    DialogRef which = nullptr;
    DialogItemIndex hit = 0;
    // DialogSelect can report a hit in another dialog; that one is not counted, and item keeps its
    // value.
    if (DialogSelect(&event, &which, &hit) && which == dialog && hit > 0) {
        item = hit;
        return true;
    }
    return false;
}

// A window that nobody redrew keeps its update region, and its update event
// would come back at once and for ever, starving the loop; what is left is
// accepted as it is.
void AcceptUpdate(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    RgnHandle rest = NewRgn();
    if (!rest) return;
    // BeginUpdate empties the update region, so the pair without any drawing between them is
    // enough to stop the event from returning.
    if (GetWindowRegion(window, kWindowUpdateRgn, rest) == noErr && !EmptyRgn(rest)) {
        BeginUpdate(window);
        EndUpdate(window);
    }
    DisposeRgn(rest);
}

// The message field holds a window only for update and activate events, so the event kind is
// tested before the cast.
bool BelongsToDialog(DialogRef dialog, const EventRecord& event) {
    if (event.what != updateEvt && event.what != activateEvt) return false;
    return reinterpret_cast<WindowRef>(event.message) == GetDialogWindow(dialog);
}

// Folds every answer without a focused item into 0, the value that stands for no item in this
// engine.
SInt16 FocusedItem(DialogRef dialog) {
    const DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog);
    return focus > 0 ? focus : 0;
}

// Applies an Edit-menu item to the dialog's focused text; true when one of
// the four commands ran.
bool ApplyEditCommand(DialogRef dialog, SInt16 menuItem) {
    TEHandle te = GetDialogTextEditHandle(dialog);
    switch (menuItem) {
        case kEditausschneiden:
            if (!te) return false;
            // TECut and TECopy fill only TextEdit's private scrap; TEToScrap passes it on to the
            // system. Clearing first keeps flavors of the previous content from staying beside the
            // new text.
            ClearCurrentScrap();
            TECut(te);
            TEToScrap();
            return true;
        case kEditkopieren:
            if (!te) return false;
            ClearCurrentScrap();
            TECopy(te);
            TEToScrap();
            return true;
        case kEditeinsetzen:
            if (!te) return false;
            // The opposite direction: the system scrap must be fetched into TextEdit's own before
            // TEPaste, or text copied in another program would not arrive.
            TEFromScrap();
            TEPaste(te);
            return true;
        case kEditloeschen:
            if (!te) return false;
            // Deleting leaves the scrap as it is, unlike cutting.
            TEDelete(te);
            return true;
        default:
            return false;
    }
}

// The headless answer: the Dialog Manager's ModalDialog with nothing queued
// answers the preset item or the default item at once.
void AnswerWithoutPerson(SInt16& item) {
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    item = hit;
}

// One turn of the modal loop: waits for an event (at most `sleep` ticks) and
// handles it. True when the loop is done (item holds the result).
bool ModalTurn(DialogRef dialog, SInt16& item, ModalFilterUPP filter, bool beepOutside, bool editMenu,
               UInt32 sleep) {
    // Set again on every turn, so a change of G_modalmausform shows at the next one.
    Mausformsetzen(G_modalmausform);
    EventRecord event;
    // With nobody at the keyboard (the command line, headless runs without
    // queued input) nothing can come: no waiting, or each question of a run
    // would cost a sixth of a second.
    WaitNextEvent(everyEvent, &event, NobodyThere() ? 0 : sleep, nullptr);
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    item = 0;
    Alt_taste = (event.modifiers & optionKey) != 0;
    // The filters and the Dialog Manager work in the current port, and a handler called in the
    // previous turn may have left another one set.
    SetPortDialogPort(dialog);
    WindowRef dialogWindow = GetDialogWindow(dialog);

    // Update and activate events of the dialog itself go straight to the Dialog Manager, and the
    // caller's filter does not see them. If no item results, the switch below has nothing more to
    // do for them.
    if (BelongsToDialog(dialog, event) && Select(dialog, event, item)) return true;

    switch (event.what) {
        case nullEvent: {
            // Null events reach the filter too, so it can do periodic work and end the dialog
            // without any input.
            if (CallFilter(filter, dialog, event, item)) return true;
            Select(dialog, event, item);  // caret blinking
            // Asked only after the filter and the Dialog Manager had their chance, since either
            // may end the turn or queue new input.
            if (NobodyThere()) {
                AnswerWithoutPerson(item);
                return true;
            }
            // Drops a number the filter may have written although it did not end the turn.
            item = 0;
            return false;
        }
        case mouseDown: {
            if (part == inMenuBar) {
                // The filter sees the click first and can suppress the menu by changing
                // event.what. Its answer alone decides whether the turn is done, so a command
                // chosen from the menu does not end the loop.
                const bool done = CallFilter(filter, dialog, event, item);
                if (event.what == mouseDown && editMenu) {
                    Modalmenuflagssetzen(dialog);
                    const long choice = MenuSelect(event.where);
                    item = 0;
                    if (HiWord(SInt32(choice)) == kEditmenueid) Modalmenuauswerten(dialog, SInt32(choice), item);
                    HiliteMenu(0);
                }
                return done;
            }
            if (part == inContent) {
                // With beepOutside false, a click in another window goes on to the filters like
                // one in the dialog.
                if (window != dialogWindow && beepOutside) {
                    pv::foundation::ModalBeep();
                    return false;
                }
                if (CallFilter(filter, dialog, event, item)) return true;
                if (StandardFilter(dialog, event, item)) return true;
                return Select(dialog, event, item);
            }
            return false;  // title bar, close box: ignored
        }
        case keyDown:
        case autoKey: {
            const unsigned char ch = static_cast<unsigned char>(event.message & charCodeMask);
            // Handled ahead of the filters. The turn counts as done with item 0, so callers must
            // accept 0 as an answer that names no item.
            if (ch == kTab && (event.modifiers & shiftKey)) {
                ControlRef focus = nullptr;
                GetKeyboardFocus(dialogWindow, &focus);
                // A focused control moves the focus through the Control Manager; without one, the
                // dialog's classic edit fields are stepped back by the bridge call.
                if (focus)
                    ReverseKeyboardFocus(dialogWindow);
                else if (GetDialogKeyboardFocusItem(dialog) > 0)
                    PrvSelectPreviousEditText(dialog);
                return true;
            }
            // Only for the comparison, so that Caps Lock does not matter: 'C' (67) becomes 'c'
            // (99). MenuKey still gets the character as typed.
            const unsigned char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch + 32) : ch;
            if ((event.modifiers & cmdKey) && editMenu && (lower == 'c' || lower == 'x' || lower == 'v')) {
                // MenuKey finds only enabled items, so the flags must match the current focus and
                // selection before it is asked.
                Modalmenuflagssetzen(dialog);
                const long choice = MenuKey(static_cast<CharParameter>(ch));
                item = 0;
                if (HiWord(SInt32(choice)) == kEditmenueid) Modalmenuauswerten(dialog, SInt32(choice), item);
                HiliteMenu(0);
                return true;
            }
            if (CallFilter(filter, dialog, event, item)) return true;
            if (StandardFilter(dialog, event, item)) return true;
            // A key that leads to no item keeps the loop waiting.
            return Select(dialog, event, item) && item != 0;
        }
        case updateEvt: {
            WindowRef target = reinterpret_cast<WindowRef>(event.message);
            // The dialog's own update was already handled before the switch. Another window is
            // redrawn by the shell service if one is set, and whatever is left is then accepted.
            if (target != dialogWindow) {
                if (auto f = pv::services::Shell().UpdateEventAusfuehren) f(target);
                AcceptUpdate(target);
            }
            return false;
        }
        case osEvt:
            if (auto f = pv::services::Shell().OperatingSystemEventAusfuehrenModal) f(UInt32(event.message));
            return false;
        case kHighLevelEvent:
            if (auto f = pv::services::Shell().HighLevelEventAusfuehren) f(&event);
            pv::ui::HoldUnservedHighLevelEvent();
            return false;
        default:
            return false;
    }
}

DialogRef OpenModal(SInt16 id, SInt32 position, bool show) {
    if (auto f = pv::services::Shell().Hidefontmenu; f && show) f();
    // Read before Dialogzeichnen, which can change the count. Only the first dialog switches the
    // menu bar; a nested one finds it already in the modal state.
    const bool first = G_dialoganz == 0;
    if (first) {
        MenuebalkenDeaktivieren();
        EditAktivieren();
    }
    Mausformsetzen(kPfeil);
    DialogRef dialog = Dialogzeichnen(id);
    if (!dialog) {
        // Nothing opened: the menu bar goes back to what it was.
        if (first && G_dialoganz == 0) MenuebalkenAktivieren();
        return nullptr;
    }
    WindowRef window = GetDialogWindow(dialog);
    // The caller of the hidden form shows the dialog once its items are
    // filled, also when the template itself is marked visible.
    if (!show) HideWindow(window);
    Dialogpositionsetzen(dialog, position, show);
    if (g_helpUPP) HMInstallWindowContentCallback(window, g_helpUPP);
    // Return answers with OK unless the caller chooses another default; that has to happen after
    // opening, because this call would replace an earlier setting.
    SetDialogDefaultItem(dialog, kStdOkItemIndex);
    SetDialogTracksCursor(dialog, true);
    Mausformsetzen(kPfeil);
    // Brings what has been drawn so far to the screen now, before the event loop starts.
    QDFlushPortBuffer(GetDialogPort(dialog), nullptr);
    return dialog;
}

}  // namespace

void Initmodal() {
    g_helpUPP = NewHMWindowContentUPP(Modalhelpproc);
    HMSetHelpTagsDisplayed(true);
}

DialogRef ModalZeichnen(SInt16 id, SInt32 position) { return OpenModal(id, position, true); }

DialogRef Modalzeichnennoshow(SInt16 id, SInt32 position) { return OpenModal(id, position, false); }

// The position must be read before Dialogloeschen, while the window still exists. Closing the
// second of two open dialogs leaves the menus disabled; closing the last one restores them.
void ModalLoeschen(DialogRef dialog, SInt32& position) {
    if (!dialog) return;
    const SInt32 now = Dialogpositionholen(dialog);
    if (now != position) position = now;
    Dialogloeschen(dialog);
    if (G_dialoganz == 0) MenuebalkenAktivieren();
}

void Modalwartenauftaste(DialogRef dialog, SInt16& item, ModalFilterUPP filter, bool beepOutside, bool editMenu) {
    item = 0;
    if (!dialog) return;
    // The work is all in the condition. A turn that is done may still leave item at 0, after
    // Shift-Tab for example.
    while (!ModalTurn(dialog, item, filter, beepOutside, editMenu, kModalSleep)) {
    }
    SetPortDialogPort(dialog);
}

void Modalwartenauftastenormal(DialogRef dialog, SInt16& item) {
    Modalwartenauftaste(dialog, item, Rahmenfilter, true, true);
}

void Modalwartenauftastewithidle(DialogRef dialog, SInt16& item, ModalFilterUPP filter, bool beepOutside,
                                 bool editMenu) {
    item = 0;
    if (!dialog) return;
    for (;;) {
        const bool done = ModalTurn(dialog, item, filter, beepOutside, editMenu, kModalSleep);
        // Runs after every turn, the finishing one included, because the test for the end comes
        // behind it.
        if (auto f = pv::services::Documents().Idlebrowser) f();
        if (done) break;
    }
    SetPortDialogPort(dialog);
}

// Takes a single turn and returns, so the caller repeats it and can do its own work in between. An
// item of 0 covers both a quiet turn and one that ended without an item.
void Modalwartenauftastewithidleandcallback(DialogRef dialog, SInt16& item, ModalFilterUPP filter,
                                            bool beepOutside, bool editMenu) {
    item = 0;
    if (!dialog) return;
    // A filter may have written a number without ending the turn; it must not reach the caller as
    // a hit.
    if (!ModalTurn(dialog, item, filter, beepOutside, editMenu, kCallbackSleep)) item = 0;
    if (auto f = pv::services::Documents().Idlebrowser) f();
    SetPortDialogPort(dialog);
}

// Sets the four Edit commands to fit the focused text: cut, copy and delete need a selection,
// paste needs an editable field and text on the scrap. Must run right before MenuSelect or
// MenuKey, since focus and scrap can change between events.
void Modalmenuflagssetzen(DialogRef dialog) {
    if (!dialog) return;
    bool editable = false;
    bool selection = false;
    ControlRef focus = nullptr;
    GetKeyboardFocus(GetDialogWindow(dialog), &focus);
    // No focused control means the text, if there is one, is a classic edit item, whose selection
    // lies in the dialog's TextEdit record. Equal start and end are just a caret.
    if (!focus) {
        editable = PrvDialogHasEditText(dialog) != 0;
        TEHandle te = GetDialogTextEditHandle(dialog);
        selection = te && *te && (*te)->selStart != (*te)->selEnd;
    } else {
        ControlKind kind{};
        GetControlKind(focus, &kind);
        // Any other focused control, such as a list, leaves editable false, and all four commands
        // stay disabled.
        if (kind.kind == kControlKindEditText || kind.kind == kControlKindEditUnicodeText) {
            editable = true;
            SInt32 start = 0;
            SInt32 end = 0;
            PrvGetEditTextSelection(focus, &start, &end);
            selection = start != end;
        }
    }
    MenuRef edit = GetMenuHandle(kEditmenueid);
    if (!edit) return;
    // Starts from everything disabled, so the early return below is already a complete state. The
    // loop relies on the four commands lying between these two numbers.
    for (SInt16 i = kEditausschneiden; i <= kEditloeschen; ++i) DisableMenuItem(edit, i);
    if (!editable) return;
    if (selection) {
        EnableMenuItem(edit, kEditausschneiden);
        EnableMenuItem(edit, kEditkopieren);
        EnableMenuItem(edit, kEditloeschen);
    }
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    // One of the three text flavors is enough for pasting; the search stops at the first one
    // found.
    for (ScrapFlavorType type : {FourCC("TEXT"), FourCC("utxt"), FourCC("itxt")}) {
        Size size = 0;
        if (GetScrapFlavorSize(scrap, type, &size) == noErr) {
            EnableMenuItem(edit, kEditeinsetzen);
            break;
        }
    }
}

// Reports the focused item after a command ran, so the caller can react as if that field had been
// edited. It gives 0 when the choice was from another menu, the command did not run or nothing has
// the focus.
void Modalmenuauswerten(DialogRef dialog, SInt32 choice, SInt16& item) {
    item = 0;
    if (dialog && HiWord(choice) == kEditmenueid && ApplyEditCommand(dialog, LoWord(choice)))
        item = FocusedItem(dialog);
    HiliteMenu(0);
}

OSStatus Modalhelpproc(WindowRef window, Point globalMouse, HMContentRequest request,
                       HMContentProvidedType* provided, HMHelpContentPtr content) {
    if (!content) return paramErr;
    if (request == kHMDisposeContent) {
        // The tag text sits inside the record itself, so marking both parts empty is all there is
        // to do here.
        content->content[0].contentType = kHMNoContent;
        content->content[1].contentType = kHMNoContent;
        return noErr;
    }
    if (request != kHMSupplyContent || !provided) return noErr;
    *provided = kHMContentNotProvided;
    DialogRef dialog = window ? GetDialogFromWindow(window) : nullptr;
    if (!dialog) return noErr;
    // The count may exceed the size of the arrays, so the search is limited to kDialogStackMax
    // entries.
    const SInt32 count = G_dialoganz < kDialogStackMax ? G_dialoganz : kDialogStackMax;
    for (SInt32 i = 0; i < count; ++i) {
        // Only dialogs entered in G_dialogarr get help tags; for others the answer stays
        // kHMContentNotProvided.
        if (G_dialogarr[i] != dialog) continue;
        GrafPtr saved = nullptr;
        // GlobalToLocal and Hilfetagsetzen convert through the current port, so it is switched to
        // the dialog and put back afterwards.
        GetPort(&saved);
        SetPortDialogPort(dialog);
        Point local = globalMouse;
        GlobalToLocal(&local);
        // FindDialogItem counts from 0 and gives -1 for no hit. Adding 1 turns index 2 into item 3
        // and a miss into 0.
        const SInt16 hit = SInt16(FindDialogItem(dialog, local) + 1);
        if (hit > 0) {
            DialogItemType kind = 0;
            Handle handle = nullptr;
            Rect box{};
            GetDialogItem(dialog, hit, &kind, &handle, &box);
            // Each dialog has its own string list, found by adding its G_dialogindex entry to the
            // base, and the item number selects the string. Inserting an item in a dialog
            // therefore shifts the help texts of those after it.
            const SInt32 listId = kHilfetextbasis + G_dialogindex[i];
            Str255 text;
            // A larger number would wrap to a negative resource id in the cast. The text then
            // stays empty and no tag is shown.
            if (listId <= 32767) GetIndString(text, SInt16(listId), hit);
            if (!text.empty() && G_origingParameterPtr->Displayshowtooltips != 0)
                Hilfetagsetzen(*content, *provided, box, text);
        }
        SetPort(saved);
    }
    return noErr;
}

namespace pv::foundation {
void ModalBeep() {
    // Counted before the sound, so ModalBeepCount tells how many beeps were asked for since the
    // last reset.
    ++g_beeps;
    SysBeep(1);
}
SInt32 ModalBeepCount() { return g_beeps; }
void ResetModalBeepCount() { g_beeps = 0; }
}  // namespace pv::foundation

// The rectangle comes in local coordinates and the tag needs global ones, so the dialog's port
// must be current. With the port's origin at 100 down and 50 across, top 20 and left 10 become 120
// and 60.
void Hilfetagsetzen(HMHelpContentRec& inhalt, HMContentProvidedType& geliefert, const Rect& lokal,
                    const Str255& text) {
    Point oben{lokal.top, lokal.left}, unten{lokal.bottom, lokal.right};
    LocalToGlobal(&oben);
    LocalToGlobal(&unten);
    inhalt.absHotRect = Rect{oben.v, oben.h, unten.v, unten.h};
    inhalt.tagSide = kHMDefaultSide;
    inhalt.content[0].contentType = kHMPascalStrContent;
    inhalt.content[0].tagString = text;
    // The second part would be the longer text shown while the Command key is held; there is none.
    inhalt.content[1].contentType = kHMNoContent;
    geliefert = kHMContentProvided;
}
