// GIMP as an outside judge in batch mode: the command's start with a
// profile of its own under `arbeit`. A fresh profile makes GIMP query every
// plug-in it has (some 120 processes) and Script-Fu load every script
// before the first command: this profile names only the plug-ins given
// (with Script-Fu and its own start files). Append "-b" and a Script-Fu
// expression per step, then "-b" "(gimp-quit 0)".
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "external_tools.h"

namespace pvtest {

inline constexpr const char* kGimp = "/usr/bin/gimp";

inline std::vector<std::string> Gimpbefehl(const std::filesystem::path& arbeit,
                                           std::initializer_list<const char*> module) {
    namespace fs = std::filesystem;
    const fs::path profil = arbeit / "gimp", plugins = profil / "plug-ins", skripte = profil / "scripts";
    const fs::path gimpModule = "/usr/lib/gimp/2.0/plug-ins", gimpSkripte = "/usr/share/gimp/2.0/scripts";
    std::vector<std::string> befehl{"/usr/bin/env", "HOME=" + arbeit.string()};
    if (fs::is_directory(gimpModule) && fs::is_directory(gimpSkripte)) {
        fs::create_directories(plugins);
        fs::create_directories(skripte);
        for (const char* m : module)
            if (!fs::exists(plugins / m)) fs::create_directory_symlink(gimpModule / m, plugins / m);
        if (!fs::exists(plugins / "script-fu")) fs::create_directory_symlink(gimpModule / "script-fu", plugins / "script-fu");
        for (const auto& e : fs::directory_iterator(gimpSkripte))
            if (e.path().extension() == ".init" && !fs::exists(skripte / e.path().filename()))
                fs::create_symlink(e.path(), skripte / e.path().filename());
        const std::string gimprc =
            "(plug-in-path \"" + plugins.string() + "\")\n(script-fu-path \"" + skripte.string() + "\")\n";
        pvtool::Schreiben(profil / "gimprc", std::vector<UInt8>(gimprc.begin(), gimprc.end()));
        befehl.push_back("GIMP2_DIRECTORY=" + profil.string());
    }
    befehl.insert(befehl.end(), {kGimp, "-i", "-d", "-f"});
    return befehl;
}

// The Script-Fu step that opens `ein`, merges its visible layers and saves
// them as the PNG `aus`.
inline std::string Gimpalspng(const std::string& ein, const std::string& aus) {
    return "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + ein + "\" \"" + ein +
           "\"))) (drawable (car (gimp-image-merge-visible-layers image CLIP-TO-IMAGE)))) "
           "(file-png-save2 RUN-NONINTERACTIVE image drawable \"" + aus + "\" \"" + aus +
           "\" 0 9 0 0 0 0 0 0 0))";
}

}  // namespace pvtest
