// Action files run on an image: the actions menu on the front image window,
// the browser's mailing of converted copies, and the tool bar's action list.
#include "batch/BatchRun.h"
#include "browser/BrowserOpening.h"
#include "effects/Undo.h"
#include "foundation/MenuHelpers.h"
#include "platform/ui/Menus.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/ScriptsMenu.h"
#include "records/Aktionen.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kAktionsundotext = 68;
constexpr SInt32 kAktionsundoinhalt = 15;

}  // namespace

void Getactionspec(SInt32 n, FSSpec& spec) {
    if (Actiondatei(n, spec)) return;
    spec = FSSpec{};
}

void Dobildaktionausfuehren(Bildrec* bild, SInt32 number, bool undo, bool kopie) {
    if (!bild) return;
    FSSpec datei{};
    Getactionspec(number - 1, datei);
    // A number past the list names no file: nothing to run.
    if (Str255(datei.name).empty()) return;
    Aktionenload(datei, true);
    if (undo) Bildretten(bild, kAktionsundotext, kAktionsundoinhalt, true);
    // The actions that save take their format from a save-format menu.
    MenuHandle formate = nullptr;
    const SInt32 id = Pvgetfreemenuid();
    if (id > 0) Formatmenueerzeugen(SInt16(id), formate, false, true);

    const FSSpec quelle = bild->Dateispec;
    Str255 zielname(bild->Dateispec.name);
    UInt8 eigenesformat = 0;
    SInt16 zielposition = 0;
    bool ergebnis = true;
    UInt8 weiter = 1;
    for (Aktionrec* a = G_anfaktionhdl; a && ergebnis && weiter;) {
        if (a->Art == pv::batch::kAktionartende) break;
        if (a->Art == pv::batch::kAktionartstop) break;
        UInt8 bedingung = 1;
        if (kopie && a->Art == pv::batch::kAktionartquelleloeschen) {
            a = pv::batch::Folgeaktion(a, true);
            continue;
        }
        ergebnis = Aktionausfuehren(bild, nullptr, a, bedingung, quelle, zielname, weiter, 1, eigenesformat,
                                    zielposition);
        a = pv::batch::Folgeaktion(a, bedingung != 0);
    }
    if (formate) Pvdisposemenu(formate);
    if (undo) Bildgeaendert(bild, true, true, true, true);
}
