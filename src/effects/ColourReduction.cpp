/*
 * Runs a modal dialog that edits the colour-reduction settings in the shared parameter record and
 * can start the depth change with them. Stored values are zero-based indexes, while the dialog
 * works with item numbers, so each radio group is translated by its first item on the way in and
 * back on the way out. The loop only changes controls; a palette file is the exception, as it goes
 * straight into the global colour table and its count.
 */
#include "effects/ColourReduction.h"

#include <algorithm>

#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/PaletteFiles.h"
#include "records/Bildrec.h"

SInt32 G_paletteanz = 256;

namespace {

enum : SInt16 {
    kColourReductionOk = 1,           // stores the settings
    kColourReductionAbbrechen = 2,
    kReservekeine = 3, // reserve radio buttons 3 to 5
    kReserve32 = 5,
    kDither = 6,
    kPaletteladen = 7,
    kOptimal = 8,      // palette kind radio buttons 8 to 13
    kEigene = 10,
    kPalm = 13,
    kAmanfang = 14,
    kUmwandeln = 15,   // stores the settings and converts
    kMediancut = 17,   // quantiser radio buttons 17 to 19
    kNeuquant = 19,
};

// Falls back to the first item when none of the group is on, so the subtraction in the caller
// gives an index from 0 to letzter - erster.
SInt16 Gewaehlt(DialogRef d, SInt16 erster, SInt16 letzter) {
    for (SInt16 i = erster; i <= letzter; ++i)
        if (Controlstatusholen(d, i)) return i;
    return erster;
}

// Reserved entries apply to the optimal palette only. Call this after each change of the palette
// kind, by click or by code, or the three buttons keep their old state.
void Reserveschalten(DialogRef d) {
    const bool optimal = Controlstatusholen(d, kOptimal);
    for (SInt16 i = kReservekeine; i <= kReserve32; ++i) Controlflagsetzen(d, i, optimal);
}

}  // namespace

void Farbreduktionsparameter(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kFarbreduktiondialogposslot];
    DialogRef d = Modalzeichnennoshow(kFarbreduktiondialog, position);
    if (!d) return;
    // The clamp keeps a stored value outside 0 to 5 from selecting an item beyond the group. A
    // stored 2 gives item 10, kEigene.
    Radiobuttons(d, kOptimal, kPalm, SInt16(kOptimal + std::clamp<SInt32>(p.Editcalcualateoptimalcolors, 0, 5)));
    Radiobuttons(d, kReservekeine, kReserve32,
                 SInt16(kReservekeine + std::clamp<SInt32>(p.Colorreductionreserveindex, 0, 2)));
    Controlstatussetzen(d, kDither, p.Editditherduringcolordepthchange != 0);
    Controlstatussetzen(d, kAmanfang, p.Editcolorsatbeginning != 0);
    Radiobuttons(d, kMediancut, kNeuquant, SInt16(kMediancut + std::clamp<SInt32>(p.Editcolorreductionmethod, 0, 2)));
    Reserveschalten(d);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item >= kReservekeine && item <= kReserve32) {
            Radiobuttons(d, kReservekeine, kReserve32, item);
        } else if (item == kDither || item == kAmanfang) {
            Checkbox(d, item);
        } else if (item >= kOptimal && item <= kPalm) {
            Radiobuttons(d, kOptimal, kPalm, item);
            Reserveschalten(d);
        } else if (item >= kMediancut && item <= kNeuquant) {
            Radiobuttons(d, kMediancut, kNeuquant, item);
        } else if (item == kPaletteladen) {
            SInt32 anzahl = 0;
            // The count and the selected kind change only when the load succeeds with at least one
            // colour.
            if (Paletteoeffnen(G_palettearr, 256, 0, anzahl) && anzahl > 0) {
                G_paletteanz = anzahl;
                Radiobuttons(d, kOptimal, kPalm, kEigene);
                Reserveschalten(d);
            }
        }
    } while (item != kColourReductionOk && item != kColourReductionAbbrechen && item != kUmwandeln);

    // OK and Convert both store. The controls must be read before ModalLoeschen takes the dialog
    // away.
    if (item != kColourReductionAbbrechen) {
        p.Editcalcualateoptimalcolors = Gewaehlt(d, kOptimal, kPalm) - kOptimal;
        p.Colorreductionreserveindex = SInt16(Gewaehlt(d, kReservekeine, kReserve32) - kReservekeine);
        p.Editditherduringcolordepthchange = Controlstatusholen(d, kDither) ? 1 : 0;
        p.Editcolorsatbeginning = Controlstatusholen(d, kAmanfang) ? 1 : 0;
        p.Editcolorreductionmethod = Gewaehlt(d, kMediancut, kNeuquant) - kMediancut;
    }
    ModalLoeschen(d, position);
    if (item == kUmwandeln) {
        // Sixteen colours fit into 4-bit indexes; a count of 17 needs 8 bits.
        const SInt16 tiefe = G_paletteanz <= 16 ? 4 : 8;
        Farbtiefeaendern(bild, tiefe, false, true, true, 0, p.Editditherduringcolordepthchange,
                         p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning, p.Colorreductionreserveindex);
    }
}
