#include "shell/OwnEvents.h"

#include <algorithm>
#include <memory>

#include "records/Aktionen.h"
#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "batch/CommandLineConversion.h"
#include "fileio/FormatCodes.h"
#include "bridges/PrvFiles.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserWindow.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "prefs/SaveCodes.h"
#include "fileio/Save.h"
#include "fileio/PreviewsAndIcons.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/InputQueue.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/WindowLookup.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "platform/files/AppleDouble.h"
#include "platform/ui/Dialogs.h"
#include "prefs/BatchRunSettings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "batch/BatchParameterDialogs.h"
#include "printing/ImagePrinting.h"
#include "printing/PrintSession.h"
#include "scripting/ScriptCommands.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "records/SlideshowSettings.h"
#include "windows/CloseImage.h"
#include "records/WindowRecords.h"

SInt32 G_ordnerindex = 0;
SInt32 G_readordnerindex = 0;

namespace {

constexpr AEKeyword keySort = FourCC("sort");
constexpr AEKeyword keyActionFile = FourCC("Acti");
constexpr AEKeyword keyPrintDialog = FourCC("pdlg");
constexpr AEKeyword keyCopies = FourCC("copy");
constexpr AEKeyword keyFormatCode = FourCC("kywf");
constexpr AEKeyword keySource = FourCC("kysc");
constexpr AEKeyword keyTarget = FourCC("kytg");
constexpr AEKeyword keyBackground = FourCC("back");
constexpr DescType typePascalText = FourCC("pStR");
constexpr OSType kNoType = FourCC("    ");
constexpr SInt16 kReadingFilesText = 144;     // program string shown while the files are read
constexpr SInt16 kStopTitle = 1;
constexpr SInt32 kSlideshowIgnoreString = 26;  // preference string of ignore list 1
constexpr SInt32 kSlideshowArraySize = 200000;
constexpr SInt16 kConvertFunction = 1;
constexpr SInt16 kRemoveMetadataFunction = 12;
constexpr SInt16 kFirstPopupPosition = 1;
constexpr char kDefaultDestinationName[] = "Converted Files";
constexpr SInt16 kOutsideChangeAlert = 31720;
// Items of string list kOutsideChangeTexts naming what an outside command does.
constexpr SInt16 kOutsideChangeTexts = 31720;
constexpr SInt16 kOutsideConvertText = 1;
constexpr SInt16 kOutsideResourceForkText = 2;
constexpr SInt16 kOutsideConvertResult = 3;  // where the converted copies go (^0 the folder)
constexpr SInt16 kOutsideInPlaceResult = 4;
constexpr SInt16 kOutsideOneItem = 5;
constexpr SInt16 kOutsideItems = 6;  // ^0 the number

// A catalog entry: folder or file, the folder's own id, a file's type and
// Finder flags.
struct Katalogeintrag {
    bool ordner = false;
    SInt32 ordnerid = 0;
    OSType typ = 0;
    UInt16 finderflags = 0;
};

OSErr Katalogholen(const FSSpec& spec, Katalogeintrag& e) {
    Str255 name(ConstStringPtr(spec.name));
    CInfoPBRec pb;
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    const OSErr err = PBGetCatInfoSync(&pb);
    if (err != noErr) return err;
    e.ordner = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
    e.ordnerid = e.ordner ? pb.dirInfo.ioDrDirID : 0;
    e.typ = e.ordner ? 0 : pb.hFileInfo.ioFlFndrInfo.fdType;
    e.finderflags = e.ordner ? 0 : pb.hFileInfo.ioFlFndrInfo.fdFlags;
    return noErr;
}

// An FSSpec read from an event is taken only when it is whole and its name
// fits its field.
OSErr SpecPruefen(OSErr err, Size groesse, FSSpec& spec) {
    if (err == noErr && (groesse != Size(sizeof(FSSpec)) || spec.name[0] > 63)) {
        spec = FSSpec();
        return errAECorruptData;
    }
    return err;
}

// List item `index` as an FSSpec (`fss ` only).
OSErr ItemAlsSpec(const AEDescList& liste, long index, FSSpec& spec) {
    spec = FSSpec();
    AEKeyword keyword = 0;
    DescType typ = 0;
    Size groesse = 0;
    const OSErr err = AEGetNthPtr(&liste, index, typeFSS, &keyword, &typ, &spec, sizeof spec, &groesse);
    return SpecPruefen(err, groesse, spec);
}

// List item `index`: first as a file reference, then as an FSSpec.
OSErr ItemAlsRefOderSpec(const AEDescList& liste, long index, FSSpec& spec) {
    FSRef ref;
    AEKeyword keyword = 0;
    DescType typ = 0;
    Size groesse = 0;
    if (AEGetNthPtr(&liste, index, typeFSRef, &keyword, &typ, &ref, sizeof ref, &groesse) == noErr &&
        groesse == Size(sizeof ref) && PrvRefToSpec(&ref, &spec) == noErr)
        return noErr;
    return ItemAlsSpec(liste, index, spec);
}

// Whether the event came from another program (the desktop's actions, a
// script runner): its sender's process is not this one.
bool VonAussen(const AppleEvent* event) {
    AEEventSource quelle = kAEUnknownSource;
    if (AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &quelle, sizeof quelle, nullptr) != noErr)
        return false;
    return quelle == kAELocalProcess || quelle == kAERemoteProcess;
}

// A command that changes files, sent from outside, runs only when the user
// agrees here (alert kOutsideChangeAlert: item 2 goes ahead). `wasText` is
// the program string saying what is to happen.
bool Aussenbestaetigt(const AppleEvent* event, SInt16 wasText, long anzahl) {
    if (!VonAussen(event)) return true;
    auto Text = [](SInt16 index, const std::string& einsetzen = {}) {
        Str255 text;
        PVGetIndString(text, kOutsideChangeTexts, index);
        std::string s = text.str();
        if (const std::size_t at = s.find("^0"); at != std::string::npos) s.replace(at, 2, einsetzen);
        return Str255(s);
    };
    // What becomes of the files: a conversion writes copies into a new
    // folder beside them; the other commands change the files themselves.
    Str255 folge;
    if (wasText == kOutsideConvertText) {
        Str255 ordner(G_origingParameterPtr ? G_origingParameterPtr->Batchconvertedfilesname : Str255());
        if (ordner.empty()) ordner = Str255(kDefaultDestinationName);
        folge = Text(kOutsideConvertResult, ordner.str());
    } else {
        folge = Text(kOutsideInPlaceResult);
    }
    const Str255 menge = anzahl == 1 ? Text(kOutsideOneItem) : Text(kOutsideItems, std::to_string(anzahl));
    ParamText(Text(wasText), menge, folge, Str255());
    return CautionAlert(kOutsideChangeAlert, nullptr) == 2;
}

// The listed items (FSRefs or FSSpecs) that are files.
std::vector<FSSpec> Dateienderliste(const AEDescList& liste) {
    std::vector<FSSpec> dateien;
    long anzahl = 0;
    AECountItems(&liste, &anzahl);
    for (long i = 1; i <= anzahl; ++i) {
        FSSpec spec;
        if (ItemAlsRefOderSpec(liste, i, spec) != noErr) continue;
        Katalogeintrag e;
        if (Katalogholen(spec, e) != noErr || e.ordner) continue;
        dateien.push_back(spec);
    }
    return dateien;
}

bool BoolParameter(const AppleEvent* event, AEKeyword key, bool fehlt) {
    Boolean wert = false;
    DescType typ = 0;
    Size groesse = 0;
    if (AEGetParamPtr(event, key, typeBoolean, &typ, &wert, sizeof wert, &groesse) != noErr || groesse < 1)
        return fehlt;
    return wert != 0;
}

// The directory id of the folder `name` inside (volume, parent).
OSErr Ordnerid(SInt16 volume, SInt32 parent, const Str255& name, SInt32& id) {
    FSSpec spec;
    spec.vRefNum = volume;
    spec.parID = parent;
    spec.name = Str63(name);
    Katalogeintrag e;
    const OSErr err = Katalogholen(spec, e);
    if (err != noErr) return err;
    if (!e.ordner) return dupFNErr;  // a file of that name stands in the way
    id = e.ordnerid;
    return noErr;
}

// The batch handlers' common part: the listed files and folders into a batch
// list, converted with `funktion` into a new folder beside the last item.
OSErr Listebatchen(OSErr fehler, AEDescList& liste, bool listeda, SInt16 funktion) {
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = kFirstPopupPosition;
    mf->Ziel.Formatwahl = kFirstPopupPosition;
    Mfdateihdl dateien = nullptr;
    Mfdateihdl zuletzt = nullptr;
    G_readordnerindex = 0;

    bool letztesda = false;
    FSSpec letztes;
    Katalogeintrag letzteseintrag;
    if (listeda) {
        long anzahl = 0;
        AECountItems(&liste, &anzahl);
        auto besucht = std::make_unique<Besuchteordner>();
        for (long i = 1; i <= anzahl; ++i) {
            FSSpec spec;
            if (ItemAlsSpec(liste, i, spec) != noErr) continue;
            Katalogeintrag e;
            if (Katalogholen(spec, e) != noErr) continue;
            pv::batch::CommandLineSource quelle;
            if (!e.ordner && !pv::batch::ReadCommandLineSource(spec, quelle)) continue;
            letztes = spec;
            letzteseintrag = e;
            letztesda = true;
            bool hinzu = false;
            if (e.ordner) {
                ++G_readordnerindex;
                HFSUniStr255 leer{};
                Dateianfuegen(mf.get(), 1, Str255(spec.name), spec.vRefNum, spec.parID, e.ordnerid, 0, leer, 0, -1, 0,
                              0, 0, 0, 0, dateien, hinzu, false, zuletzt, G_readordnerindex);
                Str255 arbeitsname;
                OSErr status = noErr;
                Unterordnerlesen(mf.get(), spec.vRefNum, e.ordnerid, 1, dateien, hinzu, arbeitsname, status, false,
                                 G_readordnerindex, *besucht);
                // Appending goes on after the folder's last entry.
                for (Mfdateihdl h = dateien; h && *h; h = (*h)->Naechstes) zuletzt = h;
            } else {
                Dateianfuegen(mf.get(), 0, Str255(spec.name), spec.vRefNum, spec.parID, 0,
                              quelle.unicodeName.length > 0 ? 1 : 0, quelle.unicodeName, 0, -1, quelle.dataSize,
                              quelle.resourceSize, quelle.creator, quelle.type, quelle.creationDate, dateien, hinzu,
                              false, zuletzt, 0);
            }
        }
        const OSErr entsorgt = AEDisposeDesc(&liste);
        if (fehler == noErr) fehler = entsorgt;
    }

    if (dateien && *dateien && letztesda &&
        (funktion != kRemoveMetadataFunction || Removemetadataparameter(mf.get()))) {
        // The destination folder: beside the last item, inside it when it was
        // a folder.
        Str255 name(G_origingParameterPtr->Batchconvertedfilesname);
        if (name.empty()) name = Str255(kDefaultDestinationName);
        FSSpec ziel;
        ziel.vRefNum = letztes.vRefNum;
        ziel.parID = letzteseintrag.ordner ? letzteseintrag.ordnerid : letztes.parID;
        ziel.name = Str63(name);
        SInt32 zielid = 0;
        OSErr angelegt = FSpDirCreate(&ziel, 0, &zielid);
        // A folder of that name there already takes the copies: the event
        // then did its work and answers success. A file in its place, or a
        // folder that cannot be made, answers the failed creation.
        if (angelegt != noErr) {
            if (Ordnerid(ziel.vRefNum, ziel.parID, name, zielid) == noErr)
                angelegt = noErr;
            else
                zielid = 0;
        }
        if (fehler == noErr || listeda) fehler = angelegt;
        if (zielid != 0) {
            const pv::prefs::BatchRunSettings einstellungen(true);
            MenuRef menue = nullptr;
            const SInt32 id = Pvgetfreemenuid();
            if (id > 0) {
                Formatmenueerzeugen(SInt16(id), menue, false, true);
                mf->Ziel.Formatmenue = menue;
                mf->Ziel.Formatmenueid = SInt16(id);
            }
            FSSpec ordner;
            ordner.vRefNum = ziel.vRefNum;
            ordner.parID = zielid;
            Listekonvertieren(mf.get(), dateien, funktion, nullptr, mf.get(), &ordner);
            Pvdisposemenu(menue);
        }
    }
    Listeloeschen(dateien);
    return fehler;
}

// Records G_evtflag for the convert-one-file event's duration.
class Fehleraufzeichnung {
public:
    Fehleraufzeichnung() {
        G_evtflag = true;
        G_evtcode = 0;
        G_evtmsgstr.clear();
    }
    ~Fehleraufzeichnung() { G_evtflag = false; }
    Fehleraufzeichnung(const Fehleraufzeichnung&) = delete;
    Fehleraufzeichnung& operator=(const Fehleraufzeichnung&) = delete;
};

// "open format selection" is 1 while the print event runs.
class Formatwahl {
public:
    Formatwahl() : alt_(G_origingParameterPtr->Openformatselection) { G_origingParameterPtr->Openformatselection = 1; }
    ~Formatwahl() { G_origingParameterPtr->Openformatselection = alt_; }
    Formatwahl(const Formatwahl&) = delete;
    Formatwahl& operator=(const Formatwahl&) = delete;

private:
    SInt16 alt_;
};

}  // namespace

OSErr Slideshowereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    Dateinamenfeld feld;
    // The working array: the file-list routines grow it when it fills.
    if (!Dateinamenfeldanlegen(feld, kSlideshowArraySize)) return memFullErr;
    const bool sortieren = BoolParameter(event, keySort, true);
    AEDescList liste;
    OSErr fehler = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    G_ordnerindex = 0;
    if (fehler != noErr) {
        Dateinamenfeldfreigeben(feld);
        return fehler;
    }
    long anzahl = 0;
    AECountItems(&liste, &anzahl);
    Str255 text;
    Stringholen(kReadingFilesText, text);
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    Prozentdialogrec* prozent = Infodialogzeichnen(kStopTitle, text, Str255(), kProzentmodusstill);
    Ignorelistgenerieren(G_prefstrptr ? G_prefstrptr->str[kSlideshowIgnoreString] : Str255());

    // The show's own settings say by what the files are sorted and whether
    // they are grouped by folder.
    const Slideshowsettingsrec* show = G_slideshowsettingsptr;
    const SInt32 sortierart = !sortieren ? -1 : show ? std::clamp<SInt32>(show->Sortierart, 0, 3) : kSortiertnachname;
    const Ordnerleseoptionen optionen{true, sortierart, show ? show->Ordnergruppieren : 0, 0x7FFF, false};
    SInt32 letzter = -1;
    bool abgebrochen = false;
    for (long i = 1; i <= anzahl && fehler == noErr && !abgebrochen; ++i) {
        FSSpec spec;
        fehler = ItemAlsRefOderSpec(liste, i, spec);
        if (fehler != noErr) break;
        FSSpec aufgeloest;
        SInt32 istordner = 0;
        fehler = PrvResolveAliasFile(spec, aufgeloest, istordner, 0);
        if (fehler != noErr) break;
        spec = aufgeloest;
        if (i == 1) G_slideshowspec = spec;
        Katalogeintrag e;
        if (Katalogholen(spec, e) != noErr) continue;
        if (e.ordner) {
            ++G_ordnerindex;
            Enumeratecatalog(spec.vRefNum, e.ordnerid, abgebrochen, optionen, 1, Str255(), prozent, letzter,
                             G_ordnerindex, feld);
            continue;
        }
        const Str255 name(spec.name);
        if (Dateinichtnehmen(e.typ, name) || (e.finderflags & kIsInvisible)) continue;
        Str255 endung;
        Endunguppercaseholen(name, endung);
        bool ignoriert = false;
        for (SInt32 w = 0; w < std::min<SInt32>(G_ignorelistrec.anz, kIgnorelistMax); ++w)
            if (G_ignorelistrec.wort[w].view() == endung.view()) ignoriert = true;
        if (ignoriert) continue;
        HFSUniStr255 leer{};
        Nameneinbasteln(spec, 0, 0, 0, 0, optionen.sortierart, 0, Str255(), true, G_ordnerindex, prozent, letzter,
                        false, leer, feld, nullptr);
    }
    Infodialogloeschen(prozent);
    const OSErr entsorgt = AEDisposeDesc(&liste);

    G_anfdateiptr = Dateinamenfeldverketten(feld);
    G_dateianz = feld.anzahl - 1;
    G_aktdatei = -1;
    Dateinamenfeldfreigeben(feld);
    return fehler != noErr ? fehler : entsorgt;
}

OSErr Browserereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList liste;
    const OSErr gelesen = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    G_ordnerindex = 0;
    if (gelesen != noErr) return gelesen;
    long anzahl = 0;
    AECountItems(&liste, &anzahl);
    OSErr fehler = noErr;
    for (long i = 1; i <= anzahl; ++i) {
        FSSpec spec;
        fehler = ItemAlsRefOderSpec(liste, i, spec);
        if (fehler != noErr) break;
        Katalogeintrag e;
        if (Katalogholen(spec, e) != noErr) continue;
        FSSpec ziel;
        ziel.vRefNum = spec.vRefNum;
        if (e.ordner) {
            ziel.parID = e.ordnerid;
            ziel.name = spec.name;
        } else {
            Str63 ordnername;
            SInt32 elternid = 0;
            if (!Getparidandname(spec.vRefNum, spec.parID, ordnername, elternid)) break;
            ziel.parID = spec.parID;
            ziel.name = Str63(ordnername);
        }
        if (G_dialoganz > 0) {
            Inlisteergaenzen(ziel, 2, kNoType);
            continue;
        }
        // A browser on the folder open already comes forward (Neuerbrowser
        // then answers false with it): the file is selected there as well.
        Browserrec* browser = nullptr;
        Neuerbrowser(browser, ziel);
        if (browser && !e.ordner) Browserjump(browser, spec);
    }
    const OSErr entsorgt = AEDisposeDesc(&liste);
    return fehler != noErr ? fehler : entsorgt;
}

OSErr Konvertierereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList liste;
    OSErr fehler = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    const bool listeda = fehler == noErr;
    if (listeda) {
        DescType typ = 0;
        Size groesse = 0;
        fehler = AESizeOfParam(event, keyActionFile, &typ, &groesse);
        FSSpec aktionen;
        bool aktionenda = false;
        if (fehler == noErr && typ == typeFSS) {
            fehler = AEGetParamPtr(event, keyActionFile, typeFSS, &typ, &aktionen, sizeof aktionen, &groesse);
            fehler = SpecPruefen(fehler, groesse, aktionen);
            aktionenda = fehler == noErr;
        } else if (fehler == noErr && typ == typeFSRef) {
            FSRef ref;
            fehler = AEGetParamPtr(event, keyActionFile, typeFSRef, &typ, &ref, sizeof ref, &groesse);
            if (fehler == noErr) fehler = PrvRefToSpec(&ref, &aktionen);
            aktionenda = fehler == noErr;
        }
        long anzahl = 0;
        AECountItems(&liste, &anzahl);
        if (fehler == noErr && !Aussenbestaetigt(event, kOutsideConvertText, anzahl)) fehler = userCanceledErr;
        if (fehler != noErr) {
            AEDisposeDesc(&liste);
            return fehler;
        }
        if (aktionenda) Aktionenload(aktionen, true);
    }
    return Listebatchen(fehler, liste, listeda, kConvertFunction);
}

OSErr Metadatenereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList liste;
    const OSErr fehler = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    return Listebatchen(fehler, liste, fehler == noErr, kRemoveMetadataFunction);
}

OSErr Resourceforkereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList liste;
    const OSErr gelesen = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    if (gelesen != noErr) return gelesen;
    const std::vector<FSSpec> dateien = Dateienderliste(liste);
    AEDisposeDesc(&liste);
    if (dateien.empty()) return noErr;
    if (!Aussenbestaetigt(event, kOutsideResourceForkText, long(dateien.size()))) return userCanceledErr;
    OSErr fehler = noErr;
    for (const FSSpec& spec : dateien) {
        std::string pfad;
        OSErr err = pv::files::SpecToPath(spec, pfad);
        // The fork lives in the file's AppleDouble sidecar; an empty fork
        // takes it out (and the sidecar with it when nothing else is left).
        if (err == noErr) err = pv::files::WriteResourceFork(pfad, {});
        if (err != noErr && fehler == noErr) fehler = err;
    }
    return fehler;
}

OSErr Iconereignis(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList liste;
    const OSErr gelesen = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    if (gelesen != noErr) return gelesen;
    const std::vector<FSSpec> dateien = Dateienderliste(liste);
    AEDisposeDesc(&liste);
    bool alle = true;
    for (const FSSpec& spec : dateien) alle = Bildiconerzeugen(spec, false) && alle;
    return alle ? noErr : OSErr(ioErr);
}

namespace {
// A print that failed: its status becomes the event's, with the reason in
// words as the reply's error text. False when it printed (or was cancelled).
bool Druckfehler(AppleEvent* antwort, OSErr& fehler) {
    const SInt16 status = LetzterDruckstatus();
    if (status == 0 || status == kPrintCancelled) return false;
    fehler = status;
    const std::string text = Druckfehlertext(status);
    if (antwort && antwort->descriptorType != typeNull)
        AEPutParamPtr(antwort, keyErrorString, typeUTF8Text, text.data(), Size(text.size()));
    return true;
}
}  // namespace

OSErr Druckereignis(const AppleEvent* event, AppleEvent* antwort, SRefCon) {
    const Formatwahl formatwahl;
    AEDescList liste;
    OSErr fehler = AEGetParamDesc(event, keyDirectObject, typeAEList, &liste);
    if (fehler != noErr) return fehler;
    long anzahl = 0;
    const bool gezaehlt = AECountItems(&liste, &anzahl) == noErr;

    Boolean dialogwert = false;
    DescType typ = 0;
    Size groesse = 0;
    const bool dialoggegeben =
        AEGetParamPtr(event, keyPrintDialog, typeBoolean, &typ, &dialogwert, sizeof dialogwert, &groesse) == noErr &&
        groesse >= 1;
    SInt32 kopien = 1;
    // Without copies one is printed; the status of that read stays the
    // handler's answer when no item follows.
    fehler = AEGetParamPtr(event, keyCopies, typeSInt32, &typ, &kopien, sizeof kopien, &groesse);
    if (fehler != noErr || groesse != Size(sizeof kopien)) kopien = 1;
    const bool mehrfachdialog = G_origingParameterPtr->Printshowdialogformultiple != 0;

    bool erstes = true;
    for (long i = 1; gezaehlt && i <= anzahl; ++i) {
        FSSpec spec;
        // A window named by an object specifier is no file, whatever a
        // coercion of the scripts would make of it (the window's file
        // would print as saved, not the window's image).
        AEDesc eintrag;
        const bool fensterobjekt = AEGetNthDesc(&liste, i, typeWildCard, nullptr, &eintrag) == noErr &&
                                   eintrag.descriptorType == typeObjectSpecifier;
        AEDisposeDesc(&eintrag);
        fehler = fensterobjekt ? OSErr(errAEWrongDataType) : ItemAlsSpec(liste, i, spec);
        const bool dialog = dialoggegeben ? dialogwert != 0 : (erstes || mehrfachdialog);
        if (fehler == noErr) {
            Bildrec* bild = nullptr;
            if (!Bildladen(1, bild, true, spec, false, 0, false, false, 0, 0, true, nullptr, nullptr) || !bild) break;
            Druckstatuszuruecksetzen();
            Bild_drucken(bild, dialog, Str255(), 0, kopien);
            erstes = false;
            bool verweigert = false;
            Fenster_loeschen(bild, verweigert);
            if (Druckfehler(antwort, fehler)) break;
        } else if (fehler == errAEWrongDataType || fehler == errAECoercionFail) {
            // Not a file: an object specifier naming an open window.
            fehler = noErr;
            AEDesc objekt;
            if (AEGetNthDesc(&liste, i, typeObjectSpecifier, nullptr, &objekt) != noErr) continue;
            WindowRef fenster = nullptr;
            if (ResolveWindowObject(objekt, fenster) == noErr && fenster) {
                Bildrec* bild = nullptr;
                if (Bildfenstersuchen(bild, fenster) && bild) {
                    Druckstatuszuruecksetzen();
                    Bild_drucken(bild, dialog, Str255(), 0, kopien);
                }
            }
            AEDisposeDesc(&objekt);
            if (Druckfehler(antwort, fehler)) break;
        } else {
            break;
        }
    }
    const OSErr entsorgt = AEDisposeDesc(&liste);
    return fehler != noErr ? fehler : entsorgt;
}

OSErr Einzelkonvertierereignis(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    const Fehleraufzeichnung aufzeichnung;
    SInt16 code = 0;
    FSSpec quelle;
    FSSpec ziel;
    DescType typ = 0;
    Size groesse = 0;
    OSErr fehler = AEGetParamPtr(event, keyFormatCode, typeSInt16, &typ, &code, sizeof code, &groesse);
    if (fehler == noErr && groesse != Size(sizeof code)) fehler = errAECorruptData;
    if (fehler == noErr) {
        fehler = AEGetParamPtr(event, keySource, typeFSS, &typ, &quelle, sizeof quelle, &groesse);
        fehler = SpecPruefen(fehler, groesse, quelle);
    }
    if (fehler == noErr) {
        fehler = AEGetParamPtr(event, keyTarget, typeFSS, &typ, &ziel, sizeof ziel, &groesse);
        fehler = SpecPruefen(fehler, groesse, ziel);
    }
    if (fehler != noErr) return fehler;
    const bool hintergrund = BoolParameter(event, keyBackground, false);
    const SInt32 modus = hintergrund ? 1 : 0;

    bool gespeichert = false;
    Bildrec* bild = nullptr;
    // A file of no known format is recorded as such (the raw import's
    // question is never asked while errors are recorded).
    if (Bildladen(1, bild, true, quelle, true, modus, false, false, 0, 0, true, nullptr, nullptr) && bild) {
        // A code without a save format of its own would write the source's
        // format under the target's name: it fails instead.
        const bool formatda = code >= 1 && code <= kSaveformatCount && Speicherformateintragholen(code).zieltyp != 0;
        if (formatda && Speicherformatsetzen(bild, code, bild->Formatcode) && G_saveprefsptr) {
            HFSUniStr255 unicodename{};
            SInt32 unicodeflag = 0;
            gespeichert = Bildspeichern(bild, ziel, unicodename, unicodeflag, false, hintergrund, false, false, modus,
                                        false, *G_saveprefsptr);
        }
        bool verweigert = false;
        Fenster_loeschen(bild, verweigert);
    }
    if (gespeichert) return noErr;
    const SInt16 fehlercode = G_evtcode;
    if (reply) {
        AEPutParamPtr(reply, keyErrorNumber, typeSInt16, &fehlercode, sizeof fehlercode);
        return AEPutParamPtr(reply, keyErrorString, typePascalText, &G_evtmsgstr[0],
                             Size(G_evtmsgstr.length() + 1));
    }
    return noErr;
}

namespace pv::shell {

namespace {
struct Eintrag {
    AEEventClass klasse;
    AEEventID id;
    AEEventHandlerProcPtr handler;
};
constexpr Eintrag kHandlers[] = {
    {kOwnEventClass, FourCC("slid"), Slideshowereignis},
    {kOwnEventClass, FourCC("brow"), Browserereignis},
    {kOwnEventClass, FourCC("conv"), Konvertierereignis},
    {kOwnEventClass, FourCC("meta"), Metadatenereignis},
    {kOwnEventClass, FourCC("rsrc"), Resourceforkereignis},
    {kOwnEventClass, FourCC("icon"), Iconereignis},
    {kCoreEventClass, kAEPrintDocuments, Druckereignis},
    {kConvertOneEventClass, FourCC("xCnf"), Einzelkonvertierereignis},
};
}  // namespace

void InstallOwnEventHandlers() {
    for (const Eintrag& e : kHandlers) AEInstallEventHandler(e.klasse, e.id, NewAEEventHandlerUPP(e.handler), 0, false);
}

void RemoveOwnEventHandlers() {
    for (const Eintrag& e : kHandlers) AERemoveEventHandler(e.klasse, e.id, e.handler, false);
}

}  // namespace pv::shell
