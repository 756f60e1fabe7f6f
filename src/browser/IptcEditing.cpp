/*
 * Lets the user edit the IPTC record of one or several browser files in a dialog and writes the
 * confirmed record back where each kind of file keeps it. Editlesen gathers a file's record, XMP
 * packet and format into an Editdatei, Iptcfileinfo changes the record in place, and
 * Schreibschritt stores it. Previous and Next repeat this path by recursion, while the
 * several-files editor repeats the read and write steps and merges the record in between. The
 * field marks and options live in the global preferences, so the marks are cleared before each
 * dialog, and two guards restore the settings they force for a short time.
 */
#include "browser/IptcEditing.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserEntries.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/CustomIcons.h"
#include "browser/FolderHistory.h"
#include "codecs/Iptc.h"
#include "bridges/PrvFiles.h"
#include "formats/core/PngExtras.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcDialog.h"
#include "metadata/IptcStorage.h"
#include "metadata/IptcUtilities.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

// The extension decides before the format code, so a raw file whose content is reported as TIFF
// still goes to its sidecar. The unnamed flag is ignored, and `exifaktualisieren` reaches just the
// JPEG branch.
OSErr Iptcmetadatenaktualisieren(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc, Handle paket,
                                 bool, bool exifaktualisieren) {
    // Camera raw files keep their metadata in an XMP sidecar.
    if (Extensionindicatesseparatexmpfile(endung)) {
        // Without a packet there is nothing to put into a sidecar: this counts as success and an
        // existing sidecar stays untouched.
        if (!paket || GetHandleSize(paket) <= 0) return noErr;
        std::string pfad;
        if (pv::files::SpecToPath(datei, pfad) != noErr) return -2;
        const std::string seitenwagen = pv::metadata::detail::Sidecarpfad(pfad);
        if (seitenwagen.empty()) return -2;
        // The sidecar writer gets a plain pointer into a relocatable block, so the block must not
        // move during the call. Restoring the saved state instead of unlocking keeps a lock the
        // caller may already hold.
        const SInt8 zustand = HGetState(paket);
        HLock(paket);
        const OSErr status =
            pv::metadata::detail::Seitenwagenschreiben(seitenwagen, *paket, std::size_t(GetHandleSize(paket)));
        HSetState(paket, zustand);
        return status;
    }
    if (format == FourCC("JPEG")) {
        // The new record and packet take the place of the file's own.
        Jpegmetadatenargumente a;
        a.datei = datei;
        a.iptc = iptc;
        // A null record or packet leaves its replace flag off, so a caller can hand over just one
        // of the two.
        a.iptcersetzen = iptc != nullptr;
        a.xmp = paket;
        a.xmpersetzen = paket != nullptr;
        a.modus = 0;
        a.dateityp = format;
        a.exifabgleichen = exifaktualisieren;
        return Metadateninjpegdateieinfuegen(a);
    }
    if (format == FourCC("TIFF")) return Iptcintiffeinfuegen(datei, iptc, paket, true);
    // The PNG writer gets the packet alone, so changed fields must already have been carried into
    // the XMP before this call.
    if (format == FourCC("PNGf")) return Iptcinpngeinfuegen(datei, paket);
    Iptcaddanparesource(datei, iptc, false, true, 0);
    return noErr;
}

namespace {

constexpr SInt16 kNichtbearbeitbar = 83;   // message: an entry that cannot be edited (or none)
constexpr SInt16 kMehrerefragen = 529;     // alert: several files are about to change
constexpr ResType kIptcResource = FourCC("ANPA");
constexpr ResID kIptcResourceId = 10000;

// The preferences must exist before an editor runs, as the pointer is followed without a test.
Parameterrec& EditPrefs() { return *G_origingParameterPtr; }

// The upper-cased extension of the file's real name (empty without one).
Str255 GrossEndung(const FSSpec& datei) {
    // The folder part is cut off before the dot is looked for, so a dot in a folder name does not
    // count: "/x/v1.2/README" gives an empty extension, "/x/a.cr2" gives "CR2". If no path can be
    // made, the name in the FSSpec serves instead.
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) pfad = datei.name.str();
    const std::size_t schraeg = pfad.rfind('/');
    const std::string name = schraeg == std::string::npos ? pfad : pfad.substr(schraeg + 1);
    const std::size_t punkt = name.rfind('.');
    // A name ending in a dot, such as "scan.", counts as having no extension.
    if (punkt == std::string::npos || punkt + 1 >= name.size()) return Str255();
    std::string e = name.substr(punkt + 1);
    if (e.size() > 255) return Str255();
    // toupper is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return Str255(e.c_str());
}

// Forces two preferences to 1 for the life of the guard (the 'ANPA' read of
// DNG files replaces without asking) and puts them back.
class AnpaUeberschreiben {
public:
    AnpaUeberschreiben() {
        Parameterrec& p = EditPrefs();
        ueberschreiben_ = p.Iptcresourceoverwrite;
        bestaetigen_ = p.Savealwaysconfirmoverwrite;
        p.Iptcresourceoverwrite = 1;
        p.Savealwaysconfirmoverwrite = 1;
    }
    ~AnpaUeberschreiben() {
        Parameterrec& p = EditPrefs();
        p.Iptcresourceoverwrite = ueberschreiben_;
        p.Savealwaysconfirmoverwrite = bestaetigen_;
    }
    // Not copyable, as the destructor of a second copy would write the old values back at the
    // wrong time.
    AnpaUeberschreiben(const AnpaUeberschreiben&) = delete;
    AnpaUeberschreiben& operator=(const AnpaUeberschreiben&) = delete;

private:
    SInt32 ueberschreiben_ = 0, bestaetigen_ = 0;
};

// Switches the save setting that allows resource data on (when asked) and
// back.
class ResourcenErlaubt {
public:
    // If nothing was asked for or there are no save settings, aktiv_ stays false and the
    // destructor changes nothing.
    explicit ResourcenErlaubt(bool an) {
        if (!an || !G_saveprefsptr) return;
        aktiv_ = true;
        alt_ = Speicherwort(*G_saveprefsptr, kSpResourcemodus);
        Speicherwortsetzen(*G_saveprefsptr, kSpResourcemodus, 1);
    }
    ~ResourcenErlaubt() {
        if (aktiv_ && G_saveprefsptr) Speicherwortsetzen(*G_saveprefsptr, kSpResourcemodus, alt_);
    }
    ResourcenErlaubt(const ResourcenErlaubt&) = delete;
    ResourcenErlaubt& operator=(const ResourcenErlaubt&) = delete;

private:
    bool aktiv_ = false;
    SInt32 alt_ = 0;
};

// One file being edited: what its metadata reader found.
struct Editdatei {
    FSSpec spec{};
    Handle iptc{};
    Handle paket{};
    void* xmp{};
    OSType format{};
    Str255 endung;

    Editdatei() = default;
    Editdatei(const Editdatei&) = delete;
    Editdatei& operator=(const Editdatei&) = delete;
    ~Editdatei() { Freigeben(); }
    // Runs before each new read, before stepping on and again from the destructor, so it has to
    // cope with an already emptied object. Just `paket` is cleared here; `iptc` and `xmp` must
    // come back null from the calls that dispose of them.
    void Freigeben() {
        if (iptc) Exitiptchdl(iptc);
        if (paket) DisposeHandle(paket);
        paket = nullptr;
        XMPDispose(xmp);
        format = 0;
    }
};

// Reads the file's IPTC record, XMP packet and object and format code; the
// 'ANPA' resource fills in a missing record, and for DNG files is read as
// well.
void Editlesen(const FSSpec& spec, Editdatei& d) {
    // The several-files editor uses one Editdatei for all its files, so the previous file's
    // handles are released before the reader fills the members again.
    d.Freigeben();
    d.spec = spec;
    d.endung = GrossEndung(spec);
    Handle kommentar = nullptr;
    ReadFileMetadata(spec, d.iptc, d.paket, d.xmp, kommentar, d.format);
    // The editors have no use for the file comment, but the reader hands over a handle that must
    // be disposed of here.
    if (kommentar) DisposeHandle(kommentar);
    if (!d.iptc) {
        Anparesourceauswerten(spec, d.iptc, 4, Str255(spec.name));
    } else if (d.endung == Str255("DNG")) {
        AnpaUeberschreiben erzwungen;
        Anparesourceauswerten(spec, d.iptc, 4, Str255(spec.name));
    }
}

// Whether the file's resource fork holds 'ANPA' 10000.
bool HatIptcResource(const FSSpec& spec) {
    // Opening a resource file changes the current one for the whole program, so the previous file
    // is noted and made current again at the end.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
    bool hat = false;
    if (ref != kResFileNotOpened) {
        // Get1Resource looks in the current file alone, so an 'ANPA' resource of another open file
        // cannot be mistaken for this one's.
        UseResFile(ref);
        if (Handle h = Get1Resource(kIptcResource, kIptcResourceId)) {
            hat = true;
            ReleaseResource(h);
        }
        CloseResFile(ref);
    }
    UseResFile(vorher);
    return hat;
}

void Melden(OSErr status, const FSSpec& spec) {
    // Success stays silent, and an error is shown without being passed on, so the calling step
    // continues with its remaining writes.
    if (status != noErr) Systemalrtausfuehren(status, Str255(spec.name), 0);
}

// The two differ mainly in the resource fork: `browser` writes the 'ANPA' resource through
// Iptcaddanparesource, while `einzeln` deletes it from JPEG and TIFF files and writes it for the
// other kinds.
enum class Variante { browser, einzeln };

// The write step of the editors for one file with the edited record.
// `nurpflicht`: stepping without a change, where the resource fork and the
// rewrite of raw, JPEG and TIFF files are left out.
void Schreibschritt(Editdatei& d, Handle r, Variante variante, bool nurpflicht) {
    const Parameterrec& p = EditPrefs();
    const bool jpegodertiff = d.format == FourCC("JPEG") || d.format == FourCC("TIFF");
    // 1. The resource fork.
    if (variante == Variante::browser) {
        if (!nurpflicht) {
            // The setting is forced on just for a file that already has the resource; for others
            // the user's own choice stands. The guard has to live until the write below is done.
            ResourcenErlaubt erlaubt(HatIptcResource(d.spec));
            Iptcaddanparesource(d.spec, r, !jpegodertiff, true, 0);
        }
    } else if (jpegodertiff) {
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum ref = FSpOpenResFile(&d.spec, fsRdWrPerm);
        if (ref != kResFileNotOpened) {
            UseResFile(ref);
            if (Handle h = Get1Resource(kIptcResource, kIptcResourceId)) {
                // RemoveResource takes the resource out of the map and leaves the handle to the
                // caller, so it is disposed of second. Closing the file then writes the changed
                // map.
                RemoveResource(h);
                DisposeHandle(h);
            }
            CloseResFile(ref);
        }
        UseResFile(vorher);
    } else {
        ResourcenErlaubt erlaubt(true);
        Iptcaddanparesource(d.spec, r, false, true, 0);
    }
    // 2. An XMP object for files without one.
    if (!d.xmp && r && p.Saveaddiptc != 0) d.xmp = XMPInitEmpty();
    // Has to run before the write in each branch, because the writers take d.paket. Without an XMP
    // object the packet goes out just as it was read.
    auto nachxmp = [&](const char* name) {
        if (d.xmp) IPTCToXMP(d.xmp, r, d.paket, Str255(name), 0, 0, 0);
    };
    // 3. By kind.
    if (Extensionindicatesseparatexmpfile(d.endung)) {
        if (nurpflicht) return;
        nachxmp("RAW");
        const OSErr status = Iptcmetadatenaktualisieren(d.spec, d.format, d.endung, r, d.paket, false, false);
        if (variante == Variante::browser) Melden(status, d.spec);
        // A NEF file can carry the data twice, in the sidecar and in the file itself. This second
        // write is tried even when the sidecar failed.
        if (d.endung == Str255("NEF") && p.Iptcaddtonef != 0) Melden(Iptcintiffeinfuegen(d.spec, r, d.paket, true), d.spec);
    } else if (d.format == FourCC("JPEG")) {
        if (nurpflicht) return;
        nachxmp("JPEG");
        // The file's own EXIF description, artist and copyright follow the
        // record's filled fields; an empty field leaves them as they are.
        Jpegmetadatenargumente a;
        a.datei = d.spec;
        a.iptc = r;
        a.iptcersetzen = r != nullptr;
        a.xmp = d.paket;
        a.xmpersetzen = d.paket != nullptr;
        a.dateityp = d.format;
        a.exifabgleichen = true;
        OSErr status = Metadateninjpegdateieinfuegen(a);
        Melden(status, d.spec);
        // Removal waits for a successful write, so a failed one does not cost the file its old
        // blocks too. As the new packet is already in the file by then, removing XMP applies to it
        // as well.
        if (status == noErr && (p.Iptcremovexmp != 0 || p.Iptcremoveexif != 0)) {
            Jpegmetadatenwahl wahl;
            wahl.xmp = p.Iptcremovexmp != 0;
            wahl.exif = p.Iptcremoveexif != 0;
            Melden(Metadatenausjpegdateientfernen(d.spec, d.spec, wahl), d.spec);
        }
        Iptcaddanpaifeixisting(d.spec, r);
    } else if (d.format == FourCC("TIFF")) {
        if (nurpflicht) return;
        nachxmp("TIFF");
        Melden(Iptcintiffeinfuegen(d.spec, r, d.paket, true), d.spec);
        Iptcaddanpaifeixisting(d.spec, r);
    } else if (d.format == FourCC("PNGf")) {
        // There is no early return for `nurpflicht` here: a PNG file is written even when the user
        // just steps past it.
        nachxmp("PNG");
        Melden(Iptcinpngeinfuegen(d.spec, d.paket), d.spec);
        Iptcaddanpaifeixisting(d.spec, r);
    } else {
        // The guards of the first step have ended, so this write runs under the user's own
        // resource setting. It is also reached when stepping without a change.
        Iptcaddanparesource(d.spec, r, false, true, 0);
    }
}

// The marks sit in the preferences and outlive the dialog; left alone, those of the last file
// would show up in the next one.
void Markierungenloeschen() {
    for (SInt32& f : EditPrefs().Ipctarray) f = 0;
}

// False also for a file that no longer exists, since FSMakeFSSpec then returns fnfErr.
bool Spec(const Browserdateirec* e, FSSpec& spec) {
    spec = FSSpec{};
    return e && FSMakeFSSpec(e->Volumenummer, e->Elternordnerid, e->Dateiname, &spec) == noErr;
}

// The nearest plain file before (-1) or after (+1) entry `index`; -1 none.
SInt32 Nachbardatei(Browserrec* b, SInt32 index, SInt32 richtung) {
    // Backwards the loop ends below index 0, forwards at the first index without an entry. With
    // file, folder, file at 0, 1, 2, the neighbour before 2 is 0, and before 0 there is none (-1).
    for (SInt32 i = index + richtung; i >= 0; i += richtung) {
        const Browserdateirec* e = Browserdateiptrmitindexholen(b, i);
        if (!e) return -1;
        if (e->Eintragsart == 0) return i;
    }
    return -1;
}

// The separate preview window out of the way while the dialog is open.
class PreviewBeiseite {
public:
    explicit PreviewBeiseite(Browserrec* b) {
        if (!b || !b->Previewfenster || !IsValidWindowPtr(b->Previewfenster)) return;
        fenster_ = b->Previewfenster;
        Rect r{};
        GetWindowBounds(fenster_, kWindowContentRgn, &r);
        ort_ = Point{r.top, r.left};
        // Moved far off the screens instead of being hidden; the destructor brings it back to the
        // noted top left corner.
        MoveWindow(fenster_, 10000, 10000, false);
    }
    ~PreviewBeiseite() {
        // Checked again because the window may have been closed while the dialog was open.
        if (fenster_ && IsValidWindowPtr(fenster_)) MoveWindow(fenster_, ort_.h, ort_.v, false);
    }
    PreviewBeiseite(const PreviewBeiseite&) = delete;
    PreviewBeiseite& operator=(const PreviewBeiseite&) = delete;

private:
    WindowRef fenster_ = nullptr;
    Point ort_{};
};

// Handles one file and calls itself for the neighbour chosen in the dialog. Just the first call
// can have `aeusserster` set, so the preview window moves away once and returns when the whole
// chain has ended.
void Browseriptcaendernschritt(Browserrec* b, bool aeusserster) {
    SInt32 anzahl = 0, erster = -1, i = 0;
    const Browserdateirec* gewaehlt = nullptr;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++i)
        if (e->Markiert) {
            if (++anzahl == 1) {
                erster = i;
                gewaehlt = e;
            }
        }
    if (anzahl == 0) return;
    // One selected folder is treated like several files, as its contents are edited together.
    // Kinds other than 0 (file) and 1 (folder) are refused below.
    if (anzahl >= 2 || gewaehlt->Eintragsart == 1) return Iptcaendernmehrere(b);
    if (gewaehlt->Eintragsart != 0) {
        ALRTOK(kNichtbearbeitbar, Str255(gewaehlt->Dateiname), Str255(), 0);
        return;
    }
    FSSpec spec{};
    if (!Spec(gewaehlt, spec)) {
        Systemalrtausfuehren(fnfErr, Str255(gewaehlt->Dateiname), 0);
        return;
    }
    Editdatei d;
    Editlesen(spec, d);
    // The dialog edits the record in place, so a file without one starts with an empty record.
    if (!d.iptc) Initiptchdl(d.iptc);
    Markierungenloeschen();
    const SInt32 vor = Nachbardatei(b, erster, -1), nach = Nachbardatei(b, erster, +1);
    std::unique_ptr<PreviewBeiseite> beiseite;
    if (aeusserster) beiseite = std::make_unique<PreviewBeiseite>(b);
    SInt32 schritt = 0;
    bool geaendert = false;
    const bool ok = Iptcfileinfo(d.iptc, false, vor >= 0, nach >= 0, schritt, geaendert, true);
    // With a neighbour on either side, an unchanged record gets the reduced write. A file without
    // neighbours is written in full even if nothing was changed.
    if (ok) Schreibschritt(d, d.iptc, Variante::browser, (vor >= 0 || nach >= 0) && !geaendert);
    // Released before the recursion, so a long series of steps does not pile up the records of all
    // files visited.
    d.Freigeben();
    // Forgetting the name makes the IPTC panel read the file again the next time the mouse is over
    // it.
    b->Iptcdateiname = Str255();
    if (ok && schritt != 0) {
        const SInt32 ziel = schritt > 0 ? nach : vor;
        if (ziel >= 0) {
            Browsermarkierenundanspringen(b, ziel, true, true);
            Browseriptcaendernschritt(b, false);
        }
    }
    // Comes after the recursion because `ziel` is an index into the entries as they were before
    // the refresh.
    if (!PrvVolumeSupportsExchange(b->Ordnervol)) Refreshbrowser(b, 1, 0);
    if (ok && schritt == 0 && geaendert) {
        SInt32 index = 0;
        // The refresh may have changed the order, so the entry is found again by volume, folder
        // and name instead of by its old index.
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index)
            if (e->Volumenummer == spec.vRefNum && e->Elternordnerid == spec.parID && e->Dateiname == spec.name) {
                Browsermarkierenundanspringen(b, index, true, true);
                break;
            }
    }
}

}  // namespace

void Browseriptcaendern(Browserrec* browser, SInt16 art) {
    if (!browser) return;
    Browseriptcaendernschritt(browser, art != 0);
}

void Iptcaendernmehrere(Browserrec* browser) {
    if (!browser) return;
    Simplelisteintrag* liste = nullptr;
    SInt32 anzahl = 0;
    Simplelisterzeugen(browser, liste, anzahl);
    // The list holds the files newest first: in browser order again.
    std::vector<FSSpec> dateien;
    for (Simplelisteintrag* k = liste; k; k = k->Naechsterknoten) dateien.push_back(k->Dateispec);
    Simplelistfreigeben(liste);
    std::reverse(dateien.begin(), dateien.end());
    if (dateien.empty()) {
        ALRTOK(kNichtbearbeitbar, Str255(), Str255(), 0);
        return;
    }
    Parameterrec& p = EditPrefs();
    // Button 2 gives up, button 3 goes on and sets the preference so that the question is not
    // asked again, and the others go on just this once.
    if (dateien.size() > 1 && p.Browseriptcmoveup == 0) {
        const SInt16 knopf = Alrtausfuehrenmitrueckgabe(kMehrerefragen, 0, Str255(), Str255());
        if (knopf == 2) return;
        if (knopf == 3) p.Browseriptcmoveup = 1;
    }
    Editdatei d;
    // The first file's record fills the dialog; the files after it are read during writing.
    Editlesen(dateien[0], d);
    Markierungenloeschen();
    SInt32 schritt = 0;
    bool geaendert = false;
    if (Iptcfileinfo(d.iptc, true, false, false, schritt, geaendert, true)) {
        pv::iptcedit::Mehrereschreiben(dateien, d.iptc);
    }
    browser->Iptcdateiname = Str255();
    if (!PrvVolumeSupportsExchange(browser->Ordnervol)) Refreshbrowser(browser, 1, 0);
}

void Iptcaendernone(const FSSpec& datei) {
    Editdatei d;
    Editlesen(datei, d);
    Markierungenloeschen();
    if (!d.iptc) Initiptchdl(d.iptc);
    SInt32 schritt = 0;
    bool geaendert = false;
    // No neighbours are offered, so there is no step to follow. Confirming always writes in full,
    // with or without a change.
    if (Iptcfileinfo(d.iptc, false, false, false, schritt, geaendert, true))
        Schreibschritt(d, d.iptc, Variante::einzeln, false);
}

namespace pv::iptcedit {

void Mehrereschreiben(const std::vector<FSSpec>& dateien, Handle bestaetigt) {
    if (dateien.empty()) return;
    // Ten files are written without a progress window, eleven get one.
    Prozentdialogrec* fortschritt =
        dateien.size() > 10 ? Infodialogzeichnen(0, Str255(), Str255(), 0) : nullptr;
    // Works on a copy, since merging changes the record from file to file while `bestaetigt` stays
    // the caller's.
    Handle r = Iptckopieren(bestaetigt);
    Editdatei d;
    Editlesen(dateien[0], d);
    // Each round writes file i and then prepares the record for file i + 1. With files A, B and C,
    // C's unmarked fields come from C, not from B, because each merge replaces them. The marks set
    // in the dialog must therefore stay in the preferences until the loop ends.
    for (std::size_t i = 0; i < dateien.size(); ++i) {
        Schreibschritt(d, r, Variante::browser, false);
        bool abgebrochen = false;
        // Counts finished files: after the third of 12 this gives 100 * 3 / 12 = 25, after the
        // last 100.
        if (fortschritt)
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(100 * (i + 1) / dateien.size()), false, abgebrochen);
        if (i + 1 < dateien.size()) {
            Editlesen(dateien[i + 1], d);
            // Unmarked fields come from the next file's own record.
            Mergeiptc(d.iptc, r);
        }
    }
    if (r) Exitiptchdl(r);
    if (fortschritt) Infodialogloeschen(fortschritt);
}

// The record stays the caller's: `d` releases just what it read from the file itself.
void Einzelnschreiben(const FSSpec& datei, Handle iptc) {
    Editdatei d;
    Editlesen(datei, d);
    Schreibschritt(d, iptc, Variante::browser, false);
}

}  // namespace pv::iptcedit
