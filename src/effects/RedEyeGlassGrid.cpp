/*
 * Removes red eyes, draws glass blocks and overlays a line grid, with the settings kept in the
 * global parameter record. Glassblocks and Overlaygrid ask first and touch pixels only after OK:
 * the values are limited and stored, the dialog is deleted, an undo level is saved, and then the
 * locked buffer is changed. Removeredeye shows no settings dialog; it uses what
 * Removeredeyesettings stored and works on selection data that it fetches from the image and hands
 * back.
 */
#include "effects/RedEyeGlassGrid.h"

#include <algorithm>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/EffectKernels.h"
#include "processing/PixelAccess.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/Selection.h"
#include "windows/WindowTitles.h"

namespace {

// Alert 147 tells that nothing was changed, 148 that the image is not 32 bits deep, 149 that there
// is no selection.
constexpr SInt16 kRoteaugenkeinealert = 147;
constexpr SInt16 kRoteaugentiefealert = 148;
constexpr SInt16 kRoteaugenauswahlalert = 149;
constexpr SInt16 kRoteaugenundotext = 35;
constexpr SInt16 kRoteaugendialog = 455, kRoteaugenslot = 128;
constexpr SInt16 kGlasdialog = 474, kGlasslot = 148, kGlasundotext = 56;
constexpr SInt16 kGitterdialog = 437, kGitterslot = 95, kGitterundotext = 36;

// May be nil, so each entry point and draw procedure tests it before reading a setting.
Parameterrec* RedEyeP() { return G_origingParameterPtr; }

void Rotaugenfarbezeichnen(DialogRef d, DialogItemIndex item) {
    if (RedEyeP()) Farbfeldmitrahmen(d, SInt16(item), RedEyeP()->Editredeyereplacecolor);
}

void Overlaygridfarbezeichnen(DialogRef d, DialogItemIndex item) {
    if (RedEyeP()) Farbfeldmitrahmen(d, SInt16(item), RedEyeP()->Displayoverlaygridcolor);
}

// Draws a swatch at once instead of waiting for an update. The draw procedure works in the current
// port, so the dialog's port is made current for it and the former one restored.
void RedEyeNeuzeichnen(DialogRef d, SInt16 item, void (*zeichnen)(DialogRef, DialogItemIndex)) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    zeichnen(d, item);
    SetPort(alt);
}

}  // namespace

// First looks for one red pixel inside the selection, then saves the undo level and repaints.
// Returns false, after an alert, for a wrong depth, a missing selection or an unchanged image.
bool Removeredeye(Bildrec* bild, Rect& bereich) {
    if (!bild || !bild->Bildgworld || !RedEyeP()) return false;
    Parameterrec& p = *RedEyeP();
    // The limited level is written back to the record, so a stored 0 becomes 1 for later uses too.
    p.Editredeyedetectionlevel = std::clamp<SInt32>(p.Editredeyedetectionlevel, 1, 90);
    if (bild->Bildtiefe != 32) {
        ALRTOK(kRoteaugentiefealert, Str255(), Str255(), 0);
        return false;
    }
    if (!bild->Markierungsregion) {
        ALRTOK(kRoteaugenauswahlalert, Str255(), Str255(), 0);
        return false;
    }
    GWorldPtr puffer = nullptr, alpha = nullptr;
    bool kopie = false;
    if (!Pvgetselectiondata(bild, puffer, alpha, kopie) || !puffer) return false;
    RgnHandle region = bild->Markierungsregion;
    // Takes buffer coordinates and tests them against the region without an offset. Point expects
    // the vertical coordinate first.
    auto drinnen = [&](SInt32 x, SInt32 y) { return PtInRgn(Point{SInt16(y), SInt16(x)}, region) != 0; };
    // Only with red pixels is an undo level saved and anything changed.
    bool rot = false;
    {
        // The lock ends with this block, before the undo level is saved.
        pv::bridges::GWorldLock sperre(puffer);
        pv::processing::detail::Pixel px(puffer);
        for (SInt32 y = 0; y < px.hoehe && !rot; ++y) {
            const UInt8* z = px.Zeile(y);
            // Pixels take 4 bytes with red, green and blue at offsets 1 to 3, so pixel 2 is read
            // from bytes 9, 10 and 11. The region is asked only for pixels already judged red, and
            // both loops stop at the first hit.
            for (SInt32 x = 0; x < px.breite && !rot; ++x)
                rot = pv::processing::Roteaugenpixelrot(z[4 * x + 1], z[4 * x + 2], z[4 * x + 3],
                                                       p.Editredeyedetectionlevel) &&
                      drinnen(x, y);
        }
    }
    SInt32 geaendert = 0;
    if (rot) {
        // Must come before the repainting, or the level would hold the changed pixels.
        Bildretten(bild, kRoteaugenundotext, kUndoinhaltpixel, true);
        Rect r{};
        {
            pv::bridges::GWorldLock sperre(puffer);
            geaendert = pv::processing::Roteaugenentfernen(puffer, p.Editredeyedetectionlevel, p.Editredeyedarkenlevel,
                                                          p.Editredeyereplacecolor, drinnen, r);
        }
        if (geaendert > 0) {
            // Moves the changed area from buffer to image coordinates: columns 10 to 15 of a
            // selection starting at 100 become 110 to 115.
            OffsetRect(&r, SInt16(bild->Markierungsrect.left), SInt16(bild->Markierungsrect.top));
            // An empty rectangle is replaced by the first change; later calls widen it, so a
            // caller can collect several repairs in one area.
            if (bereich.right <= bereich.left || bereich.bottom <= bereich.top) bereich = r;
            else UnionRect(&bereich, &r, &bereich);
        }
    }
    // The data goes back even when nothing changed; the last argument tells whether the pixels
    // did.
    Pvreturnselectiondata(bild, puffer, alpha, kopie, geaendert > 0);
    if (geaendert == 0) {
        ALRTOK(kRoteaugenkeinealert, Str255(), Str255(), 0);
        return false;
    }
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    return true;
}

void Removeredeyesettings() {
    if (!RedEyeP() || !G_dialogposptr) return;
    Parameterrec& p = *RedEyeP();
    SInt32& position = G_dialogposptr->pos[kRoteaugenslot];
    DialogRef d = ModalZeichnen(kRoteaugendialog, position);
    if (!d) return;
    Integersetzen(d, 4, p.Editredeyedarkenlevel);
    Integersetzen(d, 7, p.Editredeyeprosmallpercentage);
    Integersetzen(d, 12, p.Editredeyedetectionlevel);
    Itemtextselektieren(d, 4);
    UserItemUPP feld = Useritemsetzen(d, 10, Rotaugenfarbezeichnen);
    // The picker and the defaults button write the colour into the record at once, because the
    // swatch is drawn from there. Cancel needs this copy to undo that.
    const RGBColor vorher = p.Editredeyereplacecolor;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        if (item == 10) {
            RGBColor neu{};
            if (GetColor(Point{0, 0}, Str255(), &p.Editredeyereplacecolor, &neu)) {
                p.Editredeyereplacecolor = neu;
                RedEyeNeuzeichnen(d, 10, Rotaugenfarbezeichnen);
            }
        } else if (item == 14) {
            // Loads the default values. The numbers go into the text fields and reach the record
            // only through OK. Multiplying by 257 repeats the byte in both halves of a 16-bit
            // component, so 106 becomes 27242.
            p.Editredeyereplacecolor = RGBColor{106 * 257, 106 * 257, 106 * 257};
            Integersetzen(d, 4, 25);
            Integersetzen(d, 7, 20);
            Integersetzen(d, 12, 30);
            Itemtextselektieren(d, 4);
            RedEyeNeuzeichnen(d, 10, Rotaugenfarbezeichnen);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        // Entries outside the ranges are pulled to the nearest limit, so 150 is stored as 100
        // here.
        p.Editredeyedarkenlevel = std::clamp<SInt32>(Integerholen(d, 4), 0, 100);
        p.Editredeyeprosmallpercentage = std::clamp<SInt32>(Integerholen(d, 7), 5, 50);
        p.Editredeyedetectionlevel = std::clamp<SInt32>(Integerholen(d, 12), 1, 90);
    } else {
        p.Editredeyereplacecolor = vorher;
    }
    ModalLoeschen(d, position);
    Useritemfreigeben(feld);
}

void Glassblocks(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !RedEyeP() || !G_dialogposptr) return;
    Parameterrec& p = *RedEyeP();
    SInt32& position = G_dialogposptr->pos[kGlasslot];
    DialogRef d = ModalZeichnen(kGlasdialog, position);
    if (!d) return;
    Integersetzen(d, 7, p.Editglassblockswidth);
    Itemtextselektieren(d, 7);
    // Remembers the chosen button, 5 for kind 1 and 4 for any other stored kind, so OK need not
    // ask the controls.
    SInt16 art = p.Editglassblockskind == 1 ? 5 : 4;
    Radiobuttons(d, 4, 5, art);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        if (item == 4 || item == 5) {
            art = item;
            Radiobuttons(d, 4, 5, art);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        // A width below 5 becomes 5, one above 1000 becomes 1000.
        p.Editglassblockswidth = std::clamp<SInt32>(Integerholen(d, 7), 5, 1000);
        p.Editglassblockskind = art == 5 ? 1 : 0;
    }
    ModalLoeschen(d, position);
    // Cancel leaves here, after the dialog is gone and before an undo level is made.
    if (item != 1) return;
    Bildretten(bild, kGlasundotext, kUndoinhaltpixel, true);
    Mausformsetzen(kMausformUhr);
    // A selection with a buffer of its own receives the effect there; otherwise the whole image
    // does.
    GWorldPtr gw = bild->Markierungsgworld ? bild->Markierungsgworld : bild->Bildgworld;
    {
        pv::bridges::GWorldLock sperre(gw);
        pv::processing::Glasbloecke(gw, p.Editglassblockswidth, p.Editglassblockskind);
    }
    Mausformsetzen(kMausformPfeil);
    Bildgeaendert(bild, true, true, true, false);
}

void Overlaygrid(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !RedEyeP() || !G_dialogposptr) return;
    Parameterrec& p = *RedEyeP();
    SInt32& position = G_dialogposptr->pos[kGitterslot];
    DialogRef d = ModalZeichnen(kGitterdialog, position);
    if (!d) return;
    Integersetzen(d, 4, p.Displayoverlaygridwidth);
    Integersetzen(d, 8, p.Displayoverlaygridpenwidth);
    Itemtextselektieren(d, 4);
    UserItemUPP feld = Useritemsetzen(d, 6, Overlaygridfarbezeichnen);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        if (item == 6) {
            RGBColor neu{};
            if (GetColor(Point{0, 0}, Str255(), &p.Displayoverlaygridcolor, &neu)) {
                p.Displayoverlaygridcolor = neu;
                RedEyeNeuzeichnen(d, 6, Overlaygridfarbezeichnen);
            }
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        // The limit of at least 2 also keeps the drawing loops moving, since a distance of 0 would
        // never reach the edge.
        p.Displayoverlaygridwidth = std::clamp<SInt32>(Integerholen(d, 4), 2, 1024);
        p.Displayoverlaygridpenwidth = std::clamp<SInt32>(Integerholen(d, 8), 1, 20);
    }
    ModalLoeschen(d, position);
    Useritemfreigeben(feld);
    if (item != 1) return;
    Bildretten(bild, kGitterundotext, kUndoinhaltpixel, true);
    const SInt32 abstand = p.Displayoverlaygridwidth, stift = p.Displayoverlaygridpenwidth;
    // QuickDraw coordinates are signed 16-bit numbers, so in an image 40000 pixels wide the lines
    // end at 32767.
    const SInt32 breite = std::min<SInt32>(bild->Bildbreite, 32767), hoehe = std::min<SInt32>(bild->Bildhoehe, 32767);
    // Saves the current port before the image's buffer becomes the drawing target; the matching
    // restore follows the block.
    GWorldRetten();
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        PrvSetGWorld(bild->Bildgworld);
        Rect grenzen{};
        GetPortBounds(bild->Bildgworld, &grenzen);
        // Opens the clip to the whole buffer, so that a clip left in this port cannot cut the
        // lines.
        ClipRect(&grenzen);
        RGBForeColor(&p.Displayoverlaygridcolor);
        PenSize(SInt16(stift), SInt16(stift));
        // With a height of 100 and a distance of 40 the lines start at rows 0, 40 and 80. The pen
        // hangs below and to the right of its position, so a pen of 3 covers rows 40 to 42.
        for (SInt32 y = 0; y < hoehe; y += abstand) {
            MoveTo(0, SInt16(y));
            LineTo(SInt16(breite), SInt16(y));
        }
        for (SInt32 x = 0; x < breite; x += abstand) {
            MoveTo(SInt16(x), 0);
            LineTo(SInt16(x), SInt16(hoehe));
        }
        // Pen size and colour stay with the buffer's port, so both are set back for later drawing
        // into the image.
        PenSize(1, 1);
        const RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
    }
    GWorldRestaurieren();
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    Bildgeaendert(bild, true, true, true, false);
}
