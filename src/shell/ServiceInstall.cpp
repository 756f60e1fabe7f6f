// Fills the tables of foundation/UpperServices.h with the upper layers'
// routines. This file is linked into every program (pixvane, the tests, the
// fuzz targets, the benchmarks) as an object of its own, not through the
// library, so its start-up code always runs, before main.

#include "foundation/UpperServices.h"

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
    (void)t;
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
