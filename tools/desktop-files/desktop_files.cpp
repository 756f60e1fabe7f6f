// Writes the desktop files an installation puts in the system's XDG folders,
// made by the same code that writes the user's own copies at run time:
//
//   pvdesktopfiles BINDIR FOLDER
//
// FOLDER/pixvane.desktop  the desktop entry, its programs in BINDIR (the
//                         installed bin folder), its icon the installed
//                         "pixvane" icon
// FOLDER/pixvane.xml      the shared-mime-info package of our types
//
// Run by `cmake --install` with the prefix the installation is given.
#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/DesktopFiles.h"
#include "foundation/FileMappings.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "pvdesktopfiles: %s cannot be written\n", path.c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: pvdesktopfiles BINDIR FOLDER (BINDIR an absolute path)\n");
        return 2;
    }
    std::string bin = argv[1];
    while (bin.size() > 1 && bin.back() == '/') bin.pop_back();
    const std::string folder = argv[2];
    pv::desktop::Programs programs;
    programs.application = bin + "/pixvane";
    programs.sender = bin + "/pixvane-send";
    const std::vector<std::string> types = pv::mappings::MimeTypes(pv::mappings::ApplicationMappings());
    if (types.empty()) {
        std::fprintf(stderr, "pvdesktopfiles: the application's file mappings cannot be read\n");
        return 1;
    }
    std::string entry = pv::desktop::DesktopEntry(programs, types);
    // The user's copy names a theme's generic icon; the installed one has
    // its own icon beside it.
    const std::string generic = "\nIcon=image-x-generic\n";
    if (const std::size_t at = entry.find(generic); at != std::string::npos)
        entry.replace(at, generic.size(), "\nIcon=pixvane\n");
    const bool ok = Write(folder + "/pixvane.desktop", entry) &&
                    Write(folder + "/pixvane.xml", pv::mappings::MimePackage());
    return ok ? 0 : 1;
}
