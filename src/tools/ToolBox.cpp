/*
 * Draws an image's tool box, answers the clicks in it and carries out the changes of tool, pen
 * width, transfer mode, selection format, pattern and colours. A click is sorted by its local
 * position: the tool cells come first, then the strips, swatches and small icons below them. A
 * change goes into the image record or the global settings, often into both, and the routine for
 * that part of the palette repaints it. Most drawing routines set and restore the port themselves,
 * so they can be called alone or from the full repaint. The settings record must exist before any
 * of this runs.
 */
#include "tools/ToolBox.h"

#include <algorithm>
#include <string>

#include "bridges/PrvControls.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/PalettePlacement.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "tools/ColourTable.h"
#include "foundation/PatternPalette.h"
#include "foundation/UpperCalls.h"
#include "tools/CoordinatesPalette.h"
#include "tools/SpecialFunctions.h"
#include "tools/TextTool.h"
#include "tools/ToolOptionDialogs.h"
#include "tools/WindowClick.h"
#include "windows/TextRendering.h"
#include "tools/ToolColours.h"
#include "tools/WindowDrawingHelpers.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "processing/ColourMode.h"
#include "bridges/PrvAppIcons.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "windows/ImageDrawing.h"
#include "windows/Screens.h"
#include "windows/WindowFrame.h"
#include "windows/Zoom.h"

// Ending the selection and the zoom procedures of the zoom pop-up belong to
// the selection and click handling of the image window.
void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen);
void Proportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);
void Unproportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);

using namespace pv::tools;

namespace {

constexpr SInt16 kTitel = 1136;              // program string: the palette's title
constexpr SInt16 kTransfertexte = 129;       // string list: transfer modes
constexpr SInt16 kFormattexte = 144;         // string list: selection formats
constexpr MenuID kAuswahlformatmenue = 130;
constexpr MenuID kTransfermenue = 500;
constexpr MenuID kBreitenmenue = 501;
constexpr SInt16 kBenutzerformattext = 1001;  // program string "User defined"
constexpr SInt16 kMarkericon = 200;
constexpr SInt16 kTauschicon = 220;
constexpr SInt16 kStandardfarbenicon = 580;
constexpr SInt16 kMessmodusicon = 32;
constexpr SInt16 kFarbiconversatz = 41;
constexpr SInt16 kRoteaugencursor = 176;
constexpr SInt16 kHilfetexte = 9996;      // string list: the tools' and fields' help tags
constexpr SInt16 kKuerzel = 8300;         // string list: item 1 has each tool's letter
constexpr SInt16 kOptionenhinweis = 1223;  // program string: "double-click for options"

// The areas of the palette (left, top, right, bottom as QuickDraw keeps
// them: top, left, bottom, right).
constexpr Rect kBreitenstreifen{462, 0, 478, 49};
// Pattern and colours use three nested rectangles, each one pixel inside the last: a black frame,
// a white frame and the filled area.
constexpr Rect kMusteraussen{478, 2, 498, 65};
constexpr Rect kMusterinnen{479, 3, 497, 64};
constexpr Rect kMusterflaeche{480, 4, 496, 63};
constexpr Rect kVorneaussen{500, 2, 520, 57};
constexpr Rect kVorneinnen{501, 3, 519, 56};
constexpr Rect kVorneflaeche{502, 4, 518, 55};
constexpr Rect kHintenaussen{510, 10, 530, 64};
constexpr Rect kHinteninnen{511, 11, 529, 63};
constexpr Rect kHintenflaeche{512, 12, 528, 62};
constexpr Rect kTauschfeld{521, 2, 530, 9};
constexpr Rect kStandardfeld{499, 60, 507, 66};
constexpr Rect kTransferstreifen{532, 0, 545, 49};
constexpr Rect kFormatstreifen{546, 0, 559, 49};
// The hit areas of the swatches (the background swatch lies under the
// foreground swatch).
constexpr Rect kVordergrundklick{500, 2, 520, 57};
// Shares v 510 to 519 and h 10 to 56 with the foreground area, so the foreground has to be tested
// first.
constexpr Rect kHintergrundklick{510, 10, 530, 65};

// Has no null test: the settings must be loaded before anything here is called.
Parameterrec& P() { return *G_origingParameterPtr; }

// The validity test makes a pointer whose window has already gone count as closed.
bool Offen(const Bildrec* bild) {
    return bild && bild->Werkzeugfenster && IsValidWindowPtr(bild->Werkzeugfenster);
}

// Plots colour icon `id` into the rectangle; a missing icon is skipped.
void Iconplotten(SInt16 id, const Rect& r) {
    // GetCIcon makes a new icon on each call, so it is disposed of again after plotting.
    CIconHandle icon = GetCIcon(id);
    if (!icon) return;
    PlotCIcon(&r, icon);
    DisposeCIcon(icon);
}

void Marker(SInt16 h, SInt16 v) { Iconplotten(kMarkericon, Rect{v, h, SInt16(v + 8), SInt16(h + 8)}); }

// Runs `fn` with the tool box as the current port (nothing while closed).
template <typename Fn>
void Imwerkzeugport(Bildrec* bild, Fn fn) {
    // Calls may nest, as in Werkzeugkistemalen, because each level puts back the port it found. A
    // return inside `fn` still comes back here, so the port is restored then as well.
    if (!Offen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(bild->Werkzeugfenster);
    fn();
    SetPort(alt);
}

// A pop-up menu of the tool box at its local point with `markiert` checked
// and under the mouse; the item chosen, 0 for none.
SInt16 Popup(Bildrec* bild, MenuRef menu, SInt32 h, SInt32 v, SInt16 markiert) {
    // The point is local to the tool box, or to the current port when no
    // image is given.
    Point global{SInt16(v), SInt16(h)};
    // The port is switched only for the conversion to screen coordinates and is back before the
    // menu opens.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    if (Offen(bild)) Prvsetportvonwindow(bild->Werkzeugfenster);
    LocalToGlobal(&global);
    SetPort(alt);
    // A value outside the menu, such as 0, gets no check mark, and the first item goes under the
    // mouse instead.
    const bool markieren = markiert >= 1 && markiert <= CountMenuItems(menu);
    if (markieren) CheckMenuItem(menu, markiert, true);
    const long wahl = PopUpMenuSelect(menu, global.v, global.h, markieren ? markiert : 1);
    // Removes the mark again so that the menu does not carry it into its next use.
    if (markieren) CheckMenuItem(menu, markiert, false);
    // The high word is the menu ID, 0 when nothing was chosen, and the low word is the item:
    // 0x01F50003 means item 3 of menu 501.
    return (wahl >> 16) == 0 ? SInt16(0) : SInt16(wahl & 0xFFFF);
}

// A text strip: the text right-aligned to end at h 40 on the baseline, then
// the pop-up marker.
void Textstreifen(const Rect& streifen, const Str255& text, SInt16 grundlinie, SInt16 markerv) {
    EraseRect(&streifen);
    ForeColor(blackColor);
    TextFont(kFontIDGeneva);
    TextSize(9);
    MoveTo(SInt16(40 - StringWidth(text)), grundlinie);
    DrawString(text);
    // Puts the port back to the default font and size for whatever is drawn next.
    TextFont(0);
    TextSize(0);
    Marker(40, markerv);
}

// One number of a tool in dialog `id`: item 4 shows it, OK stores it within
// the range.
bool Zahldialog(SInt16 id, SInt16 slot, SInt32& wert, SInt32 minimum, SInt32 maximum) {
    SInt32& position = G_dialogposptr->pos[slot];
    DialogRef dialog = ModalZeichnen(id, position);
    // When the dialog cannot be opened the value stays as it was and the caller sees the same
    // answer as for Cancel.
    if (!dialog) return false;
    Integersetzen(dialog, 4, wert);
    Itemtextselektieren(dialog, 4);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        wert = Integerholen(dialog, 4);
        Bereichstest(wert, minimum, maximum);
    }
    ModalLoeschen(dialog, position);
    // True means OK was pressed, even if the number is unchanged; the smudge tool rebuilds its
    // cursor only then.
    return item == 1;
}

// What a double-click on a tool's cell opens.
void Werkzeugdoppelklick(Bildrec* bild, SInt16 werkzeug) {
    Parameterrec& p = P();
    switch (werkzeug) {
        case kWerkzeughand: {
            // The centre of the window serves as the zoom point: a window of 640 by 480 gives 320,
            // 240.
            Rect r{};
            GetWindowPortBounds(bild->Bildfenster, &r);
            Menueauswerten(bild, 2, Neuegroesseauswerten, Proportionalgroesseaendern, Unproportionalgroesseaendern,
                           (r.right - r.left) / 2, (r.bottom - r.top) / 2);
            break;
        }
        case kWerkzeuglasso:
        case kWerkzeugoval: Auswahloptionen(bild, false); break;
        case kWerkzeugrechteck: Auswahloptionen(bild, true); break;
        case kWerkzeugzauberstab: Zahldialog(434, 90, p.Editmagicpentolerance, 0, 255); break;
        case kWerkzeugjpegrechteck: Jpegrechteckoptionen(bild); break;
        case kWerkzeugradierer:
            Radiereroptionen(bild);
            // The cursor is made again after the dialog so that it follows the eraser's settings.
            Toolcursorerzeugen(kWerkzeugradierer, bild, false, 0, 0);
            break;
        case kWerkzeugbleistift: Bleistiftoptionen(); break;
        case kWerkzeugpipette: Zahldialog(4039, 201, p.Editpipetteradius, 1, 10); break;
        case kWerkzeugfuellen: Zahldialog(403, 56, p.Editfilltolerance, 0, 255); break;
        case kWerkzeuglinie: Linienoptionen(bild); break;
        case kWerkzeugzoom:
            // Back to 100 percent on both axes, after which the window is fitted to the new size.
            bild->Zoomfaktorx = bild->Zoomfaktory = 1.0;
            Neuegroesseauswerten(bild, 0, 0);
            break;
        case kWerkzeugrechteckgefuellt:
        case kWerkzeugrechteckrahmen:
        case kWerkzeugovalgefuellt:
        case kWerkzeugovalrahmen: Formoptionen(bild, werkzeug); break;
        case kWerkzeugrundgefuellt:
        case kWerkzeugrundrahmen: Rundrechteckoptionen(bild, werkzeug); break;
        case kWerkzeugtext: Textparameter(bild); break;
        case kWerkzeugtransparenz: Transparenzoptionen(bild); break;
        case kWerkzeugstempel:
            Stempeloptionen();
            Toolcursorerzeugen(kWerkzeugstempel, bild, false, 0, 0);
            break;
        case kWerkzeugwischen:
            if (Zahldialog(494, 161, p.Editsmudgesize, 1, 100))
                Toolcursorerzeugen(kWerkzeugwischen, bild, false, 0, 0);
            break;
        default: break;
    }
}

// After a change of the tool colours: swatches, pattern, palettes, the
// other windows and the text box follow.
void Farbengeaendert(Bildrec* bild, bool textbox) {
    Werkzeugkistefarbfeldermalen(bild);
    Werkzeugkistemustermalen(bild);
    // The pattern window is optional and is redrawn only while it is open.
    if (bild->Musterauswahlfenster && IsValidWindowPtr(bild->Musterauswahlfenster))
        Musterfensterinhaltzeichnen(bild, bild->Musterauswahlfenster, bild->Musterindex);
    Farbefuerallefenstersetzen(bild, bild->Vordergrundindex, bild->Vordergrundfarbe, bild->Hintergrundindex,
                               bild->Hintergrundfarbe);
    if (textbox) Invaltextbox(bild);
}

void Farbfeldklick(Bildrec* bild, bool vordergrund) {
    // Index and colour are references into the image record, so the code below serves both
    // swatches and changes the image directly.
    SInt16& index = vordergrund ? bild->Vordergrundindex : bild->Hintergrundindex;
    RGBColor& farbe = vordergrund ? bild->Vordergrundfarbe : bild->Hintergrundfarbe;
    if (bild->Bildtiefe == 1) {
        // A 1-bit image has two colours, so a click flips between them without a menu. The index
        // is limited first: -1 counts as 0 and becomes 1.
        index = SInt16(1 - std::clamp<SInt16>(index, 0, 1));
        farbe = bild->Bildpalette[index];
    } else {
        const Rect feld = vordergrund ? kVorneaussen : kHintenaussen;
        // Without a choice nothing is repainted and the remembered colours stay.
        if (!Farbpopupauswahl(bild, vordergrund ? 3 : 11, vordergrund ? 520 : 531, index, farbe, feld, vordergrund))
            return;
    }
    Farbengeaendert(bild, vordergrund);
    // With transparency active the image view depends on the background colour, so it is redrawn
    // too.
    if (!vordergrund && bild->Transparenzaktiv) Fensterinhaltzeichnen(bild, true);
    if (vordergrund)
        P().Editlastvcolor = bild->Vordergrundfarbe;
    else
        P().Editlasthcolor = bild->Hintergrundfarbe;
}

// The red-eye size slider of the footer, shown while the red-eye tool is
// current.
void Roteaugenregler(Bildrec* bild, bool zeigen) {
    // Creates the slider at most once, and only in a window that has a footer. A call that changes
    // nothing about its visibility does nothing.
    if (zeigen && !bild->Werkzeuggroesseregler && bild->Fussleistevorhanden && bild->Bildfenster) {
        Rect fenster{};
        GetWindowPortBounds(bild->Bildfenster, &fenster);
        const SInt16 links = SInt16(fenster.left + 302);
        const SInt16 oben = SInt16(fenster.bottom - 22);
        const Rect s{oben, links, SInt16(oben + 16), SInt16(links + 100)};
        // The range of 2 to 30 matches the limits in Changetoolsize, which moves this slider
        // along.
        CreateSliderControl(bild->Bildfenster, &s, std::clamp<SInt32>(P().Editredeyesize, 2, 30), 2, 30,
                            kControlSliderDoesNotPoint, 0, true, nullptr, &bild->Werkzeuggroesseregler);
        Bildbuttonszeichnen(bild);
    } else if (!zeigen && bild->Werkzeuggroesseregler) {
        DisposeControl(bild->Werkzeuggroesseregler);
        // A cleared pointer is what lets the slider be created again the next time.
        bild->Werkzeuggroesseregler = nullptr;
        Bildbuttonszeichnen(bild);
    }
}

}  // namespace

namespace pv::tools {

SInt16 Werkzeugzelle(Point where) {
    if (where.v > 462) return -1;
    // The cells are 33 pixels wide and high in two columns: h 40, v 70 is column 1, row 2, so 1 +
    // 2 * 2 = 5.
    const SInt32 zelle = std::max<SInt32>(0, where.h / 33 + 2 * (where.v / 33));
    return zelle < kWerkzeuganzahl && where.h < 66 ? SInt16(zelle) : SInt16(-1);
}

// The reverse of Werkzeugzelle: tool 5 is in column 1, row 2, which gives left 34 and top 67. The
// cell is 32 pixels in size, which leaves a one pixel line between neighbours.
Rect Werkzeugzellenrect(SInt16 werkzeug) {
    const SInt16 links = SInt16(1 + 33 * (werkzeug % 2)), oben = SInt16(1 + 33 * (werkzeug / 2));
    return Rect{oben, links, SInt16(oben + 32), SInt16(links + 32)};
}

}  // namespace pv::tools

void Klickinwerkzeugkiste(Bildrec* bild, Point where) {
    if (!bild) return;
    if (where.v <= 462) {
        Sonderfunktionaus(bild);
        const SInt32 roh = std::max<SInt32>(0, where.h / 33 + 2 * (where.v / 33));
        if (roh < kWerkzeuganzahl) {
            const SInt16 zelle = SInt16(roh);
            // Returns at once for the tool already current, so a double-click on it opens the
            // options without ending the selection or the open text.
            Werkzeugwaehlen(bild, zelle);
            const Rect feld = pv::tools::Werkzeugzellenrect(zelle);
            // Holding the button down on the measuring tool opens its mode choice and takes
            // precedence over the double-click.
            if (zelle == kWerkzeugmessen && StillDown()) {
                Messenmodusaendern(bild, where.h, where.v);
                Fensterinhaltzeichnen(bild, false);
            } else if (Offen(bild) && Doppelklick(bild->Werkzeugfenster, feld)) {
                Werkzeugdoppelklick(bild, zelle);
            }
        }
        // Looks at the current tool rather than the cell, since the click may have hit no cell at
        // all.
        if (bild->Werkzeugcode == kWerkzeugtext)
            pv::services::Showfontmenu();
        else
            pv::services::Hidefontmenu();
        return;
    }
    // The strips are tested by height alone, so a click on the pop-up marker to the right of the
    // text counts as well.
    if (where.v >= 463 && where.v <= 477) {
        Stiftbreiteaendern(bild, 1, 462);
        Invalfenster(bild->Werkzeugfenster);
        P().Editlastpenwidth = bild->Stiftbreite;
    } else if (where.v >= 533 && where.v <= 543) {
        Transfermodusaendern(bild, 1, 532);
        Werkzeugkistetransfermodusmalen(bild);
    } else if (where.v >= 547 && where.v <= 557) {
        Formataendern(1, 546);
        Werkzeugkisteformatmalen(bild);
        // The format applies to the two rectangle tools; with any other tool current the selection
        // rectangle is chosen, so that the new format can be used right away.
        if (bild->Werkzeugcode != kWerkzeugrechteck && bild->Werkzeugcode != kWerkzeugjpegrechteck)
            Werkzeugwaehlen(bild, kWerkzeugrechteck);
    } else if (PtInRect(where, &kVordergrundklick)) {
        Farbfeldklick(bild, true);
    } else if (PtInRect(where, &kHintergrundklick)) {
        Farbfeldklick(bild, false);
    } else if (PtInRect(where, &kMusteraussen)) {
        if (Musterpopupauswahl(bild, 3, 498, bild->Musterindex, kMusteraussen)) Werkzeugkistemustermalen(bild);
    } else if (PtInRect(where, &kTauschfeld)) {
        // Exchangevh repaints the swatches and stores the colours itself, so nothing follows here.
        Exchangevh(bild);
    } else if (PtInRect(where, &kStandardfeld)) {
        if (bild->Bildtiefe <= 8) bild->Hintergrundindex = -1;
        Hvfarbedefault(bild);
        Farbengeaendert(bild, true);
        if (bild->Farbenfenster) Invalfenster(bild->Farbenfenster);
        P().Editlasthcolor = bild->Hintergrundfarbe;
        P().Editlastvcolor = bild->Vordergrundfarbe;
    }
}

void Werkzeugwaehlen(Bildrec* bild, SInt16 werkzeug) {
    // Choosing the current tool again must have no effect: the steps below would end the selection
    // and commit the open text.
    if (!bild || werkzeug < 0 || werkzeug >= kWerkzeuganzahl || werkzeug == bild->Werkzeugcode) return;
    const SInt16 alt = bild->Werkzeugcode;
    // Noted before the points are cleared, because the redraw further down depends on it.
    const bool polygon = bild->Polygonpunktanzahl > 0;
    bild->Polygonpunktanzahl = 0;
    const bool auswahlzuzoom = (alt == kWerkzeuglasso || alt == kWerkzeugrechteck || alt == kWerkzeugoval) &&
                               werkzeug == kWerkzeugzoom;
    // The selection survives a trip to the zoom tool: lasso, zoom and back to lasso keeps it,
    // while lasso, zoom, pencil ends it on the last step.
    const bool zoomzurueck = alt == kWerkzeugzoom && werkzeug == bild->Vorherigeswerkzeug;
    if (!auswahlzuzoom && !zoomzurueck) Markierungloeschen(bild, true, true);
    // Returns by itself when no field is open. It runs before the switch, so the text is committed
    // while the old tool is still current.
    Texteinbrennen(bild);
    const auto ueberlagert = [](SInt16 w) { return w == kWerkzeugstempel || w == kWerkzeugmessen; };
    const bool neuzeichnen = ueberlagert(alt) || ueberlagert(werkzeug);
    if (Offen(bild)) {
        Werkzeugkisteiconmalen(bild->Werkzeugfenster, alt, false);
        Werkzeugkisteiconmalen(bild->Werkzeugfenster, werkzeug, true);
    }
    // Runs while Werkzeugcode still names the slice tool; the second call below comes after the
    // assignment. Both therefore find the slice tool current.
    if (alt == kWerkzeugslice) Sliceframeszeichnen(bild);
    bild->Werkzeugcode = werkzeug;
    // Needed for the zoom test above on the next change of tool.
    bild->Vorherigeswerkzeug = alt;
    if (werkzeug == kWerkzeugslice) Sliceframeszeichnen(bild);
    P().Editlasttool = werkzeug;
    Roteaugenregler(bild, werkzeug == kWerkzeugroteaugen);
    if (polygon || neuzeichnen) Fensterinhaltzeichnen(bild, false);
    if (Offen(bild)) PrvFlushWindow(bild->Werkzeugfenster);
    const bool ohneleiste = werkzeug == kWerkzeugpolygon || werkzeug == kWerkzeugpipette ||
                            werkzeug == kWerkzeugtext || werkzeug == kWerkzeugtransparenz ||
                            werkzeug == kWerkzeugmessen || werkzeug == kWerkzeugslice;
    // These tools work without the tool bar, so one that is showing is put away.
    if (ohneleiste && bild->Werkzeugleistenhoehe > 0) Bildhidetools(bild);
}

void Changetoolsize(Bildrec* bild, SInt32 delta) {
    if (!bild) return;
    Parameterrec& p = P();
    switch (bild->Werkzeugcode) {
        case kWerkzeugradierer:
            // Width and height are limited separately: 28 by 10 plus 5 gives 30 by 15. Once one
            // side has reached its limit, the proportions are no longer kept.
            p.Edittoolwidth = SInt16(std::clamp<SInt32>(p.Edittoolwidth + delta, 1, 30));
            p.Edittoolheight = SInt16(std::clamp<SInt32>(p.Edittoolheight + delta, 1, 30));
            break;
        case kWerkzeugbleistift:
        case kWerkzeuglinie:
        case kWerkzeugrechteckgefuellt:
        case kWerkzeugrechteckrahmen:
        case kWerkzeugrundgefuellt:
        case kWerkzeugrundrahmen:
        case kWerkzeugovalgefuellt:
        case kWerkzeugovalrahmen:
            bild->Stiftbreite = SInt16(std::clamp<SInt32>(bild->Stiftbreite + delta, 1, 11));
            // Only the width strip changes, so the rest of the palette is not repainted; with the
            // palette closed this does nothing.
            Imwerkzeugport(bild, [bild] { Werkzeugkistebreitemalen(bild); });
            break;
        case kWerkzeugstempel: p.Editstampsize = std::clamp<SInt32>(p.Editstampsize + delta, 1, 2500); break;
        case kWerkzeugwischen: p.Editsmudgesize = std::clamp<SInt32>(p.Editsmudgesize + delta, 1, 100); break;
        case kWerkzeugroteaugen:
            p.Editredeyesize = std::clamp<SInt32>(p.Editredeyesize + delta, 2, 30);
            // Keeps the footer slider in step when the size is changed some other way.
            if (bild->Werkzeuggroesseregler) SetControl32BitValue(bild->Werkzeuggroesseregler, p.Editredeyesize);
            Toolcursorerzeugen(kWerkzeugroteaugen, bild, false, 0, 0);
            // Going through the arrow first makes the second call a real change of shape, so that
            // the rebuilt cursor is taken up.
            Mausformsetzen(kMausformPfeil);
            Mausformsetzen(kRoteaugencursor);
            break;
        default: break;
    }
}

void Exchangevh(Bildrec* bild) {
    if (!bild) return;
    // Index and colour describe the same choice and must be swapped together.
    std::swap(bild->Vordergrundindex, bild->Hintergrundindex);
    std::swap(bild->Vordergrundfarbe, bild->Hintergrundfarbe);
    Werkzeugkistefarbfeldermalen(bild);
    Werkzeugkistemustermalen(bild);
    if (bild->Farbenfenster) Invalfenster(bild->Farbenfenster);
    if (bild->Musterauswahlfenster && IsValidWindowPtr(bild->Musterauswahlfenster))
        Musterfensterinhaltzeichnen(bild, bild->Musterauswahlfenster, bild->Musterindex);
    Farbefuerallefenstersetzen(bild, bild->Vordergrundindex, bild->Vordergrundfarbe, bild->Hintergrundindex,
                               bild->Hintergrundfarbe);
    Invaltextbox(bild);
    P().Editlasthcolor = bild->Hintergrundfarbe;
    P().Editlastvcolor = bild->Vordergrundfarbe;
}

void Werkzeugkistetoggeln(Bildrec* bild) {
    if (!bild) return;
    bild->Tabversteckt = 0;
    if (Offen(bild)) {
        // The position can only be read while the window still exists, and the help callback is
        // likewise removed before the deletion.
        P().Windowpositiontoolbox = Fensterpositionholen(bild->Werkzeugfenster);
        HMInstallWindowContentCallback(bild->Werkzeugfenster, nullptr);
        Prvfensterloeschen(bild->Werkzeugfenster);
        return;
    }
    // Drops a pointer that may be left from an earlier window, so that a failure below leaves the
    // palette closed.
    bild->Werkzeugfenster = nullptr;
    if (!bild->Bildfenster) return;
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    // Starts from the top right corner of the image window, converted to screen coordinates in
    // that window's port.
    Point p{port.top, port.right};
    LocalToGlobal(&p);
    SetPort(alt);
    p.h = SInt16(p.h + 45);
    p.v = SInt16(p.v - 6);
    const SInt16 a = Windowaddwert();
    // If the test point 45 pixels to the right is visible, the palette goes beside the window,
    // else over its right edge. With a right edge at 800 and `a` 0, the left side is at 845 - 37 =
    // 808 or at 845 - 103 = 742.
    Point ort = Punktinsichtbarembereich(p) ? Point{SInt16(p.v - (4 - a) / 2), SInt16(p.h - 37 - a)}
                                            : Point{SInt16(p.v + 20), SInt16(p.h - 103)};
    const Rect r{ort.v, ort.h, SInt16(ort.v + kWerkzeugkistehoehe), SInt16(ort.h + kWerkzeugkistebreite)};
    Str255 titel;
    Stringholen(kTitel, titel);
    bild->Werkzeugfenster = Prvfenstererzeugen(titel, r, false, false);
    if (!bild->Werkzeugfenster) return;
    // The remembered place wins only when fixed tool windows are set and that place is still on a
    // screen.
    if (P().Displayfixedtoolwindows && Fensterpositionvisible(P().Windowpositiontoolbox))
        Fensterpositionsetzen(bild->Werkzeugfenster, P().Windowpositiontoolbox, false);
    Paletteaufdemschirmhalten(bild->Werkzeugfenster);
    // Shown only after all moves, so that it does not jump about visibly.
    Prvfenstershow(bild->Werkzeugfenster);
    HMInstallWindowContentCallback(bild->Werkzeugfenster, NewHMWindowContentUPP(Werkzeugkistehilfetext));
    HMSetHelpTagsDisplayed(true);
    Invalfenster(bild->Werkzeugfenster);
}

OSStatus Werkzeugkistehilfetext(WindowRef window, Point globalMouse, HMContentRequest request,
                                HMContentProvidedType* provided, HMHelpContentPtr content) {
    // Set first, so that each early exit and each point without a field reports that there is no
    // help.
    if (provided) *provided = kHMContentNotProvided;
    if (request != kHMSupplyContent || !provided || !content || !window || !IsValidWindowPtr(window)) return noErr;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Point maus = globalMouse;
    GlobalToLocal(&maus);
    std::string text;
    Rect heiss{};
    // Sets the text and its hot area together. If no branch calls it, the text stays empty and no
    // tag is offered.
    const auto feld = [&](SInt16 item, const Rect& r) {
        Str255 s;
        PVGetIndString(s, kHilfetexte, item);
        text = s.str();
        heiss = r;
    };
    if (maus.v <= 462) {
        // Points beyond the grid are counted to the nearest column and row, so the tool number
        // stays within 0 to 27.
        const SInt16 spalte = SInt16(std::clamp(maus.h / 33, 0, 1));
        const SInt16 zeile = SInt16(std::clamp(maus.v / 33, 0, 13));
        const SInt16 werkzeug = SInt16(spalte + 2 * zeile);
        // String lists count from 1: h 40, v 70 is tool 5 and takes item 6. The hot area is 33
        // pixels in size, so it also covers the line between the cells.
        feld(SInt16(werkzeug + 1), Rect{SInt16(1 + 33 * zeile), SInt16(1 + 33 * spalte), SInt16(34 + 33 * zeile),
                                        SInt16(34 + 33 * spalte)});
        Str255 kuerzel;
        PVGetIndString(kuerzel, kKuerzel, 1);
        // The letters are stored one per tool in cell order; a tool beyond the end of the string
        // gets none.
        if (kuerzel.length() >= werkzeug + 1) text += std::string(" (") + kuerzel.str()[size_t(werkzeug)] + ")";
        // A list of its own beside the switch in Werkzeugdoppelklick: a tool that gains options
        // there shows the hint only if it is added here too.
        const bool optionen = werkzeug == 3 || werkzeug == 4 || werkzeug == 5 || (werkzeug >= 7 && werkzeug <= 12) ||
                              (werkzeug >= 14 && werkzeug <= 22) || werkzeug == 24;
        if (optionen) {
            Str255 hinweis;
            Stringholen(kOptionenhinweis, hinweis);
            text += "\r" + hinweis.str();
        }
    } else if (maus.v >= 463 && maus.v <= 477) {
        feld(29, kBreitenstreifen);
    } else if (maus.v >= 533 && maus.v <= 543) {
        feld(30, kTransferstreifen);
    } else if (maus.v >= 547 && maus.v <= 557) {
        feld(36, kFormatstreifen);
    } else if (PtInRect(maus, &kVordergrundklick)) {
        feld(31, kVordergrundklick);
    } else if (PtInRect(maus, &kHintergrundklick)) {
        feld(35, kHintergrundklick);
    } else if (PtInRect(maus, &kMusteraussen)) {
        feld(32, kMusteraussen);
    } else if (PtInRect(maus, &kTauschfeld)) {
        feld(33, kTauschfeld);
    } else if (PtInRect(maus, &kStandardfeld)) {
        feld(34, kStandardfeld);
    }
    if (!text.empty() && P().Displayshowtooltips) {
        // The hot area must be in screen coordinates, and the conversion needs the palette's port,
        // so it comes before the port is put back.
        Point a{heiss.top, heiss.left}, e{heiss.bottom, heiss.right};
        LocalToGlobal(&a);
        LocalToGlobal(&e);
        content->absHotRect = Rect{a.v, a.h, e.v, e.h};
        content->tagSide = kHMDefaultSide;
        content->content[0].contentType = kHMPascalStrContent;
        // The tag is a Pascal string, so longer text is cut at 255 bytes.
        content->content[0].tagString.assign(text.substr(0, 255));
        content->content[1].contentType = kHMNoContent;
        *provided = kHMContentProvided;
    }
    SetPort(alt);
    return noErr;
}

void Werkzeugkistemalen(Bildrec* bild) {
    if (!Offen(bild)) return;
    Imwerkzeugport(bild, [bild] {
        Rect port{};
        GetWindowPortBounds(bild->Werkzeugfenster, &port);
        // EraseRect fills with the background colour, so white has to be set before it.
        BackColor(whiteColor);
        ForeColor(blackColor);
        EraseRect(&port);
        for (SInt16 w = 0; w < kWerkzeuganzahl; ++w)
            Werkzeugkisteiconmalen(bild->Werkzeugfenster, w, w == bild->Werkzeugcode);
        Werkzeugkistebreitemalen(bild);
        Werkzeugkistemustermalen(bild);
        Werkzeugkistefarbfeldermalen(bild);
        Werkzeugkistetransfermodusmalen(bild);
        Werkzeugkisteformatmalen(bild);
    });
}

void Werkzeugkisteiconmalen(WindowRef fenster, SInt16 werkzeug, bool hervorgehoben) {
    if (!fenster || !IsValidWindowPtr(fenster) || werkzeug < 0 || werkzeug >= kWerkzeuganzahl) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(fenster);
    const Rect zelle = pv::tools::Werkzeugzellenrect(werkzeug);
    BackColor(whiteColor);
    ForeColor(blackColor);
    // Clearing the cell also removes an earlier inversion, so a tool that was current can be
    // repainted as normal.
    EraseRect(&zelle);
    // Two tools have icons that do not follow their tool number; the others use the number as it
    // is.
    SInt16 n = werkzeug == kWerkzeugroteaugen ? 39 : werkzeug == kWerkzeugweissabgleich ? 40 : werkzeug;
    // The colour set, when it is chosen and present; else the plain icons.
    if (P().Displaytoolboxcoloricons) {
        // Colour icons are numbered 41 higher: tool 5 takes icon 46 if it exists and otherwise
        // keeps icon 5.
        if (PrvGetToolIcon(SInt16(n + kFarbiconversatz))) n = SInt16(n + kFarbiconversatz);
    }
    PrvPlotToolIcon(n, zelle, 0);
    // The small extra icon is 16 by 16 pixels and reaches 3 pixels below and 4 pixels to the right
    // of the cell.
    if (werkzeug == kWerkzeugmessen)
        PrvPlotToolIcon(kMessmodusicon,
                        Rect{SInt16(zelle.bottom - 13), SInt16(zelle.right - 12), SInt16(zelle.bottom + 3),
                             SInt16(zelle.right + 4)},
                        0);
    // Comes last so that the icon is inverted together with its background.
    if (hervorgehoben) {
        // The selected look: the cell inverted.
        InvertRect(&zelle);
    }
    SetPort(alt);
}

void Werkzeugkistebreitemalen(Bildrec* bild) {
    if (!Offen(bild)) return;
    Imwerkzeugport(bild, [bild] {
        EraseRect(&kBreitenstreifen);
        ForeColor(blackColor);
        const SInt16 w = bild->Stiftbreite;
        // The pen hangs below and to the right of its point, hence the offsets: width 4 starts at
        // 470 - 2 = 468 and ends at 64 - 4 = 60, so it covers h up to 63.
        if (w <= 10) {
            const SInt16 s = std::max<SInt16>(1, w);
            PenSize(s, s);
            MoveTo(3, SInt16(470 - s / 2));
            LineTo(SInt16(64 - s), SInt16(470 - s / 2));
        } else {
            // Width 11 is drawn 10 pixels thick and shorter, so the sample does not show its true
            // size.
            PenSize(10, 10);
            MoveTo(3, 465);
            LineTo(54, 465);
        }
        // The frames drawn later in this port need the pen back at one pixel.
        PenSize(1, 1);
        // The marker overlaps the strip's line on the right: clear its place.
        const Rect platz{472, 59, 480, 67};
        EraseRect(&platz);
        Marker(59, 472);
    });
}

void Werkzeugkistemustermalen(Bildrec* bild) {
    Imwerkzeugport(bild, [bild] {
        ForeColor(blackColor);
        FrameRect(&kMusteraussen);
        ForeColor(whiteColor);
        FrameRect(&kMusterinnen);
        // Sets the port up for the image's pattern and colours. The reset must follow before the
        // marker and anything else is drawn.
        Farbensetzen(bild, true);
        PaintRect(&kMusterflaeche);
        Farbenzuruecksetzen(bild);
        Marker(54, 490);
    });
}

void Werkzeugkistefarbfeldermalen(Bildrec* bild) {
    if (!Offen(bild)) return;
    // Comes first, before the two colours are read for painting.
    Farbindexueberpruefen(bild);
    Imwerkzeugport(bild, [bild] {
        PenNormal();
        ForeColor(blackColor);
        FrameRect(&kVorneaussen);
        ForeColor(whiteColor);
        FrameRect(&kVorneinnen);
        RGBForeColor(&bild->Vordergrundfarbe);
        PaintRect(&kVorneflaeche);
        Marker(46, 512);
        Iconplotten(kStandardfarbenicon, Rect{500, 58, 508, 66});
        // The background swatch is painted second but must appear to lie underneath, so drawing is
        // limited to its area minus the foreground swatch. Without memory for the regions it is
        // drawn unclipped.
        RgnHandle clip = NewRgn(), vorne = NewRgn();
        if (clip && vorne) {
            RectRgn(clip, &kHintenaussen);
            RectRgn(vorne, &kVorneaussen);
            DiffRgn(clip, vorne, clip);
            SetClip(clip);
        }
        ForeColor(blackColor);
        FrameRect(&kHintenaussen);
        ForeColor(whiteColor);
        FrameRect(&kHinteninnen);
        RGBForeColor(&bild->Hintergrundfarbe);
        PaintRect(&kHintenflaeche);
        Marker(53, 522);
        Rect port{};
        GetWindowPortBounds(bild->Werkzeugfenster, &port);
        // Opens the clip to the whole palette again; otherwise the swap icon and later drawing
        // would be cut off.
        ClipRect(&port);
        if (clip) DisposeRgn(clip);
        if (vorne) DisposeRgn(vorne);
        Iconplotten(kTauschicon, Rect{521, 2, 530, 9});
        ForeColor(blackColor);
    });
}

void Werkzeugkistetransfermodusmalen(Bildrec* bild) {
    Imwerkzeugport(bild, [bild] {
        Str255 text;
        // Transfer modes count from 0 and string items from 1, so mode 0 shows item 1.
        PVGetIndString(text, kTransfertexte, SInt16(bild->Transfermodus + 1));
        Textstreifen(kTransferstreifen, text, 542, 539);
    });
}

void Werkzeugkisteformatmalen(Bildrec* bild) {
    Imwerkzeugport(bild, [] {
        Str255 text;
        // The format kind already counts from 1, so it serves directly as the item number. It
        // belongs to the settings, so the image is needed only for its palette window.
        PVGetIndString(text, kFormattexte, SInt16(P().Editselectionformatkind));
        Textstreifen(kFormatstreifen, text, 556, 553);
    });
}

void Stiftbreiteaendern(Bildrec* bild, SInt32 h, SInt32 v) {
    if (!bild) return;
    MenuRef menu = nullptr;
    if (!Hmenuholen(kBreitenmenue, menu) || !menu) return;
    // The item number is the pen width itself: item 4 means 4 pixels. 0 means no choice and leaves
    // the width alone.
    const SInt16 n = Popup(bild, menu, h, v, bild->Stiftbreite);
    Hmenufreigeben(menu);
    if (n > 0 && n != bild->Stiftbreite) bild->Stiftbreite = n;
}

void Transfermodusaendern(Bildrec* bild, SInt32 h, SInt32 v) {
    if (!bild) return;
    MenuRef menu = nullptr;
    if (!Hmenuholen(kTransfermenue, menu) || !menu) return;
    const SInt16 n = Popup(bild, menu, h, v, SInt16(bild->Transfermodus + 1));
    Hmenufreigeben(menu);
    if (n > 0 && n != bild->Transfermodus + 1) {
        // Turns the item back into a mode counted from 0: item 4 is mode 3.
        bild->Transfermodus = SInt16(n - 1);
        // The image is redrawn only when the selection has a pixel buffer of its own.
        if (bild->Markierungsgworld) Fensterinhaltzeichnen(bild, true);
    }
    Invaltextbox(bild);
}

void Formataendern(SInt32 h, SInt32 v) {
    MenuRef menu = nullptr;
    if (!Hmenuholen(kAuswahlformatmenue, menu) || !menu) return;
    Parameterrec& p = P();
    // The loop below indexes on from the first field, so the four x values and the four y values
    // must each lie one after another in Parameterrec.
    const SInt32* xs = &p.Editselarrx0;
    const SInt32* ys = &p.Editselarry0;
    Str255 benutzer;
    Stringholen(kBenutzerformattext, benutzer);
    // Writes the stored ratios into items 20 to 23; with x 4 and y 3 the item ends in "(4x3)".
    for (SInt16 i = 0; i < 4; ++i) {
        Str255 text;
        text.assign(benutzer.str() + " (" + std::to_string(xs[i]) + "x" + std::to_string(ys[i]) + ")");
        SetMenuItemText(menu, SInt16(20 + i), text);
    }
    // Without an image Popup takes h and v in the current port, so the palette must be that port
    // when this is called for a click in it.
    const SInt16 n = Popup(nullptr, menu, h, v, SInt16(p.Editselectionformatkind));
    Hmenufreigeben(menu);
    if (n == 0) return;
    // Item 25 opens the dialog for the ratios and is not itself stored as the format here.
    if (n == 25) {
        Userdefinedaspectratio();
    } else if (n != p.Editselectionformatkind) {
        p.Editselectionformatkind = n;
    }
}
