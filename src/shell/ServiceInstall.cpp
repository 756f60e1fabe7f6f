// Fills the tables of foundation/UpperServices.h with the upper layers'
// routines. This file is linked into every program (pixvane, the tests, the
// fuzz targets, the benchmarks) as an object of its own, not through the
// library, so its start-up code always runs, before main.

#include "foundation/UpperServices.h"

#include "batch/FormatCodes.h"
#include "browser/BrowserNotes.h"
#include "browser/IptcEditing.h"
#include "browser/StoredPreviews.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "fileio/FormatDecision.h"
#include "fileio/Save.h"
#include "shell/UpdateCheck.h"
#include "slideshow/FilmFrames.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "windows/CloseImage.h"
#include "windows/DragHandlers.h"
#include "windows/NewImage.h"
#include "windows/ResourceCopies.h"

namespace {

void InstallWindowServices(pv::services::WindowServices& t) {
    (void)t;
    t.Fensterinhaltloeschen = &Fensterinhaltloeschen;
    t.Bildinhaltloeschen = &Bildinhaltloeschen;
    t.Neuesbild = &Neuesbild;
    t.Bildfilmhdlloeschen = &Bildfilmhdlloeschen;
    t.Istypeavailable = &Istypeavailable;
}

void InstallToolServices(pv::services::ToolServices& t) {
    (void)t;
    t.Gworldskalieren = &Gworldskalieren;
    t.Gworldskalierensoft = &Gworldskalierensoft;
    t.Naechstebewegung = &Naechstebewegung;
    t.Pvgetselectiondata = &Pvgetselectiondata;
    t.Pvreturnselectiondata = &Pvreturnselectiondata;
}

void InstallFileServices(pv::services::FileServices& t) {
    (void)t;
    t.Bildladen = &Bildladen;
    t.Bildspeichern = &Bildspeichern;
    t.Dateieinlesen = &Dateieinlesen;
}

void InstallDocumentServices(pv::services::DocumentServices& t) {
    (void)t;
    t.Notealrtausfuehren = &Notealrtausfuehren;
    t.Gifbildrendern = &Gifbildrendern;
    t.Gifbilderkomponieren = &Gifbilderkomponieren;
    t.Bildnranspringen = &Bildnranspringen;
    t.Drawshadow = &Drawshadow;
    t.Thmvorhanden = &Thmvorhanden;
    t.Iptcmetadatenaktualisieren = &Iptcmetadatenaktualisieren;
    t.Formatholen = &Formatholen;
}

void InstallShellServices(pv::services::ShellServices& t) {
    (void)t;
    t.PrvDisplayURLDialog = &PrvDisplayURLDialog;
}

const bool g_installed = [] {
    InstallWindowServices(pv::services::Windows());
    InstallToolServices(pv::services::Tools());
    InstallFileServices(pv::services::Files());
    InstallDocumentServices(pv::services::Documents());
    InstallShellServices(pv::services::Shell());
    return true;
}();

}  // namespace
