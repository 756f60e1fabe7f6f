// The Image menu and its size, rotate, invert, mirror, shift, alpha-channel
// and colour-mode submenus.
#include "shell/ImageMenuCommands.h"
#include "shell/UnbuiltCommands.h"

#include <string>

#include "browser/BrowserOpening.h"
#include "browser/RotatingFiles.h"
#include "effects/Curves.h"
#include "effects/BrightnessContrast.h"
#include "effects/ColourEffects.h"
#include "effects/EffectCommands.h"
#include "effects/Levels.h"
#include "effects/MedianDialogs.h"
#include "effects/MergeFiles.h"
#include "effects/PixmapInformation.h"
#include "effects/Resolution.h"
#include "effects/Margins.h"
#include "effects/ScaleDialog.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "foundation/NotAvailable.h"
#include "platform/ui/Menus.h"
#include "processing/AlphaChannel.h"
#include "processing/MirrorInvert.h"
#include "processing/AlphaWindow.h"
#include "processing/FreeRotation.h"
#include "processing/Histogram.h"
#include "processing/Rotate90.h"
#include "processing/ColourModes.h"
#include "shell/MenuDispatch.h"
#include "slideshow/FramePlayback.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "prefs/Parameterrec.h"
#include "windows/ToolPanel.h"
#include "records/UndoContents.h"
#include "foundation/DialogLifecycle.h"
#include "formats/vector/ExternalEditors.h"
#include "windows/TextLayers.h"
#include "windows/SelectionMarquee.h"
#include "windows/WindowFrame.h"

namespace {

constexpr SInt16 kSizeMenu = 166;
constexpr SInt16 kRotationUndoText = 11;

// Gives null unless the front window is an image, whatever k.bild holds; the handlers below rely
// on this before they touch the image.
Bildrec* Bild(const Menuekontext& k) { return k.istbild ? k.bild : nullptr; }

// The undo level of a turn or mirror of the whole image, with the layer
// table when there are layers.
void Geometrieundo(Bildrec* bild, SInt16 text, SInt32 inhalt) {
    Bildretten(bild, text, pv::layers::Geometrieundoinhalt(bild, inhalt), true);
}

// The undo level of the rotate items: only without a selection (a selection
// is lifted and turned by the rotation itself).
void Drehenundo(Bildrec* bild) {
    // The undo level is made before the layers are folded in, so that it records the image ahead
    // of that step. The folding runs with or without a selection.
    if (!pv::shell::Hatmarkierung(bild)) Geometrieundo(bild, kRotationUndoText, kUndoinhaltpixelgeometrie);
    pv::layers::Layerfuerganzbildeinrechnen(bild);
}

}  // namespace

namespace pv::shell {

bool Hatmarkierung(const Bildrec* bild) {
    // Either sign is enough: the flag alone or a region alone counts as a selection, and a null
    // image counts as having none.
    return bild && (bild->Markierungvorhanden != 0 || bild->Markierungsregion != nullptr);
}

void Klickmodusstarten(Bildrec* bild, SInt32 modus) {
    if (!bild) return;
    bild->Sonderfunktionaktiv = true;
    bild->Sonderfunktion = modus;
    if (modus == 5) {
        const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
        // Integer thirds, listed clockwise from the top left: an image of 300 by 200 gives dw 100
        // and dh 66, so (100, 66), (200, 66), (200, 132) and (100, 132). The remembered corners
        // are read in the same order, as x, y pairs.
        const SInt32 dw = w / 3, dh = h / 3;
        const SInt32 drittel[4][2] = {{dw, dh}, {2 * dw, dh}, {2 * dw, 2 * dh}, {dw, 2 * dh}};
        const SInt32* letzte = G_origingParameterPtr ? G_origingParameterPtr->Editlastunskew : nullptr;
        for (int i = 0; i < 4; ++i) {
            SInt32 x = drittel[i][0], y = drittel[i][1];
            if (letzte) {
                const SInt32 lx = letzte[2 * i], ly = letzte[2 * i + 1];
                // Each corner is judged by itself, so remembered corners and thirds can mix. A
                // coordinate of 0, or one equal to the width or height, is refused: in an image
                // 300 wide, a remembered x of 300 falls back to the third.
                if (lx != 0 && ly != 0 && lx < w && ly < h && lx > 0 && ly > 0) {
                    x = lx;
                    y = ly;
                }
            }
            // A Point holds its vertical coordinate first, hence y before x.
            bild->Sonderfunktionpunkte[i] = Point{SInt16(y), SInt16(x)};
        }
        bild->Sonderfunktionpunktanzahl = 4;
    }
    // The handles and the mode's frame are drawn over the image.
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}

}  // namespace pv::shell

void Bildmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // Must come before Bild, which gives null when no image is in front and would end the command.
    // With an image in front the same item number runs Vollbild below.
    if (item == 22 && k.istbrowser) {
        Browserslideshow(k.browser);
        return;
    }
    Bildrec* bild = Bild(k);
    if (!bild) return;
    switch (item) {
    case 2:
        // The enabling rule for this item does not look at the selection, so this test is what
        // makes the command do nothing when there is one.
        if (!pv::shell::Hatmarkierung(bild)) Skalieren(bild, false, true);
        break;
    case 3: Aufloesung(bild); break;
    case 4: Helligkeitkontrast(bild); break;
    case 5: Simplehelligkeitkontrast(bild); break;
    case 6: Levels(bild, 0); break;
    case 7:
        Autolevel(bild, 0, 0, false);
        break;
    case 13: Median(bild); break;
    case 15: Duplicateimage(bild); break;
    case 17: Curves(bild); break;
    case 19: Pixmapinformation(bild); break;
    case 20: Histogrammanzeigen(bild); break;
    case 22: Vollbild(bild); break;
    case 24: Abspielen(bild, true); break;
    case 26: Bildalsbackgroundverwenden(bild); break;
    default: break;
    }
}

void Groessemenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (!bild) return;
    switch (item) {
    case 1: Canvas(bild); break;
    case 2: Randergaenzen(bild); break;
    case 3: Skalieren(bild, false, true); break;
    case 4: Skalieren(bild, true, false); break;
    case 5: Skalieren(bild, true, true); break;
    case 6: Einbruzeln(bild, 1, 1); break;
    case 7: Scaletodesktop(bild); break;
    case 8: Skalierenpixelcount(bild); break;
    case 21: Scaleimagetosize(bild, 1920, 1080, true, true); break;
    case 22: Scaleimagetosize(bild, 1920, 1080, false, true); break;
    default:
        // The item's own text is the ratio handed to Cropimageto, so changing the text of items 10
        // to 19 in the menu changes the crop.
        if (item >= 10 && item <= 19) {
            Str255 verhaeltnis;
            GetMenuItemText(GetMenuHandle(kSizeMenu), MenuItemIndex(item), verhaeltnis);
            Cropimageto(bild, verhaeltnis);
        }
        break;
    }
}

void Drehenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // With no image in front, items 1 to 3 can still go to a browser, and item 9 opens its options
    // because it needs no image.
    if (!bild) {
        // 2 turns right, 0 left, 1 half.
        if (k.istbrowser && item >= 1 && item <= 3) Browserrotate(k.browser, item == 1 ? 2 : item == 2 ? 0 : 1);
        if (item == 9) Liveoptionen();
        return;
    }
    // Read before the turn, so that the test after it goes by the selection the command started
    // with.
    const bool markierung = pv::shell::Hatmarkierung(bild);
    switch (item) {
    case 1:
        // A turn to the left and a half turn: a turn to the right.
        Drehenundo(bild);
        // With w and h as the old size, the left turn takes (x, y) to (y, w-1-x) and the two
        // mirrors take that to (h-1-y, x), which is a right turn. If the turn fails, the mirrors
        // are skipped and Aktbildundoaus is called instead. In these chains the last argument is
        // true just on the closing step.
        if (Drehenum90grad(bild, true, true, 0, false)) {
            Spiegelnanderxachse(bild, true, 0, false);
            Spiegelnanderyachse(bild, true, 0, true);
            if (!markierung) Bildaufmaximalegroesse(bild, true);
        } else {
            Aktbildundoaus(bild);
        }
        break;
    case 2:
        Drehenundo(bild);
        if (!Drehenum90grad(bild, true, true, 0, true)) Aktbildundoaus(bild);
        break;
    case 3:
        Drehenundo(bild);
        // Mirroring along both axes makes the half turn: (x, y) ends at (w-1-x, h-1-y). Width and
        // height stay as they are, so no resizing step follows.
        Spiegelnanderxachse(bild, true, 0, false);
        Spiegelnanderyachse(bild, true, 0, true);
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // The angle of a line then drawn on the image: at once (1, 6) or
        // in the free-rotation dialog (3, 7), with a live preview (6, 7).
        static constexpr SInt32 kModi[4] = {1, 3, 6, 7};
        if (bild->Werkzeugleistenhoehe > 0) Bildhidetools(bild);
        // Items 4 to 7 index the table from 0, so item 6 takes kModi[2], which is mode 6.
        pv::shell::Klickmodusstarten(bild, kModi[item - 4]);
        break;
    }
    case 8: Beliebigdrehen(bild); break;
    case 9: Liveoptionen(); break;
    default: break;
    }
}

void Invertierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (!bild) return;
    switch (item) {
    case 1: Bildinvertieren(bild, false); break;
    case 2:
    case 3:
    // Items 2, 3 and 4 pass 0, 1 and 2 as the variant.
    case 4: Negativinvertieren(bild, item - 2, false); break;
    case 5: Filmorderinvertieren(bild, false); break;
    case 6: Invertcolortable(bild, false); break;
    case 7: Invertalphachannel(bild, false); break;
    default: break;
    }
}

void Spiegelnmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // Other items are turned away before the undo level is made, so they leave no level behind.
    if (!bild || (item != 1 && item != 2)) return;
    // Unlike the rotate items, mirroring makes this level when there is a selection too.
    Geometrieundo(bild, kUndotextspiegeln, kUndoinhaltpixel);
    pv::layers::Layerfuerganzbildeinrechnen(bild);
    if (item == 1)
        Spiegelnanderyachse(bild, true, 0, true);
    else
        Spiegelnanderxachse(bild, true, 0, true);
}

void Bildverschiebenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    if (Bildrec* bild = Bild(k)) Bildshift(bild, item);
}

void Alphakanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (!bild) return;
    switch (item) {
    case 1: Alphakanal(bild, 1); break;
    case 2: Alphakanalweghinzu(bild); break;
    case 3: Alphakanalalsbild(bild, true); break;
    case 4: Alphakanalaustransparenz(bild, true); break;
    case 5:
        // Item 5 is item 4 with one step before it: the selection must be made transparent first,
        // so that the alpha channel derived from the transparency takes it in.
        Makeselectiontransparent(bild);
        Alphakanalaustransparenz(bild, true);
        break;
    case 7: Premultipliedtononpremultiplied(bild, true); break;
    case 8: Nonpremultipliedtopremultiplied(bild, true); break;
    case 10: Flattenalphakanal(bild, true); break;
    case 12: Invertalphachannel(bild, false); break;
    case 14: Flattenlayer(bild, 1); break;
    default:
        // Items from 16 on are the image's paths, which Alphakanalmenueflagssetzen appends after
        // the 14 fixed items and a separator at 15. Item 16 is therefore path 0 and item 18 path
        // 2; adding a fixed item means changing both places.
        if (item >= 16) {
            Pfadausdehnung ausdehnung;
            Pfadinalpha(bild, item - 16, false, ausdehnung);
        }
        break;
    }
}

void Farbmodusmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // The item number is passed on as the mode itself. The check marks in
    // Bilduntermenueflagssetzen compare Farbmodus with the same numbers, so the order of the items
    // cannot change alone.
    if (!bild || item < 1 || item > 5) return;
    Moduswechselausfuehren(bild, item, 0);
}
