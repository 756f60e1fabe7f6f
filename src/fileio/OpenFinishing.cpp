#include "fileio/OpenFinishing.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <string>

#include "fileio/FormatCodes.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvSpotlight.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "metadata/IptcStorage.h"
#include "bridges/PosixPath.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

constexpr OSType kAnwendungssignatur = FourCC("PXVN");
constexpr OSType kVierleerzeichen = FourCC("    ");
constexpr OSType kAbschlussUnbekannt = FourCC("????");
constexpr ResType kTexttyp = FourCC("TEXT");
constexpr ResID kKommentarresource = 29876;
constexpr ResType kRechtecktyp = FourCC("RECT");
constexpr SInt16 kErsteslice = 128;
// Finder flag of stationery pads.
constexpr UInt16 kFormularblock = 0x0800;
// The long preference string that lists the extensions (blank-separated) of
// files that keep their type.
constexpr SInt16 kPrefstrtypbehalten = 47;
// Program string of the untitled window name.
constexpr SInt16 kUnbenannt = 36;
constexpr SInt32 kKommentarmaximum = 255;

std::string Grossbuchstaben(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Steps common to both finishings: the record names the file read, is savable
// when the application can write its format and the file is no stationery,
// and becomes a document.
void Dokumentmachen(Ladelauf& lauf) {
    Bildrec* bild = lauf.bild;
    bild->Dateispec = lauf.auswahl.datei;
    SInt16 speichercode = 0;
    const bool speicherbar = Formatholen(bild->Formatcode, speichercode) && !lauf.formularblock;
    lauf.dokumentgemacht = Neuesbild(lauf.bild, lauf.fenster, lauf.laenge, speicherbar, false, 0, 0, lauf.modus, true,
                                     lauf.vorschau);
}

}  // namespace

void Kommentarausresourcefork(Bildrec* bild, const FSSpec& datei) {
    if (!bild || bild->Kommentarhdl) return;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) return;
    if (Handle text = Get1Resource(kTexttyp, kKommentarresource)) {
        Handle kopie = text;
        // A copy that fails leaves the comment empty.
        if (HandToHand(&kopie) == noErr) bild->Kommentarhdl = kopie;
    }
    CloseResFile(fork);
    UseResFile(vorher);
}

void Slicesausresourcefork(Bildrec* bild, const FSSpec& datei) {
    if (!bild) return;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) return;
    // 'RECT' 128, 129 … up to 178, stopping at the first id that is missing
    // (the slices of a resource fork are 51 at most).
    constexpr SInt16 kResourceslices = 51;
    for (SInt16 id = kErsteslice; id < kErsteslice + kResourceslices; ++id) {
        Handle rechteck = Get1Resource(kRechtecktyp, id);
        if (!rechteck || GetHandleSize(rechteck) < 8) break;
        if (!Sliceanhaengen(bild)) break;
        Sliceeintrag& eintrag = reinterpret_cast<Sliceeintrag*>(*bild->Slices)[bild->Sliceanzahl - 1];
        const auto* b = reinterpret_cast<const UInt8*>(*rechteck);
        auto wort = [&](int i) { return SInt16((b[2 * i] << 8) | b[2 * i + 1]); };
        eintrag.rechteck = Rect{wort(0), wort(1), wort(2), wort(3)};
        SInt16 gelesen = 0;
        ResType typ = 0;
        Str255 name;
        GetResInfo(rechteck, &gelesen, &typ, name);
        if (name.length() > 0) PtrToHand(name.data + 1, &eintrag.text1, name.length());
    }
    CloseResFile(fork);
    UseResFile(vorher);
}

bool Sliceanhaengen(Bildrec* bild) {
    if (!bild || bild->Sliceanzahl >= kSlicemaxanzahl) return false;
    const Size neu = Size(bild->Sliceanzahl + 1) * Size(sizeof(Sliceeintrag));
    if (!bild->Slices) {
        bild->Slices = NewHandleClear(neu);
        if (!bild->Slices) return false;
    } else {
        SetHandleSize(bild->Slices, neu);
        if (MemError() != noErr) return false;
        reinterpret_cast<Sliceeintrag*>(*bild->Slices)[bild->Sliceanzahl] = Sliceeintrag{};
    }
    ++bild->Sliceanzahl;
    return true;
}

bool Dateitypstempeln(const Bildrec* bild, const FSSpec& datei, const FInfo& finderinfo, bool typbehalten) {
    if (!bild || !G_origingParameterPtr || G_origingParameterPtr->Openchangefiletype == 0) return false;
    const OSType format = bild->Formatcode;
    if (format == kVierleerzeichen || format == 0) return false;
    // A file whose name implies its type keeps no record of its creator and
    // reports the unknown one: stamping it would write what is there already.
    const bool eigenercreator = finderinfo.fdCreator == kAnwendungssignatur || finderinfo.fdCreator == kAbschlussUnbekannt;
    if (finderinfo.fdType == format && eigenercreator) return false;

    // A substring search, as the list is a plain text of blank-separated
    // extensions ("JPEG" also exempts "JPE" and "PEG").
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    const std::string ausnahmen = G_prefstrptr ? Grossbuchstaben(G_prefstrptr->str[kPrefstrtypbehalten].view()) : "";
    if (!ausnahmen.empty() && !endung.empty() && ausnahmen.find(endung.str()) != std::string::npos) return false;

    FInfo info{};
    if (FSpGetFInfo(&datei, &info) != noErr) return false;
    if (info.fdType == FourCC("AGD5") || info.fdType == FourCC("AGD6") || typbehalten) return false;
    info.fdType = format;
    info.fdCreator = kAnwendungssignatur;
    if (FSpSetFInfo(&datei, &info) != noErr) return false;
    Ordneranfassen(datei);
    return true;
}

void Geladenesbildabschliessen(Ladelauf& lauf) {
    Bildrec* bild = lauf.bild;
    const FSSpec& datei = lauf.auswahl.datei;
    if (!bild) {
        lauf.dokumentgemacht = false;
        return;
    }
    if (lauf.modus == 0) {
        Kommentarausresourcefork(bild, datei);
        Slicesausresourcefork(bild, datei);
    }
    if (lauf.modus == 0 || lauf.modus == 1) Anparesourceauswerten(datei, bild->Iptcdaten, lauf.modus, lauf.dateiname);

    Dokumentmachen(lauf);
    if (!lauf.dokumentgemacht) return;
    bild = lauf.bild;

    Dateitypstempeln(bild, datei, lauf.finderinfo, lauf.typbehalten);
    if (PrvGetLongName(bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, nullptr) != noErr)
        bild->Unicodenamevorhanden = 0;
    if (lauf.modus == 0) Fensternamesetzen(bild->Dateispec, true, false, bild->Bildfenster, bild);
}

void Importiertesbildabschliessen(Ladelauf& lauf) {
    if (!lauf.bild) {
        lauf.dokumentgemacht = false;
        return;
    }
    Dokumentmachen(lauf);
}

void Oeffnenabschliessen(Ladelauf& lauf) {
    if (!lauf.dokumentgemacht) return;
    Bildrec* bild = lauf.bild;
    const FSSpec& datei = lauf.auswahl.datei;

    // Stationery opens as an untitled document; a silent load keeps the
    // record's file.
    FInfo info{};
    if (bild && FSpGetFInfo(&datei, &info) == noErr && (info.fdFlags & kFormularblock) != 0) {
        Str255 name;
        Unbenutzenfensternamenholen(name, kUnbenannt);
        if (lauf.modus == 0) {
            if (bild->Bildfenster) SetWTitle(bild->Bildfenster, name);
            bild->Dateispec.name = Str63(name);
            bild->Dateivorhanden = false;
            bild->Unicodenamevorhanden = 0;
        }
    }

    // The Finder comment: the image-information window shows it, so it is
    // redrawn when there is one. Browser previews do not ask for it.
    if (bild && lauf.modus != 4) {
        bild->Finderkommentargeholt = true;
        std::unique_ptr<char[]> pfad(new char[kPosixPathBufferSize]());
        SInt32 laenge = 0;
        if (FSSpecToPOSIXPath(datei, pfad.get()) == noErr)
            PrvGetSpotlightComment(pfad.get(), bild->Finderkommentar, laenge, kKommentarmaximum);
        bild->Finderkommentarlaenge = std::clamp<SInt32>(laenge, 0, kKommentarmaximum);
        if (laenge > 0 && lauf.modus == 0 && bild->Bildinfofenster) Prvinvalfenster(bild->Bildinfofenster);
    }

    // Background loads finish here too: the count is raised atomically.
    if (G_origingParameterPtr)
        std::atomic_ref<SInt32>(G_origingParameterPtr->Openedfiles).fetch_add(1, std::memory_order_relaxed);
    if (bild) {
        UInt32 erstellt = 0, geaendert = 0;
        if (Getfilecreationmodificationdate(datei, erstellt, geaendert) == noErr) {
            bild->Erstellungsdatum = erstellt;
            bild->Erstellungsdatumgueltig = true;
        }
        SInt32 etikett = 0;
        if (originGetFileLabel(datei, etikett) == noErr) bild->Labelwert = etikett;
    }
}
