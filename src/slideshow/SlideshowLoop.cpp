/*
 * Drives a running slide show in small passes. Each call of Slideshowidle steps a shown movie or
 * animation first, then prepares the slide at Vorbereitindex in the back buffer, and shows it once
 * Weiterzeit is reached or Sofortzeigen asks for it. Pictures come from a loading task, which
 * holds one file and one result at a time; they move into the list entry, while movie and frames
 * pass from the Vorbereit fields to the Gezeigt fields. G_abbrechen is the shared stop flag:
 * helpers set it, and the pass that sees it at its end closes the show. The folder can be read
 * again in between, which replaces the whole list, so entry pointers don't outlive such a step.
 */
#include "slideshow/SlideshowLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvSound.h"
#include "codecs/Iptc.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Display.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/SlideshowRecords.h"
#include "slideshow/FilmFrames.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowMovie.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"
#include "windows/CloseImage.h"
#include "windows/ResourceCopies.h"

namespace {

constexpr OSType kKeineframes = 0x20202020;  // '    '
constexpr SInt32 kBehaltenbereich = 5;       // entries kept on each side of the slide on screen
constexpr UInt32 kWartehinweisticks = 180;   // a wait longer than this shows its note
constexpr UInt32 kEinestunde = 216000;       // ticks: the advance time without automatic advance
constexpr SInt16 kWartedialog = 4019;        // the note while a wait for the loading task lasts
constexpr SInt16 kWartestop = 1;             // its Stop button
constexpr SInt16 kWartefertig = 2;           // answered by the filter when the wait is over
constexpr SInt16 kDateifehltmeldung = 163;   // alert message: the file has gone

// While null, TickCount and Anwendungladen are used; the two test setters below put other routines
// here.
UInt32 (*g_ticks)() = nullptr;
Slideshowladeroutine g_laden = nullptr;
// The tick at which the shown animation's next frame is due.
UInt32 g_naechstesframe = 0;

// Every time in this loop is in ticks, 60 to the second, and comes from here, so a replaced tick
// source moves the waits, the frames and the advance together.
UInt32 Jetzt() { return g_ticks ? g_ticks() : TickCount(); }
Slideshowrec& Schau() { return G_slideshowrec; }

// A diagnostic line (shown in verbose mode only).
void Zeile(const std::string& text) { Diagnosezeileausgeben(text); }
std::string Dateiname(const FSSpec& d) { return std::string(d.name.view()); }

// Loads one file for the loading task. Null means that the load failed, and Vorbereiten recognises
// a bad file by just that. Bildladen works on the copy `d`, so the caller's file record stays as
// it was.
Bildrec* Anwendungladen(const FSSpec& datei, bool skaliert, SInt32 maxbreite, SInt32 maxhoehe) {
    Bildrec* bild = nullptr;
    FSSpec d = datei;
    if (!Bildladen(1, bild, true, d, false, 2, false, skaliert, maxbreite, maxhoehe, false, nullptr, nullptr))
        return nullptr;
    return bild;
}
// Takes the pointer by reference and clears it, so the owner can't release the same picture twice;
// null is accepted. The loading task gets this routine too, next to the loader.
void Anwendungfreigeben(Bildrec*& bild) {
    if (bild) Fensterinhaltloeschen(bild);
    bild = nullptr;
}

// Walks the linked list, so the cost grows with the index. A negative index gives the first entry
// and not null, which is why Eintragentfernen tests the index itself; an index past the end gives
// null.
Dateinamenrec* Eintrag(SInt32 index) {
    if (index < 0) return G_anfdateiptr;
    Dateinamenrec* e = G_anfdateiptr;
    for (SInt32 i = 0; e && i < index; ++i) e = e->Naechster;
    return e;
}

// Volume, folder and name must all agree. An emptied name therefore no longer matches a real file,
// which Vorbereiten uses to mark the task's result as taken.
bool Gleichedatei(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name.view() == b.name.view();
}

bool SlideshowLoopVorhanden(const FSSpec& d) {
    FInfo info{};
    return FSpGetFInfo(&d, &info) == noErr;
}

// The entry owns its picture, colour table and caption, and stays in the list without them. A
// later visit finds Vorladebild null and loads the file again.
void Eintragfreigeben(Dateinamenrec* e) {
    PrvDisposeGWorld(&e->Vorladebild);
    PrvDisposeCTab(&e->Vorladefarbtabelle);
    PrvDisposeHandle(&e->Vorladebeschriftung);
    e->Vorladefilm = false;
}

// Entries outside the slide on screen +- 5 lose their preloaded pictures.
void Behaltenbereichdurchsetzen() {
    // With slide 10 on screen, entries 5 to 15 keep their pictures. The range is centred on
    // Aktindex and not on the slide being prepared, so it moves on when a slide is shown.
    SInt32 i = 0;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster, ++i)
        if ((i < Schau().Aktindex - kBehaltenbereich || i > Schau().Aktindex + kBehaltenbereich) && e->Vorladebild)
            Eintragfreigeben(e);
}

void LoopFilmfreigeben(Movie& film) {
    if (film) PrvDisposeMovie(film);
    film = nullptr;
}

// Takes the entry at `index` out of the show (its list and the browsers,
// Slideausliste); the entry after it takes its place, so the prepare index
// stays where it was.
void Eintragentfernen(SInt32 index) {
    Dateinamenrec* e = Eintrag(index);
    if (!e || index < 0) return;
    // The prepare index is saved before Slideausliste and worked out from the saved value, so a
    // change that call makes to the field has no effect. Removing entry 3 leaves a prepare index
    // of 3 alone and turns 5 into 4.
    const SInt32 vorbereitet = Schau().Vorbereitindex;
    Slideausliste(e);
    Schau().Vorbereitindex = vorbereitet > index ? vorbereitet - 1 : vorbereitet;
    if (G_aktdatei > index) --G_aktdatei;
    // G_dateianz is the index of the last entry and not a count: a list of ten files has 9, an
    // empty one -1. The current index is held to that end.
    if (G_aktdatei > G_dateianz) G_aktdatei = G_dateianz;
    if (Schau().Aktindex > index) --Schau().Aktindex;
    Schau().Dateiengeaendert = true;
}

// The show's end: close the window, free the list.
void Showbeenden() {
    // After this the list and its entries are gone, so a pass that calls it has to return at once
    // without touching `e` again.
    Slideshowschliessen();
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
}

// The wait note's filter: ends the note once the awaited state is reached.
std::function<bool()> g_notefertig;
Boolean Wartefilter(DialogRef, EventRecord* ereignis, DialogItemIndex* item) {
    // Checked before the event is looked at, so the note closes by itself as soon as the awaited
    // state holds, even if the user does nothing.
    if (g_notefertig && g_notefertig()) {
        *item = kWartefertig;
        return true;
    }
    // Without this short sleep an idle note would spin through null events at full speed while the
    // loading task needs the processor.
    if (ereignis && ereignis->what == nullEvent) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
}

// Runs `warte`, which waits while the routine it is handed says go on. After
// 180 ticks the note 4019 tells the user why; it ends by itself once
// `fertig` holds, and its Stop gives up the wait. False when the user (or
// the show's cancel) stopped the wait.
bool Begrenztwarten(const std::function<bool(const std::function<bool()>&)>& warte,
                    const std::function<bool()>& fertig) {
    const UInt32 start = Jetzt();
    bool notegezeigt = false;
    bool gestoppt = false;
    // The waiting routine calls this function again and again to learn whether to go on. The
    // note's dialog loop runs inside such a call, so the wait stands still there until Stop is
    // pressed or `fertig` holds.
    return warte([&] {
        if (!notegezeigt && Jetzt() - start > kWartehinweisticks) {
            // Set before the dialog is created, so the note is tried once in a wait, even when
            // GetNewDialog gives nothing; the wait then goes on without a note.
            notegezeigt = true;
            if (DialogRef note = GetNewDialog(kWartedialog, nullptr, WindowRef(-1))) {
                DrawDialog(note);
                g_notefertig = fertig;
                DialogItemIndex item = 0;
                do {
                    ModalDialog(&Wartefilter, &item);
                } while (item != kWartestop && item != kWartefertig);
                g_notefertig = nullptr;
                DisposeDialog(note);
                gestoppt = item == kWartestop;
            }
        }
        // When the note ended by itself `gestoppt` stays false, and the waiting routine then finds
        // the awaited state on its own.
        return !gestoppt && !G_abbrechen;
    });
}

// Draws the shown animation's next frame; true when the pass ends here.
bool Animationsschritt() {
    Slideshowrec& s = Schau();
    // Four frames have the indices 0 to 3. Once frame 3 is drawn the answer is false and the pass
    // goes on to preparing and advancing, so an animation runs through once and stays on its last
    // frame. A jump or a cancel cuts it short.
    if (!s.Gezeigtframes || s.Sofortzeigen || G_abbrechen || s.Frameindex >= s.Gezeigtframeanzahl - 1) return false;
    const UInt32 jetzt = Jetzt();
    // The signed difference stays right when the tick counter wraps: with the frame due at 5 and
    // the time at 0xFFFFFFFE it is 7, so the frame still waits. True ends the pass, which keeps
    // the next slide back until then.
    if (SInt32(g_naechstesframe - jetzt) > 0) return true;
    Dateinamenrec* e = Eintrag(s.Aktindex);
    if (!e || !e->Vorladebild) return false;
    s.Frameindex += 1;
    PrvLockGWorld(e->Vorladebild);
    // The frame is drawn into the entry's own picture, which thus holds the animation's current
    // state; from there it is scaled into the front buffer. The entry has to keep its picture as
    // long as the animation runs.
    Gifbildanspringen2(s.Frameindex, s.Gezeigtframes, e->Vorladebild);
    PrvUnlockGWorld(e->Vorladebild);
    if (s.Vorderpuffer) {
        Rect q{};
        PrvGetGWorldBounds(e->Vorladebild, &q);
        PrvCopyGWorldScaled(e->Vorladebild, s.Vorderpuffer, &q, &s.Gezeigtbildrect, -1);
    }
    Doredrawslideshow();
    if (s.Showfenster) QDFlushPortBuffer(GetWindowPort(s.Showfenster), nullptr);
    // Frame delays are milliseconds: delay x 60 / 1000 ticks.
    const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*s.Gezeigtframes);
    const SInt32 ms = std::max<SInt32>(0, frames[s.Frameindex].Frameverzoegerung);
    // 100 ms give 6 ticks. The division drops the rest, so 16 ms give 0 and the next frame is due
    // in the very next pass.
    g_naechstesframe = jetzt + UInt32(SInt64(ms) * 60 / 1000);
    return true;
}

// Plays the shown movie slide into the front buffer; true while it runs.
bool SlideshowLoopFilmschritt() {
    Slideshowrec& s = Schau();
    if (!s.Gezeigtfilm || s.Sofortzeigen || G_abbrechen) return false;
    const UInt32 jetzt = Jetzt();
    // The clock starts with the first step and not when the slide is shown, so time spent between
    // the two isn't cut off the movie's beginning.
    if (!s.Filmgestartet) {
        s.Filmspielt = true;
        s.Filmstart = jetzt;
        s.Filmgestartet = true;
    }
    if (!s.Filmspielt) return false;  // paused by the show's commands
    // One tick is ten 600ths: 90 ticks after Filmstart the position is 900, one and a half seconds
    // into the movie. The frame is picked by elapsed time, so slow passes skip frames and don't
    // stretch the movie.
    const SInt32 zeit = SInt32((double(jetzt) - s.Filmstart) * 10.0);  // ticks to 600ths
    // At the end the movie counts as stopped and the pass goes on, so the slides can advance
    // again.
    if (zeit >= PrvMovieDuration(s.Gezeigtfilm)) {
        s.Filmspielt = false;
        return false;
    }
    if (s.Vorderpuffer && !EmptyRect(&s.Gezeigtfilmrect)) {
        GWorldPtr bild = nullptr;
        const SInt32 b = s.Gezeigtfilmrect.right - s.Gezeigtfilmrect.left;
        const SInt32 h = s.Gezeigtfilmrect.bottom - s.Gezeigtfilmrect.top;
        if (PrvNewGWorld(&bild, b, h, 32, nullptr) == noErr) {
            if (PrvMovieFrameToGWorld(s.Gezeigtfilm, zeit, bild) == noErr) {
                const Rect q{0, 0, SInt16(h), SInt16(b)};
                PrvCopyGWorldScaled(bild, s.Vorderpuffer, &q, &s.Gezeigtfilmrect, -1);
                Doredrawslideshow();
                if (s.Showfenster) QDFlushPortBuffer(GetWindowPort(s.Showfenster), nullptr);
            }
            PrvDisposeGWorld(&bild);
        }
    }
    return true;
}

// Takes the decoded image into the entry and renders it into the back
// buffer (steps 9 to 14 of preparing).
void Bilduebernehmen(Dateinamenrec* e, Bildrec* bild) {
    Slideshowrec& s = Schau();
    Handle text = nullptr;
    Slideshowcommenthdlerzeugen(text, bild);
    SInt32 bewertung = 0;
    // The handle must hold a whole Iptcrec before its rating is read; a missing or shorter one
    // counts as unrated. Values outside 1 to 5 become 0 as well.
    if (bild->Iptcdaten && *bild->Iptcdaten &&
        GetHandleSize(bild->Iptcdaten) >= Size(sizeof(Iptcrec))) {
        const SInt32 r = reinterpret_cast<const Iptcrec*>(*bild->Iptcdaten)->Rating;
        bewertung = r >= 1 && r <= 5 ? r : 0;
    }
    s.Vorbereitbewertung = bewertung;
    e->Bewertung = bewertung;
    // Drawing comes before the handover below, because it still reads the picture and its data
    // through `bild`.
    Slideinbufferzeichnen(bild->Bildgworld, s.Hinterpuffer, text, s.Textzeigen, s.Vorbereitfilmrect,
                          bild->Dateispec, bild->Filmtyp ? bild->Filmtyp : kKeineframes, bild->Bildtiefe, bild, true);
    // Frees what the entry held before, or the old picture and caption would be lost when the
    // pointers are overwritten.
    Eintragfreigeben(e);
    e->Vorladebild = bild->Bildgworld;
    e->Vorladefarbtabelle = bild->Bildfarbtabelle;
    e->Vorladebeschriftung = text;
    e->Vorladefilm = bild->Bildfilm != nullptr && bild->Bildfilm != kVerstecktesbildfilm;
    // The entry owns picture and colour table now. Clearing them here keeps Fensterinhaltloeschen
    // at the end from freeing what the entry still uses; movie and frames are moved out in the
    // same way.
    bild->Bildgworld = nullptr;
    bild->Bildfarbtabelle = nullptr;
    // A movie prepared earlier but not shown is released first. This happens for a still picture
    // too, so Vorbereitfilm doesn't keep the movie of another slide.
    LoopFilmfreigeben(s.Vorbereitfilm);
    if (e->Vorladefilm) {
        s.Vorbereitfilm = bild->Bildfilm;
        bild->Bildfilm = nullptr;
    }
    Bildfilmhdlloeschen(s.Vorbereitframes, s.Vorbereitframeanzahl, s.Vorbereitframetyp);
    s.Vorbereitframetyp = kKeineframes;
    if (Filmworkslikegif(bild) && bild->Filmframes) {
        s.Vorbereitframes = bild->Filmframes;
        s.Vorbereitframeanzahl = bild->Filmframeanzahl;
        s.Vorbereitframetyp = bild->Filmtyp;
        bild->Filmframes = nullptr;
        bild->Filmframeanzahl = 0;
        bild->Filmtyp = kKeineframes;
    }
    Fensterinhaltloeschen(bild);
    s.Vorbereitet = true;
}

// Re-reads the source folder into the global list (emptied first), as the
// show first read it: the settings' subfolder, sort, grouping, depth and
// relative-folder switches. False when the reading failed or was stopped.
bool Ordnerneulesen() {
    FSSpec ordner = Schau().Quellordner;
    SInt32 zaehler = 0;
    // A reading that works but finds no file leaves G_dateianz at -1 and counts as failed.
    return Slideshowordnereinlesen(ordner, zaehler) && G_dateianz >= 0;
}

// The folder watch (re-reading after each slide): the folder is read again;
// when its list differs from the show's, the new list replaces it and the
// show goes at once to the first place where they differ (a longer list
// with the same beginning: the first new file; a shorter one: the start; in
// random order, where only the lengths are compared: the start of the newly
// shuffled list). True when the list was replaced.
bool Ordnerbeobachten(const Slideshowwerte& w) {
    Slideshowrec& s = Schau();
    // The old list is set aside whole and the globals are emptied, because the reading fills the
    // global list. Until one of the two lists is freed both exist side by side.
    if (!s.Ordnerbekannt) return false;
    Dateinamenrec* altanfang = G_anfdateiptr;
    SInt32 altletzter = G_dateianz, altakt = G_aktdatei;
    G_anfdateiptr = nullptr;
    G_dateianz = -1;
    G_aktdatei = -1;
    // Throws the new list away and puts the old one back with its last index and current index, so
    // the show goes on as if nothing had been read.
    auto zurueck = [&] {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        G_anfdateiptr = altanfang;
        G_dateianz = altletzter;
        G_aktdatei = altakt;
    };
    if (!Ordnerneulesen()) {
        zurueck();
        return false;
    }
    const bool zufall = w.Reihenfolge == 2;
    bool gleich = true;
    SInt32 stelle = 0;
    if (zufall) {
        gleich = altletzter == G_dateianz;
    } else {
        const Dateinamenrec* a = altanfang;
        const Dateinamenrec* n = G_anfdateiptr;
        SInt32 i = 0;
        // Names are compared in list order. Old A B C against new A B D stops at 2; against A B C
        // D the old list ends first and 3, the first new file, is taken; against A B it is 0.
        for (; a && n; a = a->Naechster, n = n->Naechster, ++i)
            if (a->Datei.name.view() != n->Datei.name.view()) break;
        gleich = !a && !n;
        if (a && n) stelle = i;        // they differ here
        else if (!a && n) stelle = i;  // the new list goes on: its first new file
        else stelle = 0;               // the new list ends early
    }
    if (gleich) {
        zurueck();
        return false;
    }
    Dateinamenlistefreigeben(altanfang, altletzter, altakt, true);
    if (zufall) {
        Slideshowmischen(G_anfdateiptr, G_dateianz);
        stelle = 0;
    }
    s.Sofortzeigen = true;
    // The slide just prepared belongs to the old list and must not be shown. The prepare index -1
    // differs from any place to go to, so the pass started below sees a jump and prepares
    // Aktindex.
    s.Vorbereitet = false;
    s.Aktindex = std::min(stelle, G_dateianz);
    s.Vorbereitindex = -1;
    Slideshowidle(false);
    return true;
}

// Passende makes Slideshowidle return at once, for a load still running or a list replaced
// meanwhile. Fertig lets the pass go on, but doesn't promise a slide: Vorbereitet, the load error
// flag and G_abbrechen tell what came out.
enum class Vorbereitung { Fertig, Passende };

// Preparing a slide (steps 2 to 16); Passende when the pass ends here.
Vorbereitung Vorbereiten(Dateinamenrec*& e, bool warten, bool& ladefehler) {
    Slideshowrec& s = Schau();
    const Slideshowwerte w = Slideshowwerteholen();
    Behaltenbereichdurchsetzen();
    // Files that have gone are skipped.
    while (e && !SlideshowLoopVorhanden(e->Datei)) {
        s.Vorbereitindex += 1;
        e = Eintrag(s.Vorbereitindex);
    }
    if (!e) {
        G_abbrechen = true;
        return Vorbereitung::Fertig;
    }
    // The picture is still in memory, so it is drawn into the back buffer at once and the loading
    // task isn't needed.
    if (e->Vorladebild) {
        Slideinbufferzeichnen(e->Vorladebild, s.Hinterpuffer, e->Vorladebeschriftung, s.Textzeigen,
                              s.Vorbereitfilmrect, e->Datei, kKeineframes, PrvGetPixelDepth(e->Vorladebild),
                              nullptr, true);
        s.Vorbereitbewertung = e->Bewertung;
        s.Vorbereitet = true;
        return Vorbereitung::Fertig;
    }
    Slideshowtaskrec* task = s.Ladetask;
    if (!task) return Vorbereitung::Passende;
    for (;;) {
        // A waiting call stays here until the task is idle; the other kind leaves the pass and
        // asks again next time, which keeps the show responsive while a file loads.
        if (warten) {
            const bool idle = Begrenztwarten(
                [&](const std::function<bool()>& weiter) { return Slideshowaufidlewarten(task, weiter); },
                [task] { return Slideshowtaskidle(task); });
            // Clicks and keys that piled up during the wait are dropped, or they would act on the
            // show all at once afterwards.
            FlushEvents(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, 0);
            if (!idle) {
                G_abbrechen = true;
                return Vorbereitung::Fertig;
            }
        } else if (!Slideshowtaskidle(task)) {
            return Vorbereitung::Passende;
        }
        SInt32 maxb = 0, maxh = 0;
        if (w.Skaliertladen && s.Vorderpuffer) PrvGetGWorldSize(s.Vorderpuffer, &maxb, &maxh);
        // The idle task holds the result of another file or of none. That picture is released and
        // the wanted file ordered; it is collected in a later pass, when the names agree. A
        // waiting call starts that pass itself.
        if (!Gleichedatei(task->Datei, e->Datei)) {
            if (task->Bild) Anwendungfreigeben(task->Bild);
            Slideshowladeauftrag(task, e->Datei, w.Skaliertladen, maxb, maxh);
            if (warten) Slideshowidle(true);
            return Vorbereitung::Passende;
        }
        // The picture changes owner here. Clearing the task's file name marks the result as taken,
        // so the same file, wanted once more, is ordered again and not mistaken for a failed load.
        Bildrec* bild = task->Bild;
        task->Bild = nullptr;
        task->Datei.name.clear();
        if (bild) {
            // Takes over the contents of `bild` and frees the rest, so `bild` is not to be used
            // after this line.
            Bilduebernehmen(e, bild);
            // A changed folder replaces the list (and `e` with it): the show
            // goes to the first file that differs at once.
            if (w.Neulesennachjedem && Ordnerbeobachten(w)) return Vorbereitung::Passende;
            return Vorbereitung::Fertig;
        }
        // The file failed to load.
        ladefehler = true;
        if (G_abbrechen) return Vorbereitung::Fertig;
        Boolean abbruch = false;
        Schleifchenpunkt(abbruch);
        if (abbruch) G_abbrechen = true;
        // A file that exists but didn't load is damaged or unsupported for this show and leaves
        // the list. One that has vanished points to a changed folder, which is read again if the
        // show repeats; otherwise the user is told and the show ends.
        if (SlideshowLoopVorhanden(e->Datei)) {
            Zeile("PV: File failed to open, removed from slideshow list: " + Dateiname(e->Datei));
            Eintragentfernen(s.Vorbereitindex);
            Doredrawslideshow();
            Dodrawliste();
            // The same index now names the following entry. If the last one was removed, a
            // repeating show goes on with the first.
            e = Eintrag(s.Vorbereitindex);
            if (s.Vorbereitindex > G_dateianz) e = nullptr;
            if (!e && w.Wiederholen) {
                s.Vorbereitindex = 0;
                e = G_anfdateiptr;
            }
        } else if (w.Wiederholen && s.Ordnerbekannt) {
            const std::string name = Dateiname(e->Datei);
            Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
            if (!Ordnerneulesen() || G_abbrechen) {
                G_abbrechen = true;
                return Vorbereitung::Fertig;
            }
            s.Vorbereitindex = 0;
            e = G_anfdateiptr;
        } else {
            ALRTOK(kDateifehltmeldung, Str255(Dateiname(e->Datei).c_str()), Str255(), 0);
            G_abbrechen = true;
            return Vorbereitung::Fertig;
        }
        // With no entry left the load error flag stays set, so Slideshowidle doesn't try to show
        // anything.
        if (G_abbrechen || !e) return Vorbereitung::Fertig;
        // Another file takes the failed one's place and gets its own try: the loop runs again and
        // orders it from the task.
        ladefehler = false;
        while (e && !SlideshowLoopVorhanden(e->Datei)) {
            s.Vorbereitindex += 1;
            e = Eintrag(s.Vorbereitindex);
        }
        if (!e) return Vorbereitung::Fertig;
        if (e->Vorladebild) {
            Slideinbufferzeichnen(e->Vorladebild, s.Hinterpuffer, e->Vorladebeschriftung, s.Textzeigen,
                                  s.Vorbereitfilmrect, e->Datei, kKeineframes, PrvGetPixelDepth(e->Vorladebild),
                                  nullptr, true);
            s.Vorbereitbewertung = e->Bewertung;
            s.Vorbereitet = true;
            return Vorbereitung::Fertig;
        }
    }
}

// Showing the prepared slide (step 5 of advancing).
void Zeigen(const Slideshowwerte& w) {
    Slideshowrec& s = Schau();
    if (s.Gezeigtfilm) {
        // An entry keeps a movie file's picture but not its Movie. Dropping these pictures makes a
        // later visit load the file again, which is how it gets a Movie once more.
        for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster)
            if (e->Vorladefilm) Eintragfreigeben(e);
        LoopFilmfreigeben(s.Gezeigtfilm);
    }
    s.Aktindex = s.Vorbereitindex;
    s.Gezeigtbewertung = s.Vorbereitbewertung;
    s.Vorbereitbewertung = 0;
    Slideanzeigen();
    if (w.Gleichnamigersound) Slideshowsoundstarten();
    // The old frames are freed, then the prepared ones change owner. The Vorbereit fields are
    // emptied after that, or preparing the next slide would free the frames now on screen.
    Bildfilmhdlloeschen(s.Gezeigtframes, s.Gezeigtframeanzahl, s.Gezeigtframetyp);
    s.Gezeigtframes = s.Vorbereitframes;
    s.Gezeigtframetyp = s.Vorbereitframetyp;
    s.Gezeigtframeanzahl = s.Vorbereitframeanzahl;
    s.Vorbereitframes = nullptr;
    s.Vorbereitframetyp = kKeineframes;
    s.Vorbereitframeanzahl = 0;
    s.Frameindex = 0;
    g_naechstesframe = Jetzt();
    if (s.Gezeigtframes && s.Gezeigtframeanzahl > 0) {
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*s.Gezeigtframes);
        // Frame 0 stays for its own delay: 500 ms put the next frame 30 ticks from now.
        g_naechstesframe += UInt32(SInt64(std::max<SInt32>(0, frames[0].Frameverzoegerung)) * 60 / 1000);
    }
    s.Gezeigtfilmrect = s.Vorbereitfilmrect;
    s.Gezeigtfilm = s.Vorbereitfilm;
    s.Vorbereitfilm = nullptr;
    s.Gezeigtbildrect = s.Vorbereitbildrect;
    s.Filmgestartet = false;
    s.Vorbereitet = false;
    s.Sofortzeigen = false;
    // The delay counts in tenths of a second: 50 gives 300 ticks, five seconds. It starts after
    // the slide was drawn, so drawing time isn't taken from it.
    s.Weiterzeit = Jetzt() + (w.Automatisch ? UInt32(w.Verzoegerung) * 6 : kEinestunde);
}

// Re-reading when repeating: the picture on screen is kept for the entries
// of the new list that name the same file.
void Wiederholungneulesen(const Slideshowwerte& w) {
    Slideshowrec& s = Schau();
    Dateinamenrec* akt = Eintrag(s.Aktindex);
    GWorldPtr bild = nullptr;
    CTabHandle tabelle = nullptr;
    FSSpec datei;
    if (akt) {
        // Picture and colour table are taken out of the entry before the list is freed, which
        // would otherwise free them too.
        bild = akt->Vorladebild;
        tabelle = akt->Vorladefarbtabelle;
        datei = akt->Datei;
        akt->Vorladebild = nullptr;
        akt->Vorladefarbtabelle = nullptr;
    }
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    if (!Ordnerneulesen()) G_abbrechen = true;
    // The next round in random order is a new random order.
    if (!G_abbrechen && w.Reihenfolge == 2) Slideshowmischen(G_anfdateiptr, G_dateianz);
    bool vergeben = false;
    for (Dateinamenrec* e = G_anfdateiptr; e && bild; e = e->Naechster)
        if (!vergeben && Gleichedatei(e->Datei, datei)) {
            e->Vorladebild = bild;
            e->Vorladefarbtabelle = tabelle;
            vergeben = true;
        }
    if (!vergeben) {
        PrvDisposeGWorld(&bild);
        PrvDisposeCTab(&tabelle);
    }
}

}  // namespace

namespace pv::slideshow {

Str255 Zeittextvon(UInt32 ticks) {
    // Leading parts appear only when needed: 300 ticks give 05, 7500 give 02:05 and 223500 give
    // 01:02:05.
    const UInt32 sekunden = ticks / 60;
    const UInt32 minuten = sekunden / 60;
    const UInt32 stunden = minuten / 60;
    char text[40];
    if (stunden > 0)
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(stunden), unsigned(minuten % 60),
                      unsigned(sekunden % 60));
    else if (minuten > 0)
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned(minuten % 60), unsigned(sekunden % 60));
    else
        std::snprintf(text, sizeof text, "%02u", unsigned(sekunden % 60));
    return Str255(text);
}

void SetTickSourceForTests(UInt32 (*ticks)()) { g_ticks = ticks; }
void SetLoaderForTests(Slideshowladeroutine laden) { g_laden = laden; }

}  // namespace pv::slideshow

void Slideshowidle(bool warten) {
    Slideshowrec& s = Schau();
    // Without a window no show runs, so the call does nothing and may come at any time.
    if (!s.Showfenster) return;
    const Slideshowwerte w = Slideshowwerteholen();
    const UInt32 jetzt = Jetzt();

    // Elapsed time.
    const UInt32 dauer = jetzt >= s.Starttick ? jetzt - s.Starttick : s.Starttick - jetzt;
    const Str255 zeit = pv::slideshow::Zeittextvon(dauer);
    // Zeittext holds the text last drawn. Passes come far more often than once a second, and those
    // that find the same text draw nothing.
    if (w.Zeitanzeige && zeit.view() != s.Zeittext.view()) {
        s.Zeittext = zeit;
        Slideshowzeitzeichnen();
    }
    bool ladefehler = false;

    Slideshowmovieevent();
    // A running movie or animation ends the pass here. Neither preparing nor advancing happens
    // until it is over, even if the advance time has passed.
    if (SlideshowLoopFilmschritt()) return;
    if (Animationsschritt()) return;

    // A jump set Aktindex to another slide than the one being prepared. Preparing starts afresh
    // there, and a movie made ready for the slide that is now skipped is released.
    if (s.Sofortzeigen && s.Aktindex != s.Vorbereitindex) {
        s.Vorbereitindex = s.Aktindex;
        s.Vorbereitet = false;
        if (s.Vorbereitfilm) {
            Bufferfreigeben(G_anfdateiptr);
            LoopFilmfreigeben(s.Vorbereitfilm);
        }
    }
    // Past the last index there is nothing to prepare. That is normal for the last slide of a show
    // that doesn't repeat, while it is still on screen.
    Dateinamenrec* e = G_dateianz >= 0 && s.Vorbereitindex <= G_dateianz ? Eintrag(s.Vorbereitindex) : nullptr;
    if (!s.Vorbereitet && e && Vorbereiten(e, warten, ladefehler) == Vorbereitung::Passende) return;
    if (!s.Showfenster) return;

    // Second-screen preview of the prepared slide.
    if (s.Vorbereitet && e && !s.Sofortzeigen && !G_abbrechen && w.Zweitvorschau && w.Vollbild &&
        w.Allebildschirme && !s.Zweitgezeigt && !EmptyRect(&s.Zweitflaeche) && s.Hinterpuffer) {
        Rect q{};
        PrvGetGWorldBounds(s.Hinterpuffer, &q);
        Rect z = q;
        AinBZentrierenMitScale(z, s.Zweitflaeche);
        PrvDrawGWorldScaled(s.Hinterpuffer, s.Showfenster, q, z, ditherCopy, nullptr);
        // Keeps later passes from drawing the same preview again while the slide waits for its
        // time.
        s.Zweitgezeigt = true;
    }

    // A signed difference again, so a wrap of the tick counter doesn't hold the show up. A jump or
    // a cancel goes ahead without waiting for the time, and also overrides a pause.
    const bool faellig = SInt32(s.Weiterzeit - Jetzt()) <= 0;
    if (!faellig && !s.Sofortzeigen && !G_abbrechen) return;
    if (s.Pausiert && !s.Sofortzeigen && !G_abbrechen) return;
    // After a failed load nothing is shown, but the prepare index still moves on below.
    if (!ladefehler && s.Vorbereitet) Zeigen(w);
    s.Vorbereitindex += 1;
    e = s.Vorbereitindex <= G_dateianz ? Eintrag(s.Vorbereitindex) : nullptr;
    if (!e) {
        if (w.Wiederholen) {
            if (s.Ordnerbekannt && w.Neulesenbeiwiederholung && s.Listeausordner) Wiederholungneulesen(w);
            if (!G_abbrechen) s.Vorbereitindex = 0;
        } else if (SInt32(s.Weiterzeit - Jetzt()) <= 0) {
            Showbeenden();
            return;
        }
    }
    if (G_abbrechen) {
        Showbeenden();
        return;
    }
    // The desktop stays awake and its screen saver off while the show runs.
    pv::ui::display::HoldScreenSaverOff();
}

void Slideshowfilmsteuern(Slideshowfilmbefehl befehl) {
    Slideshowrec& s = Schau();
    const double jetzt = Jetzt();
    switch (befehl) {
        case kFilmstarten:
            if (!s.Gezeigtfilm || s.Filmspielt) return;
            // While paused, Filmstart holds the ticks already played.
            s.Filmstart = s.Filmgestartet ? jetzt - s.Filmstart : jetzt;
            s.Filmgestartet = true;
            s.Filmspielt = true;
            return;
        case kFilmanhalten:
            if (!s.Gezeigtfilm || !s.Filmspielt) return;
            // Filmstart changes its meaning at a pause. Started at 1000 and paused at 1120 it
            // becomes 120, the ticks played; resumed at 2000 it becomes 1880, so the movie goes on
            // at 120 ticks.
            s.Filmstart = jetzt - s.Filmstart;
            s.Filmspielt = false;
            return;
        case kFilmansende:
            if (!s.Gezeigtfilm) return;
            // The next step finds the movie at its end (600ths to ticks).
            s.Filmstart = jetzt - double(PrvMovieDuration(s.Gezeigtfilm)) / 10.0;
            s.Filmgestartet = true;
            s.Filmspielt = true;
            return;
        case kTonfreigeben:
            PrvDisposeSound(s.Tonfilm);
            return;
    }
}

void Slideshowladetaskoeffnen() {
    if (Schau().Ladetask) return;
    // One loading task serves the whole show; a second call while it exists changes nothing. The
    // loader is chosen here, so a test loader must be set before.
    Schau().Ladetask = Slideshowladetaskstarten(g_laden ? g_laden : &Anwendungladen, &Anwendungfreigeben, &Zeile);
}

void Slideshowladetaskschliessen() {
    Slideshowtaskrec*& task = Schau().Ladetask;
    if (!task) return;
    Slideshowtaskrec* t = task;
    // Asks the task to end and waits under the same rules as for a load, with the note after three
    // seconds. The pointer is cleared whatever the outcome, so a later opening starts a new task.
    Begrenztwarten(
        [&](const std::function<bool()>& weiter) { return Slideshowladetaskbeenden(t, [&] { return weiter(); }); },
        [t] { return t->Beendet.load(std::memory_order_acquire); });
    task = nullptr;
}

bool Slideshowmusikstarten(const FSSpec& datei) {
    // Music that already runs is left alone and counts as success, even if another file is asked
    // for.
    if (Schau().Musiktask) return true;
    PrvSound* ton = nullptr;
    if (PrvOpenSound(datei, ton) != noErr) return false;
    PrvSoundStart(ton);
    Slideshowmusikspieler spieler;
    // The player carries the sound as an untyped pointer, and its routines turn it back. Once the
    // music task has started, Anhalten disposes of the sound; if the start fails, it is disposed
    // of here.
    spieler.Film = ton;
    spieler.Schritt = [](void* f) { return PrvSoundTask(static_cast<PrvSound*>(f)); };
    spieler.Vonvorn = [](void* f) {
        PrvSoundRewind(static_cast<PrvSound*>(f));
        PrvSoundStart(static_cast<PrvSound*>(f));
    };
    spieler.Anhalten = [](void* f) {
        auto* t = static_cast<PrvSound*>(f);
        PrvDisposeSound(t);
    };
    Schau().Musiktask = Slideshowmusiktaskstarten(spieler);
    if (!Schau().Musiktask) {
        PrvDisposeSound(ton);
        return false;
    }
    return true;
}

void Slideshowmusikstoppen(Slideshowmusicrec*& musik) {
    if (!musik) return;
    const UInt32 start = Jetzt();
    // This is the overload with three arguments and no call of itself. Its second argument allows
    // the stop 180 ticks, three seconds, before the wait is given up.
    Slideshowmusikstoppen(
        musik, [&] { return Jetzt() - start <= kWartehinweisticks; },
        [](bool stoppen, bool fertig) {
            Zeile(std::string("Trying to stop slideshow background music ") + (stoppen ? "True" : "False") +
                  (fertig ? "True" : "False"));
        });
    musik = nullptr;
}

void Slideshowsoundstarten() {
    Slideshowrec& s = Schau();
    // The sound of the previous slide ends even if the new slide has none.
    if (s.Tonfilm) PrvDisposeSound(s.Tonfilm);
    const std::string name = Dateiname(s.Gezeigtdatei);
    const std::size_t punkt = name.rfind('.');
    // Only the last dot counts: beach.old.jpg looks for beach.old.WAV and so on. A name without a
    // dot, or with its only dot in front, is used whole.
    const std::string stamm = punkt == std::string::npos || punkt == 0 ? name : name.substr(0, punkt);
    for (const char* endung : {".WAV", ".wav", ".AIFF", ".aiff", ".aif"}) {
        FSSpec ton = s.Gezeigtdatei;
        ton.name = Str63((stamm + endung).c_str());
        if (!SlideshowLoopVorhanden(ton)) continue;
        if (PrvOpenSound(ton, s.Tonfilm) == noErr) PrvSoundStart(s.Tonfilm);
        // The first file found ends the search, even if it can't be opened; the remaining endings
        // aren't tried then.
        return;
    }
}

void Slideshowcheckforchanges(bool& geaendert) {
    geaendert = false;
    Slideshowrec& s = Schau();
    if (!s.Ordnerbekannt) return;
    // Works like Ordnerbeobachten, with the old list set aside while the new one is read, but
    // keeps the show at its current file where that can be found.
    Dateinamenrec* altanfang = G_anfdateiptr;
    SInt32 altletzter = G_dateianz, altakt = G_aktdatei;
    G_anfdateiptr = nullptr;
    G_dateianz = -1;
    G_aktdatei = -1;
    if (!Ordnerneulesen()) {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        G_anfdateiptr = altanfang;
        G_dateianz = altletzter;
        G_aktdatei = altakt;
        return;
    }
    const bool zufall = Slideshowwerteholen().Reihenfolge == 2;
    bool gleich = true;
    if (zufall) {
        // The old list was shuffled and the new one isn't yet, so comparing names place by place
        // would report a change nearly every time. A file exchanged for another goes unnoticed
        // here.
        gleich = altletzter == G_dateianz;
    } else {
        Dateinamenrec* a = altanfang;
        Dateinamenrec* n = G_anfdateiptr;
        for (; a && n; a = a->Naechster, n = n->Naechster)
            if (a->Datei.name.view() != n->Datei.name.view()) break;
        gleich = !a && !n;
    }
    if (gleich) {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        G_anfdateiptr = altanfang;
        G_dateianz = altletzter;
        G_aktdatei = altakt;
        return;
    }
    geaendert = true;
    Dateinamenrec* alt = altanfang;
    // The file on screen is looked up in the old list, and its match in the new one, before the
    // old list is freed; afterwards `alt` must not be used.
    for (SInt32 i = 0; alt && i < s.Aktindex; ++i) alt = alt->Naechster;
    const Dateinamenrec* treffer = nullptr;
    if (alt) {
        for (Dateinamenrec* n = G_anfdateiptr; n; n = n->Naechster)
            if (n->Datei.parID == alt->Datei.parID &&
                (n->Datei.name.view() == alt->Datei.name.view() ||
                 Comparestrab(n->Anzeigename, alt->Anzeigename, n->Namensobjekt, alt->Namensobjekt) > 0)) {
                treffer = n;
                break;
            }
    }
    Dateinamenlistefreigeben(altanfang, altletzter, altakt, true);
    // In random order the new list is shuffled too; the show goes on at the
    // file it found, wherever the shuffle put it.
    if (zufall) Slideshowmischen(G_anfdateiptr, G_dateianz);
    SInt32 gefunden = -1;
    if (treffer) {
        SInt32 i = 0;
        // The place is counted only now, because shuffling can move the entry. If it is the third
        // in the list, `gefunden` is 2.
        for (const Dateinamenrec* n = G_anfdateiptr; n && gefunden < 0; n = n->Naechster, ++i)
            if (n == treffer) gefunden = i;
    }
    s.Sofortzeigen = true;
    if (gefunden >= 0) {
        s.Aktindex = gefunden;
        // One past the found place on purpose: the next Slideshowidle sees that it differs from
        // Aktindex and prepares the slide anew from the new list. The -1 below does the same for
        // the start of the list.
        s.Vorbereitindex = gefunden + 1;
    } else {
        s.Aktindex = 0;
        s.Vorbereitindex = -1;
    }
}
