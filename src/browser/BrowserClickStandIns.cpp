#include "browser/BigPreview.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserWindow.h"
#include "browser/IptcPanel.h"

#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "windows/WindowStandIns.h"

namespace {

void Record(const char* routine, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, number, {}, false});
}

void Close(WindowRef& window) {
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
    window = nullptr;
}

}  // namespace

void Klickinsubbrowser(Browserrec* browser, Point, WindowRef window, const EventRecord&) {
    Record("Klickinsubbrowser", window, browser);
}
void Browsergroesseaendern(Browserrec* browser, Point) {
    Record("Browsergroesseaendern", nullptr, browser);
}
void Browsersubgroesseaendern(Browserrec* browser, Point) {
    Record("Browsersubgroesseaendern", nullptr, browser);
}
void Browserpreviewfensterloeschen(Browserrec* browser) {
    Record("Browserpreviewfensterloeschen", browser ? browser->Previewfenster : nullptr, browser);
    if (!browser) return;
    // The preview lives in its own preview window or else in the sub-window.
    Close(browser->Previewfenster ? browser->Previewfenster : browser->Subfenster);
}
void Browseriptcfensterloeschen(Browserrec* browser) {
    Record("Browseriptcfensterloeschen", browser ? browser->Iptcfenster : nullptr, browser);
    if (browser) Close(browser->Iptcfenster);
}
void Browsertoolseinaus(Browserrec* browser) { Record("Browsertoolseinaus", nullptr, browser); }

bool Getparidandname(SInt16 volume, SInt32 dirID, Str31& name, SInt32& parentID) {
    Record("Getparidandname", nullptr, nullptr, dirID);
    return Getparentdiridandcurname(volume, dirID, parentID, name) == noErr;
}
