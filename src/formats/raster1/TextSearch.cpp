// The text search the encoded-file tests, the open routine and the document
// readers share, and the search dialog of the browser's contextual menu.
#include <cstring>

#include "formats/raster1/UnixFormats.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NotAvailable.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kSuchdialog = 4054;
constexpr SInt16 kSuchdialogposslot = 213;
constexpr SInt16 kSuchitemanzahl = 4, kSuchitemrahmen = 5, kSuchitemtext = 7, kSuchitemsuchen = 8;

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

void Locrsearch() {
    SInt32& position = G_dialogposptr->pos[kSuchdialogposslot];
    DialogRef dialog = ModalZeichnen(kSuchdialog, position);
    if (!dialog) return;
    UserItemUPP rahmen = Useritemsetzen(dialog, kSuchitemrahmen, Suchrahmenzeichnen);
    SInt16 item = 0;
    Str255 text;
    do {
        Integersetzen(dialog, kSuchitemanzahl, 0);
        Itemtextholen(dialog, kSuchitemtext, text);
        Controlflagsetzen(dialog, 1, false);
        Controlflagsetzen(dialog, kSuchitemsuchen, !text.empty());
        Modalwartenauftastenormal(dialog, item);
        if (item == kSuchitemsuchen) pv::standins::NotBuilt("Locrsearch", "Search", nullptr);
    } while (item != 1 && item != 2);
    ModalLoeschen(dialog, position);
    Useritemfreigeben(rahmen);
}
