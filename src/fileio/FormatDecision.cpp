// The first stage of the open road: which file is opened and in which form
// its data reaches the readers. Asks for a file when none is given, follows
// alias files and symbolic links, refuses folders, empty files, files of
// 2 GiB or more and the kinds that are no images, recognises the kinds that
// open without their data being read (movies, Photo CD, layouts, images in
// the resource fork), reads the data fork and unwraps encoded input,
// starting over with the decoded file.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "fileio/EncodedInput.h"
#include "fileio/FileIO.h"
#include "fileio/FormatDecision.h"
#include "fileio/OpenDialog.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/OpenFormatPopup.h"
#include "records/Globals.h"

bool Layoutdatei = false;
bool Resourcebild = false;
thread_local bool Resourcepruefen = true;

namespace {

constexpr SInt16 kMeldungLeer = 145;         // both forks empty
constexpr SInt16 kMeldungZuGross = 193;      // data fork of 2 GiB or more
constexpr SInt16 kMeldungKeineResourcen = 140;  // resource-only file without resources
constexpr SInt16 kMeldungMehrereTeile = 188;    // a mail of several pictures outside a person's open
constexpr SInt16 kEntscheidungCursorUhr = 4;
constexpr SInt32 kLadecodePictresourcen = 136;
constexpr SInt32 kNurKopf = 1024;            // MrSID and ECW readers read the file themselves
// How deep alias chains are followed from the file given (the settings' run-time
// default).
constexpr SInt32 kEntscheidungAliastiefe = 1;
// Encoded input may hold encoded input again; a decoded file is opened at most
// this many times over before the open gives up.
constexpr SInt32 kMaxEntpacktiefe = 8;

bool IstEntscheidungsTyp(OSType typ, const char (&code)[5]) { return typ == FourCC(code); }

// A symbolic link of the file system is followed to the file it points to,
// so that the file record names the real file (its name, its folder, its
// Finder information). Anything that is no link is left as it is.
OSErr SymbolischenLinkAufloesen(FSSpec& datei) {
    std::string pfad;
    OSErr err = pv::files::SpecToPath(datei, pfad);
    if (err != noErr) return err;
    struct stat st {};
    if (lstat(pfad.c_str(), &st) != 0) return pv::files::ErrnoToOSErr(errno);
    if (!S_ISLNK(st.st_mode)) return noErr;
    char ziel[PATH_MAX];
    if (!realpath(pfad.c_str(), ziel)) return pv::files::ErrnoToOSErr(errno);
    FSSpec aufgeloest;
    err = pv::files::PathToSpec(ziel, aufgeloest);
    if (err != noErr) return err;
    datei = aufgeloest;
    return noErr;
}

// Follows alias files and symbolic links; a target that is a folder gives
// paramErr (-50), as does a folder given directly.
OSErr Aufloesen(FSSpec& datei) {
    OSErr err = SymbolischenLinkAufloesen(datei);
    if (err != noErr) return err;
    FSSpec ziel;
    SInt32 istordner = 0;
    err = PrvResolveAliasFile(datei, ziel, istordner, kEntscheidungAliastiefe);
    if (err != noErr) return err;
    if (istordner) return paramErr;
    datei = ziel;
    return SymbolischenLinkAufloesen(datei);
}

SInt32 LadecodeDerFormatwahl() {
    const SInt32 wahl = pv::prefs::Settings().Openformatselection;
    if (wahl <= 2 || wahl >= kFiltertransferSize) return 0;
    return G_filtertransferarr[wahl];
}

// Whether the resource fork holds at least one resource type; the
// application's own resource file is current again afterwards.
OSErr ResourcenVorhanden(const FSSpec& datei, bool& vorhanden) {
    vorhanden = false;
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == kResFileNotOpened) {
        const OSErr err = ResError();
        UseResFile(Meineresource);
        return err != noErr ? err : OSErr(resFNotFound);
    }
    vorhanden = Count1Types() > 0;
    CloseResFile(ref);
    UseResFile(Meineresource);
    return noErr;
}

Boolean Vorbereiten(Ptr& puffer, SInt32& laenge, Dateiauswahlrec& auswahl, FInfo& finderinfo, bool& photocd,
                    SInt32 modus, bool zuletztmerken, Prozentdialogrec*& prozent, SInt32 entpacktiefe) {
    puffer = nullptr;
    photocd = false;

    if (auswahl.datei.name.empty()) {
        SInt32 wert = 0;
        Str63 name;
        Dateizumladenauswaehlen(auswahl, 1, wert, name);
        G_masterspecrec = auswahl.datei;
    } else {
        auswahl.gewaehlt = true;
    }
    if (!auswahl.gewaehlt) return false;

    if (zuletztmerken) Specrechinzufuegen(auswahl.datei);
    if (modus == 0) Mausformsetzen(kEntscheidungCursorUhr);

    const Str255 gegebenername(auswahl.datei.name);
    OSErr err = Aufloesen(auswahl.datei);
    if (err != noErr) {
        Systemalrtausfuehren(err, gegebenername, modus);
        return false;
    }
    FSSpec& datei = auswahl.datei;
    const Str255 dateiname(datei.name);

    FSRef ref;
    FSCatalogInfo info;
    err = FSpMakeFSRef(&datei, &ref);
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info,
                               nullptr, nullptr, nullptr);
    if (err == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask)) err = paramErr;
    if (err == noErr) err = FSpGetFInfo(&datei, &finderinfo);
    if (err != noErr) {
        Systemalrtausfuehren(err, dateiname, modus);
        return false;
    }

    const SInt32 ladecode = LadecodeDerFormatwahl();
    const OSType typ = finderinfo.fdType;
    auswahl.dateityp = typ;
    Layoutdatei = IstEntscheidungsTyp(typ, "Layo");
    Resourcebild = false;

    photocd = IstEntscheidungsTyp(typ, "PCDI") || IstEntscheidungsTyp(typ, "PCDO") || pv::services::Nameenthalten(dateiname, Str255(".PCD"));

    // Sizes of 2 GiB or more never become a length: the data fork's length
    // is negative for them, so no reader and no allocation ever sees it.
    const bool zugross = info.dataLogicalSize > UInt64(0x7FFFFFFF);
    laenge = zugross ? -1 : SInt32(info.dataLogicalSize);
    const bool datenleer = info.dataLogicalSize == 0;
    if (datenleer && info.rsrcLogicalSize == 0) {
        // The batch run says it too: its line for the file names the reason.
        if (modus == 0 || modus == 1) ALRTOK(kMeldungLeer, dateiname, Str255(), modus);
        return false;
    }

    if (Dateiablehnen(typ, dateiname, modus)) return false;
    if (Istquicktimedatei(typ, dateiname, datei.vRefNum, datei.parID)) return true;
    if (zugross) {
        ALRTOK(kMeldungZuGross, dateiname, Str255(), modus);
        return false;
    }

    if (photocd || Layoutdatei) return true;
    if ((datenleer || ladecode == kLadecodePictresourcen || IstEntscheidungsTyp(typ, "PICS") || IstEntscheidungsTyp(typ, "SCRN")) &&
        Resourcepruefen) {
        if (!datenleer) {
            Resourcebild = true;
            return true;
        }
        bool vorhanden = false;
        err = ResourcenVorhanden(datei, vorhanden);
        if (err != noErr) {
            Systemalrtausfuehren(err, dateiname, modus);
            return false;
        }
        if (vorhanden) {
            Resourcebild = true;
            return true;
        }
        ALRTOK(kMeldungKeineResourcen, dateiname, Str255(), modus);
        return false;
    }

    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // The MrSID and ECW readers read the file themselves: only its head is
    // read here (the whole file when it is shorter).
    const bool nurkopf = endung == "SID" || endung == "ECW";
    if (nurkopf) laenge = std::min(laenge, kNurKopf);
    err = Dateieinlesen(datei, puffer, laenge, modus, true, prozent);
    if (err != noErr) {
        PrvDisposePtr(&puffer);
        Infodialogloeschen(prozent);
        Systemalrtausfuehren(err, dateiname, modus);
        return false;
    }
    // Web archives are left to their reader. The head of a MrSID or ECW
    // file is no whole file: it is never taken for encoded input (its 1024
    // bytes of base64 text would be decoded as if they were all).
    if (!puffer || endung == "MHT" || nurkopf) return true;

    FSSpec teileordner;
    SInt32 teile = 0;
    const bool entpackt = Macbinaryauspacken(datei, puffer, laenge, modus, prozent) ||
                          Mimetesten(datei, puffer, laenge, modus, prozent, false, teileordner, teile) ||
                          Base64auspacken(datei, puffer, laenge, modus, prozent) ||
                          Yencauspacken(datei, puffer, laenge, modus, prozent) ||
                          Uuencodeauspacken(datei, puffer, laenge, modus, prozent);
    if (!entpackt) return true;

    Infodialogloeschen(prozent);
    PrvDisposePtr(&puffer);
    if (teile > 1) {
        // The parts are shown in a browser window on their folder. Only a
        // person's own open does so: a batch step removes the parts when it
        // is done with the file, and a background load must not make
        // windows; there the mail is refused with its reason.
        if (modus == 0) {
            Browserrec* browser = nullptr;
            pv::services::Neuerbrowser(browser, teileordner);
        } else {
            ALRTOK(kMeldungMehrereTeile, dateiname, Str255(std::to_string(teile)), modus);
        }
        return false;
    }
    if (datei.name.empty()) return false;
    if (entpacktiefe >= kMaxEntpacktiefe) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }
    return Vorbereiten(puffer, laenge, auswahl, finderinfo, photocd, modus, zuletztmerken, prozent,
                       entpacktiefe + 1);
}

}  // namespace

Boolean Dateizumladenvorbereiten(Ptr& puffer, SInt32& laenge, Dateiauswahlrec& datei, FInfo& finderinfo,
                                 bool& photocd, SInt32 modus, bool zuletztmerken, Prozentdialogrec*& prozent) {
    return Vorbereiten(puffer, laenge, datei, finderinfo, photocd, modus, zuletztmerken, prozent, 0);
}
