/*
 * Turns a key event into a slide show action. Slideshowtaste tries its tests in a fixed order and
 * returns at the first match, so a key with several meanings gets the one tested first:
 * preferences, zoom, digits, cancel, then characters and key codes. Slide commands go to
 * Slideshowfunktion, while jumps to a given slide go through Zuindex. Slide indexes start at 0 and
 * G_dateianz is the last valid index, not the number of files.
 */
#include "slideshow/SlideshowKeys.h"

#include <string>

#include "browser/BrowserRefresh.h"
#include "browser/Labels.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuBarModes.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"

namespace {

constexpr SInt16 kEinstellungenmenue = 174;

// Key codes.
enum : SInt16 {
    kTastepfeilhoch = 126,
    kTastepfeilrunter = 125,
    kTastepfeillinks = 123,
    kTastepfeilrechts = 124,
    kTasteseitehoch = 116,
    kTasteseiterunter = 121,
    kTasteanfang = 115,
    kTasteende = 119,
};

Slideshowrec& Tastenshow() { return G_slideshowrec; }

// Without a parameter record the mode is 0, in which digits act only together with the command
// key.
SInt32 Kuerzelmodus() { return G_origingParameterPtr ? G_origingParameterPtr->Browsershortcutmode : 0; }
SInt32 Kopierverhalten() { return G_origingParameterPtr ? G_origingParameterPtr->Browsercopyandmovebehaviour : 0; }

// Option changes the characters of the digit row and of some letters: the
// key code says which key it was.
unsigned char Zeichenausoption(SInt16 code, unsigned char zeichen) {
    // Reached only with option down. Letters and digits not listed keep the character that option
    // produced, so they may match no case in Slideshowtaste.
    switch (code) {
        case 18: return '1';
        case 19: return '2';
        case 20: return '3';
        case 21: return '4';
        case 23: return '5';
        case 22: return '6';
        case 26: return '7';
        case 28: return '8';
        case 25: return '9';
        case 29: return '0';
        case 6:
        case 16:
        case 13: return 'z';
        case 32: return 'u';
        default: return zeichen;
    }
}

// Does no range check: callers pass an index from 0 to G_dateianz. Both fields must be set before
// Slideshowidle runs, since that call takes no index itself.
void Zuindex(SInt32 index) {
    Tastenshow().Aktindex = index;
    Tastenshow().Sofortzeigen = true;
    Slideshowidle(1);
}

void Bewertungsetzen(Dateinamenrec* e, SInt32 bewertung) {
    if (!e) return;
    // The file is written first; if that fails, the entry and the shown rating keep their old
    // values and nothing is redrawn.
    if (Setratingforfile(e->Datei, bewertung) != noErr) return;
    Tastenshow().Gezeigtbewertung = bewertung;
    e->Bewertung = bewertung;
    Doredrawslideshow();
    Tastenshow().Dateiengeaendert = true;
    Refreshdatei(e->Datei);
}

void Labelsetzen(Dateinamenrec* e, SInt16 label) {
    if (!e) return;
    FInfo info{};
    OSErr fehler = FSpGetFInfo(&e->Datei, &info);
    if (fehler == noErr) {
        // The label is a three-bit number in bits 1 to 3 of the Finder flags. Label 5 becomes
        // 0x000A; the mask clears the old label and keeps every other flag.
        info.fdFlags = UInt16((info.fdFlags & ~0x000E) | ((label & 7) << 1));
        fehler = FSpSetFInfo(&e->Datei, &info);
    }
    if (fehler != noErr) Systemalrtausfuehren(fehler, Str255(e->Datei.name), kSlideshowalertkontext);
    Tastenshow().Dateiengeaendert = true;
    Doredrawslideshow();
    Refreshdatei(e->Datei);
}

// The first `laenge` characters of an entry's name (UTF-8), as group skips
// compare them.
std::string Gruppenname(const Dateinamenrec* e, SInt32 laenge) {
    // The long name is preferred; otherwise the Mac Roman name is converted. The cut below counts
    // UTF-16 units, not UTF-8 bytes. A longer `laenge` takes the whole name, and zero or less
    // makes all names compare equal.
    const std::u16string name = e->Langernamegueltig
                                    ? std::u16string(pv::files::UniView(e->Langername))
                                    : pv::files::DiskNameToUnicode(pv::text::MacRomanToUtf8(e->Datei.name.view()));
    std::string aus;
    pv::files::UnicodeNameToDisk(std::u16string_view(name).substr(0, std::size_t(std::max<SInt32>(laenge, 0))), aus);
    return aus;
}

// Walks on from the current slide to the first name whose beginning differs. With length 3 and
// IMG1, IMG2, DSC1, starting at index 0 jumps to index 2.
void Naechstegruppe() {
    const SInt32 laenge = Slideshowgruppennamenlaenge();
    Dateinamenrec* e = Slideeintrag(Tastenshow().Aktindex);
    if (!e) return;
    const std::string bezug = Gruppenname(e, laenge);
    SInt32 index = Tastenshow().Aktindex;
    for (e = e->Naechster, ++index;; e = e ? e->Naechster : nullptr, ++index) {
        if (!e || index > G_dateianz) {
            // No further group means the show ends. The list is freed here, so no entry pointer
            // may be used afterwards.
            Slideshowschliessen();
            Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
            return;
        }
        if (Gruppenname(e, laenge) != bezug) {
            Zuindex(index);
            return;
        }
    }
}

// 'v': the start of the current slide's group; 'b': the start of the group
// before it (the first file when there is none).
void Gruppenanfang(bool vorherige) {
    const SInt32 laenge = Slideshowgruppennamenlaenge();
    SInt32 anfang = 0, vorheriger = 0, index = 0;
    std::string gruppe;
    // A group is a run of neighbours with the same beginning. For groups A A B B C and index 4,
    // `anfang` ends as 4 and `vorheriger` as 2, so 'v' goes to 4 and 'b' to 2.
    for (Dateinamenrec* e = G_anfdateiptr; e && index <= Tastenshow().Aktindex; e = e->Naechster, ++index) {
        const std::string name = Gruppenname(e, laenge);
        if (index == 0 || name != gruppe) {
            vorheriger = anfang;
            anfang = index;
            gruppe = name;
        }
    }
    if (!G_anfdateiptr) return;
    Zuindex(vorherige ? (anfang == 0 ? 0 : vorheriger) : anfang);
}

// Number keys as folder slots, ratings or labels; true when the key was a
// digit that stops here.
bool Ziffer(unsigned char zeichen, EventModifiers mods, Point wo) {
    if (zeichen < '0' || zeichen > '9') return false;
    const bool befehl = (mods & cmdKey) != 0, option = (mods & optionKey) != 0, control = (mods & controlKey) != 0;
    const SInt32 modus = Kuerzelmodus();
    const SInt32 ziffer = zeichen - '0';
    Dateinamenrec* e = Slideeintrag(Tastenshow().Aktindex);
    if (befehl || modus == 3) {
        // Keys 1 to 9 are slots 0 to 8 and 0 is slot 9. Control-3 gives 12 and option-3 gives 22;
        // control and option together give at least 30, which the test below rejects.
        SInt32 slot = ziffer == 0 ? 9 : ziffer - 1;
        if (control) slot += 10;
        if (option && Kopierverhalten() != 3) slot += 20;
        if (slot < 30 && G_folderptr && G_folderptr->Slideshowmovefolder[slot]) {
            // A filled folder slot wins over the command-option-5 and 6 meanings, which apply only
            // when the slot is empty.
            Slideshowfunktion(kSlideordner + slot, 0, option, wo);
        } else if (befehl && option && zeichen == '5') {
            Slideshowfunktion(kSlidezurueck, 0, option, wo);
        } else if (befehl && option && zeichen == '6') {
            Slideshowfunktion(kSlideweiter, 0, option, wo);
        }
        // In this branch the digit is used up even if no folder is set, so it is never taken as a
        // rating or label.
        return true;
    }
    bool erledigt = false;
    if (modus == 1) {
        if (ziffer <= 5) {
            Bewertungsetzen(e, ziffer);
            erledigt = true;
        } else {
            static constexpr SInt16 kLabels[] = {6, 5, 2, 4};  // keys 6 to 9
            Labelsetzen(e, kLabels[ziffer - 6]);
            erledigt = true;
        }
    } else if (modus == 2) {
        if (control && ziffer <= 5) {
            Bewertungsetzen(e, ziffer);
            erledigt = true;
        } else if (!control && ziffer <= 7) {
            // Labels run backwards: key 1 sets label 7, key 7 sets label 1, and 0 removes the
            // label. Keys 8 and 9 are not handled here and return false.
            Labelsetzen(e, SInt16(ziffer == 0 ? 0 : 8 - ziffer));
            erledigt = true;
        }
    }
    if (!erledigt) return false;
    // Reached only for ratings and labels; the folder branch above has already returned.
    if (Slideshownachbewertungweiter() && Tastenshow().Showfenster) Slideshowfunktion(kSlideweiter, 0, option, wo);
    return true;
}

}  // namespace

// Held keys count too, since autoKey events pass the test below; other event types are ignored.
void Slideshowtaste(const EventRecord& event) {
    if (event.what != keyDown && event.what != autoKey) return;
    Slideshowrec& s = Tastenshow();
    unsigned char zeichen = static_cast<unsigned char>(event.message & charCodeMask);
    const SInt16 code = Keycodewert(event.message);
    const EventModifiers mods = event.modifiers;
    const bool befehl = (mods & cmdKey) != 0, shift = (mods & shiftKey) != 0, option = (mods & optionKey) != 0,
               control = (mods & controlKey) != 0;
    const Point wo = event.where;

    if (zeichen == ';' || zeichen == ',') {
        bool voreinstellungen = shift;
        // The parameter swaps the two meanings, so shift then selects item 1 and the plain key
        // item 2.
        if (G_origingParameterPtr && G_origingParameterPtr->Displaytogglepreferenceshortcut)
            voreinstellungen = !voreinstellungen;
        pv::services::Menuebehandlung(kEinstellungenmenue, voreinstellungen ? 2 : 1, SInt16(mods), control);
        return;
    }
    // Must come before the digit and letter tests, which compare plain characters.
    if (option) zeichen = Zeichenausoption(code, zeichen);
    if (!befehl && (zeichen == '+' || zeichen == '=' || zeichen == '-')) {
        Slideshowzoom(zeichen != '-', wo, false);
        return;
    }
    if (Ziffer(zeichen, mods, wo)) return;
    Dateinamenrec* e = Slideeintrag(s.Aktindex);
    if (Canceltaste(zeichen, mods)) {
        Slideshowfunktion(kSlideende, 0, option, wo);
        return;
    }
    switch (zeichen) {
        case '\t': {
            const bool an = !Slideshowtoolfensteran();
            // The setting is switched before the window is opened or closed, so both follow the
            // same value of `an`.
            Slideshowtoolfenstersetzen(an);
            if (an)
                Slideshowtoolwindowoeffnen();
            else
                Slideshowtoolwindowschliessen();
            return;
        }
        case 'g': {
            const bool menuebalken = Slideshowmenuebalkenverstecken();
            if (menuebalken) Menuebalkenan();
            SInt32 seite = 0;
            // The user sees pages from 1: with G_dateianz at 9 the valid answers are 1 to 10, and
            // 10 jumps to index 9.
            const bool ok = pv::services::Seitenzahlholen(s.Aktindex + 1, G_dateianz + 1, seite, true);
            // Hides the menu bar again before any jump, including when the dialog was cancelled.
            if (menuebalken) Menuebalkenaus();
            if (ok && seite >= 1 && seite <= G_dateianz + 1) Zuindex(seite - 1);
            return;
        }
        case 'c':
            s.Textzeigen = !s.Textzeigen;
            // The text is part of the buffer's pixels, so a redraw alone would not change it; the
            // slide is rendered again into the front buffer. It is not recorded as the prepared
            // slide, because that one is in the back buffer.
            if (e && e->Vorladebild)
                Slideinbufferzeichnen(e->Vorladebild, s.Vorderpuffer, e->Vorladebeschriftung, s.Textzeigen,
                                      s.Gezeigtbildrect, e->Datei, s.Gezeigtframetyp, s.Gezeigttiefe, nullptr, false);
            Doredrawslideshow();
            return;
        case 'f':
            s.Labelanzeigen = !s.Labelanzeigen;
            Doredrawslideshow();
            return;
        case 'z': Slideshowfunktion(kSlidelinksdrehen, 0, option, wo); return;
        case 'u': Slideshowfunktion(kSliderechtsdrehen, 0, option, wo); return;
        case 'o': Slideshowfunktion(kSlideoeffnen, 0, option, wo); return;
        case 'p': Slideshowfunktion(kSlidedrucken, 0, option, wo); return;
        case 'm': Slideshowfunktion(kSlidealias, 0, option, wo); return;
        case 'r': Slideshowfunktion(kSlideumbenennen, 0, option, wo); return;
        case 'n':
            if (Slideshowgruppenspringen()) Naechstegruppe();
            return;
        case 'v': Gruppenanfang(false); return;
        case 'b': Gruppenanfang(true); return;
        case 8:
            // Control-H also produces character 8, so control is excluded. With the setting on,
            // only command-backspace moves the file to the trash.
            if (control || (Slideshowrueckschrittmitbefehl() && !befehl)) return;
            Slideshowfunktion(kSlidepapierkorb, 0, option, wo);
            return;
        case 'B':
            if (!s.Schwarz) {
                s.Schwarz = true;
                // Black is painted straight into the window and the front buffer stays untouched,
                // so the next 'B' can bring the slide back from it.
                if (WindowRef w = s.Showfenster) {
                    GrafPtr alt = nullptr;
                    GetPort(&alt);
                    SetPortWindowPort(w);
                    Rect r{};
                    GetWindowPortBounds(w, &r);
                    ForeColor(blackColor);
                    PaintRect(&r);
                    QDFlushPortBuffer(GetWindowPort(w), nullptr);
                    SetPort(alt);
                }
            } else {
                Doredrawslideshow();
            }
            return;
        default: break;
    }
    // Must precede the page-up test, which would otherwise take the up arrow. The page-up key
    // itself keeps its meaning.
    if (code == kTastepfeilhoch && Slideshowpfeilhochpause()) {
        Slideshowfunktion(s.Pausiert ? kSlidespielen : kSlidepause, 0, option, wo);
        return;
    }
    if (code == kTasteseitehoch || code == kTastepfeilhoch) {
        Slideshowfunktion(kSlideunzurueck, 0, option, wo);
        return;
    }
    if (code == kTasteseiterunter || code == kTastepfeilrunter) {
        Slideshowfunktion(kSlideunweiter, 0, option, wo);
        return;
    }
    // Shift-space goes back, so it has to be caught before the two space tests further down.
    if (code == kTasteanfang || code == kTastepfeillinks || (zeichen == ' ' && shift)) {
        Slideshowfunktion(kSlidezurueck, 0, option, wo);
        return;
    }
    if (code == kTasteende || code == kTastepfeilrechts || Returntaste(zeichen) || Entertaste(zeichen)) {
        Slideshowfunktion(kSlideweiter, 0, option, wo);
        return;
    }
    if (zeichen == ' ' && s.Gezeigtfilm) {
        // The command flips the playing state itself.
        Slideshowfilmsteuern(s.Filmspielt ? kFilmanhalten : kFilmstarten);
        return;
    }
    if (zeichen == 'w' || zeichen == ' ') {
        s.Weiterzeit = TickCount();
        // Only 'w' can get here with a movie on screen, since space has already returned above.
        if (s.Gezeigtfilm) Slideshowfilmsteuern(kFilmansende);
        // The arrow swap is turned off during this one command and then restored, so 'w' and space
        // are not affected by it. The arrow keys above run with the setting as it is.
        const bool tausch = Slideshowpfeiltausch();
        Slideshowpfeiltauschsetzen(false);
        Slideshowfunktion(kSlideweiter, 1, option, wo);
        Slideshowpfeiltauschsetzen(tausch);
        return;
    }
    if (zeichen == 'a' || zeichen == 'A') Slideshoworiginalgroesse();
}
