#include "browser/BrowserEventStandIns.h"
#include "browser/BigPreview.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/SpotlightSearch.h"
#include "windows/ScrollBars.h"

#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"

namespace {
struct Panes {
    Rect items{}, liste{}, preview{}, favoriten{};
};
Panes& P() {
    static Panes p;
    return p;
}
void BrowserEventStandInsRecord(const char* name, Browserrec* browser, SInt32 number = 0) {
    pv::standins::RecordCall(
        pv::standins::Call{name, browser ? browser->Browserfenster : nullptr, browser, number, {}, false});
}
}  // namespace

void Redrawbpreview(Browserrec* b) { BrowserEventStandInsRecord("Redrawbpreview", b); }
void Redrawpreviewscroll(Browserrec* b) { BrowserEventStandInsRecord("Redrawpreviewscroll", b); }
void Browserexifscrollen(Browserrec* b, SInt32 delta) { BrowserEventStandInsRecord("Browserexifscrollen", b, delta); }
void Browserfavscrollen(Browserrec* b, SInt32 delta) { BrowserEventStandInsRecord("Browserfavscrollen", b, delta); }
void Previewscrollrectholen(Browserrec*, Rect& r) { r = P().preview; }
void Browserdospotlightsearch(Browserrec* b, SInt32, SInt32, SInt32) { BrowserEventStandInsRecord("Browserdospotlightsearch", b); }

namespace pv::standins {
void SetBrowserPaneRects(const Rect& items, const Rect& liste, const Rect& preview, const Rect& favoriten) {
    P() = Panes{items, liste, preview, favoriten};
}
}  // namespace pv::standins
