#include "shell/FolderNavigation.h"

#include <cstdio>
#include <string>

#include "fileio/BackgroundLoading.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "fileio/ReplaceContent.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "shell/WindowClosing.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowFrame.h"

namespace {

constexpr SInt16 kEndeAlert = 2007;     // past the last file: go on with the first?
constexpr SInt16 kAnfangAlert = 2008;   // before the first file: go on with the last?
constexpr SInt16 kAbbrechenknopf = 2;
constexpr SInt16 kNichtlesbarMessage = 260;

bool Protokoll() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void Zeile(const std::string& text) { Diagnosezeileausgeben("[PV] " + text); }

// Reads `datei` into a new record and shows it in the window, keeping the
// zoom; a new size sizes the window anew. A record the background task
// loaded in advance is shown without loading.
void Zeigen(Bildrec* bild, const FSSpec& datei, Bildrec* vorgeladen = nullptr) {
    Bildrec* neu = vorgeladen;
    const bool geladen =
        neu || (Bildladen(1, neu, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) && neu);
    if (!geladen) {
        if (neu) Fensterinhaltloeschen(neu);
        ALRTOK(kNichtlesbarMessage, Str255(datei.name), Str255(), 0);
        return;
    }
    const SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe;
    const double zoomx = bild->Zoomfaktorx, zoomy = bild->Zoomfaktory;
    Replacebildcontent(bild, neu, 0);
    bild->Zoomfaktorx = zoomx;
    bild->Zoomfaktory = zoomy;
    if (bild->Bildbreite != breite || bild->Bildhoehe != hoehe) Bildaufmaximalegroesse(bild, true);
}

}  // namespace

void Bildimordner(Bildrec* bild, SInt32 richtung) {
    if (!bild) return;
    // 1. The shown file must still be there.
    const FSSpec gezeigt = bild->Dateispec;
    FInfo info{};
    if (const OSErr fehler = FSpGetFInfo(&gezeigt, &info); fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(), 0);
        return;
    }
    // 2. Unsaved changes are asked about; the window stays open either way.
    if (!Bildwirklichschliessen(bild, false, kSaveAsk)) return;

    // 3. and 4. A load of the background task that is running ends first.

    // 5. The folder's image files, in the order of the folder file list.
    Dateinamenrec* anfang = nullptr;
    SInt32 letzter = -1, aktuell = -1, ordner = 0;
    if (!Dirholen(gezeigt.vRefNum, gezeigt.parID, false, kSortiertnachname, 0, 1, false, nullptr, anfang, letzter,
                  aktuell, ordner)) {
        Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
        Zeigen(bild, gezeigt);
        return;
    }
    const SInt32 anzahl = letzter + 1;

    // 6. and 7. The list in the log; the index of the shown file (the count
    // when the list does not hold it).
    SInt32 index = 0;
    for (Dateinamenrec* e = anfang; e && !(e->Datei.name == gezeigt.name); e = e->Naechster) ++index;
    if (Protokoll()) {
        Zeile("Dump of file list (" + std::to_string(anzahl) + ") with direction: " + std::to_string(richtung));
        SInt32 i = 0;
        for (Dateinamenrec* e = anfang; e; e = e->Naechster, ++i)
            Zeile(std::to_string(i) + ": " + pv::text::MacRomanToUtf8(e->Datei.name.str()) +
                  (e->Datei.name == gezeigt.name ? " <-- is current image" : ""));
    }

    // 8. Past either end the user may go on at the other end.
    SInt32 neu = index + richtung;
    bool abgebrochen = false;
    if (neu >= anzahl) {
        abgebrochen = Alrtausfuehrenmitrueckgabe(kEndeAlert, 0, Str255(), Str255()) == kAbbrechenknopf;
        neu = 0;
    } else if (neu < 0) {
        abgebrochen = Alrtausfuehrenmitrueckgabe(kAnfangAlert, 0, Str255(), Str255()) == kAbbrechenknopf;
        neu = anzahl - 1;
    }
    // 9. The new index is logged even when the step was cancelled.
    if (Protokoll()) Zeile("New image: " + std::to_string(neu));

    // 10. The entry at the new index.
    Dateinamenrec* e = anfang;
    for (SInt32 i = 0; e && i < neu; ++i) e = e->Naechster;
    FSSpec ziel;
    const bool gefunden = e && neu >= 0 && !abgebrochen;
    if (gefunden) ziel = e->Datei;
    Dateinamenlistefreigeben(anfang, letzter, aktuell, true);

    // 11. and 12. The file replaces the window's content: for the next image
    // the record the background task loaded, when it has one; then the task
    // loads the file after it.
    if (!gefunden) return;
    Bildrec* vorgeladen = richtung == 1 ? Bildloadtaskabholen(bild->Bildloadtask, ziel) : nullptr;
    Zeigen(bild, ziel, vorgeladen);
    Fetchnextimage(bild);
}

void Fetchnextimage(Bildrec* bild) {
    // Without a loading task (or with the side tool bar hidden) nothing is
    // requested; image windows get their task with the side tool bar.
    if (!bild || !bild->Bildloadtask || bild->Werkzeugleistenhoehe == 0 || !bild->Dateivorhanden) return;
    const FSSpec gezeigt = bild->Dateispec;
    Dateinamenrec* anfang = nullptr;
    SInt32 letzter = -1, aktuell = -1, ordner = 0;
    if (Dirholen(gezeigt.vRefNum, gezeigt.parID, false, kSortiertnachname, 0, 1, false, nullptr, anfang, letzter,
                 aktuell, ordner)) {
        Dateinamenrec* e = anfang;
        while (e && !(e->Datei.name == gezeigt.name)) e = e->Naechster;
        if (e && e->Naechster) Bildloadtaskanfordern(bild->Bildloadtask, e->Naechster->Datei);
    }
    Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
}
