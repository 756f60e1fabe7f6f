#include "batch/FileCopy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "fileio/FinderComments.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Events.h"
#include "records/Globals.h"

namespace {

// One buffer for every chunk of both forks.
constexpr SInt32 kKopierpuffer = 102400;
// Progress titles of the two phases (program strings).
constexpr SInt16 kTiteldatenzweig = 198;
constexpr SInt16 kTitelresourcezweig = 199;
// Longest Finder comment carried over.
constexpr SInt32 kKommentarmax = 255;
// Names of the progress record's Stop button (item of 'STR#' 133).
constexpr SInt16 kStoptitel = 1;
// A name shorter than this fits an FSSpec as the batch writes it.
constexpr SInt32 kKurznamegrenze = 32;

struct Fortschritt {
    Prozentdialogrec* rec = nullptr;
    SInt64 gesamt = 0;
    void Setzen(SInt64 erledigt) const {
        if (!rec || gesamt <= 0) return;
        ProzentZahlSetzen(rec, SInt32(std::clamp<SInt64>(erledigt * 100 / gesamt, 0, 100)));
    }
};

// A free name in the target's folder for the copy while it is written: a
// hidden name of this program's own, so that folder readers (watch mode, the
// browser) pass it by and a killed run's leftover is recognised and removed.
OSErr Arbeitsspecholen(const FSSpec& ziel, FSSpec& arbeit) { return pv::io::FreeSaveName(ziel, {}, arbeit); }

// Copies `groesse` bytes of the data fork in chunks. Read and write errors
// are kept apart; the first ends the copying.
void Datenzweigkopieren(const FSSpec& quelle, const FSSpec& arbeit, SInt32 groesse, OSType creator, OSType typ,
                        Ptr puffer, const Fortschritt& f, OSErr& lesefehler, OSErr& schreibfehler) {
    SInt16 qref = 0, zref = 0;
    lesefehler = FSpOpenDF(&quelle, fsRdPerm, &qref);
    if (lesefehler != noErr) return;
    schreibfehler = FSpCreate(&arbeit, creator, typ, smSystemScript);
    if (schreibfehler == noErr) schreibfehler = FSpOpenDF(&arbeit, fsWrPerm, &zref);
    if (schreibfehler != noErr) {
        FSClose(qref);
        return;
    }
    SInt64 erledigt = 0;
    SInt32 rest = groesse;
    while (rest > 0 && lesefehler == noErr && schreibfehler == noErr) {
        SInt32 n = std::min(rest, kKopierpuffer);
        lesefehler = FSRead(qref, &n, puffer);
        if (lesefehler != noErr) break;
        f.Setzen(erledigt + n);
        schreibfehler = FSWrite(zref, &n, puffer);
        erledigt += 2 * SInt64(n);
        rest -= n;
        f.Setzen(erledigt);
    }
    FSClose(qref);
    const OSErr schliessen = FSClose(zref);
    if (schreibfehler == noErr) schreibfehler = schliessen;
}

// The resource fork is read and written whole by the file system; the
// chunks through the buffer keep the progress of a long fork moving.
void Resourcezweigkopieren(const FSSpec& quelle, const FSSpec& arbeit, SInt32 groesse, OSType creator, OSType typ,
                           Ptr puffer, const Fortschritt& f, OSErr& lesefehler, OSErr& schreibfehler) {
    std::string qpfad, zpfad;
    std::vector<UInt8> fork;
    lesefehler = pv::files::SpecToPath(quelle, qpfad);
    if (lesefehler == noErr) lesefehler = pv::files::ReadResourceFork(qpfad, fork);
    if (lesefehler == noErr && fork.size() < std::size_t(groesse)) lesefehler = eofErr;
    if (lesefehler != noErr) return;
    FSSpec vorhanden;
    if (FSMakeFSSpec(arbeit.vRefNum, arbeit.parID, Str255(arbeit.name), &vorhanden) != noErr)
        schreibfehler = FSpCreate(&arbeit, creator, typ, smSystemScript);
    if (schreibfehler == noErr) schreibfehler = pv::files::SpecToPath(arbeit, zpfad);
    if (schreibfehler != noErr) return;
    std::vector<UInt8> kopie;
    kopie.reserve(std::size_t(groesse));
    SInt64 erledigt = 0;
    for (SInt32 pos = 0; pos < groesse;) {
        const SInt32 n = std::min(groesse - pos, kKopierpuffer);
        std::copy_n(fork.begin() + pos, n, reinterpret_cast<UInt8*>(puffer));
        f.Setzen(erledigt + n);
        kopie.insert(kopie.end(), reinterpret_cast<UInt8*>(puffer), reinterpret_cast<UInt8*>(puffer) + n);
        erledigt += 2 * SInt64(n);
        pos += n;
        f.Setzen(erledigt);
    }
    schreibfehler = pv::files::WriteResourceFork(zpfad, kopie);
}

// The finished copy takes the target's place: the old target (which the
// user agreed to replace) goes only now, and the copy gets its name.
OSErr Zielersetzen(FSSpec& arbeit, FSSpec& ziel, SInt32 unicodeflag, const HFSUniStr255& unicodename) {
    if (unicodeflag != 0) {
        const OSErr err = PrvRenameUnicode(arbeit, unicodename, 1);
        if (err == noErr && arbeit.vRefNum != 0) ziel = arbeit;
        return err;
    }
    FSSpec alt;
    if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(ziel.name), &alt) == noErr) {
        const OSErr err = PrvDeleteFile(alt);
        if (err != noErr) return err;
    }
    return FSpRename(&arbeit, Str255(ziel.name));
}

}  // namespace

bool Dokopieren(Dokopierenrec& p) {
    if (!p.ziel) return false;
    FSSpec& ziel = *p.ziel;
    const SInt32 kontext = p.mf ? 1 : 0;

    UInt32 erstellt = 0, geaendert = 0;
    const bool datumgelesen = Getfilecreationmodificationdate(p.quelle, erstellt, geaendert) == noErr;
    HFSUniStr255 unicodename;
    SInt32 unicodeflag = 0;
    if (p.unicodenamen) {
        SInt32 vorhanden = 0;
        if (PrvGetLongName(p.quelle, unicodename, vorhanden, nullptr) == noErr && vorhanden) unicodeflag = 1;
    }
    FInfo finderinfo;
    const bool finderinfogelesen = FSpGetFInfo(&p.quelle, &finderinfo) == noErr;

    Handle puffer = nullptr;
    if (!Speicherhdlholen(puffer, kKopierpuffer, 0, false, 0, 0, 0, kontext)) return false;

    if (!p.ohnefragen) {
        Boolean stop = false;
        const bool schreiben = Ueberschreiben(ziel, unicodeflag, unicodename, stop, p.mf);
        if (stop) G_abbrechen = true;
        if (!schreiben) {
            Disposehdl(puffer);
            return false;
        }
    }

    // The copy is written under a name of its own in the target's folder;
    // an existing target stays untouched until the copy is complete.
    FSSpec arbeit;
    OSErr lesefehler = noErr, schreibfehler = Arbeitsspecholen(ziel, arbeit);
    HLock(puffer);
    if (schreibfehler == noErr && p.datengroesse > 0) {
        Fortschritt f;
        if (p.fortschritt) {
            f.rec = p.prozent;
            f.gesamt = 2 * SInt64(p.datengroesse);
            if (p.beidezweige) Infotitelausgebennr(p.prozent, kTiteldatenzweig);
            Prozentbalkenzeichnen(p.prozent, true);
        }
        Datenzweigkopieren(p.quelle, arbeit, p.datengroesse, p.creator, p.dateityp, *puffer, f, lesefehler,
                           schreibfehler);
    }
    // No fork to copy: the target is made empty with the codes asked for.
    if (schreibfehler == noErr && p.datengroesse <= 0 && !(p.beidezweige && p.resourcegroesse > 0))
        schreibfehler = FSpCreate(&arbeit, p.creator, p.dateityp, smSystemScript);
    if (p.beidezweige && p.resourcegroesse > 0 && lesefehler == noErr && schreibfehler == noErr) {
        Fortschritt f;
        if (p.fortschritt) {
            f.rec = p.prozent;
            f.gesamt = 2 * SInt64(p.resourcegroesse);
            Infotitelausgebennr(p.prozent, kTitelresourcezweig);
            Prozentbalkenzeichnen(p.prozent, true);
        }
        Resourcezweigkopieren(p.quelle, arbeit, p.resourcegroesse, p.creator, p.dateityp, *puffer, f, lesefehler,
                              schreibfehler);
    }
    HUnlock(puffer);
    Disposehdl(puffer);

    if (lesefehler == noErr && schreibfehler == noErr) {
        // Finder information, dates and comment go to the copy before it
        // takes its name (a long name may have no FSSpec).
        if (finderinfogelesen) FSpSetFInfo(&arbeit, &finderinfo);
        if (datumgelesen) Setfilecreationmodificationdate(arbeit, erstellt, geaendert);
        char kommentar[kKommentarmax + 1] = {};
        SInt32 laenge = 0;
        DTCommentHolen(p.quelle.vRefNum, p.quelle.parID, Str255(p.quelle.name), kommentar, laenge,
                       SInt32(sizeof kommentar));
        if (laenge > 0)
            DTCommentSichern(arbeit.vRefNum, arbeit.parID, Str255(arbeit.name), kommentar,
                             std::min(laenge, kKommentarmax));
        schreibfehler = Zielersetzen(arbeit, ziel, unicodeflag, unicodename);
    }

    if (lesefehler != noErr) Systemalrtausfuehren(lesefehler, Str255(p.quelle.name), kontext);
    if (schreibfehler != noErr) {
        const Str255 name = unicodeflag
                                ? pv::alerts::NameText(pv::files::UnicodeNameToText(pv::files::UniView(unicodename)))
                                : Str255(ziel.name);
        Systemalrtausfuehren(schreibfehler, name, kontext);
    }
    if (lesefehler != noErr || schreibfehler != noErr) {
        // No half file: the unfinished copy goes; the target is as it was.
        FSSpec rest;
        if (FSMakeFSSpec(arbeit.vRefNum, arbeit.parID, Str255(arbeit.name), &rest) == noErr) FSpDelete(&rest);
        return false;
    }
    return true;
}

bool Bildkopieren(Mfdateirec* eintrag, FSSpec& ziel, bool resourcekopieren, bool leerekopieren) {
    if (!eintrag) return false;
    // The second line names the file as the user knows it: its Mac Roman
    // form when it has one, else its own characters (UTF-8), never the
    // short form of its record.
    Str255 namenszeile = eintrag->Name;
    {
        const std::string ganz = eintrag->Anzeigename.str();
        bool treu = true;
        const std::string roman = eintrag->Unicodeflag != 0 ? pv::text::Utf8ToMacRoman(ganz, '?', &treu) : ganz;
        if (!ganz.empty()) namenszeile = Str255(treu && roman.size() <= 255 ? roman : ganz);
    }
    Prozentdialogrec* prozent = Infodialogzeichnen(kStoptitel, Str255(), namenszeile, kProzentmodusstill);

    FSSpec quelle;
    if (FSMakeFSSpec(eintrag->Vrefnum, eintrag->Parid, eintrag->Name, &quelle) == noErr) {
        FSSpec aufgeloest;
        SInt32 istordner = 0;
        if (PrvResolveAliasFile(quelle, aufgeloest, istordner, 1) == noErr) quelle = aufgeloest;
    }

    // The target's name: the display name when an FSSpec holds
    // it, else a numeric temporary name and the long name afterwards.
    const std::string anzeige = eintrag->Anzeigename.str();
    bool verlustfrei = true;
    const std::string macroman =
        eintrag->Unicodeflag != 0 ? pv::text::Utf8ToMacRoman(anzeige, '?', &verlustfrei) : anzeige;
    HFSUniStr255 langername;
    SInt32 langflag = 0;
    if (verlustfrei && SInt32(macroman.size()) < kKurznamegrenze) {
        ziel.name = Str63(macroman);
    } else {
        // The copy is written under a free name of its own and renamed.
        FSSpec frei;
        if (pv::io::FreeSaveName(ziel, {}, frei) == noErr) ziel.name = frei.name;
        PrvPStringToHFSUniStr(eintrag->Anzeigename, &langername,
                              eintrag->Unicodeflag != 0 ? kCFStringEncodingUTF8 : kCFStringEncodingMacRoman);
        langflag = langername.length > 0 ? 1 : 0;
    }

    UInt32 erstellt = 0, geaendert = 0;
    const bool datumgelesen = Getfilecreationmodificationdate(quelle, erstellt, geaendert) == noErr;
    if (!resourcekopieren) eintrag->Resourcegroesse = 0;

    bool ergebnis = true;
    if (eintrag->Datengroesse > 0 || eintrag->Resourcegroesse > 0 || leerekopieren) {
        bool schreiben = true;
        if (langflag) {
            // The question must see the name the file will have, not the
            // temporary one.
            Boolean stop = false;
            schreiben = Ueberschreiben(ziel, langflag, langername, stop, nullptr);
            if (stop) G_abbrechen = true;
        }
        ergebnis = false;
        if (schreiben) {
            Dokopierenrec p;
            p.quelle = quelle;
            p.ziel = &ziel;
            p.datengroesse = eintrag->Datengroesse;
            p.resourcegroesse = eintrag->Resourcegroesse;
            p.creator = eintrag->Creator;
            p.dateityp = eintrag->Dateityp;
            p.ohnefragen = langflag != 0;
            p.beidezweige = resourcekopieren;
            p.fortschritt = true;
            p.prozent = prozent;
            p.unicodenamen = false;
            ergebnis = Dokopieren(p);
        }
        if (ergebnis) {
            if (datumgelesen) Setfilecreationmodificationdate(ziel, erstellt, geaendert);
            if (langflag) {
                const OSErr err = PrvRenameUnicode(ziel, langername, 1);
                if (err != noErr) {
                    Systemalrtausfuehren(
                        err, pv::alerts::NameText(pv::files::UnicodeNameToText(pv::files::UniView(langername))), 0);
                    FSpDelete(&ziel);
                    ergebnis = false;
                }
            }
        }
    }
    Infodialogloeschen(prozent);
    return ergebnis;
}
