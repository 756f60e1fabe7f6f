// Stand-ins of the routines that the browser's clicks, keys, selection and
// refresh call in the window's drawing, layout and preview tasks, until those
// are built: each records its call in the stand-ins' call log and does the
// least that is sound.
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserInputStandIns.h"
#include "browser/BrowserRedraw.h"

#include "browser/BrowserSelection.h"
#include "foundation/NotAvailable.h"

// The status line's item counts are what the selection changes visibly.
void Toolsymbolezeichnen(Browserrec* browser) {
    pv::standins::Record("Toolsymbolezeichnen", browser);
    Itemsausgeben(browser);
}
void Killthread(Browserrec* browser) { pv::standins::Record("Killthread", browser); }
void Browsergroesseindexsetzen(Browserrec* browser, SInt16 index, bool fragen) {
    pv::standins::NotBuilt("Browsergroesseindexsetzen", "Thumbnail Size", browser, {index, fragen ? 1 : 0});
}
void Browserdateimitindexausgeben(Browserrec* browser, Browserdateirec*, SInt32 index) {
    SInt32 column = 0, row = 0;
    if (!browser || !Browserzellesichtbar(browser, index, column, row)) return;
    Browsereinausgeben(browser, index, SInt16(column * browser->Zellenbreite), SInt16(row * browser->Zellenhoehe));
}
