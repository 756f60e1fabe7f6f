// THM and XMP side files beside a file (see StoredPreviews.h).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "browser/StoredPreviews.h"

namespace {

// The file beside `datei` named like it with extension `endung` (any case).
bool Seitendatei(const FSSpec& datei, const char* endung, FSSpec& seitendatei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    const std::size_t schraeg = pfad.rfind('/');
    const std::string ordner = schraeg == 0 ? "/" : pfad.substr(0, schraeg);
    const std::string name = pfad.substr(schraeg + 1);
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string::npos || punkt == 0) return false;
    const std::string gesucht = name.substr(0, punkt + 1) + endung;
    if (strcasecmp(gesucht.c_str(), name.c_str()) == 0) return false;  // the file is a side file itself
    DIR* d = opendir(ordner.c_str());
    if (!d) return false;
    std::string gefunden;
    while (dirent* e = readdir(d))
        if (std::strlen(e->d_name) == gesucht.size() && strcasecmp(e->d_name, gesucht.c_str()) == 0) {
            gefunden = e->d_name;
            if (gefunden == gesucht) break;  // the exact spelling first
        }
    closedir(d);
    struct stat st {};
    const std::string seitenpfad = (ordner == "/" ? std::string() : ordner) + "/" + gefunden;
    if (gefunden.empty() || stat(seitenpfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return pv::files::PathToSpec(seitenpfad, seitendatei) == noErr;
}

}  // namespace

bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool) { return Seitendatei(datei, "thm", seitendatei); }

bool Xmpvorhanden(const FSSpec& datei, FSSpec& seitendatei) { return Seitendatei(datei, "xmp", seitendatei); }
