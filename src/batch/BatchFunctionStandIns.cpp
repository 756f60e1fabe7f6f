#include "batch/BatchLists.h"
#include "batch/BatchRun.h"
#include "batch/CutOuts.h"
#include "batch/EntryRenaming.h"
#include "batch/FileExports.h"
#include "batch/JoinImages.h"
#include "batch/MultiSizeExport.h"
#include "batch/RenamingJobs.h"
#include "batch/SpecialFunctions.h"
#include "batch/SplitSaving.h"
#include "batch/TextConversion.h"
#include "bridges/PrvPdfPages.h"
#include "browser/BrowserRefresh.h"
#include "browser/CatalogRun.h"
#include "browser/Labels.h"
#include "effects/MergeFiles.h"
#include "formats/core/MovieOutput.h"
#include "formats/core/PhotoCd.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/vector/EpsPreviews.h"
#include "formats/vector/MetafileToPdf.h"
#include "slideshow/SlideshowSettings.h"

#include "windows/WindowStandIns.h"

namespace {

void Aufzeichnen(const char* routine, const void* record = nullptr, SInt32 nummer = 0, const Str255& text = Str255()) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, nummer, text.str(), false});
}

}  // namespace

bool Kataloganlegen(Mfrec* mf, SInt16 art) {
    Aufzeichnen("Kataloganlegen", mf, art);
    return false;
}
bool Katalogergaenzen(Mfrec* mf, Mfdateirec*, SInt16 art) {
    Aufzeichnen("Katalogergaenzen", mf, art);
    return false;
}
bool Katalogwegschreiben(Mfrec* mf, const Str255& name, SInt16 art) {
    Aufzeichnen("Katalogwegschreiben", mf, art, name);
    return false;
}
void Katalogschliessen(Mfrec* mf) { Aufzeichnen("Katalogschliessen", mf); }

bool Verbindenschritt(Mfrec* mf, Mfdateirec*, SInt32& nummer, const FSSpec&, SInt16) {
    Aufzeichnen("Verbindenschritt", mf, nummer);
    return false;
}
void Concatbeenden(Mfrec* mf, const FSSpec&, SInt16, SInt32 nummer) { Aufzeichnen("Concatbeenden", mf, nummer); }

bool Textdateikonvertieren(Mfrec* mf, Mfdateirec*, const FSSpec&, bool nurzeilenenden) {
    Aufzeichnen("Textdateikonvertieren", mf, nurzeilenenden ? 1 : 0);
    return false;
}
bool Zuordnungsdateierzeugen(Mfdateirec* eintrag, const FSSpec&) {
    Aufzeichnen("Zuordnungsdateierzeugen", eintrag);
    return false;
}

bool Iptcexportieren(Mfrec* mf, Mfdateirec*) {
    Aufzeichnen("Iptcexportieren", mf);
    return false;
}
bool Mittelwerteschreiben(Mfrec* mf, Mfdateirec*) {
    Aufzeichnen("Mittelwerteschreiben", mf);
    return false;
}
bool Metadatenuebertragen(Mfrec* mf, Mfdateirec*, const FSSpec&) {
    Aufzeichnen("Metadatenuebertragen", mf);
    return false;
}
bool Exiftextexportieren(Mfrec* mf, Mfdateirec*) {
    Aufzeichnen("Exiftextexportieren", mf);
    return false;
}

void Mehrfachgroessenexport(const FSSpec& quelle, const FSSpec&) {
    Aufzeichnen("Mehrfachgroessenexport", nullptr, 0, Str255(quelle.name));
}
bool Hintergruendeladen(Mfrec* mf) {
    Aufzeichnen("Hintergruendeladen", mf);
    return false;
}
void Freistellermontage(Mfrec* mf, const FSSpec& quelle, const FSSpec&) {
    Aufzeichnen("Freistellermontage", mf, 0, Str255(quelle.name));
}

bool Nachkameraordnen(Mfdateirec* eintrag, const FSSpec&) {
    Aufzeichnen("Nachkameraordnen", eintrag);
    return false;
}
bool Dokumentumbenennen(Mfdateirec* eintrag, SInt32&, SInt16 durchgang) {
    Aufzeichnen("Dokumentumbenennen", eintrag, durchgang);
    return false;
}
bool Doresourceloeschen(FSSpec datei) {
    Aufzeichnen("Doresourceloeschen", nullptr, 0, Str255(datei.name));
    return false;
}
bool Namensschreibweise(Mfdateirec* eintrag, SInt16 gross) {
    Aufzeichnen("Namensschreibweise", eintrag, gross);
    return false;
}

bool Aufgeteiltspeichern(Mfdateirec* eintrag, const FSSpec&, SInt16 zielposition) {
    Aufzeichnen("Aufgeteiltspeichern", eintrag, zielposition);
    return false;
}
bool Farbensammeln(Mfdateirec* eintrag, Handle, SInt32&) {
    Aufzeichnen("Farbensammeln", eintrag);
    return false;
}
void Batchfilmerzeugen(Mfrec* mf, const FSSpec& film) { Aufzeichnen("Batchfilmerzeugen", mf, 0, Str255(film.name)); }

bool Crwtopsd(Mfdateirec* eintrag, const FSSpec&) {
    Aufzeichnen("Crwtopsd", eintrag);
    return false;
}
bool Convertiptc(Mfdateirec* eintrag, const FSSpec&, SInt16 code) {
    Aufzeichnen("Convertiptc", eintrag, code);
    return false;
}
bool Tiffchangediroffset(Mfrec* mf, const FSSpec& datei, const SInt32 (&)[4]) {
    Aufzeichnen("Tiffchangediroffset", mf, 0, Str255(datei.name));
    return false;
}
bool Fixlumixfz20(const FSSpec& datei) {
    Aufzeichnen("Fixlumixfz20", nullptr, 0, Str255(datei.name));
    return false;
}


OSErr PrvPictFileToPDF(const FSSpec& quelle, const FSSpec&) {
    Aufzeichnen("PrvPictFileToPDF", nullptr, 0, Str255(quelle.name));
    return unimpErr;
}
OSErr Convertwmftopdf(const FSSpec& quelle, const FSSpec&) {
    Aufzeichnen("Convertwmftopdf", nullptr, 0, Str255(quelle.name));
    return unimpErr;
}
bool Epsfaddtiffpreview(const FSSpec& datei) {
    Aufzeichnen("Epsfaddtiffpreview", nullptr, 0, Str255(datei.name));
    return false;
}

bool Setxmplabel(const FSSpec& datei, SInt32 label) {
    Aufzeichnen("Setxmplabel", nullptr, label, Str255(datei.name));
    return false;
}
bool Dosetexifdatefromraw(const FSSpec& raw, const FSSpec&) {
    Aufzeichnen("Dosetexifdatefromraw", nullptr, 0, Str255(raw.name));
    return false;
}
bool Exifblockausrawschreiben(const FSSpec& raw, const FSSpec&) {
    Aufzeichnen("Exifblockausrawschreiben", nullptr, 0, Str255(raw.name));
    return false;
}
Str255 Pcdgetpcdserial(SInt16 vrefnum) {
    Aufzeichnen("Pcdgetpcdserial", nullptr, vrefnum);
    return Str255();
}
SInt32 Slideshowgruppennamenlaenge() {
    Aufzeichnen("Slideshowgruppennamenlaenge");
    return 0;
}

void Mfereignisbehandeln(bool warten, Mfrec* mf) { Aufzeichnen("Mfereignisbehandeln", mf, warten ? 1 : 0); }
