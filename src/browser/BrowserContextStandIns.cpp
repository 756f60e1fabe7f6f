#include "browser/BrowserContextStandIns.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Viewallopenwindowsinslideshow() {
    NotBuilt("Viewallopenwindowsinslideshow", "All Windows as Slide Show", nullptr);
}
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art) {
    NotBuilt("Browseremailfiles", "Send by E-Mail", browser ? static_cast<const void*>(browser) : datei, {art});
    return unimpErr;
}
OSErr Browserfilerename(FSSpec& datei) {
    NotBuilt("Browserfilerename", "Rename File", &datei);
    return unimpErr;
}
void Getexifdate(Bildrec* bild, Str255& datum) {
    datum.clear();
    Record("Getexifdate", bild);
}
