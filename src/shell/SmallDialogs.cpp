/*
 * Asks for a page and starts the page change, copies a map position as text, redraws a single
 * window on request, and runs the initialisers the menu code depends on. Seitewaehlen uses
 * Seitenzahlholen for the question and turns the page number into an index. Copygeo works from the
 * two context-point globals, which have to be set before it is called. Menues_init does its work
 * once, guarded by a file-local flag.
 */
#include "shell/SmallDialogs.h"

#include <string>

#include "fileio/FormatCodes.h"
#include "effects/Undo.h"
#include "fileio/ReplaceContent.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/TempCopies.h"
#include "shell/WindowActivation.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/SysBeep.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Globals.h"
#include "shell/WindowClosing.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"

Point G_contextpoint{0, 0};
bool G_contextpointvalid = false;

namespace {

constexpr SInt16 kSeitendialog = 419;
constexpr SInt16 kSeitendialogvariante = 439;
constexpr SInt16 kSeitenposition = 75;
constexpr SInt16 kOk = 1;
constexpr SInt16 kAbbrechen = 2;
// Both dialog variants are driven with the same item numbers, so a change to one layout has to be
// made in the other too.
constexpr SInt16 kSeitenfeld = 3;
constexpr SInt16 kAnzahlfeld = 7;

bool g_menuesinitialisiert = false;
SInt32 g_menuesinitlaeufe = 0;

}  // namespace

bool Seitenzahlholen(SInt32 aktuell, SInt32 anzahl, SInt32& seite, bool variante) {
    // Both variants share this one position entry.
    SInt32& position = G_dialogposptr->pos[kSeitenposition];
    DialogRef dialog = ModalZeichnen(variante ? kSeitendialogvariante : kSeitendialog, position);
    if (!dialog) return false;
    Integersetzen(dialog, kSeitenfeld, aktuell);
    Itemtextselektieren(dialog, kSeitenfeld);
    Integersetzen(dialog, kAnzahlfeld, anzahl);
    SInt16 item = 0;
    bool ok = false;
    for (;;) {
        Modalwartenauftastenormal(dialog, item);
        if (item == kAbbrechen) break;
        if (item != kOk) continue;
        // Written before the check, so after a cancel `seite` may hold a rejected number; callers
        // read it only on true.
        seite = Integerholen(dialog, kSeitenfeld);
        // On page 3 of 10, the entries 0, 11 and 3 beep while 4 is accepted. With a single page no
        // entry passes and only Cancel ends the loop.
        if (seite <= 0 || seite > anzahl || seite == aktuell) {
            SysBeep(1);
            continue;
        }
        ok = true;
        break;
    }
    ModalLoeschen(dialog, position);
    return ok;
}

void Seitewaehlen(Bildrec* bild) {
    if (!bild) return;
    SInt32 seite = 0;
    // The dialog counts from 1, the record from 0: index 2 is shown as page 3, and an answer of 5
    // goes on as index 4.
    if (Seitenzahlholen(bild->Seitenindex + 1, bild->Seitenanzahl, seite, false))
        Seitenwechselausfuehren(bild, kSaveAsk, seite - 1);
}

void Copygeo(Bildrec* bild) {
    if (!G_contextpointvalid || !bild || !bild->Georeferenzgueltig) return;
    const double x = G_contextpoint.h * bild->Geopixelgroessex + bild->Geotiepunktx;
    // Rows count downwards while the map's y grows upwards, hence the subtraction. With pixel size
    // 2 and tie point (1000, 5000), pixel (10, 20) gives 1020 and 4960.
    const double y = bild->Geotiepunkty - G_contextpoint.v * bild->Geopixelgroessey;
    Str255 xtext, ytext;
    Extendedinstring(x, 0, xtext, true);
    Extendedinstring(y, 0, ytext, true);
    const std::string text = xtext.str() + ", " + ytext.str();
    Prvzeroscrap();
    Prvputscrap(SInt32(text.size()), FourCC("TEXT"), text.data());
}

void DoUpdateEventAusfuehren(WindowRef window) {
    // Checked first because the searches below, and BeginUpdate, need a window that still exists.
    if (!window || !IsValidWindowPtr(window)) return;
    Layoutrec* layout = nullptr;
    Bildrec* bild = nullptr;
    if (Layoutfenstersuchen(layout, window)) {
        Redraw_layout(window, true);
    } else if (Bildfenstersuchen(bild, window) && bild) {
        Redraw(bild, true, window);
    } else if (Listefenstersuchen(window)) {
        Redrawlistefenster(window, true);
    } else if (Clipboardfenstersuchen(window)) {
        Redrawclipboardfenster(true);
    } else {
        // Nothing is drawn, but the update is taken, or it would come back
        // before every other event of the caller's loop.
        BeginUpdate(window);
        EndUpdate(window);
    }
}

void Menues_init() {
    if (g_menuesinitialisiert) return;
    // Set before the chain runs, so a call coming back from one of the initialisers returns at
    // once.
    g_menuesinitialisiert = true;
    ++g_menuesinitlaeufe;
    // The modules this one uses, in the order of its uses list (those with
    // an initialiser of their own); the module itself keeps no state beyond
    // its globals' initial values.
    Top_init();
    Fensterhandling_init();
    Fensterutilities_init();
    Spiegeln_init();
    Drehen_init();
    Pixmapkonvertierung_init();
    Ladeconst_init();
    Undoutil_init();
    Aliasutil_init();
    Prvfile_init();
    Io_init();
}

namespace pv::shell::detail {
SInt32 MenuesInitRuns() { return g_menuesinitlaeufe; }
}  // namespace pv::shell::detail
