/*
 * Turns the selected entries of a browser window into a drag and takes drops on its folder list,
 * thumbnails, drop area and favourites. On the way out, Ziehen creates the drag, has its data and
 * outline attached and tracks it; a block of entries on item 1 serves the program's own windows,
 * while file records and URLs serve others. While a drag moves, Browsertrackingroutine keeps the
 * target, the highlight flags and the marks in the Browserrec, and Browserreceiveroutine reads
 * them, so a file drop depends on the tracking before it. The receive handler does not copy or
 * move files itself: it leaves the block and the mode in the record, and Browsercopy carries them
 * out when called. Frames and the insertion line are drawn in XOR, so they have to be erased with
 * the same geometry and pattern before their state changes.
 */
#include "browser/BrowserDrags.h"
#include "browser/BrowserLayout.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "processing/PictHandles.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserSelection.h"
#include "browser/DropList.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/SmallServices.h"
#include "metadata/IptcFields.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Icons.h"
#include "platform/ui/SysBeep.h"
#include "prefs/FolderRecord.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "foundation/Aliases.h"
#include "foundation/Utilities.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "windows/DragHandlers.h"

namespace pv::windows::browserdrag {
namespace {

// Where the fields of an entry lie in its 1,516 bytes (big-endian).
constexpr std::size_t kArt = 0, kName = 2, kVolume = 66, kParid = 68, kOrdnerid = 72, kDatenlaenge = 76,
                      kResourcelaenge = 80, kCreator = 84, kTyp = 88, kSelektiert = 92;
constexpr std::size_t kHfsgroesse = 80;

void Schreiben16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v >> 8);
    p[1] = UInt8(v);
}
// Writes the highest byte first whatever the machine's own order, so that the block matches what
// Lesen32 puts together again. 0x01020304 becomes the bytes 1, 2, 3, 4.
void Schreiben32(UInt8* p, UInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (24 - 8 * i));
}
UInt16 Lesen16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
// The first bytes are widened to UInt32 before the shift; as plain int a byte of 128 or more
// shifted by 24 would run into the sign bit.
UInt32 Lesen32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// Finder type and creator of a file (0 for folders and unreadable files).
void Finderinfo(const FSSpec& spec, OSType& typ, OSType& creator) {
    FInfo info{};
    // Both results are cleared before the query, so a failed call leaves zeros and not the
    // caller's old values.
    typ = creator = 0;
    if (FSpGetFInfo(&spec, &info) == noErr) {
        typ = info.fdType;
        creator = info.fdCreator;
    }
}

// Builds the URL from the file's path byte by byte: ASCII letters, digits and the characters / - .
// _ ~ stay, other bytes become a per cent sign and two hex digits. A space (0x20) gives "%20", and
// a character of several bytes gives one such group per byte. An empty string means that the file
// has no path, and callers then leave the URL flavor out.
std::string Dateiurl(const FSSpec& spec) {
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return {};
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : pfad) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace

// Copies the browser's linked list in its order, so an index in the result is the entry's index in
// the window; Browsersetkeyword relies on that for Keywordzielindex. A null browser gives an empty
// list.
std::vector<Browsereintraginfo> Eintraege(const Browserrec* browser) {
    std::vector<Browsereintraginfo> liste;
    if (browser)
        for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) liste.push_back(Browsereintraginfoaus(*e));
    return liste;
}

// Packs each selected entry into one fixed-size record, the form in which a drag carries entries
// between the program's windows. Eintraegeausblock is the reverse and must keep to the same
// offsets. Fields that cannot be read stay zero, since the record is cleared when the block grows;
// the entry itself is still included.
std::vector<UInt8> Eintragblock(const Browserrec* browser) {
    std::vector<UInt8> block;
    if (!browser) return block;
    for (const Browsereintraginfo& e : Eintraege(browser)) {
        if (!e.selected) continue;
        const std::size_t at = block.size();
        block.resize(at + kBrowsereintraggroesse, 0);
        // Taken anew for each entry, because the resize before it may move the whole block and
        // leave an earlier pointer dangling.
        UInt8* p = block.data() + at;
        Schreiben16(p + kArt, e.folder ? 1 : 0);
        // The name field runs from byte 2 to byte 65: one length byte and up to 63 characters. A
        // longer name is cut to 63 so that it cannot run into the volume number at byte 66.
        const UInt8 laenge = std::min<UInt8>(e.spec.name[0], 63);
        p[kName] = laenge;
        std::memcpy(p + kName + 1, &e.spec.name[1], laenge);
        Schreiben16(p + kVolume, UInt16(e.spec.vRefNum));
        Schreiben32(p + kParid, UInt32(e.spec.parID));
        OSType typ = 0, creator = 0;
        if (e.folder) {
            SInt32 ordner = 0;
            if (Getspecdirid(Str255(e.spec.name), e.spec.parID, e.spec.vRefNum, ordner) == noErr)
                Schreiben32(p + kOrdnerid, UInt32(ordner));
        } else {
            SInt32 daten = 0, resource = 0;
            if (Getfilesizes(e.spec, daten, resource) == noErr) {
                Schreiben32(p + kDatenlaenge, UInt32(daten));
                Schreiben32(p + kResourcelaenge, UInt32(resource));
            }
            Finderinfo(e.spec, typ, creator);
        }
        Schreiben32(p + kCreator, creator);
        Schreiben32(p + kTyp, typ);
        p[kSelektiert] = 1;
    }
    return block;
}

// Accepts a block only when its size is a whole multiple of the record size; one odd byte makes
// the whole block count as empty. Entries without a name are dropped, so the result can be shorter
// than the number of records. The length byte is capped at 63 again here, because the block comes
// from drag data.
std::vector<Abgelegtereintrag> Eintraegeausblock(const std::vector<UInt8>& block) {
    std::vector<Abgelegtereintrag> eintraege;
    if (block.empty() || block.size() % kBrowsereintraggroesse != 0) return eintraege;
    for (std::size_t at = 0; at < block.size(); at += kBrowsereintraggroesse) {
        const UInt8* p = block.data() + at;
        Abgelegtereintrag e;
        e.Art = SInt16(Lesen16(p + kArt)) == 1 ? 1 : 0;
        const UInt8 laenge = std::min<UInt8>(p[kName], 63);
        e.Name[0] = laenge;
        std::memcpy(&e.Name[1], p + kName + 1, laenge);
        e.Vrefnum = SInt16(Lesen16(p + kVolume));
        e.Parid = SInt32(Lesen32(p + kParid));
        e.Datengroesse = SInt32(Lesen32(p + kDatenlaenge));
        e.Resourcegroesse = SInt32(Lesen32(p + kResourcelaenge));
        e.Creator = Lesen32(p + kCreator);
        e.Dateityp = Lesen32(p + kTyp);
        if (laenge > 0) eintraege.push_back(e);
    }
    return eintraege;
}

// Decides between move, copy and alias. Option alone copies, Option with Command makes an alias,
// and Command alone changes nothing. Without Option, files move within a volume and are copied
// between volumes: from volume -1 to -1 is a move, from -1 to -2 a copy, unless the setting
// Browserdodraganddrop makes that a move too. The tracking code uses the result as cursor, the
// receive code as mode.
SInt16 Kopiermodus(EventModifiers tasten, SInt16 quellvolume, SInt16 zielvolume) {
    if (tasten & optionKey) return (tasten & cmdKey) ? kAlias : kKopieren;
    const Parameterrec* p = G_origingParameterPtr;
    if ((p && p->Browserdodraganddrop) || quellvolume == zielvolume) return kVerschieben;
    return kKopieren;
}

}  // namespace pv::windows::browserdrag

using namespace pv::windows::browserdrag;

namespace {

// The 'hfs ' record of a file: type, creator, Finder flags 0, volume,
// parent folder and the name in 64 bytes.
std::vector<UInt8> Hfsrecord(const FSSpec& spec, OSType typ, OSType creator) {
    // The layout must match what Itemdatei reads: type at 0, creator at 4, flags at 8, volume at
    // 10, parent folder at 12, name length at 16 and the name from 17. With at most 63 characters
    // the name ends exactly at byte 80.
    std::vector<UInt8> d(80, 0);
    for (int i = 0; i < 4; ++i) {
        d[i] = UInt8(typ >> (24 - 8 * i));
        d[4 + i] = UInt8(creator >> (24 - 8 * i));
        d[12 + i] = UInt8(UInt32(spec.parID) >> (24 - 8 * i));
    }
    d[10] = UInt8(UInt16(spec.vRefNum) >> 8);
    d[11] = UInt8(spec.vRefNum);
    const UInt8 laenge = std::min<UInt8>(spec.name[0], 63);
    d[16] = laenge;
    std::memcpy(&d[17], &spec.name[1], laenge);
    return d;
}

// The file of an item: its 'hfs ' record, else its file URL.
bool Itemdatei(DragRef drag, DragItemRef item, FSSpec& spec, OSType& typ, OSType& creator) {
    // Tries the 'hfs ' record first, since it holds type and creator without a look at the disk. A
    // record of any size but 80 bytes is ignored and the URL is tried; a record of the right size
    // with an empty name gives false at once.
    UInt8 d[80] = {};
    Size groesse = sizeof d;
    typ = creator = 0;
    if (GetFlavorData(drag, item, FourCC("hfs "), d, &groesse, 0) == noErr && groesse == 80) {
        typ = OSType(d[0]) << 24 | OSType(d[1]) << 16 | OSType(d[2]) << 8 | d[3];
        creator = OSType(d[4]) << 24 | OSType(d[5]) << 16 | OSType(d[6]) << 8 | d[7];
        spec.vRefNum = SInt16(UInt16(d[10] << 8 | d[11]));
        spec.parID = SInt32(UInt32(d[12]) << 24 | UInt32(d[13]) << 16 | UInt32(d[14]) << 8 | d[15]);
        const UInt8 laenge = std::min<UInt8>(d[16], 63);
        spec.name[0] = laenge;
        std::memcpy(&spec.name[1], &d[17], laenge);
        return laenge > 0;
    }
    Size ulaenge = 0;
    if (GetFlavorDataSize(drag, item, FourCC("furl"), &ulaenge) != noErr || ulaenge <= 7 || ulaenge > 65536) return false;
    std::string url(size_t(ulaenge), '\0');
    if (GetFlavorData(drag, item, FourCC("furl"), url.data(), &ulaenge, 0) != noErr) return false;
    url.resize(size_t(ulaenge));
    if (url.rfind("file://", 0) != 0) return false;
    std::string pfad;
    for (size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(UInt8(url[i + 1])) && std::isxdigit(UInt8(url[i + 2]))) {
            pfad += char(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            pfad += url[i];
        }
    }
    // "file://host/path": the path starts at the first slash.
    const size_t schraeg = pfad.find('/');
    if (schraeg == std::string::npos) return false;
    if (pv::files::PathToSpec(pfad.substr(schraeg), spec) != noErr) return false;
    // A URL carries no type or creator, so they are looked up on disk; when that fails they stay 0
    // and the item still counts as a file.
    Finderinfo(spec, typ, creator);
    return true;
}

// Reads an item's 'brsw' block: its size first, then the data. Every failure, including a lack of
// memory, gives an empty vector, which callers treat as "no entries here". The second resize
// follows the size that was really delivered.
std::vector<UInt8> Blocklesen(DragRef drag, DragItemRef item) {
    Size groesse = 0;
    if (GetFlavorDataSize(drag, item, FourCC("brsw"), &groesse) != noErr || groesse <= 0) return {};
    std::vector<UInt8> block;
    try {
        block.resize(static_cast<size_t>(groesse));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (GetFlavorData(drag, item, FourCC("brsw"), block.data(), &groesse, 0) != noErr) return {};
    block.resize(static_cast<size_t>(groesse));
    return block;
}

// The first entry stands for the whole block when the drop mode is chosen; 0 when the block holds
// no usable entry.
SInt16 Blockvolume(const std::vector<UInt8>& block) {
    const std::vector<Abgelegtereintrag> e = Eintraegeausblock(block);
    return e.empty() ? 0 : e.front().Vrefnum;
}

// Asks for the flavor's flags just to learn whether the item has the flavor; the data is not
// fetched.
bool Bietet(DragRef drag, DragItemRef item, FlavorType typ) {
    FlavorFlags flags = 0;
    return GetFlavorFlags(drag, item, typ, &flags) == noErr;
}

// Volume and folder of the dragged files: those of the first item that
// names a file, else of the first entry of the 'brsw' block (a drag too
// large for file items carries only the block).
bool Quellordner(DragRef drag, SInt16& volume, SInt32& ordner) {
    // The results are written only on success, so callers set them to 0 beforehand and look at the
    // return value before they use them. The first readable item decides for the whole drag.
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return false;
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        FSSpec spec{};
        OSType typ = 0, creator = 0;
        if (!Itemdatei(drag, item, spec, typ, creator)) continue;
        volume = spec.vRefNum;
        ordner = spec.parID;
        return true;
    }
    // Browserdragdatenhinzufuegen attaches the block to item 1, so this is the item to ask when no
    // item named a file.
    const std::vector<Abgelegtereintrag> e = Eintraegeausblock(Blocklesen(drag, 1));
    if (e.empty()) return false;
    volume = e.front().Vrefnum;
    ordner = e.front().Parid;
    return true;
}

// The drag reports the mouse in screen coordinates, while the panes and cells are kept in window
// coordinates. GlobalToLocal works on the current port, hence the switch to the window's port and
// back.
Point Lokalemaus(WindowRef window, DragRef drag) {
    Point maus{};
    GetDragMouse(drag, &maus, nullptr);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    GlobalToLocal(&maus);
    SetPort(alt);
    return maus;
}

// Draws in the browser window's port, clipped to `bereich`; port, clip and
// pen are as before afterwards.
template <class Zeichnen>
void Imfenster(Browserrec* b, const Rect& bereich, Zeichnen zeichnen) {
    // Without a window nothing is drawn and `zeichnen` is not called, so it should hold drawing
    // only and no change of state that the caller counts on.
    if (!b->Browserfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    // The old clip is saved before ClipRect replaces it. PenNormal resets size, mode and pattern,
    // so an XOR pen set by `zeichnen` does not leak into later drawing in this port.
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&bereich);
    zeichnen();
    PenNormal();
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(alt);
}

// The panes a drag meets, as the window's layout places them (empty when
// not shown).
Rect Thumbs(Browserrec* b) {
    Rect r{};
    Itemrectholen(b, r);
    return r;
}
Rect Ordnerliste(Browserrec* b) {
    Rect r{};
    // With the side list closed the rectangle stays 0,0,0,0, which contains no point, so the hit
    // tests in Browsertrackingroutine pass over this pane without a check of their own. Favoriten
    // works the same way.
    if (b->Listebreite > 0) Listerectholen(b, r);
    return r;
}
Rect Favoriten(Browserrec* b) {
    Rect r{};
    if (b->Listebreite > 0) Favoriterectholen(b, r);
    return r;
}
Rect Dropflaeche(Browserrec* b) {
    Rect r{};
    Droprectinhaltholen(b, r);
    return r;
}

// A frame around a thumbnail cell in XOR (drawn again, it goes): grey for a
// folder target, black for a keyword target.
void Rahmenxor(Browserrec* b, const Rect& r, bool grau) {
    // Clipping to the thumbnail area keeps the frame of a cell that is partly out of view off the
    // neighbouring panes. The erasing call has to come with the same rectangle and the same
    // `grau`, or the second XOR leaves traces.
    Imfenster(b, Thumbs(b), [&] {
        PenSize(2, 2);
        PenMode(patXor);
        if (grau) {
            Pattern muster;
            PenPat(GetQDGlobalsGray(&muster));
        }
        FrameRect(&r);
    });
}

void Rahmenloeschen(Browserrec* b) {
    // The pattern is not stored with the frame but derived again: keyword frames are drawn black
    // during text drags, folder frames grey otherwise. Textdrag must therefore not change while a
    // cell is framed.
    if (b->Zellegerahmt) Rahmenxor(b, b->Gerahmtezelle, !b->Textdrag);
    b->Zellegerahmt = false;
}

// The insertion line of the drop area before visible cell `p`, in XOR.
void Einfuegelinie(Browserrec* b, SInt32 p) {
    const Rect flaeche = Dropflaeche(b);
    // Items of the drop area are 80 pixels wide at a step of 82, the first one starting at left +
    // 1. For p = 2 the line is at left + 163, where item 1 ends, and its two pixels fill the gap
    // before item 2 at left + 165.
    const SInt16 h = SInt16(flaeche.left + 82 * p - 1);
    Imfenster(b, flaeche, [&] {
        PenSize(2, 2);
        PenMode(patXor);
        MoveTo(h, SInt16(flaeche.top + 2));
        LineTo(h, SInt16(flaeche.bottom - 3));
    });
}

// Drawing the line a second time removes it, so it must be called before Dropmarke is changed or
// the area is scrolled; the stored position says where the line stands. Calling it with no line
// shown does nothing.
void Einfuegelinieloeschen(Browserrec* b) {
    if (b->Dropmarkegezeigt && b->Dropmarke >= 0) Einfuegelinie(b, b->Dropmarke);
    b->Dropmarkegezeigt = false;
}

// The entry index under the local point in the thumbnail grid; -1 outside.
SInt32 Zellenindex(Browserrec* b, Point maus, Rect& zelle, Browsereintraginfo& info) {
    // The cell sizes are divisors below, so a grid that is not laid out yet is turned away first.
    if (b->Zellenbreite <= 0 || b->Zellenhoehe <= 0 || b->Spalten <= 0) return -1;
    const Rect thumbs = Thumbs(b);
    if (!PtInRect(maus, &thumbs)) return -1;
    // The point lies inside the area, so both quotients are 0 or more. With cells of 100 by 120, 5
    // columns and Erstezeile 2, a point 250 right and 130 down is column 2, row 1, and the index
    // is 2 + 5 * (1 + 2) = 17.
    const SInt32 spalte = (maus.h - thumbs.left) / b->Zellenbreite;
    const SInt32 zeile = (maus.v - thumbs.top) / b->Zellenhoehe;
    // The area can be wider than its columns; without this check a point in the rest at the right
    // would count as the first cell of the next row.
    if (spalte >= b->Spalten) return -1;
    const SInt64 index = spalte + SInt64(b->Spalten) * (zeile + b->Erstezeile);
    if (index < 0 || index >= b->Eintraganzahl || !Browsereintragholen(b, SInt32(index), info)) return -1;
    // The cell is given in window coordinates, from the visible row and not from the entry's
    // absolute row, and it is set only when an entry was found.
    zelle.left = SInt16(thumbs.left + spalte * b->Zellenbreite);
    zelle.top = SInt16(thumbs.top + zeile * b->Zellenhoehe);
    zelle.right = SInt16(zelle.left + b->Zellenbreite);
    zelle.bottom = SInt16(zelle.top + b->Zellenhoehe);
    return SInt32(index);
}

// The file entry under the pointer framed for keywords (the frame of
// another cell erased first); true while a cell is framed.
bool Keywordziel(Browserrec* b, Point maus) {
    Rect zelle{};
    Browsereintraginfo e;
    const SInt32 index = Zellenindex(b, maus, zelle, e);
    if (index < 0 || e.folder) {
        Rahmenloeschen(b);
        return false;
    }
    // The inset rectangle is the one that is drawn, compared and stored. Comparing the full cell
    // with the stored frame would never match and would make the frame flicker at each pass.
    InsetRect(&zelle, 2, 2);
    if (b->Zellegerahmt && !EqualRect(&b->Gerahmtezelle, &zelle)) Rahmenloeschen(b);
    if (!b->Zellegerahmt) {
        Rahmenxor(b, zelle, false);
        b->Zellegerahmt = true;
        b->Gerahmtezelle = zelle;
    }
    // Keywordsempfangen looks the entry up by this index at the drop, together with Zellegerahmt;
    // an index from an earlier cell has no effect once the frame is gone.
    b->Keywordzielindex = index;
    return true;
}

// The folder entry under the pointer (its top-left corner) as the target,
// else the browser's own folder; the cursor (`cursor` over the background).
SInt16 Ordnereintragziel(Browserrec* b, Point maus, DragRef drag, EventModifiers tasten, SInt16 cursor) {
    SInt16 quellvolume = 0;
    SInt32 quellordner = 0;
    // When the source folder cannot be found, the checks against it are skipped and the target's
    // own volume stands in for the source, so that Kopiermodus gives a move unless Option is held.
    const bool quelle = Quellordner(drag, quellvolume, quellordner);
    Rect zelle{};
    Browsereintraginfo e;
    const SInt32 index = Zellenindex(b, maus, zelle, e);
    bool ziel = false;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    if (index >= 0) {
        // Just the corner of 20 by 20 pixels counts, where Ordnermarkenzeichnen puts its 16-pixel
        // mark at an offset of 2; the rest of the cell belongs to the background, so that files
        // can still be dropped into the open folder. Selected folders are no targets.
        if (e.folder && !e.selected && maus.h < zelle.left + 20 && maus.v < zelle.top + 20 &&
            Getspecdirid(Str255(e.spec.name), e.spec.parID, e.spec.vRefNum, ordner) == noErr) {
            volume = e.spec.vRefNum;
            // The folder the files already lie in is refused as a target; the pass then goes on as
            // if the pointer were over the background.
            ziel = !(quelle && volume == quellvolume && ordner == quellordner);
        }
    }
    if (ziel) {
        // Frame and target are set together. As long as the same cell stays framed, later passes
        // leave both alone and work out the cursor again, since the modifier keys can change
        // during the drag.
        if (!b->Zellegerahmt) {
            Rahmenxor(b, zelle, true);
            b->Zellegerahmt = true;
            b->Gerahmtezelle = zelle;
            b->Dropzielvolume = volume;
            b->Dropzielordner = ordner;
            return Kopiermodus(tasten, quelle ? quellvolume : volume, volume);
        }
        if (EqualRect(&b->Gerahmtezelle, &zelle)) return Kopiermodus(tasten, quelle ? quellvolume : volume, volume);
        // Another cell is framed: it goes now, this one is framed next time.
    }
    // Back to the background: the target becomes the window's own folder. If the files come from
    // that very folder there is nothing to do, and the cursor says so; otherwise the cursor chosen
    // by the caller stands.
    Rahmenloeschen(b);
    b->Dropzielvolume = b->Ordnervol;
    b->Dropzielordner = b->Ordnerid;
    if (quelle && b->Ordnervol == quellvolume && b->Ordnerid == quellordner) return kKeinablegen;
    return cursor;
}

// Draws folder tree row `zeile` plain or highlighted, its icon and name
// erased first.
void Ordnerzeilezeichnen(Browserrec* b, SInt32 zeile, SInt32 hoehe, SInt32 grundlinie, bool hervorgehoben) {
    const Browserrec::Ordnerzeile& z = b->Ordnerzeilen[size_t(zeile)];
    Imfenster(b, Ordnerliste(b), [&] {
        // The highlight is drawn into the icon and the name, so both are erased before
        // Drawblisteitem draws the row in its new state; otherwise the old look would show
        // through.
        EraseRect(&z.Iconrect);
        EraseRect(&z.Namerect);
    });
    Drawblisteitem(b, zeile, hoehe, grundlinie, hervorgehoben, zeile - b->Ersteordnerzeile, false);
}

void Listenzielloeschen(Browserrec* b) {
    if (!b->Ordnerzeilehilite) return;
    // The state is cleared before the row number is checked, so the highlight counts as gone even
    // if the list has become shorter since and there is no row left to redraw.
    b->Ordnerzeilehilite = false;
    const SInt32 zeile = b->Ordnerzeilenummer;
    b->Ordnerzeilenummer = -1;
    if (zeile < 0 || zeile >= SInt32(b->Ordnerzeilen.size())) return;
    SInt32 grundlinie = 0;
    const SInt32 hoehe = Blistehoehe(b, grundlinie);
    Ordnerzeilezeichnen(b, zeile, hoehe, grundlinie, false);
}

// The folder tree row under the pointer (its icon or name) as the target;
// the cursor.
SInt16 Listenziel(Browserrec* b, Point maus, DragRef drag, EventModifiers tasten) {
    SInt32 grundlinie = 0;
    // A height of at least 1 makes the row positions below grow, so the loop still reaches its
    // stop at the lower edge of the list.
    const SInt32 hoehe = std::max<SInt32>(Blistehoehe(b, grundlinie), 1);
    Rect fenster{};
    GetWindowPortBounds(b->Browserfenster, &fenster);
    SInt32 zeile = -1;
    const Rect liste = Ordnerliste(b);
    for (SInt32 k = std::max<SInt32>(b->Ersteordnerzeile, 0); k < SInt32(b->Ordnerzeilen.size()); ++k) {
        const SInt32 oben = liste.top + (k - b->Ersteordnerzeile) * hoehe;
        if (oben >= liste.bottom) break;
        // Rows are found over the whole width from the window's left edge, but just a hit on the
        // icon or the name makes a row the target, as tested further down.
        const Rect r{SInt16(oben), fenster.left, SInt16(oben + hoehe), liste.right};
        if (PtInRect(maus, &r)) {
            zeile = k;
            break;
        }
    }
    SInt16 quellvolume = 0;
    SInt32 quellordner = 0;
    const bool quelle = Quellordner(drag, quellvolume, quellordner);
    if (zeile >= 0) {
        const Browserrec::Ordnerzeile& z = b->Ordnerzeilen[size_t(zeile)];
        const bool eigener = quelle && z.Vrefnum == quellvolume && z.Dirid == quellordner;
        if (!eigener && (PtInRect(maus, &z.Iconrect) || PtInRect(maus, &z.Namerect))) {
            // When another row is still highlighted, this pass removes that highlight and refuses
            // the drop; the next pass over the same spot highlights the new row. Highlight and
            // target therefore never name different rows.
            if (b->Ordnerzeilehilite && b->Ordnerzeilenummer != zeile) {
                Listenzielloeschen(b);
                return kKeinablegen;
            }
            if (!b->Ordnerzeilehilite) {
                Ordnerzeilezeichnen(b, zeile, hoehe, grundlinie, true);
                b->Ordnerzeilehilite = true;
                b->Ordnerzeilenummer = zeile;
                // The target is stored when the row is first highlighted. Later passes over the
                // same row read it from the record and recompute just the mode.
                b->Dropzielvolume = z.Vrefnum;
                b->Dropzielordner = z.Dirid;
            }
            return Kopiermodus(tasten, quelle ? quellvolume : b->Dropzielvolume, b->Dropzielvolume);
        }
    }
    Listenzielloeschen(b);
    return kKeinablegen;
}

// The index is reset to -1 even when nothing was highlighted, because Browserreceiveroutine takes
// a negative index with the area highlighted as a drop on the background.
void Favoritloeschen(Browserrec* b) {
    if (b->Favorithilite && b->Favoritindex >= 0) Redrawonefavorite(b, b->Favoritindex, false);
    b->Favorithilite = false;
    b->Favoritindex = -1;
}

// The favourite under the pointer as the target, else the background of the
// area (a drop there adds favourites); the cursor.
SInt16 Favoritenziel(Browserrec* b, Point maus, DragRef drag, EventModifiers tasten) {
    SInt32 grundlinie = 0;
    const SInt32 hoehe = std::max<SInt32>(Blistehoehe(b, grundlinie), 1);
    const Rect bereich = Favoriten(b);
    // Rows begin 2 pixels below the top of the area, and the first visible favourite is added.
    // With rows of 16 pixels and Erstesfavorit 3, a point 40 pixels down gives 38 / 16 = 2 and so
    // favourite 5. The minimum height of 1 above keeps the division defined.
    const SInt32 i = (maus.v - bereich.top - 2) / hoehe + b->Erstesfavorit;
    const Folderrec* f = G_folderptr;
    // The count comes from the preferences record and is forced into the range of the array before
    // it limits the index; without a record there are no favourites and the whole area is
    // background.
    const SInt32 anzahl = f ? std::clamp<SInt32>(f->Favoritecount, 0, kFavouritesMax) : 0;
    if (i >= 0 && i < anzahl) {
        if (!(b->Favorithilite && b->Favoritindex == i)) {
            Favoritloeschen(b);
            Redrawonefavorite(b, i, true);
        }
        b->Favorithilite = true;
        b->Favoritindex = i;
        const SInt16 oben = SInt16(bereich.top + 2 + (i - b->Erstesfavorit) * hoehe);
        b->Favoritrect = Rect{oben, bereich.left, SInt16(oben + hoehe), bereich.right};
        FSSpec spec{};
        SInt32 ordner = 0;
        // A favourite whose alias or folder cannot be found stays highlighted but takes no drop.
        // The target fields then still hold their earlier values, so the refusing cursor is what
        // keeps them from being used.
        if (Getaliasspecrec(f->Favoritebrowseritems[i], spec) != noErr ||
            Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, ordner) != noErr)
            return kKeinablegen;
        b->Dropzielvolume = spec.vRefNum;
        b->Dropzielordner = ordner;
        SInt16 quellvolume = 0;
        SInt32 quellordner = 0;
        const bool quelle = Quellordner(drag, quellvolume, quellordner);
        return Kopiermodus(tasten, quelle ? quellvolume : spec.vRefNum, spec.vRefNum);
    }
    Favoritloeschen(b);
    // Over the background Favoritindex is now -1, and a drop there adds to the favourites instead
    // of moving files. The target is set to the window's own folder so that none from an earlier
    // row remains.
    b->Dropzielvolume = b->Ordnervol;
    b->Dropzielordner = b->Ordnerid;
    return kVerschieben;
}

// The areas of a browser window that take drops.
enum class Bereich { keiner, liste, thumbs, drop, favoriten };

// Removes the marks and highlights of every area but `bleibt`.
void Markenentfernen(Browserrec* b, DragRef drag, Bereich bleibt) {
    // The marks inside the areas go first, each by its own routine, then the highlight of the
    // area. Callers run this before Hilitezeigen, so the old highlight is taken away before the
    // new area shows its own.
    if (bleibt != Bereich::drop) Einfuegelinieloeschen(b);
    if (bleibt != Bereich::liste) Listenzielloeschen(b);
    if (bleibt != Bereich::thumbs) Rahmenloeschen(b);
    if (bleibt != Bereich::favoriten) Favoritloeschen(b);
    bool* flags[] = {&b->Listehilite, &b->Thumbhilite, &b->Drophilite, &b->Favoritenhilite};
    const Bereich bereiche[] = {Bereich::liste, Bereich::thumbs, Bereich::drop, Bereich::favoriten};
    // However many flags were set, the drag's highlight is hidden once, and not at all when the
    // pointer stays in the same area.
    bool verbergen = false;
    for (int k = 0; k < 4; ++k)
        if (bereiche[k] != bleibt && *flags[k]) {
            *flags[k] = false;
            verbergen = true;
        }
    if (verbergen) HideDragHilite(drag);
}

void Hilitezeigen(DragRef drag, bool& gezeigt, const Rect& bereich) {
    // The flag is set only when the highlight was really shown, so a failed attempt is repeated at
    // the next pass and nothing is hidden later that never appeared.
    if (!gezeigt && pv::ui::drag::ShowHiliteRect(drag, bereich)) gezeigt = true;
}

// Marks the visible folder entries as places to drop on (colour icon 800
// at each cell's top-left), or draws those cells afresh.
void Ordnermarkenzeichnen(Browserrec* b, bool zeigen) {
    if (!b->Browserfenster || b->Spalten <= 0 || b->Zellenbreite <= 0 || b->Zellenhoehe <= 0) return;
    const SInt32 erste = std::max<SInt32>(b->Erstezeile, 0);
    // Only entries in view are handled. With Erstezeile 2, 5 columns and 4 visible rows these are
    // the indexes 10 to 29, fewer when the list ends earlier.
    const SInt32 von = erste * b->Spalten;
    const SInt32 bis = std::min<SInt32>(b->Eintraganzahl, (erste + b->Sichtbarezeilen) * b->Spalten);
    // One icon is loaded for all cells and disposed of at the end. If it cannot be loaded, no
    // marks are drawn, and the drag works without them.
    CIconHandle icon = zeigen ? GetCIcon(kOrdnermarke) : nullptr;
    if (zeigen && !icon) return;
    const Rect thumbs = Thumbs(b);
    Browserdateirec* e = Browserdateiptrmitindexholen(b, von);
    for (SInt32 i = von; i < bis && e; ++i, e = e->Naechster) {
        if (e->Eintragsart != 1) continue;
        const SInt16 h = SInt16((i % b->Spalten) * b->Zellenbreite);
        // Offsets from the area's corner, as Browsereinausgeben gets them; the branch that plots
        // the icon adds the area's position and a margin of 2 pixels itself.
        const SInt16 v = SInt16((i / b->Spalten - erste) * b->Zellenhoehe);
        if (zeigen) {
            const SInt16 links = SInt16(thumbs.left + h + 2), oben = SInt16(thumbs.top + v + 2);
            const Rect r{oben, links, SInt16(oben + 16), SInt16(links + 16)};
            Imfenster(b, thumbs, [&] { PlotCIcon(&r, icon); });
        } else {
            Browsereinausgeben(b, i, h, v);
        }
    }
    if (icon) DisposeCIcon(icon);
}

// The keywords of a text drop: from every item offering `typ` ('utxt'
// converted to UTF-8, 'TEXT' as it is, 'keyW' length-prefixed in 256
// bytes), at most 40; an item of less than 2 bytes fills a slot but is not
// counted. They go to the file entry framed as target.
void Keywordsempfangen(Browserrec* b, DragRef drag, UInt16 anzahl, FlavorType typ) {
    Browsereintraginfo zielinfo;
    // A text drop counts only if tracking left a file cell framed; the entry is fetched again,
    // since the list may have changed since then.
    if (!b->Textdrag || !b->Zellegerahmt || !Browsereintragholen(b, b->Keywordzielindex, zielinfo) || zielinfo.folder)
        return;
    // The block is a 4-byte count followed by slots of 256 bytes, each a length byte and up to 255
    // bytes of text: 4 + 40 * 256 = 10,244 bytes. Browsersetkeyword reads the count from its
    // start.
    Ptr liste = NewPtrClear(4 + kKeywordsmax * 256);
    if (!liste) return;
    SInt32 zahl = 0;
    for (UInt16 i = 1; i <= anzahl && zahl < kKeywordsmax; ++i) {
        DragItemRef item = 0;
        Size groesse = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr || GetFlavorDataSize(drag, item, typ, &groesse) != noErr)
            continue;
        // A 'keyW' item is copied as a complete slot and must fill it exactly. Other text is
        // limited to 255 bytes, which a single length byte can express and `daten` can hold.
        if (typ == FourCC("keyW") ? groesse != 256 : groesse > 255) continue;
        UInt8 daten[256] = {};
        if (GetFlavorData(drag, item, typ, daten, &groesse, 0) != noErr) continue;
        auto* platz = reinterpret_cast<UInt8*>(liste) + 4 + std::size_t(zahl) * 256;
        // The slot may still hold an item that was too short to be counted, so it is cleared
        // before it is used again.
        std::memset(platz, 0, 256);
        if (typ == FourCC("utxt")) {
            char puffer[kUtf8puffergroesse];
            SInt32 laenge = 0;
            GetUTF8FromUnicode(daten, SInt32(groesse), puffer, laenge, false);
            if (laenge == 0) GetUTF8FromUnicode(daten, SInt32(groesse), puffer, laenge, true);
            // At most 255 bytes, never ending inside a character.
            if (laenge > 255) {
                // Goes back while the first byte cut off is a continuation byte. If a character of
                // two bytes starts at 254, the byte at 255 is its second half; the length drops to
                // 254 and the whole character is left out.
                laenge = 255;
                while (laenge > 0 && (UInt8(puffer[laenge]) & 0xC0) == 0x80) --laenge;
            }
            platz[0] = UInt8(laenge);
            std::memcpy(platz + 1, puffer, std::size_t(laenge));
        } else if (typ == FourCC("TEXT")) {
            platz[0] = UInt8(groesse);
            std::memcpy(platz + 1, daten, std::size_t(groesse));
        } else {
            std::memcpy(platz, daten, 256);
        }
        if (groesse >= 2) ++zahl;
    }
    std::memcpy(liste, &zahl, 4);
    Browsersetkeyword(b, liste);
    DisposePtr(liste);
}

// The outline of the region (the region minus itself inset by a pixel),
// its box set as the item's bounds.
OSErr Umrisssetzen(RgnHandle region, DragItemRef item, DragRef drag) {
    // The region passed in is itself turned into the outline, so callers must have joined all
    // cells before. If no helper region can be made it stays a filled shape and the error ends the
    // drag.
    RgnHandle innen = NewRgn();
    if (!innen) return memFullErr;
    CopyRgn(region, innen);
    InsetRgn(innen, 1, 1);
    DiffRgn(region, innen, region);
    DisposeRgn(innen);
    Rect grenzen{};
    GetRegionBounds(region, &grenzen);
    return SetDragItemBounds(drag, item, &grenzen);
}

// Gives the screen position of the window's local point 0,0. The outline of a drag is made in
// screen coordinates, so the region builders add this to their window coordinates.
Point Fensterursprung(WindowRef window) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Point ursprung{0, 0};
    LocalToGlobal(&ursprung);
    SetPort(alt);
    return ursprung;
}

}  // namespace

void Browserdragroutineninstallieren(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    // The browser itself is passed as the reference value; both handlers cast it back to
    // Browserrec, so they have to be removed before the record goes away.
    pv::ui::drag::InstallHandlers(browser->Browserfenster, Browsertrackingroutine, Browserreceiveroutine, browser,
                                  browser->Browsertrackinghandler, browser->Browserreceivehandler);
}

void Browserdragroutinenentfernen(Browserrec* browser) {
    if (!browser) return;
    pv::ui::drag::RemoveHandlers(browser->Browserfenster, browser->Browsertrackinghandler,
                                 browser->Browserreceivehandler);
}

// The flavors are added together with their data while the drag is built, so there is nothing to
// deliver on request.
OSErr Browsersenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }

// Attaches the dragged entries. A single image can go out as a picture alone; in the other case
// items 1 to n each carry a file record and a URL, and item 1 also gets the block with all
// entries. `item` is set to 1, the item that receives the bounds of the whole outline.
OSErr Browserdragdatenhinzufuegen(Browserrec* browser, DragRef drag, DragItemRef& item) {
    const std::vector<Browsereintraginfo> eintraege = Eintraege(browser);
    const std::vector<UInt8> block = Eintragblock(browser);
    const Parameterrec* p = G_origingParameterPtr;
    const std::size_t n = block.size() / kBrowsereintraggroesse;
    // One image file with "browser drag image content": its picture only.
    if (p && p->Browserdragimagecontent && n == 1) {
        for (const Browsereintraginfo& e : eintraege) {
            if (!e.selected || e.folder) continue;
            Bildrec* bild = nullptr;
            // If loading or converting fails, the loop is left and the entry is dragged as an
            // ordinary file further down.
            if (!Bildladen(1, bild, true, e.spec, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild)
                break;
            Handle bildhdl =
                Picthandleerzeugen(bild, bild->Bildbreite, bild->Bildhoehe, false, false, 72, 72, 0, false, false, nullptr, 1, nullptr);
            // The loaded image is released as soon as the picture exists, also when making the
            // picture failed, so no path leaves it open.
            Fensterinhaltloeschen(bild);
            if (!bildhdl) break;
            // AddDragItemFlavor gets the plain pointer behind the handle; the lock keeps the
            // memory in place during the call. The drag holds its own copy, so the handle can be
            // disposed of right after.
            HLock(bildhdl);
            const OSErr err = AddDragItemFlavor(drag, 1, FourCC("PICT"), *bildhdl, GetHandleSize(bildhdl), 0);
            DisposeHandle(bildhdl);
            item = 1;
            return err;
        }
    }
    // Very large drags go to the program's own windows only.
    if (!(p && p->Editlimitdragtofinder && n > 500)) {
        // A long build shows its progress in the status line.
        const UInt32 anfang = TickCount();
        ControlRef balken = nullptr;
        DragItemRef j = 0;
        for (const Browsereintraginfo& e : eintraege) {
            if (!e.selected) continue;
            ++j;
            OSType typ = 0, creator = 0;
            if (!e.folder) Finderinfo(e.spec, typ, creator);
            const std::vector<UInt8> hfs = Hfsrecord(e.spec, typ, creator);
            if (AddDragItemFlavor(drag, j, FourCC("hfs "), hfs.data(), Size(hfs.size()), flavorNotSaved) != noErr)
                break;
            const std::string url = Dateiurl(e.spec);
            if (!url.empty()) AddDragItemFlavor(drag, j, FourCC("furl"), url.data(), Size(url.size()), flavorNotSaved);
            // The bar is touched at every tenth file and not before more than 60 ticks, about one
            // second, have passed, so short drags show none. The test for n = 0 protects the
            // division that gives the percentage.
            if (j % 10 != 0 || TickCount() - anfang <= 60 || !browser->Browserfenster || n == 0) continue;
            if (!balken) {
                Rect statuszeile{};
                Erasestatusline(browser, statuszeile);
                const Rect r{SInt16(statuszeile.top + 1), SInt16(statuszeile.left + 5), SInt16(statuszeile.top + 15),
                             SInt16(statuszeile.left + 105)};
                if (CreateProgressBarControl(browser->Browserfenster, &r, 0, 0, 100, false, &balken) != noErr)
                    balken = nullptr;
            }
            if (balken) {
                // Share of files done: j = 250 of n = 1000 gives 25. The window is flushed at
                // once, since no event loop runs while the drag is being built that would bring
                // the change to the screen.
                SetControl32BitValue(balken, SInt32(100 * std::size_t(j) / n));
                PrvFlushWindow(browser->Browserfenster);
            }
        }
        if (balken) {
            // The status line was erased for the bar, so after the bar is gone the line is cleared
            // and its normal text is written again.
            DisposeControl(balken);
            Rect statuszeile{};
            Erasestatusline(browser, statuszeile);
            Itemsausgeben(browser);
        }
    }
    item = 1;
    // The block is marked as visible to the sending program only. For this reason its presence
    // tells the tracking code that the drag comes from one of the program's own browsers.
    return AddDragItemFlavor(drag, 1, FourCC("brsw"), block.data(), Size(block.size()),
                             flavorSenderOnly | flavorNotSaved);
}

OSErr Browserdragregionerzeugen(Browserrec* browser, RgnHandle& region, DragItemRef item, DragRef drag) {
    const Point ursprung = Fensterursprung(browser->Browserfenster);
    region = NewRgn();
    RgnHandle zelle = NewRgn();
    // The region is handed back even on failure; Ziehen disposes of it whenever it is set, so here
    // just the helper region has to go.
    if (!region || !zelle) {
        if (zelle) DisposeRgn(zelle);
        return memFullErr;
    }
    const SInt32 erster = browser->Erstezeile * browser->Spalten;
    const SInt32 letzter = (browser->Erstezeile + browser->Sichtbarezeilen) * browser->Spalten;
    const Rect thumbs = Thumbs(browser);
    SInt32 i = 0;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++i) {
        // Selected entries outside the visible rows have no place on the screen and are left out
        // of the outline, though they are part of the dragged data. The column count is tested
        // here before it serves as a divisor below.
        if (!e->Markiert || i < erster || i >= letzter || browser->Spalten <= 0) continue;
        Rect r;
        r.left = SInt16(thumbs.left + (i % browser->Spalten) * browser->Zellenbreite + ursprung.h);
        r.top = SInt16(thumbs.top + (i / browser->Spalten - browser->Erstezeile) * browser->Zellenhoehe + ursprung.v);
        r.right = SInt16(r.left + browser->Zellenbreite);
        r.bottom = SInt16(r.top + browser->Zellenhoehe);
        RectRgn(zelle, &r);
        UnionRgn(region, zelle, region);
    }
    DisposeRgn(zelle);
    return Umrisssetzen(region, item, drag);
}

namespace {
using Regionschritt = OSErr (*)(Browserrec*, RgnHandle&, DragItemRef, DragRef);
using Datenschritt = OSErr (*)(Browserrec*, DragRef, DragItemRef&);

// Makes the drag, attaches its data, tracks it and reports a failure.
void Ziehen(Browserrec* browser, const EventRecord& event, Datenschritt daten, Regionschritt umriss) {
    // Each step runs only if the one before it succeeded, and the first error is kept. The
    // clean-up below runs on every path, which is why drag and region start as null. The two
    // function arguments are what tells a drag from the thumbnails apart from one out of the drop
    // area.
    if (!browser || !browser->Browserfenster) return;
    SetPortWindowPort(browser->Browserfenster);
    DragSendDataUPP senden = NewDragSendDataUPP(Browsersenddataproc);
    L_dragattributes = 4;
    DragRef drag = nullptr;
    RgnHandle region = nullptr;
    DragItemRef item = 0;
    OSErr err = NewDrag(&drag);
    if (err == noErr) err = daten(browser, drag, item);
    if (err == noErr) err = umriss(browser, region, item, drag);
    if (err == noErr) err = SetDragSendProc(drag, senden, browser);
    if (err == noErr) {
        // Returns when the drag has ended, with a drop or without; region, drag and callback must
        // live until then and are released afterwards.
        err = TrackDrag(drag, &event, region);
        // A drop that no window took is no failure of the drag.
        if (err == dragNotAcceptedErr) err = noErr;
    }
    if (region) DisposeRgn(region);
    if (drag) DisposeDrag(drag);
    DisposeDragSendDataUPP(senden);
    // A drag the user cancels is reported as an error code too, but needs no message.
    if (err != noErr && err != userCanceledErr) Systemalrtausfuehren(err, Str255(), 0);
}

// Drags out of the drop area take type and creator from the list and need not ask the disk. The
// 'drsw' flavor on item 1 marks the drag as coming from a drop area: Browserreceiveroutine looks
// for it and calls Resortdropliste instead of inserting the files again.
OSErr Dropdragdatenhinzufuegen(Browserrec* browser, DragRef drag, DragItemRef& item) {
    UInt32 n = 1;
    for (const Browserrec::Dropitem& d : browser->Dropliste) {
        if (!d.selected) continue;
        const std::vector<UInt8> hfs = Hfsrecord(d.spec, d.typ, d.creator);
        AddDragItemFlavor(drag, n, FourCC("hfs "), hfs.data(), Size(hfs.size()), flavorNotSaved);
        const std::string url = Dateiurl(d.spec);
        if (!url.empty()) AddDragItemFlavor(drag, n, FourCC("furl"), url.data(), Size(url.size()), flavorNotSaved);
        ++n;
    }
    const UInt8 wert[4] = {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)};
    item = 1;
    return AddDragItemFlavor(drag, 1, FourCC("drsw"), wert, 4, flavorSenderOnly | flavorNotSaved);
}
}  // namespace

void Browserdragstarten(Browserrec* browser, const EventRecord& event) {
    Ziehen(browser, event, Browserdragdatenhinzufuegen, Browserdragregionerzeugen);
}

void Browserdropdragstarten(Browserrec* browser, const EventRecord& event) {
    Ziehen(browser, event, Dropdragdatenhinzufuegen, Dropdragregionerzeugen);
}

OSErr Dropdragregionerzeugen(Browserrec* browser, RgnHandle& region, DragItemRef item, DragRef drag) {
    const Point ursprung = Fensterursprung(browser->Browserfenster);
    region = NewRgn();
    RgnHandle zelle = NewRgn();
    if (!region || !zelle) {
        if (zelle) DisposeRgn(zelle);
        return memFullErr;
    }
    const Rect flaeche = Dropflaeche(browser);
    for (SInt32 i = 0; i < SInt32(browser->Dropliste.size()); ++i) {
        // Items scrolled out at the left have no place on the screen. With Dropscrollwert 3, item
        // 5 is the third visible one and starts at left + 1 + 2 * 82 = left + 165; these positions
        // must agree with the ones Einfuegelinie works with.
        if (!browser->Dropliste[size_t(i)].selected || i < browser->Dropscrollwert) continue;
        Rect r;
        r.left = SInt16(flaeche.left + 1 + (i - browser->Dropscrollwert) * 82 + ursprung.h);
        r.top = SInt16(flaeche.top + 1 + ursprung.v);
        r.right = SInt16(r.left + 80);
        r.bottom = SInt16(r.top + 80);
        RectRgn(zelle, &r);
        UnionRgn(region, zelle, region);
    }
    DisposeRgn(zelle);
    return Umrisssetzen(region, item, drag);
}

OSErr Browsertrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* b = static_cast<Browserrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    // Kept in a global because Browserreceiveroutine needs it at the drop to tell whether the
    // files come from the same window.
    L_dragattributes = attribute;
    if (!b) return noErr;
    switch (message) {
    case kDragTrackingEnterWindow:
        // Files from other programs arrive as file URLs.
        b->Dateidrag = Istypeavailable(drag, FourCC("brsw")) || Istypeavailable(drag, FourCC("drsw")) ||
                       Istypeavailable(drag, FourCC("hfs ")) || Istypeavailable(drag, FourCC("furl"));
        // A drag can offer both text and files; while the pointer moves, the text branch is then
        // the one that is taken.
        b->Textdrag = Istypeavailable(drag, FourCC("keyW")) || Istypeavailable(drag, FourCC("TEXT")) ||
                      Istypeavailable(drag, FourCC("utxt"));
        // All marks start as "not shown". A flag left over from an earlier drag would make the
        // first erase draw an XOR mark instead of removing one.
        b->Listehilite = b->Thumbhilite = b->Drophilite = b->Favoritenhilite = false;
        b->Ordnerzeilehilite = false;
        b->Ordnerzeilenummer = -1;
        b->Dropmarkegezeigt = false;
        b->Dropmarke = -1;
        b->Zellegerahmt = false;
        b->Favorithilite = false;
        b->Favoritindex = -1;
        if (b->Dateidrag) Ordnermarkenzeichnen(b, true);
        Mausformsetzen(kVerschieben);
        break;
    case kDragTrackingInWindow: {
        if (!b->Dateidrag && !b->Textdrag) break;
        SInt16 cursor = kKeinablegen;
        const Point maus = Lokalemaus(window, drag);
        SInt16 tasten = 0;
        GetDragModifiers(drag, &tasten, nullptr, nullptr);
        const bool eintraege = Istypeavailable(drag, FourCC("brsw"));
        const Rect thumbs = Thumbs(b), liste = Ordnerliste(b), flaeche = Dropflaeche(b), favoriten = Favoriten(b);
        // Text can be dropped on thumbnails alone, so leaving that area has to undo just its
        // highlight and the framed cell; the other areas were never marked in a text drag.
        if (b->Textdrag) {
            if (PtInRect(maus, &thumbs)) {
                Hilitezeigen(drag, b->Thumbhilite, thumbs);
                if (Keywordziel(b, maus)) cursor = kVerschieben;
            } else {
                if (b->Thumbhilite) HideDragHilite(drag);
                b->Thumbhilite = false;
                Rahmenloeschen(b);
            }
        } else if (eintraege && PtInRect(maus, &liste)) {
            Markenentfernen(b, drag, Bereich::liste);
            Hilitezeigen(drag, b->Listehilite, liste);
            cursor = Listenziel(b, maus, drag, EventModifiers(tasten));
        } else if (eintraege && PtInRect(maus, &thumbs)) {
            Markenentfernen(b, drag, Bereich::thumbs);
            Hilitezeigen(drag, b->Thumbhilite, thumbs);
            // This cursor is meant for the background of the window; Ordnereintragziel replaces it
            // when a folder is hit or when the files already lie in this folder.
            cursor = (tasten & optionKey) ? ((tasten & cmdKey) ? kAlias : kKopieren) : kVerschieben;
            cursor = Ordnereintragziel(b, maus, drag, EventModifiers(tasten), cursor);
        } else if (PtInRect(maus, &flaeche)) {
            Markenentfernen(b, drag, Bereich::drop);
            cursor = kVerschieben;
            Hilitezeigen(drag, b->Drophilite, flaeche);
            SInt32 p = (maus.h - flaeche.left) / 82;
            // The line can stand behind the last item but no further. With 4 items and
            // Dropscrollwert 3, p is limited to 1, the place after item 3. The lower limit of 0
            // covers a list scrolled past its end.
            if (b->Dropscrollwert + p > SInt32(b->Dropliste.size())) p = SInt32(b->Dropliste.size()) - b->Dropscrollwert;
            p = std::max<SInt32>(p, 0);
            // Redraws only when the position changes; XOR drawing at each pass would make the line
            // blink.
            if (!b->Dropmarkegezeigt || p != b->Dropmarke) {
                Einfuegelinieloeschen(b);
                Einfuegelinie(b, p);
                b->Dropmarke = p;
                b->Dropmarkegezeigt = true;
            }
        } else if (PtInRect(maus, &favoriten)) {
            Markenentfernen(b, drag, Bereich::favoriten);
            Hilitezeigen(drag, b->Favoritenhilite, favoriten);
            cursor = Favoritenziel(b, maus, drag, EventModifiers(tasten));
        } else {
            Markenentfernen(b, drag, Bereich::keiner);
        }
        Mausformsetzen(cursor);
        break;
    }
    case kDragTrackingLeaveWindow: {
        const bool gezeigt = b->Textdrag ? b->Thumbhilite
                                         : b->Dateidrag && (b->Listehilite || b->Thumbhilite || b->Favoritenhilite ||
                                                            b->Drophilite || b->Dropmarkegezeigt);
        if (gezeigt) HideDragHilite(drag);
        // The XOR marks are erased while their stored positions and Textdrag still hold, and
        // before the folder cells are drawn afresh. In the other order the cell would already be
        // clean and erasing would draw the frame anew.
        Einfuegelinieloeschen(b);
        Listenzielloeschen(b);
        Rahmenloeschen(b);
        Favoritloeschen(b);
        b->Listehilite = b->Thumbhilite = b->Drophilite = b->Favoritenhilite = false;
        if (b->Dateidrag) Ordnermarkenzeichnen(b, false);
        Mausformsetzen(kVerschieben);
        break;
    }
    default: break;
    }
    return noErr;
}

OSErr Browserreceiveroutine(WindowRef, void* refcon, DragRef drag) {
    auto* b = static_cast<Browserrec*>(refcon);
    if (!b) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return noErr;
    // The kind of drop is that of item 1.
    for (const FlavorType text : {FourCC("utxt"), FourCC("TEXT"), FourCC("keyW")})
        if (Bietet(drag, 1, text)) {
            Keywordsempfangen(b, drag, anzahl, text);
            return noErr;
        }
    if (!b->Dateidrag) return noErr;
    SInt16 tasten = 0;
    GetDragModifiers(drag, &tasten, nullptr, nullptr);
    bool uebergeben = false, droplisteerledigt = false, indroparea = false;
    // Dropmarke is -1 when no line was set; it then counts as 0. With Dropscrollwert 3 and the
    // line before visible cell 2, the files go to position 5 of the list.
    const SInt32 mark = std::max<SInt32>(b->Dropmarke, 0);
    const SInt32 dropposition = b->Dropscrollwert + mark;
    // Hands the item's entries to a browser as a drop into its own folder
    // (once per drop).
    auto uebergeben_an = [&](Browserrec* ziel, DragItemRef item) {
        // The block on one item already holds all entries, so further items of the same drop are
        // ignored. An item without a block does not use up the one chance.
        if (uebergeben) return;
        std::vector<UInt8> block = Blocklesen(drag, item);
        if (block.empty()) return;
        const SInt16 modus = Kopiermodus(EventModifiers(tasten), Blockvolume(block), b->Dropzielvolume);
        // The entries are left in the target browser's record together with the mode, and
        // Browsercopy does the work there.
        ziel->Eigenablageverschieben = modus == kVerschieben;
        ziel->Eigenablage = std::move(block);
        uebergeben = true;
    };
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        if (!Bietet(drag, item, FourCC("brsw")) && !Bietet(drag, item, FourCC("drsw")) &&
            !Bietet(drag, item, FourCC("hfs ")) && !Bietet(drag, item, FourCC("furl")))
            continue;
        if (b->Favoritenhilite && b->Favoritindex < 0) {
            // The background of the favourites: every dropped folder joins them.
            FSSpec spec{};
            OSType typ = 0, creator = 0;
            if (Itemdatei(drag, item, spec, typ, creator)) Browseraddfavspec(b, spec);
        } else if ((b->Listehilite || b->Thumbhilite || b->Favoritenhilite) && G_mausform != kKeinablegen) {
            Browserrec* zeigt = nullptr;
            // Starts behind the first record of the list. If a window already shows the target
            // folder, the drop is handed to that browser as one into its own folder; otherwise
            // this browser keeps the block with the target's volume and folder.
            for (Browserrec* x = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; x; x = x->Naechstes)
                if (x->Browserfenster && x->Ordnervol == b->Dropzielvolume && x->Ordnerid == b->Dropzielordner) {
                    zeigt = x;
                    break;
                }
            if (zeigt) {
                uebergeben_an(zeigt, item);
            } else {
                std::vector<UInt8> block = Blocklesen(drag, item);
                // The block sits on item 1 in the program's own drags, so the other items, which
                // carry only file records, end here.
                if (block.empty()) continue;
                b->Ordnerablagemodus = Kopiermodus(EventModifiers(tasten), Blockvolume(block), b->Dropzielvolume);
                b->Ordnerablagevolume = b->Dropzielvolume;
                b->Ordnerablageordner = b->Dropzielordner;
                b->Ordnerablage = std::move(block);
            }
        } else if (b->Thumbhilite) {
            // The background of the window the files come from.
            if (L_dragattributes & kDragInsideSenderWindow) continue;
            uebergeben_an(b, item);
        } else if (b->Drophilite) {
            if (!indroparea) HideDragHilite(drag);
            indroparea = true;
            if (Bietet(drag, item, FourCC("brsw"))) {
                SInt32 position = dropposition;
                for (const Abgelegtereintrag& e : Eintraegeausblock(Blocklesen(drag, item))) {
                    if (e.Art != 0) continue;
                    const FSSpec spec{e.Vrefnum, e.Parid, e.Name};
                    Insertintodropliste(b, spec, e.Dateityp, e.Creator, e.Datengroesse, e.Resourcegroesse, position);
                }
                Refreshdropindexes(b);
                // The block covers all dragged files. The flag keeps the file records of the
                // following items from putting the same files into the list a second time.
                droplisteerledigt = true;
            } else if (Bietet(drag, item, FourCC("drsw"))) {
                Resortdropliste(b, dropposition);
                Refreshdropindexes(b);
                droplisteerledigt = true;
            } else if (!droplisteerledigt) {
                FSSpec spec{};
                OSType typ = 0, creator = 0;
                // Files from other programs come one per item and keep their order: with the drop
                // at position 5, item 1 goes to 5 and item 3 to 7.
                SInt32 position = dropposition + i - 1, daten = 0, resource = 0;
                if (Itemdatei(drag, item, spec, typ, creator) && Getfilesizes(spec, daten, resource) == noErr) {
                    Insertintodropliste(b, spec, typ, creator, daten, resource, position);
                    Refreshdropindexes(b);
                }
            }
        }
    }
    if (indroparea) {
        // The line goes, and the area from it to its right end is drawn anew.
        Einfuegelinieloeschen(b);
        const Rect flaeche = Dropflaeche(b);
        Rect neu = flaeche;
        // For mark 0 the sum is one pixel left of the area, and a far mark could lie beyond its
        // right edge; the clamp keeps the rectangle inside.
        neu.left = SInt16(std::clamp<SInt32>(flaeche.left + 82 * mark - 1, flaeche.left, flaeche.right));
        if (b->Browserfenster) InvalWindowRect(b->Browserfenster, &neu);
        b->Drophilite = false;
        b->Dropmarke = -1;
    }
    return noErr;
}

void Browsersetkeyword(Browserrec* browser, Ptr liste) {
    if (!browser || !liste || GetPtrSize(liste) < 4) return;
    SInt32 anzahl = 0;
    std::memcpy(&anzahl, liste, 4);  // an in-memory record: native order
    if (anzahl <= 0) return;
    const std::vector<Browsereintraginfo> eintraege = Eintraege(browser);
    const SInt32 ziel = browser->Keywordzielindex;
    // The index was stored while tracking, so it is checked against the list as it is now. Folders
    // are skipped in the loop, also when they are selected.
    if (ziel < 0 || ziel >= SInt32(eintraege.size())) return;
    // Onto a selected entry the keywords go to every selected one.
    const bool alle = eintraege[size_t(ziel)].selected;
    const Parameterrec* p = G_origingParameterPtr;
    const bool etikett = p && p->Browserkeywordchangelabel;
    OSErr status = noErr;
    // The first failure ends the loop; files before it keep their new keywords.
    for (SInt32 i = 0; i < SInt32(eintraege.size()) && status == noErr; ++i) {
        const Browsereintraginfo& e = eintraege[size_t(i)];
        if ((alle ? !e.selected : i != ziel) || e.folder) continue;
        status = SetFileKeyword(e.spec.name, e.spec.vRefNum, e.spec.parID, liste);
        // The setting counts the opposite way to the label number: a setting of 1 sets label 7, a
        // setting of 7 sets label 1.
        if (status == noErr && etikett) originSetFileLabel(e.spec, 8 - p->Browserkeywordlabel);
    }
    if (etikett || !PrvVolumeSupportsExchange(browser->Ordnervol)) Refreshbrowser(browser, 1, 0);
    browser->Iptcdateiname = Str255();
}

// Carries out what Browserreceiveroutine left behind: first a drop onto another folder, then one
// into this browser's own folder. Both may be empty, and a call without a waiting drop does
// nothing.
void Browsercopy(Browserrec* browser) {
    if (!browser) return;
    if (!browser->Ordnerablage.empty()) {
        // The block is taken out of the record before the copying starts, so a further call during
        // or after it finds nothing and does not repeat the drop. Mode and target stay in the
        // record and are read from there.
        const std::vector<UInt8> block = std::move(browser->Ordnerablage);
        browser->Ordnerablage.clear();
        const std::vector<Abgelegtereintrag> eintraege = Eintraegeausblock(block);
        if (!eintraege.empty())
            Dragcopy(eintraege, browser->Ordnerablagemodus, browser->Ordnerablagevolume, browser->Ordnerablageordner,
                     browser);
    }
    if (!browser->Eigenablage.empty()) {
        const std::vector<UInt8> block = std::move(browser->Eigenablage);
        browser->Eigenablage.clear();
        // A folder on a read-only volume takes nothing: one beep.
        if (browser->Volumegesperrt) {
            SysBeep(1);
            return;
        }
        // Entries already in this folder stay where they are.
        std::vector<Abgelegtereintrag> verschieben, kopieren;
        // Sorted per entry, since the mode was chosen from the first entry alone. If the drop is a
        // move and the block holds files from this volume and another, the first are moved and the
        // others copied.
        for (const Abgelegtereintrag& e : Eintraegeausblock(block)) {
            if (e.Vrefnum == browser->Ordnervol && e.Parid == browser->Ordnerid) continue;
            (browser->Eigenablageverschieben && e.Vrefnum == browser->Ordnervol ? verschieben : kopieren).push_back(e);
        }
        if (!verschieben.empty()) Dragcopy(verschieben, kDragcopyMove, browser->Ordnervol, browser->Ordnerid, browser);
        if (!kopieren.empty()) Dragcopy(kopieren, kKopieren, browser->Ordnervol, browser->Ordnerid, browser);
    }
}
