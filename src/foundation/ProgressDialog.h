// The progress dialog of long operations.
//
// A long operation makes one Prozentdialogrec when it starts and frees it
// when it ends. The dialog (DLOG 162) opens only once the operation has run
// for 240 ticks, so short operations never show it. It shows two text lines,
// a progress bar (determinate or indeterminate), the elapsed and remaining
// time, a Stop button when the operation can be cancelled, and a toggle
// between the compact (80 pixels) and the extended (130 pixels) height.
// While it is open the progress calls poll the event queue without waiting:
// the application keeps redrawing and the Stop button works on the main
// thread. Keys never cancel; only a click on Stop does.
//
// Every call accepts nil and then does nothing (except that the slideshow's
// movie still gets its step in Prozentzahlsetzenmitabbrechen).
#pragma once

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

// Modes: 0 and 3 normal (the dialog after the delay), 2 quiet (a record but
// never a dialog), 1 and 4 no record at all.
inline constexpr SInt32 kProzentmodusnormal = 0;
inline constexpr SInt32 kProzentmodusohnerecord = 1;
inline constexpr SInt32 kProzentmodusstill = 2;
inline constexpr SInt32 kProzentmodusnormal3 = 3;
inline constexpr SInt32 kProzentmodusohnerecord4 = 4;

inline constexpr SInt16 kProzentdialogid = 162;
inline constexpr SInt16 kProzentstoptitelliste = 133;  // 'STR#' of the Stop button's titles
inline constexpr SInt16 kProzentdialogposslot = 70;    // slot of G_dialogposptr
inline constexpr SInt32 kProzentverzoegerung = 240;    // ticks before the dialog and the bar show
inline constexpr SInt32 kProzentkreiselintervall = 30; // ticks between steps of the indeterminate bar
inline constexpr SInt16 kProzenthoehekompakt = 80;
inline constexpr SInt16 kProzenthoeheerweitert = 130;

// Items of DLOG 162.
enum : DialogItemIndex {
    kProzentitemtext1 = 1,
    kProzentitemtext2 = 2,
    kProzentitembalken = 3,
    kProzentitemumschalter = 4,
    kProzentitemstop = 5,
    kProzentitemvergangen = 7,
    kProzentitemrest = 9,
};

// Colour icons of the size toggle.
enum : SInt16 {
    kProzenticonnachkompakt = 550,   // right after switching to compact
    kProzenticonnacherweitert = 552, // right after switching to extended
    kProzenticonkompakt = 553,
    kProzenticongedrueckt = 554,
    kProzenticonerweitert = 555,
};

namespace pv::progress {
class WorkerNotes;
}

struct Prozentdialogrec {
    SInt32 modus = 0;
    pv::progress::WorkerNotes* weitergabe = nullptr;  // made on a worker: what it would show goes here
    DialogRef dialog = nullptr;      // nil until opened
    Rect balkenrect{};               // item 3's rectangle
    SInt32 letzterprozent = 0;       // the percentage last shown
    SInt32 letzterkreiseltick = 0;   // last step of the indeterminate bar
    SInt32 phasenstarttick = 0;      // start of the current percentage phase
    bool balkengezeigt = false;      // the bar was shown in this phase
    SInt32 balkenfrist = 0;          // phase start + 240: the bar stays hidden before it
    ControlRef balken = nullptr;     // progress bar (definition 80, 0..100), nil until opened
    SInt32 starttick = 0;            // creation; the dialog opens 240 ticks later
    bool dialogoffen = false;
    Str255 text1;                    // line 1 (also a title set before opening)
    Str255 text2;                    // line 2
    SInt16 stoptitelindex = 0;       // item of 'STR#' 133 that titles Stop
    UserItemUPP umschalteritem = nullptr;  // the drawing procedure of item 4
};

// A new record, or nil for modes 1 and 4 (and when memory is short).
Prozentdialogrec* Infodialogzeichnen(SInt16 stoptitelindex, const Str255& text1, const Str255& text2, SInt32 modus);
// Closes the dialog when open, frees the record and sets it to nil.
void Infodialogloeschen(Prozentdialogrec*& rec);
// Starts a percentage phase (percentage 0; the bar shows after 240 ticks of
// the phase, at once when `balkenzeigen` and the dialog is open).
void Prozentbalkenzeichnen(Prozentdialogrec* rec, bool balkenzeigen);
// Hides the bar when it is shown.
void Prozentbalkenloeschen(Prozentdialogrec* rec);
// Shows a percentage (clamped to 0..100; lower than the last one: ignored);
// sets `abgebrochen` when the user clicked Stop.
void Prozentzahlsetzenmitabbrechen(Prozentdialogrec* rec, SInt16 prozent, bool stoperlaubt, bool& abgebrochen);
// Switches the bar to indeterminate for an operation of unknown length.
void Musterbalkenzeichnen(Prozentdialogrec* rec);
// Keeps the indeterminate bar moving (at most every 30 ticks) and handles
// one event: the caller's when `ereignisgegeben`, else a pending one.
void Musterkreiseln(Prozentdialogrec* rec, bool& abgebrochen, bool stopaktiv, bool ereignisgegeben,
                    const EventRecord& ereignis);
// Text line 1: the text, program string n, or program string n, a blank and
// the text. Before the dialog opens the text is kept for it.
void Infotitelausgeben(Prozentdialogrec* rec, const Str255& text);
void Infotitelausgebennr(Prozentdialogrec* rec, SInt16 n);
void Infotitelausgebennrplus(Prozentdialogrec* rec, SInt16 n, const Str255& text);
namespace pv::progress {
// While a stream is set, every title made of program string n and a text
// (Infotitelausgebennrplus) is also written to it as one line, whether or
// not a dialog shows it: the command-line mode's per-file progress on its
// standard output. A nil stream turns it off.
void EchoTitlesOf(SInt16 n, std::FILE* stream);
}  // namespace pv::progress
namespace pv::progress {
// What the progress records of a worker thread would show: their titles and
// percentages, in order, for the thread that owns the windows to show
// (ScopedWorkerProgress). Shared by the two threads.
class WorkerNotes {
public:
    struct Note {
        bool percent = false;  // a percentage; else a title
        SInt16 value = 0;
        Str255 text;
    };
    void Add(const Note& note);
    // The notes so far, oldest first; the list is empty afterwards.
    std::vector<Note> Take();

private:
    std::mutex lock_;
    std::vector<Note> notes_;
};
// While a guard lives on a thread, the progress records made there never
// open a dialog, touch a window or the cursor, or write a title line: their
// titles and percentages go to `notes` instead.
class ScopedWorkerProgress {
public:
    explicit ScopedWorkerProgress(WorkerNotes& notes);
    ~ScopedWorkerProgress();
    ScopedWorkerProgress(const ScopedWorkerProgress&) = delete;
    ScopedWorkerProgress& operator=(const ScopedWorkerProgress&) = delete;

private:
    WorkerNotes* outer_;
};
}  // namespace pv::progress

// Opens the dialog now instead of after the delay.
void Progresssofortausgeben(Prozentdialogrec* rec);

// The plain-integer entries of the modules written in the C style.
// Without a Stop button; the cancel state is dropped.
void ProzentZahlSetzen(Prozentdialogrec* rec, SInt32 prozent);
// With a Stop button when stoperlaubt is not 0; writes 1 to *abgebrochen
// only when the user cancelled (left as it is otherwise).
void ProzentZahlSetzenInt(Prozentdialogrec* rec, SInt32 prozent, SInt16 stoperlaubt, SInt16* abgebrochen);
// Musterkreiseln with the Stop button enabled and events polled; writes 1 or
// 0 to *abgebrochen; nothing when rec is nil.
void MusterKreiselnC(Prozentdialogrec* rec, SInt32* abgebrochen);

// The time text of a tick count: "hh:mm:ss", seconds rounded (30 ticks and
// more of a started second count as a second); "--:--:--" above 36000 ticks
// or below 0.
Str255 Prozentzeittext(SInt32 ticks);
