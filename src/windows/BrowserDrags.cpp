/*
 * Carries files by drag and drop out of a browser window, into it and within its drop list.
 * Starting a drag packs the selected entries into flavors, builds an outline region and hands both
 * to the Drag Manager through Ziehen. While the pointer moves, the tracking routine keeps
 * highlight flags, the drop mark and the target folder in the Browserrec, and the receive routine
 * relies on those values. A drop on the list changes it at once, while a drop on the thumbnails
 * only stores a block of entries in a browser record. Browsercopy later unpacks that block and
 * passes it to Dragcopy, so it has to run after the drop.
 */
#include "windows/BrowserDrags.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "browser/BrowserRecords.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/PictHandles.h"
#include "platform/memory/MacMemory.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "foundation/Aliases.h"
#include "foundation/Utilities.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"
#include "windows/DragHandlers.h"

namespace pv::windows::browserdrag {
namespace {

// Where the fields of an entry lie in its 1,516 bytes (big-endian).
constexpr std::size_t kArt = 0, kName = 2, kVolume = 66, kParid = 68, kOrdnerid = 72, kDatenlaenge = 76,
                      kResourcelaenge = 80, kCreator = 84, kTyp = 88, kSelektiert = 92;
constexpr std::size_t kHfsgroesse = 80;

// High byte first whatever the processor's own order, so 0x1234 is stored as 0x12, 0x34. The Lesen
// functions below are the exact inverse.
void Schreiben16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v >> 8);
    p[1] = UInt8(v);
}
void Schreiben32(UInt8* p, UInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (24 - 8 * i));
}
UInt16 Lesen16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
// The first byte is widened to UInt32 before the shift; as a plain int, a value of 128 or more
// shifted by 24 would run into the sign bit.
UInt32 Lesen32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// Finder type and creator of a file (0 for folders and unreadable files).
void Finderinfo(const FSSpec& spec, OSType& typ, OSType& creator) {
    FInfo info{};
    // Both results are cleared first, so a caller gets 0 and 0 rather than old values when the
    // Finder call fails.
    typ = creator = 0;
    if (FSpGetFInfo(&spec, &info) == noErr) {
        typ = info.fdType;
        creator = info.fdCreator;
    }
}

std::string Dateiurl(const FSSpec& spec) {
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return {};
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // The byte has to be unsigned: a negative char would be an invalid argument for isalnum and a
    // negative index into kHex.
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

// Packs the selected entries, in list order, into consecutive records of kBrowsereintraggroesse
// bytes. A null browser or an empty selection gives an empty block. Eintraegeausblock reads the
// same layout back.
std::vector<UInt8> Eintragblock(const Browserrec* browser) {
    std::vector<UInt8> block;
    if (!browser) return block;
    for (const Browsereintraginfo& e : browser->Eintragliste) {
        if (!e.selected) continue;
        const std::size_t at = block.size();
        // The new record is filled with zeros, so a folder ID or file size that cannot be found
        // below simply stays 0. The pointer is taken after the resize because growing the vector
        // can move its storage.
        block.resize(at + kBrowsereintraggroesse, 0);
        UInt8* p = block.data() + at;
        Schreiben16(p + kArt, e.folder ? 1 : 0);
        // The name field is 64 bytes, a length byte and at most 63 characters; a longer name would
        // run into the volume number at offset 66.
        const UInt8 laenge = std::min<UInt8>(e.spec.name[0], 63);
        p[kName] = laenge;
        std::memcpy(p + kName + 1, &e.spec.name[1], laenge);
        Schreiben16(p + kVolume, UInt16(e.spec.vRefNum));
        Schreiben32(p + kParid, UInt32(e.spec.parID));
        OSType typ = 0, creator = 0;
        if (e.folder) {
            SInt32 ordner = 0;
            // A folder's own ID is looked up from its name and parent, since the spec holds only
            // the parent's ID. Files get their two fork sizes instead.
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

// Unpacks a block into entries. A block whose size is not a whole number of records is rejected
// completely: 3,032 bytes are two entries, 3,000 bytes give none.
std::vector<Abgelegtereintrag> Eintraegeausblock(const std::vector<UInt8>& block) {
    std::vector<Abgelegtereintrag> eintraege;
    if (block.empty() || block.size() % kBrowsereintraggroesse != 0) return eintraege;
    for (std::size_t at = 0; at < block.size(); at += kBrowsereintraggroesse) {
        const UInt8* p = block.data() + at;
        Abgelegtereintrag e;
        // Only the value 1 means a folder; anything else is read as a file.
        e.Art = SInt16(Lesen16(p + kArt)) == 1 ? 1 : 0;
        // The length byte is limited again on reading, so a bad value cannot make the copy run
        // past the name field.
        const UInt8 laenge = std::min<UInt8>(p[kName], 63);
        e.Name[0] = laenge;
        std::memcpy(&e.Name[1], p + kName + 1, laenge);
        e.Vrefnum = SInt16(Lesen16(p + kVolume));
        e.Parid = SInt32(Lesen32(p + kParid));
        e.Datengroesse = SInt32(Lesen32(p + kDatenlaenge));
        e.Resourcegroesse = SInt32(Lesen32(p + kResourcelaenge));
        e.Creator = Lesen32(p + kCreator);
        e.Dateityp = Lesen32(p + kTyp);
        // A record without a name is dropped, so the result can be shorter than the block's size
        // suggests.
        if (laenge > 0) eintraege.push_back(e);
    }
    return eintraege;
}

// Chooses the mode in order of priority: option with command makes an alias, option alone copies.
// Without option the files move when the preference is set or both volumes are the same, otherwise
// they are copied. From volume -1 to volume -2 with no keys and the preference off, the result is
// kKopieren. The tracking routine also uses the result as the cursor.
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
    // The fields fill the 80 bytes exactly: type at 0, creator at 4, flags at 8, volume at 10,
    // parent at 12, and the name from 16 as a length byte with up to 63 characters. Quellordner
    // and Itemdatei read these same offsets.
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

// Volume and folder of the first item's 'hfs ' record; false without one.
bool Quellordner(DragRef drag, SInt16& volume, SInt32& ordner) {
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return false;
    // Drag items are numbered from 1. An item without a usable record is passed over, so a later
    // item can still supply the source folder.
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        UInt8 d[80] = {};
        Size groesse = sizeof d;
        // Sixteen bytes are enough here, because the parent ID ends at byte 15 and the name is not
        // needed.
        if (GetFlavorData(drag, item, FourCC("hfs "), d, &groesse, 0) != noErr || groesse < 16) continue;
        volume = SInt16(UInt16(d[10] << 8 | d[11]));
        ordner = SInt32(UInt32(d[12]) << 24 | UInt32(d[13]) << 16 | UInt32(d[14]) << 8 | d[15]);
        return true;
    }
    return false;
}

// The drag's mouse position in the window's local coordinates. GlobalToLocal works on the current
// port, so the window's port is set for the call and the earlier one put back.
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

// Draws the cell frame in XOR mode, so a second call with the same rectangle removes it. Calls
// must therefore come in pairs, and Zellegerahmt records whether a frame is on the screen.
void Rahmenxor(Browserrec* b, const Rect& r) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    // Clipping to the thumbnail area keeps the frame of a partly visible cell off the rest of the
    // window; the earlier clip is restored below.
    ClipRect(&b->Thumbbereich);
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&r);
    PenNormal();
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(alt);
}

// The flag is tested first because XOR drawing would paint a new frame if none were there.
void Rahmenloeschen(Browserrec* b) {
    if (b->Zellegerahmt) Rahmenxor(b, b->Gerahmtezelle);
    b->Zellegerahmt = false;
}

// Ends the thumbnail feedback. The highlight is hidden only while the drop list has none of its
// own, since HideDragHilite takes no rectangle and acts on the drag as a whole.
void Alleabbauen(Browserrec* b, DragRef drag) {
    if (b->Thumbhilite && !b->Drophilite) HideDragHilite(drag);
    b->Thumbhilite = false;
    Rahmenloeschen(b);
}

// The entry index under the local point in the thumbnail grid; -1 outside.
SInt32 Zellenindex(const Browserrec* b, Point maus, Rect& zelle) {
    // Guards the divisions below while the grid has no layout yet.
    if (b->Zellenbreite <= 0 || b->Zellenhoehe <= 0 || b->Spalten <= 0) return -1;
    // The point has to lie inside Thumbbereich, as the tracking routine checks: integer division
    // rounds toward zero, so a point just left of the area would count as column 0.
    const SInt32 spalte = (maus.h - b->Thumbbereich.left) / b->Zellenbreite;
    const SInt32 zeile = (maus.v - b->Thumbbereich.top) / b->Zellenhoehe;
    if (spalte >= b->Spalten) return -1;
    // Scrolled rows are added to the visible one. With 4 columns, first row 3 and the pointer in
    // column 2 of the second visible row, the index is 2 + 4 * (1 + 3) = 18.
    const SInt32 index = spalte + b->Spalten * (zeile + b->Erstezeile);
    if (index < 0 || index >= SInt32(b->Eintragliste.size())) return -1;
    // The cell is filled in only on a hit; on a return of -1 the caller's rectangle is unchanged.
    zelle.left = SInt16(b->Thumbbereich.left + spalte * b->Zellenbreite);
    zelle.top = SInt16(b->Thumbbereich.top + zeile * b->Zellenhoehe);
    zelle.right = SInt16(zelle.left + b->Zellenbreite);
    zelle.bottom = SInt16(zelle.top + b->Zellenhoehe);
    return index;
}

// The folder under the pointer in the thumbnail area, or the browser's own
// folder; the cursor.
SInt16 Ordnereintragziel(Browserrec* b, Point maus, DragRef drag, EventModifiers tasten) {
    // Returns the cursor and, as a side effect, stores the drop's destination in Dropzielvolume
    // and Dropzielordner, where the receive routine finds it.
    SInt16 quellvolume = 0;
    SInt32 quellordner = 0;
    const bool quelle = Quellordner(drag, quellvolume, quellordner);
    Rect zelle{};
    const SInt32 index = Zellenindex(b, maus, zelle);
    bool ziel = false;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    if (index >= 0) {
        const Browsereintraginfo& e = b->Eintragliste[size_t(index)];
        // A folder counts as a target only in the top left 20 by 20 pixels of its cell; the rest
        // of the cell means the browser's own folder. Selected folders are left out, which keeps a
        // dragged folder from being dropped into itself.
        if (e.folder && !e.selected && maus.h < zelle.left + 20 && maus.v < zelle.top + 20 &&
            Getspecdirid(Str255(e.spec.name), e.spec.parID, e.spec.vRefNum, ordner) == noErr) {
            volume = e.spec.vRefNum;
            // The folder the files already lie in is no target.
            ziel = !(quelle && volume == quellvolume && ordner == quellordner);
        }
    }
    if (ziel) {
        // Compared before the frame is set below. For a newly framed cell this stays false, and
        // the test on Dropzielordner lets it through instead.
        const bool dieselbe = b->Zellegerahmt && std::memcmp(&b->Gerahmtezelle, &zelle, sizeof zelle) == 0;
        if (!b->Zellegerahmt) {
            Rahmenxor(b, zelle);
            b->Zellegerahmt = true;
            b->Gerahmtezelle = zelle;
            b->Dropzielvolume = volume;
            b->Dropzielordner = ordner;
        }
        if (b->Zellegerahmt && (dieselbe || b->Dropzielordner == ordner))
            return Kopiermodus(tasten, quellvolume, volume);
        // Another cell is framed: it goes now, this one is framed next time.
    }
    // No folder is targeted, or the frame is still on another cell: the frame is removed and the
    // destination falls back to the browser's own folder.
    Rahmenloeschen(b);
    b->Dropzielvolume = b->Ordnervol;
    b->Dropzielordner = b->Ordnerid;
    if (quelle && b->Ordnervol == quellvolume && b->Ordnerid == quellordner) return kKeinablegen;
    // Without a known source the browser's volume stands for both sides, so the choice is a move
    // unless option is held.
    return Kopiermodus(tasten, quelle ? quellvolume : b->Ordnervol, b->Ordnervol);
}

// Reads the item's "brsw" flavor. Any failure gives an empty block, which callers treat as nothing
// to drop.
std::vector<UInt8> Blocklesen(DragRef drag, DragItemRef item) {
    Size groesse = 0;
    if (GetFlavorDataSize(drag, item, FourCC("brsw"), &groesse) != noErr || groesse <= 0) return {};
    std::vector<UInt8> block(static_cast<size_t>(groesse));
    if (GetFlavorData(drag, item, FourCC("brsw"), block.data(), &groesse, 0) != noErr) return {};
    // GetFlavorData reports the number of bytes it delivered, and the block is cut to that.
    block.resize(static_cast<size_t>(groesse));
    return block;
}

// The first entry's volume stands for the whole block when the mode is chosen; an empty or invalid
// block gives 0.
SInt16 Blockvolume(const std::vector<UInt8>& block) {
    const std::vector<Abgelegtereintrag> e = Eintraegeausblock(block);
    return e.empty() ? 0 : e.front().Vrefnum;
}

// The outline of the region (the region minus itself inset by a pixel),
// its box set as the item's bounds.
OSErr Umrisssetzen(RgnHandle region, DragItemRef item, DragRef drag) {
    // The caller's region is replaced in place by its one-pixel outline, and the helper region is
    // freed here. Cells that touch are already united, so only their common border remains.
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

// The global position of local point (0, 0). The region builders add it because the Drag Manager
// expects the outline in global coordinates.
Point Fensterursprung(WindowRef window) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Point ursprung{0, 0};
    LocalToGlobal(&ursprung);
    SetPort(alt);
    return ursprung;
}

// Inserts a file into the drop list at `position` (advanced past it);
// files already there are skipped, the list holds at most 999.
void Indropliste(Browserrec* b, const FSSpec& spec, OSType typ, OSType creator, SInt32& position) {
    auto& liste = b->Dropliste;
    // Volume, parent folder and name together identify a file. A duplicate leaves `position` as it
    // was, so the next new file takes that place.
    for (const Browserrec::Dropitem& d : liste)
        if (d.spec.vRefNum == spec.vRefNum && d.spec.parID == spec.parID && Str255(d.spec.name) == Str255(spec.name))
            return;
    if (liste.size() >= 999) return;
    // The position can lie beyond the end when earlier items of the same drop were skipped; it is
    // then pulled back to the end.
    position = std::clamp<SInt32>(position, 0, SInt32(liste.size()));
    Browserrec::Dropitem d;
    d.spec = spec;
    d.typ = typ;
    d.creator = creator;
    liste.insert(liste.begin() + position, d);
    ++position;
}

// Moves the selected drop-list items to `position`, in their order.
void Dropumordnen(Browserrec* b, SInt32 position) {
    // Splits the list into selected and remaining items and puts the selected ones back as one
    // group. Moving A and C of A B C D to position 3 takes two items from before it, so they go in
    // at 3 - 2 = 1 of B D, giving B A C D.
    std::vector<Browserrec::Dropitem> gewaehlt, rest;
    SInt32 davor = 0;
    for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i) {
        const Browserrec::Dropitem& d = b->Dropliste[size_t(i)];
        (d.selected ? gewaehlt : rest).push_back(d);
        if (d.selected && i < position) ++davor;
    }
    position = std::clamp<SInt32>(position - davor, 0, SInt32(rest.size()));
    rest.insert(rest.begin() + position, gewaehlt.begin(), gewaehlt.end());
    b->Dropliste = std::move(rest);
}

// The file of an item: its 'hfs ' record, else its file URL.
bool Itemdatei(DragRef drag, DragItemRef item, FSSpec& spec, OSType& typ, OSType& creator) {
    UInt8 d[80] = {};
    Size groesse = sizeof d;
    typ = creator = 0;
    // Unlike Quellordner, this needs the full 80 bytes, since the name fills the end of the
    // record.
    if (GetFlavorData(drag, item, FourCC("hfs "), d, &groesse, 0) == noErr && groesse == 80) {
        typ = OSType(d[0]) << 24 | OSType(d[1]) << 16 | OSType(d[2]) << 8 | d[3];
        creator = OSType(d[4]) << 24 | OSType(d[5]) << 16 | OSType(d[6]) << 8 | d[7];
        spec.vRefNum = SInt16(UInt16(d[10] << 8 | d[11]));
        spec.parID = SInt32(UInt32(d[12]) << 24 | UInt32(d[13]) << 16 | UInt32(d[14]) << 8 | d[15]);
        const UInt8 laenge = std::min<UInt8>(d[16], 63);
        spec.name[0] = laenge;
        std::memcpy(&spec.name[1], &d[17], laenge);
        // A complete record decides the matter: if its name is empty the item is refused, and the
        // URL is not tried.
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
    // Anything before the first slash is a host name and is dropped: "localhost/a/b" becomes
    // "/a/b". Without a slash there is no path.
    if (schraeg == std::string::npos) return false;
    if (pv::files::PathToSpec(pfad.substr(schraeg), spec) != noErr) return false;
    // The URL carries no type or creator, so they come from the Finder information.
    Finderinfo(spec, typ, creator);
    return true;
}

}  // namespace

// The browser record is passed as the reference of both handlers, which get it back as `refcon`.
// It must therefore outlive them, and Browserdragroutinenentfernen needs the two handler fields
// filled in here.
void Browserdragroutineninstallieren(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    pv::ui::drag::InstallHandlers(browser->Browserfenster, Browsertrackingroutine, Browserreceiveroutine, browser,
                                  browser->Browsertrackinghandler, browser->Browserreceivehandler);
}

void Browserdragroutinenentfernen(Browserrec* browser) {
    if (!browser) return;
    pv::ui::drag::RemoveHandlers(browser->Browserfenster, browser->Browsertrackinghandler,
                                 browser->Browserreceivehandler);
}

// Refuses requests for promised data; the flavors get their bytes when they are added to the drag.
OSErr Browsersenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }

// Attaches the selection to the drag and reports item 1 for the outline. The private "brsw" flavor
// holds all entries on item 1, while "hfs " and "furl" describe one file per item for other
// receivers.
OSErr Browserdragdatenhinzufuegen(Browserrec* browser, DragRef drag, DragItemRef& item) {
    const std::vector<UInt8> block = Eintragblock(browser);
    const Parameterrec* p = G_origingParameterPtr;
    const std::size_t n = block.size() / kBrowsereintraggroesse;
    // One image file with "browser drag image content": its picture only.
    if (p && p->Browserdragimagecontent && n == 1) {
        // A selected folder is passed over here and gets the usual flavors below, as does an image
        // that fails to load or give a picture.
        for (const Browsereintraginfo& e : browser->Eintragliste) {
            if (!e.selected || e.folder) continue;
            Bildrec* bild = nullptr;
            if (!Bildladen(1, bild, true, e.spec, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild)
                break;
            Handle bildhdl =
                Picthandleerzeugen(bild, bild->Bildbreite, bild->Bildhoehe, false, false, 72, 72, 0, false, false, nullptr, 1, nullptr);
            Fensterinhaltloeschen(bild);
            if (!bildhdl) break;
            // The picture is passed by its dereferenced handle, so it must not move during the
            // call. AddDragItemFlavor copies the bytes, which allows the handle to be disposed of
            // right after.
            HLock(bildhdl);
            const OSErr err = AddDragItemFlavor(drag, 1, FourCC("PICT"), *bildhdl, GetHandleSize(bildhdl), 0);
            DisposeHandle(bildhdl);
            item = 1;
            // Such a drag holds only "PICT", so the browser's tracking routine does not see it as
            // a file drag.
            return err;
        }
    }
    // Very large drags go to the program's own windows only.
    if (!(p && p->Editlimitdragtofinder && n > 500)) {
        // With the limit switched on, 500 entries still get these flavors and 501 do not. The item
        // number counts selected entries only, so it runs from 1 without gaps.
        DragItemRef j = 0;
        for (const Browsereintraginfo& e : browser->Eintragliste) {
            if (!e.selected) continue;
            ++j;
            OSType typ = 0, creator = 0;
            if (!e.folder) Finderinfo(e.spec, typ, creator);
            const std::vector<UInt8> hfs = Hfsrecord(e.spec, typ, creator);
            if (AddDragItemFlavor(drag, j, FourCC("hfs "), hfs.data(), Size(hfs.size()), flavorNotSaved) != noErr)
                break;
            const std::string url = Dateiurl(e.spec);
            if (!url.empty()) AddDragItemFlavor(drag, j, FourCC("furl"), url.data(), Size(url.size()), flavorNotSaved);
        }
    }
    item = 1;
    // Added even when the loop above was skipped or stopped early. flavorSenderOnly keeps this
    // private layout away from other programs.
    return AddDragItemFlavor(drag, 1, FourCC("brsw"), block.data(), Size(block.size()),
                             flavorSenderOnly | flavorNotSaved);
}

OSErr Browserdragregionerzeugen(Browserrec* browser, RgnHandle& region, DragItemRef item, DragRef drag) {
    const Point ursprung = Fensterursprung(browser->Browserfenster);
    region = NewRgn();
    RgnHandle zelle = NewRgn();
    // A region already made stays in the caller's variable, and Ziehen disposes of it after the
    // failure.
    if (!region || !zelle) {
        if (zelle) DisposeRgn(zelle);
        return memFullErr;
    }
    // The visible entries run from `erster` up to but not including `letzter`: first row 2, 3
    // visible rows and 4 columns give 8 to 19. Selected entries scrolled out of view are dragged
    // but add nothing to the outline.
    const SInt32 erster = browser->Erstezeile * browser->Spalten;
    const SInt32 letzter = (browser->Erstezeile + browser->Sichtbarezeilen) * browser->Spalten;
    for (SInt32 i = 0; i < SInt32(browser->Eintragliste.size()); ++i) {
        if (!browser->Eintragliste[size_t(i)].selected || i < erster || i >= letzter || browser->Spalten <= 0) continue;
        Rect r;
        // Index 9 with 4 columns and first row 2 lies in column 1 of the top visible row. The
        // check on Spalten above has to come before this division.
        r.left = SInt16(browser->Thumbbereich.left + (i % browser->Spalten) * browser->Zellenbreite + ursprung.h);
        r.top = SInt16(browser->Thumbbereich.top + (i / browser->Spalten - browser->Erstezeile) * browser->Zellenhoehe +
                       ursprung.v);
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
    // Runs both kinds of drag; the two function arguments supply the data and the outline. Each
    // step runs only if those before it succeeded, and the cleanup runs in every case, which is
    // why `drag` and `region` start as null.
    if (!browser || !browser->Browserfenster) return;
    SetPortWindowPort(browser->Browserfenster);
    DragSendDataUPP senden = NewDragSendDataUPP(Browsersenddataproc);
    // A starting value only; Browsertrackingroutine overwrites it with the drag's real attributes
    // on each message.
    L_dragattributes = 4;
    DragRef drag = nullptr;
    RgnHandle region = nullptr;
    DragItemRef item = 0;
    OSErr err = NewDrag(&drag);
    if (err == noErr) err = daten(browser, drag, item);
    if (err == noErr) err = umriss(browser, region, item, drag);
    if (err == noErr) err = SetDragSendProc(drag, senden, browser);
    if (err == noErr) {
        err = TrackDrag(drag, &event, region);
        // A drop that no window took is no failure of the drag.
        if (err == dragNotAcceptedErr) err = noErr;
    }
    if (region) DisposeRgn(region);
    if (drag) DisposeDrag(drag);
    DisposeDragSendDataUPP(senden);
    // A drag cancelled by the user ends without an alert.
    if (err != noErr && err != userCanceledErr) Systemalrtausfuehren(err, Str255(), 0);
}

// Gives each selected drop-list file its own item, with type and creator taken from the list
// rather than asked for again. The "drsw" flavor on item 1 tells the receive routine that the drop
// rearranges the list.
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
    // Items lie 82 pixels apart and are 80 wide. With the list scrolled to 3, item 5 starts 1 + 2
    // * 82 = 165 pixels from the left edge of the list; items scrolled off to the left are left
    // out.
    for (SInt32 i = 0; i < SInt32(browser->Dropliste.size()); ++i) {
        if (!browser->Dropliste[size_t(i)].selected || i < browser->Dropscrollwert) continue;
        Rect r;
        r.left = SInt16(browser->Dropinhalt.left + 1 + (i - browser->Dropscrollwert) * 82 + ursprung.h);
        r.top = SInt16(browser->Dropinhalt.top + 1 + ursprung.v);
        r.right = SInt16(r.left + 80);
        r.bottom = SInt16(r.top + 80);
        RectRgn(zelle, &r);
        UnionRgn(region, zelle, region);
    }
    DisposeRgn(zelle);
    return Umrisssetzen(region, item, drag);
}

// Follows the drag over the window and keeps the feedback state in the browser record. The
// attributes go to the global before the null check, so they are current even without a browser.
OSErr Browsertrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* b = static_cast<Browserrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    L_dragattributes = attribute;
    if (!b) return noErr;
    switch (message) {
    case kDragTrackingEnterWindow:
        // Decided once on entry. Without one of these flavors Dateidrag is false, and both the
        // movement messages and the drop are ignored.
        b->Dateidrag = Istypeavailable(drag, FourCC("brsw")) || Istypeavailable(drag, FourCC("drsw")) ||
                       Istypeavailable(drag, FourCC("hfs ")) || Istypeavailable(drag, FourCC("furl"));
        b->Thumbhilite = false;
        b->Drophilite = false;
        b->Dropmarke = -1;
        b->Zellegerahmt = false;
        Mausformsetzen(kVerschieben);
        break;
    case kDragTrackingInWindow: {
        if (!b->Dateidrag) break;
        SInt16 cursor = kKeinablegen;
        const Point maus = Lokalemaus(window, drag);
        if (PtInRect(maus, &b->Thumbbereich) && Istypeavailable(drag, FourCC("brsw"))) {
            // This message repeats as the mouse moves; the flag keeps the highlight from being
            // shown again each time.
            if (!b->Thumbhilite) {
                if (pv::ui::drag::ShowHiliteRect(drag, b->Thumbbereich)) b->Thumbhilite = true;
            }
            SInt16 tasten = 0;
            GetDragModifiers(drag, &tasten, nullptr, nullptr);
            cursor = Ordnereintragziel(b, maus, drag, EventModifiers(tasten));
            if (b->Drophilite) HideDragHilite(drag);
            b->Drophilite = false;
        } else if (PtInRect(maus, &b->Dropinhalt)) {
            Alleabbauen(b, drag);
            cursor = kVerschieben;
            if (!b->Drophilite) {
                if (pv::ui::drag::ShowHiliteRect(drag, b->Dropinhalt)) b->Drophilite = true;
            }
            // The mark counts slots from the first visible item: 200 pixels from the left edge is
            // slot 200 / 82 = 2. It cannot pass the end, so with 4 items scrolled to 3 it becomes
            // 1. The receive routine adds Dropscrollwert again.
            SInt32 p = (maus.h - b->Dropinhalt.left) / 82;
            if (b->Dropscrollwert + p > SInt32(b->Dropliste.size())) p = SInt32(b->Dropliste.size()) - b->Dropscrollwert;
            b->Dropmarke = std::max<SInt32>(p, 0);
        } else {
            if (b->Drophilite) HideDragHilite(drag);
            b->Drophilite = false;
            Alleabbauen(b, drag);
        }
        Mausformsetzen(cursor);
        break;
    }
    case kDragTrackingLeaveWindow:
        // The XOR frame and the highlights have to go here, as no further movement message comes
        // while the pointer is outside.
        Alleabbauen(b, drag);
        if (b->Drophilite) HideDragHilite(drag);
        b->Drophilite = false;
        b->Dropmarke = -1;
        Mausformsetzen(kVerschieben);
        break;
    default: break;
    }
    return noErr;
}

// Takes the drop according to the state left by tracking: Drophilite sends it to the drop list,
// Thumbhilite to a folder. Nothing is copied here; folder drops are only stored for Browsercopy.
OSErr Browserreceiveroutine(WindowRef, void* refcon, DragRef drag) {
    auto* b = static_cast<Browserrec*>(refcon);
    if (!b || !b->Dateidrag) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return noErr;
    SInt16 tasten = 0;
    GetDragModifiers(drag, &tasten, nullptr, nullptr);
    bool uebergeben = false;
    bool droplisteerledigt = false;
    const SInt32 dropposition = b->Dropscrollwert + std::max<SInt32>(b->Dropmarke, 0);
    // Hands the item's entries to the browser showing the drop's folder.
    auto uebergeben_an = [&](Browserrec* ziel, DragItemRef item) {
        // The block on one item already holds the whole selection, so only the first successful
        // handover counts.
        if (uebergeben) return;
        std::vector<UInt8> block = Blocklesen(drag, item);
        if (block.empty()) return;
        const SInt16 modus = Kopiermodus(EventModifiers(tasten), Blockvolume(block), b->Dropzielvolume);
        ziel->Eigenablageverschieben = modus == kVerschieben;
        ziel->Eigenablage = std::move(block);
        uebergeben = true;
    };
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        FlavorFlags flags = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        // Used purely to test for presence: an item with none of the four flavors is skipped, and
        // the flags themselves are not read.
        if (GetFlavorFlags(drag, item, FourCC("brsw"), &flags) != noErr &&
            GetFlavorFlags(drag, item, FourCC("drsw"), &flags) != noErr &&
            GetFlavorFlags(drag, item, FourCC("hfs "), &flags) != noErr &&
            GetFlavorFlags(drag, item, FourCC("furl"), &flags) != noErr)
            continue;
        if (b->Drophilite) {
            if (GetFlavorFlags(drag, item, FourCC("brsw"), &flags) == noErr) {
                SInt32 position = dropposition;
                for (const Abgelegtereintrag& e : Eintraegeausblock(Blocklesen(drag, item))) {
                    // The drop list takes files only, so folders in the block are passed over.
                    if (e.Art != 0) continue;
                    FSSpec spec{e.Vrefnum, e.Parid, e.Name};
                    Indropliste(b, spec, e.Dateityp, e.Creator, position);
                }
                // The block on item 1 covered the whole selection. The flag stops the following
                // items, which carry the same files as "hfs " and "furl", from being handled
                // again.
                droplisteerledigt = true;
            } else if (GetFlavorFlags(drag, item, FourCC("drsw"), &flags) == noErr) {
                Dropumordnen(b, dropposition);
                droplisteerledigt = true;
            } else if (!droplisteerledigt) {
                FSSpec spec{};
                OSType typ = 0, creator = 0;
                // The item number keeps files from outside in their order: dropped at 2, the third
                // item aims for 2 + 3 - 1 = 4.
                SInt32 position = dropposition + i - 1;
                if (Itemdatei(drag, item, spec, typ, creator)) Indropliste(b, spec, typ, creator, position);
            }
            continue;
        }
        if (b->Thumbhilite && G_mausform != kKeinablegen) {
            Browserrec* zeigt = nullptr;
            // Looks for an open window that already shows the destination folder. The walk begins
            // after the record in G_anfbrowserptr, which is itself not examined.
            for (Browserrec* x = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; x; x = x->Naechstes)
                if (x->Browserfenster && x->Ordnervol == b->Dropzielvolume && x->Ordnerid == b->Dropzielordner) {
                    zeigt = x;
                    break;
                }
            if (zeigt) {
                uebergeben_an(zeigt, item);
            } else {
                std::vector<UInt8> block = Blocklesen(drag, item);
                if (block.empty()) continue;
                // No window shows the folder, so this browser keeps the block together with mode
                // and destination for Browsercopy.
                b->Ordnerablagemodus = Kopiermodus(EventModifiers(tasten), Blockvolume(block), b->Dropzielvolume);
                b->Ordnerablagevolume = b->Dropzielvolume;
                b->Ordnerablageordner = b->Dropzielordner;
                b->Ordnerablage = std::move(block);
            }
        } else if (b->Thumbhilite) {
            // The background of the window the files come from.
            if (L_dragattributes & kDragInsideSenderWindow) continue;
            uebergeben_an(b, item);
        }
    }
    if (b->Drophilite) {
        HideDragHilite(drag);
        b->Drophilite = false;
        b->Dropmarke = -1;
        // Redraws the drop list with its new contents, and only when the drop went there.
        if (b->Browserfenster) InvalWindowRect(b->Browserfenster, &b->Dropinhalt);
    }
    return noErr;
}

// Carries out the stored drops: first the one for a folder without a window, then the one for this
// browser's own folder.
void Browsercopy(Browserrec* browser) {
    if (!browser) return;
    if (!browser->Ordnerablage.empty()) {
        const std::vector<UInt8> block = std::move(browser->Ordnerablage);
        // The drop is taken out of the record before Dragcopy runs, so another call does not carry
        // it out a second time.
        browser->Ordnerablage.clear();
        const std::vector<Abgelegtereintrag> eintraege = Eintraegeausblock(block);
        if (!eintraege.empty())
            Dragcopy(eintraege, browser->Ordnerablagemodus, browser->Ordnerablagevolume, browser->Ordnerablageordner,
                     browser);
    }
    if (!browser->Eigenablage.empty()) {
        const std::vector<UInt8> block = std::move(browser->Eigenablage);
        browser->Eigenablage.clear();
        // Entries already in this folder stay where they are.
        std::vector<Abgelegtereintrag> verschieben, kopieren;
        // Each entry is sorted by its own volume. Even when a move was chosen, entries from
        // another volume go into the copy group, so one drop can lead to two Dragcopy calls.
        for (const Abgelegtereintrag& e : Eintraegeausblock(block)) {
            if (e.Vrefnum == browser->Ordnervol && e.Parid == browser->Ordnerid) continue;
            (browser->Eigenablageverschieben && e.Vrefnum == browser->Ordnervol ? verschieben : kopieren).push_back(e);
        }
        if (!verschieben.empty()) Dragcopy(verschieben, kDragcopyMove, browser->Ordnervol, browser->Ordnerid, browser);
        if (!kopieren.empty()) Dragcopy(kopieren, kKopieren, browser->Ordnervol, browser->Ordnerid, browser);
    }
}
