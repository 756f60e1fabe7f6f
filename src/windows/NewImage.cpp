/*
 * Turns a filled image record into an open document. Neuesbild carries the main path: it
 * normalises depth and resolution, settles the title, links the record into the sorted list, picks
 * a zoom, makes the window with its controls, then converts colours and reads XMP. CNeuesBild
 * feeds it scanned pages, or adds a page as a frame to an image that is already open. The settings
 * behind G_origingParameterPtr steer nearly every step. G_anfbildptr is the head of the image
 * list, and the documents start at its successor.
 */
#include "windows/NewImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "bridges/PrvMemory.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowLookup.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/WindowProxy.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/CloseOptions.h"
#include "records/Globals.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "tools/FilmPalette.h"
#include "tools/ToolBox.h"
#include "tools/WindowClick.h"
#include "tools/WindowDrawingHelpers.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"  // Bildbuttonszeichnen
#include "windows/CloseImage.h"
#include "bridges/PrvServicesMenu.h"
#include "effects/PaletteOperations.h"
#include "metadata/ExifToIptc.h"
#include "metadata/IptcStorage.h"
#include "metadata/IptcUtilities.h"
#include "metadata/XmpBridge.h"
#include "windows/WindowArrangement.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInfoPalette.h"
#include "windows/DragHandlers.h"
#include "windows/ImageHelpTags.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "processing/ColourConversion.h"
#include "processing/ColourMode.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "effects/Scaling.h"
#include "windows/ResourceCopies.h"
#include "windows/Rulers.h"
#include "windows/Screens.h"
#include "windows/ScrollBars.h"  // Bildcontrolszeichnen
#include "windows/WindowTitles.h"
#include "windows/Zoom.h"

// A request for one image only: when set, Neuesbild takes the two factors below as the zoom
// instead of its computed one. Neuesbild clears it on success and on failure, so it must be set
// again before each image.
bool G_uselastscale = false;
double G_lastxfak = 1.0;
double G_lastyfak = 1.0;

namespace {

constexpr OSType kNeuVierleerzeichen = FourCC("    ");
constexpr SInt32 kNewImageScrollbalken = 15;

// The animation buttons' colour icons, and the icons of the footer buttons.
constexpr SInt16 kFilmknopficons[3] = {302, 303, 304};
constexpr SInt16 kKlassischeknopficons[4] = {300, 301, 305, 306};
constexpr SInt16 kFussleisteknopficons[5] = {34, 35, 36, 37, 38};
// Left edges that belong by index to the icons above and to the control fields listed in
// Fenstercontrolserzeugen. Index 3 is the colour matching button and index 4 the ruler button, so
// the order must stay the same in all three.
constexpr SInt16 kFussleisteknopfx[5] = {47, 66, 145, 169, 193};
constexpr SInt16 kFussleistefilmknopfx[3] = {217, 236, 255};
constexpr SInt16 kRotaugenwerkzeug = 26;

bool NewImageEin(SInt32 setting) { return setting != 0; }

// Offset of a new image window from the front image window, and the smallest
// image window (as Bildfensterrecttesten makes it).
constexpr SInt32 kStaffelabstand = 22;
constexpr SInt32 kKleinstebreite = 276;
constexpr SInt32 kKleinstehoehe = 196;

// The frontmost visible image window; nil when none is open.
WindowRef Vorderstesbildfenster() {
    for (WindowRef w = FrontNonFloatingWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        Bildrec* bild = nullptr;
        // The last comparison accepts a window only if it is the record's own image window, not
        // some other window for which a record was found.
        if (Bildfenstersuchen(bild, w) && bild && bild->Bildfenster == w) return w;
    }
    return nullptr;
}

// Files opened one after another cascade: a new image window (its content
// rectangle as the best screen gave it) moves below and to the right of the
// front image window. Where that leaves less than the smallest window on the
// screen, the cascade starts again at the screen's top left; a window larger
// than the room left is made smaller.
void Fensterstaffeln(Rect& rect, SInt32 depth) {
    const WindowRef vorne = Vorderstesbildfenster();
    if (!vorne) return;
    Rect vorher{};
    if (GetWindowBounds(vorne, kWindowContentRgn, &vorher) != noErr) return;
    Rect schirm{};
    // The huge size asks for the room of a whole screen; the result serves as the limits below.
    Bestenbildschirmsuchen(32000, 32000, depth, schirm);
    const SInt32 breite = SInt32(rect.right) - rect.left;
    const SInt32 hoehe = SInt32(rect.bottom) - rect.top;
    SInt32 links = SInt32(vorher.left) + kStaffelabstand;
    SInt32 oben = SInt32(vorher.top) + kStaffelabstand;
    // With a screen from 0 to 1024, a front window at left 100 puts the new one at 122. At left
    // 740 the new one would start at 762, and 762 + 276 = 1038 no longer fits, so both coordinates
    // go back to the screen's corner.
    if (links < schirm.left || oben < schirm.top || links + kKleinstebreite > schirm.right ||
        oben + kKleinstehoehe > schirm.bottom) {
        links = schirm.left;
        oben = schirm.top;
    }
    rect.left = SInt16(links);
    rect.top = SInt16(oben);
    // The size is kept where possible and cut at the screen edge: left 500 with width 600 would
    // end at 1100 and ends at 1024 instead.
    rect.right = SInt16(std::min<SInt32>(links + breite, schirm.right));
    rect.bottom = SInt16(std::min<SInt32>(oben + hoehe, schirm.bottom));
}

bool Ohnefilm(OSType kind) { return kind == kNeuVierleerzeichen || kind == 0; }

Str255 Dateiname(const Bildrec* bild) { return Str255(bild->Dateispec.name); }

// The byte-string title of a record; the Unicode title is released at once.
Str255 Titel(const FSSpec& spec, bool hasFile, const Bildrec* bild) {
    Str255 title;
    CFStringRef unicode = nullptr;
    Fenstertitelbestimmen(spec, hasFile, title, bild, unicode);
    PrvCFRelease(&unicode);
    return title;
}

// Frees what a record that did not become a document holds, and the record.
void Bildverwerfen(Bildrec*& image) {
    // Neuesbild comes here either before Einsortieren or after unlinking the record, so that the
    // list keeps no pointer to freed memory. The pixel data goes first, while the record that
    // points to it still exists.
    pv::windows::detail::Bilddatenfreigeben(image);
    Fensterinhaltloeschen(image);
    image = nullptr;
    G_uselastscale = false;
}

// Gives the record whose Naechstes is `bild`, or nil for the head and for a record that is not
// listed. Einsortieren therefore uses it as a membership test, and Neuesbild uses it to unlink.
Bildrec* Neuvorgaenger(const Bildrec* bild) {
    for (Bildrec* p = G_anfbildptr; p; p = p->Naechstes) {
        if (p->Naechstes == bild) return p;
    }
    return nullptr;
}

// Closes the listed images from the front until none is left; stops when a
// changed image is not allowed to close.
void Alleanderenschliessen() {
    // Each round takes the first document again, because closing changes the chain. The bound ends
    // the loop even if a record stays listed without a refusal being reported.
    for (SInt32 runden = 0; G_anfbildptr && G_anfbildptr->Naechstes && runden < 100000; ++runden) {
        Bildrec* bild = G_anfbildptr->Naechstes;
        if (bild->Bildveraendert && !pv::services::Bildwirklichschliessen(bild, false, kSaveAsk)) return;
        bool refused = false;
        Fenster_loeschen(bild, refused);
        if (refused) return;
    }
}

// Links `bild` in before the first listed record whose title is not smaller.
void Einsortieren(Bildrec* bild) {
    // A record that is already linked keeps its place; linking it twice would break the chain.
    if (!G_anfbildptr || Neuvorgaenger(bild)) return;
    const Str255 eigener = Titel(bild->Dateispec, bild->Dateivorhanden, bild);
    Bildrec* vorher = G_anfbildptr;
    while (Bildrec* p = vorher->Naechstes) {
        const Str255 anderer = Titel(p->Dateispec, p->Dateivorhanden, p);
        // Stopping at equality puts a new record before listed ones of the same title. With "a"
        // and "c" listed, "b" stops at "c" and goes in between.
        if (CompareString(anderer, eigener, nullptr) >= 0) break;
        vorher = p;
    }
    bild->Naechstes = vorher->Naechstes;
    vorher->Naechstes = bild;
}

// Raises the lower resolution to the higher one and stretches the pixels along that axis, so the
// printed size stays the same. 200 by 100 dpi becomes 200 by 200 with factors 1.0 and 2.0. Both
// resolutions must be above zero because they are divisors; Neuesbild ensures that beforehand.
void Nichtquadratischskalieren(Bildrec* bild, SInt32 mode) {
    const double x = bild->Aufloesungx;
    const double y = bild->Aufloesungy;
    if (x > y) {
        bild->Aufloesungy = x;
        Doskalieren(bild, 1.0, x / y, 0, 0, 0, 0, mode, nullptr, 3, 0);
    } else {
        bild->Aufloesungx = y;
        Doskalieren(bild, y / x, 1.0, 0, 0, 0, 0, mode, nullptr, 3, 0);
    }
}

bool Nichtquadratisch(const Bildrec* bild) {
    // 204 by 196 counts as square although the values differ, so such images are neither asked
    // about nor stretched. The exception holds for this order of the axes only.
    return bild->Aufloesungx != bild->Aufloesungy && !(bild->Aufloesungx == 204 && bild->Aufloesungy == 196);
}

void Profilabgleichen(Bildrec* bild) {
    const SInt16 status =
        PrvMatchGWorldToDisplay(bild->Bildgworld, bild->Bildfarbtabelle, bild->Farbprofilspec);
    // A failed match does not reach the caller; it is written to stderr, and only with the verbose
    // setting on. The name is converted because file names are held in MacRoman.
    if (status != 0 && G_origingParameterPtr->Miscverboseconsole != 0) {
        const std::string line = "[PV] MatchProfile failed with " + std::to_string(status) + " for file " +
                                 pv::text::MacRomanToUtf8(bild->Dateispec.name.view()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

// Makes one square push button whose range of 0 to 1 lets it show an on or off state. The icon
// number is also kept as the control's reference value. The result is nil when the control cannot
// be made, so callers test it before use.
ControlRef Knopf(WindowRef window, SInt16 left, SInt16 top, SInt16 size, SInt16 icon, SInt16 value) {
    const Rect r{top, left, SInt16(top + size), SInt16(left + size)};
    ControlRef knopf =
        NewControl(window, &r, Str255(), true, value, 0, 1, pushButProc, reinterpret_cast<SRefCon>(intptr_t(icon)));
    if (knopf) {
        // The button shows its picture: the registered tool icon of that
        // number, else the colour icon of the same number.
        ControlButtonContentInfo inhalt;
        if (IconRef ref = PrvGetToolIcon(icon)) {
            inhalt.contentType = kControlContentIconRef;
            inhalt.u.iconRef = ref;
        } else {
            inhalt.contentType = kControlContentCIconRes;
            inhalt.u.resID = icon;
        }
        SetControlData(knopf, kControlEntireControl, kControlIconContentTag, sizeof inhalt, &inhalt);
    }
    return knopf;
}

// The scroll bars and the buttons of the bottom bar.
void Fenstercontrolserzeugen(Bildrec* bild, const Parameterrec& p) {
    // Bildfilm decides what is made. Without a movie the window gets both scroll bars and the
    // buttons, a visible movie gets the vertical bar and its picture rectangle, and a hidden one
    // gets nothing. kVerstecktesbildfilm is a marker to compare with, not a movie to use.
    WindowRef window = bild->Bildfenster;
    Rect r{};
    Getbildrectohnefusszeile(bild, &r);
    const SInt16 scrollprozedur = Scrollbarprocholen(true);

    bild->Vertikalschieber = nullptr;
    if (bild->Bildfilm != kVerstecktesbildfilm) {
        // The bar overlaps the window frame by one pixel and stops short of the bottom right
        // corner. For a content of 600 by 400 it runs from left 585 to 601 and from top -1 to 386.
        const Rect v{SInt16(r.top - 1), SInt16(r.right - kNewImageScrollbalken), SInt16(r.bottom - 14), SInt16(r.right + 1)};
        bild->Vertikalschieber = NewControl(window, &v, Str255(), true, 0, 0, 0, scrollprozedur, 0);
    }
    bild->Horizontalschieber = nullptr;
    // Not every case below makes all of these controls: the bar without a footer has no ruler
    // button and movies have no buttons at all. Nil marks the missing ones.
    bild->Zoomrausknopf = bild->Zoomreinknopf = bild->Infoknopf = bild->Farbabgleichknopf = nullptr;
    bild->Linealknopf = bild->Linealknopf2 = nullptr;
    if (bild->Bildfilm) {
        if (bild->Bildfilm != kVerstecktesbildfilm) {
            bild->Filmrechteck = Rect{0, 0, r.bottom, SInt16(r.right - kNewImageScrollbalken)};
        }
    } else {
        // Width taken up at the left by the info area and the buttons; the horizontal scroll bar
        // begins right after it.
        const SInt32 b = Bildbottominfobreitebestimmen(bild);
        const Rect h{SInt16(r.bottom - kNewImageScrollbalken), SInt16(r.left + b - 1), SInt16(r.bottom + 1),
                     SInt16(r.right - 14)};
        bild->Horizontalschieber = NewControl(window, &h, Str255(), true, 0, 0, 0, scrollprozedur, 0);

        const bool film = !Ohnefilm(bild->Filmtyp);
        const bool schritte = Filmsupportfwdbackwd(bild->Filmtyp);
        ControlRef* knoepfe[5] = {&bild->Zoomrausknopf, &bild->Zoomreinknopf, &bild->Infoknopf,
                                  &bild->Farbabgleichknopf, &bild->Linealknopf};
        ControlRef* filmknoepfe[3] = {&bild->Filmknopf1, &bild->Filmknopf2, &bild->Filmknopf3};
        if (bild->Fussleistevorhanden) {
            const SInt16 oben = SInt16(r.bottom + 7);
            for (int i = 0; i < 5; ++i) {
                SInt16 wert = 0;
                // The two switches start in the state of their settings; the other buttons start
                // at 0.
                if (i == 3) wert = p.Displayusecolormatching != 0;
                if (i == 4) wert = p.Editshowrulers != 0;
                *knoepfe[i] = Knopf(window, kFussleisteknopfx[i], oben, 20, kFussleisteknopficons[i], wert);
            }
            if (film) {
                for (int i = 0; i < 3; ++i) {
                    *filmknoepfe[i] = Knopf(window, kFussleistefilmknopfx[i], oben, 20, kFilmknopficons[i], 0);
                }
            }
            // The size slider exists only while this tool is chosen, so Werkzeugcode must be set
            // before the controls are made. A stored size outside 2 to 30 is pulled to the nearer
            // end, for example 50 to 30.
            if (bild->Werkzeugcode == kRotaugenwerkzeug) {
                Rect fenster{};
                GetWindowPortBounds(window, &fenster);
                const SInt16 links = SInt16(fenster.left + 302);
                const SInt16 top = SInt16(fenster.bottom - 22);
                const Rect s{top, links, SInt16(top + 16), SInt16(links + 100)};
                CreateSliderControl(window, &s, std::clamp<SInt32>(p.Editredeyesize, 2, 30), 2, 30,
                                    kControlSliderDoesNotPoint, 0, true, nullptr, &bild->Werkzeuggroesseregler);
            }
        } else {
            const SInt16 oben = SInt16(r.bottom - kNewImageScrollbalken);
            for (int i = 0; i < 4; ++i) {
                const SInt16 wert = i == 3 ? SInt16(p.Displayusecolormatching != 0) : SInt16(0);
                *knoepfe[i] = Knopf(window, SInt16(b - 61 + 15 * i), oben, 16, kKlassischeknopficons[i], wert);
            }
            if (film) {
                for (int i = 0; i < 3; ++i) {
                    *filmknoepfe[i] = Knopf(window, SInt16(-1 + 15 * i), oben, 16, kFilmknopficons[i], 0);
                }
            }
        }
        // Without an active profile there is nothing to match. Neuesbild enables the button again
        // if it later assigns the default profile.
        if (!bild->Farbprofilaktiv && bild->Farbabgleichknopf) DeactivateControl(bild->Farbabgleichknopf);
        if (film && !schritte) {
            // The value 255 makes a control inactive. Film kinds without stepping keep the second
            // and third button visible but dead.
            if (bild->Filmknopf2) HiliteControl(bild->Filmknopf2, 255);
            if (bild->Filmknopf3) HiliteControl(bild->Filmknopf3, 255);
        }
    }
}

// Makes the image window (hidden for a hidden movie record) with its
// handlers. False when the window cannot be made.
bool Fenstererzeugen(Bildrec* bild, const Str255& title, Rect rect, const Parameterrec& p) {
    // `rect` is a copy, so this adjustment of the window rectangle does not reach the caller.
    Bildfensterrecttesten(rect, bild->Bildfilm != nullptr);
    WindowRef window = Prvfenstererzeugen(title, rect, true, bild->Bildfilm != kVerstecktesbildfilm);
    if (!window) return false;
    bild->Bildfenster = window;
    if (bild->Bildfilm != kVerstecktesbildfilm) Prvfenstershow(window);
    SetPortWindowPort(window);
    Prvactivatewindowliveresizebit(window, true);

    // The handlers receive the record itself as their user data, so it must live as long as they
    // are installed. The routine pointers are kept in the record.
    bild->Bildeventupp = NewEventHandlerUPP(pv::services::Shell().Bildeventhandler);
    Prvinstallextendedwindoweventhandler(window, bild->Bildeventupp, &bild->Bildeventhandlerref, bild);
    bild->Bildscrollupp = NewEventHandlerUPP(pv::services::Shell().Bildscrolleventhandler);
    EventHandlerRef scrollhandler = nullptr;
    Prvinstallscrolleventhandler(window, bild->Bildscrollupp, &scrollhandler, bild, kEventMouseWheelMoved);
    bild->Filmscrollupp = NewEventHandlerUPP(pv::services::Shell().Filmscrolleventhandler);

    const HMWindowContentUPP hilfe = NewHMWindowContentUPP(Bildhilfeinhalt);
    bild->Hilfeinhaltupp = reinterpret_cast<ProcPtr>(hilfe);
    HMInstallWindowContentCallback(window, hilfe);
    HMSetHelpTagsDisplayed(true);

    PrvInstallServiceHandler(window, bild->Serviceupp, bild);
    if (!bild->Bildfilm) ChangeWindowAttributes(window, kWindowToolbarButtonAttribute, 0);
    // The textured look (Texturiertefenster) and the theme background are
    // the window server's own drawing here: nothing to set.
    (void)p;
    Pictdragroutineninstallieren(bild, window, bild);
    return true;
}

void Palettenoeffnen(Bildrec* bild, const Parameterrec& p) {
    // The conditions differ on purpose of the record: the toolbox needs an image without any
    // movie, the other palettes only one that is not hidden, and the animation palette a film kind
    // as well. The reference, detail and animation settings count only at exactly 1, the others at
    // any value but 0.
    const bool versteckt = bild->Bildfilm == kVerstecktesbildfilm;
    if (p.Showpositionwindow && !versteckt) Koordinatentoggeln(bild);
    if (p.Showtoolboxwindow && !bild->Bildfilm) Werkzeugkistetoggeln(bild);
    if (p.Showinformationwindow && !versteckt) Bildinfotoggeln(bild);
    if (p.Showreferencewindow == 1 && !versteckt) Referenzfenstertoggeln(bild);
    if (p.Showdetailwindow == 1 && !versteckt) Detailfenstertoggeln(bild);
    if (p.Showanimationwindow == 1 && !versteckt && !Ohnefilm(bild->Filmtyp)) Filmfenstertoggeln(bild);
}

void Exiftextuebernehmen(Bildrec* bild) {
    Handle text = Getexiftexthdl(bild->Exifdaten, false, false);
    if (!text) return;
    const Size laenge = GetHandleSize(text);
    if (!bild->Kommentarhdl) {
        // With no comment yet, the text handle itself becomes the comment and now belongs to the
        // record, so it must not be disposed of here.
        bild->Kommentarhdl = text;
        return;
    }
    const Size alt = GetHandleSize(bild->Kommentarhdl);
    // Only a text longer than the present comment is appended. A comment of 100 bytes and a text
    // of 250 give 351 bytes, with the return at offset 100 and the text from 101. A text of 40
    // bytes is dropped.
    if (laenge > alt) {
        SetHandleSize(bild->Kommentarhdl, alt + laenge + 1);
        // Growing may fail, in which case the old comment stays as it was. The handle is
        // dereferenced only after the resize, because the block may have moved.
        if (MemError() == noErr) {
            (*bild->Kommentarhdl)[alt] = '\r';
            BlockMoveData(*text, *bild->Kommentarhdl + alt + 1, laenge);
        }
    }
    DisposeHandle(text);
}

void Xmpanhaengen(Bildrec* bild, SInt32 mode, const Parameterrec& p, const ExifFilledFields& exifgefuellt) {
    bild->Xmpdaten = nullptr;
    // The browser reads no XMP at all. A sidecar file goes first, and the file's resource is
    // consulted only when there was none and the image is being opened normally.
    if (bild->Dateivorhanden && mode != kOeffnenmodusbrowser) {
        XMPFileOeffnen(bild->Dateispec, bild->Xmphdl, mode);
        if (!bild->Xmphdl && mode == kOeffnenmodusnormal) Xmpresourceauswerten(bild->Dateispec, bild, mode);
    }
    // A handle that was found stays with the record even when the setting turns its evaluation
    // off.
    if (!bild->Xmphdl || p.Openxmp == 0 || mode == kOeffnenmodusbrowser) return;
    // XMPInit gets a bare pointer into the block, which must not move during the call.
    HLock(bild->Xmphdl);
    bild->Xmpdaten = XMPInit(*bild->Xmphdl, SInt32(GetHandleSize(bild->Xmphdl)));
    HUnlock(bild->Xmphdl);
    if (!bild->Xmpdaten) return;
    // This call may dispose of the parsed object and set Xmpdaten to nil, so the field has to be
    // read afresh for the next call.
    XMPToIPTC(bild->Xmpdaten, bild->Iptcdaten, p.Savealwaysconfirmoverwrite, mode, &exifgefuellt);
    XMPToEXIF(bild->Xmpdaten, bild->Exifdaten);
    // The readable text is made anew because the EXIF data may just have changed.
    if (bild->Exifdaten) ExifTagsToText(bild->Exifdaten);
}

}  // namespace

namespace pv::windows::detail {

void Alphakanalpruefen(Bildrec* image) {
    // Nothing is examined unless the user wants unused alpha channels removed.
    if (!image || !image->Alphagworld || !G_origingParameterPtr ||
        G_origingParameterPtr->Openremoveunusedalphachannel == 0) {
        return;
    }
    GWorldPtr alpha = image->Alphagworld;
    // The lock state is noted so that a channel locked by the caller is still locked afterwards.
    const bool warGesperrt = PrvIsGWorldLocked(alpha) != 0;
    PrvLockGWorld(alpha);
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    PrvGetGWorldSize(alpha, &breite, &hoehe);
    const SInt32 zeilenbytes = PrvGetRowBytes(alpha);
    SInt32 n = breite;
    // Counts bytes per row, not pixels. A width of 100 with 16 bytes per row cannot be 8 bits
    // deep, so (100 + 7) / 8 = 13 bytes are examined.
    if (zeilenbytes < breite) n = (breite + 7) / 8;  // a 1-bit mask
    n = std::min(n, zeilenbytes);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
    bool zwischenwert = false;
    bool null = false;
    bool voll = false;
    // One value between 0 and 255 proves that the channel is in use, so the scan stops there.
    for (SInt32 y = 0; basis && y < hoehe && !zwischenwert; ++y) {
        const UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
        for (SInt32 x = 0; x < n; ++x) {
            if (zeile[x] == 0) {
                null = true;
            } else if (zeile[x] == 255) {
                voll = true;
            } else {
                zwischenwert = true;
                break;
            }
        }
    }
    if (!warGesperrt) PrvUnlockGWorld(alpha);
    // A channel is dropped when all bytes examined are 0 or all are 255, since it then
    // distinguishes nothing. A mix of both is a real mask and stays, as does a channel whose
    // pixels could not be reached.
    if (basis && !zwischenwert && !(null && voll)) {
        PrvDisposeGWorld(&image->Alphagworld);
        PrvDisposeCTab(&image->Alphafarbtabelle);
    }
}

void Bilddatenfreigeben(Bildrec* image) {
    if (!image) return;
    PrvDisposeGWorld(&image->Bildgworld);
    PrvDisposeCTab(&image->Bildfarbtabelle);
    // Freeing the frames needs their number and kind, so both fields are reset only afterwards.
    if (image->Filmframes) Bildfilmhdlloeschen(image->Filmframes, image->Filmframeanzahl, image->Filmtyp);
    image->Filmtyp = kNeuVierleerzeichen;
    image->Filmframeanzahl = 0;
}

// Gives the largest zoom step that does not exceed the fitting factor, and at most 1.0. With
// neighbouring steps of 50 and 75 percent, 0.6 gives 0.5. A factor below the smallest step still
// gives that smallest step, so the image may then not fit entirely.
double Zoomstufeabrunden(double fitFactor) {
    Prozentarr stufen{};
    Initprozentarr(stufen);
    SInt32 i = 1;
    while (i < kZoomstufenanzahl && !(fitFactor < stufen[i] / 100.0)) ++i;
    return std::min(stufen[i - 1] / 100.0, 1.0);
}

}  // namespace pv::windows::detail

void Unbenutzenfensternamenholen(Str255& name, SInt16 stringNumber) {
    Str255 basis;
    Stringholen(stringNumber, basis);
    Str255 trenner;
    Stringholen(kUnbenanntnummerstring, trenner);
    // The first candidate is the plain name; from the second on, the separator and a number
    // starting at 2 follow.
    for (SInt32 k = 1; k < 1000000; ++k) {
        Str255 kandidat = basis;
        if (k > 1) {
            kandidat.append(trenner);
            kandidat.append(std::to_string(k));
        }
        bool belegt = false;
        for (Bildrec* p = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; p && !belegt; p = p->Naechstes) {
            // Passing no record leaves out the colour-mode suffix, which would otherwise keep a
            // used name from being recognised.
            belegt = Titel(p->Dateispec, p->Dateivorhanden, nullptr) == kandidat;
        }
        if (!belegt) {
            name = kandidat;
            return;
        }
    }
    name = basis;
}

void Defaultfenstergroesseberechnen(Bildrec* image) {
    if (!image || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    const SInt16 art = p.Opendisplaykind;
    // For other values the zoom stays as the caller set it; Neuesbild has derived it from the
    // resolution by then.
    if (art < 1 || art > 5) return;
    if (art == 1) {
        image->Zoomfaktorx = image->Zoomfaktory = 1.0;
        return;
    }
    if (art == 3) {
        image->Zoomfaktorx = image->Zoomfaktory = p.Opendisplaypercent / 100.0;
        return;
    }
    Rect schirm{};
    Bestenbildschirmsuchen(4000, 4000, image->Bildtiefe, schirm);
    const SInt32 rand = 2 * (p.Editaddborder * p.Editbordersize);
    // The lower bound of 1 keeps the zoom positive on a screen too small for borders, rulers and
    // scroll bars. The image sizes below are bounded likewise, because they are divisors.
    const SInt32 w = std::max<SInt32>(1, Rbreite(schirm) - rand - Rulerswidth(image) - kNewImageScrollbalken);
    const SInt32 h =
        std::max<SInt32>(1, Rhoehe(schirm) - rand - Fussleistewidth(image) - Rulerswidth(image) - kNewImageScrollbalken);
    const double breite = std::max<SInt32>(1, image->Bildbreite);
    const double hoehe = std::max<SInt32>(1, image->Bildhoehe);
    // The tighter axis decides. A room of 1000 by 800 and an image of 2000 by 1000 give min(0.5,
    // 0.8) = 0.5.
    const double passend = std::min(w / breite, h / hoehe);
    double zoom = passend;
    // Kind 2 only shrinks, kind 4 keeps the fitting factor even if it enlarges, and kind 5 rounds
    // it down to a step. An image of 500 by 400 in a room of 1000 by 800 gets 1.0, 2.0 and, being
    // capped, at most 1.0.
    if (art == 2) {
        zoom = (breite > w || hoehe > h) ? passend : 1.0;
    } else if (art == 5) {
        zoom = pv::windows::detail::Zoomstufeabrunden(passend);
    }
    image->Zoomfaktorx = image->Zoomfaktory = zoom;
}

// Asking the user and giving up on a title clash happen before the record is linked. After that
// only a missing window can make it fail, and that branch unlinks the record again. New steps that
// can fail belong before Einsortieren or need the same cleanup.
bool Neuesbild(Bildrec*& image, bool inList, SInt32 fileSize, bool hasFile, bool positionGiven, SInt16 left,
               SInt16 top, SInt32 mode, bool askOnTitleClash, bool matchColours) {
    Bildrec* bild = image;
    // In this case the record is left alone and still belongs to the caller. The later failures
    // free it and set `image` to nil.
    if (!bild || !G_origingParameterPtr) {
        G_uselastscale = false;
        return false;
    }
    Parameterrec& p = *G_origingParameterPtr;
    bild->Inbildliste = inList;
    const bool normal = mode == kOeffnenmodusnormal;

    if (bild->Bildbreite < 1 || bild->Bildhoehe < 1) {
        ALRTOK(kMeldungbildleer, Dateiname(bild), Str255(), mode);
        // The record was never linked, so it must not be released while marked as listed.
        bild->Inbildliste = false;
        Bildverwerfen(image);
        return false;
    }

    // Either the field or the pixel map may report 16 bits; both end as 32, so the steps below
    // need not handle that depth.
    if (bild->Bildtiefe == 16 || (bild->Bildgworld && PrvGetPixelDepth(bild->Bildgworld) == 16)) {
        Convertgworldto32bit(bild->Bildgworld, bild->Bildpalette);
        bild->Bildtiefe = 32;
    }
    if (bild->Bildtiefe == 32 && NewImageEin(p.Editusecolorsforallwindows)) {
        bild->Vordergrundfarbe = p.Editlastvcolor;
        bild->Hintergrundfarbe = p.Editlasthcolor;
    }
    // One value below 20 discards both, because the pair would no longer describe the pixel shape:
    // 10 by 300 becomes 72 by 72. It also keeps zero out of the divisions that follow.
    if (bild->Aufloesungx < 20) bild->Aufloesungx = bild->Aufloesungy = 72;
    if (bild->Aufloesungy < 20) bild->Aufloesungx = bild->Aufloesungy = 72;

    pv::windows::detail::Alphakanalpruefen(bild);
    // The fields the camera's texts fill now give way to the file's XMP below.
    ExifFilledFields exifgefuellt;
    EXIFtoANPAAuswerten(bild->Exifdaten, bild->Iptcdaten, mode, p.Savealwaysconfirmoverwrite == 0,
                        p.Savealwaysconfirmoverwrite == 2, Dateiname(bild), &exifgefuellt);

    // Only a 1-bit image raises the question, and only once. The answer is stored in the settings:
    // 1 stretches this and later images of any depth, while anything else leaves them alone
    // without asking again.
    if (p.Openscalenonsquearepixels == 0 && Nichtquadratisch(bild) && bild->Bildgworld &&
        PrvGetPixelDepth(bild->Bildgworld) == 1 && p.Scalepixelsasked == 0 && normal) {
        const SInt16 antwort = Alrtausfuehrenmitrueckgabe(kAlertnichtquadratisch, mode, Dateiname(bild), Str255());
        p.Openscalenonsquearepixels = antwort == 1 ? 1 : 0;
        p.Scalepixelsasked = 1;
    }
    if (p.Openscalenonsquearepixels == 1 && Nichtquadratisch(bild)) Nichtquadratischskalieren(bild, mode);

    // Comes before the new record is linked, so it is not closed along with the others. If the
    // user refuses to close one, the new image opens all the same.
    if (p.Showonlyonewindow == 1 && normal && inList) Alleanderenschliessen();

    Str255 unbenannt;
    // Fetched after the closing above, so that names released by it can be used again. The same
    // name serves for an empty file name and for a title clash.
    Unbenutzenfensternamenholen(unbenannt, kUnbenanntstring);
    bild->Bildausgegraut = false;
    if (bild->Dateispec.name.empty()) bild->Dateispec.name = unbenannt;

    bild->Textschriftindex = p.Editfontindex;
    bild->Textschriftindex16 = SInt16(p.Editfontindex);
    bild->Textgroesse = p.Edittextsize;
    bild->Textausrichtung = p.Editfontalign;
    bild->Textstil = p.Editfontstyle;
    bild->Textstil16 = SInt16(p.Editfontstyle);
    bild->Textglaettung = p.Editfontantialias;
    bild->Vonmittezeichnen = p.Editdarwfromcenter;
    if (bild->Textinhalt) DisposeHandle(bild->Textinhalt);
    bild->Textinhalt = nullptr;
    bild->Textboxrect = PrvLongRect{-1, -1, -1, -1};
    bild->Suchfarbe = p.Editsearchcolor;
    bild->Suchindex = p.Editsearchindex;
    bild->Ersatzfarbe = p.Editreplacecolor;
    bild->Ersatzindex = p.Editreplaceindex;

    // The title made below carries the colour mode as a suffix, so the mode has to be known first.
    // It is determined once more after the window and palette steps.
    Farbmodussetzen(bild);

    if (NewImageEin(p.Openremovetransparency)) {
        bild->Transparenzaktiv = false;
        if (bild->Filmframes && Filmworkslikegif(bild)) {
            const Size vorhanden = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
            // The count is limited to what the block really holds: 10 frames claimed in a block
            // for 8 touch only 8 entries.
            const Size anzahl = std::clamp<Size>(bild->Filmframeanzahl, 0, vorhanden);
            auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
            for (Size i = 0; i < anzahl; ++i) frames[i].Frametransparenz = false;
        }
    }

    Str255 titel = Titel(bild->Dateispec, hasFile, bild);
    bool titelersetzt = false;
    if (normal && inList) {
        // The listed titles are compared without their colour-mode suffix,
        // so the new one is too: otherwise no title could ever clash.
        const Str255 vergleich = Titel(bild->Dateispec, hasFile, nullptr);
        bool kollision = false;
        for (Bildrec* q = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; q && !kollision; q = q->Naechstes) {
            // The record may already be in the list and must not clash with itself.
            kollision = q != bild && Titel(q->Dateispec, q->Dateivorhanden, nullptr) == vergleich;
        }
        if (kollision) {
            // The user is asked only if both the setting and the caller want it; any answer but 1
            // abandons the image. Without a question it becomes untitled silently.
            if (NewImageEin(p.Openaskforuntitled) && askOnTitleClash &&
                Alrtausfuehrenmitrueckgabe(kAlerttitelkollision, mode, Dateiname(bild), unbenannt) != 1) {
                bild->Inbildliste = false;
                Bildverwerfen(image);
                return false;
            }
            bild->Dateispec.name = unbenannt;
            titel = Titel(bild->Dateispec, false, bild);
            // Under its new name the image no longer stands for the file it came from.
            // titelersetzt later keeps the Unicode title and the file's proxy icon away from the
            // window.
            hasFile = false;
            titelersetzt = true;
        }
    }
    bool ergebnis = true;

    // Must run before the new window exists, since FrontWindow would then no longer give the old
    // one.
    if (auto f = pv::services::Shell().Fensterdeaktivieren; f && normal && inList) f(FrontWindow());
    bild->Dateivorhanden = hasFile;
    bild->Bildveraendert = false;
    bild->Framegeaendert = false;
    // The sorting compares titles built from the file name and Dateivorhanden, so both must be
    // final here.
    if (inList) Einsortieren(bild);

    // Each axis is checked for itself: 5000 by 300 becomes 72 by 300. The zoom below divides by
    // both values.
    if (bild->Aufloesungx < 10 || bild->Aufloesungx > 4800) bild->Aufloesungx = 72;
    if (bild->Aufloesungy < 10 || bild->Aufloesungy > 4800) bild->Aufloesungy = 72;
    bild->Kurzname = Str31(bild->Dateispec.name);

    // A selection left by the producer is dropped, not leaked.
    if (bild->Markierungsregion) DisposeRgn(bild->Markierungsregion);
    bild->Markierungsregion = nullptr;
    bild->Markierungsphase = 1;
    bild->Markierungsmodus = 0;
    bild->Koordinatenmodus = 0;
    bild->Undoindex = 0;
    bild->Undoanzahl = 0;
    for (SInt32 i = 0; i < kUndomaxanzahl; ++i) bild->Undoebenen[i].undodatei.name.clear();
    bild->Filmaktuellesframe = 0;
    // At this zoom one inch of the image takes 72 window pixels, so 144 dpi gives 0.5. The display
    // setting may replace it, and a requested last scale replaces both.
    bild->Zoomfaktorx = 72.0 / bild->Aufloesungx;
    bild->Zoomfaktory = 72.0 / bild->Aufloesungy;
    // Must be settled before the window size is worked out, because the footer's height goes into
    // it.
    if (bild->Bildfilm) bild->Fussleistevorhanden = false;

    // Comes before the zoom and the window size, which are computed from the width and height it
    // may change.
    Orientierungkorrigieren(bild, mode);
    Defaultfenstergroesseberechnen(bild);
    if (G_uselastscale) {
        bild->Zoomfaktorx = G_lastxfak;
        bild->Zoomfaktory = G_lastyfak;
    }

    bild->Bildinfofenster = bild->Werkzeugfenster = bild->Koordinatenfenster = bild->Detailfenster = nullptr;
    bild->Layerfenster = bild->Referenzfenster = bild->Filmfenster = nullptr;
    bild->Filmpalettensteuerung1 = bild->Filmpalettensteuerung2 = nullptr;
    bild->Filmverzoegerungsfeld = nullptr;
    bild->Farbenfenster = bild->Musterauswahlfenster = nullptr;
    bild->Detailregion = nullptr;
    bild->Detailzoom = p.Detailwindowzoom / 100.0;
    // A percentage that is unset or below 25 gives 2.0, that is 200 percent.
    if (bild->Detailzoom < 0.25) bild->Detailzoom = 2.0;

    // With the reduced menus one fixed tool applies, whatever tool was used last.
    if (p.Showallmenuitems == 0) {
        bild->Werkzeugcode = 13;
    } else if (p.Editdefaulttool != 0) {
        bild->Werkzeugcode = SInt16(p.Editlasttool);
    } else {
        bild->Werkzeugcode = 3;
    }

    if (NewImageEin(p.Editrememberlastsettings)) {
        // Limited before narrowing, because 65540 would otherwise wrap to 4 and look valid. It
        // becomes 32767 here, and the range test then deals with it.
        SInt16 breite = SInt16(std::clamp<SInt32>(p.Editlastpenwidth, -32768, 32767));
        Bereichstestint(breite, 1, 50);
        bild->Stiftbreite = breite;
    } else {
        bild->Stiftbreite = 1;
    }
    bild->Musterindex = 1;
    Hvfarbedefault(bild);
    // Follows Hvfarbedefault so that the remembered colours win. Images of 8 bits or less keep the
    // defaults.
    if (NewImageEin(p.Editrememberlastsettings) && bild->Bildtiefe > 8) {
        bild->Vordergrundfarbe = p.Editlastvcolor;
        bild->Hintergrundfarbe = p.Editlasthcolor;
    }

    bild->Bilddateigroesse = fileSize;
    bild->Srcoffsetx = 0;
    bild->Srcoffsety = 0;
    bild->Pinselrund = p.Edittoolkind;

    // A position from the caller goes first, and a stored value of 0 means there is none. The
    // upper 16 bits are left and the lower 16 top, so 0x00640032 gives left 100 and top 50.
    if (NewImageEin(p.Displayfixedtoolwindows) && !positionGiven && p.Windowpictureposition != 0) {
        positionGiven = true;
        left = SInt16(UInt32(p.Windowpictureposition) >> 16);
        top = SInt16(UInt32(p.Windowpictureposition) & 0xFFFF);
    }

    // The content is the zoomed image plus rulers, footer and a border on both sides. 1000 pixels
    // at zoom 0.5 with a border of 10 need 520 besides the ruler.
    SInt32 w = Prvroundtol(bild->Bildbreite * bild->Zoomfaktorx) + Rulerswidth(bild);
    SInt32 h = Prvroundtol(bild->Bildhoehe * bild->Zoomfaktory) + Rulerswidth(bild) + Fussleistewidth(bild);
    if (p.Editaddborder == 1) {
        w += 2 * p.Editbordersize;
        h += 2 * p.Editbordersize;
    }
    Rect rect{};
    // If no screen suits the given position, the best screen is used as if none had been given.
    // Only windows placed that way cascade.
    if (!positionGiven || !Bildschirmsuchenmitkoord(w, h, bild->Bildtiefe, rect, left, top)) {
        Bestenbildschirmsuchen(w, h, bild->Bildtiefe, rect);
        if (normal) Fensterstaffeln(rect, bild->Bildtiefe);
    }

    // Modes other than the normal one go on without a window, so every later step that needs one
    // has to test `normal`.
    bild->Bildfenster = nullptr;
    if (normal && !Fenstererzeugen(bild, titel, rect, p)) {
        // No window could be made (memory is short): nothing of the record
        // may stay behind in the list.
        if (Bildrec* vorher = Neuvorgaenger(bild)) vorher->Naechstes = bild->Naechstes;
        bild->Naechstes = nullptr;
        bild->Inbildliste = false;
        Bildverwerfen(image);
        return false;
    }
    // The window is made with the byte title; a record known by a Unicode
    // name (a new image named after a source in another script, a copy
    // named so, the alpha-channel view of such an image) gets its Unicode
    // title now, as a window of a file does.
    if (const Bildrec* namensbild = bild->Zugehoerigesbild ? bild->Zugehoerigesbild : bild;
        normal && !titelersetzt && namensbild->Unicodenamevorhanden != 0 && namensbild->Unicodename.length > 0)
        Fensternamesetzen(bild->Dateispec, hasFile, false, bild->Bildfenster, bild);

    Bilddestoffsetsetzen(bild);
    Swbildpalettentest(bild);
    Bildpalettentest(bild);
    // Cleared before the controls are made, because only film kinds get these buttons.
    bild->Filmknopf1 = bild->Filmknopf2 = bild->Filmknopf3 = nullptr;

    if (normal) {
        Fenstercontrolserzeugen(bild, p);
        FInfo info{};
        // The title bar icon stands for a file on disk, so it is set only if the file can be found
        // and the title still belongs to it.
        if (!titelersetzt && FSpGetFInfo(&bild->Dateispec, &info) == noErr) {
            SetWindowProxyFSSpec(bild->Bildfenster, &bild->Dateispec);
            SetWindowModified(bild->Bildfenster, false);
        }
    }

    Farbmodussetzen(bild);
    // Done only after zoom and window size are fixed, so the image still opens at the size its own
    // resolution asked for.
    if (NewImageEin(p.Openalways72ppi)) bild->Aufloesungx = bild->Aufloesungy = 72;

    if (bild->Cmykdaten) {
        const bool still = NewImageEin(p.Openignorebadprofiles);
        const bool vorher = G_scriptaktiv;
        // With bad profiles ignored, the conversion runs as if a script were active. The old value
        // must be back before G_scriptaktiv is tested further down.
        if (still) G_scriptaktiv = true;
        Convertcmyktorgb(bild, mode, false);
        if (still) G_scriptaktiv = vorher;
    }
    if (bild->Labdaten) Labnachrgb(bild, mode);

    // An image without a profile gets the one set for uncalibrated images. This has to precede the
    // matching decision below, which requires an active profile.
    if (p.Defaultprofilemode == 2 && !bild->Farbprofilaktiv && G_folderptr) {
        bild->Farbprofilaktiv = Getaliasspecrec(G_folderptr->Uncalibratedalias, bild->Farbprofilspec) == noErr;
        if (bild->Farbprofilaktiv && bild->Farbabgleichknopf) ActivateControl(bild->Farbabgleichknopf);
    }

    // Decided once for both matching steps. They cover different modes, so an image is matched at
    // most once.
    const bool abgleich = NewImageEin(p.Displayusecolormatching) && bild->Farbprofilaktiv;
    if ((mode == kOeffnenmodusnormal || mode == kOeffnenmodusslideshow) &&
        (NewImageEin(p.Openprofilemerge) || matchColours || mode == kOeffnenmodusslideshow) && abgleich) {
        Profilabgleichen(bild);
        // The pixels are now in the display's colours; an active profile would apply the
        // correction a second time. Batch and browser images below keep theirs.
        bild->Farbprofilaktiv = false;
    }
    if (normal && NewImageEin(p.Editshowpicturetools)) Bildshowtools(bild);
    if ((mode == kOeffnenmodusbatch || mode == kOeffnenmodusbrowser) && matchColours && abgleich) {
        Profilabgleichen(bild);
    }
    // Also applies to a profile that was just merged, so no name is left for a profile that no
    // longer counts.
    if (!bild->Farbprofilaktiv) bild->Farbprofilspec.name.clear();

    if (!G_scriptaktiv) {
        if (bild->Cmykdaten) bild->Cmykkonvertiert = true;
        if (bild->Labdaten) bild->Labkonvertiert = true;
    }
    if (bild->Kommentarhdl) Verifyutf8hdl(bild->Kommentarhdl);
    if (NewImageEin(p.Opencopyexif) && bild->Exifdaten) Exiftextuebernehmen(bild);

    if (normal) {
        // The palettes open only while the program is in front.
        if (Processvorne()) Palettenoeffnen(bild, p);
        Bildcontrolszeichnen(bild, Fensteraktiv(bild->Bildfenster));
        if (inList && p.Windowarrange == 1) Panordnen(-1);
    }

    // Runs last so that XMP can replace what the camera's texts filled in earlier, as noted in
    // exifgefuellt.
    Xmpanhaengen(bild, mode, p, exifgefuellt);

    G_uselastscale = false;
    return ergebnis;
}

// Takes over the pixels and the colour table whatever the outcome, so the caller must not free
// them. `image` may come in as the open document to extend, and it leaves as the document holding
// the page or as nil.
void CNeuesBild(GWorldPtr gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                SInt32 resolutionX, SInt32 resolutionY, Bildrec*& image) {
    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu || !G_origingParameterPtr) {
        Disposebildptr(neu);
        PrvDisposeGWorld(&gworld);
        PrvDisposeCTab(&colourTable);
        image = nullptr;
        return;
    }
    Parameterrec& p = *G_origingParameterPtr;
    Initfuerneuesbild(neu);
    neu->Bildgworld = gworld;
    neu->Bildfarbtabelle = colourTable;
    neu->Bildbreite = width;
    neu->Bildhoehe = height;
    neu->Bildtiefe = depth;
    neu->Aufloesungx = resolutionX;
    neu->Aufloesungy = resolutionY;

    Str255 name;
    Stringholen(kScanstring, name);
    std::string zaehler = std::to_string(p.Twainscancounter);
    // The number has at least four digits: 7 becomes 0007 and 12345 stays. The counter moves on
    // even if the page ends up as a frame.
    if (zaehler.size() < 4) zaehler.insert(0, 4 - zaehler.size(), '0');
    name.append(' ');
    name.append(zaehler);
    neu->Dateispec.name = Str63(name);
    ++p.Twainscancounter;

    if (depth >= 1 && depth <= 8 && colourTable && *colourTable) {
        // ctSize is the number of entries less one. The depth limits it too, so a 4-bit page with
        // a table of 256 takes 16 colours.
        const SInt32 eintraege = std::min<SInt32>(1 << depth, (*colourTable)->ctSize + 1);
        for (SInt32 i = 0; i < eintraege && i < 256; ++i) neu->Bildpalette[i] = (*colourTable)->ctTable[i].rgb;
    }

    // Only a page of the same size and depth can become a frame of the open document.
    if (NewImageEin(p.Twainscanmultipageinsingle) && image && image->Bildbreite == width && image->Bildhoehe == height &&
        image->Bildtiefe == depth) {
        // Neuesbild would run these palette tests, but a page added as a frame never gets there.
        Swbildpalettentest(neu);
        Bildpalettentest(neu);
        if (Frameeinfuegen(neu, image)) {
            Bildnranspringen(image, image->Filmframeanzahl - 1, true, 0, 0);
            // The open document now owns the pixels and the table. They are taken out of the
            // temporary record before it is released, or the new frame would lose them.
            neu->Bildgworld = nullptr;
            neu->Bildfarbtabelle = nullptr;
            Bildcontrolszeichnen(image, Fensteraktiv(image->Bildfenster));
            Bildbuttonszeichnen(image);
            Fensterinhaltzeichnen(image, false);
            Fensterinhaltloeschen(neu);
            PrvFlushWindow(image->Bildfenster);
            return;
        }
        // The frame was not taken: the page opens as a document of its own.
    }
    if (Neuesbild(neu, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false)) {
        image = neu;
        // Neuesbild marks the image as unchanged, so the scan is flagged afterwards; it exists in
        // no file yet.
        Bildgeaendert(image, true, true, false, false);
        Invalfenster(image->Bildfenster);
        Redraw(image, true, image->Bildfenster);
        PrvFlushWindow(image->Bildfenster);
    } else {
        image = nullptr;
    }
}
