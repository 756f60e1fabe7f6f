// Stand-ins of the browser window's drawing that drags over it ask for: the
// folder tree rows, the favourites and the cells of entries. The browser
// window's own work replaces them.
#include "records/BrowserRecords.h"
#include "browser/BrowserRedraw.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "foundation/StandInCallLog.h"

namespace {
void BrowserDropStandInsRecord(const char* name, Browserrec* b, SInt32 number, bool flag) {
    pv::standins::RecordCall(name, b ? b->Browserfenster : nullptr, b, number, flag ? "1" : "0");
}
}  // namespace



void Redrawonefavorite(Browserrec* browser, SInt32 index, bool hervorgehoben) {
    BrowserDropStandInsRecord("Redrawonefavorite", browser, index, hervorgehoben);
}

void Favoritenhoeheanpassen(Browserrec* browser) { BrowserDropStandInsRecord("Favoritenhoeheanpassen", browser, 0, false); }

void Redrawfavorites(Browserrec* browser) { BrowserDropStandInsRecord("Redrawfavorites", browser, 0, false); }



