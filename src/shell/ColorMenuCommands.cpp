// The Colors menu with the depth submenu of deep images, the Effects menu
// and its dither, filter-matrix, colour-space, channel and colour-blindness
// submenus.
#include <algorithm>

#include "effects/DitheringDialogs.h"
#include "effects/GammaDialog.h"
#include "effects/ColourReduction.h"
#include "effects/CentreFilter.h"
#include "effects/Channels.h"
#include "effects/ColourEffects.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"
#include "effects/ImageCalculator.h"
#include "effects/MedianDialogs.h"
#include "effects/PaletteEditor.h"
#include "effects/PaletteOperations.h"
#include "effects/RedEyeGlassGrid.h"
#include "effects/DriMaker.h"
#include "effects/EdgeAndFrame.h"
#include "effects/Fringe.h"
#include "effects/Repeat.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "processing/ColourModes.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "processing/ColourSpace.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GammaCorrection.h"
#include "effects/SharpenDialogs.h"
#include "effects/UnsharpDialogs.h"
#include "shell/ImageMenuCommands.h"
#include "shell/MenuDispatch.h"
#include "records/Bildrec.h"
#include "browser/BrowserNotes.h"

namespace {

// Each handler turns the number of a chosen menu item into one call on the image of the menu
// context. The numbers are positions in the menus, so moving an item in a menu means changing its
// case here as well, and positions without a case do nothing. Bild supplies the image and a
// handler stops when there is none, apart from three Effects commands that run before that test.
// Depth changes from the Colors menu and its submenu go through Tiefeaendern, which adds the
// stored colour-reduction settings.
constexpr SInt16 kColorsMenu = 164;
constexpr SInt16 kEffectsMenu = 132;
constexpr SInt16 kDitherMenu = 140;
constexpr SInt16 kFilterMatrixMenu = 142;
constexpr SInt16 kWeissabgleichnotiz = 44;

// Gives nil whenever the context is not an image, even if its pointer is set, so the handlers need
// to test just one value.
Bildrec* Bild(const Menuekontext& k) { return k.istbild ? k.bild : nullptr; }

// A depth change with the colour-reduction settings, as the menu asks for it.
void Tiefeaendern(Bildrec* bild, SInt16 tiefe, bool grau) {
    // The settings are read at the moment of the change, so a dither option switched by item 5 of
    // the Colors menu already counts for the next depth change.
    const Parameterrec& p = *G_origingParameterPtr;
    Farbtiefeaendern(bild, tiefe, grau, true, true, 0, p.Editditherduringcolordepthchange,
                     p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning, p.Colorreductionreserveindex);
}

}  // namespace

void Farbenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // This also stops the dither switch of item 5, although that item changes a setting and not
    // the image.
    if (!bild || !k.farbbefehleerlaubt) return;
    Parameterrec& p = *G_origingParameterPtr;
    switch (item) {
    case 1:
        // Turns the image grey at the depth it already has; 1-bit images and those above 8 bits
        // are left alone.
        if (bild->Bildtiefe >= 2 && bild->Bildtiefe <= 8) Tiefeaendern(bild, SInt16(bild->Bildtiefe), true);
        break;
    case 2:
    case 3:
    // Items 2, 3 and 4 pass the modes 0, 1 and 2.
    case 4: Graustufennachrgb(bild, SInt16(item - 2), true, 0); break;
    // A stored value other than 1 counts as off and becomes 1.
    case 5: p.Editditherduringcolordepthchange = p.Editditherduringcolordepthchange == 1 ? 0 : 1; break;
    case 7: Bildpalettebearbeiten(bild); break;
    case 8:
    case 9: Palettesortieren(bild, item == 8, false); break;
    case 10: Palettesystemkonform(bild, 1, 1); break;
    case 11: Minimalepalette(bild, 1); break;
    case 13: Farbtiefevariabel(bild); break;
    case 20: Farbreduktionsparameter(bild); break;
    case 22: Farbentauschen(bild); break;
    case 24: Dosepia(bild, false); break;
    case 26: Docolorize(bild); break;
    // The six depth items must stay consecutive, because the depth is a shift by the distance from
    // item 14: item 17 gives 1 << 3 = 8 bits.
    default:
        // 1, 2, 4, 8, 16 and 32 bits.
        if (item >= 14 && item <= 19) Tiefeaendern(bild, SInt16(1 << (item - 14)), false);
        break;
    }
}

void Farbtiefemenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // Here the shift is the item number itself, so items 1 to 4 give 2, 4, 8 and 16, all with the
    // grey flag set.
    if (!bild || !k.farbbefehleerlaubt || bild->Bildtiefe <= 8 || item < 1 || item > 4) return;
    Tiefeaendern(bild, SInt16(1 << item), true);
}

void Effektemenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // This item and the next two are handled before the image is looked up, so they work with no
    // image window in front.
    if (item == 18) {
        Drimaker();
        return;
    }
    if (item == 28) {
        Removeredeyesettings();
        return;
    }
    if (item == 32) {
        Imagecalculator();
        return;
    }
    Bildrec* bild = Bild(k);
    if (!bild) return;
    const Parameterrec& p = *G_origingParameterPtr;
    switch (item) {
    case 3:
        if (bild->Bildtiefe > 1) Gammakorrektur(bild);
        break;
    case 4: Unsharpmask(bild); break;
    case 5: Enhancelocalcontrast(bild); break;
    case 6: Kantenverstaerkung(bild); break;
    case 8: Benutzerdefiniertesfilter(bild); break;
    case 11: pv::shell::Klickmodusstarten(bild, 5); break;  // the unskew handles
    case 12:
        // The click on a neutral place that becomes white.
        Notealrtausfuehren(kWeissabgleichnotiz, Str255(), 0);
        // The click mode begins after the note has been shown, so the instruction comes before the
        // click it asks for.
        pv::shell::Klickmodusstarten(bild, 8);
        break;
    case 27: pv::shell::Klickmodusstarten(bild, 4); break;  // the oval dragged round a red eye
    case 13: Glassblocks(bild); break;
    case 14: Shadoweffekt(bild, true, p.Editshadowdepth); break;
    case 15: Centerfilter(bild); break;
    case 16: Edgeandframefilter(bild); break;
    case 17: Ausfransenfilter(bild, false, 0, 0, RGBColor{}); break;
    case 19: Funktionrepeat(bild); break;
    case 21: Quicktimesingleeffect(bild, 1); break;
    case 22: Quicktimesingleeffect(bild, 0); break;
    case 26: {
        // No oval has been dragged on this path, so the area is passed with all sides zero.
        Rect bereich{};
        Removeredeye(bild, bereich);
        break;
    }
    case 30: Overlaygrid(bild); break;
    default: break;
    }
}

void Rastermenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    // One test covers the whole submenu: an image of 1 bit has no depth left to dither down from.
    if (!bild || bild->Bildtiefe <= 1) return;
    switch (item) {
    case 1:
    case 2: Floydsteinberg(bild, item - 1); break;
    case 4: Swstich(bild); break;
    case 6: Ditherndialog(bild); break;
    case 8:
    case 9:
    // The argument grows by two per item: 8, 9 and 10 give 2, 4 and 6.
    case 10: Ordereddithern(bild, 2 * item - 14, false); break;
    default: break;
    }
}

void Filtermatrixmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (!bild) return;
    Str255 name;
    // The matrix is chosen by the text of the item and not by its position, so the submenu may be
    // reordered, but an item's text must stay the name under which its matrix is found.
    GetMenuItemText(GetMenuHandle(kFilterMatrixMenu), MenuItemIndex(item), name);
    Matrixnameanwenden(bild, name, false);
}

void Farbraummenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // The item number is passed on unchanged, so the order of this submenu is part of the
    // agreement with Farbraum.
    if (Bildrec* bild = Bild(k)) Farbraum(bild, 1, item, 0);
}

void Kanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (!bild) return;
    switch (item) {
    case 1: Splitchannels(bild); break;
    case 2: Splitchannelssub(bild); break;
    case 3: Joinchannels(bild); break;
    case 4:
    case 5:
    // Items 4, 5 and 6 select the swaps 0, 1 and 2.
    case 6: Swapchannels(bild, item - 4); break;
    case 8: Optimizeblue(bild); break;
    case 10: Moveintored(bild); break;
    case 12: Mergeframesintowindow(bild); break;
    case 14: Halbbild(bild, 0, false); break;
    case 15: Halbbild(bild, 1, false); break;
    case 16: Reverse(bild, false); break;
    case 18: Removeblue(bild); break;
    case 20: nativeConvertToFilmstrip(bild); break;
    default: break;
    }
}

void Farbenblindheitmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = Bild(k);
    if (bild && (item == 1 || item == 2)) Simulatecolorblindness(bild, item - 1);
}
