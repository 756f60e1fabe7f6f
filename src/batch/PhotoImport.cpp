// The photo import utility: site photographs copied from a source folder
// into a new folder named after three words, numbered, each with a reduced
// copy in "compressed", a PDF contact sheet of the new folder, and a report
// of chosen photos in "Report images" with a contact sheet of its own.
#include "batch/PhotoImport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "bridges/PrvPDF.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "fileio/Save.h"
#include "foundation/FileHelpers.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pv::batch {
namespace {

// Item numbers within dialogs 4058 and 4059; they must match those dialogs' items. In both, item 1
// confirms and item 2 ends the dialog, and the loops below test for these numbers directly.
constexpr SInt16 kErsterdialog = 4058, kBerichtdialog = 4059;
constexpr SInt16 kQuellpfad = 4, kQuellwahl = 5, kZielpfad = 7, kZielwahl = 8, kWort1 = 10, kWort2 = 12, kWort3 = 14;
constexpr SInt16 kBerichtoeffnen = 4, kRaster = 3, kLeiste = 5;
constexpr SInt16 kQuellprompt = 1472, kZielprompt = 1473, kImportieren = 1474, kKatalog = 1475;
constexpr SInt32 kMeldung = 0;
constexpr double kVerkleinerung = 0.35;
// The largest side of a picture in the report dialog and the steps from cell to cell. 402 leaves
// one pixel on either side of a 400 pixel picture for the frame, and 430 leaves room under it for
// the name, whose baseline lies 419 pixels below the cell's top.
constexpr short kZelle = 400, kSchrittx = 402, kSchritty = 430;

// One source photo on its way through the import. langname is a counted reference that the struct
// does not release itself: copies of an entry share it, and Listefreigeben gives it back.
// neuername stays empty until the photo is copied, and verkleinert holds a file only when
// verkleinertda is set.
struct Importbild {
    FSSpec quelle{};
    Str255 endung;
    CFStringRef langname = nullptr;
    HFSUniStr255 unicodename{};
    FSSpec verkleinert{};
    bool verkleinertda = false;
    bool gewaehlt = false;
    Str255 neuername;
    FSSpec bericht{};
};

// A word as one part of a file name: no folder separators, no leading dot.
Str255 Namensteil(const Str255& wort) {
    // Of several leading dots only the first is replaced, since the name then no longer starts
    // with one: "..a/b" becomes "_.a-b". An empty word stays empty.
    std::string s = wort.str();
    for (char& c : s)
        if (c == '/' || c == ':' || UInt8(c) < 32) c = '-';
    while (!s.empty() && s.front() == '.') s.front() = '_';
    return Str255(s);
}

HFSUniStr255 Unicode(const Str255& macroman) {
    HFSUniStr255 u{};
    PrvPStringToHFSUniStr(macroman.data, &u, kCFStringEncodingMacRoman);
    return u;
}

// The settings this utility changes for its catalogs, put back at the end.
class Katalogeinstellungen {
public:
    // Takes the values as they are now, so the object has to exist before the first of them is
    // changed. The two global pointers are tested separately; what is missing here is not written
    // back either.
    Katalogeinstellungen() {
        if (Parameterrec* p = G_origingParameterPtr) {
            art_ = p->Catalogprintkind;
            x_ = p->Catalogprintxcount;
            y_ = p->Catalogprintycount;
            unter_ = p->Printcatalogwithsubfolders;
            getrennt_ = p->Catalogseparatefolders;
        }
        if (G_prefstrptr)
            for (int i = 0; i < 5; ++i) texte_[i] = G_prefstrptr->str[kTexte[i]];
    }
    // Runs on every way out of Imageimportutility, the early returns included, so none of them
    // needs to restore anything itself.
    ~Katalogeinstellungen() {
        if (Parameterrec* p = G_origingParameterPtr) {
            p->Catalogprintkind = art_;
            p->Catalogprintxcount = x_;
            p->Catalogprintycount = y_;
            p->Printcatalogwithsubfolders = unter_;
            p->Catalogseparatefolders = getrennt_;
        }
        if (G_prefstrptr)
            for (int i = 0; i < 5; ++i) G_prefstrptr->str[kTexte[i]] = texte_[i];
    }
    // A copy would write the old values back a second time, at the end of its own life, over
    // whatever had been set by then.
    Katalogeinstellungen(const Katalogeinstellungen&) = delete;
    Katalogeinstellungen& operator=(const Katalogeinstellungen&) = delete;
    // Sets the catalog values without remembering the old ones; that is left to the object
    // Imageimportutility holds, which must already exist. It is called before each sheet, as a
    // dialog may have run in between.
    static void Erzwingen() {
        if (Parameterrec* p = G_origingParameterPtr) {
            p->Catalogprintkind = 1;
            p->Catalogprintxcount = 2;
            p->Catalogprintycount = 3;
            p->Printcatalogwithsubfolders = 0;
            p->Catalogseparatefolders = 0;
        }
    }

private:
    // The catalog strings the utility overwrites. Another string it changes has to be added here,
    // with both loops and the array size, or the change outlasts the run. The words in 85 to 87
    // are not listed, so what the user typed is proposed again next time.
    static constexpr int kTexte[5] = {74, 75, 76, 80, 82};
    SInt32 art_ = 0, x_ = 0, y_ = 0, unter_ = 0, getrennt_ = 0;
    Str255 texte_[5];
};

Str255 Prefstring(int n) { return G_prefstrptr ? G_prefstrptr->str[n] : Str255(); }

bool Ordnerwaehlen(AliasHandle& alias, SInt16 prompt) {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    if (!Pfadholen(volume, ordner, name, nullptr, prompt)) return false;
    FSSpec spec{};
    // An empty name together with a directory ID gives the spec of that folder itself, not of
    // something inside it.
    if (FSMakeFSSpec(volume, ordner, Str255(), &spec) != noErr) return false;
    AliasHandle neu = nullptr;
    if (Newaliasfuerordner(spec, neu) != noErr || !neu) return false;
    // The old alias goes only when the new one exists, so a cancelled or failed choice keeps the
    // folder chosen before.
    if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
    alias = neu;
    return true;
}

// Gives the folder in two forms: its spec, whose parID is the parent's, and its own directory ID,
// which is needed to create or list something inside it. A failure in Getdirid is shown to the
// user; a nil alias or a failing spec just gives false.
bool Aufloesen(AliasHandle alias, FSSpec& ordner, SInt32& id) {
    if (!alias) return false;
    SInt16 volume = 0;
    Str255 name;
    const OSErr status = Getdirid(alias, volume, id, name);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), kMeldung);
        return false;
    }
    return FSMakeFSSpec(volume, id, Str255(), &ordner) == noErr;
}

void Pfadzeichnen(DialogRef d, SInt16 item, AliasHandle alias) {
    Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    FrameRect(&r);
    FSSpec spec{};
    std::string pfad;
    // Without an alias, or with one that cannot be resolved, the path stays empty and an empty
    // frame is drawn.
    if (alias && pv::aliases::ResolveAliasHandle(alias, spec) == noErr) {
        FSRef ref{};
        if (FSpMakeFSRef(&spec, &ref) == noErr) pv::files::RefToPath(ref, pfad);
    }
    // Characters MacRoman lacks are shown as question marks. The 8 pixels taken off the width are
    // the margin of 4 on each side, matching the MoveTo below.
    const Str255 text = pv::dialogitems::detail::TruncateMiddle(Str255(pv::text::Utf8ToMacRoman(pfad, '?')),
                                                                SInt16(r.right - r.left - 8));
    MoveTo(short(r.left + 4), short(r.bottom - 5));
    DrawString(text.data);
}

void Quellpfadzeichnen(DialogRef d, DialogItemIndex i) { Pfadzeichnen(d, SInt16(i), G_folderptr ? G_folderptr->Imageutilitysource : nullptr); }
void Zielpfadzeichnen(DialogRef d, DialogItemIndex i) { Pfadzeichnen(d, SInt16(i), G_folderptr ? G_folderptr->Imageutilitytarget : nullptr); }

// The first dialog: folders and words; false when the user ended the utility.
bool Erstendialog(Str255 (&woerter)[3]) {
    if (!G_folderptr || !G_prefstrptr) return false;
    // The folders of an earlier run are forgotten, so both must be chosen again before button 1
    // comes on. The new aliases stay in G_folderptr after the dialog, where Imageimportutility
    // resolves them.
    for (AliasHandle* a : {&G_folderptr->Imageutilitysource, &G_folderptr->Imageutilitytarget})
        if (*a) {
            DisposeHandle(reinterpret_cast<Handle>(*a));
            *a = nullptr;
        }
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kErsterdialog, position);
    if (!d) return false;
    SetPortDialogPort(d);
    ItemTextSetzen(d, kWort1, G_prefstrptr->str[85]);
    ItemTextSetzen(d, kWort2, G_prefstrptr->str[86]);
    ItemTextSetzen(d, kWort3, G_prefstrptr->str[87]);
    UserItemUPP q = Useritemsetzen(d, kQuellpfad, Quellpfadzeichnen);
    UserItemUPP z = Useritemsetzen(d, kZielpfad, Zielpfadzeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        // Worked out anew after every answer of the dialog, so button 1 follows both the folder
        // choices and the typing: it is on when both aliases exist and none of the three words is
        // empty.
        bool voll = G_folderptr->Imageutilitysource && G_folderptr->Imageutilitytarget;
        for (SInt16 w : {kWort1, kWort2, kWort3}) {
            Str255 t;
            Itemtextholen(d, w, t);
            voll = voll && !t.empty();
        }
        Controlflagsetzen(d, 1, voll);
        Modalwartenauftastenormal(d, item);
        if (item == 1 && !voll) item = 2;  // the button is off: only a missing answer gives it
        if (item == kQuellwahl && Ordnerwaehlen(G_folderptr->Imageutilitysource, kQuellprompt)) Invalitem(d, kQuellpfad);
        if (item == kZielwahl && Ordnerwaehlen(G_folderptr->Imageutilitytarget, kZielprompt)) Invalitem(d, kZielpfad);
    } while (item != 1 && item != 2);
    if (item == 1) {
        const SInt16 items[3] = {kWort1, kWort2, kWort3};
        for (int i = 0; i < 3; ++i) {
            // The preferences keep the words as typed; Namensteil changes only the caller's copies
            // later. Nothing is stored when the dialog is cancelled.
            Itemtextholen(d, items[i], G_prefstrptr->str[85 + i]);
            woerter[i] = G_prefstrptr->str[85 + i];
        }
        // This string is one of those Katalogeinstellungen puts back, so the first word stands in
        // it for this run alone.
        G_prefstrptr->str[75] = G_prefstrptr->str[85];
    }
    ModalLoeschen(d, position);
    // Released after the dialog is gone, because its items may call the drawing procedures until
    // then.
    Useritemfreigeben(q);
    Useritemfreigeben(z);
    return item == 1;
}

bool Angenommen(const Str255& endung) {
    for (const char* e : {"BMP", "PNG", "PDF", "PCT", "TIF", "JPG"})
        if (endung == Str255(e)) return true;
    return false;
}

// Lists the accepted files lying directly in the folder, without its subfolders. A folder that
// cannot be opened gives an empty list, which the caller treats as nothing to import. The caller
// must hand the result to Listefreigeben.
std::vector<Importbild> Quelleinlesen(SInt16 vrefnum, SInt32 ordnerid) {
    std::vector<Importbild> liste;
    FSSpec ordner{};
    FSRef ref{};
    FSIterator it = nullptr;
    if (FSMakeFSSpec(vrefnum, ordnerid, Str255(), &ordner) != noErr || FSpMakeFSRef(&ordner, &ref) != noErr ||
        FSOpenIterator(&ref, kFSIterateFlat, &it) != noErr)
        return liste;
    OSErr lauf = noErr;
    while (lauf == noErr) {
        ItemCount n = 0;
        FSCatalogInfo info{};
        FSSpec spec{};
        HFSUniStr255 name{};
        lauf = FSGetCatalogInfoBulk(it, 1, &n, nullptr, kFSCatInfoNodeFlags, &info, nullptr, &spec, &name);
        // The count is tested, not the status, because the call that reports the end may still
        // deliver an item. The continue goes to the loop's condition, so a call that delivers
        // nothing and returns an error ends the loop.
        if (n != 1 || (info.nodeFlags & kFSNodeIsDirectoryMask) || spec.vRefNum == 0) continue;
        Importbild b;
        b.quelle = spec;
        Endunguppercaseholen(Str255(spec.name), b.endung);
        if (!Angenommen(b.endung)) continue;
        b.unicodename = name;
        // Created after the last test that can skip the file, so every string made here ends up in
        // the list and is released with it.
        b.langname = CFStringCreateWithCharacters(nullptr, name.unicode, CFIndex(name.length));
        // Sorted by name: in front of the first entry it sorts before or equal to.
        auto stelle = std::find_if(liste.begin(), liste.end(), [&](const Importbild& e) {
            return Comparestrab(Str255(b.quelle.name), Str255(e.quelle.name), b.langname, e.langname) <= 0;
        });
        // When no entry sorts after the new one, the position is the end and it is appended. The
        // order kept here decides the numbers: the first photo copied becomes 001.
        liste.insert(stelle, b);
    }
    FSCloseIterator(it);
    return liste;
}

// Importbild has no destructor, so each way out of Imageimportutility after the list is filled has
// to come through here.
void Listefreigeben(std::vector<Importbild>& liste) {
    for (Importbild& b : liste)
        if (b.langname) CFRelease(b.langname);
    liste.clear();
}

// A folder inside `eltern` under its long name; its FSSpec and id.
bool Ordneranlegen(const FSSpec& eltern, SInt32 elternid, const Str255& name, FSSpec& ordner, SInt32& id) {
    FSSpec spec{};
    spec.vRefNum = eltern.vRefNum;
    spec.parID = elternid;
    // Made under a free hidden name of this program's own (never a folder of
    // the user's), which goes again when the folder cannot take its name (a
    // folder of that name from an earlier import stays as it is).
    FSSpec frei;
    spec.name = pv::io::FreeSaveName(spec, {}, frei) == noErr ? Str63(frei.name) : Str63("temp_folder");
    SInt32 neu = 0;
    OSErr status = FSpDirCreate(&spec, smSystemScript, &neu);
    // Remembers that the folder was made by this call. If creating it failed, something else may
    // hold that name, and it must not be deleted below.
    const bool angelegt = status == noErr;
    if (status == noErr) status = PrvRenameUnicode(spec, Unicode(name), 0);
    if (status != noErr) {
        if (angelegt) FSpDelete(&spec);
        Systemalrtausfuehren(status, name, kMeldung);
        return false;
    }
    ordner = spec;
    // The ID is asked for after the renaming, through the spec that went into it; the callers need
    // it to put files and folders inside.
    return GetSpecRecDirID(ordner, id) == noErr;
}

// Copies the data fork under a temporary name, then gives it its name and
// the source's type, creator and dates.
bool Datenkopieren(const FSSpec& quelle, SInt16 zielvol, SInt32 zielid, const Str255& name, SInt32& zaehler,
                   FSSpec& ergebnis) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    // Holds the whole data fork in memory. A file that cannot be read is passed over without an
    // alert, and since nothing has been created yet, there is nothing to remove.
    if (PrvReadFileData(quelle, daten, laenge) != noErr) return false;
    FInfo fi{};
    FSpGetFInfo(&quelle, &fi);
    UInt32 erstellt = 0, geaendert = 0;
    const bool datum = Getfilecreationmodificationdate(quelle, erstellt, geaendert) == noErr;
    FSSpec ziel{};
    ziel.vRefNum = zielvol;
    ziel.parID = zielid;
    // The counter is shared by the copies and the contact sheets of a run and goes up even when a
    // copy fails, so no temporary name is used twice: temp_0, temp_1 and so on.
    ziel.name = Str63("temp_" + std::to_string(zaehler++));
    OSErr status = FSpCreate(&ziel, fi.fdCreator, fi.fdType, smSystemScript);
    SInt16 ref = 0;
    if (status == noErr) status = FSpOpenDF(&ziel, fsRdWrPerm, &ref);
    if (status == noErr) {
        SInt32 n = laenge;
        status = FSWrite(ref, &n, daten);
        // The file is closed even after a failed write. An error from closing counts too, as data
        // may not have reached the disk, but it does not replace an earlier error from writing.
        const OSErr zu = FSClose(ref);
        if (status == noErr) status = zu;
    }
    if (daten) DisposePtr(daten);
    if (status == noErr) status = PrvRenameUnicode(ziel, Unicode(name), 0);
    if (status != noErr) {
        FSpDelete(&ziel);
        Systemalrtausfuehren(status, name, kMeldung);
        return false;
    }
    // Done last, since writing the data would otherwise leave its own modification date on the
    // copy.
    if (datum) Setfilecreationmodificationdate(ziel, erstellt, geaendert);
    ergebnis = ziel;
    return true;
}

// The image of a file (recognised by its content), at most `gross` pixels
// each way when given; nil when it cannot be opened.
Bildrec* Laden(const FSSpec& spec, SInt32 gross = 0) {
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, spec, false, 1, false, gross > 0, gross, gross, false, nullptr, nullptr)) {
        if (bild) Fensterinhaltloeschen(bild);
        return nullptr;
    }
    return bild;
}

// The contact sheet: pages of 2 x 3 photos with their names, the page
// counter and the company line of the catalog strings.
bool Kontaktbogenschreiben(const std::vector<std::pair<FSSpec, Str255>>& bilder, const FSSpec& pdf, SInt32& zaehler) {
    // The page is A4 in points, drawn at 72 dots per inch, so one pixel is one point.
    constexpr short kBreite = 595, kHoehe = 842, kSpalten = 2, kZeilen = 3;
    const Rect seite{0, 0, kHoehe, kBreite};
    FSSpec temp = pdf;
    temp.name = Str63("temp_" + std::to_string(zaehler++));
    CGContextRef kontext = nullptr;
    if (PrvCreatePDFFile(temp, &kontext) != noErr) return false;
    // Rounded up to whole pages: 7 photos give (7 + 5) / 6 = 2. An empty list would give 0 and is
    // raised to 1, so the file has a page in any case.
    const SInt32 seiten = std::max<SInt32>(1, SInt32((bilder.size() + kSpalten * kZeilen - 1) / (kSpalten * kZeilen)));
    bool ok = true;
    for (SInt32 s = 0; s < seiten && ok; ++s) {
        GWorldPtr gw = nullptr;
        if (NewGWorld(&gw, 32, &seite, nullptr, nullptr, 0) != noErr || !gw) {
            ok = false;
            break;
        }
        CGrafPtr altport = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&altport, &altgeraet);
        SetGWorld(gw, nullptr);
        EraseRect(&seite);
        TextSize(9);
        const Str255 firma = Prefstring(80);
        MoveTo(30, 24);
        DrawString(firma.data);
        std::string zaehlung = Prefstring(76).str();
        // "&pages" has to be replaced first because it begins with "&page": in a text that names
        // the total first, the other order would turn it into the page number followed by an "s".
        // Page 2 of 3 makes "&page of &pages" into "&page of 3", then "2 of 3".
        for (auto [wort, wert] : {std::pair<std::string, SInt32>{"&pages", seiten}, {"&page", s + 1}}) {
            const std::size_t p = zaehlung.find(wort);
            if (p != std::string::npos) zaehlung.replace(p, wort.size(), std::to_string(wert));
        }
        MoveTo(30, kHoehe - 16);
        DrawString(Str255(zaehlung).data);
        for (int k = 0; k < kSpalten * kZeilen; ++k) {
            const std::size_t i = std::size_t(s * kSpalten * kZeilen + k);
            if (i >= bilder.size()) break;
            // Columns start at 30 and 300, rows at 40, 300 and 560. The last row's names have
            // their baseline at 806, above the page counter at 826.
            const short zelle_l = short(30 + (k % kSpalten) * 270), zelle_o = short(40 + (k / kSpalten) * 260);
            Rect feld{zelle_o, zelle_l, short(zelle_o + 230), short(zelle_l + 260)};
            // The photo is loaded with the caller's port current, so the page's port must be set
            // again before anything is drawn into the cell.
            SetGWorld(altport, altgeraet);
            Bildrec* bild = Laden(bilder[i].first, 520);
            SetGWorld(gw, nullptr);
            if (bild && bild->Bildgworld && bild->Bildbreite > 0 && bild->Bildhoehe > 0) {
                // Fits the photo into 260 x 230 with its proportions kept; small ones are
                // enlarged. 520 x 390 gives min(0.5, 0.59) = 0.5, so 260 x 195, moved down by 17
                // to the middle. The lower bound of 1 keeps a very narrow photo from shrinking to
                // nothing.
                const double f = std::min(260.0 / bild->Bildbreite, 230.0 / bild->Bildhoehe);
                const short w = short(std::max(1.0, bild->Bildbreite * f)), h = short(std::max(1.0, bild->Bildhoehe * f));
                Rect ziel{zelle_o, zelle_l, short(zelle_o + h), short(zelle_l + w)};
                OffsetRect(&ziel, short((260 - w) / 2), short((230 - h) / 2));
                const Rect quelle{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
                CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(gw), &quelle, &ziel,
                         srcCopy, nullptr);
            } else {
                // A photo that cannot be shown keeps its place as an empty frame with its name, so
                // the sheet still lists it.
                FrameRect(&feld);
            }
            if (bild) Fensterinhaltloeschen(bild);
            MoveTo(zelle_l, short(zelle_o + 246));
            DrawString(bilder[i].second.data);
        }
        // The old port is set again before the page's world is disposed of; otherwise the current
        // port would be one that no longer exists.
        SetGWorld(altport, altgeraet);
        if (PrvAddPDFPage(72, 72, gw, &kontext, nullptr, false) != noErr) ok = false;
        DisposeGWorld(gw);
    }
    // Closed after a failed page as well, since the context is open by then. The renaming follows
    // the closing, so the final name is given only to a complete file; otherwise the temporary one
    // is deleted.
    if (PrvClosePDFContext(&kontext) != noErr) ok = false;
    if (ok && PrvRenameUnicode(temp, Unicode(Str255(pdf.name)), 0) != noErr) ok = false;
    if (!ok) FSpDelete(&temp);
    return ok;
}

// The report dialog's state.
std::vector<Importbild>* g_bericht = nullptr;
// The dialog's callbacks get no data of their own, so they find the list and the scroll bar here.
// Both are set only while Berichtsdialog runs, and without a list the callbacks draw and choose
// nothing.
ControlRef g_leiste = nullptr;

SInt16 PhotoImportZeilen() { return g_bericht ? SInt16((g_bericht->size() + 1) / 2) : 0; }

bool Irgendeingewaehlt() {
    return g_bericht && std::any_of(g_bericht->begin(), g_bericht->end(), [](const Importbild& b) { return b.gewaehlt; });
}

void Importlistezeichnen(DialogRef d, DialogItemIndex item) {
    if (!g_bericht) return;
    const Rect r = Itemrechteck(d, SInt16(item));
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    Grauesrechteck(r);
    if (g_leiste) Draw1Control(g_leiste);
    // The bar counts rows and the list counts photos: at value 2 the cells show entries 4 and 5.
    const SInt32 erstes = 2 * (g_leiste ? GetControl32BitValue(g_leiste) : 0);
    for (int k = 0; k < 2; ++k) {
        const std::size_t i = std::size_t(erstes + k);
        if (i >= g_bericht->size()) break;
        const Importbild& b = (*g_bericht)[i];
        const Rect zelle{short(r.top + 1), short(r.left + 1 + k * kSchrittx), short(r.top + 1 + kSchritty),
                         short(r.left + 1 + k * kSchrittx + kSchrittx)};
        // A photo without a reduced copy shows just its name, and one that was not copied at all
        // an empty cell; both keep their place, so the index matches the list.
        if (b.verkleinertda) {
            Bildrec* bild = Laden(b.verkleinert, kZelle);
            if (bild && bild->Bildgworld) {
                const double f = std::min(double(kZelle) / bild->Bildbreite, double(kZelle) / bild->Bildhoehe);
                const short w = short(bild->Bildbreite * f), h = short(bild->Bildhoehe * f);
                Rect ziel{short(zelle.top + 1), short(zelle.left + 1), short(zelle.top + 1 + h), short(zelle.left + 1 + w)};
                const Rect quelle{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
                CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(GetDialogPort(d)), &quelle,
                         &ziel, srcCopy, nullptr);
            }
            if (bild) Fensterinhaltloeschen(bild);
        }
        TextSize(9);
        const Str255 name = pv::dialogitems::detail::TruncateMiddle(b.neuername, kZelle);
        MoveTo(short(zelle.left + (kSchrittx - StringWidth(name.data)) / 2), short(zelle.top + kZelle + 10 + 9));
        DrawString(name.data);
        // The frame inverts what lies under it, so it must be drawn once per drawing; the area was
        // erased at the start, which removes an earlier frame.
        if (b.gewaehlt) {
            PenMode(patXor);
            PenSize(2, 2);
            FrameRect(&zelle);
            PenNormal();
        }
    }
}

Boolean Importlisteklick(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_bericht || !e) return false;
    SetPortDialogPort(d);
    // Command-A chooses all photos and Command-U none. Returning true with the grid as the item
    // ends the wait, so the loop in Berichtsdialog runs again and sets button 1 to match.
    if (e->what == keyDown && (e->modifiers & cmdKey)) {
        const char c = char(e->message & charCodeMask);
        if (c == 'a' || c == 'A' || c == 'u' || c == 'U') {
            for (Importbild& b : *g_bericht) b.gewaehlt = (c == 'a' || c == 'A');
            Invalitem(d, kRaster);
            *item = kRaster;
            return true;
        }
    }
    if (e->what == mouseDown) {
        Point p = e->where;
        GlobalToLocal(&p);
        const Rect r = Itemrechteck(d, kRaster);
        // The rightmost 16 pixels belong to the scroll bar; a click there goes on to Rahmenfilter.
        if (PtInRect(p, &r) && p.h < r.right - 16) {
            // A click 403 pixels right of the grid's edge gives (403 - 1) / 402 = 1, the second
            // cell. Clicks beyond both cells, or on the empty cell after an odd last photo, are
            // taken but change nothing.
            const int k = (p.h - r.left - 1) / kSchrittx;
            const std::size_t i = std::size_t(2 * (g_leiste ? GetControl32BitValue(g_leiste) : 0) + k);
            if (k >= 0 && k < 2 && i < g_bericht->size()) {
                (*g_bericht)[i].gewaehlt = !(*g_bericht)[i].gewaehlt;
                Invalitem(d, kRaster);
            }
            *item = kRaster;
            return true;
        }
    }
    return Rahmenfilter(d, e, item);
}

bool Berichtsdialog(std::vector<Importbild>& liste) {
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kBerichtdialog, position);
    if (!d) return false;
    SetPortDialogPort(d);
    // Set before the scroll bar is made, because PhotoImportZeilen counts the rows of this list: 5
    // photos give 3 rows and a highest bar value of 2.
    g_bericht = &liste;
    const Rect r = Itemrechteck(d, kRaster);
    const Rect leiste{r.top, short(r.right - 16), r.bottom, r.right};
    g_leiste = NewControl(GetDialogWindow(d), &leiste, Str255().data, true, 0, 0, std::max<SInt16>(0, SInt16(PhotoImportZeilen() - 1)),
                          kControlScrollBarLiveProc, 0);
    if (g_leiste) SetControlViewSize(g_leiste, 1);
    Controlstatussetzen(d, kBerichtoeffnen, G_origingParameterPtr && G_origingParameterPtr->Openreport != 0);
    UserItemUPP zeichnen = Useritemsetzen(d, kRaster, Importlistezeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Controlflagsetzen(d, 1, Irgendeingewaehlt());
        Modalwartenauftaste(d, item, Importlisteklick, true, false);
        if (item == kBerichtoeffnen) Checkbox(d, item);
        if (item == 1 && !Irgendeingewaehlt()) item = 2;  // the button is off: only a missing answer gives it
    } while (item != 1 && item != 2);
    // The checkbox is remembered only when the dialog is confirmed.
    if (item == 1 && G_origingParameterPtr) G_origingParameterPtr->Openreport = Controlstatusholen(d, kBerichtoeffnen) ? 1 : 0;
    if (g_leiste) DisposeControl(g_leiste);
    // Both pointers are cleared before the dialog goes, so a late drawing call finds no list and
    // no disposed control.
    g_leiste = nullptr;
    g_bericht = nullptr;
    ModalLoeschen(d, position);
    Useritemfreigeben(zeichnen);
    return item == 1;
}

}  // namespace

// Two photos to a row, an odd last one in a row of its own: 3 photos need 2 rows.
SInt16 Importberichtzeilen(SInt32 anzahl) { return SInt16((anzahl + 1) / 2); }

}  // namespace pv::batch

void Imageimportutility() {
    using namespace pv::batch;
    if (!G_prefstrptr || !G_origingParameterPtr) return;
    // Must stand before the strings are cleared below, or the cleared values would be the ones put
    // back.
    const Katalogeinstellungen zurueck;
    G_prefstrptr->str[74].clear();
    G_prefstrptr->str[75].clear();
    G_prefstrptr->str[82].clear();
    G_prefstrptr->str[76] = Str255("&page of &pages");
    G_prefstrptr->str[80] = Str255("Marlow Site Inspections");
    SInt32 zaehler = 0;

    Str255 woerter[3];
    if (!Erstendialog(woerter)) return;
    for (Str255& w : woerter) w = Namensteil(w);

    FSSpec quelle{}, ziel{};
    SInt32 quellid = 0, zielid = 0;
    if (!Aufloesen(G_folderptr->Imageutilitysource, quelle, quellid)) return;
    std::vector<Importbild> liste = Quelleinlesen(quelle.vRefNum, quellid);
    // Ends the run before any folder is made, so an empty source leaves the target untouched.
    if (liste.empty()) return;
    if (!Aufloesen(G_folderptr->Imageutilitytarget, ziel, zielid)) {
        Listefreigeben(liste);
        return;
    }
    // The third word goes into the folder's name but not into the photos': "Elm", "North" and "2"
    // give the folder "Elm_North_2" and photos such as "Elm_North_001.JPG".
    const std::string praefix = woerter[0].str() + "_" + woerter[1].str();
    const Str255 fotoname(praefix + "_" + woerter[2].str());
    FSSpec fotoordner{}, klein{};
    SInt32 fotoid = 0, kleinid = 0;
    if (!Ordneranlegen(ziel, zielid, fotoname, fotoordner, fotoid) ||
        !Ordneranlegen(fotoordner, fotoid, Str255("compressed"), klein, kleinid)) {
        Listefreigeben(liste);
        return;
    }

    Str255 text;
    Stringholen(kImportieren, text);
    Prozentdialogrec* prozent = Infodialogzeichnen(0, text, Str255(), 0);
    Prozentbalkenzeichnen(prozent, true);
    SInt32 n = 0;
    std::vector<std::pair<FSSpec, Str255>> katalog;
    for (Importbild& b : liste) {
        char nummer[16];
        // n counts the photos copied so far, so a failed copy leaves no gap: if the second source
        // fails, the third becomes 002. From 1000 on the number simply grows wider.
        std::snprintf(nummer, sizeof nummer, "%03d", int(n + 1));
        const Str255 neu(praefix + "_" + nummer + "." + b.endung.str());
        FSSpec kopie{};
        if (!Datenkopieren(b.quelle, fotoordner.vRefNum, fotoid, neu, zaehler, kopie)) continue;
        ++n;
        b.neuername = neu;
        katalog.emplace_back(kopie, neu);
        // The reduced copy is made from the new file, not from the source. If it cannot be loaded
        // or saved, the photo stays in the folder and on the contact sheet, but verkleinertda
        // stays false and it cannot enter the report.
        Bildrec* bild = Laden(kopie);
        if (bild) {
            Doskalieren(bild, kVerkleinerung, kVerkleinerung, 0, 0, false, false, 1, nullptr,
                        G_origingParameterPtr->Editscalingalgorithm, G_origingParameterPtr->Editscaleusegammaaware);
            FSSpec klspec{};
            klspec.vRefNum = klein.vRefNum;
            klspec.parID = kleinid;
            klspec.name = Str63(neu);
            HFSUniStr255 uname = Unicode(neu);
            SInt32 uflag = 1;
            bild->Bildveraendert = true;
            // A copy of the save settings, so the user's own are not what is handed to
            // Bildspeichern.
            Speichereinstellungen einstellungen = G_saveprefsptr ? *G_saveprefsptr : Speichereinstellungen{};
            if (G_saveprefsptr &&
                Bildspeichern(bild, klspec, uname, uflag, false, true, false, false, 1, false, einstellungen)) {
                UInt32 e = 0, g = 0;
                if (Getfilecreationmodificationdate(b.quelle, e, g) == noErr) Setfilecreationmodificationdate(klspec, e, g);
                b.verkleinert = klspec;
                b.verkleinertda = true;
            }
            Fensterinhaltloeschen(bild);
        }
        // Photos whose copy failed are not counted, so the bar then ends below 100: 6 of 8 copied
        // gives 75.
        ProzentZahlSetzen(prozent, 100 * n / SInt32(liste.size()));
    }
    Infodialogloeschen(prozent);

    Stringholen(kKatalog, text);
    prozent = Infodialogzeichnen(0, text, Str255(), 0);
    Katalogeinstellungen::Erzwingen();
    FSSpec pdf{};
    pdf.vRefNum = fotoordner.vRefNum;
    pdf.parID = fotoid;
    pdf.name = Str63("_" + fotoname.str() + "-catalog.pdf");
    Kontaktbogenschreiben(katalog, pdf, zaehler);
    Infodialogloeschen(prozent);

    // The import and its contact sheet are finished by now; cancelling this dialog leaves them as
    // they are and only skips the report.
    if (Berichtsdialog(liste)) {
        FSSpec berichtordner{};
        SInt32 berichtid = 0;
        if (Ordneranlegen(fotoordner, fotoid, Str255("Report images"), berichtordner, berichtid)) {
            std::vector<std::pair<FSSpec, Str255>> auswahl;
            for (Importbild& b : liste) {
                // Command-A also marks photos that have no reduced copy; they are left out here,
                // as the report is made from the reduced files.
                if (!b.gewaehlt || !b.verkleinertda) continue;
                // Only photos that were really copied reach the report's sheet, which therefore
                // lists just the files in its folder.
                if (Datenkopieren(b.verkleinert, berichtordner.vRefNum, berichtid, b.neuername, zaehler, b.bericht))
                    auswahl.emplace_back(b.bericht, b.neuername);
            }
            prozent = Infodialogzeichnen(0, text, Str255(), 0);
            Katalogeinstellungen::Erzwingen();
            FSSpec bericht{};
            bericht.vRefNum = berichtordner.vRefNum;
            bericht.parID = berichtid;
            bericht.name = Str63("_report-catalog.pdf");
            Kontaktbogenschreiben(auswahl, bericht, zaehler);
            Infodialogloeschen(prozent);
        }
    }
    Listefreigeben(liste);
}
