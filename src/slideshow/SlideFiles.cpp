#include "slideshow/SlideFiles.h"

#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "batch/FileCopy.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvNames.h"
#include "bridges/PrvSound.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserRefresh.h"
#include "browser/DroppedEntries.h"
#include "fileio/FolderLists.h"
#include "foundation/FileNames.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/MenuBarModes.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempFiles.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Dialogs.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowSettings.h"

namespace {

constexpr SInt16 kTrashfehleralert = 513;  // the Trash did not take the file: item 2 deletes at once
constexpr SInt16 kUmbenennendialog = 405;  // 4 the old name, 6 the new name
constexpr ResID kIconid = -16455;

Str255 Anzeigename(const Dateinamenrec* e) { return Str255(e->Datei.name); }

// The real (UTF-8) name and folder of a file, found through its id.
bool Pfadteile(const FSSpec& datei, std::string& ordner, std::string& name) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    const std::size_t schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos) return false;
    ordner = pfad.substr(0, schnitt);
    name = pfad.substr(schnitt + 1);
    return !name.empty();
}

bool Vorhanden(const std::string& pfad) {
    struct stat st {};
    return lstat(pfad.c_str(), &st) == 0;
}

SInt64 Groesse(const std::string& pfad) {
    struct stat st {};
    return stat(pfad.c_str(), &st) == 0 ? SInt64(st.st_size) : -1;
}

HFSUniStr255 Uniname(const std::string& utf8) {
    HFSUniStr255 u{};
    const std::u16string s = pv::files::DiskNameToUnicode(utf8);
    u.length = UInt16(std::min<std::size_t>(s.size(), 255));
    for (std::size_t i = 0; i < u.length; ++i) u.unicode[i] = s[i];
    return u;
}

// A short name of the folder that no item has yet: "Tmp_" + ticks + "_" + n,
// with the extension of `vorbild` (so that the name implies the same kind
// of file and no side file is needed for it).
FSSpec Arbeitsname(SInt16 volume, SInt32 ordner, const std::string& vorbild) {
    std::string endung;
    const std::size_t punkt = vorbild.rfind('.');
    if (punkt != std::string::npos && punkt > 0 && vorbild.size() - punkt <= 8) {
        endung = vorbild.substr(punkt);
        for (unsigned char c : endung)
            if (c != '.' && !std::isalnum(c)) endung.clear();
    }
    FSSpec s{};
    for (UInt32 n = 0;; ++n) {
        const Str255 name("Tmp_" + std::to_string(TickCount()) + "_" + std::to_string(n) + endung);
        if (FSMakeFSSpec(volume, ordner, name, &s) == fnfErr) return s;
    }
}

// base + "_" + i + "." + extension, split at the last dot of the previous
// candidate (a name without an extension gets no dot).
std::string Freiername(const std::string& vorher, SInt32 i) {
    const std::size_t punkt = vorher.rfind('.');
    if (punkt == std::string::npos || punkt == 0) return vorher + "_" + std::to_string(i);
    return vorher.substr(0, punkt) + "_" + std::to_string(i) + vorher.substr(punkt);
}

// Writes the alias file (the browser's alias writer), then `icon` (may be
// nil; it is used up) as 'icns' -16455 with the custom-icon flags.
// The confirmation sound of a made alias, when the user wants sound effects.
void Aliastonspielen() {
    constexpr SInt16 kAliaston = -16504;
    if (G_origingParameterPtr && G_origingParameterPtr->Customsoundeffects != 0) PrvPlaySndResourceAsync(kAliaston);
}

bool Aliasschreiben(const FSSpec& ziel, const FSSpec& aliasdatei, Handle icon) {
    if (!Aliasdateierzeugen(ziel, aliasdatei)) {
        if (icon) DisposeHandle(icon);
        return false;
    }
    if (!icon) return true;
    const ResFileRefNum fork = FSpOpenResFile(&aliasdatei, fsRdWrPerm);
    if (fork <= 0 || ResError() != noErr) {
        DisposeHandle(icon);
        return true;
    }
    AddResource(icon, FourCC("icns"), kIconid, Str255());
    const bool mitIcon = ResError() == noErr;
    if (!mitIcon) DisposeHandle(icon);
    CloseResFile(fork);
    if (mitIcon) Customiconflagssetzen(aliasdatei, true);
    return true;
}

// The target's custom icon, detached from its fork (nil without one).
Handle Eigenesicon(const FSSpec& ziel) {
    const ResFileRefNum alt = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&ziel, fsRdPerm);
    if (fork <= 0 || ResError() != noErr) return nullptr;
    Handle icon = Get1Resource(FourCC("icns"), kIconid);
    if (icon) DetachResource(icon);
    CloseResFile(fork);
    UseResFile(alt);
    return icon;
}

// The folder of a slot (0-29, 30 the alias folder): volume, id and path.
bool Slotordner(SInt32 slot, SInt16& volume, SInt32& ordner, std::string& pfad) {
    if (!G_folderptr) return false;
    AliasHandle& alias = slot == 30 ? G_folderptr->Slideshowaliasfolder : G_folderptr->Slideshowmovefolder[slot];
    Str255 name;
    volume = 0;
    ordner = 0;
    if (!alias || Getdirid(alias, volume, ordner, name) != noErr || ordner == 0) return false;
    return pv::files::DirIDToPath(ordner, pfad) == noErr;
}

// Characters (code points) of a UTF-8 text.
std::size_t Zeichen(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Freigeben(Dateinamenrec* e) {
    PrvDisposeGWorld(&e->Vorladebild);
    PrvDisposeCTab(&e->Vorladefarbtabelle);
    PrvDisposeHandle(&e->Vorladebeschriftung);
    e->Naechster = nullptr;
    SInt32 letzter = 0, aktuell = 0;
    Dateinamenlistefreigeben(e, letzter, aktuell, false);
}

}  // namespace

Dateinamenrec* Slideeintrag(SInt32 index) {
    if (index < 0 || G_dateianz < 0) return nullptr;
    Dateinamenrec* e = G_anfdateiptr;
    for (SInt32 i = 0; e && i < index; ++i) e = e->Naechster;
    return e;
}

SInt32 Slideposition(const Dateinamenrec* eintrag) {
    SInt32 i = 0;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster, ++i)
        if (e == eintrag) return i;
    return -1;
}

void Slideausliste(Dateinamenrec* eintrag) {
    if (!eintrag) return;
    Browserdateientfernen(eintrag->Datei, true);
    SInt32 position = 0;  // counted from 1
    Dateinamenrec** link = &G_anfdateiptr;
    for (SInt32 i = 1; *link; link = &(*link)->Naechster, ++i) {
        if (*link == eintrag) {
            position = i;
            break;
        }
    }
    if (!position) return;
    *link = eintrag->Naechster;
    // The unshuffled-order links of the others skip the entry that goes.
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) {
        if (e->Zufallnaechster == eintrag) e->Zufallnaechster = eintrag->Zufallnaechster;
        if (e->Zufallvoriger == eintrag) e->Zufallvoriger = eintrag->Zufallvoriger;
    }
    Freigeben(eintrag);
    --G_dateianz;
    if (G_slideshowrec.Vorbereitindex <= position) --G_slideshowrec.Vorbereitindex;
}

bool Slideloeschen(Dateinamenrec* eintrag) {
    if (!eintrag) return false;
    const Str255 name = Anzeigename(eintrag);
    OSErr fehler = ItemInDenPapierkorb(eintrag->Datei);
    if (fehler == fnfErr) {
        // Already gone: only the entry is left to take away.
        Slideausliste(eintrag);
        return true;
    }
    if (fehler != noErr) {
        // Deleting for good happens only when the user says so.
        if (Alrtausfuehrenmitrueckgabe(kTrashfehleralert, kSlideshowalertkontext, name, Str255()) != 2) return false;
        fehler = PrvDeleteFile(eintrag->Datei);
    }
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, name, kSlideshowalertkontext);
        return false;
    }
    Slideausliste(eintrag);
    return true;
}

void Doaliaserzeugen(FSSpec ziel, FSSpec aliasdatei) {
    FInfo info{};
    if (FSpGetFInfo(&ziel, &info) != noErr) return;
    FSSpec vorhanden{};
    if (FSMakeFSSpec(aliasdatei.vRefNum, aliasdatei.parID, Str255(aliasdatei.name), &vorhanden) == noErr) return;
    if (Aliasschreiben(ziel, aliasdatei, Eigenesicon(ziel))) Aliastonspielen();
}

void Slidealiasanlegen(Dateinamenrec* eintrag) {
    if (!eintrag) return;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    std::string ordnerpfad, quellordner, name;
    if (!Slotordner(30, volume, ordner, ordnerpfad) || !Pfadteile(eintrag->Datei, quellordner, name)) return;
    // The alias takes the file's real name; an item of that name stays.
    if (Vorhanden(ordnerpfad + "/" + name)) return;
    FInfo info{};
    if (FSpGetFInfo(&eintrag->Datei, &info) != noErr) return;
    FSSpec alias = Arbeitsname(volume, ordner, name);
    if (!Aliasschreiben(eintrag->Datei, alias, nullptr)) {
        PrvDeleteFile(alias);
        return;
    }
    if (PrvRenameUnicode(alias, Uniname(name), 0) != noErr) PrvDeleteFile(alias);
    else Aliastonspielen();
}

bool Slideumbenennen(Dateinamenrec* eintrag) {
    if (!eintrag) return false;
    const bool menuebalken = Slideshowmenuebalkenverstecken();
    if (menuebalken) Menuebalkenan();
    std::string ordner, alt;
    bool umbenannt = false;
    DialogRef d = Pfadteile(eintrag->Datei, ordner, alt) ? ModalZeichnen(kUmbenennendialog, 0) : nullptr;
    if (d) {
        // The names go in and out as UTF-8, so any name Linux allows works.
        // The old name's line shows the name in its own characters; the
        // field's text edit holds Mac Roman, and what the user leaves of its
        // '?' stand-ins keeps the characters they stand for.
        SetDialogItemTextUtf8(d, 4, alt);
        SetDialogItemTextUtf8(d, 6, alt);
        const std::size_t punkt = alt.rfind('.');
        const bool mitendung = punkt != std::string::npos && punkt > 0 && punkt + 1 < alt.size();
        SelectDialogItemText(d, 6, 0, SInt16(Zeichen(mitendung ? alt.substr(0, punkt) : alt)));
        SInt16 item = 0;
        do {
            Modalwartenauftaste(d, item, nullptr, false, true);
        } while (item != 1 && item != 2);
        Str255 neu;
        Itemtextholen(d, 6, neu);
        SInt32 position = 0;
        ModalLoeschen(d, position);
        const std::string neuutf8 = Getippternamen(alt, neu.str());
        // Only the very same name renames nothing: on Linux a name that
        // differs in letter case alone is another name.
        if (item == 1 && !neuutf8.empty() && neuutf8 != alt) {
            HFSUniStr255 uni = Uniname(neuutf8);
            FSSpec datei = eintrag->Datei;
            const OSErr fehler = PrvRenameUnicode(datei, uni, 0);
            if (fehler != noErr) {
                Systemalrtausfuehren(fehler, Anzeigename(eintrag), kSlideshowalertkontext);
            } else {
                eintrag->Datei = datei;
                eintrag->Langername = uni;
                eintrag->Langernamegueltig = 1;
                // The display name as the list's entries carry it: Mac Roman
                // when the name has that form, else UTF-8.
                PrvHFSUniStrToPString(&uni, eintrag->Anzeigename.data);
                umbenannt = true;
            }
        }
    }
    if (menuebalken) Menuebalkenaus();
    return umbenannt;
}

bool Slideinordner(Dateinamenrec* eintrag, SInt32 slot, bool option) {
    if (!eintrag || slot < 0 || slot >= 30) return false;
    const SInt32 modus = G_origingParameterPtr ? G_origingParameterPtr->Browsercopyandmovebehaviour : 0;
    const bool kopieren = modus == 3 ? option : (slot < 10 && modus != 0);
    SInt16 volume = 0;
    SInt32 ordner = 0;
    std::string ordnerpfad, quellordner, name;
    if (!Slotordner(slot, volume, ordner, ordnerpfad)) {
        ALRTOK(kSlotnichtgefundenmeldung, Str255(), Str255(), kSlideshowalertkontext);
        return false;
    }
    const bool katalogok = Pfadteile(eintrag->Datei, quellordner, name);
    if (katalogok && quellordner == ordnerpfad) {
        ALRTOK(kSchonimordnermeldung, Anzeigename(eintrag), Str255(), kSlideshowalertkontext);
        return false;
    }
    const bool automatisch = G_origingParameterPtr && G_origingParameterPtr->Slideshowautomaticrename != 0;
    if (katalogok && automatisch) {
        for (SInt32 i = 1; Vorhanden(ordnerpfad + "/" + name); ++i) name = Freiername(name, i);
    }
    Resetallflags();

    if (modus == 2) {
        if (!katalogok || Vorhanden(ordnerpfad + "/" + name)) return katalogok;
        FInfo info{};
        if (FSpGetFInfo(&eintrag->Datei, &info) != noErr) return false;
        FSSpec alias = Arbeitsname(volume, ordner, name);
        if (!Aliasschreiben(eintrag->Datei, alias, Eigenesicon(eintrag->Datei)) ||
            PrvRenameUnicode(alias, Uniname(name), 0) != noErr) {
            PrvDeleteFile(alias);
            return false;
        }
        Aliastonspielen();
        return true;
    }

    // Without automatic renaming the overwrite question decides about an
    // item of that name in the folder.
    HFSUniStr255 endname = Uniname(name);
    bool ersetzen = false;
    if (katalogok && !automatisch) {
        FSSpec ziel{};
        FSMakeFSSpec(volume, ordner, Str255(eintrag->Datei.name), &ziel);
        SInt32 gueltig = 0;
        HFSUniStr255 uni{};
        const SInt32 antwort = Browserzielueberschreiben(eintrag->Datei, ziel, uni, gueltig, true, false,
                                                         Str255(), false, false, false);
        if (antwort != kZielkopieren) return katalogok;
        if (gueltig) endname = uni;
        std::string endutf8;
        ersetzen = pv::files::UnicodeNameToDisk(pv::files::UniView(endname), endutf8) == noErr &&
                   Vorhanden(ordnerpfad + "/" + endutf8);
    }

    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(), Str255(), 2);
    bool gelungen = false;
    if (katalogok) {
        CInfoPBRec pb{};
        Str255 quellname(eintrag->Datei.name);
        pb.hFileInfo.ioNamePtr = quellname.data;
        pb.hFileInfo.ioVRefNum = eintrag->Datei.vRefNum;
        pb.hFileInfo.ioDirID = eintrag->Datei.parID;
        std::string quellpfad;
        pv::files::SpecToPath(eintrag->Datei, quellpfad);
        const SInt64 datengroesse = Groesse(quellpfad);
        if (PBGetCatInfoSync(&pb) == noErr && datengroesse >= 0 && datengroesse <= 0x7FFFFFFF) {
            FSSpec arbeit = Arbeitsname(volume, ordner, name);
            Dokopierenrec p;
            p.quelle = eintrag->Datei;
            p.ziel = &arbeit;
            p.datengroesse = SInt32(datengroesse);
            p.resourcegroesse = pb.hFileInfo.ioFlRLgLen;
            p.creator = pb.hFileInfo.ioFlFndrInfo.fdCreator;
            p.dateityp = pb.hFileInfo.ioFlFndrInfo.fdType;
            p.ohnefragen = true;
            p.beidezweige = true;
            p.fortschritt = fortschritt != nullptr;
            p.prozent = fortschritt;
            if (Dokopieren(p)) {
                // The copy counts only when all of it arrived.
                std::string arbeitspfad;
                const bool vollstaendig = pv::files::SpecToPath(arbeit, arbeitspfad) == noErr &&
                                          Groesse(arbeitspfad) == datengroesse;
                OSErr fehler = vollstaendig ? PrvRenameUnicode(arbeit, endname, ersetzen ? 1 : 0) : OSErr(ioErr);
                if (fehler != noErr) {
                    PrvDeleteFile(arbeit);
                    Systemalrtausfuehren(fehler, Anzeigename(eintrag), kSlideshowalertkontext);
                } else {
                    gelungen = true;
                }
            }
        } else {
            Systemalrtausfuehren(datengroesse > 0x7FFFFFFF ? OSErr(fsDataTooBigErr) : OSErr(fnfErr),
                                 Anzeigename(eintrag), kSlideshowalertkontext);
        }
    }
    if (gelungen && !kopieren) {
        Slideshowfilmsteuern(kTonfreigeben);
        const OSErr fehler = PrvDeleteFile(eintrag->Datei);
        if (fehler != noErr) {
            Systemalrtausfuehren(fehler, Anzeigename(eintrag), kSlideshowalertkontext);
            gelungen = false;
        }
    }
    Infodialogloeschen(fortschritt);
    if (gelungen && !kopieren) Slideausliste(eintrag);
    return gelungen;
}
