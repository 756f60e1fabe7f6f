// Copying, moving and aliasing dropped browser entries (see DroppedEntries.h).
#include "browser/DroppedEntries.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "bridges/PrvFiles.h"
#include "browser/BrowserCopy.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/FolderMirror.h"
#include "browser/FolderTree.h"
#include "browser/StoredPreviews.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempCopies.h"
#include "platform/files/Trash.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "shell/BrowserContextCommands.h"

namespace {

constexpr SInt16 kFortschrittstext = 591;  // program string: the progress text
constexpr SInt16 kNummernordner = 953;     // program string: the numbering folder's name
constexpr SInt16 kOrdnerkollision = 92;    // message: a folder meets an item of its name
constexpr SInt16 kDateiaufordner = 93;     // message: a file meets a folder of its name

pv::dropcopy::detail::Frage& Frageersatz() {
    static pv::dropcopy::detail::Frage frage;
    return frage;
}

struct Eintragzustand {
    bool existiert = false, ordner = false;
    dev_t geraet = 0;
};
Eintragzustand Zustand(const std::string& pfad) {
    struct stat st {};
    Eintragzustand z;
    if (lstat(pfad.c_str(), &st) != 0) return z;
    z.existiert = true;
    z.ordner = S_ISDIR(st.st_mode);
    z.geraet = st.st_dev;
    return z;
}

std::string Namensteil(const std::string& pfad) { return pfad.substr(pfad.rfind('/') + 1); }
std::string Verbinden(const std::string& ordner, const std::string& name) {
    return (ordner == "/" ? std::string() : ordner) + "/" + name;
}

HFSUniStr255 Uni(const std::u16string& s) {
    HFSUniStr255 u{};
    u.length = UInt16(s.size() > 255 ? 255 : s.size());
    std::copy(s.begin(), s.begin() + u.length, reinterpret_cast<char16_t*>(u.unicode));
    return u;
}

// The item's full name (its disk name when the catalog has none).
std::u16string Langname(const FSSpec& spec, const std::string& pfad) {
    HFSUniStr255 n{};
    SInt32 vorhanden = 0;
    if (PrvGetLongName(spec, n, vorhanden, nullptr) == noErr && vorhanden && n.length > 0)
        return std::u16string(pv::files::UniView(n));
    return pv::files::DiskNameToUnicode(Namensteil(pfad));
}

// The overwrite question for one item whose name is taken in the target.
pv::dropcopy::detail::Frageantwort Fragen(const FSSpec& quelle, const FSSpec& ziel) {
    if (Frageersatz()) return Frageersatz()(quelle, ziel);
    pv::dropcopy::detail::Frageantwort a;
    a.antwort = Browserzielueberschreiben(ziel, quelle);
    return a;
}

// A file copied (or, across file systems, moved) under its final disk name:
// written under a hidden name, checked and only then named; an existing file
// there is replaced, a folder never.
bool Dateiuebertragen(const std::string& von, const std::string& nach, bool verschieben, const FSSpec& quelle) {
    const OSErr fehler = pv::shell::context::Dateikopierenpfad(von, nach, verschieben, true);
    if (fehler != noErr) Systemalrtausfuehren(fehler, Str255(quelle.name), 0);
    return fehler == noErr;
}

struct Seitendatei {
    FSSpec spec{};
    std::u16string endung;
};

// The THM and XMP side files of a file.
std::vector<Seitendatei> Seitendateien(const FSSpec& datei) {
    std::vector<Seitendatei> liste;
    Seitendatei s;
    if (Thmvorhanden(datei, s.spec, true)) liste.push_back({s.spec, u"thm"});
    if (Xmpvorhanden(datei, s.spec)) liste.push_back({s.spec, u"xmp"});
    return liste;
}

bool Seitendateiname(const Seitendatei& s, const std::u16string& hauptname, bool namegesetzt, std::u16string& name) {
    std::string pfad;
    if (pv::files::SpecToPath(s.spec, pfad) != noErr) return false;
    name = namegesetzt ? pv::dropcopy::Seitendateiname(hauptname, s.endung) : Langname(s.spec, pfad);
    return true;
}

// True when the folder is the numbering folder: named like program string
// 953.
bool Nummernordner(SInt16 volume, SInt32 ordner) {
    Str31 ordnername;
    Str255 nummernordner;
    SInt32 eltern = 0;
    Stringholen(kNummernordner, nummernordner);
    return !nummernordner.empty() && Getparentdiridandcurname(volume, ordner, eltern, ordnername) == noErr &&
           Str255(ordnername) == nummernordner;
}

}  // namespace

namespace pv::dropcopy {

std::u16string Seitendateiname(const std::u16string& name, const std::u16string& endung) {
    const std::size_t punkt = name.rfind(u'.');
    if (punkt == std::u16string::npos) return name + u"." + endung;
    return name.substr(0, punkt + 1) + endung;
}

namespace detail {
ScopedFrage::ScopedFrage(Frage frage) : vorher_(std::move(Frageersatz())) { Frageersatz() = std::move(frage); }
ScopedFrage::~ScopedFrage() { Frageersatz() = std::move(vorher_); }
}  // namespace detail

}  // namespace pv::dropcopy

bool Movefileonsamevolume(const FSSpec& quelle, FSSpec& ziel, const HFSUniStr255& name, bool namegesetzt) {
    const bool nummerieren = Nummernordner(ziel.vRefNum, ziel.parID);
    HFSUniStr255 n = name;
    if (!namegesetzt) {
        SInt32 vorhanden = 0;
        if (PrvGetLongName(quelle, n, vorhanden, nullptr) != noErr || !vorhanden || n.length == 0) return false;
    }
    FSRef q{}, ordner{}, neu{};
    OSErr fehler = PrvSpecToRef(quelle.vRefNum, quelle.parID, quelle.name, &q);
    if (fehler == noErr) fehler = Prvmakefsrefforfolder(ziel.vRefNum, ziel.parID, &ordner);
    if (fehler == noErr) {
        fehler = PrvMoveRenameObject(&q, &ordner, n.length, n.unicode, kTextEncodingUnknown, &neu);
        if (fehler == dupFNErr) {
            // The question allowed replacing a file of that name; a folder
            // stays.
            FSRef alt{};
            if (PrvMakeChildFSRef(ordner, n, alt) == noErr && !PrvIsFolderRef(alt) && FSDeleteObject(&alt) == noErr)
                fehler = PrvMoveRenameObject(&q, &ordner, n.length, n.unicode, kTextEncodingUnknown, &neu);
        }
    }
    if (fehler == noErr) fehler = PrvRefToSpec(&neu, &ziel);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(quelle.name), 0);
        return false;
    }
    if (nummerieren) Addindex(ziel);
    return true;
}

bool Aliasdateierzeugen(const FSSpec& datei, const FSSpec& aliasdatei) {
    const bool ordner = Isfolder(datei);
    FInfo info{};
    OSType typ = FourCC("fdrp"), creator = FourCC("MACS");
    if (!ordner) {
        if (FSpGetFInfo(&datei, &info) != noErr) return false;
        typ = info.fdType;
        creator = info.fdCreator;
    }
    FSpCreateResFile(&aliasdatei, creator, typ, 0);
    if (ResError() != noErr) return false;
    AliasHandle alias = nullptr;
    if ((ordner ? Newaliasfuerordner(datei, alias) : Newaliasfuerfile(datei, alias)) != noErr || !alias) {
        if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
        return false;
    }
    const ResFileRefNum fork = FSpOpenResFile(&aliasdatei, fsRdWrPerm);
    if (fork <= 0 || ResError() != noErr) {
        DisposeHandle(reinterpret_cast<Handle>(alias));
        return false;
    }
    AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255("Pixvane Alias"));
    const bool hinzugefuegt = ResError() == noErr;
    if (!hinzugefuegt) DisposeHandle(reinterpret_cast<Handle>(alias));  // else the fork owns it
    CloseResFile(fork);
    return hinzugefuegt && Setaliasflag(aliasdatei) == noErr;
}

void Dragcopy(const std::vector<Abgelegtereintrag>& eintraege, SInt16 modus, SInt16 zielvolume, SInt32 zielordner,
              Browserrec* browser) {
    Resetallflags();
    const std::size_t n = eintraege.size();
    Str255 fortschrittstext;
    Stringholen(kFortschrittstext, fortschrittstext);
    std::string ordnerpfad;
    const bool ordnerda = pv::files::DirIDToPath(zielordner, ordnerpfad) == noErr && Zustand(ordnerpfad).ordner;
    FSSpec zielordnerspec{};
    zielordnerspec.vRefNum = zielvolume;
    zielordnerspec.parID = zielordner;
    bool gestoppt = !ordnerda;
    if (!ordnerda) Systemalrtausfuehren(dirNFErr, Str255(), 0);

    for (std::size_t i = 0; i < n && !gestoppt; ++i) {
        const Abgelegtereintrag& e = eintraege[i];
        FSSpec quelle{}, ziel{};
        std::string quellpfad;
        FSMakeFSSpec(e.Vrefnum, e.Parid, e.Name, &quelle);
        const Eintragzustand q = pv::files::SpecToPath(quelle, quellpfad) == noErr ? Zustand(quellpfad)
                                                                                  : Eintragzustand{};
        if (!q.existiert) {
            Systemalrtausfuehren(fnfErr, Str255(e.Name), 0);
            continue;
        }
        const bool istordner = q.ordner;
        FSMakeFSSpec(zielvolume, zielordner, e.Name, &ziel);
        std::string zielpfad = Verbinden(ordnerpfad, Namensteil(quellpfad));
        pv::dropcopy::detail::Frageantwort antwort;
        antwort.antwort = 0;
        bool erledigt = false;
        const Eintragzustand z = Zustand(zielpfad);
        if (z.existiert && zielpfad != quellpfad) {
            if (istordner || z.ordner) {
                // A folder is never replaced, nor replaces anything.
                ALRTOK(istordner ? kOrdnerkollision : kDateiaufordner,
                       Str255(istordner ? quelle.name : ziel.name), Str255(), 0);
                antwort.antwort = 1;
            } else {
                antwort = Fragen(quelle, ziel);
            }
        }
        if (antwort.antwort == 0 && antwort.namegesetzt) {
            std::string diskname;
            if (pv::files::UnicodeNameToDisk(antwort.name, diskname) != noErr) {
                Systemalrtausfuehren(bdNamErr, Str255(e.Name), 0);
                antwort.antwort = 1;
            } else {
                zielpfad = Verbinden(ordnerpfad, diskname);
                const Eintragzustand neu = Zustand(zielpfad);
                if (neu.ordner || (istordner && neu.existiert)) {
                    ALRTOK(kDateiaufordner, Str255(e.Name), Str255(), 0);
                    antwort.antwort = 1;
                }
            }
        }
        if (antwort.antwort == 2) {
            gestoppt = true;
        } else if (antwort.antwort == 3) {
            erledigt = PrvDeleteFile(quelle) == noErr;
        } else if (antwort.antwort == 0) {
            const bool gleichesvolume = e.Vrefnum == zielvolume && q.geraet == Zustand(ordnerpfad).geraet;
            const std::u16string hauptname = antwort.namegesetzt ? antwort.name : Langname(quelle, quellpfad);
            if (modus == kDragcopyMove && gleichesvolume) {
                // A rename into the folder; the side files follow only a
                // file that moved.
                const std::vector<Seitendatei> seiten = istordner ? std::vector<Seitendatei>{} : Seitendateien(quelle);
                erledigt = Movefileonsamevolume(quelle, ziel, Uni(hauptname), true);
                for (const Seitendatei& s : seiten) {
                    std::u16string name;
                    if (!erledigt || !Seitendateiname(s, hauptname, antwort.namegesetzt, name)) continue;
                    FSSpec sziel = ziel;
                    Movefileonsamevolume(s.spec, sziel, Uni(name), true);
                }
            } else {
                Prozentdialogrec* fortschritt = Infodialogzeichnen(2, fortschrittstext, Str255(), 0);
                Prozentbalkenzeichnen(fortschritt, false);
                bool gelungen = false;
                if (modus == kDragcopyAlias) {
                    // The file the question allowed to replace goes first;
                    // never the original itself.
                    FSSpec aliasdatei{};
                    OSErr status = pv::files::PathToSpec(zielpfad, aliasdatei);
                    const Eintragzustand jetzt = Zustand(zielpfad);
                    if (status == noErr && jetzt.existiert && !jetzt.ordner && zielpfad != quellpfad &&
                        PrvDeleteFile(aliasdatei) == noErr)
                        status = pv::files::PathToSpec(zielpfad, aliasdatei);
                    gelungen = status == fnfErr && Aliasdateierzeugen(quelle, aliasdatei);
                    if (!gelungen) Systemalrtausfuehren(ioErr, Str255(e.Name), 0);
                } else if (istordner) {
                    gelungen = Prvcopyfolderwithcontent(quelle, zielordnerspec);
                    if (!gelungen) Systemalrtausfuehren(ioErr, Str255(e.Name), 0);
                    if (gelungen && modus == kDragcopyMove)
                        // The copy is complete: the original folder goes to
                        // the Trash with everything in it.
                        pv::files::MoveToTrash(quellpfad);
                } else {
                    const std::vector<Seitendatei> seiten = Seitendateien(quelle);
                    gelungen = Dateiuebertragen(quellpfad, zielpfad, modus == kDragcopyMove, quelle);
                    FSSpec kopie{};
                    if (gelungen && Nummernordner(zielvolume, zielordner) &&
                        pv::files::PathToSpec(zielpfad, kopie) == noErr)
                        Addindex(kopie);
                    for (const Seitendatei& s : seiten) {
                        std::u16string name, diskname;
                        std::string seitenpfad, seitenname;
                        if (!gelungen || !Seitendateiname(s, hauptname, antwort.namegesetzt, name) ||
                            pv::files::SpecToPath(s.spec, seitenpfad) != noErr ||
                            pv::files::UnicodeNameToDisk(name, seitenname) != noErr)
                            continue;
                        pv::shell::context::Dateikopierenpfad(seitenpfad, Verbinden(ordnerpfad, seitenname),
                                                             modus == kDragcopyMove, true);
                    }
                }
                Infodialogloeschen(fortschritt);
                if (!gelungen) gestoppt = true;
                erledigt = gelungen;
            }
        }
        if (istordner) {
            Browserinvalordner(quelle, modus == kDragcopyMove && erledigt);
            Browserinvalordner(zielordnerspec, false);
        }
        if (!gestoppt && erledigt && modus == kDragcopyMove) Browserdateientfernen(quelle, i + 1 == n);
    }
    if (browser) {
        if (modus != kDragcopyMove) {
            if (!G_origingParameterPtr || !G_origingParameterPtr->Browserkeepselectionafterdrop) {
                if (browser->Browserfenster) SetPortWindowPort(browser->Browserfenster);
                Browseralledeselektieren(browser, true);
            }
        } else {
            Invalfenster(browser->Browserfenster);
            Invalfenster(browser->Previewfenster);
        }
    }
    Redrawflagged();
}
