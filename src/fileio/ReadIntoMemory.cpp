// Reading a file's data fork into memory: the input buffer of every reader
// is the whole fork (or its head) followed by kPufferreserve zero bytes.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bridges/PrvMemory.h"
#include "fileio/FormatDecision.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kTitelOeffnen = 12;     // program string: the progress title while opening
constexpr SInt16 kTextLesen = 96;        // program string: "reading" line, the size follows
constexpr SInt16 kTextGelesen = 97;      // program string: the line after the read
constexpr SInt16 kStoptitel = 2;         // item of the Stop button's titles
constexpr char kEllipse = char(0xC9);    // Mac Roman "…"

bool VerboseConsole() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

// The diagnostic line of a file that cannot be opened.
void OpenFailedLine(const FSSpec& datei, OSErr err) {
    Diagnosezeileausgeben("PV: Open file of " + pv::files::RealNamesInText(datei.name.view()) + " failed with error " +
                          std::to_string(err));
}

// The block for `laenge` bytes and the zero reserve, with no alert: the open
// goes on without a memory copy when it cannot be had. A running script still
// learns that memory ran out.
Ptr NewInputBlock(SInt32 laenge) {
    const SInt64 total = SInt64(laenge) + kPufferreserve;
    Ptr block = total <= 0x7FFFFFFF ? PrvNewPtrClear(SInt32(total)) : nullptr;
    if (!block && G_scriptaktiv) {
        G_scriptfehler = memFullErr;
        G_ScriptResultStr = "out of memory";
    }
    return block;
}

}  // namespace

namespace pv::fileio::detail {

std::vector<Leseschritt> Leseplan(SInt32 laenge) {
    std::vector<Leseschritt> plan;
    if (laenge <= 0) return plan;
    if (laenge <= kEinzellesemaximum) {
        plan.push_back({laenge, -1});
        return plan;
    }
    const SInt32 hundertstel = laenge / 100;
    SInt32 gelesen = 0;
    while (gelesen < laenge) {
        const SInt32 n = std::min(kLeseabschnitt, laenge - gelesen);
        gelesen += n;
        plan.push_back({n, gelesen / hundertstel});
    }
    return plan;
}

}  // namespace pv::fileio::detail

OSErr Dateieinlesen(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                    Prozentdialogrec*& prozent) {
    Str255 titel;
    Stringholen(kTitelOeffnen, titel);
    if (fortschritt) prozent = Infodialogzeichnen(kStoptitel, titel, Str255(datei.name), modus);
    Prozentdialogrec* const rec = fortschritt ? prozent : nullptr;

    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (err != noErr) {
        if (VerboseConsole()) OpenFailedLine(datei, err);
        return err;
    }
    if (laenge < 0) {
        FSClose(ref);
        return paramErr;
    }
    puffer = NewInputBlock(laenge);
    if (!puffer) {
        FSClose(ref);
        return noErr;
    }

    Str255 zeile, groesse;
    Stringholen(kTextLesen, zeile);
    Bytesinstring(laenge, groesse, true);
    zeile.append(" (");
    zeile.append(groesse);
    zeile.append(')');
    zeile.append(kEllipse);
    if (rec) Infotitelausgeben(rec, zeile);

    const std::vector<pv::fileio::detail::Leseschritt> plan = pv::fileio::detail::Leseplan(laenge);
    const bool abschnittweise = laenge > kEinzellesemaximum;
    if (abschnittweise && rec) Prozentbalkenzeichnen(rec, false);
    SInt32 position = 0;
    for (const pv::fileio::detail::Leseschritt& schritt : plan) {
        SInt32 anzahl = schritt.bytes;
        err = FSRead(ref, &anzahl, puffer + position);
        position += anzahl;
        if (err != noErr) break;
        if (abschnittweise && rec) ProzentZahlSetzen(rec, schritt.prozent);
    }
    if (rec) {
        if (abschnittweise) Prozentbalkenloeschen(rec);
        Infotitelausgebennr(rec, kTextGelesen);
    }
    FSClose(ref);
    return err;
}
