// The batch run: one batch function over a batch file list. It prepares the
// function (output files, catalogs, the destination folder), walks the list
// entry by entry with a progress display and the Command-period poll, hands
// each file entry to the function's step, mirrors the source folder tree in
// the destination, finishes the function and puts back the settings it
// changed.
#include "batch/BatchRun.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "batch/BatchLists.h"
#include "records/Aktionen.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "batch/BatchRunPaths.h"
#include "batch/CutOuts.h"
#include "batch/EntryRenaming.h"
#include "batch/FileCopy.h"
#include "batch/FileExports.h"
#include "fileio/FormatCodes.h"
#include "batch/JoinImages.h"
#include "batch/MultiSizeExport.h"
#include "batch/ReadAhead.h"
#include "batch/RenamingJobs.h"
#include "batch/SpecialFunctions.h"
#include "batch/SplitSaving.h"
#include "batch/TargetNames.h"
#include "batch/TextConversion.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "bridges/PrvMovieExport.h"
#include "bridges/PrvNames.h"
#include "bridges/PrvPdfPages.h"
#include "browser/BrowserRefresh.h"
#include "browser/CatalogRun.h"
#include "browser/Labels.h"
#include "effects/MergeFiles.h"
#include "fileio/FileIO.h"
#include "foundation/UpperCalls.h"
#include "fileio/PreviewsAndIcons.h"
#include "prefs/SaveCodes.h"
#include "formats/core/GifWriter.h"
#include "formats/core/PhotoCd.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "formats/tiffjpeg/TiffToDpx.h"
#include "formats/vector/EpsPreviews.h"
#include "formats/vector/EpsWriter.h"
#include "formats/vector/MetafileToPdf.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/OptimalPalette.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "foundation/WorkThreads.h"
#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "metadata/IptcStorage.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Lists.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PaletteFiles.h"
#include "records/Globals.h"
#include "slideshow/SlideshowSettings.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ResourceCopies.h"

namespace {

// The most sources a run of frames asks to be loaded ahead at once.
constexpr int kLaufvorausladentiefe = 32;

// Resources of the run.
constexpr SInt16 kLoeschwarnung = 2010;        // alert: delete the sources after converting?
constexpr SInt16 kMeldungleereliste = 231;     // message: nothing to convert
constexpr SInt16 kMeldungmetadaten = 192;      // message: metadata not removed from a file
constexpr SInt16 kMeldungstroemebehalten = 1966;  // message: JPEG streams passed over, their files kept
constexpr SInt16 kMetadatentexte = 190;        // STR#: the reasons of message 192
constexpr SInt16 kStringfertig = 574;          // item 18 after the run
constexpr SInt16 kStringlaeuft = 575;          // item 18 during the run
constexpr SInt16 kStringstop = 576;            // item 20 during the run
constexpr SInt16 kStringpalettefrage = 410;    // prompt of the palette save dialog
constexpr SInt16 kStringpalettename = 411;     // its default name
constexpr SInt16 kStringfortschritt = 899;     // progress title before the entry's name

// The outside raw decoder's TIFF, a temporary file of the run, becomes the
// target `ziel` (moved, across file systems too, over a file of that name).
// The temporary never stays behind.
OSErr BatchRunTiffablegen(const FSSpec& tiff, const FSSpec& ziel) {
    std::string von, nach;
    OSErr err = pv::files::SpecToPath(tiff, von);
    if (err == noErr) err = pv::files::SpecToPath(ziel, nach);
    if (err == noErr) err = pv::services::Dateikopierenpfad(von, nach, true, true);
    if (err != noErr) PrvDeleteFile(tiff);
    return err;
}

// Items of the batch window touched during a run.
constexpr SInt16 kItemstatus = 18;
constexpr SInt16 kItemstop = 20;
constexpr SInt16 kItemzaehler = 21;

constexpr SInt32 kOrdnertabelle = 100;          // folder slots, depth 0 to 99
constexpr SInt16 kTiefstermirror = 99;          // folder depth whose subfolder would not fit
constexpr SInt32 kFarbblockgroesse = 64 * 1024 * 1024;
constexpr SInt32 kGifpalettengroesse = 256 * 3 * 2;  // 256 RGB entries of 16-bit components
constexpr OSType kEigenercreator = FourCC("PXVN");
constexpr const char* kSchlussbild = "black.jpg";  // the closing picture of a slide group (code 41)

// How a step's boolean result acts on the run.
enum class Ergebnisregel { zaehlt, wahr, bleibt };

Ergebnisregel Regel(SInt16 code) {
    switch (code) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        case 12: case 14: case 15: case 16: case 18: case 19: case 20: case 21: case 23: case 24:
        case 29: case 32: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 43: case 45:
            return Ergebnisregel::zaehlt;
        case 11: case 22: case 25: case 26: case 27: case 28: case 31: case 44: case 46:
            return Ergebnisregel::wahr;
        default:
            return Ergebnisregel::bleibt;
    }
}

struct Lauf {
    Mfrec* mf = nullptr;
    SInt16 funktion = 0;
    DialogRef dialog = nullptr;
    FSSpec ziel;                    // the destination folder: volume and folder id (parID)
    FSSpec startziel;               // the same as fixed at the start (flat mode)
    SInt32 ordner[kOrdnertabelle]{};
    SInt32 n = 0;                   // file entries handled
    bool ok = true;
    bool katalogok = true;
    Prozentdialogrec* prozent = nullptr;
    Handle farben = nullptr;        // code 38
    SInt32 pixelsumme = 0;
    bool filmlauf = false;          // codes 1/2 writing a batch movie
    FSSpec film;
    bool ausgabeoffen = false;      // codes 11 and 14
    bool picslauf = false;          // codes 1/2 writing one PICS file of all images
    SInt32 ausgabeuniflag = 0;      // the name the overwrite question gave that file or the PICS file
    HFSUniStr255 ausgabeuniname{};
    SInt16 zielcode = 0;            // save code of the target position
    Renamelauf umbenennen;          // code 35: the rename run's state
};

Parameterrec& BatchRunP() { return *G_origingParameterPtr; }

// The save code a convert run writes: the last target format action of the
// action list sets it for every file (it runs on each before the save), else
// the destination's format menu does. Collecting targets (the batch movie,
// one PICS file, the GIF animation) are prepared from it before the first file.
constexpr SInt16 kFormatAktion = 52;
SInt16 Laufzielcode(const Mfrec& mf, SInt16 funktion) {
    SInt16 code = Speicherindexnumeriertermitteln(mf.Ziel.Formatwahl);
    if (funktion != 1 && funktion != 2) return code;
    for (const Aktionrec* a = G_anfaktionhdl; a; a = a->Naechste)
        if (a->Art == kFormatAktion && a->Ganz[40] >= 1 && a->Ganz[40] <= kSaveformatCount) code = SInt16(a->Ganz[40]);
    return code;
}

Str255 Programmstring(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s;
}

Str255 Nummertext(SInt32 n) { return Str255(std::to_string(n)); }

// The entry's name for messages and titles: its long name when it has one.
Str255 BatchRunEintragname(const Mfdateirec& r) {
    if (r.Unicodeflag != 0 && r.Unicodename.length > 0) {
        Str255 s;
        PrvHFSUniStrToPString(&r.Unicodename, s);
        return s;
    }
    return Str255(r.Name);
}

FSSpec Ordnerspec(SInt16 vrefnum, SInt32 ordnerid) {
    FSSpec s;
    s.vRefNum = vrefnum;
    s.parID = ordnerid;
    return s;
}

FSSpec Quellspec(const Mfdateirec& r) {
    FSSpec s;
    s.vRefNum = r.Vrefnum;
    s.parID = r.Parid;
    s.name = Str63(r.Name);
    return s;
}

bool Istordner(const FSRef& ref, SInt32& id) {
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) == 0) return false;
    id = static_cast<SInt32>(info.nodeID);
    return true;
}

// The destination folder from the record's target side when the caller
// gave none. False (after the error alert) when it cannot be found.
bool Zielausrecord(Mfrec* mf, FSSpec& ziel) {
    const Mfseite& z = mf->Ziel;
    if (z.Pfadtiefe == -1) {
        SInt16 vref = 0;
        SInt32 id = 0;
        const OSErr e = FindFolder(kOnSystemDisk, kDesktopFolderType, true, &vref, &id);
        if (e != noErr) {
            Systemalrtausfuehren(e, Str255(), 1);
            return false;
        }
        ziel = Ordnerspec(vref, id);
        return true;
    }
    if (z.Pfadtiefe > 0) {
        const Size anzahl = z.Pfadeintraege ? GetHandleSize(z.Pfadeintraege) / Size(sizeof(Mfpfadeintrag)) : 0;
        if (z.Pfadtiefe > anzahl) {
            Systemalrtausfuehren(dirNFErr, Str255(), 1);
            return false;
        }
        const auto* eintraege = reinterpret_cast<const Mfpfadeintrag*>(*z.Pfadeintraege);
        const Mfpfadeintrag& e = eintraege[z.Pfadtiefe - 1];
        ziel = Ordnerspec(e.Vrefnum, e.Ordnerid);
        return true;
    }
    const Size anzahl = mf->Volumeliste ? GetHandleSize(mf->Volumeliste) / Size(sizeof(Mfvolumeeintrag)) : 0;
    if (z.Volumeindex < 1 || z.Volumeindex > anzahl) {
        Systemalrtausfuehren(nsvErr, Str255(), 1);
        return false;
    }
    const auto* volumes = reinterpret_cast<const Mfvolumeeintrag*>(*mf->Volumeliste);
    ziel = Ordnerspec(volumes[z.Volumeindex - 1].Vrefnum, volumes[z.Volumeindex - 1].Wurzelid);
    return true;
}

// A new (or existing) folder named like the folder entry inside `eltern`.
// False after the error alert when it cannot be had.
bool Ordneranlegen(SInt16 vrefnum, SInt32 eltern, const Mfdateirec& r, SInt32& id) {
    HFSUniStr255 name{};
    if (r.Unicodeflag != 0 && r.Unicodename.length > 0)
        name = r.Unicodename;
    else
        PrvPStringToHFSUniStr(r.Name, &name, kCFStringEncodingMacRoman);
    FSSpec elternspec;
    FSRef elternref;
    OSErr e = FSMakeFSSpec(vrefnum, eltern, Str255(), &elternspec);
    if (e == noErr) e = FSpMakeFSRef(&elternspec, &elternref);
    if (e == noErr && name.length == 0) e = bdNamErr;
    if (e != noErr) {
        Systemalrtausfuehren(e, Str255(), 1);
        return false;
    }
    FSRef vorhanden;
    if (FSMakeFSRefUnicode(&elternref, name.length, name.unicode, kTextEncodingUnknown, &vorhanden) == noErr) {
        if (Istordner(vorhanden, id)) return true;
        Systemalrtausfuehren(dupFNErr, Str255(), 1);
        return false;
    }
    UInt32 neueid = 0;
    e = FSCreateDirectoryUnicode(&elternref, name.length, name.unicode, 0, nullptr, nullptr, nullptr, &neueid);
    if (e != noErr) {
        Systemalrtausfuehren(e, Str255(), 1);
        return false;
    }
    id = static_cast<SInt32>(neueid);
    return true;
}

// Codes below 34 except 5, 6, 7, 22 and 29, and codes 43 and 47, mirror the
// source folders in the destination (not code 1 in flat mode).
bool Spiegelt(SInt16 code) {
    if (code == kPictcode && BatchRunP().Batchconvertflat != 0) return false;
    if (code == kPalmcode || code == kWbmpcode) return true;
    return code < kClippingcode && code != kIffcode && code != kPcxcode && code != kImgcode && code != kSgicode &&
           code != kPsioncode;
}

void Ordnereintrag(Lauf& l, Mfdateirec& r) {
    if (l.funktion == 52) {
        FSSpec ordner;
        ordner.vRefNum = r.Vrefnum;
        ordner.parID = r.Parid;
        ordner.name = Str63(r.Name);
        Combinepdf(ordner);
        return;
    }
    if (l.funktion == 35) {
        FSSpec datei;
        l.umbenennen.Zaehler = l.mf->Laufzaehler;
        l.ok = Dokumentumbenennen(&r, l.umbenennen, datei, 0);
        l.mf->Laufzaehler = l.umbenennen.Zaehler;
        return;
    }
    if (!Spiegelt(l.funktion)) return;
    if (r.Ebene < 0 || r.Ebene >= kTiefstermirror) {
        // The folder table has no slot for this folder's contents: the folder
        // is not made, and its files are refused (their depth has no slot).
        MyDebugStr(Str255("More than 99 subfolders! Overflow!"));
        return;
    }
    SInt32 id = 0;
    if (!Ordneranlegen(l.ziel.vRefNum, l.ordner[r.Ebene], r, id)) {
        l.ok = false;
        return;
    }
    l.ordner[r.Ebene + 1] = id;
}

// The name without its extension, with `endung` appended.
Str63 Namemitneuerendung(const Str255& name, const char* endung) {
    Str255 basis(name), alt;
    Nameextensionsplitten(basis, alt);
    basis.append(endung);
    return Str63(basis);
}

Str255 Grossendung(const Str255& name) {
    Str255 basis(name), endung;
    Nameextensionsplitten(basis, endung);
    std::string s = endung.str();
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return Str255(s);
}

bool Existiert(const FSSpec& spec) {
    FSSpec s;
    return FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &s) == noErr;
}

// A step that writes one file of a known name into the destination asks, as
// the conversion does, before it replaces a file there: the overwrite
// question with its run-wide answers, or "batch overwrite". The file the step
// works on itself is not asked about. False: nothing is to be written (the
// run counts the file as skipped). The question may give the target another
// name; a long one is written under the short stand-in in `ziel` and given
// afterwards (`Zielnamegeben`).
bool Einzelzielfreigeben(Mfrec* mf, const FSSpec& quelle, FSSpec& ziel, SInt32& uniflag, HFSUniStr255& uniname) {
    uniflag = 0;
    if (!Existiert(ziel)) return true;
    if (ziel.vRefNum == quelle.vRefNum && ziel.parID == quelle.parID && ziel.name == quelle.name) return true;
    Boolean stop = false;
    const bool schreiben = Ueberschreiben(ziel, uniflag, uniname, stop, mf);
    if (stop) G_abbrechen = true;
    if (!schreiben && mf) ++mf->Laufdateienuebersprungen;
    return schreiben;
}

// The long name the overwrite question chose, given to the file written.
bool Zielnamegeben(FSSpec& ziel, SInt32 uniflag, const HFSUniStr255& uniname) {
    if (uniflag == 0) return true;
    const OSErr err = PrvRenameUnicode(ziel, uniname, 0);
    if (err == noErr) return true;
    Systemalrtausfuehren(err, pv::alerts::NameText(pv::files::UnicodeNameToText(pv::files::UniView(uniname))), 1);
    FSSpec rest;
    if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &rest) == noErr) FSpDelete(&rest);
    return false;
}

// The JPEG partner of a raw file in the destination: the name without its
// extension followed by ".jpg".
FSSpec Jpegpartner(const Mfdateirec& r, const FSSpec& zielordner) {
    FSSpec s = zielordner;
    s.name = Namemitneuerendung(Str255(r.Name), ".jpg");
    return s;
}

// Code 12: message 192 with the reason of the removal's status.
void Metadatenmeldung(OSErr status, const Mfdateirec& r) {
    SInt16 item = 0;
    if (status == -3) item = 1;
    if (status == -4) item = 2;
    if (status == memFullErr) item = 3;
    const Str255 name = BatchRunEintragname(r);
    Str255 text;
    if (item > 0) {
        PVGetIndString(text, kMetadatentexte, item);
        std::string s = text.str();
        const std::size_t raute = s.find('#');
        if (raute != std::string::npos) s.replace(raute, 1, name.str());
        text = Str255(s);
    } else {
        text = name;
    }
    ALRTOK(kMeldungmetadaten, text, Str255(), 1);
}

// Code 16: the streams of the entry whose files existed and were kept are
// told (message 1966, naming up to three of the files), and the entry
// counts as one whose targets were kept.
void Stroemebehaltenmelden(Mfrec* mf, const Mfdateirec& r, const std::vector<std::string>& behalten) {
    if (behalten.empty()) return;
    constexpr std::size_t kGenannt = 3;
    std::string namen;
    for (std::size_t i = 0; i < behalten.size() && i < kGenannt; ++i) namen += (i ? ", " : "") + behalten[i];
    if (behalten.size() > kGenannt) namen += " and " + std::to_string(behalten.size() - kGenannt) + " more";
    ALRTOK(kMeldungstroemebehalten, BatchRunEintragname(r), pv::alerts::NameText(namen), 1);
    if (mf) ++mf->Laufdateienuebersprungen;
}

// Code 41: when the first k characters of this entry's name differ from those
// of the next entry (or this is the last entry), the picture "black.jpg"
// is written beside the file as the group's closing picture.
bool Gruppenende(Mfrec* mf, Mfdateirec& r, Mfdateihdl naechster) {
    const SInt32 k = Slideshowgruppennamenlaenge();
    if (k < 1) return false;
    const std::string_view name = r.Name.view();
    const std::string_view gruppe = name.substr(0, std::min<std::size_t>(name.size(), std::size_t(k)));
    Mfdateihdl folgender = naechster;
    while (folgender && (**folgender).Art == 1) folgender = (**folgender).Naechstes;
    if (folgender) {
        const std::string_view andere = (**folgender).Name.view();
        if (andere.substr(0, std::min<std::size_t>(andere.size(), std::size_t(k))) == gruppe) return false;
    }
    Str255 neu{std::string(gruppe) + "ZZ.jpg"};
    FSSpec ziel;
    ziel.vRefNum = r.Vrefnum;
    ziel.parID = r.Parid;
    ziel.name = Str63(neu);
    // The closing picture of an earlier run (the same bytes) is replaced;
    // any other file of that name only as the overwrite question answers.
    bool eigenes = false;
    if (Handle bild = Resourceinhaltholen(Str255(kSchlussbild), FourCC("JPEG"))) {
        Ptr daten = nullptr;
        SInt32 laenge = 0;
        std::string pfad;
        struct stat st {};
        if (pv::files::SpecToPath(ziel, pfad) == noErr && ::stat(pfad.c_str(), &st) == 0 &&
            st.st_size == GetHandleSize(bild) && PrvReadFileData(ziel, daten, laenge) == noErr && daten)
            eigenes = laenge == GetHandleSize(bild) && std::equal(daten, daten + laenge, *bild);
        if (daten) DisposePtr(daten);
        DisposeHandle(bild);
    }
    SInt32 uniflag = 0;
    HFSUniStr255 uniname{};
    const FSSpec quelle = Quellspec(r);
    if (!eigenes && !Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return false;
    if (!Copyresourceintofile(Str255(ziel.name), Str255(kSchlussbild), ziel, FourCC("JPEG"), kEigenercreator))
        return false;
    return Zielnamegeben(ziel, uniflag, uniname);
}

// Loads a file silently (errors shown as "batch show errors" 1 asks) and
// frees it again; true when it loaded. The image is handed out in `bild` when
// asked for.
bool Ladenmitfehlern(Lauf& l, const FSSpec& quelle, Bildrec** behalten = nullptr) {
    Bildrec* bild = nullptr;
    const SInt32 wahl = std::max<SInt32>(l.mf->Quelle.Formatwahl, 1);
    bool geladen = false;
    {
        const pv::prefs::SettingsOverride fehlerzeigen([](Parameterrec& q) { q.Batchshowerrors = 1; });
        geladen = Bildladen(wahl, bild, true, quelle, false, 1, false, false, 0, 0, false, nullptr,
                            &l.mf->Laufbereich);
    }
    if (!geladen) return false;
    if (behalten)
        *behalten = bild;
    else
        Fensterinhaltloeschen(bild);
    return true;
}

// The per-file step of the run's function; its boolean result.
bool Dateischritt(Lauf& l, Mfdateihdl eintrag, const FSSpec& zielordner) {
    Mfrec* mf = l.mf;
    Mfdateirec& r = **eintrag;
    const FSSpec quelle = Quellspec(r);
    Parameterrec& p = BatchRunP();
    switch (l.funktion) {
        case -2: {
            FSSpec ziel = zielordner;
            if (!Tiffdpxziel(quelle, zielordner, ziel)) return false;
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            const Str255 name(ziel.name);
            return Tiff16todpx10(mf, quelle, zielordner, &name) && Zielnamegeben(ziel, uniflag, uniname);
        }
        case -1:
            Freistellermontage(mf, quelle, zielordner);
            return true;
        case 0:
        case 33:
        case 34:
            return true;
        case 1:
        case 2: {
            if (l.funktion == 2 && p.Batchwatchdelete != 0) {
                SInt32 label = 0;
                if (originGetFileLabel(quelle, label) == noErr && label == 1) return true;
            }
            // Watch mode marks (or deletes) the source itself, once it has
            // checked the target.
            return Bildkonvertieren(mf, &r, zielordner, 1, mf->Ziel.Formatwahl, mf->Sammeldateibegonnen,
                                    mf->Sammeldatei, mf->Sammelbreite, mf->Sammelhoehe, 1);
        }
        case 3:
            return Crwtopsd(&r, zielordner);
        case 4: {
            FSSpec ziel = zielordner;
            return Bildkopieren(&r, ziel, true, true);
        }
        case 5:
        case 6:
            if (r.Art != 0) return true;
            return Katalogergaenzen(mf, &r, l.funktion == 5 ? 0 : 1);
        case 7:
        case 29: {
            if (l.funktion == 29) p.Batchconcatkind = 1;
            SInt32 nummer = 1;
            return Verbindenschritt(mf, &r, nummer, zielordner, mf->Ziel.Formatwahl);
        }
        case 8:
            return Aufgeteiltspeichern(&r, zielordner, mf->Ziel.Formatwahl);
        case 9: {
            std::string gross = r.Name.str();
            for (char& c : gross)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (gross.rfind("ZUORD.", 0) == 0) return Zuordnungsdateierzeugen(&r, zielordner, mf);
            return Textdateikonvertieren(mf, &r, zielordner, false);
        }
        case 10:
            return Textdateikonvertieren(mf, &r, zielordner, true);
        case 11:
            return Iptcexportieren(mf, &r);
        case 12: {
            const Str255 endung = Grossendung(Str255(r.Name));
            if (!(endung == "JPG" || endung == "JPEG")) return true;
            const Jpegmetadatenwahl wahl = Metadatenwahlauseinstellungen(p);
            FSSpec ziel = zielordner;
            ziel.name = quelle.name;
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            const bool umbenannt = uniflag != 0 || ziel.name != quelle.name;
            const OSErr status = Metadatenausjpegdateientfernen(quelle, umbenannt ? ziel : zielordner, wahl);
            if (status == -3 || status == -4 || status == memFullErr || status != noErr) Metadatenmeldung(status, r);
            return status == noErr && Zielnamegeben(ziel, uniflag, uniname);
        }
        case 13: {
            const SInt32 anzahl = std::max<SInt32>(p.Batchmergecount, 1);
            const bool ok = Mergefilesintoimage2(mf, &r, anzahl, zielordner, mf->Ziel.Formatwahl);
            return ok;
        }
        case 14:
            return Mittelwerteschreiben(mf, &r);
        case 15:
        {
            FSSpec ziel = zielordner;
            ziel.name = quelle.name;
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            return Repairtiff(quelle, ziel, mf->Referenzdatei) == noErr && Zielnamegeben(ziel, uniflag, uniname);
        }
        case 16: {
            std::vector<std::string> behalten;
            const bool ok = Splitjpegstream(quelle, zielordner, &behalten) == noErr;
            Stroemebehaltenmelden(mf, r, behalten);
            return ok;
        }
        case 17:
            return Extractexifjpeg(quelle, zielordner);
        case 18:
            return Metadatenuebertragen(mf, &r, zielordner);
        case 19:
        case 20:
        case 21:
            return Convertiptc(&r, zielordner, l.funktion);
        case 22:
            return Nachkameraordnen(&r, zielordner);
        case 23:
            return Exiftextexportieren(mf, &r);
        case 24: {
            FSSpec ziel = zielordner;
            ziel.name = Str63(r.Name);
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            return Jpeglosslesscrop(nullptr, quelle, ziel, 1, nullptr, p.Losslesscropx, p.Losslesscropy,
                                    p.Losslesscropw, p.Losslesscroph) &&
                   Zielnamegeben(ziel, uniflag, uniname);
        }
        case 25: {
            FSSpec ziel = zielordner;
            ziel.name = Namemitneuerendung(Str255(r.Name), ".PDF");
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            return PrvPictFileToPDF(quelle, ziel) == noErr && Zielnamegeben(ziel, uniflag, uniname);
        }
        case 26: {
            FSSpec jpeg;
            if (!Extractjpegfromraw(quelle, jpeg)) return false;
            return Movefileandthmxmp(jpeg, zielordner.parID) == noErr;
        }
        case 27:
        case 28: {
            const bool exr = l.funktion == 28;
            FSSpec ziel = zielordner;
            ziel.name = Namemitneuerendung(Str255(r.Name), exr ? ".EXR" : ".TIF");
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            if (p.Batchconvertrawtotifwithwhitecorrection != 0) {
                // A target made here for a conversion that fails goes again.
                FSSpec da{};
                const bool vorhanden = FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &da) == noErr;
                if (!exr) FSpCreate(&ziel, FourCC("****"), FourCC("****"), 0);
                const bool ok = (exr ? PrvConvertToOpenEXR(quelle, ziel) : PrvConvertToTIFF(quelle, ziel)) == noErr;
                if (!ok && !vorhanden) FSpDelete(&ziel);
                return ok && Zielnamegeben(ziel, uniflag, uniname);
            }
            // The decoder writes into the private temporary folder: the TIFF
            // takes the file's name in the target folder, which may lie on
            // another file system; for OpenEXR it is only the intermediate.
            FSSpec tiff;
            if (!Dcrawgettiff(quelle, tiff)) return false;
            if (!exr) return BatchRunTiffablegen(tiff, ziel) == noErr && Zielnamegeben(ziel, uniflag, uniname);
            const bool ok = PrvConvertToOpenEXR(tiff, ziel) == noErr;
            PrvDeleteFile(tiff);
            return ok && Zielnamegeben(ziel, uniflag, uniname);
        }
        case 30:
            Mehrfachgroessenexport(quelle, zielordner);
            return true;
        case 31: {
            FSSpec ziel = zielordner;
            ziel.name = Namemitneuerendung(Str255(r.Name), ".PDF");
            SInt32 uniflag = 0;
            HFSUniStr255 uniname{};
            if (!Einzelzielfreigeben(mf, quelle, ziel, uniflag, uniname)) return true;
            return Convertwmftopdf(quelle, ziel) == noErr && Zielnamegeben(ziel, uniflag, uniname);
        }
        case 32:
            return PrvExportMovieFile(quelle) == noErr;
        case 35: {
            const bool global = p.Renameuseglobalindex != 0;
            if (global) mf->Laufzaehler = p.Renameglobalindex;
            FSSpec datei;
            l.umbenennen.Zaehler = mf->Laufzaehler;
            const bool ok = Dokumentumbenennen(&r, l.umbenennen, datei, 0);
            mf->Laufzaehler = l.umbenennen.Zaehler;
            if (global) p.Renameglobalindex = mf->Laufzaehler;
            return ok;
        }
        case 36:
            return Bildiconergaenzen(quelle, p.Batchshowerrors == 0);
        case 37:
            return Doresourceloeschen(quelle);
        case 38:
            return Farbensammeln(&r, l.farben, l.pixelsumme);
        case 39:
        case 40:
            return Namensschreibweise(&r, l.funktion == 40 ? 1 : 0);
        case 41:
            return Gruppenende(mf, r, r.Naechstes);
        case 42: {
            FInfo info;
            if (FSpGetFInfo(&quelle, &info) != noErr) return false;
            info.fdCreator = p.Batchchangecreator;
            return FSpSetFInfo(&quelle, &info) == noErr;
        }
        case 43: {
            if (Ladenmitfehlern(l, quelle)) return true;
            FSSpec ziel = zielordner;
            if (!Bildkopieren(&r, ziel, true, true)) return false;
            PrvDeleteFile(quelle);
            return true;
        }
        case 44: {
            Bildrec* bild = nullptr;
            if (!Ladenmitfehlern(l, quelle, &bild)) return false;
            const bool eps = bild->Dateityp == FourCC("EPSF") || bild->Formatcode == FourCC("EPSF");
            if (eps && bild->Bildgworld) Epsfaddtiffpreview(bild, bild->Bildgworld, quelle, 1);
            Fensterinhaltloeschen(bild);
            if (!eps) return true;
            // Done when the file now begins with the binary EPS header.
            Ptr daten = nullptr;
            SInt32 laenge = 0;
            bool vorschau = false;
            if (PrvReadFileData(quelle, daten, laenge) == noErr && daten) {
                const auto* b = reinterpret_cast<const UInt8*>(daten);
                vorschau = laenge >= 4 && b[0] == 0xC5 && b[1] == 0xD0 && b[2] == 0xD3 && b[3] == 0xC6;
            }
            if (daten) DisposePtr(daten);
            return vorschau;
        }
        case 45:
            return Tiffchangediroffset(mf, quelle, r.Tiffwerte);
        case 46: {
            if (Grossendung(Str255(r.Name)) == "XMP") return true;
            Handle iptc = nullptr;
            if (!Xmpfileauswerten(quelle, iptc)) return false;
            const bool ok = Iptcaddanparesource(quelle, iptc, false, false, 1) == noErr;
            Exitiptchdl(iptc);
            return ok;
        }
        case 47: {
            if (!Extensionindicatesadcrawfile(Grossendung(Str255(r.Name)))) return true;
            if (Existiert(Jpegpartner(r, zielordner))) return true;
            return ItemInDenPapierkorb(quelle) == noErr;
        }
        case 48: {
            bool hatiptc = false, hatxmp = false;
            return ReadFileMetadata(quelle, hatiptc, hatxmp);
        }
        case 49: {
            SInt32 label = 0;
            if (originGetFileLabel(quelle, label) != noErr) return false;
            if (label != 0) Setxmplabel(quelle, label);
            return true;
        }
        case 50:
        case 51: {
            if (!Extensionindicatesadcrawfile(Grossendung(Str255(r.Name)))) return true;
            const FSSpec jpeg = Jpegpartner(r, zielordner);
            if (!Existiert(jpeg)) return true;
            return l.funktion == 50 ? Dosetexifdatefromraw(quelle, jpeg) : Exifblockausrawschreiben(quelle, jpeg);
        }
        case 52:
            return true;
        case 53:
            return Fixlumixfz20(quelle);
        default:
            return false;
    }
}

// Code 13 consumes the files it merged: they are selected and passed over.
Mfdateihdl Zusammengefuegteueberspringen(Lauf& l, Mfdateihdl eintrag) {
    SInt32 rest = std::max<SInt32>(BatchRunP().Batchmergecount, 1) - 1;
    Mfdateihdl e = (**eintrag).Naechstes;
    while (e && rest > 0) {
        if ((**e).Art != 1) {
            --rest;
            if ((**e).Quellzeile >= 0 && l.mf->Quelle.Liste)
                LSetSelect(true, Cell{(**e).Quellzeile, 0}, l.mf->Quelle.Liste);
        }
        e = (**e).Naechstes;
    }
    return e;
}

void Texteintragsetzen(Lauf& l, SInt16 item, const Str255& text) {
    if (l.dialog) ItemTextSetzen(l.dialog, item, text);
}

// ---- Preparation of the functions with an output of their own

// The run's common text file (mean.txt, metadata.txt, the folder's .csv).
// A file of that name is asked about as the other outputs are: declined, the
// run ends before its first entry without a word (`abgelehnt`).
bool Textausgabeoeffnen(Lauf& l, const Str255& name, bool& abgelehnt) {
    abgelehnt = false;
    FSSpec spec = l.ziel;
    spec.name = Str63(name);
    if (!Einzelzielfreigeben(l.mf, FSSpec{}, spec, l.ausgabeuniflag, l.ausgabeuniname)) {
        abgelehnt = true;
        return false;
    }
    l.mf->Ausgabedatei = spec;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(spec, FourCC("TEXT"), FourCC("TEXT"), ref, false, 1)) return false;
    l.mf->Ausgabedateinummer = ref;
    l.ausgabeoffen = true;
    return true;
}


// Cells of one catalog page: code 6 from the page and cell sizes and the
// text lines under each picture, code 5 from the column and row counts.
SInt32 Katalogzellen(SInt16 funktion) {
    const Parameterrec& p = BatchRunP();
    if (funktion == 5) return std::max<SInt32>(p.Catalogxcount, 1) * std::max<SInt32>(p.Catalogycount, 1);
    const SInt32 zeilen = (p.Catalogshowname != 0) + (p.Catalogshowsize != 0) + (p.Catalogshowfilesize != 0) +
                          (p.Catalogwithiptccaption != 0);
    TextFont(static_cast<short>(p.Catalogfont));
    TextSize(static_cast<short>(p.Catalogsize));
    FontInfo f{};
    GetFontInfo(&f);
    TextFont(0);
    TextSize(0);
    const SInt32 spalten = std::max<SInt32>(p.Catalogwidth / std::max<SInt32>(p.Cataloghtmlthumbwidth + 2, 1), 1);
    const SInt32 zellhoehe = std::max<SInt32>(p.Cataloghtmlthumbheight + zeilen * (f.ascent + f.descent) + 4, 1);
    const SInt32 reihen = std::max<SInt32>(p.Catalogheight / zellhoehe, 1);
    return spalten * reihen;
}

// Step 9 of the start: what the function needs before its first entry.
void Vorbereiten(Lauf& l, Mfdateihdl liste) {
    Mfrec* mf = l.mf;
    const Parameterrec& p = BatchRunP();
    mf->Dpxbildzaehler = 0;
    const bool konvertieren = l.funktion == 1 || l.funktion == 2;
    if (konvertieren && p.Savemoviekind == 1 && l.zielcode == kFilmcode) {
        l.filmlauf = true;
        l.film = l.ziel;
        l.film.name = Str63("Movie.mov");
        mf->Filmbildanzahl = 0;
        mf->Filmbildzaehler = 0;
    } else if (konvertieren && p.Savepicscreateonefromall == 1 && l.zielcode == kPicscode) {
        FSSpec pics = l.ziel;
        Str255 name = BatchRunEintragname(**liste);
        name.append(".PICS");
        pics.name = Str63(name);
        // The frames go into a file that is made new: one of that name is
        // asked about first (declined, the run writes nothing).
        l.katalogok = Einzelzielfreigeben(mf, FSSpec{}, pics, l.ausgabeuniflag, l.ausgabeuniname);
        SInt16 ref = 0;
        if (l.katalogok) l.katalogok = Dateianlegenundoeffnen(pics, kEigenercreator, FourCC("PICS"), ref, false, 1);
        if (l.katalogok) l.katalogok = Dateischliessen(ref) == noErr;
        mf->Picsdatei = pics;
        l.picslauf = l.katalogok;
    } else if (l.funktion == 14) {
        bool abgelehnt = false;
        if (!Textausgabeoeffnen(l, Str255("mean.txt"), abgelehnt)) {
            if (!abgelehnt) Systemalrtausfuehren(ioErr, Str255(), 1);
            l.ok = false;
        }
    } else if (l.funktion == 11 && p.Batchonefileforeachiptcexport == 0) {
        Str255 name("metadata.txt");
        if (p.Batchiptccomextractkind == 2) {
            FSSpec ordner;
            FSRef ref;
            HFSUniStr255 eigen{};
            if (FSMakeFSSpec(l.ziel.vRefNum, l.ziel.parID, Str255(), &ordner) == noErr &&
                FSpMakeFSRef(&ordner, &ref) == noErr &&
                FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &eigen, nullptr, nullptr) == noErr) {
                PrvHFSUniStrToPString(&eigen, name);
                name.append(".csv");
            }
        }
        bool abgelehnt = false;
        if (!Textausgabeoeffnen(l, name, abgelehnt)) {
            if (!abgelehnt) Systemalrtausfuehren(ioErr, Str255(), 1);
            l.ok = false;
        }
    } else if (l.funktion == 5 || l.funktion == 6) {
        mf->Ausgabedatei = l.ziel;
        l.katalogok = Kataloganlegen(mf, l.funktion == 5 ? 0 : 1);
        if (l.katalogok) {
            SInt32 bilder = 0;
            for (Mfdateihdl e = liste; e; e = (**e).Naechstes) bilder += (**e).Art == 0;
            const SInt32 zellen = Katalogzellen(l.funktion);
            mf->Katalogseitenanzahl = (bilder + zellen - 1) / zellen;
        }
    } else if (l.funktion == 38) {
        if (!Speicherhdlholen(l.farben, kFarbblockgroesse, 0, false, 0, 0, 0, 1)) l.ok = false;
    }
}

// End steps 3 to 6 of the functions with an output of their own.
void Abschliessen(Lauf& l) {
    Mfrec* mf = l.mf;
    if (l.funktion == 38 && l.farben) {
        Prozentdialogrec* prozent = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusstill);
        RGBColor palette[256]{};
        if (l.pixelsumme > 0 && Optimalepalettebestimmen(nullptr, l.farben, 8, 254, palette, false, 5)) {
            // The palette file: the user names it in the save dialog (prompt
            // and default name below, type '8BCT').
            FSSpec datei = l.ziel;
            datei.name = Str63(Programmstring(kStringpalettename));
            Infotitelausgeben(prozent, Programmstring(kStringpalettefrage));
            Palettesichern(datei, palette, 256);
        }
        Infodialogloeschen(prozent);
        DisposeHandle(l.farben);
        l.farben = nullptr;
    }
    if (l.funktion == 5 && mf->Katalogzellenbelegt >= 1) Katalogwegschreiben(mf, Str255(), 0);
    if (l.funktion == 6 && mf->Katalogzellenbelegt >= 1) Katalogwegschreiben(mf, Str255(), 1);
    if ((l.funktion == 7 || l.funktion == 29) && mf->Verbindenanzahl >= 1)
        Concatbeenden(mf, l.ziel, mf->Ziel.Formatwahl, 1);
    if (l.filmlauf && l.katalogok) {
        Batchfilmerzeugen(mf, l.film);
    } else {
        if ((l.funktion == 5 || l.funktion == 6) && l.katalogok) Katalogschliessen(mf);
        if (l.ausgabeoffen) {
            const OSErr zu = Dateischliessen(mf->Ausgabedateinummer);
            mf->Ausgabedateinummer = 0;
            l.ausgabeoffen = false;
            if (zu == noErr) Zielnamegeben(mf->Ausgabedatei, l.ausgabeuniflag, l.ausgabeuniname);
        }
        if (l.picslauf) {
            l.picslauf = false;
            Zielnamegeben(mf->Picsdatei, l.ausgabeuniflag, l.ausgabeuniname);
        }
    }
}

}  // namespace

namespace {

// The source the read-ahead may load while this step saves: the next file
// entry of the list, when it is not in the folder this step writes to (the
// save could write it, and it must then be read as the save left it).
void Naechstenvormerken(Mfrec* mf, Mfdateihdl naechster, const FSSpec& zielordner) {
    mf->Laufnaechstergesetzt = 0;
    mf->Laufnaechste.clear();
    if (!mf->Laufvorausladen) return;
    Mfdateihdl e = naechster;
    while (e && (**e).Art == 1) e = (**e).Naechstes;
    if (!e) return;
    const Mfdateirec& n = **e;
    if (n.Ebene < 0 || n.Ebene >= kOrdnertabelle) return;
    if (n.Vrefnum == zielordner.vRefNum && n.Parid == zielordner.parID) return;
    mf->Laufnaechster = Quellspec(n);
    mf->Laufnaechstergesetzt = 1;
    // The files after it up to the next folder entry or change of level
    // (which may have a destination of their own).
    const std::size_t tiefe = std::size_t(std::clamp(pv::threads::Arbeitsthreads(), 1, kLaufvorausladentiefe));
    mf->Laufnaechste.push_back(mf->Laufnaechster);
    for (Mfdateihdl w = (**e).Naechstes; w && mf->Laufnaechste.size() < tiefe; w = (**w).Naechstes) {
        const Mfdateirec& r = **w;
        if (r.Art == 1 || r.Ebene != n.Ebene) break;
        if (r.Vrefnum == zielordner.vRefNum && r.Parid == zielordner.parID) break;
        mf->Laufnaechste.push_back(Quellspec(r));
    }
}

}  // namespace

void Laufdateifehlgeschlagen(Mfrec* mf, const Mfdateirec& eintrag) {
    if (!mf) return;
    ++mf->Laufdateienfehlgeschlagen;
    if (mf->Laufdateifehlgeschlagenmelden) mf->Laufdateifehlgeschlagenmelden(eintrag, mf->Laufmeldekontext);
}

void Listekonvertieren(Mfrec* mf, Mfdateihdl& liste, SInt16 funktion, DialogRef dialog, Mfrec*, const FSSpec* ziel) {
    if (!mf || !G_origingParameterPtr) return;
    Parameterrec& p = BatchRunP();
    mf->Laufdateienfehlgeschlagen = 0;
    mf->Laufdateienuebersprungen = 0;
    mf->Laufziele.clear();
    mf->Laufabgebrochen = 0;
    mf->Laufnichterreicht = 0;
    mf->Laufschrittfehler = 0;
    const bool konvertieren = funktion == 1 || funktion == 2;

    // 1. The warning before sources are deleted.
    if (konvertieren && p.Batchdeletefiles != 0 && p.Batchshowwarningbeforedelete != 0 &&
        Alrtausfuehrenmitrueckgabe(kLoeschwarnung, 1, Str255(), Str255()) != 2) {
        mf->Laufabgebrochen = 1;
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) mf->Laufnichterreicht += (**e).Art != 1 ? 1 : 0;
        return;
    }
    // 2.
    mf->Filmbreite = 0;
    mf->Filmhoehe = 0;
    if (funktion == -1) Hintergruendeladen(mf);
    // 3.
    if (!liste) {
        ALRTOK(kMeldungleereliste, Str255(), Str255(), 1);
        return;
    }

    Lauf l;
    l.mf = mf;
    l.funktion = funktion;
    l.dialog = dialog;
    l.zielcode = Laufzielcode(*mf, funktion);
    // 4.
    if (!dialog) {
        l.prozent = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusstill);
        Prozentbalkenzeichnen(l.prozent, true);
    }
    // 5.
    mf->Laufpsdbatch = 1;
    // For the run: the batch window's load format, no low-resolution
    // companions, and no minimising when frames become one animation.
    std::optional<pv::prefs::SettingsOverride> laufeinstellungen;
    laufeinstellungen.emplace([formatwahl = mf->Quelle.Formatwahl,
                               animation = p.Savegifcreateanimation == 1](Parameterrec& q) {
        q.Openformatselection = formatwahl;
        q.Savecreatelowsrc = 0;
        if (animation) q.Savegifminimize = 0;
    });
    p.Openpsdforall = 0;
    Texteintragsetzen(l, kItemstatus, Programmstring(kStringlaeuft));
    Texteintragsetzen(l, kItemstop, Programmstring(kStringstop));
    RGBColor* altepalette = G_gifpaletteptr;
    G_gifpaletteptr = nullptr;
    if (funktion == 1 && l.zielcode == kGifcode)
        G_gifpaletteptr = reinterpret_cast<RGBColor*>(NewPtrClear(kGifpalettengroesse));
    // 6.
    mf->Sammeldateibegonnen = 0;
    mf->Katalogseitenbild = nullptr;
    if (mf->Dateizaehler < 1) {
        SInt32 dateien = 0;
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) dateien += (**e).Art != 1;
        mf->Dateizaehler = dateien;
    }
    // 7. The destination; slot 0 of the folder table is its folder.
    if (ziel) {
        l.ziel = Ordnerspec(ziel->vRefNum, ziel->parID);
    } else if (!Zielausrecord(mf, l.ziel)) {
        l.ok = false;
    }
    l.startziel = l.ziel;
    std::fill(std::begin(l.ordner), std::end(l.ordner), l.ziel.parID);
    // 8. Photo CD serial subfolder.
    if (l.ok && konvertieren && p.Batchpcdsubfolder != 0) {
        const Str255 serie = Pcdgetpcdserial((**liste).Vrefnum, (**liste).Parid);
        if (!serie.empty()) {
            Mfdateirec ordner;
            ordner.Name = serie;
            SInt32 id = 0;
            if (Ordneranlegen(l.ziel.vRefNum, l.ziel.parID, ordner, id)) {
                l.ziel.parID = id;
                l.startziel = l.ziel;
                std::fill(std::begin(l.ordner), std::end(l.ordner), id);
            } else {
                l.ok = false;
            }
        }
    }
    // 9., 10.
    if (l.ok) Vorbereiten(l, liste);
    G_abbrechen = false;

    // A convert run loads the next source while it saves the current one.
    // With a single file there is nothing to load ahead: no worker thread.
    int dateien = 0;
    for (Mfdateihdl e = liste; e && dateien < 2; e = (**e).Naechstes)
        if ((**e).Art != 1) ++dateien;
    std::unique_ptr<pv::batch::ReadAhead> vorausladen;
    if (funktion == 1 && dateien > 1 && pv::batch::ReadAheadWanted()) {
        vorausladen = std::make_unique<pv::batch::ReadAhead>(pv::threads::Arbeitsthreads());
        if (vorausladen->Running()) mf->Laufvorausladen = vorausladen.get();
    }
    struct Vorausladenende {
        Mfrec* mf;
        std::unique_ptr<pv::batch::ReadAhead>& vorausladen;
        ~Vorausladenende() {
            mf->Laufvorausladen = nullptr;
            mf->Laufnaechstergesetzt = 0;
            mf->Laufnaechste.clear();
            vorausladen.reset();
            PrvDisposeGWorld(&mf->Filmrahmen);
        }
    } vorausladenende{mf, vorausladen};

    // The loop.
    Mfdateihdl eintrag = liste;
    while (eintrag && l.ok && l.katalogok && !G_abbrechen) {
        // Pending events are served before every entry; the run does not go
        // idle for them (a tick's sleep per file is most of a small file's time).
        Mfereignisbehandeln(false, mf);
        Mfdateihdl naechster = (**eintrag).Naechstes;
        {
            Mfdateirec& r = **eintrag;
            Infotitelausgebennrplus(l.prozent, kStringfortschritt, BatchRunEintragname(r));
            if (mf->Dateizaehler >= 1) {
                bool gestoppt = false;
                Prozentzahlsetzenmitabbrechen(l.prozent, static_cast<SInt16>((l.n * 100 + 100) / mf->Dateizaehler),
                                              true, gestoppt);
                if (gestoppt) G_abbrechen = true;
            }
            if (r.Art != 1) {
                if (r.Ebene < 0 || r.Ebene >= kOrdnertabelle) {
                    // Inside a folder that could not be mirrored: refused.
                    mf->Laufablehnungsgrund = "its folder could not be made in the destination";
                    Laufdateifehlgeschlagen(mf, r);
                    mf->Laufablehnungsgrund.clear();
                } else {
                    FSSpec zielordner = l.ziel;
                    zielordner.parID = (funktion == 1 && p.Batchconvertflat != 0) ? l.startziel.parID
                                                                                 : l.ordner[r.Ebene];
                    ++l.n;
                    Str255 zaehler = Nummertext(l.n);
                    zaehler.append('/');
                    zaehler.append(Nummertext(mf->Dateizaehler));
                    Texteintragsetzen(l, kItemzaehler, zaehler);
                    Zielnamebestimmen(r.Anzeigename, static_cast<SInt16>(std::min<SInt32>(l.n, 32767)));
                    G_fehlerindateispecrec = Quellspec(r);
                    Naechstenvormerken(mf, naechster, zielordner);
                    const SInt32 fehlervorher = mf->Laufdateienfehlgeschlagen;
                    const bool ergebnis = Dateischritt(l, eintrag, zielordner);
                    switch (Regel(funktion)) {
                        case Ergebnisregel::zaehlt:
                            if (funktion != 41 || ergebnis) l.ok = ergebnis;
                            break;
                        case Ergebnisregel::wahr:
                            l.ok = true;
                            break;
                        case Ergebnisregel::bleibt:
                            if (funktion == 49 && ergebnis) l.ok = true;
                            break;
                    }
                    // The convert step counts its own failures; for the other
                    // functions a false step is a file not done.
                    if (!konvertieren && !ergebnis && funktion != 41 &&
                        mf->Laufdateienfehlgeschlagen == fehlervorher)
                        Laufdateifehlgeschlagen(mf, r);
                    if (funktion == 13 && ergebnis) naechster = Zusammengefuegteueberspringen(l, eintrag);
                }
            } else {
                Ordnereintrag(l, r);
            }
            if (l.ok && r.Quellzeile >= 0 && mf->Quelle.Liste) {
                LSetSelect(true, Cell{r.Quellzeile, 0}, mf->Quelle.Liste);
                LAutoScroll(mf->Quelle.Liste);
            }
        }
        eintrag = naechster;
        Boolean escape = false;
        Schleifchenpunkt(escape);
        if (escape) l.ok = false;
    }
    if (!l.ok || !l.katalogok || G_abbrechen) {
        mf->Laufabgebrochen = 1;
        // The files the run never reached were not converted either; the run
        // stopped before the end of the list only when there are such files
        // (a failure at the last file ends the list).
        mf->Laufablehnungsgrund = "the batch run stopped before it";
        for (Mfdateihdl e = eintrag; e; e = (**e).Naechstes) {
            if ((**e).Art == 1) continue;
            Laufdateifehlgeschlagen(mf, **e);
            ++mf->Laufnichterreicht;
        }
        mf->Laufablehnungsgrund.clear();
    }

    // End of the run.
    if (funktion == 35) {
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) {
            FSSpec datei;
            Dokumentumbenennen(*e, l.umbenennen, datei, 1);
        }
    }
    if ((funktion == 36 || funktion == 37) && l.ok) {
        FSSpec ordner = Quellspec(**liste);
        Ordneranfassen(ordner);
    }
    Abschliessen(l);
    if (funktion == 35) {
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) Umbenennennachholen(**e);
    }
    // 8. The batch window's lists.
    if (dialog) {
        const Mfdateirec& erster = **liste;
        if ((erster.Vrefnum == l.startziel.vRefNum && erster.Parid == l.startziel.parID) || p.Batchdeletefiles != 0 ||
            funktion == 43 || funktion == 47 || funktion == 53)
            Seiteneulesen(mf, true);
        Seiteneulesen(mf, false);
    }
    // 9.
    laufeinstellungen.reset();
    if (G_gifpaletteptr) DisposePtr(reinterpret_cast<Ptr>(G_gifpaletteptr));
    G_gifpaletteptr = altepalette;
    Texteintragsetzen(l, kItemstatus, Programmstring(kStringfertig));
    Texteintragsetzen(l, kItemstop, Str255());
    Texteintragsetzen(l, kItemzaehler, Str255());
    p.Openpsdforall = 0;
    Infodialogloeschen(l.prozent);
    if (funktion == -1) {
        if (mf->Sonderbild1) DisposeGWorld(mf->Sonderbild1);
        if (mf->Sonderbild2) DisposeGWorld(mf->Sonderbild2);
        mf->Sonderbild1 = nullptr;
        mf->Sonderbild2 = nullptr;
    }
    Refreshallbrowsers();
}
