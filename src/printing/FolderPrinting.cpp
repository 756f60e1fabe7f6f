// Printing the images of a folder, or of a file list a browser prepared, one
// image per page in one job, without opening windows for them.
#include "printing/FolderPrinting.h"

#include <algorithm>

#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/PrintObjects.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kOrdnerfrage = 1031;    // the folder chooser's prompt
constexpr SInt16 kOrdnerstatus = 746;    // the status window's text
constexpr SInt32 kIgnorierliste = 60;    // "string 60": extensions passed over
constexpr SInt16 kBilddruckoptionen = 1200;

// Reads the folder into the global file list; false when it cannot be found
// or read (or the user stopped the reading).
bool Ordnerlesen(SInt16 volume, SInt32 ordnerid) {
    FSSpec ordner{};
    ordner.vRefNum = volume;
    ordner.parID = ordnerid;
    SInt32 ordnerzaehler = 0;
    return Direinlesen(ordner, false, kSortiertnachname, 0, 1, false, kIgnorierliste, true, ordnerzaehler);
}

// Turns the page for an image whose shape does not match the paper's;
// true when the orientation was changed (`vorher` then holds the old one).
bool Papierdrehen(const Bildrec* bild, SInt16& vorher) {
    Rect papier{};
    PrintGetPaperRect(G_printsession, G_pageformat, &papier);
    const SInt32 pb = papier.right - papier.left, ph = papier.bottom - papier.top;
    const SInt32 bb = bild->Bildbreite, bh = bild->Bildhoehe;
    if (!((pb > ph && bb < bh) || (pb < ph && bb > bh))) return false;
    if (PrintGetOrientation(G_pageformat, &vorher) != 0) return false;
    PrintSetOrientation(G_pageformat, vorher == kPrintPortrait ? kPrintLandscape : kPrintPortrait, true);
    PrintValidate(G_printsession, G_pageformat, G_printsettings);
    return true;
}

}  // namespace

void OrdnerDrucken(SInt16 art, const FSSpec& ordner, SInt16 flag) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Prvhidefloatingwindows();
    p.Openformatselection = 1;
    Str255 jobname("list");
    bool gelesen = true;
    if (art == 1) {
        jobname = Str255(ordner.name);
        SInt32 ordnerid = 0;
        gelesen = Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, ordnerid) == noErr &&
                  Ordnerlesen(ordner.vRefNum, ordnerid);
    } else if (art == 0) {
        SInt16 volume = 0;
        SInt32 ordnerid = 0;
        gelesen = Pfadholen(volume, ordnerid, jobname, nullptr, kOrdnerfrage) && Ordnerlesen(volume, ordnerid);
    }
    if (gelesen && G_anfdateiptr && G_dateianz >= 0 && Druckeroeffnen()) {
        Standardaufloesungsetzen(false);
        PrintSetCopies(G_printsettings, 1);
        PrintSetPageRange(G_printsettings, 1, UInt32(G_dateianz + 1));
        PrintSetJobName(G_printsettings, jobname);
        const bool drucken = !flag || Meinjobdialog(nullptr, G_pageformat, G_printsettings, kBilddruckoptionen, false) == 0;
        if (drucken) {
            UInt32 erste = 1, letzte = 1;
            PrintGetPageRange(G_printsettings, &erste, &letzte);
            PrintSetPageRange(G_printsettings, 1, 9999);
            Mausformsetzen(kMausformUhr);
            DialogRef statusfenster = Druckstatuszeigen(kOrdnerstatus);
            SInt16 status = PrintSetJobName(G_printsettings, jobname);
            bool gedreht = false;
            SInt16 ausrichtung = kPrintPortrait;
            if (status == 0) status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
            if (status == 0) {
                UInt32 zaehler = 1;
                for (Dateinamenrec* e = G_anfdateiptr; e && status == 0 && zaehler <= letzte; e = e->Naechster, ++zaehler) {
                    if (zaehler < erste) continue;
                    Bildrec* bild = nullptr;
                    Programmresource();
                    const bool geladen = Bildladen(1, bild, true, e->Datei, false, 1, false, false, 0, 0, false, nullptr,
                                                   nullptr) && bild;
                    Originalresource();
                    if (!geladen || !bild->Bildgworld) {
                        if (bild) Fensterinhaltloeschen(bild);
                        continue;
                    }
                    // The page turns once for the job, at the first image
                    // whose shape does not match the paper. Pages carry their
                    // own size, so the job stays one document (a second one
                    // would replace the first in a file).
                    if (p.Printsmartimagerotation && !gedreht) gedreht = Papierdrehen(bild, ausrichtung);
                    status = PrintBeginPage(G_printsession, G_pageformat);
                    if (status == 0) {
                        SInt32 seiten = 1;
                        Bildseite_ausgeben(Str255(), 0, false, nullptr, seiten, bild);
                        status = PrintEndPage(G_printsession);
                        if (status == 0) status = PrintGetError(G_printsession);
                    }
                    Fensterinhaltloeschen(bild);
                }
                PrintEndDocument(G_printsession);
                if (status == 0) status = PrintGetError(G_printsession);
            }
            Druckstatusschliessen(statusfenster);
            Mausformsetzen(kMausformPfeil);
            Druckfehlerauswerten(status);
            PrintSetPageRange(G_printsettings, erste, letzte);
            // The user's orientation comes back for the next job.
            if (gedreht) PrintSetOrientation(G_pageformat, ausrichtung, false);
        }
        Druckerschliessen();
    }
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    Prvshowfloatingwindows();
}
