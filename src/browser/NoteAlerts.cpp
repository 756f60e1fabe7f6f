/*
 * Routes numbered notes to the user and asks before a browser is closed. A note is first recorded
 * for a living ScopedNoteLog, then its text is fetched and filled in, and after that it goes to
 * the event result, the error log, the console or a dialog, or is dropped; the first route that
 * applies ends the work. The log pointer and the recorded notes are shared by all threads and
 * guarded by one mutex. Both dialogs store their "do not show again" choice as soon as the box is
 * clicked.
 */
#include "browser/BrowserNotes.h"
#include "browser/BrowserWindow.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "browser/NoteAlertsSeam.h"

#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kNotesList = 401;
constexpr SInt16 kNoteDialog = 401, kNoteOk = 1, kNoteOff = 4;
constexpr SInt16 kCloseDialog = 4050, kCloseKeep = 1, kCloseClose = 2, kCloseStop = 5;
constexpr SInt16 kNoteMaxNumber = 64;

std::mutex g_notesLogLock;
pv::browser::detail::ScopedNoteLog* g_notesLog = nullptr;
std::vector<pv::browser::detail::Notiz> g_notesLogged;

void NotesRecord(SInt16 nr, ConstStr255Param text, SInt32 kind) {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    if (!g_notesLog) return;
    // A Pascal string holds its length in byte 0 and its characters from byte 1 on; a null text is
    // recorded as empty.
    g_notesLogged.push_back({nr, text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string(), kind});
}

SInt32& NotesPosition(SInt16 slot) {
    // Without the position record both dialogs share the static fallback, so callers always get a
    // valid reference.
    static SInt32 none = 0;
    return G_dialogposptr ? G_dialogposptr->pos[slot] : none;
}

}  // namespace

namespace pv::browser::detail {

ScopedNoteLog::ScopedNoteLog() {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    // Logs nest: the inner one remembers the outer and puts it back when it ends, so they must end
    // in reverse order. All of them share one list, which only the outermost clears; an inner log
    // therefore also sees the notes recorded before it began.
    outer_ = g_notesLog;
    g_notesLog = this;
    if (!outer_) g_notesLogged.clear();
}

ScopedNoteLog::~ScopedNoteLog() {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    g_notesLog = outer_;
    if (!outer_) g_notesLogged.clear();
}

std::vector<Notiz> ScopedNoteLog::Notes() const {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    return g_notesLogged;
}

int ScopedNoteLog::Count(SInt16 nr) const {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    return int(std::count_if(g_notesLogged.begin(), g_notesLogged.end(), [nr](const Notiz& n) { return n.nr == nr; }));
}

void ScopedNoteLog::Clear() {
    std::lock_guard<std::mutex> lock(g_notesLogLock);
    g_notesLogged.clear();
}

}  // namespace pv::browser::detail

namespace pv::browser {

std::string Notetext(const std::string& note, const std::string& text) {
    std::string out = note;
    // Only the first '#' is replaced, and a '#' inside the inserted text stays as it is. The
    // result is cut to 255 bytes, the most a Str255 holds.
    if (const std::size_t at = out.find('#'); at != std::string::npos) out.replace(at, 1, text);
    if (out.size() > 255) out.resize(255);
    return out;
}

}  // namespace pv::browser

void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind) {
    NotesRecord(nr, text, kind);
    if (nr < 1 || nr > kNoteMaxNumber) return;
    Str255 note;
    PVGetIndString(note, kNotesList, nr);
    if (note.empty()) return;
    const Str255 inserted(text);
    note = Str255(pv::browser::Notetext(note.str(), inserted.str()));
    if (G_evtflag || !G_shownotifications) {
        // Note 12 is reported as -1012. This comes before the switches below, so a note the user
        // has turned off is still reported here.
        G_evtcode = SInt16(-1000 - nr);
        G_evtmsgstr = note;
        return;
    }
    const Parameterrec* p = G_origingParameterPtr;
    switch (kind) {
        case 1:
            // Logged instead of shown; with any other setting, or without preferences, the note
            // goes on towards the dialog.
            if (p && p->Batchshowerrors == 1) {
                FehlerInDatei(note, 1, &G_fehlerindateispecrec);
                return;
            }
            break;
        case 2:
            if (pv::alerts::SlideshowErrorSwitch() == 0) return;
            break;
        case 4:
            // Browser work is never interrupted: the note is logged or dropped.
            if (p && p->Browserlogging != 0) FehlerInDatei(note, 2, nullptr);
            return;
        default:
            if (p && p->Batchsilentmode != 0) return;
            break;
    }
    // Notes beyond the stored switches are always shown.
    SInt32* off = nr <= kNoteCount ? &G_notearr[nr - 1] : nullptr;
    // Tested after the routing by kind, so turning a note off stops the console line and the
    // dialog but not the entries in the error log.
    if (off && *off == 1) return;
    // Nobody can read a note that would be answered at once (no display, a
    // run from the command line): it goes to the diagnostic console.
    if (pv::ui::ModalAnswersAtOnce()) {
        Diagnosezeileausgeben("[PV] Note: " + pv::text::MacRomanToUtf8(note.view()));
        return;
    }
    ParamText(note, Str255(), Str255(), Str255());
    SInt32& position = NotesPosition(kNotedialogposslot);
    DialogRef d = Modalzeichnennoshow(kNoteDialog, position);
    if (!d) return;
    if (off) Controlstatussetzen(d, kNoteOff, *off == 1);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kNoteOff) {
            Checkbox(d, kNoteOff);
            if (off) *off = Controlstatusholen(d, kNoteOff) ? 1 : 0;
        }
    } while (item != kNoteOk);
    ModalLoeschen(d, position);
}

bool Browserschliessenfragen() {
    Parameterrec* p = G_origingParameterPtr;
    // Without preferences, with the question turned off or if the dialog cannot be made, the
    // answer is yes, so closing is never blocked.
    if (!p || p->Browsershowclose == 0) return true;
    SInt32& position = NotesPosition(kClosedialogposslot);
    DialogRef d = Modalzeichnennoshow(kCloseDialog, position);
    if (!d) return true;
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kCloseStop) {
            Checkbox(d, kCloseStop);
            // The box means "do not ask", so the stored value is its opposite. It is kept even if
            // the user then leaves the browser open.
            p->Browsershowclose = Controlstatusholen(d, kCloseStop) ? 0 : 1;
        }
    } while (item != kCloseKeep && item != kCloseClose);
    ModalLoeschen(d, position);
    return item == kCloseClose;
}
