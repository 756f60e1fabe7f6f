/*
 * Converts a storyboard's grid to and from its file form, and passes the files in its first column
 * to the slide show or to batch copying and converting. Storyboardbytes and Storyboardlesen handle
 * only bytes in memory; Storyboardspeichern and Storyboardladen add file access, alerts and the
 * window. The data fork holds the grid, and the resource fork holds an alias for used cells under
 * the number from Aliasid, so saving and loading must agree on that numbering. Numbers are written
 * in the machine's own byte order, and the reader finds out from the row count and the file length
 * whether to swap them.
 */
#include "slideshow/StoryboardFiles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchRun.h"
#include "batch/FileCopy.h"
#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/Utilities.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "fileio/Save.h"
#include "fileio/SaveDialog.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/StoryboardWindow.h"
#include "windows/WindowTitles.h"

namespace sbdatei {

constexpr char kKopf[] = "PV#Storyboard";
// The characters of the mark without its terminating zero, which is not written; the row count
// follows directly at offset 13.
constexpr size_t kKopfzeichen = 13;
constexpr OSType kAlis = FourCC("alis");
constexpr OSType kLeer = FourCC("    ");
constexpr OSType kCreator = FourCC("PXVN");
constexpr SInt16 kStoryboardfremd = 81;        // list 400: storyboards open only in their own window
constexpr SInt16 kStoryboardbeschaedigt = 31620;  // list 400: the rows do not match the length
constexpr SInt16 kStoryboardzugross = 31621;      // list 400: cells beyond the last row that can be kept
// Rows a file may claim at all (the largest grid any version made).
constexpr SInt64 kHoechstedateizeilen = 16000;

UInt16 Tausch16(UInt16 v) { return UInt16((v >> 8) | (v << 8)); }
UInt32 Tausch32(UInt32 v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Copies the bytes instead of casting the pointer, because fields lie at odd offsets such as 13.
// Only types of two or four bytes fit: whatever is not two bytes long is swapped as four.
template <typename T>
T Lesen(const UInt8* p, bool tauschen) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if (!tauschen) return v;
    if constexpr (sizeof(T) == 2) return T(Tausch16(UInt16(v)));
    else return T(Tausch32(UInt32(v)));
}

bool Benutzt(const Storyboardzellerec& z) { return z.Spec.name.data[0] != 0; }

// Brings a cell into one fixed form before writing and after reading. The name length is limited
// to 63 and the bytes behind the name are zeroed, so equal cells give equal bytes. A cell without
// a name also loses its volume, folder, type and creator; Wert and the selected flag stay.
void Aufraeumen(Storyboardzellerec& z) {
    const UInt8 n = std::min<UInt8>(z.Spec.name.data[0], 63);
    z.Spec.name.data[0] = n;
    std::memset(z.Spec.name.data + 1 + n, 0, sizeof z.Spec.name.data - 1 - n);
    if (n == 0) {
        z.Spec.vRefNum = 0;
        z.Spec.parID = 0;
        z.Typ = kLeer;
        z.Creator = kLeer;
    }
}

// The row count the data's length confirms: the written count in this
// machine's order or the other; otherwise -1.
SInt64 Zeilenzahl(SInt32 geschrieben, size_t laenge, bool& vertauscht) {
    vertauscht = false;
    // The length must be at least that of the header, or this unsigned subtraction would wrap;
    // Storyboardlesen checks it first.
    const size_t nutz = laenge - kStoryboardkopflaenge;
    const SInt64 roh = geschrieben;
    // A count of 3 written in the other order reads as 0x03000000, which is 50331648; swapped back
    // it is 3.
    const SInt64 getauscht = SInt32(Tausch32(UInt32(geschrieben)));
    auto passt = [&](SInt64 n, bool genau) {
        // The limit also settles the byte order. A count from 1 to 16000 uses only the two low
        // bytes, so its swapped form is negative or at least 65536 and never passes. Only zero
        // fits both ways, and it needs no swapping.
        if (n < 0 || n > kHoechstedateizeilen) return false;
        const size_t bytes = size_t(n) * size_t(kStoryboardzeilengroesse);
        return genau ? bytes == nutz : bytes <= nutz;
    };
    // The exact length decides; a file with bytes after its rows still
    // loads when only one order fits.
    for (bool genau : {true, false}) {
        if (passt(roh, genau)) return roh;
        if (passt(getauscht, genau)) {
            vertauscht = true;
            return getauscht;
        }
    }
    return -1;
}

Str255 Name(const FSSpec& spec) { return Str255(ConstStringPtr(spec.name)); }

}  // namespace sbdatei

using namespace sbdatei;

namespace pv::storyboard {

// Numbers cells row by row from the base: with ten columns, column 3 of row 2 gets the base plus
// 23. The result 0 means that the cell has no alias. Resource ids are signed 16-bit numbers, so
// the sum is formed in 64 bits and compared with 32767 before narrowing.
SInt16 Aliasid(SInt32 spalte, SInt32 zeile) {
    const SInt64 id = kStoryboardaliasbasis + SInt64(zeile) * kStoryboardspalten + spalte;
    return spalte >= 0 && spalte < kStoryboardspalten && zeile >= 0 && id <= 32767 ? SInt16(id) : 0;
}

std::vector<UInt8> Storyboardbytes(std::vector<Storyboardzellerec>& zellen) {
    // Only whole rows are written; cells beyond the last full row would be dropped.
    const SInt32 zeilen = SInt32(zellen.size() / kStoryboardspalten);
    std::vector<UInt8> b(kStoryboardkopflaenge + size_t(zeilen) * kStoryboardzeilengroesse, 0);
    std::memcpy(b.data(), kKopf, kKopfzeichen);
    std::memcpy(b.data() + kKopfzeichen, &zeilen, 4);
    UInt8* p = b.data() + kStoryboardkopflaenge;
    for (size_t i = 0; i < size_t(zeilen) * kStoryboardspalten; ++i, p += kStoryboardzellgroesse) {
        Storyboardzellerec& z = zellen[i];
        Aufraeumen(z);
        // The fields are copied one by one to fixed offsets, so padding in the record never
        // reaches the file. The sizes 2, 4, 64, 4, 4, 4 and 4 add up to the 86 bytes of a cell.
        std::memcpy(p, &z.Spec.vRefNum, 2);
        std::memcpy(p + 2, &z.Spec.parID, 4);
        std::memcpy(p + 6, z.Spec.name.data, 64);
        std::memcpy(p + 70, &z.Typ, 4);
        std::memcpy(p + 74, &z.Creator, 4);
        std::memcpy(p + 78, &z.Wert, 4);
        const SInt32 sel = z.Ausgewaehlt ? 1 : 0;
        std::memcpy(p + 82, &sel, 4);
    }
    return b;
}

Leseergebnis Storyboardlesen(std::span<const UInt8> daten, std::vector<Storyboardzellerec>& zellen,
                             bool& vertauscht) {
    zellen.clear();
    vertauscht = false;
    // Without the mark the data is some other kind of file; with the mark but unusable content it
    // counts as damaged. Storyboardladen stays silent in the first case and shows an alert in the
    // second.
    if (daten.size() < kKopfzeichen || std::memcmp(daten.data(), kKopf, kKopfzeichen) != 0)
        return Leseergebnis::keinstoryboard;
    if (daten.size() < size_t(kStoryboardkopflaenge)) return Leseergebnis::beschaedigt;
    // The count is read unswapped, because Zeilenzahl tries both orders itself and reports which
    // one fits.
    const SInt64 n = Zeilenzahl(Lesen<SInt32>(daten.data() + kKopfzeichen, false), daten.size(), vertauscht);
    if (n < 0) return Leseergebnis::beschaedigt;
    // Rows beyond those alias ids can name are kept only while empty.
    SInt64 behalten = n;
    const UInt8* p = daten.data() + kStoryboardkopflaenge;
    // Offset 6 is the name's length byte, so one used cell out here refuses the whole file instead
    // of losing that cell. The index stays inside the data, as Zeilenzahl returns only counts
    // whose rows fit behind the header.
    for (SInt64 r = kStoryboardzeilen; r < n; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c)
            if (p[(size_t(r) * kStoryboardspalten + size_t(c)) * kStoryboardzellgroesse + 6] != 0)
                return Leseergebnis::zugross;
    behalten = std::min<SInt64>(n, kStoryboardzeilen);
    zellen.resize(size_t(behalten) * kStoryboardspalten);
    for (size_t i = 0; i < zellen.size(); ++i, p += kStoryboardzellgroesse) {
        Storyboardzellerec& z = zellen[i];
        z.Spec.vRefNum = Lesen<SInt16>(p, vertauscht);
        z.Spec.parID = Lesen<SInt32>(p + 2, vertauscht);
        // The name is a run of single bytes and is the same in both byte orders.
        std::memcpy(z.Spec.name.data, p + 6, 64);
        z.Typ = Lesen<OSType>(p + 70, vertauscht);
        z.Creator = Lesen<OSType>(p + 74, vertauscht);
        z.Wert = Lesen<SInt32>(p + 78, vertauscht);
        z.Ausgewaehlt = Lesen<SInt32>(p + 82, vertauscht) != 0 ? 1 : 0;
        // A length byte from the file can claim more than 63 characters; it is cut back here
        // before other code uses the name.
        Aufraeumen(z);
    }
    return Leseergebnis::ok;
}

}  // namespace pv::storyboard

// Works in a fixed order: data fork, long name, aliases, and only then the storyboard's own state.
// Each early return therefore leaves Storyboardspec and Geaendert as they were.
void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName) {
    if (!storyboard) return;
    FSSpec ziel = file;
    HFSUniStr255 unicodename{};
    SInt32 unicodeflag = 0;
    if (askName) {
        bool nurauswahl = false;
        if (!Dateinameeingeben(nullptr, ziel, unicodename, unicodeflag, 3, nurauswahl, nullptr, false)) return;
        // A short form that another file has already is not written over.
        Langennamenutzen(ziel, unicodename, unicodeflag);
    }
    // The grid is tidied in memory as it is written.
    const std::vector<UInt8> bytes = pv::storyboard::Storyboardbytes(storyboard->Zellen);
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(ziel, kCreator, kStoryboardtyp, ref, false, 0)) return;
    const bool geschrieben = Blockschreiben(ref, SInt32(bytes.size()), bytes.data(), 0);
    // After a failed write the file is abandoned rather than closed normally, and nothing further
    // is done.
    if (!geschrieben) pv::io::AbandonFile(ref);
    else if (Dateischliessen(ref) != noErr) return;
    if (!geschrieben) return;
    // The file is written under the short name and gets its long one afterwards. If renaming
    // fails, the rest goes on with the short name.
    if (askName && unicodeflag != 0) {
        FSSpec umbenannt = ziel;
        if (PrvRenameUnicode(umbenannt, unicodename, 1) == noErr) ziel = umbenannt;
    }

    // The aliases. The grid is on disk already; when its aliases cannot be
    // written the storyboard is reported and stays changed.
    FInfo info{};
    FSpGetFInfo(&ziel, &info);
    // The current resource file is shared by the whole program, so it is noted here and set again
    // on both ways out below.
    const ResFileRefNum vorher = CurResFile();
    FSpCreateResFile(&ziel, info.fdCreator, info.fdType, 0);
    const ResFileRefNum rf = FSpOpenResFile(&ziel, fsRdWrPerm);
    if (rf == kResFileNotOpened) {
        const OSErr e = ResError() != noErr ? ResError() : OSErr(ioErr);
        UseResFile(vorher);
        Systemalrtausfuehren(e, Name(ziel), 0);
        return;
    }
    // AddResource adds to the current resource file, so the new one has to be made current first.
    UseResFile(rf);
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 r = 0; r < zeilen; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            const Storyboardzellerec* z = Storyboardzelle(storyboard, c, r);
            const SInt16 id = pv::storyboard::Aliasid(c, r);
            if (!z || !Benutzt(*z) || id == 0) continue;
            AliasHandle alias = nullptr;
            // A cell whose alias cannot be made is still saved, as its file specification is
            // already in the data fork.
            if (Newaliasfuerfile(z->Spec, alias) != noErr || !alias) continue;
            AddResource(alias, kAlis, id, Str255());
            // Once added, the handle belongs to the resource file and is released when that
            // closes. Only a handle that could not be added must be disposed of here.
            if (ResError() != noErr) DisposeHandle(alias);
        }
    CloseResFile(rf);
    // Closing is what writes the added resources to disk, so the error is asked for only
    // afterwards, and before UseResFile can replace it.
    const OSErr e = ResError();
    UseResFile(vorher);
    if (e != noErr) {
        Systemalrtausfuehren(e, Name(ziel), 0);
        return;
    }
    storyboard->Storyboardspec = ziel;
    storyboard->Dateivorhanden = true;
    Fensternamesetzen(ziel, true, false, storyboard->Storyboardfenster, nullptr);
    storyboard->Geaendert = false;
}

// Builds the complete grid in memory before a window is made, so an unreadable or damaged file
// opens none. abgebrochen is set only when a real storyboard is met with a modus other than 0.
Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen) {
    SInt16 ref = 0;
    if (!Dateioeffnen(datei, ref, modus)) return false;
    UInt8 kopf[kKopfzeichen];
    // Only the mark is read at first, so files of other kinds are turned away without an alert
    // before the rest is loaded.
    if (!Blocklesen(ref, SInt32(kKopfzeichen), kopf, modus) || std::memcmp(kopf, kKopf, kKopfzeichen) != 0) {
        FSClose(ref);
        return false;
    }
    if (modus != 0) {
        ALRTOK(kStoryboardfremd, Name(datei), Str255(), modus);
        abgebrochen = true;
        FSClose(ref);
        return false;
    }
    SInt32 laenge = 0;
    GetEOF(ref, &laenge);
    const SInt64 hoechstens = kStoryboardkopflaenge + kHoechstedateizeilen * kStoryboardzeilengroesse;
    std::vector<UInt8> daten;
    bool gelesen = laenge >= SInt32(kKopfzeichen);
    if (gelesen) {
        // Bytes past the largest grid are never looked at.
        daten.resize(size_t(std::min<SInt64>(laenge, hoechstens + 1)));
        // The mark has been read already and the file position stands behind it, so it is copied
        // in and only the remainder is read.
        std::memcpy(daten.data(), kopf, kKopfzeichen);
        const SInt32 rest = SInt32(daten.size() - kKopfzeichen);
        gelesen = rest == 0 || Blocklesen(ref, rest, daten.data() + kKopfzeichen, modus);
    }
    FSClose(ref);
    if (!gelesen) return false;
    if (laenge > hoechstens) daten.resize(size_t(laenge));  // too long for any order: damaged

    std::vector<Storyboardzellerec> zellen;
    bool vertauscht = false;
    switch (pv::storyboard::Storyboardlesen(daten, zellen, vertauscht)) {
        case pv::storyboard::Leseergebnis::ok: break;
        case pv::storyboard::Leseergebnis::keinstoryboard: return false;
        case pv::storyboard::Leseergebnis::beschaedigt:
            ALRTOK(kStoryboardbeschaedigt, Name(datei), Str255(), modus);
            return false;
        case pv::storyboard::Leseergebnis::zugross:
            ALRTOK(kStoryboardzugross, Name(datei), Str255(std::to_string(kStoryboardzeilen)), modus);
            return false;
    }
    // A file with zero rows gives a grid with one empty row.
    if (zellen.empty()) zellen.resize(kStoryboardspalten);

    Storyboardrec* s = nullptr;
    if (!Neuesstoryboard(s, datei, true) || !s) return false;
    s->Zellen = std::move(zellen);
    Fensternamesetzen(datei, true, false, s->Storyboardfenster, nullptr);
    s->Geaendert = false;

    // Files moved since the save are found through the aliases.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum rf = FSpOpenResFile(&datei, fsRdPerm);
    // A file whose resource fork cannot be opened still loads; its cells then keep the
    // specifications from the data fork.
    if (rf != kResFileNotOpened) {
        UseResFile(rf);
        const SInt32 zeilen = Storyboardzeilenanzahl(s);
        for (SInt32 r = 0; r < zeilen; ++r)
            for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
                Storyboardzellerec* z = Storyboardzelle(s, c, r);
                const SInt16 id = pv::storyboard::Aliasid(c, r);
                if (!z || !Benutzt(*z) || id == 0) continue;
                // Get1Resource searches only the current resource file, so an alias with the same
                // id in another open file is not picked up.
                Handle alias = Get1Resource(kAlis, id);
                if (!alias) continue;
                FSSpec gefunden;
                // Only the specification is replaced, and only when the alias resolves; type and
                // creator stay as saved.
                if (Getaliasspecrec(alias, gefunden) == noErr) z->Spec = gefunden;
                ReleaseResource(alias);
            }
        CloseResFile(rf);
    }
    UseResFile(vorher);
    // The window was made before the grid was moved in and the aliases were followed, so its
    // content has to be drawn again.
    Invalfenster(s->Storyboardfenster);
    return true;
}

void Storyboardslideshow(Storyboardrec* storyboard) {
    if (!storyboard) return;
    SInt32 aktuell = G_aktdatei;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    G_aktdatei = aktuell;
    // G_dateianz holds the index of the last entry, not the number of entries: -1 for an empty
    // list, 2 after three files.
    G_dateianz = -1;
    Dateinamenrec* letzter = nullptr;
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 r = 0; r < zeilen; ++r) {
        // Only column 0 feeds the slide show, from top to bottom; empty cells are passed over.
        const Storyboardzellerec* z = Storyboardzelle(storyboard, 0, r);
        if (!z || !Benutzt(*z)) continue;
        // Entries are blocks of the Memory Manager, as the list frees them.
        Ptr block = NewPtrClear(sizeof(Dateinamenrec));
        if (!block) continue;
        auto* e = new (block) Dateinamenrec{};
        e->Datei = z->Spec;
        e->Anzeigename = Str255(ConstStringPtr(z->Spec.name));
        // Appending at the tail keeps the list in row order; the first entry becomes the head.
        if (letzter) letzter->Naechster = e;
        else G_anfdateiptr = e;
        letzter = e;
        ++G_dateianz;
    }
    Slideshowstarten(false, 1, false, true);
}

void Storyboardsave(Storyboardrec* storyboard, SInt16 art) {
    if (!storyboard || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 film = p.Savemoviekind, pics = p.Savepicscreateonefromall, gif = p.Savegifcreateanimation;
    // These three settings are zero while the cells are written, since the parameter record is
    // shared with the rest of the program and is read during saving.
    p.Savemoviekind = 0;
    p.Savepicscreateonefromall = 0;
    p.Savegifcreateanimation = 0;
    // The destructor puts the settings back however the function is left, including when the
    // dialog below is cancelled.
    struct Zurueck {
        Parameterrec& p;
        SInt32 film, pics, gif;
        ~Zurueck() {
            p.Savemoviekind = film;
            p.Savepicscreateonefromall = pics;
            p.Savegifcreateanimation = gif;
        }
    } zurueck{p, film, pics, gif};

    FSSpec ziel;
    HFSUniStr255 unicodename{};
    SInt32 unicodeflag = 0;
    bool nurauswahl = false;
    if (!Dateinameeingeben(nullptr, ziel, unicodename, unicodeflag, 4, nurauswahl, nullptr, false)) return;
    const bool nurkopieren = art == 1;
    const SInt16 position = Speicherindexsortiertermitteln(p.Saveformatselection);
    // Counts the used cells for the target names. If rows 0 and 2 are used and row 1 is empty,
    // they get the numbers 1 and 2.
    SInt16 nummer = 1;
    bool weiter = true;
    Boolean abbrechen = false;
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 r = 0; r < zeilen && weiter && !abbrechen; ++r) {
        const Storyboardzellerec* z = Storyboardzelle(storyboard, 0, r);
        if (!z || !Benutzt(*z)) continue;
        auto* eintrag = new (std::nothrow) Mfdateirec{};
        if (!eintrag) break;
        eintrag->Name = Str255(ConstStringPtr(z->Spec.name));
        eintrag->Anzeigename = eintrag->Name;
        Zielnamebestimmen(eintrag->Anzeigename, nummer);
        eintrag->Vrefnum = z->Spec.vRefNum;
        eintrag->Parid = z->Spec.parID;
        eintrag->Dateityp = z->Typ;
        eintrag->Creator = z->Creator;
        if (nurkopieren) {
            // The zeroed block leaves ioFDirIndex at 0, so the catalog is asked for the file by
            // name and folder rather than by position.
            CInfoPBRec pb{};
            Str63 name(z->Spec.name);
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = z->Spec.vRefNum;
            pb.hFileInfo.ioDirID = z->Spec.parID;
            const OSErr e = PBGetCatInfoSync(&pb);
            if (e != noErr) {
                // A file that cannot be found is reported and the loop goes on with the next cell;
                // its number is used up all the same.
                Systemalrtausfuehren(e, eintrag->Name, 0);
            } else {
                eintrag->Datengroesse = pb.hFileInfo.ioFlLgLen;
                eintrag->Resourcegroesse = pb.hFileInfo.ioFlRLgLen;
                // Each cell gets its own copy of the target, so a change made to it while copying
                // does not carry over to the next cell.
                FSSpec kopieziel = ziel;
                weiter = Bildkopieren(eintrag, kopieziel, true, false);
            }
        } else {
            UInt8 begonnen = 0;
            FSSpec sammeldatei;
            SInt32 breite = 0, hoehe = 0;
            weiter = Bildkonvertieren(nullptr, eintrag, ziel, 0, position, begonnen, sammeldatei, breite, hoehe, 0);
        }
        // This can set abbrechen; the loop head looks at it only after the entry has been freed
        // below.
        Schleifchenpunkt(abbrechen);
        delete eintrag;
        ++nummer;
    }
}
