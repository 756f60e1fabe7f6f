// The picture player: walks the opcodes of a version 1 or 2 picture through
// a table (opcode -> length rule -> handler) and draws them into the current
// port, every coordinate mapped from the picture's frame onto the
// destination rectangle. Every read goes through a bounded reader; an opcode
// whose data does not fit ends the picture.

#include "platform/quickdraw/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/detail/PicturesRecorder.h"

using pv::bytes::ByteReader;

namespace {

// ---- Length rules of the opcodes
enum class Laenge : UInt8 {
    Fest,          // a fixed number of bytes
    Groessewort,   // a size word that counts itself (regions, polygons)
    Wort,          // a 16-bit length, then that many bytes
    Langwort,      // a 32-bit length, then that many bytes
    Langtext,      // point (4), count (1), text
    Htext,         // dh (1), count (1), text
    Vtext,         // dv (1), count (1), text
    Hvtext,        // dh (1), dv (1), count (1), text
    Pixel,         // pixel maps and patterns: the handler finds the end
    Kommentar,     // kind (2), size (2), data
    Ende,
};

struct Spieler;
using Handler = void (*)(Spieler&, UInt16 op, ByteReader& daten);

struct Opcode {
    Laenge regel = Laenge::Fest;
    UInt16 bytes = 0;
    Handler handler = nullptr;
};

// ---- Player state

struct Spieler {
    bool zeichnen = true;
    pv::qd::PictureSink* senke = nullptr;
    std::string utf8;  // the UTF-8 of the next text opcode (recorder's comment)
    bool utf8da = false;
    int version = 1;
    Rect rahmen;    // picture frame
    Rect ziel;      // destination
    Point ursprung; // origin offset (Origin opcode)
    Point stift;    // pen location in picture coordinates
    Point ovalgroesse;
    Point textort;
    Rect letztesrect, letztesrrect, letztesoval, letztesarc;
    RgnHandle letzteregion = nullptr;
    std::vector<Point> letztespoly;
    std::vector<Rect> polyspannen;  // the filled rows of the last polygon
    bool polygueltig = false;
    Pattern fuellmuster;
    RgnHandle ausgangsclip = nullptr;
    PictInfo* info = nullptr;
    std::set<SInt32> kommentare;
    std::set<UInt32> farben;
    std::set<SInt16> schriften;
    // Where compressed image data was drawn: a pixel map drawn later onto
    // exactly that rectangle is the stand-in some writers put behind it for
    // readers without the codec (ImageMagick writes it blank), not drawn.
    std::vector<Rect> komprimiertziele;
    // The opcodes reached the end-of-picture opcode, and every pixel map and
    // compressed image on the way decoded.
    bool ende = false;
    bool pixelschaden = false;
    // A pixel map replaced every pixel of the port (see Deckt): what the
    // port held before the picture does not show.
    bool gedeckt = false;

    ~Spieler() {
        if (letzteregion) DisposeRgn(letzteregion);
    }

    short H(SInt32 h) const {
        const SInt32 w = rahmen.right - rahmen.left;
        const SInt32 dw = ziel.right - ziel.left;
        const SInt64 x = h - ursprung.h - rahmen.left;
        const SInt64 r = w > 0 ? ziel.left + (x * dw) / w : ziel.left + x;
        return short(std::clamp<SInt64>(r, -32767, 32767));
    }
    short V(SInt32 v) const {
        const SInt32 hh = rahmen.bottom - rahmen.top;
        const SInt32 dh = ziel.bottom - ziel.top;
        const SInt64 y = v - ursprung.v - rahmen.top;
        const SInt64 r = hh > 0 ? ziel.top + (y * dh) / hh : ziel.top + y;
        return short(std::clamp<SInt64>(r, -32767, 32767));
    }
    Rect R(const Rect& r) const { return Rect{V(r.top), H(r.left), V(r.bottom), H(r.right)}; }
    short SkalaH(short d) const {
        const SInt32 w = rahmen.right - rahmen.left;
        return w > 0 ? short(std::clamp<SInt64>(SInt64(d) * (ziel.right - ziel.left) / w, 0, 32767)) : d;
    }
    short SkalaV(short d) const {
        const SInt32 hh = rahmen.bottom - rahmen.top;
        return hh > 0 ? short(std::clamp<SInt64>(SInt64(d) * (ziel.bottom - ziel.top) / hh, 0, 32767)) : d;
    }
};

Rect LeseRect(ByteReader& r) {
    Rect x;
    x.top = r.s16be();
    x.left = r.s16be();
    x.bottom = r.s16be();
    x.right = r.s16be();
    return x;
}
Point LesePunkt(ByteReader& r) {
    Point p;
    p.v = r.s16be();
    p.h = r.s16be();
    return p;
}
RGBColor LeseFarbe(ByteReader& r) {
    RGBColor c;
    c.red = r.u16be();
    c.green = r.u16be();
    c.blue = r.u16be();
    return c;
}

// A region in its stored form (size, bounds, then scan lines of inversion
// points ending in 0x7FFF) as a region of the player's destination.
RgnHandle LeseRegion(Spieler& s, ByteReader& r) {
    const UInt16 groesse = r.u16be();
    const Rect grenzen = LeseRect(r);
    RgnHandle rgn = NewRgn();
    if (!rgn) return nullptr;
    if (!r.ok() || groesse < 10) return rgn;
    if (groesse <= 10) {
        RectRgn(rgn, &grenzen);
    } else {
        ByteReader zeilen(r.view(std::min<std::size_t>(groesse - 10, r.remaining())));
        std::vector<SInt16> aktiv;  // sorted inversion points in force
        SInt16 y = 0;
        bool hat = false;
        RgnHandle band = NewRgn();
        auto ausgeben = [&](SInt16 y0, SInt16 y1) {
            if (y1 <= y0) return;
            for (std::size_t i = 0; i + 1 < aktiv.size(); i += 2) {
                SetRectRgn(band, aktiv[i], y0, aktiv[i + 1], y1);
                UnionRgn(rgn, band, rgn);
            }
        };
        while (zeilen.has(2)) {
            const SInt16 neuy = zeilen.s16be();
            if (neuy == 0x7FFF) break;
            if (hat) ausgeben(y, neuy);
            y = neuy;
            hat = true;
            int zaehler = 0;
            while (zeilen.has(2)) {
                const SInt16 x = zeilen.s16be();
                if (x == 0x7FFF) break;
                auto it = std::lower_bound(aktiv.begin(), aktiv.end(), x);
                if (it != aktiv.end() && *it == x)
                    aktiv.erase(it);
                else
                    aktiv.insert(it, x);
                if (++zaehler > 16384) break;
            }
        }
        DisposeRgn(band);
    }
    if (s.zeichnen) {
        Rect quelle{SInt16(s.rahmen.top + s.ursprung.v), SInt16(s.rahmen.left + s.ursprung.h),
                    SInt16(s.rahmen.bottom + s.ursprung.v), SInt16(s.rahmen.right + s.ursprung.h)};
        if (!EqualRect(&quelle, &s.ziel) && !EmptyRect(&quelle)) MapRgn(rgn, &quelle, &s.ziel);
    }
    return rgn;
}

// ---- Pixel data

// Unpacks one PackBits row (units of 1 or 2 bytes) into `aus`. False when a
// run needs more bytes than the row's data holds; `ganz` tells whether the
// codes filled the row exactly, neither ending early nor running past it.
bool Entpacken(std::span<const UInt8> ein, UInt8* aus, std::size_t ausmenge, int einheit, bool& ganz) {
    ganz = false;
    std::size_t i = 0, o = 0;
    while (i < ein.size() && o < ausmenge) {
        const SInt8 n = SInt8(ein[i++]);
        if (n >= 0) {
            const std::size_t menge = std::size_t(n + 1) * einheit;
            if (i + menge > ein.size()) return false;
            const std::size_t k = std::min(menge, ausmenge - o);
            std::memcpy(aus + o, &ein[i], k);
            i += menge;
            o += k;
        } else if (n != -128) {
            const int wiederholung = 1 - n;
            if (i + einheit > ein.size()) return false;
            for (int w = 0; w < wiederholung && o < ausmenge; ++w)
                for (int b = 0; b < einheit && o < ausmenge; ++b) aus[o++] = ein[i + b];
            i += einheit;
        }
    }
    ganz = o == ausmenge && i >= ein.size();
    return true;
}

struct Pixelbild {
    std::vector<UInt8> daten;
    PixMap pm;
    CTabHandle tabelle = nullptr;
    bool unvollstaendig = false;  // packed rows that did not fill their row
    ~Pixelbild() {
        if (tabelle) DisposeHandle(Handle(tabelle));
    }
};

// Reads the rows of a pixel map or bitmap. Direct pixels become 32-bit.
bool LesePixel(ByteReader& r, Pixelbild& bild, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, int pixelgroesse,
               int packtyp, int komponenten, bool direkt) {
    if (breite <= 0 || hoehe <= 0 || zeilenbytes <= 0) return false;
    if (SInt64(breite) * hoehe > pv::graphics::MaxImagePixels()) return false;
    // Packed data expands at most 64-fold (a two-byte run of 128 units)
    // plus the row counts; anything beyond is damaged. Packed 32-bit rows
    // hold only their three or four component planes.
    const SInt64 gespeichert = direkt && pixelgroesse == 32 && packtyp != 1 && packtyp != 2
                                   ? SInt64(breite) * std::clamp(komponenten, 3, 4)
                                   : SInt64(zeilenbytes);
    const SInt64 moeglich = SInt64(r.remaining()) * 64 + 64;
    if (gespeichert * hoehe > moeglich) return false;
    // Direct pixels have three or four components; a larger count is damage
    // (it would size every row by it).
    if (direkt && (komponenten < 0 || komponenten > 4)) return false;
    const SInt32 auszeile = direkt ? breite * 4 : zeilenbytes;
    bild.daten.assign(std::size_t(auszeile) * hoehe, 0);
    std::vector<UInt8> zeile;
    const bool gepackt = zeilenbytes >= 8 && packtyp != 1 && !(direkt && packtyp == 2);
    std::size_t roh = zeilenbytes;
    if (direkt && packtyp == 2 && pixelgroesse == 32) roh = std::size_t(breite) * 3;
    if (direkt && pixelgroesse == 32 && packtyp != 1 && packtyp != 2 && gepackt)
        roh = std::size_t(breite) * std::max(komponenten, 3);
    const int einheit = (direkt && pixelgroesse == 16) ? 2 : 1;
    // Each packed row starts with its length: two bytes for rows of more than
    // 250 bytes, one otherwise. Some writers take two bytes from 201 bytes
    // on, and some count the bytes of the packed 32-bit row's component
    // planes (three bytes a pixel) instead of its row bytes: where these
    // rules differ, the first row tells which its writer did (the one whose
    // codes fill the row exactly).
    bool zweibyte = zeilenbytes > 250;
    if (gepackt && (zeilenbytes > 200 || roh > 200)) {
        auto passt = [&](bool zwei) {
            ByteReader probe = r.at(r.position());
            const std::size_t anzahl = zwei ? probe.u16be() : probe.u8();
            auto teil = probe.view(anzahl);
            std::vector<UInt8> versuch(roh, 0);
            bool ganz = false;
            return probe.ok() && Entpacken(teil, versuch.data(), versuch.size(), einheit, ganz) && ganz;
        };
        if (!passt(zweibyte) && passt(!zweibyte)) zweibyte = !zweibyte;
    }
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* ziel = bild.daten.data() + std::size_t(auszeile) * y;
        zeile.assign(roh, 0);
        if (gepackt) {
            const std::size_t anzahl = zweibyte ? r.u16be() : r.u8();
            auto teil = r.view(anzahl);
            if (!r.ok()) return false;
            bool ganz = false;
            if (!Entpacken(teil, zeile.data(), zeile.size(), einheit, ganz)) return false;
            if (!ganz) bild.unvollstaendig = true;
        } else {
            if (!r.bytes(zeile.data(), roh)) return false;
        }
        if (!direkt) {
            std::memcpy(ziel, zeile.data(), std::min<std::size_t>(roh, auszeile));
            continue;
        }
        if (pixelgroesse != 16 && packtyp != 2 && gepackt &&
            zeile.size() >= std::size_t(breite) * (komponenten >= 4 ? 4 : 3)) {
            // Packed 32-bit rows: the component planes interleaved, without
            // the choice per pixel.
            const UInt8* ebene = zeile.data();
            const std::size_t b = std::size_t(breite);
            if (komponenten >= 4) {
                for (std::size_t x = 0; x < b; ++x) {
                    ziel[4 * x] = ebene[x];
                    ziel[4 * x + 1] = ebene[b + x];
                    ziel[4 * x + 2] = ebene[2 * b + x];
                    ziel[4 * x + 3] = ebene[3 * b + x];
                }
            } else {
                for (std::size_t x = 0; x < b; ++x) {
                    ziel[4 * x] = 0;
                    ziel[4 * x + 1] = ebene[x];
                    ziel[4 * x + 2] = ebene[b + x];
                    ziel[4 * x + 3] = ebene[2 * b + x];
                }
            }
            continue;
        }
        for (SInt32 x = 0; x < breite; ++x) {
            UInt8* p = ziel + 4 * x;
            if (pixelgroesse == 16) {
                if (std::size_t(2 * x + 1) >= zeile.size()) break;
                const UInt16 w = UInt16(zeile[2 * x] << 8 | zeile[2 * x + 1]);
                const int rr = (w >> 10) & 31, gg = (w >> 5) & 31, bb = w & 31;
                p[0] = 0;
                p[1] = UInt8(rr << 3 | rr >> 2);
                p[2] = UInt8(gg << 3 | gg >> 2);
                p[3] = UInt8(bb << 3 | bb >> 2);
            } else if (packtyp == 2) {
                p[0] = 0;
                std::memcpy(p + 1, &zeile[3 * x], 3);
            } else if (!gepackt) {
                if (std::size_t(4 * x + 3) >= zeile.size()) break;
                std::memcpy(p, &zeile[4 * x], 4);
                if (komponenten < 4) p[0] = 0;
            } else if (komponenten >= 4) {
                p[0] = zeile[x];
                p[1] = zeile[breite + x];
                p[2] = zeile[2 * breite + x];
                p[3] = zeile[3 * breite + x];
            } else {
                p[0] = 0;
                p[1] = zeile[x];
                p[2] = zeile[breite + x];
                p[3] = zeile[2 * breite + x];
            }
        }
    }
    return true;
}

// A colour table as stored (seed, flags, size, entries) into a table of
// 2^depth entries indexed by position.
CTabHandle LeseFarbtabelle(ByteReader& r, int tiefe, Spieler& s) {
    r.u32be();
    const UInt16 flags = r.u16be();
    const SInt16 groesse = r.s16be();
    if (!r.ok() || groesse < -1 || groesse > 255) {
        r.fail();
        return nullptr;
    }
    const int eintraege = 1 << std::clamp(tiefe, 1, 8);
    CTabHandle t = CTabHandle(NewHandleClear(ColorTableBytes(eintraege)));
    if (!t) {
        r.fail();
        return nullptr;
    }
    (*t)->ctSize = SInt16(eintraege - 1);
    for (int i = 0; i < eintraege; ++i) (*t)->ctTable[i].value = SInt16(i);
    for (int i = 0; i <= groesse; ++i) {
        const UInt16 wert = r.u16be();
        const RGBColor c = LeseFarbe(r);
        const int index = (flags & 0x8000) ? i : (wert & (eintraege - 1));
        if (index < eintraege) (*t)->ctTable[index].rgb = c;
        if (s.info) s.farben.insert(UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8));
    }
    if (!r.ok()) {
        DisposeHandle(Handle(t));
        return nullptr;
    }
    return t;
}

// Whether a transfer replaces every pixel of the port, whatever they held:
// a plain copy (srcCopy, which sets all four bytes of a 32-bit pixel) without
// a mask region, its source rectangle inside the pixel map (so no
// destination pixel is left out for want of a source pixel), onto a
// rectangle holding the port's whole pixel map, which neither the clip nor
// the visible region cuts into.
bool Regiondeckt(RgnHandle rgn, const Rect& flaeche) {
    if (!rgn) return true;
    if (!IsRegionRectangular(rgn)) return false;
    Rect rahmen;
    GetRegionBounds(rgn, &rahmen);
    return rahmen.left <= flaeche.left && rahmen.top <= flaeche.top && rahmen.right >= flaeche.right &&
           rahmen.bottom >= flaeche.bottom;
}

bool Deckt(const GrafPort& port, const PixMap& pm, const Rect& quelle, const Rect& abbild, short modus,
           RgnHandle maske) {
    if (maske || port.grafProcs || (modus & 0x3F) != srcCopy) return false;
    if (!port.portPixMap || !*port.portPixMap) return false;
    if (EmptyRect(&quelle) || quelle.left < pm.bounds.left || quelle.top < pm.bounds.top ||
        quelle.right > pm.bounds.right || quelle.bottom > pm.bounds.bottom)
        return false;
    const Rect& flaeche = (*port.portPixMap)->bounds;
    if (EmptyRect(&flaeche)) return false;
    if (abbild.left > flaeche.left || abbild.top > flaeche.top || abbild.right < flaeche.right ||
        abbild.bottom < flaeche.bottom)
        return false;
    return Regiondeckt(port.clipRgn, flaeche) && Regiondeckt(port.visRgn, flaeche);
}

// BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect, DirectBitsRgn.
void Bits(Spieler& s, UInt16 op, ByteReader& r) {
    const bool direkt = op == 0x9A || op == 0x9B;
    const bool mitregion = op & 1;
    if (direkt) r.u32be();  // base address
    const UInt16 zb = r.u16be();
    const bool pixmap = direkt || (zb & 0x8000);
    const SInt32 zeilenbytes = zb & (s.version == 1 ? 0x7FFF : 0x3FFF);
    const Rect grenzen = LeseRect(r);
    int pixelgroesse = 1, packtyp = 0, komponenten = 1;
    Pixelbild bild;
    if (pixmap) {
        r.u16be();                 // version
        packtyp = r.u16be();
        r.u32be();                 // packed size
        r.u32be();
        r.u32be();                 // resolutions
        r.u16be();                 // pixel type
        pixelgroesse = r.u16be();
        komponenten = r.u16be();
        r.u16be();                 // component size
        r.skip(12);                // plane bytes, table, reserved
        if (!r.ok()) return;
        if (!direkt) {
            if (pixelgroesse != 1 && pixelgroesse != 2 && pixelgroesse != 4 && pixelgroesse != 8) return r.fail();
            bild.tabelle = LeseFarbtabelle(r, pixelgroesse, s);
            if (!bild.tabelle) return;
        } else if (pixelgroesse != 16 && pixelgroesse != 32) {
            return r.fail();
        }
    }
    const Rect quelle = LeseRect(r);
    const Rect ziel = LeseRect(r);
    const short modus = r.s16be();
    RgnHandle maske = nullptr;
    if (mitregion) maske = LeseRegion(s, r);
    std::unique_ptr<MacRegion*, void (*)(RgnHandle)> maskehalter(maske, [](RgnHandle h) {
        if (h) DisposeRgn(h);
    });
    if (!r.ok()) return;
    const SInt32 breite = grenzen.right - grenzen.left;
    const SInt32 hoehe = grenzen.bottom - grenzen.top;
    if (s.info) {
        s.info->depth = std::max<short>(s.info->depth, short(pixelgroesse));
        (pixmap ? s.info->pixMapCount : s.info->bitMapCount)++;
    }
    if (!s.zeichnen) {
        // Only the length is needed: decode into a throwaway buffer.
        if (!LesePixel(r, bild, zeilenbytes, breite, hoehe, pixelgroesse, packtyp, komponenten, direkt)) r.fail();
        return;
    }
    if (!LesePixel(r, bild, zeilenbytes, breite, hoehe, pixelgroesse, packtyp, komponenten, direkt)) return r.fail();
    if (bild.unvollstaendig) s.pixelschaden = true;
    PixMap& pm = bild.pm;
    pm.baseAddr = Ptr(bild.daten.data());
    pm.bounds = grenzen;
    if (direkt) {
        pm.rowBytes = breite * 4;
        pm.pixelType = RGBDirect;
        pm.pixelSize = 32;
        pm.cmpCount = 3;
        pm.cmpSize = 8;
    } else {
        pm.rowBytes = zeilenbytes;
        pm.pixelSize = short(pixelgroesse);
        pm.cmpSize = short(pixelgroesse);
        pm.pmTable = bild.tabelle;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return;
    for (const Rect& k : s.komprimiertziele)
        if (EqualRect(&k, &ziel)) return;
    const Rect abbild = s.R(ziel);
    if (s.senke) {
        s.senke->Bits(pm, quelle, abbild, short(modus & ~0x80));
        return;
    }
    if (!s.gedeckt && Deckt(*port, pm, quelle, abbild, short(modus & ~0x80), maske)) s.gedeckt = true;
    CopyBits(&pm, GetPortBitMapForCopyBits(port), &quelle, &abbild, short(modus & ~0x80), maske);
}

// Pixel patterns: the old pattern stands in for the pixel pattern.
void Pixelmuster(Spieler& s, UInt16 op, ByteReader& r) {
    const UInt16 typ = r.u16be();
    Pattern p;
    r.bytes(p.pat, 8);
    if (typ == 1) {
        const UInt16 zb = r.u16be();
        const Rect grenzen = LeseRect(r);
        r.u16be();
        const int packtyp = r.u16be();
        r.skip(12);
        r.u16be();
        const int pixelgroesse = r.u16be();
        r.skip(18);
        if (!r.ok() || (pixelgroesse != 1 && pixelgroesse != 2 && pixelgroesse != 4 && pixelgroesse != 8))
            return r.fail();
        Pixelbild bild;
        bild.tabelle = LeseFarbtabelle(r, pixelgroesse, s);
        if (!bild.tabelle) return;
        if (!LesePixel(r, bild, zb & 0x3FFF, grenzen.right - grenzen.left, grenzen.bottom - grenzen.top,
                       pixelgroesse, packtyp, 1, false))
            return r.fail();
    } else if (typ == 2) {
        LeseFarbe(r);
    }
    if (!r.ok() || !s.zeichnen) return;
    if (op == 0x12) BackPat(&p);
    if (op == 0x13) PenPat(&p);
    if (op == 0x14) s.fuellmuster = p;
}

// ---- Handlers of the fixed and length-prefixed opcodes

void Nichts(Spieler&, UInt16, ByteReader&) {}

void Clip(Spieler& s, UInt16, ByteReader& r) {
    RgnHandle rgn = LeseRegion(s, r);
    if (!rgn) return;
    if (s.zeichnen && r.ok()) {
        if (s.ausgangsclip) SectRgn(rgn, s.ausgangsclip, rgn);
        SetClip(rgn);
    }
    DisposeRgn(rgn);
}

void Zustand(Spieler& s, UInt16 op, ByteReader& r) {
    Pattern p;
    switch (op) {
        case 0x02: r.bytes(p.pat, 8); if (s.zeichnen) BackPat(&p); break;
        case 0x03: {
            const SInt16 f = r.s16be();
            if (s.info) s.schriften.insert(f);
            if (s.zeichnen) TextFont(f);
            break;
        }
        case 0x04: { const UInt8 f = r.u8(); if (s.zeichnen) TextFace(f); break; }
        case 0x05: { const SInt16 m = r.s16be(); if (s.zeichnen) TextMode(m); break; }
        case 0x07: {
            const Point p2 = LesePunkt(r);
            if (s.zeichnen) PenSize(std::max<short>(1, s.SkalaH(p2.h)), std::max<short>(1, s.SkalaV(p2.v)));
            break;
        }
        case 0x08: { const SInt16 m = r.s16be(); if (s.zeichnen) PenMode(m); break; }
        case 0x09: r.bytes(p.pat, 8); if (s.zeichnen) PenPat(&p); break;
        case 0x0A: r.bytes(s.fuellmuster.pat, 8); break;
        case 0x0B: s.ovalgroesse = LesePunkt(r); break;
        case 0x0C: {
            const SInt16 dh = r.s16be(), dv = r.s16be();
            s.ursprung.h = SInt16(s.ursprung.h + dh);
            s.ursprung.v = SInt16(s.ursprung.v + dv);
            s.polygueltig = false;
            break;
        }
        case 0x0D: {
            const SInt16 g = r.s16be();
            if (s.zeichnen) TextSize(std::max<short>(1, s.SkalaV(g)));
            break;
        }
        case 0x0E: { const SInt32 c = r.s32be(); if (s.zeichnen) ForeColor(c); break; }
        case 0x0F: { const SInt32 c = r.s32be(); if (s.zeichnen) BackColor(c); break; }
        case 0x1A: { const RGBColor c = LeseFarbe(r); if (s.zeichnen) RGBForeColor(&c); break; }
        case 0x1B: { const RGBColor c = LeseFarbe(r); if (s.zeichnen) RGBBackColor(&c); break; }
        case 0x1D: { const RGBColor c = LeseFarbe(r); if (s.zeichnen) HiliteColor(&c); break; }
        case 0x1F: { const RGBColor c = LeseFarbe(r); if (s.zeichnen) OpColor(&c); break; }
        default: break;
    }
}

void Linie(Spieler& s, UInt16 op, ByteReader& r) {
    Point von = s.stift, bis;
    switch (op) {
        case 0x20: von = LesePunkt(r); bis = LesePunkt(r); break;
        case 0x21: bis = LesePunkt(r); break;
        case 0x22: {
            von = LesePunkt(r);
            const SInt8 dh = r.s8(), dv = r.s8();
            bis = Point{SInt16(von.v + dv), SInt16(von.h + dh)};
            break;
        }
        default: {
            const SInt8 dh = r.s8(), dv = r.s8();
            bis = Point{SInt16(von.v + dv), SInt16(von.h + dh)};
            break;
        }
    }
    if (!r.ok()) return;
    s.stift = bis;
    if (s.info) s.info->lineCount++;
    if (!s.zeichnen) return;
    if (s.senke) {
        s.senke->Line(Point{s.V(von.v), s.H(von.h)}, Point{s.V(bis.v), s.H(bis.h)});
        return;
    }
    MoveTo(s.H(von.h), s.V(von.v));
    LineTo(s.H(bis.h), s.V(bis.v));
}

void Text(Spieler& s, UInt16 op, ByteReader& r) {
    switch (op) {
        case 0x28: s.textort = LesePunkt(r); break;
        case 0x29: s.textort.h = SInt16(s.textort.h + r.u8()); break;
        case 0x2A: s.textort.v = SInt16(s.textort.v + r.u8()); break;
        default:
            s.textort.h = SInt16(s.textort.h + r.u8());
            s.textort.v = SInt16(s.textort.v + r.u8());
            break;
    }
    const UInt8 anzahl = r.u8();
    auto text = r.view(anzahl);
    if (!r.ok()) return;
    if (s.info) s.info->textCount++;
    if (!s.zeichnen) return;
    if (s.senke) {
        const Point ort{s.V(s.textort.v), s.H(s.textort.h)};
        if (s.utf8da)
            s.senke->Text(ort, s.utf8, true);
        else
            s.senke->Text(ort, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), false);
        s.utf8da = false;
        return;
    }
    MoveTo(s.H(s.textort.h), s.V(s.textort.v));
    DrawText(text.data(), 0, short(text.size()));
}

void Schriftname(Spieler& s, UInt16, ByteReader& r) {
    r.u16be();
    const SInt16 id = r.s16be();
    Str255 name;
    const UInt8 n = r.u8();
    auto text = r.view(n);
    if (!r.ok()) return;
    if (s.info) {
        s.schriften.insert(id);
        return;
    }
    if (!s.zeichnen) return;
    name = Str255(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    short nummer = id;
    GetFNum(name, &nummer);
    TextFont(nummer ? nummer : id);
}

enum Bildverb { Rahmen = 0, Malen = 1, Loeschen = 2, Invertieren = 3, Fuellen = 4 };

void Form(Spieler& s, UInt16 op, ByteReader& r) {
    const int art = (op >> 4) & 0xF;  // 3 rect, 4 rrect, 5 oval, 6 arc
    const bool gleich = op & 0x08;
    const int verb = op & 0x07;
    Rect* letzt = art == 3 ? &s.letztesrect : art == 4 ? &s.letztesrrect : art == 5 ? &s.letztesoval : &s.letztesarc;
    if (!gleich) *letzt = LeseRect(r);
    SInt16 anfang = 0, winkel = 0;
    if (art == 6) {
        anfang = r.s16be();
        winkel = r.s16be();
    }
    if (!r.ok() || verb > 4) return;
    if (s.info) {
        (art == 3 ? s.info->rectCount : art == 4 ? s.info->rRectCount : art == 5 ? s.info->ovalCount
                                                                                 : s.info->arcCount)++;
    }
    if (!s.zeichnen) return;
    const Rect x = s.R(*letzt);
    if (s.senke) {
        if (art == 3 && verb != Invertieren) s.senke->Rectangle(verb, x);
        return;
    }
    const short ow = s.SkalaH(s.ovalgroesse.h), oh = s.SkalaV(s.ovalgroesse.v);
    switch (art) {
        case 3:
            switch (verb) {
                case Rahmen: FrameRect(&x); break;
                case Malen: PaintRect(&x); break;
                case Loeschen: EraseRect(&x); break;
                case Invertieren: InvertRect(&x); break;
                default: FillRect(&x, &s.fuellmuster); break;
            }
            break;
        case 4:
            switch (verb) {
                case Rahmen: FrameRoundRect(&x, ow, oh); break;
                case Malen: PaintRoundRect(&x, ow, oh); break;
                case Loeschen: EraseRoundRect(&x, ow, oh); break;
                case Invertieren: InvertRoundRect(&x, ow, oh); break;
                default: FillRoundRect(&x, ow, oh, &s.fuellmuster); break;
            }
            break;
        case 5:
            switch (verb) {
                case Rahmen: FrameOval(&x); break;
                case Malen: PaintOval(&x); break;
                case Loeschen: EraseOval(&x); break;
                case Invertieren: InvertOval(&x); break;
                default: FillOval(&x, &s.fuellmuster); break;
            }
            break;
        default:
            switch (verb) {
                case Rahmen: FrameArc(&x, anfang, winkel); break;
                case Malen: PaintArc(&x, anfang, winkel); break;
                case Loeschen: EraseArc(&x, anfang, winkel); break;
                case Invertieren: break;
                default: FillArc(&x, anfang, winkel, &s.fuellmuster); break;
            }
            break;
    }
}

void RegionZeichnen(Spieler& s, int verb, RgnHandle rgn) {
    Pattern weiss;
    switch (verb) {
        case Rahmen: FrameRgn(rgn); break;
        case Malen: PaintRgn(rgn); break;
        case Loeschen: EraseRgn(rgn); break;
        case Invertieren: InvertRgn(rgn); break;
        case Fuellen: FillRgn(rgn, &s.fuellmuster); break;
        default: (void)weiss; break;
    }
}

void Polygon(Spieler& s, UInt16 op, ByteReader& r) {
    const int verb = op & 0x07;
    if (!(op & 0x08)) {
        const UInt16 groesse = r.u16be();
        LeseRect(r);
        if (!r.ok() || groesse < 10) return;
        s.letztespoly.clear();
        s.polygueltig = false;
        for (int i = 0; i < (groesse - 10) / 4 && r.ok(); ++i) s.letztespoly.push_back(LesePunkt(r));
    }
    if (!r.ok() || verb > 4 || s.letztespoly.empty()) return;
    if (s.info) s.info->polyCount++;
    if (!s.zeichnen) return;
    if (verb == Rahmen) {
        MoveTo(s.H(s.letztespoly[0].h), s.V(s.letztespoly[0].v));
        for (const Point& p : s.letztespoly) LineTo(s.H(p.h), s.V(p.v));
        return;
    }
    // A filled polygon as the spans of its rows under the even-odd rule,
    // worked out once per polygon and painted span by span.
    if (!s.polygueltig) {
        s.polyspannen.clear();
        std::vector<std::pair<short, short>> punkte;
        for (const Point& p : s.letztespoly) punkte.emplace_back(s.H(p.h), s.V(p.v));
        short oben = 32767, unten = -32767;
        for (auto& [x, y] : punkte) oben = std::min(oben, y), unten = std::max(unten, y);
        // Only the rows the port can show.
        if (GrafPtr port = nullptr; GetPort(&port), port) {
            Rect sichtbar;
            GetPortBounds(port, &sichtbar);
            oben = std::max(oben, sichtbar.top);
            unten = std::min(unten, sichtbar.bottom);
        }
        std::vector<double> schnitte;
        for (int y = oben; y < unten; ++y) {
            schnitte.clear();
            const double mitte = y + 0.5;
            for (std::size_t i = 0; i < punkte.size(); ++i) {
                auto [x0, y0] = punkte[i];
                auto [x1, y1] = punkte[(i + 1) % punkte.size()];
                if ((y0 <= mitte) != (y1 <= mitte))
                    schnitte.push_back(x0 + (mitte - y0) * double(x1 - x0) / double(y1 - y0));
            }
            std::sort(schnitte.begin(), schnitte.end());
            for (std::size_t i = 0; i + 1 < schnitte.size(); i += 2)
                s.polyspannen.push_back(Rect{short(y), short(std::lround(schnitte[i])), short(y + 1),
                                             short(std::lround(schnitte[i + 1]))});
        }
        s.polygueltig = true;
    }
    for (const Rect& x : s.polyspannen) {
        switch (verb) {
            case Malen: PaintRect(&x); break;
            case Loeschen: EraseRect(&x); break;
            case Invertieren: InvertRect(&x); break;
            default: FillRect(&x, &s.fuellmuster); break;
        }
    }
}

void Region(Spieler& s, UInt16 op, ByteReader& r) {
    const int verb = op & 0x07;
    if (!(op & 0x08)) {
        RgnHandle rgn = LeseRegion(s, r);
        if (!rgn) return;
        if (s.letzteregion) DisposeRgn(s.letzteregion);
        s.letzteregion = rgn;
    }
    if (!r.ok() || verb > 4 || !s.letzteregion) return;
    if (s.info) s.info->regionCount++;
    if (s.zeichnen) RegionZeichnen(s, verb, s.letzteregion);
}

void Kommentar(Spieler& s, UInt16 op, ByteReader& r) {
    const SInt16 art = r.s16be();
    if (op == 0xA1) {
        const UInt16 n = r.u16be();
        auto daten = r.view(n);
        if (r.ok() && s.senke && art == pv::qd::kUtf8TextComment) {
            s.utf8.assign(reinterpret_cast<const char*>(daten.data()), daten.size());
            s.utf8da = true;
        }
    }
    if (!r.ok() || !s.info) return;
    s.info->commentCount++;
    s.kommentare.insert(art);
}

// Compressed QuickTime image data (0x8200): JPEG is decoded and drawn where
// the matrix puts it; other codecs draw nothing.
void Quicktime(Spieler& s, UInt16, ByteReader& r) {
    const UInt32 laenge = r.u32be();
    ByteReader d(r.view(laenge));
    if (!r.ok()) return;
    if (s.info) s.info->compressed = true;
    d.u16be();  // version
    Fixed matrix[9];
    for (Fixed& m : matrix) m = d.s32be();
    const UInt32 mattegroesse = d.u32be();
    LeseRect(d);
    const short modus = d.s16be();
    const Rect quelle = LeseRect(d);
    d.u32be();  // accuracy
    const UInt32 maskengroesse = d.u32be();
    if (mattegroesse) {
        const UInt32 mb = d.u32be();
        d.skip(mb >= 4 ? mb - 4 : 0);
        d.skip(mattegroesse);
    }
    RgnHandle maske = nullptr;
    if (maskengroesse) maske = LeseRegion(s, d);
    const std::size_t beschreibung = d.position();
    const UInt32 idgroesse = d.u32be();
    const OSType codec = d.fourcc();
    if (!d.ok() || idgroesse < 86 || !d.fits(beschreibung, idgroesse)) {
        if (maske) DisposeRgn(maske);
        return;
    }
    ByteReader id = d.at(beschreibung);
    id.skip(32);
    const SInt16 breite = id.s16be(), hoehe = id.s16be();
    id.skip(8);
    UInt32 datengroesse = id.u32be();
    if (s.info) {
        s.info->depth = std::max<short>(s.info->depth, 32);
        s.info->pixMapCount++;
    }
    const std::size_t start = beschreibung + idgroesse;
    if (!d.fits(start, 0)) datengroesse = 0;
    const std::size_t verfuegbar = d.size() - std::min(d.size(), start);
    if (datengroesse == 0 || datengroesse > verfuegbar) datengroesse = UInt32(verfuegbar);
    // The stream states its own size: a description whose width or height
    // is not positive (damaged) does not keep it from being drawn.
    if (s.zeichnen && codec == FourCC("jpeg")) {
        GWorldPtr welt = nullptr;
        auto daten = d.span().subspan(start, datengroesse);
        const OSErr jpeg = pv::graphics::DecodeJPEG(daten, &welt);
        if (jpeg != noErr && jpeg != memFullErr) s.pixelschaden = true;
        if (jpeg == noErr && welt) {
            GrafPtr port = nullptr;
            GetPort(&port);
            const double sx = matrix[0] / 65536.0, sy = matrix[4] / 65536.0;
            const double tx = matrix[6] / 65536.0, ty = matrix[7] / 65536.0;
            PixMapHandle pm = GetGWorldPixMap(welt);
            Rect wq;
            GetPixBounds(pm, &wq);
            Rect q = quelle;
            if (EmptyRect(&q))
                q = breite > 0 && hoehe > 0 ? Rect{0, 0, hoehe, breite}
                                            : Rect{0, 0, SInt16(wq.bottom - wq.top), SInt16(wq.right - wq.left)};
            Rect bildrect;
            bildrect.left = short(std::lround(tx + q.left * sx));
            bildrect.top = short(std::lround(ty + q.top * sy));
            bildrect.right = short(std::lround(tx + q.right * sx));
            bildrect.bottom = short(std::lround(ty + q.bottom * sy));
            const Rect abbild = s.R(bildrect);
            s.komprimiertziele.push_back(bildrect);
            // The world's pixels carry an opaque alpha byte; a drawn picture
            // leaves alpha 0 as every other drawing does.
            for (SInt32 y = 0; y < wq.bottom - wq.top; ++y) {
                UInt8* zeile = reinterpret_cast<UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y;
                for (SInt32 x = 0; x < wq.right - wq.left; ++x) zeile[4 * x] = 0;
            }
            if (port) CopyBits(*pm, GetPortBitMapForCopyBits(port), &wq, &abbild, short(modus & 0x3F), maske);
            DisposeGWorld(welt);
        }
    }
    if (maske) DisposeRgn(maske);
}

// ---- The opcode table

struct Tabelle {
    Opcode eintraege[256];
    Tabelle() {
        auto setze = [&](int von, int bis, Laenge l, UInt16 n, Handler h) {
            for (int i = von; i <= bis; ++i) eintraege[i] = Opcode{l, n, h};
        };
        setze(0x00, 0xFF, Laenge::Fest, 0, Nichts);
        setze(0x01, 0x01, Laenge::Pixel, 0, Clip);
        setze(0x02, 0x02, Laenge::Fest, 8, Zustand);
        setze(0x03, 0x03, Laenge::Fest, 2, Zustand);
        setze(0x04, 0x04, Laenge::Fest, 1, Zustand);
        setze(0x05, 0x05, Laenge::Fest, 2, Zustand);
        setze(0x06, 0x06, Laenge::Fest, 4, Nichts);
        setze(0x07, 0x07, Laenge::Fest, 4, Zustand);
        setze(0x08, 0x08, Laenge::Fest, 2, Zustand);
        setze(0x09, 0x0A, Laenge::Fest, 8, Zustand);
        setze(0x0B, 0x0C, Laenge::Fest, 4, Zustand);
        setze(0x0D, 0x0D, Laenge::Fest, 2, Zustand);
        setze(0x0E, 0x0F, Laenge::Fest, 4, Zustand);
        setze(0x10, 0x10, Laenge::Fest, 8, Nichts);
        setze(0x11, 0x11, Laenge::Fest, 1, Nichts);
        setze(0x12, 0x14, Laenge::Pixel, 0, Pixelmuster);
        setze(0x15, 0x16, Laenge::Fest, 2, Nichts);
        setze(0x1A, 0x1B, Laenge::Fest, 6, Zustand);
        setze(0x1D, 0x1D, Laenge::Fest, 6, Zustand);
        setze(0x1F, 0x1F, Laenge::Fest, 6, Zustand);
        setze(0x20, 0x20, Laenge::Fest, 8, Linie);
        setze(0x21, 0x21, Laenge::Fest, 4, Linie);
        setze(0x22, 0x22, Laenge::Fest, 6, Linie);
        setze(0x23, 0x23, Laenge::Fest, 2, Linie);
        setze(0x24, 0x27, Laenge::Wort, 0, Nichts);
        setze(0x28, 0x28, Laenge::Langtext, 0, Text);
        setze(0x29, 0x29, Laenge::Htext, 0, Text);
        setze(0x2A, 0x2A, Laenge::Vtext, 0, Text);
        setze(0x2B, 0x2B, Laenge::Hvtext, 0, Text);
        setze(0x2C, 0x2C, Laenge::Wort, 0, Schriftname);
        setze(0x2D, 0x2F, Laenge::Wort, 0, Nichts);
        setze(0x30, 0x37, Laenge::Fest, 8, Form);
        setze(0x38, 0x3F, Laenge::Fest, 0, Form);
        setze(0x40, 0x47, Laenge::Fest, 8, Form);
        setze(0x48, 0x4F, Laenge::Fest, 0, Form);
        setze(0x50, 0x57, Laenge::Fest, 8, Form);
        setze(0x58, 0x5F, Laenge::Fest, 0, Form);
        setze(0x60, 0x67, Laenge::Fest, 12, Form);
        setze(0x68, 0x6F, Laenge::Fest, 4, Form);
        setze(0x70, 0x77, Laenge::Groessewort, 0, Polygon);
        setze(0x78, 0x7F, Laenge::Fest, 0, Polygon);
        setze(0x80, 0x87, Laenge::Groessewort, 0, Region);
        setze(0x88, 0x8F, Laenge::Fest, 0, Region);
        setze(0x90, 0x91, Laenge::Pixel, 0, Bits);
        setze(0x92, 0x97, Laenge::Wort, 0, Nichts);
        setze(0x98, 0x9B, Laenge::Pixel, 0, Bits);
        setze(0x9C, 0x9F, Laenge::Wort, 0, Nichts);
        setze(0xA0, 0xA0, Laenge::Fest, 2, Kommentar);
        setze(0xA1, 0xA1, Laenge::Kommentar, 0, Kommentar);
        setze(0xA2, 0xAF, Laenge::Wort, 0, Nichts);
        setze(0xD0, 0xFE, Laenge::Langwort, 0, Nichts);
        setze(0xFF, 0xFF, Laenge::Ende, 0, Nichts);
    }
};

const Tabelle& Opcodes() {
    static const Tabelle t;
    return t;
}

// The data of one opcode as a bounded reader: the part of the picture the
// opcode's length rule gives, or (pixel opcodes) the rest of the picture.
// The main reader advances past what the handler consumed.
// Only zero bytes (or none) are left after the reader's position.
bool Nurauffuellung(const ByteReader& r) {
    ByteReader rest = r.at(r.position());
    while (rest.has(1))
        if (rest.u8() != 0) return false;
    return true;
}

bool Spielen(Spieler& s, std::span<const UInt8> daten) {
    ByteReader r(daten);
    r.u16be();
    s.rahmen = LeseRect(r);
    if (!r.ok()) return false;
    const UInt16 kennung = r.u16be();
    if (kennung == 0x1101) {
        s.version = 1;
    } else if (kennung == 0x0011 && r.u16be() == 0x02FF) {
        s.version = 2;
    } else {
        return false;
    }
    if (s.info) {
        s.info->version = short(s.version);
        s.info->sourceRect = s.rahmen;
    }
    const Tabelle& tab = Opcodes();
    for (int schritte = 0; schritte < (1 << 24); ++schritte) {
        if (s.version == 2 && (r.position() & 1)) r.skip(1);
        const UInt16 op = s.version == 1 ? r.u8() : r.u16be();
        if (!r.ok()) break;
        // 0xFFFF ends a picture only where nothing but padding follows;
        // elsewhere it is a reserved opcode whose data a long word counts
        // (damage that left it there shows as data running past the end).
        if (op == 0x00FF || (op == 0xFFFF && Nurauffuellung(r))) {
            s.ende = true;
            break;
        }
        if (s.version == 2 && op == 0x0C00) {
            // Header: version, reserved, resolutions, source rectangle.
            ByteReader h(r.view(24));
            if (!r.ok()) break;
            const SInt16 v = h.s16be();
            h.u16be();
            const Fixed hres = h.s32be(), vres = h.s32be();
            const Rect quelle = LeseRect(h);
            if (v == -2 && s.info && hres > 0 && vres > 0) {
                s.info->hRes = hres;
                s.info->vRes = vres;
                s.info->sourceRect = quelle;
                s.info->foundVRes = 1;
            }
            continue;
        }
        if (op == 0x8200 || op == 0x8201) {
            if (op == 0x8200) {
                Quicktime(s, op, r);
            } else {
                r.skip(r.u32be());
            }
            if (!r.ok()) break;
            continue;
        }
        if (op > 0xFF) {
            std::size_t n = 0;
            if (op < 0x8000) n = std::size_t(op >> 8) * 2;
            else if (op >= 0x8100) n = r.u32be();
            if (!r.skip(n)) break;
            continue;
        }
        const Opcode& e = tab.eintraege[op];
        if (e.regel == Laenge::Ende) {
            s.ende = true;
            break;
        }
        std::size_t laenge = 0;
        ByteReader vorschau = r.at(r.position());
        switch (e.regel) {
            case Laenge::Fest: laenge = e.bytes; break;
            case Laenge::Groessewort: laenge = vorschau.u16be(); break;
            case Laenge::Wort: laenge = 2 + std::size_t(vorschau.u16be()); break;
            case Laenge::Langwort: laenge = 4 + std::size_t(vorschau.u32be()); break;
            case Laenge::Langtext: vorschau.skip(4); laenge = 5 + std::size_t(vorschau.u8()); break;
            case Laenge::Htext:
            case Laenge::Vtext: vorschau.skip(1); laenge = 2 + std::size_t(vorschau.u8()); break;
            case Laenge::Hvtext: vorschau.skip(2); laenge = 3 + std::size_t(vorschau.u8()); break;
            case Laenge::Kommentar: vorschau.skip(2); laenge = 4 + std::size_t(vorschau.u16be()); break;
            case Laenge::Pixel: laenge = r.remaining(); break;
            case Laenge::Ende: break;
        }
        if (s.version == 1 && op == 0x11) laenge = 1;
        if (s.version == 2 && op == 0x11) laenge = 2;
        if (!vorschau.ok() || !r.has(laenge)) break;
        ByteReader teil = r.at(r.position());
        ByteReader eigen(teil.peek(laenge));
        e.handler(s, op, eigen);
        if (e.regel == Laenge::Pixel) {
            if (!eigen.ok()) break;
            laenge = eigen.position();
        } else if (e.regel == Laenge::Groessewort && laenge < 2) {
            break;
        }
        if (!r.skip(laenge)) break;
    }
    return true;
}

struct Portzustand {
    GrafPtr port = nullptr;
    PenState stift;
    RGBColor vorne, hinten;
    short schrift = 0, groesse = 0, modus = 0;
    Style stil = 0;
    Pattern hintergrund;
    RgnHandle clip = nullptr;

    explicit Portzustand(GrafPtr p) : port(p) {
        GetPenState(&stift);
        GetForeColor(&vorne);
        GetBackColor(&hinten);
        schrift = port->txFont;
        groesse = port->txSize;
        modus = port->txMode;
        stil = port->txFace;
        hintergrund = port->bkPat;
        clip = NewRgn();
        if (clip) GetClip(clip);
    }
    ~Portzustand() {
        SetPenState(&stift);
        RGBForeColor(&vorne);
        RGBBackColor(&hinten);
        TextFont(schrift);
        TextSize(groesse);
        TextMode(modus);
        TextFace(stil);
        BackPat(&hintergrund);
        if (clip) {
            SetClip(clip);
            DisposeRgn(clip);
        }
    }
};

}  // namespace

namespace pv::qd {

namespace {
thread_local bool t_letztesbildbeschaedigt = false;
thread_local bool t_letztesbildgedeckt = false;
}

bool LastPictureDamaged() { return t_letztesbildbeschaedigt; }
bool LastPictureCoveredPort() { return t_letztesbildgedeckt; }

bool DrawPictureData(std::span<const UInt8> data, const Rect& dstRect) {
    t_letztesbildbeschaedigt = false;
    t_letztesbildgedeckt = false;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || data.size() < 12) return false;
    Portzustand zustand(port);
    Spieler s;
    s.ziel = dstRect;
    s.ausgangsclip = zustand.clip;
    PenNormal();
    Pattern schwarz;
    GetQDGlobalsBlack(&schwarz);
    s.fuellmuster = schwarz;
    Pattern weiss;
    GetQDGlobalsWhite(&weiss);
    BackPat(&weiss);
    TextFont(0);
    TextSize(0);
    TextFace(0);
    TextMode(srcOr);
    const bool ok = Spielen(s, data);
    t_letztesbildbeschaedigt = ok && (!s.ende || s.pixelschaden);
    t_letztesbildgedeckt = ok && s.gedeckt;
    return ok;
}

bool PlayPictureData(std::span<const UInt8> data, const Rect& dstRect, PictureSink& sink) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || data.size() < 12) return false;
    Portzustand zustand(port);
    Spieler s;
    s.senke = &sink;
    s.ziel = dstRect;
    s.ausgangsclip = zustand.clip;
    PenNormal();
    TextFont(0);
    TextSize(0);
    TextFace(0);
    return Spielen(s, data);
}

bool HasPictureHeader(std::span<const UInt8> data) {
    ByteReader r(data);
    r.u16be();
    LeseRect(r);
    if (!r.ok()) return false;
    const UInt16 kennung = r.u16be();
    if (kennung == 0x1101) return r.ok();
    return kennung == 0x0011 && r.u16be() == 0x02FF && r.ok();
}

bool PictureInfo(std::span<const UInt8> data, PictInfo& info) {
    info = PictInfo{};
    Spieler s;
    s.zeichnen = false;
    s.info = &info;
    const bool ok = Spielen(s, data);
    info.uniqueColors = SInt32(s.farben.size());
    info.uniqueComments = SInt32(s.kommentare.size());
    info.fontCount = SInt32(s.schriften.size());
    return ok;
}

}  // namespace pv::qd

void DrawPicture(PicHandle picture, const Rect* dstRect) {
    if (!picture || !*picture || !dstRect) return;
    Handle h = Handle(picture);
    const SInt8 zustand = HGetState(h);
    HLock(h);
    pv::qd::DrawPictureData({reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h))}, *dstRect);
    HSetState(h, zustand);
}

void KillPicture(PicHandle picture) {
    if (picture) DisposeHandle(Handle(picture));
}

OSErr GetPictInfo(PicHandle picture, PictInfo* info, short, short, short, short) {
    if (!picture || !*picture || !info) return paramErr;
    Handle h = Handle(picture);
    if (!pv::qd::PictureInfo({reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h))}, *info))
        return paramErr;
    return noErr;
}

Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds) {
    if (!bounds) return bounds;
    *bounds = Rect{};
    if (!picture || !*picture || GetHandleSize(Handle(picture)) < 10) return bounds;
    ByteReader r(*Handle(picture), 10);
    r.u16be();
    *bounds = LeseRect(r);
    return bounds;
}
