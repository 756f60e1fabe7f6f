// The options dialog of reading a PDF page (dialog 4004): resolution,
// depth, dithering, media or crop box, and whether to ask again. The answers
// are stored in the settings and handed to the read under way.
#include <algorithm>

#include "formats/tiffjpeg/PdfPages.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"

namespace {

constexpr SInt16 kPdfdialog = 4004;

// The three depth items must stay consecutive and in this order, because the code tests them as a
// range and stores the depth as item minus kPdfsw.
enum : SInt16 {
    kPdfok = 1,
    kPdfabbrechen = 2,
    kPdfaufloesung = 4,
    kPdfsw = 7,
    kPdf256 = 8,
    kPdfmillionen = 9,
    kPdfnichtfragen = 10,
    kPdfdithern = 12,
    kPdfmediabox = 13,
    kPdfcropbox = 14,
};

SInt32 g_pdfdialogposition = 0;

}  // namespace

// False comes back only on Cancel, which Pdfauspacken reports as an aborted read. Without a
// settings record or dialog the result is true and auswahl keeps its values, so the read goes on
// with them.
bool Pdfoptionenfragen(Parameterrec& auswahl) {
    if (!G_origingParameterPtr) return true;
    Parameterrec& p = *G_origingParameterPtr;
    DialogRef dialog = Modalzeichnennoshow(kPdfdialog, g_pdfdialogposition);
    if (!dialog) return true;
    Integersetzen(dialog, kPdfaufloesung, std::clamp(p.Openpdfresolution, kPdfminaufloesung, kPdfmaxaufloesung));
    // Depth 0, 1 or 2 selects item 7, 8 or 9; a stored 5 is clamped to 2 and selects item 9.
    Radiobuttons(dialog, kPdfsw, kPdfmillionen, SInt16(kPdfsw + std::clamp<SInt32>(p.Openpdfdepth, 0, 2)));
    Controlstatusintsetzen(dialog, kPdfnichtfragen, 0);
    Controlstatusintsetzen(dialog, kPdfdithern, p.Openpdfdither != 0 ? 1 : 0);
    Radiobuttons(dialog, kPdfmediabox, kPdfcropbox, p.Openpdfusecropbox != 0 ? kPdfcropbox : kPdfmediabox);
    Itemtextselektieren(dialog, kPdfaufloesung);
    ShowWindow(GetDialogWindow(dialog));
    SInt16 item = 0;
    do {
        // Clicks change only the controls; the settings stay untouched until OK, so Cancel has
        // nothing to undo.
        Modalwartenauftastenormal(dialog, item);
        if (item >= kPdfsw && item <= kPdfmillionen) Radiobuttons(dialog, kPdfsw, kPdfmillionen, item);
        if (item == kPdfmediabox || item == kPdfcropbox) Radiobuttons(dialog, kPdfmediabox, kPdfcropbox, item);
        if (item == kPdfnichtfragen || item == kPdfdithern) Checkbox(dialog, item);
    } while (item != kPdfok && item != kPdfabbrechen);
    const bool ok = item == kPdfok;
    if (ok) {
        // Clamped again because the typed number can lie outside the range.
        p.Openpdfresolution = std::clamp(Integerholen(dialog, kPdfaufloesung), kPdfminaufloesung, kPdfmaxaufloesung);
        // Item 8 gives depth 1, which Pdfauspacken turns into 8 bits; 0 gives 1 bit, and 2 leaves
        // the page at 32.
        for (SInt16 i = kPdfsw; i <= kPdfmillionen; ++i)
            if (Controlstatusholen(dialog, i)) p.Openpdfdepth = i - kPdfsw;
        p.Openpdfdither = Controlstatusholen(dialog, kPdfdithern) ? 1 : 0;
        p.Openpdfusecropbox = Controlstatusholen(dialog, kPdfcropbox) ? 1 : 0;
        if (Controlstatusholen(dialog, kPdfnichtfragen)) p.Openpdfshowdialog = 0;
    }
    ModalLoeschen(dialog, g_pdfdialogposition);
    if (ok) {
        // The caller copied its settings before the dialog opened, so without this the current
        // read would still use the old answers.
        auswahl.Openpdfresolution = p.Openpdfresolution;
        auswahl.Openpdfdepth = p.Openpdfdepth;
        auswahl.Openpdfdither = p.Openpdfdither;
        auswahl.Openpdfusecropbox = p.Openpdfusecropbox;
        auswahl.Openpdfshowdialog = p.Openpdfshowdialog;
    }
    return ok;
}

