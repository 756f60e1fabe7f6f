#include "browser/BigPreview.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/DropList.h"
#include "browser/EmailFiles.h"
#include "browser/ExifDates.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/NotAvailable.h"
#include "metadata/Exif.h"
#include "records/Bildrec.h"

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
    if (!bild || !bild->Exifdaten) return;
    // The date the picture was taken, else the date of the file's last change.
    const std::pair<UInt16, UInt16> orte[] = {{kExifIfdExif, 0x9003}, {kExifIfd0, 0x0132}};
    for (const auto& [ifd, tag] : orte) {
        UInt32 laenge = 0;
        UInt8* daten = nullptr;
        UInt16 typ = 0;
        if (!ExifFindTag(bild->Exifdaten, ifd, tag, laenge, daten, typ) || !daten) continue;
        std::string text(reinterpret_cast<const char*>(daten), std::min<UInt32>(laenge, 255));
        text = text.substr(0, text.find('\0'));
        if (!text.empty()) {
            datum = Str255(text);
            return;
        }
    }
}

void Browserkontextzustandholen(Browserrec* browser, Browserkontextzustand& zustand) {
    zustand = Browserkontextzustand{};
    Record("Browserkontextzustandholen", browser);
    Browsergetselectcount(browser, zustand.selected);
    zustand.entries = Browserhateintraege(browser) ? std::max<SInt32>(zustand.selected, 1) : 0;
    zustand.locked = Browservolumegesperrt(browser);
}
bool Browsereintragholen(Browserrec*, SInt32, Browsereintraginfo& info) {
    info = Browsereintraginfo{};
    return false;
}
void Browsereintragabwaehlen(Browserrec* browser, SInt32 n) { Record("Browsereintragabwaehlen", browser, {n}); }
bool Browseritemggfmarkieren(Browserrec* browser, Point lokal) {
    Record("Browseritemggfmarkieren", browser, {lokal.h, lokal.v});
    return false;
}
Handle Browserordnerhdlholen(Browserrec* browser, Point lokal, bool& sonderzeile, bool& zeilenart) {
    sonderzeile = zeilenart = false;
    Record("Browserordnerhdlholen", browser, {lokal.h, lokal.v});
    return nullptr;
}
bool Browserordnerspec(Handle, FSSpec& spec) {
    spec = FSSpec{};
    return false;
}
SInt16 Browserzielueberschreiben(const FSSpec& ziel, const FSSpec&) {
    Record("Browserzielueberschreiben", &ziel);
    return 1;
}
void Browservorschauschaltersetzen(Browserrec* browser, SInt16 code) {
    Record("Browservorschauschaltersetzen", browser, {code});
}
bool Browserdropeintragholen(Browserrec* browser, SInt32 n, FSSpec& spec) {
    spec = FSSpec{};
    Record("Browserdropeintragholen", browser, {n});
    return false;
}
