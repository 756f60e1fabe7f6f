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

SInt32 Blistehoehe(Browserrec*, SInt32& grundlinie) {
    grundlinie = 13;
    return 18;
}

void Drawblisteitem(Browserrec* browser, SInt32 zeile, SInt32, SInt32, bool hervorgehoben, SInt32, bool) {
    BrowserDropStandInsRecord("Drawblisteitem", browser, zeile, hervorgehoben);
}

void Redrawonefavorite(Browserrec* browser, SInt32 index, bool hervorgehoben) {
    BrowserDropStandInsRecord("Redrawonefavorite", browser, index, hervorgehoben);
}

void Favoritenhoeheanpassen(Browserrec* browser) { BrowserDropStandInsRecord("Favoritenhoeheanpassen", browser, 0, false); }

void Redrawfavorites(Browserrec* browser) { BrowserDropStandInsRecord("Redrawfavorites", browser, 0, false); }

void Browsereinausgeben(Browserrec* browser, SInt32 eintrag, SInt16 h, SInt16 v) {
    BrowserDropStandInsRecord("Browsereinausgeben", browser, eintrag, false);
    if (!browser || !browser->Browserfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(browser->Browserfenster);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&browser->Thumbbereich);
    const Rect zelle{SInt16(browser->Thumbbereich.top + v), SInt16(browser->Thumbbereich.left + h),
                     SInt16(browser->Thumbbereich.top + v + browser->Zellenhoehe),
                     SInt16(browser->Thumbbereich.left + h + browser->Zellenbreite)};
    EraseRect(&zelle);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(alt);
}


