// The progress dialog of long operations.
#include "foundation/ProgressDialog.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "bridges/PrvDialogs.h"
#include "bridges/PrvNames.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

// Shape numbers for Mausformsetzen: kUhr when a phase starts, kPfeil once Stop may be clicked and
// when the record is freed.
constexpr SInt16 kPfeil = 0;
constexpr SInt16 kUhr = 4;
constexpr SInt32 kMaxzeit = 36000;        // ten minutes in ticks; longer shows "--:--:--"
constexpr SInt32 kBalkenverdeckt = 90;    // from this percentage on the bar is not brought up late
constexpr UInt32 kUmschalterpause = 30;   // ticks the pressed toggle stays visible

// The notes of this thread's progress records (nil: the records show themselves).
thread_local pv::progress::WorkerNotes* t_workerNotes = nullptr;

SInt32 Jetzt() { return SInt32(TickCount()); }

// Ticks from `since` until now (tick counts wrap like the toolbox's).
SInt32 Seit(SInt32 since) { return SInt32(UInt32(Jetzt()) - UInt32(since)); }

// Infodialogzeichnen returns nil for the two modes without a record, so among its records only the
// quiet ones answer true.
bool OhneDialog(SInt32 modus) {
    return modus == kProzentmodusohnerecord || modus == kProzentmodusstill || modus == kProzentmodusohnerecord4;
}

// The size is one shared setting, not part of the record, so the next dialog opens in the size
// last chosen.
bool Erweitert() { return G_origingParameterPtr->Showpercentdialog != 0; }

SInt32& Dialogposition() { return G_dialogposptr->pos[kProzentdialogposslot]; }

// Answers nil when the item is missing or is not a control; callers test for it before they use
// the control.
ControlRef Itemcontrol(DialogRef dialog, DialogItemIndex item) {
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr) return nullptr;
    return control;
}

void Itemtextsetzen(DialogRef dialog, DialogItemIndex item, const Str255& text) {
    // A line that names a file by a name Mac Roman cannot hold carries it as
    // UTF-8 (the batch run's entries, the converted Unicode names): it is
    // shown in its own characters. Mac Roman lines show their stand-in names
    // as the files' real names (the static text does that itself).
    const std::string utf8 = PrvPStringTextToUTF8(text.view());
    if (utf8 != pv::text::MacRomanToUtf8(text.view())) {
        SetDialogItemTextUtf8(dialog, item, utf8);
        return;
    }
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &handle, &box);
    if (handle) SetDialogItemText(handle, text);
}

// A long operation does not get back to the main loop between steps, so drawing is pushed to the
// screen explicitly.
void Fensterflushen(DialogRef dialog) { QDFlushPortBuffer(GetDialogPort(dialog), nullptr); }

void Iconzeichnen(SInt16 id, const Rect& box) {
    CIconHandle icon = GetCIcon(id);
    if (!icon) return;
    PlotCIcon(&box, icon);
    DisposeCIcon(icon);
}

// Draws the size toggle (item 4): the icon of the current size.
void Umschalterzeichnen(DialogRef dialog, DialogItemIndex item) {
    const Rect box = Itemrechteck(dialog, item);
    // Icons are plotted through their mask, so without erasing, parts of the previous icon could
    // stay visible around the new one.
    EraseRect(&box);
    Iconzeichnen(Erweitert() ? kProzenticonerweitert : kProzenticonkompakt, box);
}

// Keeps the width. The last argument adds newly uncovered area to the update region, so an update
// event later draws it.
void Fensterhoehesetzen(DialogRef dialog, SInt16 hoehe) {
    WindowRef window = GetDialogWindow(dialog);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    SizeWindow(window, short(bounds.right - bounds.left), hoehe, true);
}

// A click on the size toggle: the pressed icon for a moment, then the other
// size and the icon that goes with the switch; the setting follows.
void Groesseumschalten(DialogRef dialog) {
    const Rect box = Itemrechteck(dialog, kProzentitemumschalter);
    EraseRect(&box);
    Iconzeichnen(kProzenticongedrueckt, box);
    Fensterflushen(dialog);
    // Blocks the operation for 30 ticks, half a second, so the pressed icon can be seen.
    PrvDelay(kUmschalterpause, kUmschalterpause);
    if (Erweitert()) {
        Fensterhoehesetzen(dialog, kProzenthoehekompakt);
        SetPortDialogPort(dialog);
        EraseRect(&box);
        Iconzeichnen(kProzenticonnachkompakt, box);
    } else {
        Fensterhoehesetzen(dialog, kProzenthoeheerweitert);
        SetPortDialogPort(dialog);
        EraseRect(&box);
        Iconzeichnen(kProzenticonnacherweitert, box);
    }
    Fensterflushen(dialog);
    // Flipped after the resize because the branch above reads the old size; from here on
    // Umschalterzeichnen draws the icon of the new one. The flip relies on the setting being 0 or
    // 1.
    G_origingParameterPtr->Showpercentdialog = 1 - G_origingParameterPtr->Showpercentdialog;
}

// Builds the dialog from what the record has gathered so far. If the dialog cannot be made,
// dialogoffen stays false and the operation runs on; a later progress call tries again.
void Dialogoeffnen(Prozentdialogrec* rec) {
    DialogRef dialog = ModalZeichnen(kProzentdialogid, Dialogposition());
    if (!dialog) return;
    rec->dialog = dialog;
    WindowRef window = GetDialogWindow(dialog);
    // Only the extended size needs a resize; otherwise the dialog keeps the height it opened with.
    if (Erweitert()) Fensterhoehesetzen(dialog, kProzenthoeheerweitert);
    SetWRefCon(window, rec);

    // Most operations pass no title of their own (index 0): their Stop button
    // keeps the dialog's own "Stop" rather than showing a blank button.
    ControlRef stop = Itemcontrol(dialog, kProzentitemstop);
    if (stop && rec->stoptitelindex > 0) {
        Str255 titel;
        GetIndString(titel, kProzentstoptitelliste, rec->stoptitelindex);
        // An index beyond the list yields an empty string, and the button then keeps its own title
        // too.
        if (!titel.empty()) SetControlTitle(stop, titel);
    }

    Itemtextsetzen(dialog, kProzentitemtext1, rec->text1);
    Itemtextsetzen(dialog, kProzentitemtext2, rec->text2);
    rec->balkenrect = Itemrechteck(dialog, kProzentitembalken);
    // Stop stays disabled until a progress call says that the operation can be cancelled.
    if (stop) DisableControl(stop);

    // The drawing procedure is kept in the record because Infodialogloeschen has to free it.
    rec->umschalteritem = Useritemsetzen(dialog, kProzentitemumschalter, Umschalterzeichnen);

    // Created invisible with the range 0 to 100; Balkenzeigen or Musterkreiseln shows it when its
    // time has come.
    if (!rec->balken)
        rec->balken = NewControl(window, &rec->balkenrect, Str255(), false, 0, 0, 100, kControlProgressBarProc,
                                 nullptr);
    SetPortDialogPort(dialog);
    DrawDialog(dialog);
    Fensterflushen(dialog);
    rec->dialogoffen = true;
}

// Opens the dialog once 240 ticks have passed since the record was made.
void Oeffnungsregel(Prozentdialogrec* rec) {
    if (OhneDialog(rec->modus) || rec->dialogoffen) return;
    // There is no timer: the dialog opens in the first progress call made more than 240 ticks
    // after the start. At exactly 240 it stays closed, at 241 it opens.
    if (Seit(rec->starttick) > kProzentverzoegerung) Dialogoeffnen(rec);
}

// Needs an existing bar. The value restarts at 0, so a caller with a percentage must set it
// afterwards.
void Balkenzeigen(Prozentdialogrec* rec) {
    ShowControl(rec->balken);
    SetControl32BitMinimum(rec->balken, 0);
    SetControl32BitMaximum(rec->balken, 100);
    SetControl32BitValue(rec->balken, 0);
    rec->balkengezeigt = true;
}

void Unbestimmtsetzen(ControlRef balken) {
    const Boolean an = true;
    SetControlData(balken, kControlEntireControl, kControlProgressBarIndeterminateTag, sizeof an, &an);
}

// Handles at most one event while the dialog is open: the caller's, or a
// pending one when polling. Keys are not handled: the keyboard does not
// cancel.
void Ereignispumpe(Prozentdialogrec* rec, bool& abgebrochen, const EventRecord* gegeben) {
    DialogRef dialog = rec->dialog;
    if (!dialog) return;
    EventRecord event;
    if (gegeben) {
        event = *gegeben;
    } else if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) {
        // The poll sleeps 0 ticks, so an empty queue costs the operation no waiting time.
        return;
    }
    WindowRef dialogwindow = GetDialogWindow(dialog);
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    SetPortDialogPort(dialog);

    switch (event.what) {
        case mouseDown:
            if (part == inMenuBar) {
                // The menu choice is dropped, so no command can start while the operation runs;
                // HiliteMenu(0) takes the highlight off the title again.
                MenuSelect(event.where);
                HiliteMenu(0);
            } else if (part == inContent) {
                if (window != dialogwindow) {
                    // The dialog acts as modal: a click in another window's content only beeps.
                    pv::foundation::ModalBeep();
                } else {
                    DialogRef which = nullptr;
                    DialogItemIndex item = 0;
                    if (DialogSelect(&event, &which, &item) && which == dialog) {
                        if (item == kProzentitemumschalter) Groesseumschalten(dialog);
                        // The flag is only set here, never cleared, so a caller may pass the same
                        // variable through many calls and test it when convenient.
                        if (item == kProzentitemstop) abgebrochen = true;
                    }
                }
            } else if (part == inDrag) {
                if (window != dialogwindow) {
                    pv::foundation::ModalBeep();
                } else {
                    const Rect grenzen = pv::ui::ScreenBounds();
                    DragWindow(dialogwindow, event.where, &grenzen);
                }
            }
            break;
        case updateEvt: {
            WindowRef target = reinterpret_cast<WindowRef>(event.message);
            if (target == dialogwindow) {
                // BeginUpdate empties the update region. Without the pair the same update event
                // would come back at every poll.
                BeginUpdate(dialogwindow);
                DrawDialog(dialog);
                EndUpdate(dialogwindow);
            } else {
                // Other windows are redrawn by the application's own handler, which may be absent.
                if (auto f = pv::services::Shell().DoUpdateEventAusfuehren) f(target);
            }
            break;
        }
        case osEvt:
            if (auto f = pv::services::Shell().OperatingSystemEventAusfuehrenModal) f(UInt32(event.message));
            break;
        case kHighLevelEvent:
            // Served once the work is done and the main loop runs again.
            pv::ui::HoldUnservedHighLevelEvent();
            break;
        default:
            break;
    }
    // The toggle may have resized the window; the record may not be closed here.
    SetPortDialogPort(dialog);
}

}  // namespace

Str255 Prozentzeittext(SInt32 ticks) {
    // The caller clamps its estimate to -1 and kMaxzeit + 1, so values out of range at either end
    // arrive here and show as dashes.
    if (ticks > kMaxzeit || ticks < 0) return Str255("--:--:--");
    SInt32 s = ticks / 60;
    // 5430 ticks are 90 seconds and 30 ticks, which rounds up to 91 and shows "00:01:31"; with
    // 5429 ticks it would be "00:01:30".
    if (ticks % 60 > 29) ++s;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(s / 3600), int((s / 60) % 60), int(s % 60));
    return Str255(text);
}

// The record is only noted here; no window appears before a later progress call. The caller owns
// it and gives it back through Infodialogloeschen.
Prozentdialogrec* Infodialogzeichnen(SInt16 stoptitelindex, const Str255& text1, const Str255& text2, SInt32 modus) {
    if (modus == kProzentmodusohnerecord || modus == kProzentmodusohnerecord4) return nullptr;
    if (modus < 0 || modus > 4) MyDebugStr("Illegal mode in InfoDialogZeichnen");
    auto* rec = new (std::nothrow) Prozentdialogrec{};
    if (!rec) return nullptr;
    // On a worker thread the requested mode gives way to the quiet one, so the mode tests in the
    // other calls keep the record away from windows and cursor.
    if (t_workerNotes) {
        // A record that never shows; its titles go to the notes.
        rec->modus = kProzentmodusstill;
        rec->weitergabe = t_workerNotes;
        rec->stoptitelindex = stoptitelindex;
        // Only the first line is passed on; text2 is not.
        if (!text1.empty()) rec->weitergabe->Add({false, 0, text1});
        return rec;
    }
    rec->modus = modus;
    rec->stoptitelindex = stoptitelindex;
    if (modus != kProzentmodusstill) {
        // The delay before the dialog opens counts from here.
        rec->starttick = Jetzt();
        rec->dialogoffen = false;
        rec->text1 = text1;
        rec->text2 = text2;
    }
    return rec;
}

void Infodialogloeschen(Prozentdialogrec*& rec) {
    if (!rec) return;
    // The notes belong to whoever set up the guard, so only the record is freed. Returning here
    // also leaves the cursor alone.
    if (rec->weitergabe) {
        delete rec;
        rec = nullptr;
        return;
    }
    if (rec->modus != kProzentmodusstill && rec->dialogoffen && rec->dialog) {
        // The bar goes while the dialog's window still exists, since a control belongs to its
        // window.
        if (rec->balken) DisposeControl(rec->balken);
        rec->balken = nullptr;
        ModalLoeschen(rec->dialog, Dialogposition());
        rec->dialog = nullptr;
        // Freed only after the dialog is gone, because the dialog draws item 4 through this
        // procedure.
        Useritemfreigeben(rec->umschalteritem);
    }
    delete rec;
    rec = nullptr;
    Mausformsetzen(kPfeil);
}

void Prozentbalkenzeichnen(Prozentdialogrec* rec, bool balkenzeigen) {
    if (!rec || rec->modus == kProzentmodusstill) return;
    const SInt32 jetzt = Jetzt();
    rec->letzterprozent = 0;
    rec->balkengezeigt = false;
    // Each phase has its own delay for the bar, apart from the one that opens the dialog.
    rec->balkenfrist = jetzt + kProzentverzoegerung;
    rec->phasenstarttick = jetzt;
    Oeffnungsregel(rec);
    // The bar exists only once the dialog has been opened; before that it is left to
    // Prozentzahlsetzenmitabbrechen to bring it up.
    if (balkenzeigen && rec->balken) Balkenzeigen(rec);
    Mausformsetzen(kUhr);
}

void Prozentbalkenloeschen(Prozentdialogrec* rec) {
    if (!rec || rec->modus == kProzentmodusstill) return;
    if (rec->balken && rec->balkengezeigt) {
        HideControl(rec->balken);
        rec->balkengezeigt = false;
    }
}

// Takes the steps from cheapest to dearest: pass the value to the notes, advance the slideshow,
// bring up dialog and bar when due, then update bar, times and Stop button, and at last handle one
// event.
void Prozentzahlsetzenmitabbrechen(Prozentdialogrec* rec, SInt16 prozent, bool stoperlaubt, bool& abgebrochen) {
    if (rec && rec->weitergabe) {
        rec->weitergabe->Add({true, prozent, Str255()});
        return;
    }
    // On a worker thread, calls without a passing-on record, nil included, end here, so the
    // slideshow is not stepped from there.
    if (t_workerNotes) return;
    if (auto f = pv::services::Documents().Slideshowmovieevent) f();
    if (!rec || rec->modus == kProzentmodusstill) return;
    Oeffnungsregel(rec);
    const SInt32 p = std::clamp<SInt32>(prozent, 0, 100);
    bool erzwungen = false;
    // A phase begun at tick 1000 has its deadline at 1240. At 1241 a value of 50 brings the bar
    // up, while 95 does not, as the work is nearly done.
    if (!rec->balkengezeigt && Seit(rec->balkenfrist) > 0 && p < kBalkenverdeckt) {
        if (rec->balken) Balkenzeigen(rec);
        erzwungen = true;
    }
    // A bar just brought up stands at 0, so it gets its value even if the percentage has not
    // risen. Otherwise a repeated or lower value ends here, before any event is polled.
    if (p <= rec->letzterprozent && !erzwungen) return;

    if (rec->balken && GetControl32BitValue(rec->balken) != p) SetControl32BitValue(rec->balken, p);
    rec->letzterprozent = p;
    // Without a visible bar there are no times to show and no events to handle.
    if (!rec->balkengezeigt || !rec->dialogoffen || !rec->dialog) return;

    DialogRef dialog = rec->dialog;
    Mausformsetzen(kPfeil);
    ControlRef stop = Itemcontrol(dialog, kProzentitemstop);
    if (stoperlaubt) {
        if (stop) EnableControl(stop);
        ShowDialogItem(dialog, kProzentitemstop);
    } else {
        if (stop) DisableControl(stop);
        HideDialogItem(dialog, kProzentitemstop);
    }
    if (p > 0) {
        const SInt64 vergangen = Seit(rec->phasenstarttick);
        // Assumes steady speed: 600 ticks at 25 percent make 600 * 100 / 25 = 2400 in total, so
        // 1800 remain, shown as "00:00:30". The 64-bit type keeps the product from overflowing.
        const SInt64 rest = vergangen * 100 / p - vergangen;
        Itemtextsetzen(dialog, kProzentitemvergangen, Prozentzeittext(SInt32(vergangen)));
        // Clamped before narrowing to 32 bits; one past either limit is enough for Prozentzeittext
        // to show dashes.
        Itemtextsetzen(dialog, kProzentitemrest, Prozentzeittext(SInt32(std::clamp<SInt64>(rest, -1, kMaxzeit + 1))));
    }
    Ereignispumpe(rec, abgebrochen, nullptr);
    Fensterflushen(dialog);
}

void Musterbalkenzeichnen(Prozentdialogrec* rec) {
    if (!rec || rec->modus == kProzentmodusstill) return;
    rec->balkengezeigt = false;
    // Counts as a step, so the first movement comes 30 ticks from now.
    rec->letzterkreiseltick = Jetzt();
    Oeffnungsregel(rec);
    if (rec->balken) Unbestimmtsetzen(rec->balken);
    Mausformsetzen(kUhr);
}

void Musterkreiseln(Prozentdialogrec* rec, bool& abgebrochen, bool stopaktiv, bool ereignisgegeben,
                    const EventRecord& ereignis) {
    if (!rec || rec->modus == kProzentmodusstill) return;
    Oeffnungsregel(rec);
    if (!rec->balken || !rec->dialog) return;
    // The interval holds back events as well: a call that comes sooner handles neither the given
    // nor a pending one.
    if (Seit(rec->letzterkreiseltick) < kProzentkreiselintervall) return;
    Unbestimmtsetzen(rec->balken);
    if (stopaktiv) {
        ControlRef stop = Itemcontrol(rec->dialog, kProzentitemstop);
        if (stop) EnableControl(stop);
    }
    ShowControl(rec->balken);
    // Gives the controls time to animate, which moves the indeterminate bar.
    IdleControls(GetDialogWindow(rec->dialog));
    rec->letzterkreiseltick = Jetzt();
    Ereignispumpe(rec, abgebrochen, ereignisgegeben ? &ereignis : nullptr);
}

void Infotitelausgeben(Prozentdialogrec* rec, const Str255& text) {
    if (rec && rec->weitergabe) {
        rec->weitergabe->Add({false, 0, text});
        return;
    }
    if (!rec || rec->modus == kProzentmodusstill) return;
    // May open the dialog with the previous line, which is then replaced straight away.
    Oeffnungsregel(rec);
    if (rec->dialogoffen && rec->dialog) {
        Itemtextsetzen(rec->dialog, kProzentitemtext1, text);
        Fensterflushen(rec->dialog);
    } else {
        // Kept until Dialogoeffnen puts it into the dialog; a later title replaces it.
        rec->text1 = text;
    }
}

void Infotitelausgebennr(Prozentdialogrec* rec, SInt16 n) {
    Str255 text;
    Stringholen(n, text);
    Infotitelausgeben(rec, text);
}

namespace {
SInt16 g_echoTitle = 0;
std::FILE* g_echoTitleStream = nullptr;
}  // namespace

void pv::progress::WorkerNotes::Add(const Note& note) {
    std::lock_guard<std::mutex> guard(lock_);
    // Percentages in a row: the last one counts.
    if (note.percent && !notes_.empty() && notes_.back().percent)
        notes_.back() = note;
    else
        notes_.push_back(note);
}

std::vector<pv::progress::WorkerNotes::Note> pv::progress::WorkerNotes::Take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Note> taken;
    // Swapping holds the lock only briefly, so the worker is not stopped while the notes are being
    // shown.
    taken.swap(notes_);
    return taken;
}

// Remembers the previous target so that guards can be nested. The pointer is per thread, so a
// guard must end on the thread that made it. Records keep the address of `notes`, which therefore
// has to outlive them as well as the guard.
pv::progress::ScopedWorkerProgress::ScopedWorkerProgress(WorkerNotes& notes) : outer_(t_workerNotes) {
    t_workerNotes = &notes;
}
pv::progress::ScopedWorkerProgress::~ScopedWorkerProgress() { t_workerNotes = outer_; }

// The stream stays the caller's: it is not closed here and must remain open until another call
// replaces it or turns the echo off.
void pv::progress::EchoTitlesOf(SInt16 n, std::FILE* stream) {
    g_echoTitle = stream ? n : 0;
    g_echoTitleStream = stream;
}

void Infotitelausgebennrplus(Prozentdialogrec* rec, SInt16 n, const Str255& text) {
    Str255 s;
    Stringholen(n, s);
    // Converted before the text is appended: the program string is Mac Roman while the text may
    // carry UTF-8, so each part needs its own conversion.
    const std::string title = pv::text::MacRomanToUtf8(s.view());
    s.append(' ');
    s.append(text);
    if (g_echoTitleStream && n == g_echoTitle && !t_workerNotes) {
        // A long name without a Mac Roman form comes as UTF-8.
        const std::string line = title + " " + PrvPStringTextToUTF8(text.view()) + "\n";
        std::fwrite(line.data(), 1, line.size(), g_echoTitleStream);
        // Flushed line by line so that a program reading the output sees each title as it happens.
        std::fflush(g_echoTitleStream);
    }
    Infotitelausgeben(rec, s);
}

// Skips only the delay; a quiet record still gets no dialog.
void Progresssofortausgeben(Prozentdialogrec* rec) {
    if (!rec || OhneDialog(rec->modus) || rec->dialogoffen) return;
    Dialogoeffnen(rec);
}

void ProzentZahlSetzen(Prozentdialogrec* rec, SInt32 prozent) {
    bool abgebrochen = false;
    // Clamped before narrowing: 40000 cast directly would become -25536 and count as 0, whereas
    // 32767 is later limited to 100.
    Prozentzahlsetzenmitabbrechen(rec, SInt16(std::clamp<SInt32>(prozent, -32768, 32767)), false, abgebrochen);
}

void ProzentZahlSetzenInt(Prozentdialogrec* rec, SInt32 prozent, SInt16 stoperlaubt, SInt16* abgebrochen) {
    bool stop = false;
    Prozentzahlsetzenmitabbrechen(rec, SInt16(std::clamp<SInt32>(prozent, -32768, 32767)), stoperlaubt != 0, stop);
    // An earlier 1 is never taken back, so one variable can serve a whole loop.
    if (stop && abgebrochen) *abgebrochen = 1;
}

void MusterKreiselnC(Prozentdialogrec* rec, SInt32* abgebrochen) {
    if (!rec) return;
    bool stop = false;
    Musterkreiseln(rec, stop, true, false, EventRecord{});
    // Overwritten at each call, with 0 as well, so the caller has to test it before calling again.
    if (abgebrochen) *abgebrochen = stop ? 1 : 0;
}
