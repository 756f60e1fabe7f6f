// Writes the example action files of examples/ with the application's own
// action-file writer: pvmakeexampleactions <folder>. Each file gets its
// resource fork in the AppleDouble sidecar "._<name>" beside it.

#include <cstdio>
#include <filesystem>
#include <string>

#include "records/Aktionen.h"
#include "make-example-actions/ExampleActions.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    const std::filesystem::path folder = argv[1];
    int status = 0;
    for (const pv::examples::ExampleActionFile& f : pv::examples::ExampleActionFiles()) {
        const std::filesystem::path path = folder / f.fileName;
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(folder / (std::string("._") + f.fileName), ec);
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(path.string(), spec);
        if ((err != noErr && err != fnfErr) || !pv::examples::BuildExampleList(f.list)) {
            std::fprintf(stderr, "%s: cannot be made\n", path.c_str());
            status = 1;
            continue;
        }
        Aktionensave(spec);
        std::printf("%s: %d action(s), %s\n", path.c_str(), int(Aktionenanzahl()), f.description);
    }
    Aktionenloeschen();
    return status;
}
