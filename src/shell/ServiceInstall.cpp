// Fills the tables of foundation/UpperServices.h with the upper layers'
// routines. This file is linked into every program (pixvane, the tests, the
// fuzz targets, the benchmarks) as an object of its own, not through the
// library, so its start-up code always runs, before main.

#include "foundation/UpperServices.h"
#include "shell/UpdateEvents.h"
#include "shell/WheelAndTextInput.h"
#include "shell/WindowActivation.h"
#include "shell/WindowHandlers.h"

namespace {

void InstallWindowServices(pv::services::WindowServices& t) {
    (void)t;
}

void InstallToolServices(pv::services::ToolServices& t) {
    (void)t;
}

void InstallFileServices(pv::services::FileServices& t) {
    (void)t;
}

void InstallDocumentServices(pv::services::DocumentServices& t) {
    (void)t;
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
