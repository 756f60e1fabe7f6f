/*
 * Carries out the commands of a running slide show. Slideshowfunktion finds the current entry, may
 * swap the paired step commands, and then runs the command's case. The helpers share the slide
 * show record and the linked file list: Aktindex counts from 0 and G_dateianz is the last valid
 * index, not the number of slides. A helper that moves to another slide sets Aktindex first and
 * then calls Jetztzeigen. Deleting or moving a file can free the entry and close the show, so
 * afterwards the entry pointer must not be used and Showfenster is tested again.
 */
#include "slideshow/SlideCommands.h"

#include <chrono>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserOpening.h"
#include "browser/IptcEditing.h"
#include "browser/RotatingFiles.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/InputQueue.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/UpperCalls.h"
#include "platform/detail/WaitClock.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "printing/ImagePrinting.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"

namespace {

constexpr SInt16 kKnopfabstand = 19;
constexpr SInt16 kKnopfgroesse = 20;

Slideshowrec& Dia() { return G_slideshowrec; }

// Draws a button of the tool window pressed or released and shows it at
// once; nothing when the command has no button.
void Knopf(SInt32 n, bool gedrueckt) {
    WindowRef w = Dia().Toolfenster;
    if (!w || n < 0 || n >= Toolbuttonanzahl()) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(w);
    Toolbuttonzeichnen(SInt16(n), gedrueckt);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    SetPort(alt);
}

// The one-second pause that lets a pressed button be seen before a file
// operation (only when there is a button to see).
void Knopfwarten(SInt32 n) {
    if (Dia().Toolfenster && n < Toolbuttonanzahl()) pv::waitclock::Sleep(std::chrono::seconds(1));
}

void Jetztzeigen() {
    Dia().Sofortzeigen = true;
    Slideshowidle(1);
}

// Ends the show and frees its list (stepping past the last slide).
void Endeundfreigeben() {
    Slideshowschliessen();
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
}

// Steps forward by list index, or along Zufallnaechster when `unsortiert` is set and the order is
// 2. A missing link gives G_dateianz + 1, so both ways reach the same end test. With five slides
// G_dateianz is 4: from index 4 the next is 5, which wraps to 0 when looping and otherwise ends
// the show.
void Weiter(bool unsortiert) {
    Slideshowrec& s = Dia();
    Knopf(kSlideweiter, true);
    const bool zufall = Slideshowreihenfolge() == 2;
    SInt32 neu = s.Aktindex + 1;
    if (unsortiert && zufall) {
        Dateinamenrec* e = Slideeintrag(s.Aktindex);
        const SInt32 p = e && e->Zufallnaechster ? Slideposition(e->Zufallnaechster) : -1;
        neu = p >= 0 ? p : G_dateianz + 1;
    }
    if (neu > G_dateianz) {
        if (!Slideshowschleife()) {
            Endeundfreigeben();
            return;
        }
        neu = 0;
    }
    s.Aktindex = neu;
    Jetztzeigen();
    Knopf(kSlideweiter, false);
}

// Unlike Weiter this never ends the show: stepping back from index 0, or in the unshuffled order
// from an entry without a Zufallvoriger, goes to the last slide whatever the loop setting says.
void Zurueck(bool unsortiert) {
    Slideshowrec& s = Dia();
    Knopf(kSlidezurueck, true);
    const bool zufall = Slideshowreihenfolge() == 2;
    SInt32 neu = s.Aktindex - 1;
    if (unsortiert && zufall) {
        Dateinamenrec* e = Slideeintrag(s.Aktindex);
        neu = e && e->Zufallvoriger ? Slideposition(e->Zufallvoriger) : -1;
    }
    if (neu < 0) neu = G_dateianz;
    s.Aktindex = neu;
    Jetztzeigen();
    Knopf(kSlidezurueck, false);
}

void Spielen() {
    Slideshowrec& s = Dia();
    if (!s.Pausiert) return;
    s.Pausiert = false;
    Knopf(kSlidepause, false);
    Knopf(kSlidespielen, true);
}

void Pause() {
    Slideshowrec& s = Dia();
    if (s.Pausiert) return;
    s.Pausiert = true;
    Knopf(kSlidespielen, false);
    Knopf(kSlidepause, true);
}

// Shift is read when the command runs, not taken from the caller. The show closes in both cases,
// and also when there is no entry to open.
void Oeffnen(Dateinamenrec* e) {
    if (e) {
        if (GetCurrentKeyModifiers() & shiftKey)
            Openwithopenwithapp(e->Datei);
        else
            Inlisteergaenzen(e->Datei, 1, FourCC("    "));
    }
    Slideshowschliessen();
}

void Papierkorb(Dateinamenrec* e) {
    Slideshowrec& s = Dia();
    // Must be read before Slideloeschen, which frees the entry on success; its position is looked
    // up only afterwards, because removal shifts the indices.
    Dateinamenrec* folgender = Slideshowreihenfolge() == 2 ? e->Zufallnaechster : nullptr;
    Knopf(kSlidepapierkorb, true);
    if (Slideloeschen(e)) {
        // The list has closed up, so Aktindex already names the following slide. Deleting index 4
        // of five leaves G_dateianz at 3, and 4 > 3 closes the show; in list order, deleting index
        // 2 goes on with the former index 3.
        if (s.Aktindex > G_dateianz) {
            Slideshowschliessen();
        } else {
            if (folgender) {
                const SInt32 p = Slideposition(folgender);
                if (p >= 0) s.Aktindex = p;
                s.Vorbereitindex = -1;
            }
            Jetztzeigen();
        }
        // Drops key presses queued during the deletion, so that a second one does not hit the next
        // slide.
        FlushEvents(keyDownMask, 0);
    }
    if (s.Showfenster) Knopf(kSlidepapierkorb, false);
    s.Dateiengeaendert = true;
    Dodrawliste();
}

void Drehen(Dateinamenrec* e, SInt32 befehl, bool option) {
    Slideshowrec& s = Dia();
    if (!e || !e->Vorladebild || (s.Gezeigtfilm != nullptr)) return;
    GWorldPtr alt = e->Vorladebild;
    GWorldPtr neu = nullptr;
    bool abgebrochen = false;
    {
        // The lock covers the use of the base address and ends with this block, before the old
        // image is disposed of further down.
        pv::bridges::GWorldLock sperre(alt);
        Rect r{};
        PrvGetGWorldBounds(alt, &r);
        const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
        if (!Gworlddrehenum90grad(neu, PrvGetBaseAddr(alt), PrvGetRowBytes(alt), breite, hoehe,
                                  SInt16(PrvGetPixelDepth(alt)), e->Vorladefarbtabelle, false, abgebrochen, kSlideshowalertkontext) ||
            !neu)
            return;
    }
    if (befehl == kSliderechtsdrehen) {
        // A quarter turn one way and half a turn give the other.
        if (!Domirrorxgworld(neu, kSlideshowalertkontext)) {
            PrvDisposeGWorld(&neu);
            return;
        }
        Domirrorygworld(neu);
    }
    PrvDisposeGWorld(&e->Vorladebild);
    e->Vorladebild = neu;
    Slideinbufferzeichnen(neu, s.Vorderpuffer, e->Vorladebeschriftung, s.Textzeigen, s.Gezeigtbildrect, e->Datei,
                          s.Gezeigtframetyp, s.Gezeigttiefe, nullptr, false);
    // The setting reverses the option key: with it a plain command also turns the file, and option
    // turns only the picture on screen.
    if (Slideshowdateimitdrehen()) option = !option;
    if (option) {
        bool nochfragen = true;
        UInt8 stopp = 0;
        if (Dorotatespecrec(e->Datei, befehl == kSlidelinksdrehen ? kDrehenlinks : kDrehenrechts, false, nochfragen,
                            true, stopp))
            s.Dateiengeaendert = true;
    }
    Doredrawslideshow();
}

void Drucken(Dateinamenrec* e) {
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, e->Datei, false, 0, false, false, 0, 0, true, nullptr, nullptr) || !bild) return;
    Bild_drucken(bild, true, Str255(), 0, 1);
    pv::services::Bildwirklichschliessen(bild, false, FourCC("no  "));
}

void Iptc(Dateinamenrec* e) {
    Slideshowrec& s = Dia();
    // Restoring the earlier value instead of clearing it keeps a show paused that the user had
    // paused.
    const bool vorher = s.Pausiert;
    s.Pausiert = true;
    Iptcaendernone(e->Datei);
    s.Pausiert = vorher;
}

// Menu items and label numbers run in opposite directions: item 1 is label 0, items 3 to 9 are
// labels 7 to 1. Item 2 is the separator and would give 8, which does not fit the three label
// bits, so callers must exclude it.
SInt16 Labelausitem(SInt16 item) { return item == 1 ? 0 : SInt16(10 - item); }
SInt16 Itemauslabel(SInt16 label) { return label == 0 ? 1 : SInt16(10 - label); }

void Labelwaehlen(Dateinamenrec* e, Point wo) {
    Slideshowrec& s = Dia();
    FInfo info{};
    if (FSpGetFInfo(&e->Datei, &info) != noErr) return;
    // The label sits in bits 1 to 3: flags of 0x000C give 6, which is menu item 4.
    const SInt16 label = SInt16((info.fdFlags >> 1) & 7);
    MenuRef menue = Labelmenueerzeugen();
    if (!menue) return;
    const SInt16 aktuell = Itemauslabel(label);
    Prvcheckmenu(menue, aktuell, true);
    // The point goes in as top, then left. The result holds the menu number in the high word and
    // the item in the low one; no choice leaves the high word 0.
    const long wahl = PopUpMenuSelect(menue, wo.v, wo.h, aktuell);
    const SInt16 item = SInt16(wahl & 0xFFFF);
    if ((wahl >> 16) == kLabelmenue && item >= 1 && item != 2 && item <= 9 && item != aktuell) {
        info.fdFlags = UInt16((info.fdFlags & ~0x000E) | (Labelausitem(item) << 1));
        const OSErr fehler = FSpSetFInfo(&e->Datei, &info);
        if (fehler != noErr)
            Systemalrtausfuehren(fehler, Str255(e->Datei.name), kSlideshowalertkontext);
        else
            s.Dateiengeaendert = true;
    }
    // The menu must leave the menu list before its memory is disposed of.
    DeleteMenu(kLabelmenue);
    DisposeMenu(menue);
    Doredrawslideshow();
}

// The caller has checked the command range, so the slot is 0 to 29; command 17 gives slot 2. After
// a move the entry is gone and Aktindex names the next slide, or lies past the end, which closes
// the show; after a copy or alias it still names the same slide.
void Inordner(Dateinamenrec* e, SInt32 befehl, bool option) {
    Slideshowrec& s = Dia();
    const SInt32 slot = befehl - kSlideordner;
    if (!G_folderptr || !G_folderptr->Slideshowmovefolder[slot]) {
        ALRTOK(kSlotohneordnermeldung, Str255(), Str255(), kSlideshowalertkontext);
        return;
    }
    Knopf(befehl, true);
    Knopfwarten(befehl);
    if (Slideinordner(e, slot, option)) {
        if (s.Aktindex <= G_dateianz)
            Jetztzeigen();
        else
            Slideshowschliessen();
    }
    if (s.Showfenster) Knopf(befehl, false);
    s.Dateiengeaendert = true;
}

}  // namespace

SInt16 Toolbuttonanzahl() {
    if (!Dia().Toolfenster || !Slideshowtoolfensteran()) return 0;
    return Slideshowzweitereihe() ? 30 : 15;
}

void Toolbuttonzeichnen(SInt16 n, bool gedrueckt) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || n < 0 || n >= 30) return;
    Rect fenster{};
    GetPortBounds(port, &fenster);
    const SInt16 hoehe = SInt16(fenster.bottom - fenster.top);
    const SInt16 links = SInt16((n % 15) * kKnopfabstand);
    // Rows are placed from the bottom edge. In a window 38 high with 30 buttons, button 3 gets top
    // 0 and button 17 gets top 19, left 38. Buttons are 20 wide at a distance of 19, so neighbours
    // overlap by one pixel.
    const SInt16 oben = SInt16(n <= 14 && Toolbuttonanzahl() == 30 ? hoehe - 2 * kKnopfabstand : hoehe - kKnopfabstand);
    const Rect r{oben, links, SInt16(oben + kKnopfgroesse), SInt16(links + kKnopfgroesse)};
    // Buttons 0 to 14 have a pair of icons each: button 4 uses 608 released and 609 pressed. The
    // folder buttons share 630 and 631.
    const SInt16 id = SInt16(n <= 14 ? 600 + 2 * n + (gedrueckt ? 1 : 0) : 630 + (gedrueckt ? 1 : 0));
    CIconHandle icon = GetCIcon(id);
    if (!icon) return;
    PlotCIcon(&r, icon);
    DisposeCIcon(icon);
    if (n <= 14) return;
    // Buttons 15 to 29 stand for slots 0 to 14 and show 1 to 15; slots 15 to 29 have no button.
    const SInt32 slot = n - 15;
    const Str255 nummer(std::to_string(n - 14));
    TextFont(kFontIDGeneva);
    TextSize(9);
    MoveTo(SInt16(links + (kKnopfgroesse - StringWidth(nummer)) / 2), SInt16(oben + 14));
    DrawString(nummer);
    TextSize(12);
    TextFont(systemFont);
    if (!G_folderptr || !G_folderptr->Slideshowmovefolder[slot]) {
        MoveTo(r.left, r.top);
        LineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
        MoveTo(SInt16(r.right - 1), r.top);
        LineTo(r.left, SInt16(r.bottom - 1));
    }
}

void Toolbuttonsallezeichnen() {
    const SInt16 anzahl = Toolbuttonanzahl();
    const bool liste = G_origingParameterPtr && G_origingParameterPtr->Slideshowlist != 0;
    for (SInt16 n = 0; n < anzahl; ++n) {
        const bool gedrueckt = (n == kSlidespielen && !Dia().Pausiert) || (n == kSlidepause && Dia().Pausiert) ||
                               (n == kSlideliste && liste);
        Toolbuttonzeichnen(n, gedrueckt);
    }
}

MenuRef Labelmenueerzeugen() {
    MenuRef menue = NewMenu(kLabelmenue, Str255());
    if (!menue) return nullptr;
    Str255 text;
    Stringholen(kOhnelabelstring, text);
    if (text.length() == 0) text = Str255("None");
    AppendMenuItemText(menue, text);
    AppendMenu(menue, Str255("-"));
    for (SInt16 i = 1; i <= 7; ++i) {
        RGBColor farbe{};
        Str255 name;
        PrvGetLabelColor(SInt16(8 - i), &farbe, name);
        if (name.length() == 0) name = Str255(std::to_string(8 - i));
        AppendMenuItemText(menue, name);
    }
    const SInt32 modus = G_origingParameterPtr ? G_origingParameterPtr->Browsershortcutmode : 0;
    auto taste = [&](SInt16 item, char zeichen) {
        SetItemCmd(menue, MenuItemIndex(item), CharParameter(zeichen));
        SetMenuItemModifiers(menue, item, kMenuNoCommandModifier);
    };
    if (modus == 2) {
        taste(1, '0');
        // The digits follow the menu from top to bottom, not the label numbers: '1' is item 3,
        // label 7, and '7' is item 9, label 1.
        for (SInt16 i = 1; i <= 7; ++i) taste(SInt16(i + 2), char('0' + i));
    } else if (modus == 1) {
        taste(Itemauslabel(6), '6');
        taste(Itemauslabel(5), '7');
        taste(Itemauslabel(2), '8');
        taste(Itemauslabel(4), '9');
    }
    InsertMenu(menue, -1);
    return menue;
}

void Slideshowfunktion(SInt32 befehl, SInt32, bool option, Point wo) {
    Slideshowrec& s = Dia();
    if (!s.Showfenster) return;
    Dateinamenrec* e = G_dateianz >= 0 ? Slideeintrag(s.Aktindex) : nullptr;
    // Exchanges 0 with 50 and 1 with 51 before the dispatch, so that the plain step commands
    // follow the unshuffled links and the other two the list.
    if (Slideshowreihenfolge() == 2 && Slideshowpfeiltausch()) {
        if (befehl == kSlidezurueck || befehl == kSlideunzurueck)
            befehl = befehl == kSlidezurueck ? kSlideunzurueck : kSlidezurueck;
        else if (befehl == kSlideweiter || befehl == kSlideunweiter)
            befehl = befehl == kSlideweiter ? kSlideunweiter : kSlideweiter;
    }
    switch (befehl) {
        case kSlidezurueck: Zurueck(false); return;
        case kSlideunzurueck: Zurueck(true); return;
        case kSlideweiter: Weiter(false); return;
        case kSlideunweiter: Weiter(true); return;
        case kSlidespielen: Spielen(); return;
        case kSlidepause: Pause(); return;
        case kSlideende:
            Knopf(kSlideende, true);
            Slideshowschliessen();
            return;
        case kSlideoeffnen: Oeffnen(e); return;
        case kSlideliste: {
            const bool an = !(G_origingParameterPtr && G_origingParameterPtr->Slideshowlist != 0);
            if (G_origingParameterPtr) G_origingParameterPtr->Slideshowlist = an ? 1 : 0;
            Knopf(kSlideliste, an);
            Knopfwarten(kSlideliste);
            Slideshowlisteumschalten(an);
            return;
        }
        default: break;
    }
    if (!e) return;
    switch (befehl) {
        case kSlidepapierkorb: Papierkorb(e); return;
        case kSlidealias:
            Knopf(kSlidealias, true);
            Knopfwarten(kSlidealias);
            Slidealiasanlegen(e);
            Knopf(kSlidealias, false);
            return;
        case kSlideumbenennen:
            Knopf(kSlideumbenennen, true);
            Knopfwarten(kSlideumbenennen);
            if (Slideumbenennen(e)) Jetztzeigen();
            s.Dateiengeaendert = true;
            if (s.Showfenster) Knopf(kSlideumbenennen, false);
            return;
        case kSlidelinksdrehen:
        case kSliderechtsdrehen:
            Knopf(befehl, true);
            Drehen(e, befehl, option);
            Knopf(befehl, false);
            return;
        case kSlidedrucken:
            Knopf(kSlidedrucken, true);
            Drucken(e);
            Knopf(kSlidedrucken, false);
            return;
        case kSlideiptc:
            Knopf(kSlideiptc, true);
            Iptc(e);
            Knopf(kSlideiptc, false);
            return;
        case kSlidelabel:
            Knopf(kSlidelabel, true);
            Labelwaehlen(e, wo);
            Knopf(kSlidelabel, false);
            return;
        default:
            // This test is what keeps the slot index within the folder array; Inordner does not
            // check it again.
            if (befehl >= kSlideordner && befehl <= kSlideordnerletzter) Inordner(e, befehl, option);
            return;
    }
}
