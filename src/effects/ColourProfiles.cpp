/*
 * Lets the user pick an image's colour profile in two modal dialogs, and converts or assigns
 * profiles without one. Both dialogs share the profile menus and the popup handling: a choice is
 * written into the image's Farbprofil fields at once and the window redrawn as a preview, then OK
 * records the name or Cancel puts the saved file and flag back. Copyscreentogworld before and
 * Freescreengworlds after bracket that preview. The working profiles are aliases in the shared
 * Folderrec, which Setgenericprofiles fills where none leads to a readable file; the other choices
 * live in Parameterrec.
 */
#include "effects/ColourProfiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvIccConversions.h"
#include "bridges/PrvProfileFiles.h"
#include "effects/ProfileQuestion.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"

namespace {

constexpr SInt16 kProfildialog = 433;
constexpr SInt16 kFragedialog = 149;
constexpr SInt16 kProfilmenue = 433;
constexpr SInt16 kDruckermenue = 435;
// Index into the positions of G_dialogposptr, under which the place of this dialog is kept; the
// question dialog has its own slot.
constexpr SInt16 kProfildialogslot = 88;
constexpr SInt16 kFragedialogslot = 182;
constexpr SInt32 kStill = 99;  // error reports of the conversions: none

// Item numbers of both dialogs; the question dialog uses only 1, 2, 3 and 6. Each choose button is
// directly followed by its path field (11 and 12, 14 and 15, 19 and 20, 22 and 23), and the dialog
// loop relies on that by adding 1.
enum : SInt16 {
    kProfilok = 1,
    kProfilabbrechen = 2,
    kProfilpopup = 3,
    kDruckerpopup = 5,
    kAbgleich = 6,        // dialog 433: display use colour matching; dialog 149: ask no more
    kMonitorprofil = 7,
    kSrgbwaehlen = 11,
    kSrgbpfad = 12,
    kCmykwaehlen = 14,
    kCmykpfad = 15,
    kAbsichtpopup = 16,
    kModuspopup = 17,
    kRgbwaehlen = 19,
    kRgbpfad = 20,
    kUnkalibriertwaehlen = 22,
    kUnkalibriertpfad = 23,
    kSchlechteignorieren = 24,
};

// The profile file's bytes; false when it cannot be read or is empty.
struct Dateibytes {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    explicit Dateibytes(const FSSpec& spec) {
        if (PrvReadFileData(spec, daten, laenge) != noErr || laenge <= 0) {
            // A buffer that came with an error or with length 0 is released too, so a non-null
            // pointer means at least one byte was read.
            if (daten) DisposePtr(daten);
            daten = nullptr;
            laenge = 0;
        }
    }
    ~Dateibytes() {
        if (daten) DisposePtr(daten);
    }
    bool ok() const { return daten != nullptr; }
    // The object owns its buffer; a copy would make two destructors dispose the same block.
    Dateibytes(const Dateibytes&) = delete;
    Dateibytes& operator=(const Dateibytes&) = delete;
};

// Whether the profile file can be read and is not empty, without reading
// it whole: its first bytes are read (an alias file is resolved first, one
// level, as a whole read does). A fork of 2 GB or more fails as a whole read
// would.
bool Lesbar(const FSSpec& spec) {
    FSSpec ziel = spec;
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(spec, ziel, ordner, 0) != noErr) return false;
    FSRef ref;
    if (FSpMakeFSRef(&ziel, &ref) != noErr) return false;
    SInt16 fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) return false;
    SInt64 groesse = 0;
    // Accepts 1 to 2147483647 bytes, the range a signed 32-bit length can hold.
    bool ok = FSGetForkSize(fork, &groesse) == noErr && groesse > 0 && groesse <= 0x7FFFFFFF;
    if (ok) {
        UInt8 kopf[128];
        ByteCount gelesen = 0;
        // Never asks for more than the file has: a 50-byte file is asked for 50 bytes, a larger
        // one for 128. Reading past the end would report an end-of-file error for a good short
        // file.
        const ByteCount wunsch = ByteCount(std::min<SInt64>(groesse, SInt64(sizeof kopf)));
        ok = FSReadFork(fork, fsFromStart, 0, wunsch, kopf, &gelesen) == noErr && gelesen > 0;
    }
    // Reached on every path after the successful open, so the fork does not stay open when the
    // size or the read fails.
    FSCloseFork(fork);
    return ok;
}

// The description of the profile in the file; false when there is none.
bool Beschreibung(const FSSpec& spec, Str255& name) {
    PrvProfileRef p = nullptr;
    if (PrvOpenProfileSpec(spec, p) != noErr) return false;
    const bool ok = PrvGetProfileName(p, name) == 0;
    // Closed whether or not a name was found; only the failed open above returns earlier.
    PrvCloseProfile(p);
    return ok;
}

// The order is fixed: sRGB, CMYK, RGB, uncalibrated. The list of path fields and the index worked
// out for the choose buttons both count in this order, so the three must change together.
AliasHandle Folderrec::*const kAliase[4] = {&Folderrec::SRGBalias, &Folderrec::CMYKalias, &Folderrec::RGBalias,
                                            &Folderrec::Uncalibratedalias};

// False for a missing alias as well as for one that no longer leads to a file.
bool Aliasdatei(AliasHandle alias, FSSpec& spec) { return alias && Getaliasspecrec(alias, spec) == noErr; }

// A Str255 holds 255 bytes, so a longer path loses its beginning: of 300 bytes the last 255 are
// shown, which keeps the file name visible.
void Pfadzeigen(DialogRef d, SInt16 item, AliasHandle alias) {
    FSSpec spec;
    std::string pfad;
    if (Aliasdatei(alias, spec) && pv::files::SpecToPath(spec, pfad) == noErr)
        Itemtextutf8setzenausstring(d, item, Str255(pfad.size() > 255 ? pfad.substr(pfad.size() - 255) : pfad));
    else
        ItemTextSetzen(d, item, Str255("(none)"));
}

// The profile menus of both dialogs: ColorSync profiles, a separator and the
// ".icc" files of the Profiles support folder. n: the items before the
// separator.
struct Profilmenues {
    MenuRef profile = nullptr, drucker = nullptr;
    SInt16 n = 0;
    FSSpec ordner;
    bool ordnerda = false;
    Profilmenues() {
        profile = GetMenu(kProfilmenue);
        drucker = GetMenu(kDruckermenue);
        // hierMenu puts the menu into the menu list without a title in the menu bar.
        if (profile) InsertMenu(profile, hierMenu);
        if (drucker) InsertMenu(drucker, hierMenu);
        PrvFillProfileMenus(profile, drucker);
        // Counted before the separator and the files are appended, because Profilpopup tells the
        // groups apart by it: with n = 8, item 9 is the separator and the files start at 10.
        n = profile ? SInt16(CountMenuItems(profile)) : 0;
        SInt16 vol = 0;
        SInt32 dir = 0;
        // Without a Profiles folder the menu ends after the ColorSync items and ordnerda stays
        // false, so `ordner` must not be used.
        if (Getprofilesfolder(vol, dir)) {
            ordnerda = true;
            ordner.vRefNum = vol;
            ordner.parID = dir;
            if (profile) {
                AppendMenuItemText(profile, Str255("-"));
                Profilmenueergaenzen(ordner, profile);
            }
        }
    }
    ~Profilmenues() {
        if (profile) {
            // Taken out of the menu list before it is disposed, otherwise the list would keep a
            // dead menu.
            DeleteMenu(kProfilmenue);
            DisposeMenu(profile);
        }
        if (drucker) {
            DeleteMenu(kDruckermenue);
            DisposeMenu(drucker);
        }
    }
    Profilmenues(const Profilmenues&) = delete;
    Profilmenues& operator=(const Profilmenues&) = delete;
};

// Item 1 of the profile menu shows the image's own profile; a CMYK image
// keeps only that item. The flag found (hatprofil) is returned.
bool Erstesitem(Bildrec* bild, Profilmenues& m) {
    if (!m.profile) return false;
    Str255 name;
    if (bild->Farbmodus == 5) {
        if (bild->Cmykprofilaktiv && Beschreibung(bild->Cmykprofilspec, name)) {
            // Only fills a name that is still empty; one already recorded is kept.
            if (bild->Farbprofilname.empty()) bild->Farbprofilname = name;
            SetMenuItemText(m.profile, 1, name);
        }
        while (CountMenuItems(m.profile) > 1) DeleteMenuItem(m.profile, CountMenuItems(m.profile));
        // The items are removed from the end, so the numbers of the remaining ones do not shift; n
        // then matches the single item left.
        m.n = 1;
        // False even when the image has a CMYK profile: callers restore this result into
        // Farbprofilaktiv, while the CMYK state has its own flag.
        return false;
    }
    if (!bild->Farbprofilaktiv) return false;
    if (Beschreibung(bild->Farbprofilspec, name)) SetMenuItemText(m.profile, 1, name);
    // The flag does not depend on the description: with an unreadable profile item 1 merely keeps
    // its text.
    return true;
}

// Popup 3 at the item whose text equals the name (the last match).
void Profilwaehlen(DialogRef d, MenuRef menue, const Str255& name) {
    // Item 1 is set first and stays when the name is empty or matches nothing.
    Popcontrolwertsetzen(d, kProfilpopup, 1);
    if (!menue || name.empty()) return;
    for (SInt16 i = 1; i <= CountMenuItems(menue); ++i) {
        Str255 text;
        GetMenuItemText(menue, i, text);
        // The comparison ignores case and diacritical marks.
        if (EqualString(text, name, false, false)) Popcontrolwertsetzen(d, kProfilpopup, i);
    }
}

void Neuzeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildfenster) return;
    // Draws and flushes directly instead of invalidating, so the new colours appear while the
    // modal dialog is still open.
    Fensterinhaltzeichnen(bild, false);
    PrvFlushWindow(bild->Bildfenster);
}

// A choice in popup 3: the image's profile follows it at once.
void Profilpopup(DialogRef d, Bildrec* bild, const Profilmenues& m, const FSSpec& gesichert, bool gemerkt) {
    const SInt16 v = Popupcontrolwertholen(d, kProfilpopup);
    // Item 1 means the profile the image had when the dialog opened, so the saved file and flag
    // return. With n = 8, items 2 to 8 are ColorSync profiles and higher ones are files of the
    // Profiles folder.
    if (v <= 1) {
        bild->Farbprofilname = Str255();
        bild->Farbprofilspec = gesichert;
        bild->Farbprofilaktiv = gemerkt;
    } else if (v > m.n) {
        Str255 text;
        GetMenuItemText(m.profile, v, text);
        bild->Farbprofilname = Str255();
        bild->Farbprofilspec = m.ordner;
        // The menu text is the file name, as Profilmenueergaenzen appended it; together with the
        // folder it gives the whole file spec. An FSSpec name holds at most 63 characters.
        bild->Farbprofilspec.name = Str63(text.view().substr(0, 63));
        bild->Farbprofilaktiv = true;
    } else {
        Str255 text;
        GetMenuItemText(m.profile, v, text);
        FSSpec spec;
        // When the menu item has no file, the image keeps the profile it had before this choice.
        if (PrvGetProfileMenuItemSpec(m.profile, MenuItemIndex(v), spec) == noErr) {
            bild->Farbprofilname = text;
            bild->Farbprofilspec = spec;
            bild->Farbprofilaktiv = true;
        }
    }
    Neuzeichnen(bild);
}

// Records the text of the chosen item as the profile's name, empty for item 1. It reads the popup,
// so it has to run before the dialog is deleted.
void Ergebnisname(DialogRef d, Bildrec* bild, const Profilmenues& m) {
    const SInt16 v = Popupcontrolwertholen(d, kProfilpopup);
    Str255 text;
    if (v > 1 && m.profile) GetMenuItemText(m.profile, v, text);
    bild->Farbprofilname = text;
}

// Enables the matching button once the image has a profile; it never disables it.
void Abgleichschalten(Bildrec* bild) {
    if (bild && bild->Farbprofilaktiv && bild->Farbabgleichknopf) ActivateControl(bild->Farbabgleichknopf);
}

// Writes the generic profile of the Resources folder (or the engine's) into
// the Profiles support folder; true with the written file in `spec`.
bool Generischesprofilschreiben(const char* quelle, const char* ziel, FSSpec& spec) {
    SInt16 vol = 0;
    SInt32 dir = 0;
    // `spec` is written only at the end after full success, so a caller must not use it when the
    // result is false.
    if (!Getprofilesfolder(vol, dir)) return false;
    Handle daten = nullptr;
    if (PrvLoadBuiltinProfile(Str31(quelle), daten) != noErr || !daten) return false;
    FSSpec datei;
    datei.vRefNum = vol;
    datei.parID = dir;
    datei.name = Str63(ziel);
    std::string pfad;
    bool ok = pv::files::SpecToPath(datei, pfad) == noErr;
    // Replaced whole: another run of the program may be reading the file
    // (command-line conversions side by side each write it at start).
    if (ok) ok = pv::files::WriteFileAtomically(pfad, *daten, std::size_t(GetHandleSize(daten))) == noErr;
    // The profile data is ours and is released whether or not the write worked.
    DisposeHandle(daten);
    if (ok) spec = datei;
    return ok;
}

}  // namespace

void Profilmenueergaenzen(const FSSpec& ordner, MenuRef menue) {
    std::string pfad;
    FSSpec leer = ordner;
    leer.name = Str63();
    if (!menue || pv::files::DirIDToPath(ordner.parID, pfad) != noErr) return;
    std::error_code fehler;
    std::vector<std::string> namen;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(pfad, fehler)) {
        const std::string name = e.path().filename().string();
        // Hidden files, folders and symbolic links do not get a menu item.
        if (name.empty() || name[0] == '.' || e.is_directory(fehler) || e.is_symlink(fehler)) continue;
        std::string endung = e.path().extension().string();
        // Upper case makes .icc, .Icc and .ICC equal. The parameter is an unsigned char because
        // toupper is undefined for negative values, which a plain char can have beyond ASCII.
        std::transform(endung.begin(), endung.end(), endung.begin(), [](unsigned char c) { return std::toupper(c); });
        if (endung == ".ICC") namen.push_back(name);
    }
    // A directory is listed in no fixed order. Sorting compares bytes, so capitals come before
    // small letters.
    std::sort(namen.begin(), namen.end());
    for (const std::string& n : namen) {
        FSSpec spec;
        if (pv::files::PathToSpec(pfad + "/" + n, spec) != noErr) continue;
        // The name of the spec is appended, not the raw file name, because Profilpopup builds a
        // spec from this text again.
        AppendMenuItemText(menue, spec.name);
    }
}

// With a profile present the pixels are converted from it to the new one; without one the new
// profile is only assigned and the pixels stay. Images that are not 32 bits deep, or whose mode is
// not 0, 4 or 5, are left alone with noErr. The last parameter is ignored.
OSErr Changecolorprofile(Bildrec* bild, const FSSpec& profil, bool) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return noErr;
    const bool cmyk = bild->Farbmodus == 5;
    if (!cmyk && bild->Farbmodus != 4 && bild->Farbmodus != 0) return noErr;
    Dateibytes ziel(profil);
    if (!ziel.ok()) return fnfErr;
    // The two references pick the CMYK or the RGB pair of fields once, so the code below serves
    // both modes.
    bool& hat = cmyk ? bild->Cmykprofilaktiv : bild->Farbprofilaktiv;
    FSSpec& spec = cmyk ? bild->Cmykprofilspec : bild->Farbprofilspec;
    if (hat) {
        Dateibytes quelle(spec);
        if (!quelle.ok()) return fnfErr;
        // The rendering intent from the settings, or 0 when the settings are not loaded.
        const SInt32 absicht = (G_origingParameterPtr ? G_origingParameterPtr->Openiccconversion : 0);
        const SInt16 e = cmyk ? PrvConvertCMYKProfile(bild->Cmykgworld, quelle.daten, quelle.laenge, ziel.daten,
                                                      ziel.laenge, nullptr, absicht, kStill)
                              : PrvConvertToProfile(bild->Bildgworld, quelle.daten, quelle.laenge, ziel.daten,
                                                    ziel.laenge, nullptr, absicht, kStill);
        // A conversion that failed leaves the pixels and their profile.
        if (e != noErr) return e;
    } else {
        // Assigned only when the file is a profile.
        PrvProfileRef p = nullptr;
        const OSErr e = PrvOpenProfileSpec(profil, p);
        PrvCloseProfile(p);
        if (e != noErr) return e;
    }
    // Flag and file change only here, after the conversion or the check succeeded, so on an error
    // the image still names the profile its pixels are in.
    hat = true;
    spec = profil;
    if (!cmyk) {
        Str255 name;
        // A profile without a readable description gets an empty name, so the old profile's name
        // does not linger. For CMYK the name is not touched.
        bild->Farbprofilname = Beschreibung(profil, name) ? name : Str255();
    }
    return noErr;
}

// Works in two passes: the first drops aliases that no longer lead to a readable file, the second
// writes the built-in profile for each empty one and points the alias at it.
void Setgenericprofiles() {
    if (!G_folderptr) return;
    struct Generisch {
        AliasHandle Folderrec::*alias;
        const char* quelle;
        const char* ziel;
    };
    // The RGB alias is not in the list and stays as it is. The uncalibrated entry must remain the
    // third, since its file is taken as dateien[2] below.
    const Generisch liste[3] = {{&Folderrec::CMYKalias, "cmyk.icc", "CMYK.icc"},
                                {&Folderrec::SRGBalias, "sRGB.icc", "sRGB.icc"},
                                {&Folderrec::Uncalibratedalias, "adobeRGB.icc", "AdobeRGB1998.icc"}};
    // Each alias is resolved once; the last one's file is the generic profile.
    FSSpec dateien[3];
    for (std::size_t i = 0; i < 3; ++i) {
        AliasHandle& alias = G_folderptr->*liste[i].alias;
        if (!alias) continue;
        const bool gut = Aliasdatei(alias, dateien[i]) && Lesbar(dateien[i]);
        if (!gut) {
            // Disposed and cleared, so the second pass sees an empty place and the record keeps no
            // dead handle.
            DisposeHandle(reinterpret_cast<Handle>(alias));
            alias = nullptr;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        AliasHandle& alias = G_folderptr->*liste[i].alias;
        if (alias) continue;
        FSSpec spec;
        AliasHandle neu = nullptr;
        // If writing or making the alias fails, the alias stays null and a later call tries again.
        if (Generischesprofilschreiben(liste[i].quelle, liste[i].ziel, spec) && Newaliasfuerfile(spec, neu) == noErr) {
            alias = neu;
            dateien[i] = spec;
        }
    }
    // A non-null alias here means dateien[2] is filled, either resolved in the first pass or
    // written in the second.
    if (G_folderptr->Uncalibratedalias) PrvSetGenericProfile(dateien[2]);
}

void Editcolorsyncprofile(bool mitbild, Bildrec* bild) {
    if (!G_origingParameterPtr || !G_folderptr) return;
    if (!bild) mitbild = false;
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 vorschau = p.Editfullscreenpreview;
    const SInt32 abgleich = p.Displayusecolormatching;
    FSSpec gesichert;
    if (mitbild) {
        // Begins the preview; each way out from here with an image has to call Freescreengworlds.
        pv::services::Copyscreentogworld(bild, 0, false, true);
        gesichert = bild->Farbprofilspec;
    }
    // Declared before the dialog is created and destroyed on return, so the menus outlive the
    // dialog whose popups use them.
    Profilmenues m;
    const bool gemerkt = mitbild && Erstesitem(bild, m);
    SInt32 leer = 0;
    // Without the stored positions a local 0 takes their place, so the calls below always have a
    // variable to refer to.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kProfildialogslot] : leer;
    // Created hidden and shown only after all fields and popups are filled.
    DialogRef d = Modalzeichnennoshow(kProfildialog, position);
    if (!d) {
        if (mitbild) pv::services::Freescreengworlds(bild, false);
        return;
    }
    for (int i = 0; i < 4; ++i)
        Pfadzeigen(d, std::array<SInt16, 4>{kSrgbpfad, kCmykpfad, kRgbpfad, kUnkalibriertpfad}[std::size_t(i)],
                   G_folderptr->*kAliase[i]);
    Str255 monitor;
    PrvGetDisplayProfileName(monitor);
    ItemTextSetzen(d, kMonitorprofil, monitor);
    Controlstatussetzen(d, kAbgleich, p.Displayusecolormatching != 0);
    // The mode is stored as 0 to 2 and the popup counts 1 to 3, hence the 1 added here and
    // subtracted again on OK.
    Popcontrolwertsetzen(d, kModuspopup, SInt16(std::clamp<SInt32>(p.Defaultprofilemode, 0, 2) + 1));
    // A control limits its value to its maximum, so the maximum has to cover the items added at
    // run time before one of them is selected.
    if (ControlRef c = DialogControlHandleHolen(d, kProfilpopup))
        SetControl32BitMaximum(c, m.profile ? CountMenuItems(m.profile) : 1);
    if (ControlRef c = DialogControlHandleHolen(d, kDruckerpopup))
        SetControl32BitMaximum(c, m.drucker ? CountMenuItems(m.drucker) : 1);
    if (mitbild) {
        const Str255 name = bild->Farbprofilname;
        Profilwaehlen(d, m.profile, name);
    } else {
        Controlflagsetzen(d, kProfilpopup, false);
    }
    const Str255 drucker = p.Printerprofile;
    // The printer profile is found by its name, because the menu is filled at run time and an old
    // index could mean another item. Item 1 stays when no name matches.
    p.Printprofilindex = 1;
    Popcontrolwertsetzen(d, kDruckerpopup, 1);
    for (SInt16 i = 1; m.drucker && i <= CountMenuItems(m.drucker); ++i) {
        Str255 text;
        GetMenuItemText(m.drucker, i, text);
        if (EqualString(text, drucker, false, false)) {
            Popcontrolwertsetzen(d, kDruckerpopup, i);
            p.Printprofilindex = i;
        }
    }
    Popcontrolwertsetzen(d, kAbsichtpopup, SInt16(std::clamp<SInt32>(p.Openiccconversion, 1, 5)));
    Controlstatussetzen(d, kSchlechteignorieren, p.Openignorebadprofiles != 0);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        switch (item) {
            case kProfilpopup:
                if (mitbild) Profilpopup(d, bild, m, gesichert, gemerkt);
                break;
            case kAbgleich:
                Checkbox(d, kAbgleich);
                // With an active profile the check box takes effect at once as a preview;
                // otherwise the setting waits for OK.
                if (mitbild && bild->Farbprofilaktiv) {
                    p.Displayusecolormatching = Controlstatusholen(d, kAbgleich) ? 1 : 0;
                    Neuzeichnen(bild);
                }
                break;
            case kSchlechteignorieren: Checkbox(d, kSchlechteignorieren); break;
            case kSrgbwaehlen:
            case kCmykwaehlen:
            case kRgbwaehlen:
            case kUnkalibriertwaehlen: {
                const int i = item == kSrgbwaehlen ? 0 : item == kCmykwaehlen ? 1 : item == kRgbwaehlen ? 2 : 3;
                const OSType typ = 'prof';
                FSSpec datei;
                FSRef ort{};
                // The file dialog opens in the Profiles folder when there is one, otherwise no
                // starting place is given.
                const bool mitort = m.ordnerda && FSpMakeFSRef(&m.ordner, &ort) == noErr;
                if (Pv_standardgetfiledialog(&typ, 1, datei, mitort ? &ort : nullptr)) {
                    AliasHandle neu = nullptr;
                    if (Newaliasfuerfile(datei, neu) == noErr) {
                        AliasHandle& alias = G_folderptr->*kAliase[i];
                        // The old alias goes only when the new one exists, so a failed attempt
                        // keeps the previous profile.
                        if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
                        alias = neu;
                    }
                }
                // The path field is the item after the button: button 14 updates field 15.
                Pfadzeigen(d, SInt16(item + 1), G_folderptr->*kAliase[i]);
                break;
            }
            default: break;
        }
    } while (item != kProfilok && item != kProfilabbrechen);

    if (item == kProfilok) {
        p.Displayusecolormatching = Controlstatusholen(d, kAbgleich) ? 1 : 0;
        if (mitbild) {
            Ergebnisname(d, bild, m);
            pv::services::Bildgeaendert(bild, true, false, false, false);
        }
        p.Printprofilindex = Popupcontrolwertholen(d, kDruckerpopup);
        Str255 text;
        if (m.drucker) GetMenuItemText(m.drucker, SInt16(p.Printprofilindex), text);
        // Stored by name as well as by index, since the name is what finds the item next time;
        // without a printer menu it becomes empty.
        p.Printerprofile = text;
        p.Openiccconversion = Popupcontrolwertholen(d, kAbsichtpopup);
        p.Defaultprofilemode = Popupcontrolwertholen(d, kModuspopup) - 1;
        p.Openignorebadprofiles = Controlstatusholen(d, kSchlechteignorieren) ? 1 : 0;
    } else {
        // The check box may already have changed this setting for the preview, so Cancel puts back
        // the value read at the start.
        p.Displayusecolormatching = abgleich;
        if (mitbild) {
            bild->Farbprofilspec = gesichert;
            bild->Farbprofilaktiv = gemerkt;
            bild->Farbprofilname = Str255();
        }
    }
    ModalLoeschen(d, position);
    // The second argument is true after Cancel and false after OK. The controls have all been read
    // by now, as the dialog is already gone.
    if (mitbild) pv::services::Freescreengworlds(bild, item != kProfilok);
    p.Editfullscreenpreview = vorschau;
    if (mitbild) Abgleichschalten(bild);
}

// The short question for one image: it offers the same profile popup with the same live preview,
// and its check box can switch off further asking.
void Askforprofile(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 vorschau = p.Editfullscreenpreview;
    // Forced on while the question is open; both ways out below restore the earlier value.
    p.Editfullscreenpreview = 1;
    pv::services::Copyscreentogworld(bild, 0, false, true);
    const FSSpec gesichert = bild->Farbprofilspec;
    Profilmenues m;
    const bool gemerkt = Erstesitem(bild, m);
    SInt32 leer = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kFragedialogslot] : leer;
    DialogRef d = Modalzeichnennoshow(kFragedialog, position);
    if (!d) {
        pv::services::Freescreengworlds(bild, false);
        p.Editfullscreenpreview = vorschau;
        return;
    }
    // Matching is switched on before the popup is used, so that a chosen profile can show in the
    // preview.
    p.Displayusecolormatching = 1;
    if (ControlRef c = DialogControlHandleHolen(d, kProfilpopup))
        SetControl32BitMaximum(c, m.profile ? CountMenuItems(m.profile) : 1);
    const Str255 name = bild->Farbprofilname;
    Profilwaehlen(d, m.profile, name);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kProfilpopup) Profilpopup(d, bild, m, gesichert, gemerkt);
        // Only toggled here; its state is read once, after the loop.
        if (item == kAbgleich) Checkbox(d, kAbgleich);
    } while (item != kProfilok && item != kProfilabbrechen);
    if (item == kProfilok) {
        Ergebnisname(d, bild, m);
        pv::services::Bildgeaendert(bild, true, false, false, false);
    } else {
        bild->Farbprofilspec = gesichert;
        bild->Farbprofilaktiv = gemerkt;
        bild->Farbprofilname = Str255();
    }
    // Counts after either button, so the user can cancel and still ask for no more questions. It
    // must stand before ModalLoeschen, which removes the check box.
    if (Controlstatusholen(d, kAbgleich)) p.Defaultprofilemode = 0;
    ModalLoeschen(d, position);
    pv::services::Freescreengworlds(bild, item != kProfilok);
    p.Editfullscreenpreview = vorschau;
    Abgleichschalten(bild);
}
