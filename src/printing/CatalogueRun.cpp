// Catalogue sheets: one run from the folder choice to the end of the job.
#include <memory>
#include <new>
#include <vector>

#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "printing/CatalogueRun.h"
#include "printing/CatalogueTexts.h"

namespace pv::katalog {
namespace {

// Carries out one catalogue run on a print session: choose the folder, confirm replacing a PDF,
// open the session, set its target, draw the pages, then close and report. Katalogausfuehren owns
// the page state for the whole run and passes the session to the drawing code as its output. Later
// steps depend on the status of the earlier ones, while a session that was opened is closed on
// success and failure alike.
bool Kr_existiert(const FSSpec& spec) {
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr;
}

// Asks before an existing file is replaced; true when the user agreed.
bool Ersetzenerlaubt(const FSSpec& ziel) {
    if (!Kr_existiert(ziel)) return true;
    Str255 frage, ersetzen, abbrechen;
    Katalogtext(kKtErsetzenfrage, frage);
    Platzhalterfuellen(frage, {pv::text::MacRomanToUtf8(Str255(ziel.name).view())});
    Katalogtext(kKtErsetzen, ersetzen);
    Katalogtext(kKtAbbrechen, abbrechen);
    return Mystandardalert(frage, Str255(), ersetzen, abbrechen, Str255(), 2) == 1;
}

// The folders of the run: the started one first, then, when every folder
// gets pages of its own, all its subfolders.
std::vector<FSSpec> Ordnerliste(const FSSpec& start, bool dateiengegeben) {
    std::vector<FSSpec> liste{start};
    const Parameterrec& p = *G_origingParameterPtr;
    // Given files, or subfolders that do not get separate pages, leave the start folder as the
    // only entry.
    if (dateiengegeben || !p.Printcatalogwithsubfolders || !p.Catalogseparatefolders) return liste;
    Handle block = nullptr;
    Ordnerlisteeinlesen(start.vRefNum, start.parID, block);
    if (block) {
        // The block is a packed array of FSSpec, so its size gives the count.
        const Size anzahl = GetHandleSize(block) / Size(sizeof(FSSpec));
        // The handle stays locked while `specs` points into it, because growing the list allocates
        // memory and an unlocked block might move.
        HLock(block);
        const FSSpec* specs = reinterpret_cast<const FSSpec*>(*block);
        for (Size i = 0; i < anzahl; ++i) liste.push_back(specs[i]);
        DisposeHandle(block);
    }
    return liste;
}

}  // namespace

void Katalogausfuehren(Katalogsitzung& sitzung, bool ordnergegeben, const FSSpec& ordner, bool dateiengegeben,
                       const FSSpec* pdfziel) {
    std::unique_ptr<Katalogzustand> zustand;
    try {
        zustand = std::make_unique<Katalogzustand>();
        // All cells of a page are allocated up front, so a memory shortage is reported before any
        // dialog or session is opened.
        zustand->zellen.resize(kZellenjeseite);
    } catch (const std::bad_alloc&) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Katalogzustand& z = *zustand;
    // Pictures are recognised by their content and load errors are routed
    // like those of a batch while the run lasts.
    pv::prefs::SettingsOverride erzwungen([](Parameterrec& p) {
        p.Openformatselection = 1;
        p.Batchshowerrors = 1;
    });
    FSSpec start = ordner;
    if (!ordnergegeben && !dateiengegeben) {
        Str255 name;
        if (!Pfadholen(start.vRefNum, start.parID, name, nullptr, kPsordnerprompt)) return;
        start.name = Str255();
    }
    z.wurzel = start;
    z.ausgabe = &sitzung;
    // Asked before the session is opened; a refusal therefore has only the list of given files to
    // release.
    if (pdfziel && !Ersetzenerlaubt(*pdfziel)) {
        if (dateiengegeben) Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        return;
    }
    OSErr status = sitzung.Oeffnen();
    if (status == noErr) {
        sitzung.Aufloesungwaehlen(G_origingParameterPtr->Printcatalogusedefaultresolution != 0, z.aufloesungh,
                                  z.aufloesungv);
        sitzung.Seitenbereich(1, kStandardletzteseite);
        status = pdfziel ? sitzung.Dateiziel(*pdfziel) : sitzung.Jobdialog();
        if (status == noErr) {
            const std::vector<FSSpec> ordnerliste = Ordnerliste(start, dateiengegeben);
            Str255 titel, jobname;
            Katalogtext(kKtTitel, titel);
            z.fortschritt = Infodialogzeichnen(0, titel, Str255(), kProzentmodusnormal);
            Stringholen(kPsjobname, jobname);
            sitzung.Jobname(jobname);
            // The range has to be read before it is widened below. An end left at 999 means no
            // limit, so a run may exceed 999 pages, while a choice of 3 to 7 is kept. A PDF never
            // has an end limit.
            sitzung.Seitenbereichholen(z.ersteseite, z.letzteseite);
            // The run itself leaves out the pages before the chosen range; it
            // is cut at its end only when the user narrowed it.
            if (pdfziel || z.letzteseite >= kStandardletzteseite) z.letzteseite = kOhneende;
            sitzung.Seitenbereich(1, kOhneende);
            sitzung.Papierundseite(z.papier, z.seite);
            status = sitzung.Dokumentbeginnen();
            if (status == noErr) {
                Ordnerdurchlaufen(z, ordnerliste, dateiengegeben);
                sitzung.Dokumentbeenden();
                // An error noted by the run itself takes precedence over one from the session.
                status = z.status != noErr ? z.status : sitzung.Fehler();
            }
            // Also reached when the document could not be started, so the cells and the progress
            // window are cleared up either way.
            Zellenaufraeumen(z);
            Infodialogloeschen(z.fortschritt);
        }
        sitzung.Schliessen();
    }
    if (dateiengegeben) Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
    // The three cancel codes raise no error alert. They fall through to the next test, which
    // reports the number of pages drawn if the run was stopped.
    if (status != noErr && status != kDruckabbruch && status != kDruckdialogabgelehnt &&
        status != kEigenerdialogabgelehnt) {
        Systemalrtausfuehren(status, Str255(), 0);
    } else if (z.abgebrochen) {
        Str255 meldung, erklaerung, ok("OK");
        Katalogtext(kKtGestoppt, meldung);
        Katalogtext(kKtGestopptseiten, erklaerung);
        Platzhalterfuellen(erklaerung, {std::to_string(z.gezeichneteseiten)});
        Mystandardalert(meldung, erklaerung, ok, Str255(), Str255(), 1);
    }
}

}  // namespace pv::katalog

void Katalogutil_init() {
    static bool erledigt = false;
    if (erledigt) return;
    erledigt = true;
}
