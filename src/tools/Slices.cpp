/*
 * Manages an image's slices, rectangles with two texts each, in one table held by a handle with
 * Sliceanzahl as its count. Reading goes through Slicezahl and Eintraege, and new entries go
 * through Sliceanhaengen, which does not test for overlap itself. The mouse tool finds the slice
 * or handle under the click, drags a working copy of the rectangle and writes it to the table at
 * the end. Frames are drawn inverting, so a change to the table stands between two
 * Slicesneuzeichnen calls, the first removing the old frames and the second showing the new ones.
 * The rest saves and loads slice files, builds an HTML image map and cuts the image into a grid.
 */
#include "tools/Slices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effects/SelectionExpand.h"
#include "formats/rare/SmallFormatWriters.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/WindowDrawingHelpers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysBeep.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/WindowTitles.h"

using pv::slices::Htmlmaskieren;
using pv::tools::Naechste;

namespace {

// Both marks are 12 characters long; the file holds exactly these, without the terminating zero.
constexpr char kRev2[] = "SLICES REV.2";
constexpr char kRev1[] = "SLICES REV.1";
constexpr OSType kSlicetyp = FourCC("SLIC");
constexpr OSType kSlicecreator = FourCC("8BIM");
constexpr SInt16 kKeineslicedatei = 119;   // message: not a slice file
constexpr SInt16 kAllesliceloeschen = 2003;  // alert: remove all slices?
constexpr SInt16 kGitterdialog = 422;
constexpr SInt16 kGitterbreite = 5, kGitterhoehe = 6;
constexpr SInt16 kGitterdialogposslot = 214;
constexpr SInt32 kGriff = 7;
constexpr SInt32 kInteraktiv = 0;

// The pointer leads into a relocatable block, so fetch it again after anything that may allocate
// memory. The handle must not be nil, which a Slicezahl above 0 ensures.
Sliceeintrag* Eintraege(Bildrec* bild) { return reinterpret_cast<Sliceeintrag*>(*bild->Slices); }
const Sliceeintrag* Eintraege(const Bildrec* bild) { return reinterpret_cast<const Sliceeintrag*>(*bild->Slices); }

std::string Text(Handle h) {
    if (!h || !*h) return {};
    // The handle's text has no guaranteed end mark, so its size sets the length; the text is then
    // cut at the first zero byte and at 255 characters, the most a length byte can express.
    std::string t(*h, std::size_t(std::max<Size>(0, GetHandleSize(h))));
    const auto null = t.find('\0');
    if (null != std::string::npos) t.resize(null);
    return t.substr(0, 255);
}

Handle Texthandle(const std::string& t) {
    // An empty text is stored as nil, which Text turns back into an empty string. A failed
    // allocation looks the same.
    if (t.empty()) return nullptr;
    Handle h = NewHandle(Size(t.size()));
    if (h) std::memcpy(*h, t.data(), t.size());
    return h;
}

bool Ueberschneidung(const Rect& a, const Rect& b, Rect& s) {
    s.left = std::max(a.left, b.left);
    s.top = std::max(a.top, b.top);
    s.right = std::min(a.right, b.right);
    s.bottom = std::min(a.bottom, b.bottom);
    // Edges are exclusive, so slices that merely touch do not overlap: 0..10 and 10..20 give left
    // 10 and right 10. s is filled in even when the result is false.
    return s.left < s.right && s.top < s.bottom;
}

Rect Geordnet(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1) {
    return Rect{SInt16(std::min(y0, y1)), SInt16(std::min(x0, x1)), SInt16(std::max(y0, y1)),
                SInt16(std::max(x0, x1))};
}

// Numbers in the file are little-endian whatever the processor: the bytes 34 12 (hex) read as
// 0x1234, and FF FF as -1.
SInt16 Lese16(const UInt8* p) { return SInt16(UInt16(p[0] | p[1] << 8)); }
void Schreibe16(std::vector<UInt8>& v, SInt16 w) {
    v.push_back(UInt8(UInt16(w) & 0xFF));
    v.push_back(UInt8(UInt16(w) >> 8));
}

// A 256-byte text buffer: length byte, the characters, zeros.
void Textpuffer(std::vector<UInt8>& v, const std::string& t) {
    // The size is the same for any text: "abc" gives the length 3, three characters and 252 zeros.
    const std::size_t n = std::min<std::size_t>(t.size(), 255);
    v.push_back(UInt8(n));
    v.insert(v.end(), t.begin(), t.begin() + long(n));
    v.insert(v.end(), 255 - n, 0);
}

// The length byte is at most 255, so the read stays within a 256-byte buffer; the caller makes
// sure the whole buffer is there.
std::string AusPuffer(const UInt8* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void Bildwindowinvalidieren(Bildrec* bild) {
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}

void Sliceframe(Bildrec* bild, SInt32 index, bool aktuell) {
    // The range check lets callers pass a Sliceaktuell that points to no slice.
    if (!bild->Bildfenster || index < 0 || index >= pv::slices::Slicezahl(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    // Worked on as a copy, because the conversion to window coordinates happens in place and the
    // table holds image pixels.
    Rect r = Eintraege(bild)[index].rechteck;
    Zielrechteckfuerbildfenster(bild, r);
    Frameinaktbildzeichnen(r, true, aktuell);
    SetPort(alt);
}

void Slicesneuzeichnen(Bildrec* bild) {
    if (!bild->Bildfenster) return;
    Sliceframeszeichnen(bild);
    QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
}

void Autoscroll(Bildrec* bild, Point jetzt) {
    Rect flaeche{};
    Bildfenstercontentrectsetzen(bild, &flaeche);
    // A step is about 40 window pixels: 20 columns at zoom 2, 80 at zoom 0.5, and at least 1 at
    // high zoom. The floor of 1e-6 prevents a division by zero.
    const SInt32 sx = std::max<SInt32>(1, Naechste(40.0 / std::max(bild->Zoomfaktorx, 1e-6)));
    const SInt32 sy = std::max<SInt32>(1, Naechste(40.0 / std::max(bild->Zoomfaktory, 1e-6)));
    // Left and top scroll once the mouse is outside the area; right and bottom already do so in
    // the last 15 pixels.
    if (jetzt.h < flaeche.left) Bildlinks(bild, sx, true);
    else if (jetzt.h > flaeche.right - 15) Bildrechts(bild, sx, true);
    if (jetzt.v < flaeche.top) Bildhinauf(bild, sy, true);
    else if (jetzt.v > flaeche.bottom - 15) Bildhinunter(bild, sy, true);
}

// Drags a corner or an edge (ax, ay the anchor, mx, my the moving corner);
// `ausser` is the slice being changed (-1 none). True when the button was
// held and the rectangle has an area; the corners come back ordered.
bool Kanteziehen(Bildrec* bild, Point maus, SInt32& ax, SInt32& ay, SInt32& mx, SInt32& my, bool trackH, bool trackV,
                 SInt32 ausser) {
    SInt32 kx = 0, ky = 0;
    Punktingrafikumrechnenxy(bild, maus, kx, ky);
    // The distance between the grabbed pixel and the corner is kept, so the corner does not jump
    // on the click. A corner at 100 grabbed at 97 follows with an offset of 3: mouse column 110
    // puts it at 113.
    const SInt16 offH = SInt16(mx - kx), offV = SInt16(my - ky);
    const SInt32 n = pv::slices::Slicezahl(bild);
    // The moving corner for the mouse at `jetzt`, stopped at other slices.
    auto ecke = [&](Point jetzt) {
        SInt32 ux = 0, uy = 0;
        Punktingrafikumrechnenxyohnecheck(bild, jetzt, ux, uy);
        if (trackH) mx = ux + offH;
        if (trackV) my = uy + offV;
        // The unchecked conversion lets the mouse run past the image; the limit is Bildbreite, not
        // Bildbreite - 1, because right and bottom edges are exclusive.
        mx = std::clamp<SInt32>(mx, 0, bild->Bildbreite);
        my = std::clamp<SInt32>(my, 0, bild->Bildhoehe);
        for (SInt32 i = 0; i < n; ++i) {
            if (i == ausser) continue;
            Rect s{};
            // The overlap is measured with the corner as already stopped by earlier slices, so
            // each stop also counts for the slices after it.
            if (!Ueberschneidung(Geordnet(ax, ay, mx, my), Eintraege(bild)[i].rechteck, s)) continue;
            if (trackH) {
                // The corner stops at the edge facing the anchor. With a slice at 40..80, an
                // anchor at 10 and the mouse at 60 stop at 40; an anchor at 100 with the same
                // mouse stops at 80.
                if (mx >= s.left && ax < s.left) mx = s.left;
                if (mx < s.right && s.right < ax) mx = s.right;
            }
            if (trackV) {
                if (my >= s.top && ay < s.top) my = s.top;
                if (my < s.bottom && s.bottom < ay) my = s.bottom;
            }
        }
    };
    bool gehalten = false;
    Point jetzt = maus;
    while (StillDown()) {
        gehalten = true;
        ecke(jetzt);
        // Cursor 131 is for a corner that lies on the same side of the anchor on both axes (right
        // and below, or left and above), 132 for the other diagonal.
        if (trackH && trackV) Mausformsetzen(SInt16((mx > ax) == (my > ay) ? 131 : 132));
        else Mausformsetzen(trackH ? 129 : 130);
        SetPortWindowPort(bild->Bildfenster);
        Gepunktetesrechteck(bild, ax, ay, mx, my);
        Koordinatenausgeben(bild, std::abs(mx - ax), std::abs(my - ay), true, false);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        Detailausgeben(bild, mx + 1, my + 1);
        bool shift = false;
        Wartenaufmaus(jetzt, false, shift);
        SetPortWindowPort(bild->Bildfenster);
        // Removes the frame drawn above. It has to happen with the same corners and before
        // Autoscroll, since scrolling changes where those corners lie in the window.
        Gepunktetesrechteck(bild, ax, ay, mx, my);
        Autoscroll(bild, jetzt);
    }
    // The corner where the button was released.
    if (gehalten) {
        SetPortWindowPort(bild->Bildfenster);
        GetMouse(&jetzt);
        ecke(jetzt);
    }
    Mausformsetzen(kMausformPfeil);
    // A rectangle without area is refused before the ordering, so in that case the corners come
    // back as they were dragged.
    if (ax == mx || ay == my) return false;
    if (mx < ax) std::swap(ax, mx);
    if (my < ay) std::swap(ay, my);
    return gehalten;
}

// Moves slice `index` with the mouse; it goes back to where it started
// while it would overlap another slice.
bool Sliceschieben(Bildrec* bild, Point maus, SInt32 index, Rect& r) {
    const SInt32 w = r.right - r.left, h = r.bottom - r.top;
    SInt32 kx = 0, ky = 0;
    Punktingrafikumrechnenxy(bild, maus, kx, ky);
    const SInt16 offH = SInt16(r.left - kx), offV = SInt16(r.top - ky);
    const SInt32 startl = r.left, startt = r.top;
    auto lage = [&](Point jetzt) {
        SInt32 ux = 0, uy = 0;
        Punktingrafikumrechnenxyohnecheck(bild, jetzt, ux, uy);
        // Limits the top-left corner so that the whole slice stays in the image: 30 columns in an
        // image of 100 can start at 0 to 70. The inner maximum keeps the bounds ordered when the
        // slice is wider than the image.
        SInt32 l = std::clamp<SInt32>(ux + offH, 0, std::max<SInt32>(0, bild->Bildbreite - w));
        SInt32 t = std::clamp<SInt32>(uy + offV, 0, std::max<SInt32>(0, bild->Bildhoehe - h));
        // The position is worked out from the mouse afresh each time, so falling back to the start
        // does not end the drag, and the slice can be carried across a neighbour to free space
        // behind it.
        if (pv::slices::Sliceueberlappt(bild, Rect{SInt16(t), SInt16(l), SInt16(t + h), SInt16(l + w)}, index))
            l = startl, t = startt;
        r = Rect{SInt16(t), SInt16(l), SInt16(t + h), SInt16(l + w)};
    };
    bool gehalten = false;
    Point jetzt = maus;
    while (StillDown()) {
        gehalten = true;
        lage(jetzt);
        SetPortWindowPort(bild->Bildfenster);
        Gepunktetesrechteck(bild, r.left, r.top, r.right, r.bottom);
        Koordinatenausgeben(bild, r.left, r.top, false, false);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        Detailausgeben(bild, r.left + 1, r.top + 1);
        bool shift = false;
        Wartenaufmaus(jetzt, false, shift);
        SetPortWindowPort(bild->Bildfenster);
        Gepunktetesrechteck(bild, r.left, r.top, r.right, r.bottom);
        Autoscroll(bild, jetzt);
    }
    if (gehalten) {
        SetPortWindowPort(bild->Bildfenster);
        GetMouse(&jetzt);
        lage(jetzt);
    }
    // True means that the button was held, not that the slice ended up in a new place.
    return gehalten;
}

}  // namespace

namespace pv::slices {

SInt32 Slicezahl(const Bildrec* bild) {
    if (!bild || !bild->Slices || bild->Sliceanzahl <= 0) return 0;
    // The smaller of the stored count and the number of entries that fit the handle, so an index
    // below the result lies inside the block. Without an image or handle it is 0, which keeps the
    // loops away from a nil handle.
    return std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag))));
}

// ausser leaves out the slice being changed, which would otherwise overlap itself; -1 compares
// with all slices, as needed for a new one.
bool Sliceueberlappt(const Bildrec* bild, const Rect& r, SInt32 ausser) {
    const SInt32 n = Slicezahl(bild);
    for (SInt32 i = 0; i < n; ++i) {
        Rect s{};
        if (i != ausser && Ueberschneidung(r, Eintraege(bild)[i].rechteck, s)) return true;
    }
    return false;
}

// On false the count is unchanged. Callers that need separate slices test with Sliceueberlappt
// first.
bool Sliceanhaengen(Bildrec* bild, const Rect& r, const std::string& link, const std::string& name) {
    const SInt32 n = Slicezahl(bild);
    if (!bild || n >= kSlicemaxanzahl) return false;
    const Size noetig = Size(n + 1) * Size(sizeof(Sliceeintrag));
    if (!bild->Slices) {
        bild->Slices = NewHandleClear(noetig);
        if (!bild->Slices) return false;
    } else if (GetHandleSize(bild->Slices) < noetig) {
        SetHandleSize(bild->Slices, noetig);
        // The size is read back to find out whether the block could grow; if not, the existing
        // entries stay valid.
        if (GetHandleSize(bild->Slices) < noetig) return false;
    }
    // Both text handles are made before Eintraege is called, because an allocation could move the
    // table under a pointer fetched earlier.
    Sliceeintrag e{r, Texthandle(name), Texthandle(link)};
    Eintraege(bild)[n] = e;
    bild->Sliceanzahl = n + 1;
    return true;
}

std::vector<UInt8> Slicedateischreiben(const Bildrec* bild) {
    const SInt32 n = Slicezahl(bild);
    std::vector<UInt8> v(kRev2, kRev2 + 12);
    const UInt32 anzahl = UInt32(n);
    // The count follows the mark as four bytes, lowest first: 300 (hex 12C) is written as 2C 01 00
    // 00, which completes a head of 16 bytes.
    for (int i = 0; i < 4; ++i) v.push_back(UInt8(anzahl >> (8 * i)));
    for (SInt32 i = 0; i < n; ++i) {
        const Sliceeintrag& e = Eintraege(bild)[i];
        Schreibe16(v, e.rechteck.top);
        Schreibe16(v, e.rechteck.left);
        Schreibe16(v, e.rechteck.bottom);
        Schreibe16(v, e.rechteck.right);
        // text2, the link used by Slicemaptext, comes before text1. With 8 bytes of rectangle and
        // two buffers of 256, a record takes 520 bytes and the texts start at 8 and 264, where
        // Slicedateilesen looks for them.
        Textpuffer(v, Text(e.text2));
        Textpuffer(v, Text(e.text1));
    }
    return v;
}

// Returns -1 when the data is no slice file, otherwise the number of slices added. Existing slices
// are kept, and records that collide with them are passed over.
SInt32 Slicedateilesen(Bildrec* bild, const UInt8* daten, std::size_t laenge) {
    if (!bild || !daten || laenge < 12) return -1;
    const bool rev2 = std::memcmp(daten, kRev2, 12) == 0;
    if (!rev2 && std::memcmp(daten, kRev1, 12) != 0) return -1;
    // A valid mark without a complete count is taken as a file with no slices, not as a wrong
    // file.
    if (laenge < kSlicedateikopf) return 0;
    const SInt32 anzahl = SInt32(UInt32(daten[12]) | UInt32(daten[13]) << 8 | UInt32(daten[14]) << 16 |
                                 UInt32(daten[15]) << 24);
    const std::size_t satz = rev2 ? kSlicesatzrev2 : kSlicesatzrev1;
    // Only the records the file holds are read, whatever the count says.
    const std::size_t vorhanden = (laenge - kSlicedateikopf) / satz;
    // A count with its top bit set turns negative and reads nothing; a count of 1000 in a file
    // with room for 3 records gives n = 3.
    const std::size_t n = anzahl <= 0 ? 0 : std::min<std::size_t>(std::size_t(anzahl), vorhanden);
    SInt32 neu = 0;
    for (std::size_t i = 0; i < n && Slicezahl(bild) < kSlicemaxanzahl; ++i) {
        const UInt8* p = daten + kSlicedateikopf + i * satz;
        Rect r{Lese16(p), Lese16(p + 2), Lese16(p + 4), Lese16(p + 6)};
        // In an image 100 columns wide, a slice starting at 99 is dropped, while one from 98 to
        // 150 is trimmed to 98..100. The cast in the trimming fits, since the width is then below
        // a 16-bit value.
        if (r.left >= bild->Bildbreite - 1 || r.top >= bild->Bildhoehe - 1) continue;
        if (r.right > bild->Bildbreite) r.right = SInt16(bild->Bildbreite);
        if (r.bottom > bild->Bildhoehe) r.bottom = SInt16(bild->Bildhoehe);
        // A rectangle without area or reaching before the image is no slice.
        if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) continue;
        // Records accepted earlier in this run are compared too, so of two overlapping ones in a
        // file the first stays.
        if (Sliceueberlappt(bild, r, -1)) continue;
        // The older revision supplies just the rectangle here; its slices get empty texts.
        const std::string link = rev2 ? AusPuffer(p + 8) : std::string();
        const std::string name = rev2 ? AusPuffer(p + 264) : std::string();
        // When memory runs out the slices added so far remain and are counted.
        if (!Sliceanhaengen(bild, r, link, name)) break;
        ++neu;
    }
    return neu;
}

std::string Slicemaptext(const Bildrec* bild) {
    const std::string anfang = "<MAP NAME=\"navmap\">\r", ende = "</MAP>\r";
    std::string t = anfang;
    const SInt32 n = Slicezahl(bild);
    for (SInt32 i = 0; i < n; ++i) {
        const Sliceeintrag& e = Eintraege(bild)[i];
        const std::string zeile = "<AREA SHAPE=RECT COORDS=\"" + std::to_string(e.rechteck.left) + "," +
                                  std::to_string(e.rechteck.top) + "," + std::to_string(e.rechteck.right) + "," +
                                  std::to_string(e.rechteck.bottom) + "\" HREF=\"" + Htmlmaskieren(Text(e.text2)) +
                                  "\">\r";
        // Room for the closing tag is counted with each line, so the map is always closed. The
        // first line that does not fit ends the list, leaving out the later slices as well.
        if (t.size() + zeile.size() + ende.size() > kSlicemaptextgroesse) break;
        t += zeile;
    }
    return t + ende;
}

void Slicegitter(Bildrec* bild, SInt32 sw, SInt32 sh) {
    if (!bild || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return;
    sw = std::max<SInt32>(sw, 5);
    sh = std::max<SInt32>(sh, 5);
    // Rounds up so that the rest at the edge gets its own slice: 100 columns at a width of 30 give
    // (100 + 29) / 30 = 4 columns, the last one 90..100.
    const SInt32 zeilen = (bild->Bildhoehe + sh - 1) / sh, spalten = (bild->Bildbreite + sw - 1) / sw;
    for (SInt32 z = 0; z < zeilen; ++z)
        for (SInt32 s = 0; s < spalten; ++s) {
            // The grid fills row by row, so at the limit it is the lower rows that are missing.
            if (Slicezahl(bild) >= kSlicemaxanzahl) return;
            const SInt32 l = s * sw, t = z * sh;
            const Rect r{SInt16(t), SInt16(l), SInt16(std::min(t + sh, bild->Bildhoehe)),
                         SInt16(std::min(l + sw, bild->Bildbreite))};
            if (!Sliceanhaengen(bild, r, {}, {})) return;
        }
}

}  // namespace pv::slices

using namespace pv::slices;

bool Klickinvorhandenenslice(Bildrec* bild, Point lokal, SInt16& teil, SInt32& index, bool nichtwaehlen) {
    teil = -1;
    index = -1;
    const SInt32 n = Slicezahl(bild);
    for (SInt32 i = 0; i < n; ++i) {
        Rect r = Eintraege(bild)[i].rechteck;
        Zielrechteckfuerbildfenster(bild, r);
        // The 7-pixel handles lie inside the frame. For a slice from 10 to 50 the middle one
        // starts at (10 + 50 - 7) / 2 = 26. In the table below, teil 0 to 3 are the corners, 5 and
        // 6 the left and right middles, 7 and 8 the top and bottom ones.
        const SInt16 mh = SInt16((r.left + r.right - kGriff) / 2), mv = SInt16((r.top + r.bottom - kGriff) / 2);
        const struct {
            SInt16 h, v, teil;
        } griffe[] = {{r.left, r.top, 0},
                      {r.left, SInt16(r.bottom - kGriff), 1},
                      {SInt16(r.right - kGriff), r.top, 2},
                      {SInt16(r.right - kGriff), SInt16(r.bottom - kGriff), 3},
                      {mh, r.top, 7},
                      {mh, SInt16(r.bottom - kGriff), 8},
                      {r.left, mv, 5},
                      {SInt16(r.right - kGriff), mv, 6}};
        // Handles are tested before the inside (teil 4), and corners before edge middles, so in a
        // tiny slice where they overlap the corner wins.
        for (const auto& g : griffe) {
            const Rect k{g.v, g.h, SInt16(g.v + kGriff), SInt16(g.h + kGriff)};
            if (PtInRect(lokal, &k)) {
                teil = g.teil;
                index = i;
                break;
            }
        }
        if (index < 0 && PtInRect(lokal, &r)) {
            teil = 4;
            index = i;
        }
        if (index >= 0) break;
    }
    if (index < 0) return false;
    if (!nichtwaehlen && index != bild->Sliceaktuell) {
        // The frames are drawn inverting: drawing the old state again removes it.
        Sliceframe(bild, bild->Sliceaktuell, true);
        Sliceframe(bild, bild->Sliceaktuell, false);
        // The newly chosen slice still shows its normal frame; this removes it, and the next call
        // draws it as the current one. Sliceaktuell changes afterwards, because the calls above
        // need the old index.
        Sliceframe(bild, index, false);
        Sliceframe(bild, index, true);
        bild->Sliceaktuell = index;
    }
    return true;
}

void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord&, bool, bool command, bool) {
    if (!bild || !bild->Bildfenster) return;
    SInt16 teil = -1;
    SInt32 index = -1;
    if (!Klickinvorhandenenslice(bild, where, teil, index, false)) {
        // A command click on free ground sets the reference point instead of starting a slice. It
        // is stored between two redraws like a table change.
        if (command) {
            Slicesneuzeichnen(bild);
            SInt32 x = 0, y = 0;
            Punktingrafikumrechnenxy(bild, where, x, y);
            bild->Slicereferenzh = x;
            bild->Slicereferenzv = y;
            bild->Slicereferenzgesetzt = true;
            Slicesneuzeichnen(bild);
            Bildwindowinvalidieren(bild);
            return;
        }
        if (Slicezahl(bild) >= kSlicemaxanzahl) {
            SysBeep(1);
            return;
        }
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, where, x, y);
        SInt32 ax = x, ay = y, mx = x, my = y;
        if (!Kanteziehen(bild, where, ax, ay, mx, my, true, true, -1)) return;
        const Rect r = Geordnet(ax, ay, mx, my);
        // The final decision on overlap: a rectangle that still covers another slice is dropped
        // and the table stays as it was.
        if (Sliceueberlappt(bild, r, -1)) return;
        Slicesneuzeichnen(bild);
        if (!Sliceanhaengen(bild, r, {}, {})) {
            // Nothing was added, so the frames removed above are drawn again unchanged.
            Slicesneuzeichnen(bild);
            return;
        }
        bild->Sliceaktuell = Slicezahl(bild) - 1;
        Slicesneuzeichnen(bild);
        Bildgeaendert(bild, true, false, false, false);
        Bildwindowinvalidieren(bild);
        Editsliceurl(bild, bild->Sliceaktuell);
        return;
    }
    // The drag works on this copy; the table keeps the old rectangle until the result is accepted.
    Rect r = Eintraege(bild)[index].rechteck;
    // Takes away the current slice's frame during the drag. The same call after the drag puts it
    // back at the old place, so that the first Slicesneuzeichnen below finds the frames it is to
    // remove.
    Sliceframe(bild, index, true);
    bool geaendert = false;
    if (teil == 4) {
        geaendert = Sliceschieben(bild, where, index, r);
    } else {
        // The anchor is the corner opposite the handle.
        const bool links = teil == 0 || teil == 1 || teil == 5;
        const bool oben = teil == 0 || teil == 2 || teil == 7;
        // For the left middle handle (teil 5) of a slice at 10..50, the anchor is 50 and the
        // moving side 10. trackH alone is set, so the top and bottom edges stay fixed.
        SInt32 ax = links ? r.right : r.left, ay = oben ? r.bottom : r.top;
        SInt32 mx = links ? r.left : r.right, my = oben ? r.top : r.bottom;
        const bool trackH = teil <= 3 || teil == 5 || teil == 6;
        const bool trackV = teil <= 3 || teil == 7 || teil == 8;
        geaendert = Kanteziehen(bild, where, ax, ay, mx, my, trackH, trackV, index);
        if (geaendert) r = Geordnet(ax, ay, mx, my);
    }
    Sliceframe(bild, index, true);
    if (geaendert && !Sliceueberlappt(bild, r, index)) {
        Slicesneuzeichnen(bild);
        Eintraege(bild)[index].rechteck = r;
        Slicesneuzeichnen(bild);
        Bildgeaendert(bild, true, false, false, false);
    }
    Bildwindowinvalidieren(bild);
}

void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh) {
    const SInt32 i = bild ? bild->Sliceaktuell : -1;
    if (i < 0 || i >= Slicezahl(bild)) return;
    Rect r = Eintraege(bild)[i].rechteck;
    // The vertical distance comes first in this method's arguments, but OffsetRect takes the
    // horizontal one first.
    OffsetRect(&r, SInt16(dh), SInt16(dv));
    const Rect bildrect{0, 0, SInt16(bild->Bildhoehe), SInt16(bild->Bildbreite)};
    Rect neu{};
    // The slice is cut at the image's edge, not stopped there: moving 80..100 right by 5 in an
    // image of 100 columns leaves 85..100, and moving back does not restore the width. If nothing
    // remains inside, or it would overlap, the slice stays put.
    if (!Ueberschneidung(r, bildrect, neu) || Sliceueberlappt(bild, neu, i)) return;
    Slicesneuzeichnen(bild);
    Eintraege(bild)[i].rechteck = neu;
    Slicesneuzeichnen(bild);
    Bildgeaendert(bild, true, false, false, false);
    Bildwindowinvalidieren(bild);
}

void Savecurrentslices(Bildrec* bild) {
    if (!bild) return;
    FSSpec spec{};
    if (!Pv_standardputfiledialog(spec, Str255(), Str255(), Str255(), kSlicetyp)) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(spec, kSlicecreator, kSlicetyp, ref, false, kInteraktiv)) return;
    const std::vector<UInt8> daten = Slicedateischreiben(bild);
    if (!Blockschreiben(ref, SInt32(daten.size()), daten.data(), kInteraktiv)) {
        pv::io::AbandonFile(ref);
        return;
    }
    // Write errors can still surface on closing, so this result gets its own alert.
    const OSErr fehler = Dateischliessen(ref);
    if (fehler != noErr) Systemalrtausfuehren(fehler, Str255(spec.name), kInteraktiv);
}

void Opencurrentslices(Bildrec* bild) {
    if (!bild) return;
    const OSType typ = kSlicetyp;
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(&typ, 1, spec)) return;
    Openslicefile(spec, bild);
}

OSErr Openslicefile(const FSSpec& datei, Bildrec* bild) {
    if (!bild) return paramErr;
    SInt16 ref = 0;
    OSErr fehler = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(datei.name), kInteraktiv);
        return fehler;
    }
    // At most the header and the largest table a file can usefully hold.
    constexpr std::size_t kHoechstens = kSlicedateikopf + std::size_t(kSlicemaxanzahl) * kSlicesatzrev2 * 4;
    SInt32 ende = 0;
    GetEOF(ref, &ende);
    std::vector<UInt8> daten(std::min<std::size_t>(std::size_t(std::max<SInt32>(ende, 0)), kHoechstens));
    SInt32 gelesen = SInt32(daten.size());
    // An empty file is not read at all and counts as eofErr. FSRead puts the number of bytes
    // really read into gelesen, to which the buffer is then shortened.
    fehler = daten.empty() ? OSErr(eofErr) : FSRead(ref, &gelesen, daten.data());
    FSClose(ref);
    daten.resize(std::size_t(std::max<SInt32>(0, gelesen)));
    const SInt32 neu = Slicedateilesen(bild, daten.data(), daten.size());
    // End of file is no failure in itself, since the parser takes whatever arrived. For a wrong
    // file the caller gets a real read error if there was one, otherwise paramErr.
    if (neu < 0) {
        ALRTOK(kKeineslicedatei, Str255(datei.name), Str255(), kInteraktiv);
        return fehler != noErr && fehler != eofErr ? fehler : OSErr(paramErr);
    }
    Bildgeaendert(bild, true, false, false, false);
    Bildwindowinvalidieren(bild);
    // Slices read before a disk error are kept and shown; the error is reported after that.
    if (fehler != noErr && fehler != eofErr) {
        Systemalrtausfuehren(fehler, Str255(datei.name), kInteraktiv);
        return fehler;
    }
    return noErr;
}

void Copyslicesasmap(Bildrec* bild) {
    if (!bild) return;
    const std::string text = Slicemaptext(bild);
    // The scrap is emptied first so that the map text does not stand beside older contents.
    // Without slices the text is a map with no areas.
    Prvzeroscrap();
    Prvputscrap(SInt32(text.size()), FourCC("TEXT"), text.data());
}

void Createdslicedimage(Bildrec* bild) {
    if (!bild || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kGitterdialogposslot];
    // The dialog is created hidden so that both fields are filled and the first one is selected
    // before it appears.
    DialogRef d = Modalzeichnennoshow(kGitterdialog, position);
    if (!d) return;
    ItemTextSetzen(d, kGitterbreite, Str255(std::to_string(p.Editdefaultslicewidth)));
    ItemTextSetzen(d, kGitterhoehe, Str255(std::to_string(p.Editdefaultsliceheight)));
    Itemtextselektieren(d, kGitterbreite);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    Str255 b, h;
    // The texts must be fetched before ModalLoeschen, which ends the dialog.
    Itemtextholen(d, kGitterbreite, b);
    Itemtextholen(d, kGitterhoehe, h);
    ModalLoeschen(d, position);
    if (item != 1) return;
    auto Zahl = [](const Str255& t) {
        const long v = std::strtol(std::string(t.view()).c_str(), nullptr, 10);
        // Text that is no number gives 0, which the minimum below raises to 5. The upper limit of
        // 32000 keeps the size within 16 bits.
        return SInt32(std::clamp<long>(v, -1, 32000));
    };
    // The sizes are kept as defaults and fill the fields the next time the dialog opens.
    p.Editdefaultslicewidth = std::max<SInt32>(Zahl(b), 5);
    p.Editdefaultsliceheight = std::max<SInt32>(Zahl(h), 5);
    Slicegitter(bild, p.Editdefaultslicewidth, p.Editdefaultsliceheight);
    Bildgeaendert(bild, true, false, false, false);
    Bildwindowinvalidieren(bild);
}

void Deleteallslices(Bildrec* bild) {
    if (!bild) return;
    // Item 2 is the confirming button of this alert; any other answer leaves the slices alone.
    if (Alrtausfuehrenmitrueckgabe(kAllesliceloeschen, kInteraktiv, Str255(), Str255()) != 2) return;
    Slicesfreigeben(bild);
    Bildgeaendert(bild, true, false, false, false);
    Bildwindowinvalidieren(bild);
}

void Werkzeugfilmframeaendern() {}
