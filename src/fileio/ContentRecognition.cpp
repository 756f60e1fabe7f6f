/*
 * Walks the trial table from its first position and hands one shared context to each reader whose
 * condition holds, until a reader returns true. An archive check runs first and can end the
 * attempt before a reader sees the data. The stop flag and the "open only clear formats" setting
 * decide which positions are passed over, and a data bound is set around each call.
 */
#include "fileio/ContentRecognition.h"

#include <cstddef>

#include "fileio/FormatDecision.h"
#include "fileio/ReaderTable.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

Boolean Formatdurchprobieren(Bildrec* bild, Ptr& puffer, SInt32& laenge, FSSpec& datei, OSType dateityp, bool& merker,
                             SInt32 modus, Prozentdialogrec*& prozent, bool& typbehalten, bool vorschau,
                             SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool fenster,
                             Ladeoptionen* optionen) {
    using pv::fileio::detail::Probebedingung;
    // True here means refused, so the caller gets the same false as when no reader took the file.
    if (Archivablehnen(puffer, datei, dateityp, modus)) return false;

    // The readers that show progress or ask questions set this flag when the
    // user stops them; it stays here and is not handed back.
    bool abgebrochen = false;
    Bildrec* bildvariable = bild;
    Leserkontext k{.bild = bildvariable,
                   .puffer = puffer,
                   .laenge = laenge,
                   .datei = datei,
                   .dateiname = Str255(datei.name),
                   .dateityp = dateityp,
                   .modus = modus,
                   .prozent = prozent,
                   .vorschau = vorschau,
                   .maxbreite = maxbreite,
                   .maxhoehe = maxhoehe,
                   .seite = seite,
                   .fenster = fenster,
                   .optionen = optionen,
                   .abgebrochen = abgebrochen,
                   .merker = merker,
                   .typbehalten = typbehalten};
    // Read once before the loop, so one run judges all positions by the same setting.
    const bool nurklareformate = pv::prefs::Settings().Openonlyclearformats != 0;
    constexpr OSType kKodakraw = FourCC("KDC ");

    const auto tabelle = pv::fileio::detail::Probetabelle();
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
        const pv::fileio::detail::Probeeintrag& eintrag = tabelle[i];
        bool versuchen = false;
        switch (eintrag.bedingung) {
            case Probebedingung::immer: versuchen = !abgebrochen; break;
            case Probebedingung::nichtbeikdc: versuchen = !abgebrochen && dateityp != kKodakraw; break;
            case Probebedingung::ohnevorschau: versuchen = !abgebrochen && !vorschau; break;
            case Probebedingung::schwach: versuchen = !nurklareformate; break;
            case Probebedingung::schwachohneabbruch: versuchen = !nurklareformate && !abgebrochen; break;
            case Probebedingung::nurladecode: break;
        }
        // Passes on instead of leaving the loop: after a stop, an `immer` position is skipped, but
        // a later `schwach` one is still tried while the setting is off.
        if (!versuchen) continue;
        // Needs a name to live until the end of this pass and so cover the call below. `laenge` is
        // read afresh for each reader, as an earlier one may have changed it.
        const pv::memory::ScopedDataBound grenze(pv::fileio::detail::Datengrenze(eintrag.leser, laenge),
                                                 pv::fileio::detail::Grenzart(eintrag.leser));
        // Fetched by position, not from `eintrag.aufruf`, so `i` must stay the table's own index.
        if (pv::fileio::detail::Probeaufruf(i)(k)) return true;
    }
    return false;
}
