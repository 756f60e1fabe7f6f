// The drop list: files collected in the strip above the status line in an
// order of the user's own, drawn as 80 x 80 previews with their position,
// selected, reordered, removed, shown as a slide show, printed as a catalog
// and saved as a folder of links named in list order.
#include "browser/DropList.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchListSources.h"
#include "batch/BatchRun.h"
#include "batch/RenameRun.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvDialogs.h"
#include "bridges/PrvFiles.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserDrags.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/FilePreviews.h"
#include "browser/SmallServices.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "printing/CatalogueSheets.h"
#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"

namespace {

constexpr SInt32 kDropmax = 999;
constexpr SInt16 kDropumbenennen = 35;     // batch function: renaming
constexpr SInt16 kSlideshowRunning = 272;  // message: a slide show runs
constexpr SInt16 kAliasWord = 1003;        // program string: the word in alias names
constexpr SInt16 kAliasPrompt = 1193;      // prompt of the folder for the aliases

// Cells are 80 pixels square and start 82 apart, leaving a gap of two. The scroll value counts
// whole cells, not pixels: with the strip at 0 and a scroll value of 2, item 3 starts at 0 + 1 +
// 82 = 83. Items scrolled out on the left get negative positions.
Rect DropCell(Browserrec* b, SInt32 i) {
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    const SInt32 left = inhalt.left + 1 + (i - b->Dropscrollwert) * 82, top = inhalt.top + 1;
    return Rect{SInt16(top), SInt16(left), SInt16(top + 80), SInt16(left + 80)};
}

void DropInval(Browserrec* b) {
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    if (b->Browserfenster && !EmptyRect(&inhalt)) InvalWindowRect(b->Browserfenster, &inhalt);
}

// The scroll bar's range after the count changed.
void DropScrollRange(Browserrec* b) {
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    // w is the number of cells taken as visible, and the bar can move by what is left over: a
    // strip 800 wide with 15 items gives w = 10 and a maximum of 5.
    const SInt32 w = (inhalt.right - inhalt.left) / 80, n = SInt32(b->Dropliste.size());
    const SInt32 maximum = std::max<SInt32>(0, n - w);
    if (b->Dropscrollbar) {
        SetControl32BitMaximum(b->Dropscrollbar, maximum);
        if (w > 0) SetControlViewSize(b->Dropscrollbar, w);
    }
    // After removals the list may have become too short for the present position. The field and
    // the scroll bar are pulled back together, and the strip is redrawn because every cell has
    // moved.
    if (b->Dropscrollwert > maximum) {
        b->Dropscrollwert = maximum;
        if (b->Dropscrollbar) SetControl32BitValue(b->Dropscrollbar, maximum);
        DropInval(b);
    }
}

// A 1000th file is refused with a message, told once per drop.
FSSpec DropSpec(const Browserrec::Dropitem& d) { return d.spec; }

}  // namespace

void Insertintodropliste(Browserrec* b, const FSSpec& datei, OSType typ, OSType creator, SInt32 datenlaenge,
                         SInt32 resourcelaenge, SInt32& position) {
    if (!b) return;
    auto& liste = b->Dropliste;
    // Volume, folder and name together identify a file. One that is already listed keeps its
    // place, and neither the list nor position changes.
    for (const Browserrec::Dropitem& d : liste)
        if (d.spec.vRefNum == datei.vRefNum && d.spec.parID == datei.parID && Str255(d.spec.name) == Str255(datei.name))
            return;
    if (SInt32(liste.size()) >= kDropmax) return;  // a full list takes no more, silently
    // Any position is accepted: a negative one inserts at the front, and one past the end appends.
    position = std::clamp<SInt32>(position, 0, SInt32(liste.size()));
    Browserrec::Dropitem d;
    d.spec = datei;
    d.typ = typ;
    d.creator = creator;
    d.datenlaenge = datenlaenge;
    d.resourcelaenge = resourcelaenge;
    liste.insert(liste.begin() + position, d);
    // position moves on behind the new item, so a caller that inserts several files with the same
    // variable gets them in the order of its calls. The numbers on the browser's entries are not
    // touched here; Refreshdropindexes sets them.
    ++position;
    DropScrollRange(b);
    DropInval(b);
}

void Resortdropliste(Browserrec* b, SInt32 position) {
    if (!b) return;
    // The selected items move as one block, and both groups keep their inner order.
    std::vector<Browserrec::Dropitem> gewaehlt, rest;
    SInt32 davor = 0;
    for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i) {
        const Browserrec::Dropitem& d = b->Dropliste[size_t(i)];
        (d.selected ? gewaehlt : rest).push_back(d);
        if (d.selected && i < position) ++davor;
    }
    // position is a gap in the old list, so the selected items before it must be taken off. With A
    // B C D E, B and D selected and position 4, two are taken off, leaving 2 in the rest A C E,
    // and the result is A C B D E.
    position = std::clamp<SInt32>(position - davor, 0, SInt32(rest.size()));
    rest.insert(rest.begin() + position, gewaehlt.begin(), gewaehlt.end());
    b->Dropliste = std::move(rest);
    DropInval(b);
}

void Refreshdropindexes(Browserrec* b) {
    if (!b) return;
    // The new numbers are worked out first, one slot for each browser entry, with 0 for an entry
    // that is not in the drop list. Only then are they compared with the old ones.
    std::vector<SInt32> neu;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) neu.push_back(0);
    for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i) {
        const FSSpec& d = b->Dropliste[std::size_t(i)].spec;
        std::size_t k = 0;
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k)
            if (e->Elternordnerid == d.parID && Str255(e->Dateiname) == Str255(d.name)) {
                // Numbers shown to the user start at 1. If two drop items match the same entry,
                // the earlier one gives the number.
                if (neu[k] == 0) neu[k] = i + 1;
                break;
            }
    }
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) {
        // Only entries whose number changed are drawn again. When the first of three listed files
        // is removed, its number goes to 0 and the others become 1 and 2, so these three are
        // redrawn and the rest stay still.
        if (e->Dropindex == neu[std::size_t(k)]) continue;
        e->Dropindex = neu[std::size_t(k)];
        Browserdateimitindexausgeben(b, e, k);
    }
}

// Draws one cell at once instead of marking it for a later update. An index outside the list is
// ignored.
void Dropitemausgeben(Browserrec* b, SInt32 i) {
    if (!b || !b->Browserfenster || i < 0 || i >= SInt32(b->Dropliste.size())) return;
    const Browserrec::Dropitem& d = b->Dropliste[std::size_t(i)];
    const Rect zelle = DropCell(b, i);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    Browserhintergrunderaserect(zelle);
    Handle bild = nullptr;
    // The thumbnail a window made of the file (files here seldom carry a
    // stored preview), else the file's stored preview.
    Rect innen = zelle;
    // The thumbnail is drawn one pixel inside the cell, while the stored preview gets the whole
    // cell. When neither can be drawn, a plain frame marks the place.
    InsetRect(&innen, 1, 1);
    if (!pv::browser::Thumbnailzeichnen(d.spec, innen) &&
        !Vorschauausgeben(Str255(d.spec.name), d.spec.vRefNum, d.spec.parID, d.typ, d.datenlaenge, d.resourcelaenge,
                          zelle, false, bild, false, true, b->Browserfenster, false, true)) {
        ForeColor(blackColor);
        FrameRect(&zelle);
    }
    // The selection frame comes after the picture, which would otherwise cover it.
    if (d.selected) {
        ForeColor(blackColor);
        PenSize(2, 2);
        FrameRect(&zelle);
        PenNormal();
    }
    // The position number sits in the cell's top left 16 x 16 pixels and is drawn last, over
    // picture and frame. It counts from 1, like Dropindex.
    const Rect oval{zelle.top, zelle.left, SInt16(zelle.top + 16), SInt16(zelle.left + 16)};
    Dropnummerausgeben(i + 1, oval);
    // Text size, pen and colours belong to the window's port and would carry over into later
    // drawing, so they are set before the earlier port returns.
    TextSize(12);
    PenNormal();
    Browserhintergrundundtextfarbesetzen();
    SetPort(alt);
}

void Redrawdrop(Browserrec* b) {
    if (!b || !b->Browserfenster || b->Drophoehe <= 0) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    Browserhintergrunderaserect(inhalt);
    Setlinecolor();
    // The separating line lies one pixel above the content, so it must be drawn before clipping to
    // the content starts.
    MoveTo(inhalt.left, SInt16(inhalt.top - 1));
    LineTo(inhalt.right, SInt16(inhalt.top - 1));
    ForeColor(blackColor);
    // The window's clip is saved and put back afterwards. In between, clipping to the strip cuts
    // off a last cell that is only partly visible.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    ClipRect(&inhalt);
    // Drawing starts at the first item not scrolled out and stops at the first cell that begins
    // beyond the right edge.
    for (SInt32 i = std::max<SInt32>(0, b->Dropscrollwert); i < SInt32(b->Dropliste.size()); ++i) {
        if (DropCell(b, i).left > inhalt.right) break;
        Dropitemausgeben(b, i);
    }
    SetClip(clip);
    DisposeRgn(clip);
    SetPort(alt);
}

void Browseradddrop(Browserrec* b) {
    // A height other than 0 means that the strip is already shown, so a second call does nothing.
    if (!b || !b->Browserfenster || b->Drophoehe != 0) return;
    // The height is set before the window's size is checked and applied, so that those steps
    // already find the strip in the record.
    b->Drophoehe = 100;
    Rect r{};
    GetWindowPortBounds(b->Browserfenster, &r);
    SInt32 breite = r.right - r.left, hoehe = std::max<SInt32>(300, r.bottom - r.top);
    Browserverifywidthheight(b, breite, hoehe);
    Browserfenstergroessesetzen(b, breite, hoehe);
    // The bounds are read anew, because the checked size can differ from the old one; the bar is
    // placed by the real bottom edge.
    GetWindowPortBounds(b->Browserfenster, &r);
    // Each status line takes 15 pixels, and the 16-pixel bar stands directly above them: with a
    // bottom of 600 and two lines it runs from 554 to 570. Without status lines it shares the
    // window's lowest row and leaves 15 pixels free at the right.
    const SInt32 L = b->Statuszeilen * 15;
    const Rect bar{SInt16(r.bottom - L - 16), r.left, SInt16(r.bottom - L),
                   SInt16(b->Statuszeilen == 0 ? r.right - 15 : r.right)};
    if (!b->Dropscrollbar)
        b->Dropscrollbar = NewControl(b->Browserfenster, &bar, Str255(), true, 0, 0, 0, kControlScrollBarLiveProc, 0);
    b->Dropscrollwert = 0;
    Invalfenster(b->Browserfenster);
    if (G_origingParameterPtr) G_origingParameterPtr->Browsershowdroparea = 1;
}

void Browserremovedrop(Browserrec* b) {
    if (!b || !b->Browserfenster || b->Drophoehe == 0) return;
    // The list is emptied while the scroll bar still exists, since Browserdisposedrop resets the
    // bar's values. After disposal the pointer is cleared, and Browseradddrop takes that as the
    // sign to make a new bar.
    Browserdisposedrop(b);
    b->Drophoehe = 0;
    if (b->Dropscrollbar) DisposeControl(b->Dropscrollbar);
    b->Dropscrollbar = nullptr;
    Rect r{};
    GetWindowPortBounds(b->Browserfenster, &r);
    SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    Browserverifywidthheight(b, breite, hoehe);
    Browserfenstergroessesetzen(b, breite, hoehe);
    // The list is empty by now, so every entry's number goes back to 0.
    Refreshdropindexes(b);
    Invalfenster(b->Browserfenster);
    if (G_origingParameterPtr) G_origingParameterPtr->Browsershowdroparea = 0;
}

void Browserdisposedrop(Browserrec* b) {
    if (!b) return;
    // Only the contents go: the strip's height and the scroll bar stay, and the list can be filled
    // again.
    b->Dropliste.clear();
    b->Dropscrollwert = 0;
    if (b->Dropscrollbar) {
        SetControl32BitValue(b->Dropscrollbar, 0);
        SetControl32BitMaximum(b->Dropscrollbar, 0);
    }
}

bool Dropitemsselected(Browserrec* b) {
    return b && std::any_of(b->Dropliste.begin(), b->Dropliste.end(), [](const auto& d) { return d.selected; });
}

void Browserremoveselecteddropitems(Browserrec* b) {
    if (!b) return;
    std::erase_if(b->Dropliste, [](const Browserrec::Dropitem& d) { return d.selected; });
    // The scroll range is corrected first, as it may move the scroll position; then the strip is
    // marked for redrawing and the remaining files get their new numbers.
    DropScrollRange(b);
    DropInval(b);
    Refreshdropindexes(b);
}

bool Browserdropeintragholen(Browserrec* b, SInt32 n, FSSpec& spec) {
    // The result is emptied first, so after false the caller holds an empty spec and not an old
    // one.
    spec = FSSpec{};
    if (!b || n < 0 || n >= SInt32(b->Dropliste.size())) return false;
    spec = DropSpec(b->Dropliste[std::size_t(n)]);
    return true;
}

void Droplisteindateiliste(Browserrec* b) {
    SInt32 aktuell = -1;
    // Replaces the program's global file list: the old entries are freed first, and without a
    // browser the list stays empty.
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    G_aktdatei = -1;
    if (!b) return;
    Dateinamenrec* letzter = nullptr;
    for (const Browserrec::Dropitem& d : b->Dropliste) {
        // Entries of the global list are blocks of the memory manager (freed
        // by Dateinamenlistefreigeben).
        Ptr block = NewPtrClear(sizeof(Dateinamenrec));
        // An item for which there is no memory is left out, and the list goes on with the next.
        if (!block) continue;
        // The record is constructed inside the block, so its members start with proper values
        // while the memory still belongs to the memory manager.
        auto* e = new (block) Dateinamenrec{};
        e->Datei = d.spec;
        // A negative length would become a huge unsigned number, so it is taken as 0.
        e->Datengroesse = UInt32(std::max<SInt32>(0, d.datenlaenge));
        e->Resourcegroesse = UInt32(std::max<SInt32>(0, d.resourcelaenge));
        HFSUniStr255 lang{};
        SInt32 gibt = 0;
        Str255 puffer;
        PrvGetLongName(d.spec, lang, gibt, puffer.data);
        e->Langername = lang;
        e->Langernamegueltig = gibt ? 1 : 0;
        e->Anzeigename = gibt ? puffer : Str255(d.spec.name);
        (letzter ? letzter->Naechster : G_anfdateiptr) = e;
        // letzter remembers the tail: the first entry hangs on G_anfdateiptr and each later one on
        // its predecessor, so the slide show and the catalog get the drop list's order.
        letzter = e;
        ++G_dateianz;
    }
}

void Browserviewdropinslideshow(Browserrec* b) {
    // Building the list frees the global file list, so this is refused while a slide show window
    // exists.
    if (G_slideshowrec.Showfenster) return ALRTOK(kSlideshowRunning, Str255(), Str255(), 0);
    Droplisteindateiliste(b);
    if (G_anfdateiptr) Slideshowstarten(true, 1, false, true);
}

void Browsercatalogdrop(Browserrec* b) {
    if (!b) return;
    Droplisteindateiliste(b);
    if (G_anfdateiptr) {
        FSSpec ort{};
        ort.vRefNum = b->Ordnervol;
        ort.parID = b->Ordnerid;
        Katalogdrucken(0, ort, 1, nullptr);
    }
    SInt32 aktuell = -1;
    // The global list was built for the catalog alone and is freed again when printing returns.
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
}

void Browserrenamedropaktualisieren(Browserrec* b) {
    if (!b || !G_anfbrowserptr) return;
    // The browsers are collected before any is refreshed, because a refresh can close one and the
    // walk along the chain must not depend on it. Leaving the inner loop at the first hit enters
    // each browser once.
    std::vector<Browserrec*> markiert;
    for (Browserrec* x = G_anfbrowserptr->Naechstes; x; x = x->Naechstes)
        for (const Browserrec::Dropitem& d : b->Dropliste)
            if (d.spec.vRefNum == x->Ordnervol && d.spec.parID == x->Ordnerid) {
                markiert.push_back(x);
                break;
            }
    for (Browserrec* x : markiert) {
        bool geschlossen = false;
        Refreshbrowser(x, 1, 0, geschlossen);
        // Once a refresh has closed a browser, the remaining collected pointers are not used any
        // more.
        if (geschlossen) return;
    }
}

namespace pv::browser {
std::string Dropaliasname(SInt32 i, const std::string& name, const std::string& wort, SInt32 versuch) {
    // Three digits are enough for the 999 items the list can hold, so sorting the links by name
    // gives the list order. With the word "alias", item 0 named "a.jpg" becomes "001 a.jpg alias",
    // and the second try "001 a.jpg alias 2".
    std::string n = std::to_string(i + 1);
    if (n.size() < 3) n.insert(0, 3 - n.size(), '0');
    std::string ende = " " + wort;
    if (versuch > 1) ende += " " + std::to_string(versuch);
    // A file system name holds at most 255 bytes: a long file name is cut
    // (never inside a character) so that number and word stay.
    constexpr std::size_t kHoechstens = 255;
    std::string basis = name;
    // The bytes that must stay are the number, one space and the ending. With "001" and " alias"
    // that is 3 + 1 + 6 = 10, which leaves 245 for the file name.
    const std::size_t rest = n.size() + 1 + ende.size();
    if (rest + basis.size() > kHoechstens) {
        // In UTF-8 the bytes inside a character have the form 10xxxxxx. The cut moves back while
        // the first byte to be dropped is one of these, so it ends on the start of a character.
        std::size_t laenge = rest < kHoechstens ? kHoechstens - rest : 0;
        while (laenge > 0 && (static_cast<unsigned char>(basis[laenge]) & 0xC0) == 0x80) --laenge;
        basis.resize(laenge);
    }
    return n + " " + basis + ende;
}
}  // namespace pv::browser

void Browsersavedrop(Browserrec* b) {
    if (!b || b->Dropliste.empty()) return;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 ordnername;
    if (!Pfadholen(volume, ordner, ordnername, nullptr, kAliasPrompt)) return;
    std::string zielordner;
    if (pv::files::DirIDToPath(ordner, zielordner) != noErr) return;
    Str255 wort;
    Stringholen(kAliasWord, wort);
    // A folder that takes no link (read-only, no room) is reported once,
    // with the first file it refused.
    int fehler = 0;
    Str255 fehlername;
    for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i) {
        std::string quelle;
        if (pv::files::SpecToPath(b->Dropliste[std::size_t(i)].spec, quelle) != noErr) continue;
        const std::string name = quelle.substr(quelle.find_last_of('/') + 1);
        // A name already taken leads to the next try with a higher number, up to 100. Any other
        // error gives up this file, but the following ones are still tried.
        for (SInt32 versuch = 1; versuch <= 100; ++versuch) {
            const std::string ziel =
                zielordner + "/" + pv::browser::Dropaliasname(i, name, wort.str(), versuch);
            if (::symlink(quelle.c_str(), ziel.c_str()) == 0) break;
            // errno is saved at once, because the console output below may change it.
            const int e = errno;
            if (G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole)
                Diagnosezeileausgeben("PV error in PrvRenameUnicode: " + std::to_string(e));
            if (e == EEXIST) continue;
            if (fehler == 0) {
                fehler = e;
                fehlername = Str255(b->Dropliste[std::size_t(i)].spec.name);
            }
            break;
        }
    }
    if (fehler != 0) Systemalrtausfuehren(pv::files::ErrnoToOSErr(fehler), fehlername, 0);
}

// Renames the drop list's files by the rename dialog's pattern: batch
// function 35 over the batch list of the drop items, in their order; the
// drop items then name the files under their new names.
void Browserrenamedrop(Browserrec* b) {
    if (!b || b->Dropliste.empty()) return;
    // The files are gathered in list order and shown to the rename dialog first; cancelling there
    // leaves files and list as they were.
    std::vector<pv::batch::Umbenennendatei> dateien;
    for (const Browserrec::Dropitem& item : b->Dropliste) {
        pv::batch::Umbenennendatei d;
        d.spec = item.spec;
        d.typ = item.typ;
        d.creator = item.creator;
        d.datenlaenge = item.datenlaenge;
        d.resourcelaenge = item.resourcelaenge;
        pv::batch::Umbenennendateilesen(d);
        dateien.push_back(d);
    }
    if (!pv::batch::Umbenennenfragen(dateien)) return;
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    Mfdateihdl liste = nullptr;
    SInt32 anzahl = 0, ordner = 0;
    if (Listeausdropgenerieren(b, liste, kDropumbenennen, anzahl, ordner) && liste) {
        FSSpec ort{};
        ort.vRefNum = b->Dropliste.front().spec.vRefNum;
        ort.parID = b->Dropliste.front().spec.parID;
        Listekonvertieren(mf.get(), liste, kDropumbenennen, nullptr, nullptr, &ort);
        // Each entry names the drop item it was made from by its file.
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) {
            const Mfdateirec& r = **e;
            // An empty new name means that this entry was not renamed, and its drop item stays as
            // it is.
            if (r.Umbenanntspec.name.length() == 0) continue;
            for (Browserrec::Dropitem& item : b->Dropliste)
                if (item.spec.vRefNum == r.Vrefnum && item.spec.parID == r.Parid && Str255(item.spec.name) == r.Name) {
                    // The item is found by its old volume, folder and name, and only its spec is
                    // replaced, so its place and selection stay. This has to happen before
                    // Listeloeschen takes the entries away.
                    item.spec = r.Umbenanntspec;
                    break;
                }
        }
    }
    Listeloeschen(liste);
    Browserrenamedropaktualisieren(b);
}

// Clicks in the drop area.
void Klickindropliste(Browserrec* b, Point p, const EventRecord& event) {
    if (!b) return;
    Setactivecontext(b, 1, false);
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    // The time is taken before any drawing, so that slow previews count towards the double-click
    // interval.
    const UInt32 down = TickCount();
    // The division by 82 is the reverse of the spacing in DropCell: a click 170 pixels into the
    // strip with a scroll value of 3 gives 2 + 3 = 5.
    const SInt32 index = (p.h - inhalt.left) / 82 + b->Dropscrollwert;
    auto neu = [&](SInt32 i, bool an) {
        b->Dropliste[std::size_t(i)].selected = an;
        Dropitemausgeben(b, i);
    };
    // A click behind the last item clears the selection and ends there, without a drag.
    if (index < 0 || index >= SInt32(b->Dropliste.size())) {
        for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i)
            if (b->Dropliste[std::size_t(i)].selected) neu(i, false);
        return;
    }
    const bool shift = (event.modifiers & shiftKey) != 0, befehl = (event.modifiers & cmdKey) != 0;
    if (!shift && !befehl)
        for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i)
            if (i != index && b->Dropliste[std::size_t(i)].selected) neu(i, false);
    if (shift) {
        SInt32 f = -1;
        for (SInt32 i = 0; i < SInt32(b->Dropliste.size()) && f < 0; ++i)
            if (b->Dropliste[std::size_t(i)].selected) f = i;
        // Shift fills the range between the first selected item and the clicked one, without its
        // ends: with items 2 and 5 the loop selects 3 and 4. Item 2 is selected already, and 5
        // follows in the next call.
        if (f >= 0)
            for (SInt32 i = std::min(f, index) + 1; i < std::max(f, index); ++i) neu(i, true);
    }
    // The command key toggles the clicked item; otherwise it ends up selected, even if it was so
    // before.
    neu(index, befehl ? !b->Dropliste[std::size_t(index)].selected : true);
    // The new selection is put on the screen before the wait below, or the click would seem to
    // have no effect until then.
    PrvFlushWindow(b->Browserfenster);
    const UInt32 interval = GetDblTime(), vergangen = TickCount() - down;
    // Only the rest of the double-click time is waited for: 10 ticks gone out of 30 leave 20. The
    // comparison also keeps the unsigned subtraction from wrapping when drawing took longer.
    if (vergangen < interval) PrvDelay(interval - vergangen, interval);
    EventRecord naechstes{};
    // EventAvail only looks at the next click. It is taken from the queue, and the file opened, if
    // it lies in the strip; a click elsewhere stays queued for its own handling.
    if (EventAvail(mDownMask, &naechstes)) {
        GlobalToLocal(&naechstes.where);
        if (PtInRect(naechstes.where, &inhalt)) {
            GetNextEvent(mDownMask, &naechstes);
            Browserdateioeffnen(b->Dropliste[std::size_t(index)].spec, '\?\?\?\?');
            return;
        }
    }
    // A button still held after the double-click time means a drag, which then starts with the
    // selection just made.
    if (StillDown()) Browserdropdragstarten(b, event);
}
