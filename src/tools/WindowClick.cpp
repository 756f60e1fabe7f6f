/*
 * Routes a mouse click in any window of an image to the code that handles it, and carries out the
 * clicks on the zoom field, page menu, buttons and scroll bars. Klick_ins_fenster finds the image
 * record and sends palette clicks to their palettes; the main window goes through
 * Hauptfensterklick, which separates tool bar, controls, image area and footer. In the image area,
 * key combinations come first, then the armed modes, then the current tool. The zoom menus and
 * dialogs end by writing Zoomfaktorx and Zoomfaktory and calling Neuegroesseauswerten. Shared
 * state lives in Bildrec and in the global settings record.
 */
#include "tools/WindowClick.h"
#include "formats/core/MovieOutput.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "windows/WindowTitles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "bridges/PrvControls.h"
#include "fileio/ReplaceContent.h"
#include "foundation/DialogLifecycle.h"
#include "prefs/SettingsRecords.h"
#include "foundation/ModalDialogs.h"
#include "foundation/DialogItems.h"
#include "foundation/PatternPalette.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SysBeep.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "processing/Trimming.h"
#include "records/Globals.h"
#include "windows/FilmFrameCommands.h"
#include "effects/Undo.h"
#include "foundation/NotAvailable.h"
#include "foundation/UpperCalls.h"
#include "tools/ColourTable.h"
#include "tools/DetailPalette.h"
#include "tools/CoordinatesPalette.h"
#include "tools/FilmPalette.h"
#include "tools/FloodFill.h"
#include "tools/LayerPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LinesShapes.h"
#include "tools/PencilEraser.h"
#include "tools/Slices.h"
#include "tools/SpecialFunctions.h"
#include "tools/StampSmudgeTools.h"
#include "tools/TextTool.h"
#include "tools/Navigator.h"
#include "tools/ReviewBar.h"
#include "platform/ui/Screen.h"
#include "processing/AlphaChannel.h"
#include "tools/Marquee.h"
#include "tools/PointerHand.h"
#include "tools/Polygon.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/WindowFrame.h"
#include "windows/Zoom.h"

namespace {

// Height of the strip at the window's bottom edge that Fusszeilenklick treats as the footer when
// the image has no footer bar.
constexpr SInt32 kScrollbalken = 15;
constexpr SInt16 kRechteckwerkzeug = 3;
constexpr SInt16 kZoomwerkzeug = 13;
constexpr SInt16 kTextwerkzeug = 20;
constexpr SInt16 kStempelwerkzeug = 22;
constexpr MenuID kEinheitenmenue = 147;
constexpr MenuID kSeitenmenue = 3000;
constexpr SInt16 kFeldschrift = 3;  // Geneva
constexpr SInt16 kFeldgroesse = 9;

// Serves as the anchor for the zoom buttons, whose click point lies on the button and says nothing
// about the image. For a port of 0, 0, 400, 600 (top, left, bottom, right) it gives v 200 and h
// 300.
Point Fenstermitte(const Bildrec* bild) {
    Rect r{};
    GetWindowPortBounds(bild->Bildfenster, &r);
    return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
}

// Tracks a push button; true when it was released inside.
bool Knopfgedrueckt(ControlRef control, Point where) {
    const bool gedrueckt = TrackControl(control, where, nullptr) == kControlButtonPart;
    // The value goes back to 0 wherever the mouse was released. The rulers and colour-matching
    // buttons show a setting through their value, so their switch functions must run after this
    // and write it again.
    SetControlValue(control, 0);
    return gedrueckt;
}

// One scroll bar's live tracking of arrows and page areas.
void Scrollaktion(ControlRef control, ControlPartCode part, bool vertikal) {
    if (!control) return;
    // The tracking callback receives only the control and the part, so the image has to be found
    // again through the control's window.
    WindowRef window = Prvgetcontrolowner(control);
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    // A click in the page area moves by what is visible along this axis; the minimum of 1 keeps
    // the step from becoming zero or negative.
    const SInt32 seite = std::max<SInt32>(1, pv::windows::Sichtbarebildpixelachse(bild, vertikal));
    if (vertikal)
        Schieberauswerten(window, control, part, seite, bild->Bildhoehe, bild->Srcoffsety, Hinauf, Hinunter, false,
                          true);
    else
        Schieberauswerten(window, control, part, seite, bild->Bildbreite, bild->Srcoffsetx, Links, Rechts, false,
                          true);
}

// The rulers button: the setting flips and every open image follows it.
void Linealeumschalten() {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editshowrulers = p.Editshowrulers ? 0 : 1;
    // The record G_anfbildptr points to is only the anchor of the list, so the walk starts with
    // its successor. A null anchor simply gives no passes.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (b->Linealknopf) SetControlValue(b->Linealknopf, SInt16(p.Editshowrulers != 0));
        // The scroll offsets are checked before the redraw is requested, so that the window is
        // drawn with the checked values.
        Bildoffsetsueberpruefen(b, false);
        Invalfenster(b->Bildfenster);
    }
}

// The colour-matching button: the setting flips and every open image shows it.
void Farbabgleichumschalten() {
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayusecolormatching = p.Displayusecolormatching ? 0 : 1;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (b->Farbabgleichknopf) SetControlValue(b->Farbabgleichknopf, SInt16(p.Displayusecolormatching != 0));
        Invalfenster(b->Bildfenster);
    }
}

// The unit pop-up at the ruler corner: the chosen unit becomes "display
// unit".
void Einheitenpopup(Bildrec* bild, Point where) {
    // The units menu is loaded with the menu bar's submenus; it stays in the
    // menu list (the ruler names its unit from it).
    MenuRef menu = GetMenuHandle(kEinheitenmenue);
    // Remembers whether the menu had to be loaded here. Only then is it inserted below and taken
    // out again; a menu that was already there must stay in the list.
    const bool geladen = menu == nullptr;
    if (geladen) menu = GetMenu(kEinheitenmenue);
    if (!menu) {
        SysBeep(1);
        return;
    }
    Parameterrec& p = *G_origingParameterPtr;
    if (geladen) InsertMenu(menu, kInsertHierarchicalMenu);
    const SInt16 alt = SInt16(p.Displayunit);
    CharParameter altmarke = 0;
    // The stored unit may lie outside the menu's items; without this test a mark would be read and
    // set on an item that does not exist.
    if (alt >= 1 && alt <= CountMenuItems(menu)) {
        GetItemMark(menu, alt, &altmarke);
        SetItemMark(menu, alt, '*');
    }
    // PopUpMenuSelect expects screen coordinates, while the click arrives in window coordinates.
    Point global = where;
    LocalToGlobal(&global);
    const long wahl = PopUpMenuSelect(menu, global.v, global.h, alt >= 1 ? alt : 1);
    // The item's former mark is put back before the menu is possibly removed, because the menu
    // itself outlives this call.
    if (alt >= 1 && alt <= CountMenuItems(menu)) SetItemMark(menu, alt, altmarke);
    if (geladen) DeleteMenu(kEinheitenmenue);
    const SInt16 item = SInt16(wahl & 0xFFFF);
    // The high word of the result is the menu ID and the low word the item. A high word of 0 means
    // nothing was chosen; choosing the current unit again also ends here without a redraw.
    if ((wahl >> 16) == 0 || item == 0 || item == alt) return;
    p.Displayunit = item;
    Redrawbildinfo(bild, true);
    if (bild->Koordinatenfenster) Invalfenster(bild->Koordinatenfenster);
    Invalfenster(bild->Bildfenster);
}

// The current tool takes the click (codes outside 0 to 27 do nothing).
// Point recording: the click's image point is appended to the recorded
// points (pairs of 32-bit x and y) instead of running the tool.
void Punktaufzeichnen(Bildrec* bild, Point where) {
    // The points lie in one growing handle, 8 bytes each, in the order of the clicks. The count is
    // derived from the handle's size rather than counted separately, so the two agree after each
    // successful call.
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);
    const SInt32 paare[2] = {x, y};
    const Size groesse = Size(sizeof paare);
    if (!bild->Punktaufzeichnung) {
        bild->Punktaufzeichnung = NewHandle(groesse);
        if (!bild->Punktaufzeichnung) return;
        bild->Punktaufzeichnunganzahl = 0;
    } else {
        const Size alt = GetHandleSize(bild->Punktaufzeichnung);
        SetHandleSize(bild->Punktaufzeichnung, alt + groesse);
        // If the handle could not grow, the new point is dropped; the earlier points and their
        // count remain as they were.
        if (MemError() != noErr || GetHandleSize(bild->Punktaufzeichnung) != alt + groesse) return;
    }
    // In both branches the last 8 bytes are now the free slot. With three points recorded the
    // handle grows from 24 to 32 bytes, ende is 24 and the count becomes 4.
    const Size ende = GetHandleSize(bild->Punktaufzeichnung) - groesse;
    // The handle is dereferenced only here, after the resizing, because SetHandleSize may move the
    // block.
    std::memcpy(*bild->Punktaufzeichnung + ende, paare, sizeof paare);
    bild->Punktaufzeichnunganzahl = SInt32(GetHandleSize(bild->Punktaufzeichnung) / groesse);
}

void Werkzeugklick(Bildrec* bild, Point where, const EventRecord& event) {
    const bool shift = Shift_taste, command = Apfel_taste, option = Alt_taste, control = Ctrl_taste;
    const SInt16 code = bild->Werkzeugcode;
    // Neighbouring codes share a function and are told apart by an argument: 14 and 15 both pass
    // element 0, 16 and 17 element 1, 18 and 19 element 2, the even code with true. Code 12 uses
    // the same function with element 3.
    switch (code) {
        case 0: Werkzeugpointer(bild); break;
        case 1: Werkzeugpanning(bild); break;
        case 2: case 3: case 4: case 5: case 7:
            Werkzeugmarkieren(bild, where, code, event, shift, command, option, control);
            break;
        case 6: Werkzeugpolygonauswahl(bild, where, event); break;
        case 8: Werkzeugmalenoderradieren(bild, where, 5, shift); break;
        case 9: Werkzeugmalenoderradieren(bild, where, 4, shift); break;
        case 10: Werkzeugabtasten(bild, command, shift); break;
        case 11: Werkzeugfuellen(bild, where); break;
        case 12: Werkzeugelement(bild, where, 3, false); break;
        case kZoomwerkzeug: Zoomreinraus(bild, where, option); break;
        case 14: case 15: Werkzeugelement(bild, where, 0, code == 14); break;
        case 16: case 17: Werkzeugelement(bild, where, 1, code == 16); break;
        case 18: case 19: Werkzeugelement(bild, where, 2, code == 18); break;
        case kTextwerkzeug: Werkzeugtext(bild, where, option); break;
        case 21: Werkzeugtransparent(bild); break;
        case kStempelwerkzeug: Werkzeugstempel(bild, where, option); break;
        case 23: Werkzeugmessen(bild, where); break;
        case 24: Werkzeugsmudge(bild, where); break;
        case 25: Werkzeugsliceaendern(bild, where, event, shift, command, option); break;
        case 26: Werkzeugredeye(bild, where); break;
        case 27: Werkzeugweissabgleich(bild, where); break;
        default: break;
    }
}

// The order of the tests decides what a click means. Each modifier test names the keys that must
// not be down as well, so a combination matches only its own branch, and every branch that matches
// returns before the tool is reached.
void Bildflaechenklick(Bildrec* bild, Point where, const EventRecord& event, SInt32 breite, SInt32 hoehe) {
    const bool shift = Shift_taste, command = Apfel_taste, option = Alt_taste, control = Ctrl_taste;
    const bool text = bild->Werkzeugcode == kTextwerkzeug;
    // The unit button comes before everything else, so modifier keys have no influence on it.
    if (PtInRect(where, &bild->Einheitenknopfrect)) {
        Einheitenpopup(bild, where);
        return;
    }
    // Stands before the bounds test, so the zoom menu also opens for points that would otherwise
    // only beep.
    if (control && option && !command && !shift) {
        Bildtexteditentfernen(bild);
        Zoompopupmenue(bild, where);
        return;
    }
    // The image area starts below the tool bar. With a tool bar of 30, breite 600 and hoehe 400
    // the rectangle is 30, 0, 430, 600 (top, left, bottom, right). PtInRect excludes the right and
    // bottom edges, so a click at h 600 beeps although the caller's test lets it through.
    const Rect inhalt{SInt16(bild->Werkzeugleistenhoehe), 0, SInt16(bild->Werkzeugleistenhoehe + hoehe),
                      SInt16(breite)};
    if (!PtInRect(where, &inhalt)) {
        SysBeep(1);
        return;
    }
    // With the text tool the space bar belongs to the typed text, so the space shortcuts below are
    // all tied to !text.
    const bool leertaste = Spacekeydown();
    // Space with command zooms in, space with option zooms out. Both must be tested before the
    // panning branch, which takes every other combination with the space bar.
    if (leertaste && !text && command && !control && !shift && !option) {
        Zoomreinraus(bild, where, false);
        return;
    }
    if (leertaste && !text && option && !control && !command && !shift) {
        Zoomreinraus(bild, where, true);
        return;
    }
    if ((shift && option && !control && !command) || (leertaste && !text)) {
        Bildtexteditentfernen(bild);
        Werkzeugpanning(bild);
        return;
    }
    // Option alone picks up a colour whatever tool is chosen. The zoom and stamp tools are left
    // out because they evaluate the option key themselves.
    if (option && !control && !command && !shift && bild->Werkzeugcode != kZoomwerkzeug &&
        bild->Werkzeugcode != kStempelwerkzeug) {
        Bildtexteditentfernen(bild);
        Werkzeugabtasten(bild, false, false);
        return;
    }
    // The screen buffers are released and the window is drawn and flushed without them before a
    // tool starts. Screenneuberechnen is off for this drawing and is set again for the one at the
    // end.
    if (bild->Screengworld || bild->Screenoriginalgworld) {
        Freescreengworlds(bild, false);
        bild->Screenneuberechnen = false;
        Fensterinhaltzeichnen(bild, false);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
    }
    // Tools 3 and 7 run the same marking function; this global setting tells them apart. It is set
    // before the modes are checked, so it changes even when the click is then used for the origin
    // or a recorded point.
    if (bild->Werkzeugcode == 3) G_origingParameterPtr->Losslessjpegcropping = 0;
    if (bild->Werkzeugcode == 7) G_origingParameterPtr->Losslessjpegcropping = 1;
    Bildtexteditentfernen(bild);
    // Exactly one of these takes the click, in this order of precedence. While the origin is being
    // chosen, for example, neither point recording nor an armed special function nor the tool sees
    // it.
    if (bild->Koordinatenursprungwahl) {
        Koordinatenursprungsetzen(bild, where);
    } else if (bild->Punkteaufzeichnen) {
        Punktaufzeichnen(bild, where);
    } else if (bild->Sonderfunktionaktiv) {
        Sonderfunktionausfuehren(bild, where);
    } else {
        Werkzeugklick(bild, where, event);
    }
    // The window is tested here because a tool has run since the last drawing; without a window
    // there is no port to flush.
    if (bild->Werkzeugleistenhoehe > 0 && bild->Bildfenster) {
        bild->Screenneuberechnen = true;
        Fensterinhaltzeichnen(bild, false);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
    }
}

void Fusszeilenklick(Bildrec* bild, Point where) {
    // With a footer bar the fields are found through their stored rectangles. Without one they
    // have fixed places in the bottom strip, which the second half works out.
    if (bild->Fussleistevorhanden) {
        if (PtInRect(where, &bild->Seitenfeldrect)) {
            if (bild->Seitenanzahl >= 1) Seitenpopupmenue(bild, where);
        } else if (PtInRect(where, &bild->Zoomfeldrect)) {
            // The right 16 pixels of the field open the menu, the rest edits the number. With a
            // right edge of 100, h up to 84 edits and 85 onwards opens the menu. Zoomfeldklick
            // shortens its text field by the same 16.
            if (where.h <= bild->Zoomfeldrect.right - 16) {
                Zoomfeldklick(bild, where);
            } else {
                Bildtexteditentfernen(bild);
                Zoompopupmenue(bild, where);
            }
        }
        return;
    }
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    // With a port bottom of 500, clicks above v 485 are ignored.
    if (where.v < port.bottom - kScrollbalken) return;
    // A film type of four spaces or 0 means no film and puts the zoom field at the left edge;
    // otherwise it starts at 112. Zoomfeldklick shifts its field by the same 112, so both places
    // must change together.
    const SInt32 x0 = bild->Filmtyp == FourCC("    ") || bild->Filmtyp == 0 ? 0 : 112;
    // The field is 48 wide. Without a film h 0 to 32 edits and 33 to 47 opens the menu; with a
    // film the ranges are 112 to 144 and 145 to 159. What remains up to 127 belongs to the page
    // menu: 48 to 127 or 0 to 111.
    if (where.h >= x0 && where.h < x0 + 48) {
        if (where.h <= x0 + 32) {
            Zoomfeldklick(bild, where);
        } else {
            Bildtexteditentfernen(bild);
            Zoompopupmenue(bild, where);
        }
    } else if (where.h <= 127 && bild->Seitenanzahl >= 1) {
        Seitenpopupmenue(bild, where);
    }
}

void Hauptfensterklick(Bildrec* bild, Point where, const EventRecord& event) {
    if (bild->Bildfilm == kVerstecktesbildfilm) return;
    // The tool bar is handled before controls are searched, so coordinates further down always lie
    // at or below its lower edge.
    if (where.v < bild->Werkzeugleistenhoehe) {
        Werkzeugleisteklick(bild, where, event);
        return;
    }
    WindowRef window = bild->Bildfenster;
    ControlRef control = nullptr;
    ControlPartCode part = 0;
    SInt32 breite = 0, hoehe = 0;
    // Besides the control and its part, this supplies breite and hoehe, the extent of the image
    // area that separates image clicks from footer clicks below.
    Controlsuchen(window, where, &control, &part, &breite, &hoehe, bild->Horizontalschieber, bild->Vertikalschieber,
                  Windowscrollaction, bild);
    if (!control) {
        if (where.h <= breite && where.v <= bild->Werkzeugleistenhoehe + hoehe) {
            Bildflaechenklick(bild, where, event, breite, hoehe);
        } else {
            Fusszeilenklick(bild, where);
        }
        return;
    }
    if (control == bild->Zoomreinknopf || control == bild->Zoomrausknopf) {
        Bildtexteditentfernen(bild);
        // The last argument selects the direction: true, for the Zoomrausknopf, zooms out.
        if (Knopfgedrueckt(control, where)) Zoomreinraus(bild, Fenstermitte(bild), control == bild->Zoomrausknopf);
    } else if (control == bild->Infoknopf) {
        if (Knopfgedrueckt(control, where)) Bildinfotoggeln(bild);
    } else if (control == bild->Farbabgleichknopf) {
        // An inactive button is not tracked at all, because the test for activity comes first in
        // the condition.
        if (IsControlActive(control) && Knopfgedrueckt(control, where)) Farbabgleichumschalten();
    } else if (control == bild->Linealknopf) {
        if (IsControlActive(control) && Knopfgedrueckt(control, where)) Linealeumschalten();
    } else if (control == bild->Filmknopf1) {
        // Play.
        Bildtexteditentfernen(bild);
        // The question about unsaved PICS changes comes only after a valid release, and a failed
        // save keeps the film from starting.
        if (Knopfgedrueckt(control, where) && Picsaenderungensichern(bild)) {
            Bildnranspringen(bild, bild->Filmaktuellesframe, true, 4, 0);
            pv::services::Abspielen(bild, false);
        }
        Invaldetailuebersichtfenster(bild);
    } else if (control == bild->Filmknopf2 || control == bild->Filmknopf3) {
        // A frame back or forward, repeated while the button is held.
        Bildtexteditentfernen(bild);
        const SInt32 richtung = control == bild->Filmknopf3 ? 1 : -1;
        // This button is not tracked by TrackControl, since the frames must change while it is
        // held. The loop therefore sets the pressed look itself, and the value goes back to 0
        // afterwards even if saving failed.
        SetControlValue(control, 1);
        if (Picsaenderungensichern(bild)) {
            Point maus = where;
            // The condition stands at the end, so even a very short click moves one frame. The
            // loop ends when the button is released or the mouse leaves the control.
            do {
                const UInt32 beginn = TickCount();
                Bildnranspringen(bild, bild->Filmaktuellesframe + richtung, true, 4, 0);
                // The event loop does not run while the button is held, so each frame has to be
                // flushed to the screen here.
                QDFlushPortBuffer(GetWindowPort(window), nullptr);
                // Holds each frame for up to 30 ticks, about half a second, counted from before
                // the jump, so slow drawing shortens the wait. Releasing the button ends it early,
                // and the command key skips it.
                if (!Apfel_taste)
                    while (TickCount() - beginn < 30 && StillDown()) {
                    }
                // GetMouse answers in the coordinates of the current port, which the frame change
                // may have switched; TestControl needs them in this window's.
                SetPortWindowPort(window);
                GetMouse(&maus);
            } while (TestControl(control, maus) != 0 && StillDown());
        }
        SetControlValue(control, 0);
        Invaldetailuebersichtfenster(bild);
    } else if (control == bild->Vertikalschieber || control == bild->Horizontalschieber) {
        Bildtexteditentfernen(bild);
        // Each press starts with a fresh time and an accelerator of 1, so no speed carries over
        // from the previous scrolling.
        Gvscrolltrackstartticks = TickCount();
        Gvscrollaccelerator = 1;
        // Only arrows and page areas are tracked with the live action here; a press on the thumb
        // is left out.
        if (part != kControlIndicatorPart)
            TrackControl(control, where,
                         control == bild->Vertikalschieber ? Vertikalscrollaktion : Horizontalscrollaktion);
    }
}

}  // namespace

// True means the caller may leave the current frame: nothing was changed, the user chose to go on
// without saving, or saving worked. Only a failed save gives false.
bool Picsaenderungensichern(Bildrec* bild) {
    if (!bild || bild->Filmtyp != FourCC("PICS") || !(bild->Bildveraendert || bild->Framegeaendert)) return true;
    constexpr SInt16 kPicsfrage = 514, kPicstext = 326;
    // Button 2 continues without saving and leaves the change flags as they are; every other
    // answer saves.
    if (Alrtausfuehrenmitrueckgabe(kPicsfrage, 0, Str255(), Str255()) == 2) return true;
    Str255 titel;
    Stringholen(kPicstext, titel);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, titel, Str255(bild->Dateispec.name), 2);
    // The frame is written under the number 128 plus its index, so frame 5 goes to 133.
    const bool gesichert = Picssichern(bild, bild->Dateispec, true, 128 + bild->Filmaktuellesframe, 0, 0);
    Infodialogloeschen(fortschritt);
    // The change flags are cleared only after a successful save, so changes that were not written
    // still count as unsaved.
    if (gesichert) {
        bild->Framegeaendert = false;
        Bildgeaendert(bild, false, false, false, false);
    }
    return gesichert;
}

// The callback type has no room for an axis, so each scroll bar gets its own entry point with the
// axis fixed.
void Vertikalscrollaktion(ControlRef control, ControlPartCode part) { Scrollaktion(control, part, true); }
void Horizontalscrollaktion(ControlRef control, ControlPartCode part) { Scrollaktion(control, part, false); }

void Klick_ins_fenster(Point where, WindowRef window, const EventRecord& event) {
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    SetPortWindowPort(window);
    // The lookup also finds the image for its palette windows. A palette comes to the front if
    // needed, open text entry in the image is ended, and the click never reaches the image itself.
    if (window != bild->Bildfenster) {
        if (FrontWindow() != window) SelectWindow(window);
        Bildtexteditentfernen(bild);
        // The tool box and the palettes take their clicks.
        if (window == bild->Werkzeugfenster) Klickinwerkzeugkiste(bild, where);
        else if (window == bild->Referenzfenster) Klickinreferenzfenster(bild, where, Shift_taste, event);
        else if (window == bild->Detailfenster) Klickindetailfenster(bild, where, Shift_taste, event);
        else if (window == bild->Farbenfenster) Klickinfarbfenster(where, bild);
        else if (window == bild->Koordinatenfenster) Klickinkoordinatenfenster(bild);
        else if (window == bild->Bildinfofenster) Klickininfofenster(bild, where, Shift_taste, event);
        else if (window == bild->Musterauswahlfenster && Klickinmusterfenster(bild, where)) Werkzeugkistemustermalen(bild);
        else if (window == bild->Layerfenster) Klickinlayerfenster(bild, where);
        else if (window == bild->Filmfenster) Klickinfilmfenster(bild, where, Shift_taste, event);
        return;
    }
    Hauptfensterklick(bild, where, event);
}

void Zoomfeldklick(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster) return;
    SetPortWindowPort(bild->Bildfenster);
    // If the field is already being edited, the click only places the insertion point; a second
    // text record must not be created over the first.
    if (bild->Zoomeingabe) {
        TEClick(where, false, bild->Zoomeingabe);
        return;
    }
    Rect r{};
    if (bild->Fussleistevorhanden) {
        r = bild->Zoomfeldrect;
        // One pixel is left free on each side of the field, and the right 16 stay with the pop-up
        // part.
        InsetRect(&r, 1, 1);
        r.right = SInt16(r.right - 16);
    } else {
        Rect port{};
        GetWindowPortBounds(bild->Bildfenster, &port);
        // The field of the fixed layout: with a port bottom of 500 it spans v 487 to 500 and h 0
        // to 45, or 112 to 157 with a film.
        r = Rect{SInt16(port.bottom - 13), 0, port.bottom, 45};
        if (bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0) OffsetRect(&r, 112, 0);
    }
    // TENew takes font and size from the current port, so both must be set before it is called.
    TextFont(kFeldschrift);
    TextSize(kFeldgroesse);
    TEHandle te = TENew(&r, &r);
    if (!te) return;
    // The factor is shown as a rounded whole percentage: 0.333 becomes 33%.
    const std::string text = std::to_string(std::lround(bild->Zoomfaktorx * 100)) + "%";
    TESetText(text.data(), long(text.size()), te);
    TEAutoView(true, te);
    TEActivate(te);
    // Everything is selected, so the first key typed replaces the old value.
    TESetSelect(0, long(text.size()), te);
    BackColor(whiteColor);
    ForeColor(blackColor);
    EraseRect(&r);
    TEUpdate(&r, te);
    TextFont(0);
    TextSize(12);
    // From here on the record belongs to the image, and further clicks go to the TEClick branch
    // above.
    bild->Zoomeingabe = te;
    QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
}

void Zoompopupmenue(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster) return;
    MenuRef menu = GetMenu(kZoompopupmenue);
    if (!menu) {
        SysBeep(1);
        return;
    }
    // PopUpMenuSelect works only with a menu that is in the menu list, so it is inserted for the
    // call and removed straight after.
    InsertMenu(menu, kInsertHierarchicalMenu);
    SInt16 item = 0;
    // Sets the menu to the image's present state and supplies the item to open at; the first item
    // is used when there is none.
    Menueaktualisieren(bild, menu, item);
    SetPortWindowPort(bild->Bildfenster);
    Point global = where;
    LocalToGlobal(&global);
    // The width read on the following line is reliable only once the menu's size has been
    // calculated.
    CalcMenuSize(menu);
    // Centres the menu on the mouse: a click at global h 300 with a menu 120 wide puts its left
    // edge at 240.
    const long wahl = PopUpMenuSelect(menu, SInt16(global.v - 8), SInt16(global.h - GetMenuWidth(menu) / 2),
                                      item > 0 ? item : 1);
    DeleteMenu(kZoompopupmenue);
    const SInt16 gewaehlt = SInt16(wahl & 0xFFFF);
    if ((wahl >> 16) == 0 || gewaehlt == 0) return;
    Rect r{};
    GetWindowPortBounds(bild->Bildfenster, &r);
    // The three functions are handed over for the menu to call as the choice requires, with the
    // window's centre as the point to zoom around.
    Menueauswerten(bild, gewaehlt, Neuegroesseauswerten, Proportionalgroesseaendern, Unproportionalgroesseaendern,
                   (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

void Seitenpopupmenue(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster || bild->Seitenanzahl < 1) return;
    MenuRef menu = NewMenu(kSeitenmenue, Str255());
    if (!menu) return;
    // The menu is built anew for each click and holds at most 999 pages; later pages cannot be
    // reached through it.
    for (SInt32 i = 1; i <= bild->Seitenanzahl && i < 1000; ++i) {
        Str255 text;
        text.assign(std::to_string(i));
        AppendMenuItemText(menu, text);
    }
    // Page indices count from 0, menu items from 1. Index 4 checks item 5, and choosing item 7
    // passes index 6 on. Beyond the last item nothing is checked.
    const SInt32 aktuell = bild->Seitenindex + 1;
    if (aktuell >= 1 && aktuell <= CountMenuItems(menu)) CheckMenuItem(menu, SInt16(aktuell), true);
    InsertMenu(menu, kInsertHierarchicalMenu);
    SetPortWindowPort(bild->Bildfenster);
    Point global = where;
    LocalToGlobal(&global);
    CalcMenuSize(menu);
    const long wahl =
        PopUpMenuSelect(menu, SInt16(global.v - 8), SInt16(global.h - GetMenuWidth(menu) / 2), SInt16(aktuell));
    DeleteMenu(kSeitenmenue);
    // The menu was created by NewMenu, so after leaving the menu list it must also be disposed of
    // here.
    DisposeMenu(menu);
    const SInt16 seite = SInt16(wahl & 0xFFFF);
    if ((wahl >> 16) == 0 || seite == 0 || seite == aktuell) return;
    Seitenwechselausfuehren(bild, FourCC("ask "), seite - 1);
}

namespace {

constexpr SInt16 kProportionaldialog = 135, kGroessendialog = 133;
constexpr SInt16 kProportionalposition = 2, kGroessenposition = 1;
constexpr SInt16 kOk = 1, kAbbrechen = 2, kWertfeld = 4;

// Runs a zoom dialog with `text` in its field until OK with a value that
// `annehmen` accepts (a beep otherwise) or Cancel; true on OK.
template <typename Fn>
bool Zoomdialog(SInt16 id, SInt16 slot, const std::string& text, Fn annehmen) {
    // A reference into the shared table, so opening and closing the dialog work with the same
    // position slot.
    SInt32& position = G_dialogposptr->pos[slot];
    DialogRef dialog = ModalZeichnen(id, position);
    if (!dialog) return false;
    Str255 s;
    s.assign(text);
    ItemTextSetzen(dialog, kWertfeld, s);
    Itemtextselektieren(dialog, kWertfeld);
    bool ok = false;
    for (SInt16 item = 0;;) {
        Modalwartenauftastenormal(dialog, item);
        if (item == kAbbrechen) break;
        // Clicks and keys that concern other items just continue the loop; the text is read only
        // on OK.
        if (item != kOk) continue;
        Itemtextholen(dialog, kWertfeld, s);
        // Byte 0 of the Pascal string is its length and the text starts at byte 1. The callback
        // both checks the value and stores it in the caller's variables, which count only when
        // this function returns true.
        if (annehmen(std::string(reinterpret_cast<const char*>(&s[1]), s[0]))) {
            ok = true;
            break;
        }
        SysBeep(5);
        // Without a person to type another value (headless, nothing queued)
        // the dialog would answer the same again: it is cancelled instead.
        EventRecord naechstes{};
        if (!pv::ui::DialogsWaitForInput() && !EventAvail(keyDownMask | mDownMask, &naechstes)) break;
    }
    // Cancel, an accepted value and the headless exit all leave the loop by break, so the dialog
    // is closed in every case.
    ModalLoeschen(dialog, position);
    return ok;
}

// The whole number the text holds (digits only, at most 9 of them, spaces
// around them allowed); -1 otherwise.
SInt32 Zahl(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return -1;
    const std::string ziffern = text.substr(a, text.find_last_not_of(" \t") - a + 1);
    // " 250 " gives 250, while "-5", "12a" and "150%" give -1. Nine digits are at most 999999999,
    // which fits SInt32 and keeps std::stol from throwing.
    if (ziffern.empty() || ziffern.size() > 9 || ziffern.find_first_not_of("0123456789") != std::string::npos) return -1;
    return SInt32(std::stol(ziffern));
}

}  // namespace

void Proportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y) {
    if (!bild) return;
    SInt32 prozent = 0;
    const bool ok = Zoomdialog(kProportionaldialog, kProportionalposition,
                               std::to_string(std::lround(bild->Zoomfaktorx * 100)), [&](const std::string& t) {
                                   prozent = Zahl(t);
                                   // The -1 that Zahl returns for unreadable text fails this range
                                   // too, so it leads to the same beep.
                                   return prozent >= 5 && prozent <= 5000;
                               });
    if (!ok) return;
    // Both axes get the same factor, which also removes an earlier distortion: 250 sets both to
    // 2.5.
    bild->Zoomfaktorx = bild->Zoomfaktory = prozent / 100.0;
    Neuegroesseauswerten(bild, x, y);
}

void Unproportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y) {
    // Width and height are divisors further down, so an image without extent is turned away before
    // the dialog opens.
    if (!bild || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    SInt32 breite = 0, hoehe = 0;
    // Offers the size as currently shown: 1600 by 1200 pixels at a factor of 0.5 give "800*600".
    const std::string text = std::to_string(std::lround(bild->Bildbreite * bild->Zoomfaktorx)) + "*" +
                             std::to_string(std::lround(bild->Bildhoehe * bild->Zoomfaktory));
    const bool ok = Zoomdialog(kGroessendialog, kGroessenposition, text, [&](const std::string& t) {
        // The text may be divided by a small x or by an asterisk; the x is looked for first.
        // Without either the input is refused.
        std::size_t teiler = t.find('x');
        if (teiler == std::string::npos) teiler = t.find('*');
        if (teiler == std::string::npos) return false;
        breite = Zahl(t.substr(0, teiler));
        hoehe = Zahl(t.substr(teiler + 1));
        return breite >= 50 && breite <= 10000 && hoehe >= 50 && hoehe <= 10000;
    });
    if (!ok) return;
    // The entered size is the size on screen, so the factors follow from the image's own size:
    // "800x300" for 1600 by 1200 pixels gives 0.5 and 0.25.
    bild->Zoomfaktorx = double(breite) / bild->Bildbreite;
    bild->Zoomfaktory = double(hoehe) / bild->Bildhoehe;
    Neuegroesseauswerten(bild, x, y);
}

// Selects the whole image or, with trim, the smaller rectangle that Minimum finds in the old
// rectangular selection or, without one, in the whole image. geaendert reports whether trimming
// changed the searched area.
void Maxmarkierung(Bildrec* bild, bool trim, SInt32 toleranz, SInt32 links, SInt32 rechts, SInt32 oben,
                   SInt32 unten, bool& geaendert, bool nurwenngeaendert) {
    geaendert = false;
    if (!bild) return;
    // The result is a rectangular selection, so the tool switches to match. The old icon must be
    // redrawn before Werkzeugcode is overwritten, since its code is needed for that.
    if (bild->Werkzeugcode != kRechteckwerkzeug) {
        if (bild->Werkzeugfenster) {
            Werkzeugkisteiconmalen(bild->Werkzeugfenster, bild->Werkzeugcode, false);
            Werkzeugkisteiconmalen(bild->Werkzeugfenster, kRechteckwerkzeug, true);
        }
        bild->Polygonpunktanzahl = 0;
        bild->Werkzeugcode = kRechteckwerkzeug;
    }
    if (bild->Bildfenster) SetPortWindowPort(bild->Bildfenster);
    PrvLongRect basis;
    PrvSetLongRect(&basis, 0, 0, 0, 0);
    // The old rectangle has to be copied before Markierungloeschen. A selection of another shape
    // leaves basis empty, and the search then covers the whole image.
    if (bild->Markierungsregion && bild->Markierungrechteckig) basis = bild->Markierungsrect;
    Markierungloeschen(bild, true, true);
    PrvLongRect neu;
    PrvSetLongRect(&neu, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    if (trim) {
        PrvLongRect flaeche = PrvIsNullLongRect(&basis) ? neu : basis;
        Rect inhalt{SInt16(flaeche.top), SInt16(flaeche.left), SInt16(flaeche.bottom), SInt16(flaeche.right)};
        Minimumseiten seiten;
        // The four numbers act only as switches for the sides: every nonzero value becomes 1.
        seiten.links = UInt8(links != 0);
        seiten.rechts = UInt8(rechts != 0);
        seiten.oben = UInt8(oben != 0);
        seiten.unten = UInt8(unten != 0);
        bool gefunden = false;
        const OSErr fehler = Minimum(bild, inhalt, false, toleranz, seiten, gefunden);
        // After an error or without a find no new selection is made; the old one is already
        // deleted and geaendert stays false.
        if (fehler != noErr || !gefunden) return;
        PrvSetLongRect(&neu, inhalt.left, inhalt.top, inhalt.right, inhalt.bottom);
        // Compared with the searched area, not with the image: if 10, 20, 790, 580 is found within
        // 0, 0, 800, 600 this is true, and if the area comes back unchanged it is false.
        geaendert = !PrvEqualLongRect(&neu, &flaeche);
    }
    // Without trim geaendert is always false, so a call with nurwenngeaendert then ends here and
    // sets no selection.
    if (nurwenngeaendert && !geaendert) return;
    if (G_origingParameterPtr && G_origingParameterPtr->Editremoveselection) Bildretten(bild, 14, 2, true);
    if (bild->Alphagworld && bild->Bildgworld) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    Quadratischemarkierung(bild, neu.left, neu.top, neu.right, neu.bottom, false);
}
