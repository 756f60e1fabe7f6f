/*
 * Builds, draws and serves the slide show's tool window and handles mouse work in the show window:
 * stepping, panning, the loupe and zooming. Shared state lives in the one Slideshowrec that
 * Toolshow returns; a null Listenschieber in it means that the file list is hidden. File indexes
 * run from 0 to G_dateianz, so the number of files is G_dateianz + 1. Clicks either set Aktindex
 * and run Slideshowidle or go as command numbers to Slideshowfunktion. Panning, the loupe and the
 * original size view get their source from Quelleimbild and their target from Zentriert.
 */
#include "slideshow/SlideshowToolWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "bridges/PrvLongRect.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvSystemHelpers.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "platform/detail/WaitClock.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SupportFolders.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideInfoLine.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowKeys.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"
#include "tools/RubberBand.h"
#include "windows/ImageScrolling.h"
#include "windows/WindowTitles.h"
#include "windows/Zoom.h"

namespace {

constexpr SInt16 kHandcursor = 179;
constexpr SInt16 kKopiermodus = 64;  // dither copy
constexpr SInt16 kSchieberbreite = 15;
// Entries 1 to 15 of this list name the upper buttons, 16 is the text put before a move folder's
// path, and 17 is shown when that folder can't be resolved.
constexpr SInt16 kHilfeliste = 135;
constexpr SInt16 kHilfezusatzliste = 149;

Slideshowrec& Toolshow() { return G_slideshowrec; }

bool Listean() { return G_origingParameterPtr && G_origingParameterPtr->Slideshowlist != 0; }

SInt16 Knopfreihen() { return Slideshowtoolfensteran() && Slideshowzweitereihe() ? 2 : 1; }

SInt16 Knopfhoehe() { return SInt16(Knopfreihen() * kToolreihe); }

SInt32 Listenmaximum() { return std::max<SInt32>(0, G_dateianz + 1 - kToolzeilen); }

Rect Bildschirm() {
    BitMap bm{};
    GetQDGlobalsScreenBits(&bm);
    return bm.bounds;
}

// Tests a global point against the desktop region, so that a window corner isn't put where no
// screen shows it.
bool Aufdemdesktop(Point p) {
    RgnHandle grau = GetGrayRgn();
    return grau && PtInRgn(p, grau);
}

// Creates the scroll bar at the current slide's line. The caller must have the window at a height
// that includes the list, and an earlier bar must be gone, because the pointer in the record is
// overwritten.
void Schiebermachen(WindowRef w) {
    const Rect r{0, SInt16(kToolfensterbreite - kSchieberbreite), kToollistenhoehe, kToolfensterbreite};
    const SInt32 maximum = Listenmaximum();
    const SInt32 wert = std::clamp<SInt32>(Toolshow().Aktindex, 0, maximum);
    // NewControl takes 16-bit values, so both numbers are capped at 32767 here and the full ones
    // are set below.
    Toolshow().Listenschieber = NewControl(w, &r, Str255(), true, SInt16(std::min<SInt32>(wert, 32767)), 0,
                                    SInt16(std::min<SInt32>(maximum, 32767)), Scrollbarprocholen(true), 0);
    if (!Toolshow().Listenschieber) return;
    // The maximum has to come before the value, since a control limits its value to the maximum it
    // has at that moment.
    SetControl32BitMaximum(Toolshow().Listenschieber, maximum);
    SetControl32BitValue(Toolshow().Listenschieber, wert);
    SetControlViewSize(Toolshow().Listenschieber, kToolzeilen);
}

// Besides freeing the control this clears the pointer, which the drawing, scrolling and click code
// tests to learn whether there is a list.
void Schieberweg() {
    if (Toolshow().Listenschieber) DisposeControl(Toolshow().Listenschieber);
    Toolshow().Listenschieber = nullptr;
}

// Scrolling the list by whole lines.
void Listeverschieben(SInt32 betrag) {
    ControlRef bar = Toolshow().Listenschieber;
    if (!bar) return;
    SetControl32BitValue(bar, std::clamp<SInt32>(GetControl32BitValue(bar) + betrag, 0, Listenmaximum()));
    Dodrawliste();
}
void Listehoch(SInt32 betrag, bool, WindowRef) { Listeverschieben(-betrag); }
void Listerunter(SInt32 betrag, bool, WindowRef) { Listeverschieben(betrag); }

// The name a list line shows (UTF-8): the Unicode name when there is one,
// else the file's real name (a stand-in name stands for a longer one).
std::string Zeilenname(const Dateinamenrec* e) {
    if (e->Langernamegueltig) return pv::files::UnicodeNameToText(pv::files::UniView(e->Langername));
    return pv::files::RealNamesInText(e->Datei.name.view());
}

// Makes the window's port current for the lifetime of the object and restores the former port in
// the destructor, so early returns can't leave the wrong port set.
struct Portwechsel {
    explicit Portwechsel(WindowRef w) {
        GetPort(&alt);
        SetPortWindowPort(w);
    }
    ~Portwechsel() { SetPort(alt); }
    GrafPtr alt = nullptr;
};

Point Global(WindowRef w, Point p) {
    Portwechsel port(w);
    LocalToGlobal(&p);
    return p;
}

// The image of the slide on screen and its size.
GWorldPtr Aktbild(SInt32& breite, SInt32& hoehe) {
    // Both sizes are zero whenever the result is null, that is, when the index has no entry or the
    // entry holds no image. The returned GWorld still belongs to the entry, so callers must not
    // dispose of it.
    breite = hoehe = 0;
    Dateinamenrec* e = Slideeintrag(Toolshow().Aktindex);
    if (!e || !e->Vorladebild) return nullptr;
    Rect r{};
    PrvGetGWorldBounds(e->Vorladebild, &r);
    breite = r.right - r.left;
    hoehe = r.bottom - r.top;
    return e->Vorladebild;
}

// Centres a size in an area without clipping it. In an area from 0 to 800, a width of 300 gives
// 250 to 550, and a width of 1000 gives -100 to 900, spilling over equally on both sides.
Rect Zentriert(const Rect& bereich, SInt32 breite, SInt32 hoehe) {
    const SInt32 links = bereich.left + (bereich.right - bereich.left - breite) / 2;
    const SInt32 oben = bereich.top + (bereich.bottom - bereich.top - hoehe) / 2;
    return Rect{SInt16(oben), SInt16(links), SInt16(oben + hoehe), SInt16(links + breite)};
}

// A source rectangle of w x h around (x, y), shifted back inside the image
// and never larger than it.
PrvLongRect Quelleimbild(SInt32 x, SInt32 y, SInt32 w, SInt32 h, SInt32 bildbreite, SInt32 bildhoehe) {
    // The size is cut to the image first, because otherwise the upper bounds of the clamps below
    // could be negative. For x = 10, w = 200 and an image 1000 wide, the left edge would be -90
    // and is moved to 0, so the result is 0 to 200.
    w = std::min(w, bildbreite);
    h = std::min(h, bildhoehe);
    PrvLongRect r;
    r.left = std::clamp<SInt32>(x - w / 2, 0, bildbreite - w);
    r.top = std::clamp<SInt32>(y - h / 2, 0, bildhoehe - h);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// Paints the display area, copies the part of the image and draws the info
// line at `prozent`.
void Zeichnen(GWorldPtr bild, const PrvLongRect& quelle, const Rect& ziel, double prozent) {
    WindowRef w = Toolshow().Showfenster;
    if (!w || !bild) return;
    Portwechsel port(w);
    const Rect flaeche = Toolshow().Anzeigeflaeche;
    const RGBColor hintergrund = Slideshowhintergrundfarbe();
    RGBForeColor(&hintergrund);
    PaintRect(&flaeche);
    // QuickDraw colours a copied image with the foreground colour, so the background colour used
    // for painting must be replaced by black before the copy.
    ForeColor(blackColor);
    // The clip keeps a target larger than the display area from painting outside it. It is widened
    // to the whole window after the copy, so that the info line isn't cut off at the area's edge.
    ClipRect(&flaeche);
    PrvCopyGWorldToWindow(bild, w, quelle, ziel, kKopiermodus, nullptr);
    Rect fenster{};
    GetWindowPortBounds(w, &fenster);
    ClipRect(&fenster);
    if (Slideshowinfozeile() && Toolshow().Gezeigtdatei.name.length() > 0)
        Diashowdateinameausgeben(ziel, Toolshow().Gezeigtdatei, Toolshow().Aktindex + 1, G_dateianz + 1, Toolshow().Gezeigtframetyp,
                                 Toolshow().Gezeigttiefe, Slideshownummerzeigen(), prozent, Toolshow().Labelanzeigen,
                                 Toolshow().Gezeigtbewertung);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
}

SInt32 WerkzeugBreite(const Rect& r) { return r.right - r.left; }
SInt32 WerkzeugHoehe(const Rect& r) { return r.bottom - r.top; }

// Follows the mouse until the button is released. Panx and Pany stay unchanged during the loop,
// and dx and dy are the whole distance from the start, not steps between two passes; the sum is
// stored once at the end. The zoom must be above 0 because it is a divisor, which Klickinslideshow
// checks before calling.
void Schwenken(Point start, GWorldPtr bild, SInt32 bildbreite, SInt32 bildhoehe) {
    Slideshowrec& s = Toolshow();
    const double f = s.Zoom / 100.0;
    Mausformsetzen(kHandcursor);
    Rect fenster{};
    GetWindowPortBounds(s.Showfenster, &fenster);
    SInt32 dx = 0, dy = 0;
    Point maus = start;
    while (StillDown()) {
        // Window pixels become image pixels: at 200 percent f is 2, so 50 pixels of mouse movement
        // shift the source by 25.
        dx = SInt32(std::lround((maus.h - start.h) / f));
        dy = SInt32(std::lround((maus.v - start.v) / f));
        const SInt32 w = std::min<SInt32>(SInt32(WerkzeugBreite(fenster) / f), bildbreite);
        const SInt32 h = std::min<SInt32>(SInt32(WerkzeugHoehe(fenster) / f), bildhoehe);
        // Quelleimbild expects a centre, so half the size is added to the corner here and taken
        // off again there. It also holds the rectangle drawn inside the image.
        const PrvLongRect quelle =
            Quelleimbild(s.Panx + dx + w / 2, s.Pany + dy + h / 2, w, h, bildbreite, bildhoehe);
        const Rect ziel = Zentriert(fenster, SInt32(std::lround(w * f)), SInt32(std::lround(h * f)));
        Zeichnen(bild, quelle, ziel, s.Zoom);
        bool shift = false;
        // New mouse positions enter the loop through this call; nothing else in it changes maus.
        Wartenaufmaus(maus, false, shift);
    }
    s.Panx += dx;
    s.Pany += dy;
}

// Shows the image at 100 percent, or at 200 percent with `zweifach`, while the button is held. The
// floating windows are hidden meanwhile, and at the end Doredrawslideshow replaces the enlarged
// view before they return. Zoom, Panx and Pany are left alone.
void Lupe(Point start, bool zweifach, GWorldPtr bild, SInt32 bildbreite, SInt32 bildhoehe) {
    Slideshowrec& s = Toolshow();
    Prvhidefloatingwindows();
    Mausformsetzen(kHandcursor);
    const Rect flaeche = s.Anzeigeflaeche;
    const Rect gezeigt = s.Gezeigtbildrect;
    const SInt32 m = zweifach ? 2 : 1;
    Point maus = start;
    // The body runs before the button is tested, so even a very short click draws the enlarged
    // view once.
    do {
        // The product is formed in 64 bits before the division, and an empty picture rectangle
        // gives 0 instead of a division by zero.
        const SInt32 x = WerkzeugBreite(gezeigt) > 0 ? SInt32(SInt64(bildbreite) * (maus.h - flaeche.left) / WerkzeugBreite(gezeigt)) : 0;
        const SInt32 y = WerkzeugHoehe(gezeigt) > 0 ? SInt32(SInt64(bildhoehe) * (maus.v - flaeche.top) / WerkzeugHoehe(gezeigt)) : 0;
        // The source shrinks by the factor that the target grows by: for an area of 1000 x 800 and
        // m = 2, 500 x 400 image pixels are taken and drawn at 1000 x 800.
        const PrvLongRect quelle = Quelleimbild(x, y, WerkzeugBreite(flaeche) / m, WerkzeugHoehe(flaeche) / m, bildbreite, bildhoehe);
        const Rect ziel = Zentriert(flaeche, (quelle.right - quelle.left) * m, (quelle.bottom - quelle.top) * m);
        Zeichnen(bild, quelle, ziel, m * 100.0);
        if (!StillDown()) break;
        bool shift = false;
        Wartenaufmaus(maus, false, shift);
    } while (StillDown());
    Doredrawslideshow();
    Prvshowfloatingwindows();
}

}  // namespace

void Slideshowtoolwindowoeffnen() {
    Slideshowrec& s = Toolshow();
    if (s.Toolfenster) return;
    const SInt16 hoehe = SInt16(Knopfhoehe() + (Listean() ? kToollistenhoehe : 0));
    const Rect schirm = Bildschirm();
    // Point lists the vertical coordinate first. With one button row and the list the height is 19
    // + 120 = 139, so on a screen ending at 1080 the content starts at 1080 - 8 - 139 = 933.
    Point ecke{SInt16(schirm.bottom - 8 - hoehe), SInt16(schirm.left + 2)};
    const Point gemerkt = G_origingParameterPtr ? G_origingParameterPtr->Slideshowtoolposition : Point{};
    // A stored position of 0, 0 counts as none. One that is no longer on the desktop, for instance
    // after a screen was removed, is dropped for the default corner.
    if ((gemerkt.h != 0 || gemerkt.v != 0) && Aufdemdesktop(gemerkt)) ecke = gemerkt;
    const Rect grenzen{ecke.v, ecke.h, SInt16(ecke.v + hoehe), SInt16(ecke.h + kToolfensterbreite)};
    WindowRef w = Prvfenstererzeugen(Str255(), grenzen, false, false);
    if (!w) return;
    s.Toolfenster = w;
    // The scroll bar must exist before the first drawing, because Dodrawliste returns at once
    // without it.
    if (Listean()) Schiebermachen(w);
    Prvfenstershow(w);
    SelectWindow(w);
    Doredrawtoolwindow();
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    HMInstallWindowContentCallback(w, NewHMWindowContentUPP(Toolwindowhilfe));
    HMSetHelpTagsDisplayed(true);
    // Both event handlers are optional: without a routine from the shell, the window opens and
    // works without that handler, and its fields in the record stay as they are.
    if (auto handler = pv::services::Shell().Slideshowscrolleventhandler) {
        s.Tool2handlerroutine = NewEventHandlerUPP(handler);
        Prvinstallscrolleventhandler(w, s.Tool2handlerroutine, &s.Tool2handler, nullptr, kEventMouseWheelMoved);
    }
    if (auto handler = pv::services::Shell().Slideshowtooleventhandler) {
        s.Toolhandlerroutine = NewEventHandlerUPP(handler);
        Prvinstallextendedwindoweventhandler(w, s.Toolhandlerroutine, &s.Toolhandler, &s);
    }
}

void Slideshowtoolwindowschliessen() {
    Slideshowrec& s = Toolshow();
    // This is a reference to the record's field, so setting w to null at the end also clears
    // Toolfenster and lets Slideshowtoolwindowoeffnen build a new window.
    WindowRef& w = s.Toolfenster;
    if (!w) return;
    // The scroll bar goes before its window: deleting a window also disposes of its controls,
    // which would leave Listenschieber pointing at freed memory.
    Schieberweg();
    if (IsValidWindowPtr(w)) {
        Rect inhalt{};
        GetWindowBounds(w, kWindowContentRgn, &inhalt);
        // The top left corner of the content is stored, not that of the window frame, because the
        // opening code uses the stored point as the content's corner.
        if (G_origingParameterPtr) G_origingParameterPtr->Slideshowtoolposition = Point{inhalt.top, inhalt.left};
        HMInstallWindowContentCallback(w, nullptr);
        Prvfensterloeschen(w);
    }
    w = nullptr;
    s.Toolhandler = s.Tool2handler = nullptr;
    s.Toolhandlerroutine = s.Tool2handlerroutine = nullptr;
}

// Adds or removes the list above the buttons while the buttons keep their place on the screen.
// Without the list, a window from 800 to 939 moves down by 120 and shrinks to 19, so it still ends
// at 939. If the new corner would be off the desktop, the window isn't moved and just its height
// changes.
void Slideshowlisteumschalten(bool an) {
    Slideshowrec& s = Toolshow();
    WindowRef w = s.Toolfenster;
    if (!w) return;
    Rect inhalt{};
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    const SInt16 knopfhoehe = Knopfhoehe();
    if (!an) {
        Schieberweg();
        const Point neu{SInt16(inhalt.top + kToollistenhoehe), inhalt.left};
        if (Aufdemdesktop(neu)) MoveWindow(w, neu.h, neu.v, false);
        SizeWindow(w, kToolfensterbreite, knopfhoehe, true);
    } else if (!s.Listenschieber) {
        // This branch needs a missing scroll bar, so switching the list on twice neither grows the
        // window again nor makes a second bar; the call then just redraws.
        const Point neu{SInt16(inhalt.top - kToollistenhoehe), inhalt.left};
        if (Aufdemdesktop(neu)) MoveWindow(w, neu.h, neu.v, false);
        SizeWindow(w, kToolfensterbreite, SInt16(knopfhoehe + kToollistenhoehe), true);
        Schiebermachen(w);
    }
    Doredrawtoolwindow();
}

void Dodrawliste() {
    Slideshowrec& s = Toolshow();
    WindowRef w = s.Toolfenster;
    if (!w || !s.Listenschieber) return;
    Portwechsel port(w);
    TextFont(kFontIDGeneva);
    TextSize(9);
    const SInt32 erster = GetControl32BitValue(s.Listenschieber);
    const SInt16 breite = SInt16(kToolfensterbreite - kSchieberbreite);
    // The entry is looked up once for the first visible line; the lines after it follow the
    // Naechster links.
    Dateinamenrec* e = Slideeintrag(erster);
    for (SInt32 zeile = 0; zeile < kToolzeilen; ++zeile) {
        const SInt32 index = erster + zeile;
        const Rect r{SInt16(zeile * kToolzeilenhoehe), 0, SInt16((zeile + 1) * kToolzeilenhoehe), breite};
        // Before a slide has been chosen Aktindex is negative, and the first file is marked
        // instead, provided that the list is scrolled to the top.
        const bool aktuell = index == s.Aktindex || (s.Aktindex < 0 && erster == 0 && zeile == 0);
        if (aktuell) {
            RGBColor hilite{};
            GetHiliteColor(&hilite);
            const RGBColor fuellung = pv::qd::SelectionFill(hilite);
            RGBBackColor(&fuellung);
        }
        // Erasing fills with the background colour, which is how the current line gets its
        // highlight. White must be restored before the next line is erased.
        EraseRect(&r);
        BackColor(whiteColor);
        // Lines past the last file are skipped but not left with a break, so that the rest of the
        // ten lines is still erased and old names disappear.
        if (!e || index > G_dateianz) continue;
        std::string name = Zeilenname(e);
        TextFace(normal);
        // A name that is too wide is first set condensed; just what still doesn't fit is then cut
        // in the middle, so that its beginning and its extension stay readable.
        if (pv::qd::Utf8TextWidth(name) > breite - 2) TextFace(condense);
        pv::qd::TruncUtf8Text(SInt16(breite - 2), name, truncMiddle);
        MoveTo(2, SInt16(r.top + 9));
        pv::qd::DrawUtf8Text(name);
        e = e->Naechster;
    }
    // The port keeps its text settings after the function ends, so the system font at 12 points is
    // set again for later drawing.
    TextFace(normal);
    TextFont(systemFont);
    TextSize(12);
}

// Finds the button under the mouse and fills in its help text and hot rectangle. Every early
// return leaves the answer at "not provided", which is set first.
OSStatus Toolwindowhilfe(WindowRef window, Point globalmaus, HMContentRequest anfrage,
                         HMContentProvidedType* geliefert, HMHelpContentPtr inhalt) {
    if (geliefert) *geliefert = kHMContentNotProvided;
    if (!inhalt) return noErr;
    if (anfrage == kHMDisposeContent) {
        // The text is stored inside the content record itself, so there is nothing to free and
        // marking both parts as empty is enough.
        inhalt->content[0].contentType = kHMNoContent;
        inhalt->content[1].contentType = kHMNoContent;
        return noErr;
    }
    if (!window) return noErr;
    Point p = globalmaus;
    {
        Portwechsel port(window);
        GlobalToLocal(&p);
    }
    Rect fenster{};
    GetWindowPortBounds(window, &fenster);
    const SInt16 reihen = Toolbuttonanzahl() == 30 ? 2 : 1;
    if (Toolbuttonanzahl() == 0 || p.v < fenster.bottom - reihen * kToolreihe || p.h < 0 || p.h >= kToolfensterbreite)
        return noErr;
    // Buttons are as wide as a row is high. At h = 40 the column is 40 / 19 = 2; in the lower of
    // two rows this becomes button 17, which stands for Slideshowmovefolder[2].
    SInt16 n = SInt16(p.h / kToolreihe);
    const bool untere = reihen == 2 && p.v >= fenster.bottom - kToolreihe;
    if (untere) n = SInt16(n + 15);
    Str255 text;
    if (n <= 14) {
        PVGetIndString(text, kHilfeliste, SInt16(n + 1));
        Str255 zusatz;
        PVGetIndString(zusatz, kHilfezusatzliste, SInt16(n + 1));
        if (zusatz.length() > 0) text = Str255(text.str() + " - " + zusatz.str());
    } else if (G_folderptr) {
        AliasHandle& alias = G_folderptr->Slideshowmovefolder[n - 15];
        SInt16 volume = 0;
        SInt32 ordner = 0;
        Str255 name;
        FSSpec spec{};
        // Both the alias and its folder must resolve; otherwise the fallback text is used, so an
        // unset or vanished folder still gets a help tag.
        if (alias && Getdirid(alias, volume, ordner, name) == noErr && Ordnerspecholen(volume, ordner, spec) == noErr) {
            PVGetIndString(text, kHilfeliste, 16);
            Str255 pfad;
            CFStringRef unicode = nullptr;
            Pfadstrholen(spec, true, pfad, true, false, unicode);
            // The path is taken from the Pascal string, but the CFString handed out beside it has
            // to be released here.
            if (unicode) CFRelease(unicode);
            text = Str255(text.str() + pfad.str());
        } else {
            PVGetIndString(text, kHilfeliste, 17);
        }
    }
    if (text.length() == 0 || !G_origingParameterPtr || !G_origingParameterPtr->Displayshowtooltips) return noErr;
    const SInt16 oben = SInt16(untere || reihen == 1 ? fenster.bottom - kToolreihe : fenster.bottom - 2 * kToolreihe);
    const SInt16 links = SInt16((n % 15) * kToolreihe);
    Point a{oben, links};
    Point b{SInt16(oben + kToolreihe), SInt16(links + kToolreihe)};
    // The help manager expects the hot rectangle in screen coordinates, while the button's place
    // was worked out in the window's own.
    a = Global(window, a);
    b = Global(window, b);
    inhalt->absHotRect = Rect{a.v, a.h, b.v, b.h};
    inhalt->tagSide = kHMDefaultSide;
    inhalt->content[0].contentType = kHMPascalStrContent;
    inhalt->content[0].tagString = text;
    inhalt->content[1].contentType = kHMNoContent;
    if (geliefert) *geliefert = kHMContentProvided;
    return noErr;
}

// Tests the button rows first, then the list, then the scroll bar. A click in the button area ends
// here even when it hits no valid button.
void Klickintoolwindow(Point where, const EventRecord& event) {
    Slideshowrec& s = Toolshow();
    WindowRef w = s.Toolfenster;
    if (!w) return;
    Rect fenster{};
    GetWindowPortBounds(w, &fenster);
    const SInt16 anzahl = Toolbuttonanzahl();
    const SInt16 reihen = anzahl == 30 ? 2 : 1;
    if (anzahl > 0 && where.v >= fenster.bottom - reihen * kToolreihe) {
        SInt16 n = SInt16(where.h / kToolreihe);
        if (reihen == 2 && where.v >= fenster.bottom - kToolreihe) n = SInt16(n + 15);
        // where.h needs its own test: -5 / 19 is 0 in integer division, so a point left of the
        // window would otherwise count as the first button.
        if (n >= 0 && n < anzahl && where.h >= 0)
            Slideshowfunktion(n, 0, (event.modifiers & optionKey) != 0, Global(w, where));
        return;
    }
    if (s.Listenschieber && where.v >= 0 && where.v < kToollistenhoehe &&
        where.h < kToolfensterbreite - kSchieberbreite) {
        // With the bar at 5, a click at v = 30 gives 30 / 12 + 5 = 7. The test below ignores
        // clicks on empty lines under the last file.
        const SInt32 index = where.v / kToolzeilenhoehe + GetControl32BitValue(s.Listenschieber);
        if (index >= 0 && index <= G_dateianz) {
            s.Aktindex = index;
            s.Sofortzeigen = true;
            Slideshowidle(1);
        }
        return;
    }
    ControlRef control = nullptr;
    Portwechsel port(w);
    const ControlPartCode teil = FindControl(where, w, &control);
    if (!control || control != s.Listenschieber) return;
    // The thumb is tracked without an action routine, so the list is redrawn once after release.
    // Other parts go through Schieberauswerten with Listehoch and Listerunter as scrolling
    // routines.
    if (teil == kControlIndicatorPart) {
        TrackControl(control, where, nullptr);
        Dodrawliste();
        return;
    }
    SInt32 wert = GetControl32BitValue(control);
    Schieberauswerten(w, control, teil, kToolzeilen - 1, G_dateianz + 1, wert, Listehoch, Listerunter, true, false);
}

// Works on an ascending table and compares rounded values, so a fitted zoom of 74.6 counts as 75.
// With neighbouring steps 50, 75 and 100, a zoom of 75 goes in to 100 and out to 50, while 80 goes
// in to 100 and out to 75.
double Slideshowzoomschritt(double zoom, bool rein, double minimum) {
    Prozentarr tabelle{};
    Initprozentarr(tabelle);
    const SInt32 n = SInt32(tabelle.size());
    const long z0 = std::lround(zoom);
    // i: the first step (1-based, 1 to n - 1) greater than the zoom, else n.
    SInt32 i = n;
    for (SInt32 k = 1; k <= n - 1; ++k) {
        if (std::lround(tabelle[std::size_t(k - 1)]) > z0) {
            i = k;
            break;
        }
    }
    double neu = 0;
    if (rein) {
        neu = tabelle[std::size_t(i - 1)];
    } else {
        if (i >= 2) --i;
        // The step below is the current zoom itself when the zoom lies exactly on a step, so one
        // more step back is needed or zooming out would stand still.
        if (i > 1 && std::lround(tabelle[std::size_t(i - 1)]) == z0) --i;
        neu = tabelle[std::size_t(std::max<SInt32>(i, 1) - 1)];
    }
    return std::max(neu, minimum);
}

void Slideshowzoom(bool rein, Point where, bool ampunkt) {
    Slideshowrec& s = Toolshow();
    SInt32 bildbreite = 0, bildhoehe = 0;
    GWorldPtr bild = Aktbild(bildbreite, bildhoehe);
    if (!s.Showfenster || !bild || s.Zoom <= 0) return;
    const double neu = Slideshowzoomschritt(s.Zoom, rein, s.Minimalzoom);
    // At the end of the table or at the smallest zoom the step changes nothing, and the redraw is
    // saved.
    if (neu == s.Zoom) return;
    const double f0 = s.Zoom / 100.0, f = neu / 100.0;
    s.Zoom = neu;
    const Rect flaeche = s.Anzeigeflaeche;
    if (ampunkt) {
        // The image pixel under the mouse must be the same before and after. With Panx 100, h =
        // 200 and a change from 100 to 200 percent, it is pixel 300; the new Panx is 200 + 100 -
        // 100 = 200, and 200 + 200 / 2 is 300 again.
        s.Panx = std::max<SInt32>(0, SInt32(std::lround(where.h / f0)) + s.Panx - SInt32(std::lround(where.h / f)));
        s.Pany = std::max<SInt32>(0, SInt32(std::lround(where.v / f0)) + s.Pany - SInt32(std::lround(where.v / f)));
    }
    const double w = std::min(WerkzeugBreite(flaeche) / f, double(bildbreite));
    const double h = std::min(WerkzeugHoehe(flaeche) / f, double(bildhoehe));
    const SInt32 rw = SInt32(std::lround(w)), rh = SInt32(std::lround(h));
    const Rect ziel = Zentriert(flaeche, SInt32(std::lround(w * f)), SInt32(std::lround(h * f)));
    if (ampunkt) {
        // Near the right or lower edge, keeping the pixel in place would show space beyond the
        // image, so the edge takes precedence and the pixel may shift.
        if (s.Panx + w > bildbreite) s.Panx = std::max<SInt32>(0, SInt32(std::lround(bildbreite - w)));
        if (s.Pany + h > bildhoehe) s.Pany = std::max<SInt32>(0, SInt32(std::lround(bildhoehe - h)));
    } else {
        // A target that starts at the edge means that part of the image is hidden, so its middle
        // is shown: 2000 pixels in an 800 pixel area at 100 percent give (2000 - 800) / 2 = 600.
        // Otherwise the image fits and starts at 0.
        s.Panx = ziel.left < 1 ? (bildbreite - rw) / 2 : 0;
        s.Pany = ziel.top < 1 ? (bildhoehe - rh) / 2 : 0;
        if (s.Panx + rw > bildbreite) s.Panx = bildbreite - rw;
        if (s.Pany + rh > bildhoehe) s.Pany = bildhoehe - rh;
    }
    PrvLongRect quelle;
    quelle.left = s.Panx;
    quelle.top = s.Pany;
    quelle.right = s.Panx + rw;
    quelle.bottom = s.Pany + rh;
    Zeichnen(bild, quelle, ziel, neu);
}

// The order of the cases decides: a plain click on an enlarged slide pans, an option click on the
// image opens the loupe (twice as large with shift), a shift click goes back, and what remains
// goes on.
void Klickinslideshow(Point where, const EventRecord& event) {
    Slideshowrec& s = Toolshow();
    if (!s.Showfenster) return;
    const bool option = (event.modifiers & optionKey) != 0;
    const bool shift = (event.modifiers & shiftKey) != 0;
    const bool innen = PtInRect(where, &s.Anzeigeflaeche);
    SInt32 bildbreite = 0, bildhoehe = 0;
    GWorldPtr bild = Aktbild(bildbreite, bildhoehe);
    if (bild && !option && !shift && innen && s.Zoom > s.Minimalzoom && s.Zoom > 0) {
        Schwenken(where, bild, bildbreite, bildhoehe);
        return;
    }
    if (bild && option && innen) {
        Lupe(where, shift, bild, bildbreite, bildhoehe);
        return;
    }
    if (shift) {
        Slideshowfunktion(kSlidezurueck, 0, option, Global(s.Showfenster, where));
        return;
    }
    const bool pausiert = s.Pausiert;
    // A paused show is set playing for the step and paused again after it, so that a click moves
    // on by one slide without ending the pause.
    if (pausiert) Slideshowfunktion(kSlidespielen, 0, false, where);
    s.Weiterzeit = TickCount();
    if (s.Gezeigtfilm) Slideshowfilmsteuern(kFilmansende);
    Slideshowidle(1);
    // Showfenster is tested again because the step may have ended the show, and then there is
    // nothing left to pause.
    if (pausiert && s.Showfenster) Slideshowfunktion(kSlidepause, 0, false, where);
}

// Shows the slide at 100 percent while a key is held, without touching Zoom, Panx or Pany, so the
// redraw at the end brings back the former view. Without an image it still waits for the key.
void Slideshoworiginalgroesse() {
    Slideshowrec& s = Toolshow();
    if (!s.Showfenster) return;
    Prvhidefloatingwindows();
    Mausformsetzen(kHandcursor);
    SInt32 w = 0, h = 0;
    GWorldPtr bild = Aktbild(w, h);
    const Rect flaeche = s.Anzeigeflaeche;
    const SInt32 dw = WerkzeugBreite(flaeche), dh = WerkzeugHoehe(flaeche);
    const SInt32 sw = WerkzeugBreite(s.Gezeigtbildrect), sh = WerkzeugHoehe(s.Gezeigtbildrect);
    if (bild && sw > 0 && sh > 0) {
        const SInt32 mx = SInt32(std::lround(double(w) * (dw / 2.0) / sw));
        const SInt32 my = SInt32(std::lround(double(h) * (dh / 2.0) / sh));
        const PrvLongRect quelle = Quelleimbild(mx, my, dw, dh, w, h);
        const Rect ziel = Zentriert(flaeche, quelle.right - quelle.left, quelle.bottom - quelle.top);
        Portwechsel port(s.Showfenster);
        PrvCopyGWorldToWindow(bild, s.Showfenster, quelle, ziel, kKopiermodus, nullptr);
        QDFlushPortBuffer(GetWindowPort(s.Showfenster), nullptr);
    }
    while (PrvAKeyDown()) pv::waitclock::Sleep(std::chrono::milliseconds(15));
    // Holding the key queues repeats; they are thrown away so that they don't act as further
    // commands.
    FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
    Doredrawslideshow();
    Prvshowfloatingwindows();
}
