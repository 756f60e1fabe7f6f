// Brings every open browser in line with the settings after they changed.

#include "browser/BigPreview.h"
#include "browser/BrowserLayout.h"
#include "prefs/Parameterrec.h"
#include "prefs/SmallDialogs.h"
#include "records/BrowserRecords.h"

void Updateallbrowsers() {
    if (!G_anfbrowserptr || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes) {
        const SInt32 hoehe = b->Toolbarhoehe;
        if (p.Browsershowtools) {
            if (hoehe == 0) {
                Browsertoolseinaus(b);
            } else if (Gettoolheight() * p.Browsershowtools != hoehe) {
                // Off and on again, so that the bar is rebuilt at its new height.
                Browsertoolseinaus(b);
                Browsertoolseinaus(b);
            }
        } else if (hoehe != 0) {
            Browsertoolseinaus(b);
        }
        if ((G_origingParameterPtr->Browsershowpreviewtext != 0) != (b->Zeigepreviewtext != 0))
            Browserpreviewtexteinaus(b);
    }
}
