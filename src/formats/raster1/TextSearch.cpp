// The text search the encoded-file tests, the open routine and the document
// readers share, and the search by name of the browser's contextual menu.
#include <cstring>
#include <string>
#include <vector>

#include "formats/raster1/UnixFormats.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/UpperServices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kSuchdialog = 4054;
constexpr SInt16 kSuchdialogposslot = 213;
constexpr SInt16 kSuchitemanzahl = 4, kSuchitemrahmen = 5, kSuchitemtext = 7, kSuchitemsuchen = 8;

// The names the last search found, listed in the framed item.
std::vector<std::string>& Suchtreffer() {
    static std::vector<std::string> namen;
    return namen;
}

void Suchrahmenzeichnen(DialogRef dialog, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &art, &h, &r);
    Grauesrechteck(r);
    InsetRect(&r, 1, 1);
    ForeColor(30);  // white
    PaintRect(&r);
    ForeColor(33);  // black
    // One name a line, as many as the frame holds.
    constexpr SInt16 kZeile = 14;
    SInt16 y = SInt16(r.top + kZeile - 2);
    const auto& namen = Suchtreffer();
    for (std::size_t k = 0; k < namen.size() && y < r.bottom - 2; ++k, y = SInt16(y + kZeile)) {
        std::string n = namen[k];
        if (n.size() > 60) n = n.substr(0, 59) + "\xC9";  // an ellipsis after the start of a long name
        MoveTo(SInt16(r.left + 4), y);
        DrawString(Str255(n));
    }
}

}  // namespace

Boolean Searchstr(const Str255& muster, const UInt8* daten, SInt32 laenge, SInt32& pos, SInt32 grenze,
                  bool binaerstopp) {
    const SInt32 n = muster.length();
    if (!daten || pos < 0) return false;
    for (;;) {
        if (binaerstopp && pos < laenge && (daten[pos] < 9 || daten[pos] >= 128)) {
            pos = laenge;
            return false;
        }
        if (n == 0) return true;
        if (SInt64(pos) + n > laenge) return false;
        if (std::memcmp(daten + pos, muster.data + 1, std::size_t(n)) == 0) return true;
        ++pos;
        if (SInt64(pos) + n > laenge || pos > grenze) return false;
    }
}

void Locrsearch(Browserrec* browser) {
    SInt32& position = G_dialogposptr->pos[kSuchdialogposslot];
    DialogRef dialog = ModalZeichnen(kSuchdialog, position);
    if (!dialog) return;
    Suchtreffer().clear();
    UserItemUPP rahmen = Useritemsetzen(dialog, kSuchitemrahmen, Suchrahmenzeichnen);
    auto suchen = pv::services::Documents().Browsernamensuchen;
    SInt16 item = 0;
    SInt32 gefunden = 0;
    Str255 text;
    do {
        // The count and the list show the last search.
        Integersetzen(dialog, kSuchitemanzahl, gefunden);
        Itemtextholen(dialog, kSuchitemtext, text);
        Controlflagsetzen(dialog, 1, gefunden > 0);
        Controlflagsetzen(dialog, kSuchitemsuchen, !text.empty() && browser && suchen);
        Modalwartenauftastenormal(dialog, item);
        if (item == kSuchitemsuchen && browser && suchen) {
            Itemtextholen(dialog, kSuchitemtext, text);
            gefunden = suchen(browser, text, Suchtreffer());
            // The search selected the entries in the browser, whose drawing
            // took the port: the list is drawn in the dialog.
            SetPortDialogPort(dialog);
            Suchrahmenzeichnen(dialog, kSuchitemrahmen);
        }
    } while (item != 1 && item != 2);
    ModalLoeschen(dialog, position);
    Useritemfreigeben(rahmen);
    Suchtreffer().clear();
    // Open: the entries found (they are selected) open as a double click
    // opens them.
    if (item == 1 && gefunden > 0 && browser)
        if (auto oeffnen = pv::services::Documents().Browserauswahloeffnen) oeffnen(browser);
}
