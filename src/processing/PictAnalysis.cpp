#include "processing/PictAnalysis.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

using pv::bytes::ByteReader;

namespace {

constexpr RGBColor kWeiss{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kSchwarz{0, 0, 0};
constexpr SInt16 kProfilkommentar = 224;
constexpr SInt32 kModusnurrahmen = 4;

bool Gleich(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}
bool Leer(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The eight colours of the original QuickDraw colour model.
RGBColor Altefarbe(SInt32 wert) {
    switch (wert) {
        case 30: return kWeiss;
        case 69: return {0xFC00, 0xF37D, 0x052F};   // yellow
        case 137: return {0xF2D7, 0x0856, 0x84EC};  // magenta
        case 205: return {0xDD6B, 0x08C2, 0x06A2};  // red
        case 273: return {0x0241, 0xAB54, 0xEAFF};  // cyan
        case 341: return {0x0000, 0x8000, 0x11B0};  // green
        case 409: return {0x0000, 0x0000, 0xD400};  // blue
        default: return kSchwarz;                   // black (33) and anything else
    }
}

// A pen, fill or background pattern: the colours of its colour table, and
// its pixel size when it has a pixel map.
struct Muster {
    std::vector<RGBColor> farben;
    SInt32 tiefe = 0;
};

// The analysis state: what the drawing procedures would have recorded.
class Analyse {
public:
    explicit Analyse(Pictergebnis& e) : e_(e) {}

    // The gathering rule: a colour new by its high bytes is appended while
    // the depth is 8 or less; the 257th colour makes the depth 32.
    void Sammeln(const RGBColor& c) {
        if (e_.tiefe > 8) return;
        for (SInt32 i = 0; i < e_.farben; ++i)
            if (Gleich(e_.palette[i], c)) return;
        if (e_.farben >= 256) {
            e_.tiefe = 32;
            return;
        }
        e_.palette[e_.farben++] = c;
        const SInt32 n = e_.farben;
        e_.tiefe = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    }
    void Tiefe(SInt32 t) { e_.tiefe = std::max(e_.tiefe, t); }

    // What every drawing procedure records first.
    void Aufruf() {
        Sammeln(vorder_);
        Sammeln(hinter_);
        for (const Muster* m : {&stift_, &fuell_, &hintergrund_}) {
            if (m->tiefe > 8) Tiefe(m->tiefe <= 16 ? 16 : 32);
            for (const RGBColor& c : m->farben) Sammeln(c);
        }
    }

    void Bitmap(const Rect& quelle) {
        if (zeichnungen_++ == 0) erste_ = quelle;
    }

    // Walks the opcodes from the reader's position; false when the data
    // broke off inside an opcode.
    bool Gehen(ByteReader& r, bool v2);

    SInt32 zeichnungen() const { return zeichnungen_; }
    const Rect& erste() const { return erste_; }

private:
    bool Operation(ByteReader& r, UInt16 op, bool v2);
    bool Pixelmuster(ByteReader& r, Muster& m);
    bool Bits(ByteReader& r, UInt16 op);
    bool Kommentar(ByteReader& r, bool lang);

    Pictergebnis& e_;
    RGBColor vorder_ = kSchwarz;
    RGBColor hinter_ = kWeiss;
    Muster stift_, fuell_, hintergrund_;
    SInt32 zeichnungen_ = 0;
    Rect erste_{};
};

// A region or polygon: its size word counts itself.
bool Groesseueberspringen(ByteReader& r) {
    const UInt16 n = r.u16be();
    return n >= 2 && r.skip(n - 2u);
}

// A colour table as pictures store it: seed, flags, size, entries.
bool Farbtabelle(ByteReader& r, std::vector<RGBColor>& farben) {
    r.skip(4 + 2);
    const SInt16 groesse = r.s16be();
    if (!r.ok() || groesse < -1 || groesse > 255) return false;
    for (int i = 0; i <= groesse; ++i) {
        r.skip(2);
        const UInt16 rot = r.u16be(), gruen = r.u16be(), blau = r.u16be();
        farben.push_back(RGBColor{rot, gruen, blau});
    }
    return r.ok();
}

// Pixel data of `zeilen` rows: unpacked rows, or rows that each start with
// their packed length (a word when a row holds more than 250 bytes).
bool Pixeldatenueberspringen(ByteReader& r, SInt32 zeilen, UInt32 zeilenbytes, bool gepackt) {
    if (zeilen <= 0) return true;
    if (!gepackt || zeilenbytes < 8) return r.skip(std::size_t(zeilen) * zeilenbytes);
    for (SInt32 y = 0; y < zeilen && r.ok(); ++y) r.skip(zeilenbytes > 250 ? r.u16be() : r.u8());
    return r.ok();
}

bool Analyse::Pixelmuster(ByteReader& r, Muster& m) {
    m = Muster{};
    const SInt16 art = r.s16be();
    r.skip(8);
    if (art == 2) {  // a dithered colour
        const UInt16 rot = r.u16be(), gruen = r.u16be(), blau = r.u16be();
        m.farben.push_back(RGBColor{rot, gruen, blau});
        return r.ok();
    }
    if (art != 1) return r.ok();  // an old pattern: no colours of its own
    const UInt32 zeilenbytes = r.u16be() & 0x3FFF;
    const Rect grenzen = r.rect();
    r.skip(2 + 2 + 4 + 4 + 4 + 2);
    m.tiefe = r.s16be();
    r.skip(2 + 2 + 4 + 4 + 4);
    if (!r.ok() || !Farbtabelle(r, m.farben)) return false;
    return Pixeldatenueberspringen(r, grenzen.bottom - grenzen.top, zeilenbytes, true);
}

bool Analyse::Bits(ByteReader& r, UInt16 op) {
    const bool direkt = op == 0x9A || op == 0x9B;
    if (direkt) r.skip(4);  // the base address
    const UInt16 rb = r.u16be();
    const bool pixelmap = direkt || (rb & 0x8000) != 0;
    const UInt32 zeilenbytes = rb & 0x3FFF;
    const Rect grenzen = r.rect();
    SInt16 packart = 0, pixeltiefe = 1, komponenten = 1;
    std::vector<RGBColor> tabelle;
    if (pixelmap) {
        r.skip(2);
        packart = r.s16be();
        r.skip(4 + 4 + 4 + 2);
        pixeltiefe = r.s16be();
        komponenten = r.s16be();
        r.skip(2 + 4 + 4 + 4);
        if (!direkt && !Farbtabelle(r, tabelle)) return false;
    }
    const Rect quelle = r.rect();
    r.skip(8 + 2);  // destination rectangle and transfer mode
    if (op & 1) Groesseueberspringen(r);  // the mask region
    if (!r.ok()) return false;

    // The drawing happens here.
    Aufruf();
    Bitmap(quelle);
    // A bitmap draws in black and white; a pixel map of 1 to 8 bits in the
    // colours of its own table, whatever its depth.
    if (!pixelmap) {
        Sammeln(kSchwarz);
        Sammeln(kWeiss);
    } else if (pixeltiefe > 8) {
        Tiefe(pixeltiefe <= 16 ? 16 : 32);
        if (pixeltiefe == 32 && komponenten == 4) e_.alpha = true;
    } else {
        const std::size_t n = std::min<std::size_t>(tabelle.size(), std::size_t(1) << std::clamp<int>(pixeltiefe, 0, 8));
        for (std::size_t i = 0; i < n; ++i) Sammeln(tabelle[i]);
    }

    const SInt32 zeilen = grenzen.bottom - grenzen.top;
    if (op == 0x90 || op == 0x91) return Pixeldatenueberspringen(r, zeilen, zeilenbytes, false);
    if (direkt && packart == 1) return Pixeldatenueberspringen(r, zeilen, zeilenbytes, false);
    if (direkt && packart == 2)  // the pad byte dropped, nothing packed
        return zeilen <= 0 || r.skip(std::size_t(zeilen) * 3u * std::size_t(std::max(0, grenzen.right - grenzen.left)));
    return Pixeldatenueberspringen(r, zeilen, zeilenbytes, true);
}

bool Analyse::Kommentar(ByteReader& r, bool lang) {
    const SInt16 art = r.s16be();
    if (!lang) {
        if (r.ok()) Aufruf();
        return r.ok();
    }
    const UInt16 laenge = r.u16be();
    ByteReader daten = r.sub(laenge);
    if (!r.ok()) return false;
    Aufruf();
    if (art == kProfilkommentar && laenge >= 4) {
        const UInt32 auswahl = daten.u32be();
        const std::span<const UInt8> rest = daten.view(daten.remaining());
        if (auswahl == 0 && e_.profil.empty())
            e_.profil.assign(rest.begin(), rest.end());
        else if (auswahl == 1 && !e_.profil.empty())
            e_.profil.insert(e_.profil.end(), rest.begin(), rest.end());
    }
    return true;
}

bool Analyse::Operation(ByteReader& r, UInt16 op, bool v2) {
    // Drawing operations of the shape families: frame, paint, erase, invert
    // and fill (codes 0 to 4 and 8 to 12 of each family of 16).
    const UInt16 familie = op & 0xF0, verb = op & 0x0F;
    const bool zeichnet = (verb <= 4) || (verb >= 8 && verb <= 12);
    switch (op) {
        case 0x00: return true;
        case 0x01: return Groesseueberspringen(r);          // clip region
        case 0x02: case 0x09: case 0x0A: return r.skip(8);  // old patterns
        case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: return r.skip(2);
        case 0x04: return r.skip(1);
        case 0x06: case 0x07: case 0x0B: case 0x0C: return r.skip(4);
        case 0x0E: vorder_ = Altefarbe(r.s32be()); return r.ok();
        case 0x0F: hinter_ = Altefarbe(r.s32be()); return r.ok();
        case 0x10: return r.skip(8);
        case 0x11: return r.skip(v2 ? 2 : 1);
        case 0x12: return Pixelmuster(r, hintergrund_);
        case 0x13: return Pixelmuster(r, stift_);
        case 0x14: return Pixelmuster(r, fuell_);
        case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E: return true;
        case 0x1A: case 0x1B: {
            const UInt16 rot = r.u16be(), gruen = r.u16be(), blau = r.u16be();
            (op == 0x1A ? vorder_ : hinter_) = RGBColor{rot, gruen, blau};
            return r.ok();
        }
        case 0x1D: case 0x1F: return r.skip(6);
        case 0x20: Aufruf(); return r.skip(8);
        case 0x21: Aufruf(); return r.skip(4);
        case 0x22: Aufruf(); return r.skip(6);
        case 0x23: Aufruf(); return r.skip(2);
        case 0x28: case 0x29: case 0x2A: case 0x2B: {
            r.skip(op == 0x28 ? 4 : op == 0x2B ? 2 : 1);
            const UInt8 n = r.u8();
            if (!r.skip(n)) return false;
            Aufruf();
            return true;
        }
        case 0x90: case 0x91: case 0x98: case 0x99: case 0x9A: case 0x9B: return Bits(r, op);
        case 0xA0: return Kommentar(r, false);
        case 0xA1: return Kommentar(r, true);
        default: break;
    }
    if (op >= 0x30 && op <= 0x8F) {
        if (familie == 0x70 || familie == 0x80) {  // polygons and regions carry their size
            if (verb >= 8) {
                if (zeichnet) Aufruf();
                return true;
            }
            if (!Groesseueberspringen(r)) return false;
            if (zeichnet) Aufruf();
            return true;
        }
        const std::size_t laenge = verb >= 8 ? (familie == 0x60 ? 4 : 0) : (familie == 0x60 ? 12 : 8);
        if (!r.skip(laenge)) return false;
        if (zeichnet) Aufruf();
        return true;
    }
    if (!v2) return false;  // no other opcode exists in a version-1 picture
    // Reserved opcodes of version 2, skipped by their documented lengths.
    if ((op >= 0x24 && op <= 0x27) || (op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
        (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF))
        return r.skip(r.u16be());
    if (op >= 0xB0 && op <= 0xCF) return true;
    if (op >= 0xD0 && op <= 0xFE) return r.skip(r.u32be());
    if (op == 0x02FF) return r.skip(2);
    if (op >= 0x0100 && op <= 0x7FFF) return r.skip(std::size_t(op >> 8) * 2);
    if (op >= 0x8000 && op <= 0x80FF) return true;
    // 0x8100 and above: a long length, then the data. 0x8200 is an image
    // compressed by a codec; its source rectangle follows the version,
    // matrix, matte size, matte rectangle and mode.
    ByteReader daten = r.sub(r.u32be());
    if (!r.ok()) return false;
    if (op == 0x8200) {
        Aufruf();
        daten.skip(2 + 36 + 4 + 8 + 2);
        const Rect quelle = daten.rect();
        Bitmap(daten.ok() ? quelle : Rect{});
        Tiefe(32);
        e_.alpha = true;
    }
    return true;
}

bool Analyse::Gehen(ByteReader& r, bool v2) {
    while (r.remaining() > 0) {
        if (v2 && (r.position() & 1)) r.skip(1);  // opcodes start at even offsets
        const UInt16 op = v2 ? r.u16be() : r.u8();
        if (!r.ok()) return false;
        if (op == (v2 ? 0x00FF : 0xFF)) return true;
        if (!Operation(r, op, v2)) return false;
    }
    return true;  // the end of the data ends the picture too
}

// White first, black last among the gathered colours (both added when room).
void PictAnalysisAbschliessen(Pictergebnis& e, Analyse& a) {
    if (e.tiefe > 8) return;
    if (e.farben < 256) a.Sammeln(kWeiss);
    if (e.farben < 256) a.Sammeln(kSchwarz);
    if (e.tiefe > 8) return;
    auto finde = [&](const RGBColor& c) {
        for (SInt32 i = 0; i < e.farben; ++i)
            if (Gleich(e.palette[i], c)) return i;
        return SInt32(-1);
    };
    if (const SInt32 w = finde(kWeiss); w > 0) {
        const RGBColor c = e.palette[w];
        std::copy_backward(e.palette, e.palette + w, e.palette + w + 1);
        e.palette[0] = c;
    }
    if (const SInt32 s = finde(kSchwarz); s >= 0 && s < e.farben - 1) {
        const RGBColor c = e.palette[s];
        std::copy(e.palette + s + 1, e.palette + e.farben, e.palette + s);
        e.palette[e.farben - 1] = c;
    }
}

}  // namespace

Pictergebnis Pictdatenanalysieren(std::span<const UInt8> daten, SInt32 modus, bool scanbitmaps) {
    Pictergebnis e;
    ByteReader kopf(daten);
    kopf.skip(2);
    const Rect rahmen = kopf.rect();
    const UInt16 version = kopf.u16be();
    if (!kopf.ok()) return e;
    const SInt32 rahmenbreite = rahmen.right - rahmen.left, rahmenhoehe = rahmen.bottom - rahmen.top;
    if (modus == kModusnurrahmen) {
        e.breite = rahmenbreite, e.hoehe = rahmenhoehe, e.tiefe = 32;
        e.gefunden = true;
        return e;
    }

    if (version == 0x1101) {
        // Version 1: the picture's information (its colours, its depth) as
        // the system would report it, then the depth from that.
        Pictergebnis info;
        Analyse sammler(info);
        ByteReader r(daten);
        r.skip(12);
        // The information keeps every colour, whatever the depth.
        const bool gelesen = sammler.Gehen(r, false);
        Analyse a(e);
        if (gelesen) {
            const SInt32 einzig = info.tiefe > 8 ? 257 : info.farben;
            if (einzig <= 256) {
                a.Sammeln(kWeiss);
                for (SInt32 i = 0; i < info.farben; ++i) a.Sammeln(info.palette[i]);
                a.Sammeln(kSchwarz);
                if (info.tiefe <= 1 && einzig <= 2) e.tiefe = e.farben < 3 ? 1 : 2;
            } else {
                e.tiefe = info.tiefe > 0 ? info.tiefe : 32;
            }
            e.gefunden = true;
        }
        PictAnalysisAbschliessen(e, a);
        e.breite = rahmenbreite, e.hoehe = rahmenhoehe;
        return e;
    }

    // Version 2: the header's resolutions and source rectangle.
    ByteReader h = kopf.slice(14, 26);
    const UInt16 kopfop = h.u16be();
    const SInt16 kopfversion = h.s16be();
    h.skip(2);
    double hres = double(h.s32be()) / 65536.0, vres = double(h.s32be()) / 65536.0;
    Rect rechteck = h.rect();
    const bool erweitert = h.ok() && kopfop == 0x0C00 && kopfversion == -2;
    if (!h.ok() || hres <= 0 || vres <= 0 || Leer(rechteck)) {
        hres = vres = 72;
        rechteck = rahmen;
    }
    if (hres < 20 || hres > 4096 || vres < 20 || vres > 4096 || Leer(rechteck)) return e;

    Analyse a(e);
    ByteReader r(daten);
    r.skip(10);
    a.Gehen(r, true);
    e.gefunden = e.tiefe > 0;
    if (erweitert) e.hres = hres, e.vres = vres;
    Rect eigen{};
    if (scanbitmaps && a.zeichnungen() == 1) eigen = a.erste();
    if (!Leer(eigen) && std::memcmp(&eigen, &rahmen, sizeof(Rect)) == 0 && e.hres > 72) eigen = Rect{};
    // A picture that drew nothing stays at depth 0, with no palette.
    if (e.gefunden)
        PictAnalysisAbschliessen(e, a);
    else
        e.alpha = false, e.profil.clear();
    const Rect& groesse = Leer(eigen) ? rechteck : eigen;
    e.breite = groesse.right - groesse.left;
    e.hoehe = groesse.bottom - groesse.top;
    const SInt32 rb = rechteck.right - rechteck.left, rh = rechteck.bottom - rechteck.top;
    if (std::abs(e.breite - rb) == 1) e.breite = rb;
    if (std::abs(e.hoehe - rh) == 1) e.hoehe = rh;
    return e;
}

bool Pictanalysieren(Bildrec*, Handle picture, SInt32& breite, SInt32& hoehe, SInt32& tiefe, RGBColor* palette,
                     double& hres, double& vres, SInt32& codec, SInt32& qualitaet, bool& komprimiert, bool& alpha,
                     Ptr& profil, SInt32& profillaenge, SInt32 modus) {
    codec = 0, qualitaet = 0, komprimiert = false;
    alpha = false;
    if (!picture || !*picture) return false;
    const SInt8 zustand = HGetState(picture);
    HLock(picture);
    const Pictergebnis e = Pictdatenanalysieren(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(*picture), std::size_t(GetHandleSize(picture))), modus,
        G_origingParameterPtr && G_origingParameterPtr->Openpictscanbitmaps != 0);
    HSetState(picture, zustand);
    if (e.breite == 0 && e.hoehe == 0 && !e.gefunden) return false;
    breite = e.breite, hoehe = e.hoehe, tiefe = e.tiefe;
    hres = e.hres, vres = e.vres;
    if (palette && modus != kModusnurrahmen) std::copy(e.palette, e.palette + 256, palette);
    if (e.gefunden) {
        alpha = e.alpha;
        if (!e.profil.empty()) {
            Ptr p = NewPtr(Size(e.profil.size()));
            if (p) {
                std::memcpy(p, e.profil.data(), e.profil.size());
                profil = p;
                profillaenge = SInt32(e.profil.size());
            }
        }
    }
    return e.gefunden;
}
