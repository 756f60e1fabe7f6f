// Fills the tables of foundation/UpperServices.h with the upper layers'
// routines. This file is linked into every program (pixvane, the tests, the
// fuzz targets, the benchmarks) as an object of its own, not through the
// library, so its start-up code always runs, before main.

#include "foundation/UpperServices.h"

#include "browser/BrowserIdle.h"
#include "fileio/FileIO.h"
#include "shell/MenuBar.h"
#include "shell/SmallDialogs.h"
#include "shell/UpdateEvents.h"
#include "shell/WheelAndTextInput.h"
#include "shell/WindowActivation.h"
#include "shell/WindowHandlers.h"
#include "slideshow/SlideshowMovie.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/Screens.h"

namespace {

void InstallWindowServices(pv::services::WindowServices& t) {
    t.Getgrayregionsincludingui = &Getgrayregionsincludingui;
    t.Fensterinhaltloeschen = &Fensterinhaltloeschen;
    t.Dateilisteanzahl = &Dateilisteanzahl;
    t.Listealsstrauslesen = &Listealsstrauslesen;
    t.Listefensterloeschen = &Listefensterloeschen;
    t.Dateilisteloeschen = &Dateilisteloeschen;
    t.Texteintrageinfuegen = &Texteintrageinfuegen;
    t.Dateilistefensteroeffnen = &Dateilistefensteroeffnen;
}

void InstallToolServices(pv::services::ToolServices& t) {
    (void)t;
}

void InstallFileServices(pv::services::FileServices& t) {
    t.Bildladen = &Bildladen;
}

void InstallDocumentServices(pv::services::DocumentServices& t) {
    t.Idlebrowser = &Idlebrowser;
    t.Slideshowmovieevent = &Slideshowmovieevent;
}

void InstallShellServices(pv::services::ShellServices& t) {
    t.Bildscrolleventhandler = &Bildscrolleventhandler;
    t.Filmscrolleventhandler = &Filmscrolleventhandler;
    t.Bildtexteventhandler = &Bildtexteventhandler;
    t.Bildeventhandler = &Bildeventhandler;
    t.Layouteventhandler = &Layouteventhandler;
    t.Listeeventhandler = &Listeeventhandler;
    t.Clipboardeventhandler = &Clipboardeventhandler;
    t.Fensteraktivieren = &Fensteraktivieren;
    t.Fensterdeaktivieren = &Fensterdeaktivieren;
    t.UpdateEventAusfuehren = &UpdateEventAusfuehren;
    t.OperatingSystemEventAusfuehrenModal = &OperatingSystemEventAusfuehrenModal;
    t.HighLevelEventAusfuehren = &HighLevelEventAusfuehren;
    t.Hidefontmenu = &Hidefontmenu;
    t.DoUpdateEventAusfuehren = &DoUpdateEventAusfuehren;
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
