// Sorting imported files into folders: by their date (year / month / day,
// or one folder month_day) or by their extension, each file moved together
// with its THM and XMP side files. A folder of the name is made in the
// file's folder, or taken when it exists; a file of the same name in the
// target folder is never replaced (the move fails and the file stays).
#include "formats/tiffjpeg/ImportSorting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

#include "bridges/PrvFinder.h"
#include "bridges/PrvPackage.h"
#include "formats/tiffjpeg/CameraDownload.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/FileNames.h"
#include "foundation/UpperCalls.h"
#include "metadata/OutsideTools.h"
#include "prefs/FolderRecord.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"

FSSpec G_lastpasfile{};

namespace {

// The folder `name` inside folder `ordner`: made, or the existing one. Its
// id, or 0 when it can be neither made nor found as a folder.
SInt32 Ordnerholen(SInt16 volume, SInt32 ordner, const std::string& name) {
    FSSpec spec{};
    const OSErr s = FSMakeFSSpec(volume, ordner, Str255(name), &spec);
    if (s != noErr && s != fnfErr) return 0;
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return 0;
    SInt32 id = 0;
    if (s == fnfErr && FSpDirCreate(&spec, 0, &id) == noErr) return id;
    return pv::files::PathToDirID(pfad, id) == noErr ? id : 0;
}

// A side file of the file with the extension `endung` in either case.
// The file's whole name (a stand-in name stands for it) gives the side
// file's, in the file's folder.
bool Seitendatei(const FSSpec& datei, const char* endung, FSSpec& seite) {
    std::string name = Ganzername(datei.name);
    const auto punkt = name.rfind('.');
    if (punkt == std::string::npos || punkt == 0) return false;
    name.resize(punkt + 1);
    std::string ordner;
    if (pv::files::DirIDToPath(datei.parID, ordner) != noErr) return false;
    for (const bool gross : {true, false}) {
        std::string e = endung;
        for (char& c : e) c = char(gross ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
        if (pv::files::PathToSpec(ordner + "/" + name + e, seite) == noErr) return true;
    }
    return false;
}

// Month and day as the settings want them: a leading blank or zero below 10.
std::string Zweistellig(int wert) {
    const Parameterrec& p = pv::prefs::Settings();
    std::string t = std::to_string(wert);
    if (t.size() < 2) {
        if (p.Browsersortinsubfolderleadingspaces != 0) t = " " + t;
        else if (p.Browsersortleadingzeros != 0) t = "0" + t;
    }
    return t;
}

bool Dateidatum(const FSSpec& datei, std::tm& datum) {
    std::string pfad;
    struct stat st {};
    if (pv::files::SpecToPath(datei, pfad) != noErr || ::stat(pfad.c_str(), &st) != 0 || st.st_mtime == 0)
        return false;
    const std::time_t t = st.st_mtime;
    return localtime_r(&t, &datum) != nullptr;
}

void Einsortieren(FSSpec& datei, SInt32 ordner) {
    if (ordner != 0 && Movefileandthmxmp(datei, ordner) == noErr) {
        G_lastpasfile.vRefNum = datei.vRefNum;
        G_lastpasfile.parID = ordner;
    }
}

}  // namespace

OSErr Movefileandthmxmp(FSSpec& datei, SInt32 ordnerid) {
    FSSpec ziel{};
    const OSErr z = FSMakeFSSpec(datei.vRefNum, ordnerid, Str255(), &ziel);
    if (z != noErr) return z;
    // Side files first; their failures do not stop the file.
    FSSpec thm{};
    if (pv::services::Thmvorhanden(datei, thm, true)) FSpCatMove(&thm, &ziel);
    FSSpec xmp{};
    if (Seitendatei(datei, "xmp", xmp)) FSpCatMove(&xmp, &ziel);
    const OSErr status = FSpCatMove(&datei, &ziel);
    if (status == noErr) datei.parID = ordnerid;
    return status;
}

void Sortfileintosubfolderupondate(FSSpec& datei) {
    std::tm d{};
    if (!Dateidatum(datei, d)) return;
    const Parameterrec& p = pv::prefs::Settings();
    static const char* const kMonate[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    std::string monat = Zweistellig(d.tm_mon + 1);
    if (p.Browseraddmonthname != 0) monat += std::string(" ") + kMonate[d.tm_mon];
    SInt32 ordner = Ordnerholen(datei.vRefNum, datei.parID, std::to_string(d.tm_year + 1900));
    if (ordner) ordner = Ordnerholen(datei.vRefNum, ordner, monat);
    if (ordner) ordner = Ordnerholen(datei.vRefNum, ordner, Zweistellig(d.tm_mday));
    Einsortieren(datei, ordner);
}

void Sortfileintosubfolderupondatev2(FSSpec& datei) {
    std::tm d{};
    if (!Dateidatum(datei, d)) return;
    Einsortieren(datei, Ordnerholen(datei.vRefNum, datei.parID, Zweistellig(d.tm_mon + 1) + "_" +
                                                                    Zweistellig(d.tm_mday)));
}

void Sortfileintosubfolderuponextension(FSSpec& datei) {
    const std::string name = Str255(datei.name).str();
    const auto punkt = name.rfind('.');
    if (punkt == std::string::npos || punkt + 1 >= name.size()) return;
    std::string endung = name.substr(punkt + 1);
    for (char& c : endung) c = char(std::toupper(static_cast<unsigned char>(c)));
    Einsortieren(datei, Ordnerholen(datei.vRefNum, datei.parID, endung));
}

bool Dcrawgettiff(const FSSpec& quelle, FSSpec& tiff) {
    // The raw decoder of the tool folder, else the installed one.
    FSSpec dcraw{};
    FSSpec ordner{};
    std::string pfad;
    if (PrvGetHelperFolderSpec(ordner) != noErr ||
        FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255("dcraw"), &dcraw) != noErr ||
        pv::files::SpecToPath(dcraw, pfad) != noErr || access(pfad.c_str(), X_OK) != 0) {
        if (pv::files::PathToSpec(kDcrawPath, dcraw) != noErr) return false;
    }
    FSSpec ergebnis{};
    if (DcrawConvertToTIFF(dcraw, quelle, ergebnis) != noErr) return false;
    tiff = ergebnis;
    return true;
}

void Processwithscript() {
    const Parameterrec& p = pv::prefs::Settings();
    {
        // Each file's dates come from its capture date, read by opening it
        // silently: a file that does not read (broken, cut short) keeps its
        // dates without a word. What its reader would report is dropped, so
        // that a download of broken files raises no alert per file offering
        // to stop a batch conversion that is not running.
        pv::alerts::KeptDeliveries verworfen;
        pv::alerts::ScopedKeptDeliveries still(verworfen);
        for (const FSSpec& datei : G_filearr) {
            SInt64 erstellt = 0, geaendert = 0;
            pv::services::Dosetfiledate(datei, erstellt, geaendert, false);
        }
    }
    if (p.Digitalcameraphotodownloadkind == 2 || p.Digitalcameraphotodownloadkind == 3) {
        for (FSSpec& datei : G_filearr) {
            if (p.Digitalcameraphotodownloadkind == 2) Sortfileintosubfolderupondate(datei);
            else Sortfileintosubfolderuponextension(datei);
        }
    }
    // Renaming by the rename pattern the download dialog chose (preference
    // string 118).
    if (p.Digitalcameraapplyrename != 0 && !G_filearr.empty() && G_prefstrptr)
        pv::services::Kameradateienumbenennen(G_filearr, G_prefstrptr->str[118]);
    if (p.Digitalcamerausescript != 0) {
        if (p.Miscverboseconsole != 0) {
            std::fprintf(stderr, "[PV] Download script: %zu files\n", G_filearr.size());
            std::fprintf(stderr, "[PV] Download script: file list %p\n", static_cast<const void*>(G_filearr.data()));
        }
        FSSpec programm{};
        if (!G_filearr.empty() && G_folderptr && G_folderptr->Downloadscript &&
            pv::aliases::ResolveAliasHandle(G_folderptr->Downloadscript, programm) == noErr)
            PrvLaunchAppWithFiles(programm, G_filearr.data(), static_cast<SInt32>(G_filearr.size()));
    }
    std::vector<FSSpec>().swap(G_filearr);
}
