// Starting, opening and ending the slide show, and its random order.
#include "slideshow/SlideshowControl.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvSound.h"
#include "bridges/PrvSystemHelpers.h"
#include "browser/BrowserRefresh.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatDecision.h"
#include "fileio/OpenDialog.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Messages.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Display.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowTasks.h"
#include "slideshow/SlideshowToolWindow.h"
#include "windows/Screens.h"

namespace {

constexpr SInt16 kFenstertitel = 757;     // program string: the show window's title

Parameterrec& P() { return *G_origingParameterPtr; }

// Calls the activate or deactivate routine registered with the shell services. One that is not set
// is skipped, so the windows then keep their state.
void Aktivieren(WindowRef fenster, bool an) {
    const auto& shell = pv::services::Shell();
    if (auto f = an ? shell.Fensteraktivieren : shell.Fensterdeaktivieren) f(fenster);
}
Slideshowsettingsrec& Einst() { return *G_slideshowsettingsptr; }

// ---- Screens

bool AktiverBildschirm(GDHandle gd) {
    return TestDeviceAttribute(gd, screenDevice) && TestDeviceAttribute(gd, screenActive);
}

// Collects the active screens in the order of the device list. The monitor numbers of the
// preferences are indexes into this result, so its order must not change.
std::vector<Rect> AktiveBildschirme() {
    std::vector<Rect> liste;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd))
        if (AktiverBildschirm(gd)) liste.push_back((**gd).gdRect);
    return liste;
}

bool SlideshowControlLeer(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Verschoben(Rect r, SInt16 dh, SInt16 dv) {
    OffsetRect(&r, dh, dv);
    return r;
}

// ---- Opening

void Hintergrundmalen(WindowRef fenster) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Rect r{};
    GetWindowPortBounds(fenster, &r);
    const RGBColor farbe = Einst().Hintergrundfarbe;
    RGBBackColor(&farbe);
    EraseRect(&r);
    BackColor(whiteColor);
    SetPort(alt);
}

OSErr Puffermachen(GWorldPtr& puffer, SInt32 breite, SInt32 hoehe) {
    const OSErr status = OSErr(PrvNewGWorld(&puffer, breite, hoehe, 32, nullptr));
    // A status of noErr without a buffer also counts as failure and is reported as memFullErr, so
    // that callers need to test only the status.
    if (status != noErr || !puffer) return status != noErr ? status : memFullErr;
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    // The caller's port and device are kept and put back below, because clearing the new buffer
    // makes it the current port.
    GetGWorld(&altport, &altgeraet);
    SetGWorld(puffer, nullptr);
    const RGBColor farbe = Einst().Hintergrundfarbe;
    RGBBackColor(&farbe);
    Rect r{0, 0, SInt16(hoehe), SInt16(breite)};
    EraseRect(&r);
    BackColor(whiteColor);
    SetGWorld(altport, altgeraet);
    return noErr;
}

// The full-screen window: the main screen ("display picture monitor", else
// the last active one), the second screen ("display text monitor", when it
// is another one) and, with "span all screens", all screens.
WindowRef Vollbildfenster(const Str255& titel, Rect& haupt, Rect& zweit) {
    const std::vector<Rect> schirme = AktiveBildschirme();
    // Without an active screen there is nothing to index; the lines below rely on at least one
    // entry.
    if (schirme.empty()) return nullptr;
    const SInt32 bild = P().Displaypicturemonitor;
    const SInt32 text = P().Displaytextmonitor;
    // The last screen is the fallback for a stored number outside the list, for example monitor 2
    // when only screens 0 and 1 are active.
    SInt32 hauptnummer = SInt32(schirme.size()) - 1;
    if (bild >= 0 && bild < SInt32(schirme.size())) hauptnummer = bild;
    haupt = schirme[std::size_t(hauptnummer)];
    zweit = Rect{};
    // The second area stays empty when its number is out of range or equals the main screen's. The
    // empty rectangle is how the rest of the code learns that there is none.
    if (text >= 0 && text < SInt32(schirme.size()) && text != hauptnummer) zweit = schirme[std::size_t(text)];
    Rect alle = schirme.front();
    for (const Rect& r : schirme) UnionRect(&alle, &r, &alle);
    const Rect fensterrect = Einst().Allebildschirme != 0 ? alle : haupt;
    WindowRef fenster = nullptr;
    if (CreateNewWindow(kPlainWindowClass, kWindowNoShadowAttribute, &fensterrect, &fenster) != noErr) return nullptr;
    SetWTitle(fenster, titel.data);
    // Both areas change from global to window coordinates. With screens starting at 0 and 1440 and
    // the main one at 1440, a window on that screen alone gives haupt.left 0 and zweit.left -1440.
    // A window over both starts at 0 and leaves them at 1440 and 0.
    haupt = Verschoben(haupt, SInt16(-fensterrect.left), SInt16(-fensterrect.top));
    if (!SlideshowControlLeer(zweit)) zweit = Verschoben(zweit, SInt16(-fensterrect.left), SInt16(-fensterrect.top));
    return fenster;
}

// The windowed show: the stored place when it lies on the desktop, else the
// best screen's rectangle.
WindowRef Fensterfenster(const Str255& titel, Rect& flaeche) {
    const Point ort = P().Slideshowwindowposition;
    const Point groesse = P().Slideshowwindowsize;
    Rect r{ort.v, ort.h, SInt16(ort.v + groesse.v), SInt16(ort.h + groesse.h)};
    // A coordinate of 0 stands for "nothing stored", so a window whose content starts exactly at 0
    // in either direction is placed anew next time.
    bool gemerkt = ort.v != 0 && ort.h != 0 && groesse.v > 0 && groesse.h > 0;
    if (gemerkt) {
        RgnHandle desktop = GetGrayRgn();
        // The upper point is taken 5 pixels above the content, so part of the title bar has to lie
        // on the desktop too. Together with the lower right corner this rejects places on a screen
        // that is no longer there.
        const Point oben{SInt16(r.top - 5), r.left};
        const Point unten{r.bottom, r.right};
        gemerkt = desktop && PtInRgn(oben, desktop) && PtInRgn(unten, desktop);
    }
    if (!gemerkt) Bestenbildschirmsuchen(2048, 2048, 32, r);
    WindowRef fenster = Prvfenstererzeugen(titel, r, true, true);
    if (!fenster) return nullptr;
    // The display area is in window coordinates and therefore starts at 0, 0, unlike r, which is
    // global.
    flaeche = Rect{0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
    PrvSetWindowTransparency(fenster, P().Slideshowtransparency);
    return fenster;
}

// The background music of the settings: the sound file the folder
// preferences name, played by the music task; a file that cannot be played
// leaves the show silent.
void Musikstarten() {
    // Without the music setting or the folder preferences nothing is started. An alias that does
    // not resolve ends just as quietly.
    if (Einst().Hintergrundmusik == 0 || !G_folderptr) return;
    FSSpec datei;
    if (Getaliasspecrec(G_folderptr->Slideshowsound, datei) != noErr) return;
    Slideshowmusikstarten(datei);
}

// Takes the field by reference and clears it, so a second call for the same field does nothing.
void Filmfreigeben(MovieType**& film) {
    if (film) PrvDisposeMovie(film);
    film = nullptr;
}

// ---- Starting

// The folder the user chooses (or the folder of the chosen file) read into
// the list; false on cancel or when nothing could be read.
bool Ordnerwaehlen(Str63& gewaehltername) {
    Dateiauswahlrec auswahl;
    SInt32 wert = 0;
    Str63 name;
    Dateizumladenauswaehlen(auswahl, 2, wert, name);
    if (!auswahl.gewaehlt) return false;
    // The chooser's own field: the slide to start with.
    G_slideshowrec.Startposition = wert >= 1 ? wert : 1;
    // The chosen file itself is the target unless the alias call succeeds; a failure there is not
    // treated as an error.
    FSSpec ziel = auswahl.datei;
    SInt32 aliasordner = 0;
    FSSpec aufgeloest;
    if (PrvResolveAliasFile(auswahl.datei, aufgeloest, aliasordner, 1) == noErr) ziel = aufgeloest;
    // A folder is read itself, a file's folder is read.
    CInfoPBRec pb;
    // ioNamePtr is a writable pointer, so the call gets its own copy of the name. ziel.name is
    // still needed below as the name of the first slide.
    Str63 katalogname(ziel.name);
    pb.hFileInfo.ioNamePtr = katalogname;
    pb.hFileInfo.ioVRefNum = ziel.vRefNum;
    pb.hFileInfo.ioDirID = ziel.parID;
    if (PBGetCatInfoSync(&pb) != noErr) return false;
    FSSpec ordner = ziel;  // volume and the folder to read as parent id
    // For a folder ioDirID is the folder's own id, which is the parent id of the files in it. For
    // a file ziel.parID already names the right folder, so ordner stays as copied.
    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) {
        ordner.parID = pb.hFileInfo.ioDirID;
        // An empty name tells Positionvon that no particular file was chosen, and the show begins
        // at index 0.
        gewaehltername = Str63();
    } else {
        gewaehltername = Str63(ziel.name);
    }
    // The old list is given up only after the target has been found on disk. A cancel or a failed
    // lookup returns earlier and leaves the list as it was.
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    SInt32 ordnerzaehler = 0;
    if (!Slideshowordnereinlesen(ordner, ordnerzaehler)) return false;
    G_slideshowrec.Ordnerbekannt = true;
    G_slideshowrec.Quellordner = ordner;
    return true;
}

// The 0-based place of the named file in the list. An empty or unknown name gives 0, so the result
// can be used as an index without a test.
SInt32 Positionvon(const Str63& name) {
    if (name.empty()) return 0;
    SInt32 i = 0;
    for (const Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster, ++i)
        if (Str255(e->Datei.name) == Str255(name)) return i;
    return 0;
}

}  // namespace

void Slideshowstarten(bool zuruecksetzen, SInt32 startposition, bool ausordner, bool startsuchen) {
    Slideshowsettingsrec& s = Einst();
    // This switches the setting itself off, not just its effect for this show, when fewer than two
    // screens are active.
    if (s.Zweitbildschirmvorschau != 0 && AktiveBildschirme().size() < 2) s.Zweitbildschirmvorschau = 0;
    // A show still open is ended before its record is cleared.
    if (G_slideshowrec.Showfenster) Slideshowschliessen();
    if (zuruecksetzen) {
        G_slideshowrec = Slideshowrec{};
        G_slideshowrec.Starttick = TickCount();
    }
    G_slideshowrec.Listeausordner = ausordner;
    G_slideshowrec.Textzeigen = true;
    G_slideshowrec.Ordnerbekannt = false;
    Bereichstest(s.Uebergangsart, 1, 4);

    Str63 gewaehltername;
    // G_dateianz is the index of the last entry, not a count: 0 means one file and a negative
    // value an empty list.
    if (G_anfdateiptr && G_dateianz >= 0) {
        G_slideshowrec.Startposition = startposition;
        FSSpec quelle = G_anfdateiptr->Datei;
        // G_slideshowspec names the folder itself. Its directory id has to be looked up and put
        // into parID, because Quellordner holds the folder to read as a parent id, as in
        // Ordnerwaehlen.
        if (G_slideshowspec.vRefNum != 0) {
            quelle = G_slideshowspec;
            SInt32 id = 0;
            if (Getspecdirid(Str255(quelle.name), quelle.parID, quelle.vRefNum, id) == noErr) quelle.parID = id;
        }
        G_slideshowrec.Quellordner = quelle;
        G_slideshowrec.Ordnerbekannt = true;
    } else if (!Ordnerwaehlen(gewaehltername)) {
        return;
    }
    if (!G_anfdateiptr || G_dateianz < 0) return;

    if (const SInt16 status = Slideshowoeffnen(true, true); status != noErr) {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        return;
    }
    if (startsuchen) {
        G_slideshowrec.Pausiert = false;
        // Shuffling relinks G_anfdateiptr, so it has to come before Positionvon, which then finds
        // the chosen file at its new place.
        if (s.Reihenfolge == 2) Slideshowmischen(G_anfdateiptr, G_dateianz);
        G_slideshowrec.Aktindex = 0;
        if (s.Reihenfolge == 0) {
            // The start position counts from 1: position 5 becomes index 4. With ten files
            // G_dateianz is 9, so position 11 gives 10, fails the test and the show starts at
            // index 0.
            const SInt32 p = G_slideshowrec.Startposition - 1;
            if (p >= 0 && p <= G_dateianz) G_slideshowrec.Aktindex = p;
        } else {
            G_slideshowrec.Aktindex = Positionvon(gewaehltername);
        }
    }
    // A current file other than -1 takes precedence over the index just worked out; this is how a
    // resumed show goes on where it stopped.
    G_slideshowrec.Vorbereitindex = G_aktdatei != -1 ? G_aktdatei : G_slideshowrec.Aktindex;
    G_slideshowrec.Weiterzeit = TickCount();
    G_abbrechen = false;
    // The abort flag has to be cleared and the due time set to now before this first pass through
    // the loop.
    Slideshowidle(false);
}

SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask) {
    if (G_slideshowrec.Showfenster) Slideshowschliessen();
    const bool vollbild = Einst().Vollbild != 0;
    Str255 titel;
    Stringholen(kFenstertitel, titel);
    Rect haupt{}, zweit{};
    WindowRef fenster = nullptr;
    if (vollbild) {
        Menuebalkenaus();
        // The front window is asked for before the show window is created, so it is the window the
        // user was working in that gets deactivated.
        Aktivieren(FrontWindow(), false);
        fenster = Vollbildfenster(titel, haupt, zweit);
    } else {
        Aktivieren(FrontWindow(), false);
        fenster = Fensterfenster(titel, haupt);
    }
    OSErr status = fenster ? noErr : memFullErr;
    Slideshowrec& r = G_slideshowrec;
    // The window goes into the record before the status is tested, because the cleanup below finds
    // it there.
    r.Showfenster = fenster;
    r.Anzeigeflaeche = haupt;
    r.Zweitflaeche = zweit;
    if (fenster) {
        Hintergrundmalen(fenster);
        r.Fensterhandlerroutine = NewEventHandlerUPP(pv::services::Shell().Slideshoweventhandler);
        // The handler receives the address of the global record. The record is later cleared by
        // assignment in place, so this address stays valid.
        Prvinstallextendedwindoweventhandler(fenster, r.Fensterhandlerroutine, &r.Fensterhandler, &G_slideshowrec);
        Prvactivatewindowliveresizebit(fenster, false);
        r.Radhandlerroutine = NewEventHandlerUPP(pv::services::Shell().Slideshowmainscrolleventhandler);
        Prvinstallscrolleventhandler(fenster, r.Radhandlerroutine, &r.Radhandler, nullptr, kEventMouseWheelMoved);
    }
    // These fields belong to one opening and start afresh even when a show resumes on the old
    // record. Musikstarten and Slideshowladetaskoeffnen must come after this, or their tasks would
    // be wiped out of the record.
    r.Dateiengeaendert = false;
    r.Vorbereitet = false;
    r.Labelanzeigen = false;
    r.Tonfilm = nullptr;
    r.Musiktask = nullptr;
    r.Ladetask = nullptr;
    r.Zweitgezeigt = false;
    if (mitpuffern && status == noErr) {
        const SInt32 breite = haupt.right - haupt.left;
        const SInt32 hoehe = haupt.bottom - haupt.top;
        // Either buffer missing would leave the show nothing to draw into.
        status = Puffermachen(r.Vorderpuffer, breite, hoehe);
        if (status == noErr) status = Puffermachen(r.Hinterpuffer, breite, hoehe);
    }
    // One exit for a missing window and for a missing buffer: window, handler routines, menu bar
    // and both buffers are taken back. Showfenster ends as nil, which the rest of the program
    // reads as "no show".
    if (status != noErr) {
        if (r.Showfenster) Prvfensterloeschen(r.Showfenster);
        r.Showfenster = nullptr;
        r.Fensterhandlerroutine = nullptr;
        r.Radhandlerroutine = nullptr;
        if (vollbild) Menuebalkenan();
        PrvDisposeGWorld(&r.Vorderpuffer);
        PrvDisposeGWorld(&r.Hinterpuffer);
        return status;
    }
    r.Menuebalkenflag = false;
    // The window is shown only once the buffers exist, since the drawing that follows takes its
    // picture from the front buffer.
    Prvfenstershow(fenster);
    if (mitpuffern) {
        Redrawslideshow(fenster, false);
        if (Einst().Toolfenster != 0) Slideshowtoolwindowoeffnen();
    }
    Musikstarten();
    if (mitladetask) Slideshowladetaskoeffnen();
    return noErr;
}

void Slideshowschliessen() {
    Slideshowrec& r = G_slideshowrec;
    // The window field marks an open show, so calling this twice, or without a show, does nothing.
    if (!r.Showfenster) return;
    // The loading task, the music and the sound end first, before the films, the window, the
    // buffers and the list entries are released.
    Slideshowladetaskschliessen();
    Slideshowmusikstoppen(r.Musiktask);
    PrvDisposeSound(r.Tonfilm);
    pv::ui::display::AllowScreenSaver();
    Slideshowtoolwindowschliessen();
    Filmfreigeben(r.Gezeigtfilm);
    Filmfreigeben(r.Vorbereitfilm);
    const bool vollbild = Einst().Vollbild != 0;
    // The place is read while the window still exists. A full-screen show skips this, so the place
    // stored for the windowed show is kept.
    if (!vollbild && IsValidWindowPtr(r.Showfenster)) {
        Rect aussen{};
        if (GetWindowBounds(r.Showfenster, kWindowContentRgn, &aussen) == noErr) {
            P().Slideshowwindowposition = Point{aussen.top, aussen.left};
            P().Slideshowwindowsize = Point{SInt16(aussen.bottom - aussen.top), SInt16(aussen.right - aussen.left)};
        }
    }
    Prvfensterloeschen(r.Showfenster);
    r.Showfenster = nullptr;
    r.Fensterhandlerroutine = nullptr;
    r.Fensterhandler = nullptr;
    r.Radhandlerroutine = nullptr;
    r.Radhandler = nullptr;
    if (vollbild) Menuebalkenan();
    if (WindowRef vorne = FrontWindow()) Aktivieren(vorne, true);
    PrvDisposeGWorld(&r.Vorderpuffer);
    PrvDisposeGWorld(&r.Hinterpuffer);
    // The list is freed when it is empty or when the next index lies past the last one, that is,
    // when the show ran to its end.
    if (!G_anfdateiptr || G_dateianz < 0 || r.Vorbereitindex > G_dateianz) {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    } else {
        // Only the preloaded images go; the entries stay for resuming. As Vorbereitindex is one
        // ahead of the slide on screen, 4 makes file 3 the current one, and 0 stays 0.
        Bufferfreigeben(G_anfdateiptr);
        // The slide that was on screen is the current file afterwards; never
        // "none", which would start the waiting list as a new show.
        G_aktdatei = std::max<SInt32>(0, r.Vorbereitindex > 0 ? r.Vorbereitindex - 1 : r.Vorbereitindex);
    }
    if (r.Dateiengeaendert) Refreshallbrowsers();
}

void Slideshowmischen(Dateinamenrec*& anfang, SInt32 letzterindex) {
    const auto sekunden = std::chrono::system_clock::now().time_since_epoch().count();
    std::random_device zufall;
    // The random device fills the upper 32 bits and leaves the lower half to the clock, so two
    // shows started close together still get different seeds.
    Slideshowmischen(anfang, letzterindex, std::uint64_t(sekunden) ^ (std::uint64_t(zufall()) << 32));
}

void Slideshowmischen(Dateinamenrec*& anfang, SInt32 letzterindex, std::uint64_t startwert) {
    std::vector<Dateinamenrec*> eintraege;
    // letzterindex only sizes this reservation. The entries are counted by walking the list, so a
    // wrong value does no harm.
    eintraege.reserve(std::size_t(std::max<SInt32>(0, letzterindex) + 1));
    Dateinamenrec* voriger = nullptr;
    // The neighbours have to be noted before any Naechster changes, because afterwards the list
    // order exists only in these two fields. The first entry has no Zufallvoriger and the last no
    // Zufallnaechster.
    for (Dateinamenrec* e = anfang; e; e = e->Naechster) {
        e->Zufallvoriger = voriger;
        e->Zufallnaechster = e->Naechster;
        voriger = e;
        eintraege.push_back(e);
    }
    // This also keeps size() - 1 below from wrapping around on an empty list.
    if (eintraege.size() < 2) return;
    // Fisher and Yates: every order equally likely, for any length.
    std::mt19937_64 erzeuger(startwert);
    // The partner comes from 0 to i inclusive, so an entry may stay in place. Four entries give i
    // = 3, 2, 1 with 4, 3 and 2 choices, which is 24 equally likely paths for the 24 orders.
    for (std::size_t i = eintraege.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<std::size_t> wahl(0, i);
        std::swap(eintraege[i], eintraege[wahl(erzeuger)]);
    }
    for (std::size_t i = 0; i + 1 < eintraege.size(); ++i) eintraege[i]->Naechster = eintraege[i + 1];
    // The entry now at the end still carries its old link, which may point back into the list;
    // without this line a walk might never end.
    eintraege.back()->Naechster = nullptr;
    anfang = eintraege.front();
}
