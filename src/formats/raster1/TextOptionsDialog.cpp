// The options dialog of the numeric text images (dialog 300): the header
// line, the companion files' extensions, the size and palette entries of
// files without a header line, and how a single file is read. It stores the
// user's answers in the settings.
#include <algorithm>

#include "formats/raster1/PcMacFormats.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"

namespace pv::textoptionen {
// Runs a modal dialog on the shared settings record and copies those settings to another record.
// The dialog's items are filled from the record, changed in a loop, and written back when item 1
// ends that loop. The copying function works on the same set of fields, so a setting added to the
// dialog belongs there too.
constexpr SInt16 kTextoptionendialog = 300;
constexpr int kEndungmax = 5;
// The place in this array is also the index into Unstored1720, both when filling and when reading
// back, so the two loops must keep the same order.
constexpr SInt16 kEndungsitems[4] = {5, 7, 9, 11};
}  // namespace pv::textoptionen

SInt16 Asciioptionendialog() {
    using namespace pv::textoptionen;
    static SInt32 position = 0;
    DialogRef dialog = Modalzeichnennoshow(kTextoptionendialog, position);
    // A dialog that could not be made gives 2, the same result as leaving without storing.
    if (!dialog) return 2;
    Parameterrec& p = *G_origingParameterPtr;
    Controlstatusintsetzen(dialog, 3, p.Saveasciimethod != 0 ? 1 : 0);
    for (int i = 0; i < 4; ++i) ItemTextSetzen(dialog, kEndungsitems[i], Str255(p.Unstored1720[i].view()));
    Integersetzen(dialog, 15, p.Saveasciiwidth);
    Integersetzen(dialog, 16, p.Saveasciiheight);
    Integersetzen(dialog, 17, p.Saveasciicolors);
    Radiobuttons(dialog, 19, 20, p.Openasciiimportfilekind == 1 ? 20 : 19);
    Radiobuttons(dialog, 21, 22, p.Openasciiwhiteiszero != 0 ? 22 : 21);
    Itemtextselektieren(dialog, 5);
    ShowWindow(GetDialogWindow(dialog));
    SInt16 item = 0;
    // The loop changes controls only; leaving with item 2 therefore keeps the settings as they
    // were.
    for (;;) {
        Modalwartenauftastenormal(dialog, item);
        if (item == 1 || item == 2) break;
        if (item == 3) Checkbox(dialog, 3);
        if (item == 19 || item == 20) Radiobuttons(dialog, 19, 20, item);
        if (item == 21 || item == 22) Radiobuttons(dialog, 21, 22, item);
    }
    if (item == 1) {
        p.Saveasciimethod = Controlstatusholen(dialog, 3) ? 1 : 0;
        for (int i = 0; i < 4; ++i) {
            Str255 text;
            Itemtextholen(dialog, kEndungsitems[i], text);
            // Cuts to five characters, so "targa2" is stored as "targa".
            text.setLength(std::min<int>(text.length(), kEndungmax));
            p.Unstored1720[i].assign(text.view());
        }
        // Negative sizes become 0; the palette entries are held to 0..256, so 300 is stored as
        // 256.
        p.Saveasciiwidth = std::max<SInt32>(0, Integerholen(dialog, 15));
        p.Saveasciiheight = std::max<SInt32>(0, Integerholen(dialog, 16));
        p.Saveasciicolors = std::clamp<SInt32>(Integerholen(dialog, 17), 0, 256);
        p.Openasciiimportfilekind = Controlstatusholen(dialog, 20) ? 1 : 0;
        p.Openasciiwhiteiszero = Controlstatusholen(dialog, 22) ? 1 : 0;
    }
    // Comes after the items are read, since they go with the dialog.
    ModalLoeschen(dialog, position);
    return item;
}


void Textoptionenuebernehmen(Parameterrec& ziel) {
    const Parameterrec& p = *G_origingParameterPtr;
    ziel.Saveasciimethod = p.Saveasciimethod;
    for (int i = 0; i < 4; ++i) ziel.Unstored1720[i] = p.Unstored1720[i];
    ziel.Saveasciiwidth = p.Saveasciiwidth;
    ziel.Saveasciiheight = p.Saveasciiheight;
    ziel.Saveasciicolors = p.Saveasciicolors;
    ziel.Openasciiimportfilekind = p.Openasciiimportfilekind;
    ziel.Openasciiwhiteiszero = p.Openasciiwhiteiszero;
}
