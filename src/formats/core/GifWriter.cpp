// The GIF writer: still images, animations of GIF-like documents, frames
// appended to an animation, and the compressed variant "JIF99a" (the GIF
// block structure with zlib-compressed pixel data).
//
// Every block is built in a staging buffer with the memory write routines
// and written to the file when complete ("flushed"), after which the buffer
// starts again at 0. Files are written under a temporary name and take the
// target's place only when the whole file was written; a failed or cancelled
// write leaves an existing target as it was.
#include "formats/core/GifWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/Rampuffer.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/FilmFrameRecords.h"
#include "records/Bildrec.h"

RGBColor* G_gifpaletteptr = nullptr;

namespace {

constexpr SInt32 kStaging = 102400;         // staging buffer of one image
constexpr SInt32 kTrailerBuffer = 10240;    // buffer of the trailer
constexpr SInt32 kIndexMapEntries = 256;    // old palette index -> new index, -1 unused
constexpr SInt32 kMaxSide = 32768;          // widest and tallest image written
constexpr SInt32 kMaxDelay = 30000;         // hundredths of a second
constexpr SInt32 kMinimizeMaxColours = 128;

constexpr SInt16 kMessageTooLarge = 219;         // file name, format name
constexpr SInt16 kMessageCurrentPictureOnly = 73;  // file name
constexpr SInt16 kTitleSavingGif = 77;

// The LZW encoder's string table and hash table.
constexpr SInt32 kLzwEntries = 4096;
constexpr SInt32 kHashSlots = 5120;
constexpr SInt32 kHashStep = 5003;

constexpr UInt8 kTrailer = 0x3B;

const Parameterrec& GifWriterPrefs() { return pv::prefs::Settings(); }
bool Version87a() { return GifWriterPrefs().Savegifversion != 0; }

// ---- The staging buffer

struct Staging {
    Ptr block = nullptr;
    SInt32 pos = 0;
    SInt16 file = 0;
    SInt32 mode = 0;
    UInt8* bytes() const { return reinterpret_cast<UInt8*>(block); }
};

bool Flush(Staging& s) {
    if (s.pos == 0) return true;
    const bool ok = Blockschreiben(s.file, s.pos, s.block, s.mode);
    s.pos = 0;
    return ok;
}

void PutText(Staging& s, const char* text) { Ramstrschreiben(s.block, s.pos, Str255(text)); }

void PutColour(Staging& s, const RGBColor& c) { Ramrgbrec8bitschreiben(s.block, s.pos, c); }

// ---- Pixels

// Value of pixel x of a row of packed pixels (most significant bits first).
inline UInt32 Pixelwert(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    switch (tiefe) {
        case 8: return zeile[x];
        case 4: return (zeile[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        case 2: return (zeile[x >> 2] >> (6 - 2 * (x & 3))) & 0x03;
        case 1: return (zeile[x >> 3] >> (7 - (x & 7))) & 0x01;
        default: return 0;
    }
}

inline void Pixelwertsetzen(UInt8* zeile, SInt32 tiefe, SInt32 x, UInt32 wert) {
    const SInt32 bit = x * tiefe;
    const SInt32 schieben = 8 - tiefe - (bit & 7);
    const UInt8 maske = UInt8(((1u << tiefe) - 1) << schieben);
    UInt8& b = zeile[bit >> 3];
    b = UInt8((b & ~maske) | ((wert << schieben) & maske));
}

bool Indextiefe(SInt32 tiefe) { return tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8; }

// Rows of pixels to encode: `zeilen` rows of `breite` pixels at `tiefe`
// bits, `zeilenbytes` apart.
struct Pixelzeilen {
    const UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0;
    SInt32 breite = 0;
    SInt32 zeilen = 0;
    SInt32 tiefe = 0;
    const UInt8* zeile(SInt32 y) const { return basis + std::size_t(y) * std::size_t(zeilenbytes); }
};

// A colour table as written: `bits` (2^bits entries); with an index map the
// used palette entries in palette order; `invertiert` for a 1-bit image whose
// pixels are written inverted (its two entries swapped).
struct Farbtafel {
    SInt32 bits = 8;
    const SInt32* indexmap = nullptr;
    bool invertiert = false;
};

void Farbtafelschreiben(Staging& s, const RGBColor* palette, const Farbtafel& t) {
    const SInt32 eintraege = SInt32(1) << t.bits;
    if (t.indexmap) {
        SInt32 geschrieben = 0;
        for (SInt32 i = 0; i < kIndexMapEntries && geschrieben < eintraege; ++i) {
            if (t.indexmap[i] == -1) continue;
            PutColour(s, palette[i]);
            ++geschrieben;
        }
        for (; geschrieben < eintraege; ++geschrieben) Ramrgbschwarz8bitschreiben(s.block, s.pos);
        return;
    }
    if (t.invertiert && t.bits == 1) {
        PutColour(s, palette[1]);
        PutColour(s, palette[0]);
        return;
    }
    for (SInt32 i = 0; i < eintraege; ++i) PutColour(s, palette[i]);
}

// The value written for a pixel.
inline UInt32 Ausgabewert(UInt32 wert, const Farbtafel& t) {
    if (t.invertiert) wert ^= 1;
    if (t.indexmap) {
        const SInt32 neu = t.indexmap[wert & 0xFF];
        return neu < 0 ? 0 : UInt32(neu);
    }
    return wert;
}

// ---- Index map of an 8-bit image ("save gif minimize")

// Marks the indexes the image uses and numbers them in palette order; the
// table bits for that count, or 0 when no map is to be used (the map is then
// left alone).
SInt32 Giffarbenzaehlen(SInt32* indexmap, const Pixelzeilen& q, bool gif) {
    if (GifWriterPrefs().Savegifminimize != 1 || q.zeilen <= 8 || !indexmap || !gif || q.tiefe != 8) return 0;
    bool benutzt[kIndexMapEntries] = {};
    SInt32 anzahl = 0;
    for (SInt32 y = 0; y < q.zeilen && anzahl <= kMinimizeMaxColours; ++y) {
        const UInt8* z = q.zeile(y);
        for (SInt32 x = 0; x < q.breite; ++x) {
            if (!benutzt[z[x]]) {
                benutzt[z[x]] = true;
                ++anzahl;
            }
        }
    }
    if (anzahl > kMinimizeMaxColours) return 0;
    SInt32 bits = 1;
    while ((SInt32(1) << bits) < anzahl) ++bits;
    SInt32 neu = 0;
    for (SInt32 i = 0; i < kIndexMapEntries; ++i) indexmap[i] = benutzt[i] ? neu++ : -1;
    return bits;
}

// ---- LZW coding

// Codes are packed least significant bit first into data sub-blocks of 255
// bytes behind their length byte at the head of the staging buffer.
class Codeausgabe {
public:
    explicit Codeausgabe(Staging& s) : s_(s) {}
    void code(UInt32 c, SInt32 breite) {
        akku_ |= c << bits_;
        bits_ += breite;
        while (bits_ >= 8) {
            s_.bytes()[1 + bytes_++] = UInt8(akku_);
            akku_ >>= 8;
            bits_ -= 8;
            if (bytes_ == 255) unterblock();
        }
    }
    void ende() {
        if (bits_ > 0) {
            s_.bytes()[1 + bytes_++] = UInt8(akku_);
            akku_ = 0;
            bits_ = 0;
        }
        // A sub-block of no bytes would end the image data: only data is written.
        if (bytes_ > 0) unterblock();
    }
    bool ok() const { return ok_; }

private:
    void unterblock() {
        s_.bytes()[0] = UInt8(bytes_);
        if (ok_) ok_ = Blockschreiben(s_.file, bytes_ + 1, s_.block, s_.mode);
        bytes_ = 0;
    }
    Staging& s_;
    UInt32 akku_ = 0;
    SInt32 bits_ = 0;
    SInt32 bytes_ = 0;
    bool ok_ = true;
};

// Progress after a completed row; false when the user stopped.
bool Zeilenfortschritt(Prozentdialogrec* prozent, SInt32 zeile, SInt32 zeilen) {
    if (!prozent) return true;
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(zeile) * 100 / zeilen), true, abgebrochen);
    return !abgebrochen;
}

// The standard variable-width LZW of GIF (12 bits at most). False when a
// table cannot be had, a write failed or the user stopped.
bool Giflzwschreiben(Staging& s, const Pixelzeilen& q, const Farbtafel& t, Prozentdialogrec* prozent) {
    const SInt32 d = t.indexmap ? t.bits : q.tiefe;
    const UInt32 clearcode = d == 1 ? 4 : (1u << d);
    const UInt32 endcode = clearcode + 1;
    const SInt32 startbreite = d == 1 ? 3 : d + 1;

    auto* praefix = reinterpret_cast<SInt32*>(NewPtr(kLzwEntries * Size(sizeof(SInt32))));
    auto* suffix = reinterpret_cast<UInt32*>(NewPtr(kLzwEntries * Size(sizeof(UInt32))));
    auto* hash = reinterpret_cast<SInt32*>(NewPtr(kHashSlots * Size(sizeof(SInt32))));
    if (!praefix || !suffix || !hash) {
        DisposePtr(reinterpret_cast<Ptr>(praefix));
        DisposePtr(reinterpret_cast<Ptr>(suffix));
        DisposePtr(reinterpret_cast<Ptr>(hash));
        return false;
    }
    for (UInt32 i = 0; i < clearcode; ++i) {
        praefix[i] = -1;
        suffix[i] = i;
    }
    praefix[clearcode] = praefix[endcode] = -2;
    std::fill(hash, hash + kHashSlots, -1);

    Codeausgabe aus(s);
    SInt32 breite = startbreite;
    UInt32 frei = endcode + 1;
    aus.code(clearcode, breite);

    bool ok = true;
    SInt32 offen = -1;  // the prefix: the code of the string read so far
    for (SInt32 y = 0; y < q.zeilen && ok; ++y) {
        const UInt8* z = q.zeile(y);
        for (SInt32 x = 0; x < q.breite; ++x) {
            const UInt32 c = Ausgabewert(Pixelwert(z, q.tiefe, x), t);
            if (offen < 0) {
                offen = SInt32(c);
                continue;
            }
            SInt32 h = ((offen & 0x0F) << 8) + SInt32(c ^ UInt32((offen & 0xF00) >> 4));
            SInt32 gefunden = -1;
            while (hash[h] != -1) {
                const SInt32 k = hash[h];
                if (praefix[k] == offen && suffix[k] == c) {
                    gefunden = k;
                    break;
                }
                h = (h + kHashStep) % kHashSlots;
            }
            if (gefunden >= 0) {
                offen = gefunden;
                continue;
            }
            hash[h] = SInt32(frei);
            praefix[frei] = offen;
            suffix[frei] = c;
            aus.code(UInt32(offen), breite);
            ++frei;
            if (frei > (1u << breite) && breite <= 11) ++breite;
            if (frei == UInt32(kLzwEntries)) {
                // The last entry is in the table: start again with a clear code.
                aus.code(clearcode, breite);
                breite = startbreite;
                frei = endcode + 1;
                std::fill(hash, hash + kHashSlots, -1);
            }
            offen = SInt32(c);
        }
        if (!aus.ok() || !Zeilenfortschritt(prozent, y + 1, q.zeilen)) ok = false;
    }
    if (ok) {
        if (offen >= 0) aus.code(UInt32(offen), breite);
        aus.code(endcode, breite);
        aus.ende();
        ok = aus.ok();
    }
    DisposePtr(reinterpret_cast<Ptr>(praefix));
    DisposePtr(reinterpret_cast<Ptr>(suffix));
    DisposePtr(reinterpret_cast<Ptr>(hash));
    return ok;
}

// ---- The compressed variant

// The pixels as one bit stream of the pixel depth (most significant bits
// first, no padding at the ends of rows), deflated in one zlib stream, in
// data sub-blocks.
bool Jifdatenschreiben(Staging& s, const Pixelzeilen& q, const Farbtafel& t, SInt32 modus,
                       Prozentdialogrec* prozent) {
    const SInt64 zeilenbits = SInt64(q.breite) * q.tiefe;
    const SInt64 roh = (zeilenbits * q.zeilen + 7) / 8;
    const SInt64 kapazitaet = SInt64(q.zeilenbytes) * q.zeilen * 3 / 2 + kStaging;
    if (roh <= 0 || kapazitaet > std::numeric_limits<SInt32>::max()) return false;

    Ptr gepackt = NewPtrClear(Size(roh));
    Ptr komprimiert = gepackt ? NewPtr(Size(kapazitaet)) : nullptr;
    bool ok = gepackt && komprimiert;
    if (ok) {
        auto* p = reinterpret_cast<UInt8*>(gepackt);
        if (zeilenbits % 8 == 0) {
            const std::size_t n = std::size_t(zeilenbits / 8);
            for (SInt32 y = 0; y < q.zeilen; ++y) {
                UInt8* z = p + std::size_t(y) * n;
                std::memcpy(z, q.zeile(y), n);
                if (t.invertiert)
                    for (std::size_t i = 0; i < n; ++i) z[i] = UInt8(~z[i]);
            }
        } else {
            SInt64 bit = 0;
            for (SInt32 y = 0; y < q.zeilen; ++y) {
                const UInt8* z = q.zeile(y);
                for (SInt32 x = 0; x < q.breite; ++x, bit += q.tiefe) {
                    const UInt32 wert = Pixelwert(z, q.tiefe, x) ^ (t.invertiert ? 1u : 0u);
                    p[bit >> 3] |= UInt8(wert << (8 - q.tiefe - SInt32(bit & 7)));
                }
            }
        }
        SInt32 laenge = 0;
        ok = Zkomprimieren(p, reinterpret_cast<UInt8*>(komprimiert), SInt32(roh), laenge, SInt32(kapazitaet), modus,
                           prozent);
        ok = ok && laenge > 0 && laenge <= kapazitaet;
        const auto* k = reinterpret_cast<const UInt8*>(komprimiert);
        for (SInt32 start = 0; ok && start < laenge; start += 255) {
            const SInt32 n = std::min<SInt32>(255, laenge - start);
            if (s.pos + 256 > kStaging) ok = Flush(s);
            Rambyteschreiben(s.block, s.pos, n);
            std::memcpy(s.bytes() + s.pos, k + start, std::size_t(n));
            s.pos += n;
        }
        if (ok) ok = Flush(s);
    }
    DisposePtr(gepackt);
    DisposePtr(komprimiert);
    return ok;
}

// ---- Blocks

// The document's frame list when it is a GIF-like multi-frame document
// (nil and 0 otherwise).
Filmframeeintrag* Filmliste(const Bildrec* bild, SInt32& anzahl) {
    anzahl = 0;
    if (!bild || !Filmworkslikegif(bild) || !bild->Filmframes) return nullptr;
    const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
    anzahl = SInt32(std::clamp<Size>(bild->Filmframeanzahl, 0, platz));
    return anzahl > 0 ? reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes) : nullptr;
}

SInt32 Verzoegerung(SInt32 millisekunden) { return std::clamp<SInt32>(millisekunden / 10, 0, kMaxDelay); }

// A graphic control extension.
void Steuerungschreiben(Staging& s, SInt32 packed, SInt32 verzoegerung, SInt32 index) {
    Rambyteschreiben(s.block, s.pos, 0x21);
    Rambyteschreiben(s.block, s.pos, 0xF9);
    Rambyteschreiben(s.block, s.pos, 4);
    Rambyteschreiben(s.block, s.pos, packed);
    Ramintelintegerschreiben(s.block, s.pos, verzoegerung);
    Rambyteschreiben(s.block, s.pos, index);
    Rambyteschreiben(s.block, s.pos, 0);
}

// The control extension of a frame; `entsorgung` is the disposal method in
// its bits 2 to 4.
// A direct-colour frame of a document with a transparent colour is written
// with that colour's reserved entry (see Gifbildschreiben) as transparent:
// its composed picture may hold transparent pixels of the frames before it.
void Framesteuerungschreiben(Staging& s, const Bildrec* bild, const Filmframeeintrag& f, SInt32 entsorgung) {
    const bool direkt = bild->Bildtiefe == 32 && f.Framegworld && PrvGetPixelDepth(f.Framegworld) == 32;
    const bool transparent = direkt ? bild->Transparenzaktiv : f.Frametransparenz;
    const SInt32 index = direkt ? 255 : f.Frametransparenzindex & 0xFF;
    const SInt32 packed = (transparent ? 0x01 : 0x00) | entsorgung;
    Steuerungschreiben(s, packed, Verzoegerung(f.Frameverzoegerung), transparent ? index : 0);
}

// The control extension of the animation settings.
bool Gifsteuerungschreiben(Staging& s) {
    const Parameterrec& p = GifWriterPrefs();
    const bool transparent = p.Savegifanimationsettransparent != 0;
    Steuerungschreiben(s, 0x08 | (transparent ? 0x01 : 0x00), Verzoegerung(p.Savegifanimationdelay),
                       transparent ? (p.Savegifanimationtransparentindex & 0xFF) : 0);
    return Flush(s);
}

void Schleifeschreiben(Staging& s) {
    static const UInt8 kSchleife[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                      '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
    for (UInt8 b : kSchleife) Rambyteschreiben(s.block, s.pos, b);
}

// What Gifkopfschreiben needs to know beyond the table.
struct Kopfangaben {
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    bool gif = true;
    bool film = false;             // a GIF-like multi-frame document
    bool praeferenzschleife = false;  // an animation start asking for the loop extension
    bool steuerungfolgt = false;   // a control extension follows for the first image
    SInt32 transparenzindex = -1;  // index of the transparent colour, -1 none
};

bool Gifkopfschreiben(Staging& s, Bildrec* bild, const Farbtafel& t, const Kopfangaben& k) {
    const bool v87 = Version87a();
    PutText(s, k.gif ? (v87 ? "GIF87a" : "GIF89a") : "JIF99a");
    Ramintelintegerschreiben(s.block, s.pos, k.breite);
    Ramintelintegerschreiben(s.block, s.pos, k.hoehe);
    Rambyteschreiben(s.block, s.pos, 0xF0 | (t.bits - 1));

    SInt32 hintergrund = bild->Hintergrundindex;
    if (t.indexmap && hintergrund >= 0 && hintergrund < kIndexMapEntries) hintergrund = t.indexmap[hintergrund];
    Rambyteschreiben(s.block, s.pos, hintergrund >= 0 && hintergrund < (SInt32(1) << t.bits) ? hintergrund : 0);
    Rambyteschreiben(s.block, s.pos, bild->Aufloesungy != 0 && !v87 ? 49 : 0);
    Farbtafelschreiben(s, bild->Bildpalette, t);
    if (!Flush(s)) return false;

    if ((k.film && bild->Filmschleife) || k.praeferenzschleife) {
        Schleifeschreiben(s);
        if (!Flush(s)) return false;
    }

    // The comment gets the staging buffer less the room of the still
    // image's control extension behind it.
    if (bild->Kommentarhdl && !v87) Gifkommentarsichern(s.block, s.pos, kStaging - 8, bild->Kommentarhdl);

    SInt32 index = k.transparenzindex;
    if (index >= 0 && t.indexmap) index = t.indexmap[index];
    if (!k.film && !k.steuerungfolgt && index >= 0 && !v87) Steuerungschreiben(s, 0x01, 0, index);
    return Flush(s);
}

// The index of the palette entry nearest to the colour (high bytes).
SInt32 Naechsterindex(const RGBColor* palette, SInt32 eintraege, const RGBColor& farbe) {
    SInt32 bester = 0;
    SInt64 bestabstand = std::numeric_limits<SInt64>::max();
    for (SInt32 i = 0; i < eintraege; ++i) {
        const SInt64 dr = SInt64(palette[i].red >> 8) - (farbe.red >> 8);
        const SInt64 dg = SInt64(palette[i].green >> 8) - (farbe.green >> 8);
        const SInt64 db = SInt64(palette[i].blue >> 8) - (farbe.blue >> 8);
        const SInt64 abstand = dr * dr + dg * dg + db * db;
        if (abstand < bestabstand) {
            bestabstand = abstand;
            bester = i;
        }
    }
    return bester;
}

// One image with whatever precedes it.
struct Gifbildauftrag {
    Bildrec* bild = nullptr;
    SInt16 datei = 0;
    GWorldPtr quelle = nullptr;
    SInt32 links = 0;
    SInt32 oben = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    SInt32* indexmap = nullptr;
    bool interlace = false;
    bool lokaletabelle = false;
    bool kopf = false;
    bool praeferenzerweiterung = false;
    bool palettemerken = false;
    bool gif = true;
    SInt32 modus = 0;
    Prozentdialogrec* prozent = nullptr;
    SInt32 ersteentsorgung = 0x08;  // disposal of the first frame of a GIF-like document
};

// The palette entry of the transparent colour of a direct-colour picture.
constexpr SInt32 kDirekttransparenz = 255;

UInt32 GifWriterDirektwert(const RGBColor& c) {
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
}

// The pixels of the 32-bit source that hold the transparent colour `rgb`
// become entry kDirekttransparenz of the 8-bit copy (which leaves it unused).
void Transparentsetzen(GWorldPtr quelle, GWorldPtr ziel, UInt32 rgb) {
    SInt32 breite = 0, hoehe = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    PrvGetGWorldSize(ziel, &zb, &zh);
    breite = std::min(breite, zb);
    hoehe = std::min(hoehe, zh);
    pv::bridges::GWorldLock sperre1(quelle);
    pv::bridges::GWorldLock sperre2(ziel);
    const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    const std::size_t qz = std::size_t(PrvGetRowBytes(quelle)), zz = std::size_t(PrvGetRowBytes(ziel));
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* qr = q + std::size_t(y) * qz;
        UInt8* zr = z + std::size_t(y) * zz;
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8* p = qr + 4 * std::size_t(x);
            if (((UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]) == rgb) zr[x] = UInt8(kDirekttransparenz);
        }
    }
}

// Rows in the interlaced order: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
bool Zeilenverschraenken(const Pixelzeilen& q, Ptr& block, Pixelzeilen& ziel) {
    block = NewPtr(Size(q.zeilenbytes) * q.zeilen);
    if (!block) return false;
    auto* p = reinterpret_cast<UInt8*>(block);
    SInt32 n = 0;
    static const SInt32 kStart[] = {0, 4, 2, 1};
    static const SInt32 kSchritt[] = {8, 8, 4, 2};
    for (int durchgang = 0; durchgang < 4; ++durchgang)
        for (SInt32 y = kStart[durchgang]; y < q.zeilen; y += kSchritt[durchgang])
            std::memcpy(p + std::size_t(n++) * std::size_t(q.zeilenbytes), q.zeile(y), std::size_t(q.zeilenbytes));
    ziel = q;
    ziel.basis = p;
    return true;
}

bool Gifbildschreiben(const Gifbildauftrag& a) {
    Bildrec* bild = a.bild;
    if (!bild || !a.quelle) return false;
    Staging s;
    s.block = NewPtr(kStaging);
    if (!s.block) return false;
    s.file = a.datei;
    s.mode = a.modus;

    // Never more pixels than the buffer has.
    SInt32 pufferbreite = 0, pufferhoehe = 0;
    PrvGetGWorldSize(a.quelle, &pufferbreite, &pufferhoehe);
    const SInt32 breite = std::min(a.breite, pufferbreite);
    const SInt32 hoehe = std::min(a.hoehe, pufferhoehe);

    GWorldPtr quelle = a.quelle;
    GWorldPtr reduziert = nullptr;
    CTabHandle reduziertetabelle = nullptr;
    Ptr verschraenkt = nullptr;
    SInt32 tiefe = PrvGetPixelDepth(quelle);
    SInt32 transparenzindex = bild->Transparenzaktiv ? bild->Transparenzindex : -1;
    if (transparenzindex >= kIndexMapEntries) transparenzindex = -1;

    bool ok = breite >= 1 && hoehe >= 1;
    if (ok && tiefe > 8) {
        RGBColor palette[256];
        // A direct-colour picture with a transparent colour keeps entry 255
        // for it alone: its pixels are found exactly, not by the nearest
        // colour, so that no visible colour turns transparent.
        const bool schluessel = tiefe == 32 && bild->Transparenzaktiv;
        ok = Pixmaphandlenach8bit(bild, quelle, nullptr, reduziert, palette, reduziertetabelle,
                                  SInt16(GifWriterPrefs().Savegifdither), schluessel ? 254 : 256, a.modus, a.prozent, nullptr);
        if (ok && schluessel) {
            palette[kDirekttransparenz] = bild->Transparenzfarbe;
            Transparentsetzen(a.quelle, reduziert, GifWriterDirektwert(bild->Transparenzfarbe));
        }
        if (ok) {
            std::copy(palette, palette + 256, bild->Bildpalette);
            quelle = reduziert;
            tiefe = 8;
            // The transparent colour of a deep image is the entry nearest to it.
            if (schluessel)
                transparenzindex = kDirekttransparenz;
            else if (bild->Transparenzaktiv)
                transparenzindex = Naechsterindex(bild->Bildpalette, 256, bild->Transparenzfarbe);
        }
    } else if (ok && !Indextiefe(tiefe)) {
        ok = false;
    }

    if (ok) {
        pv::bridges::GWorldLock sperre(quelle);
        Pixelzeilen q;
        q.basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
        q.zeilenbytes = PrvGetRowBytes(quelle);
        q.breite = breite;
        q.zeilen = hoehe;
        q.tiefe = tiefe;

        Farbtafel t;
        t.bits = tiefe;
        const SInt32 mapbits = Giffarbenzaehlen(a.indexmap, q, a.gif);
        if (mapbits > 0) {
            t.bits = mapbits;
            t.indexmap = a.indexmap;
        }
        if (a.palettemerken && G_gifpaletteptr) std::copy(bild->Bildpalette, bild->Bildpalette + 256, G_gifpaletteptr);

        // Which index is white in the file of a black-and-white image.
        if (tiefe == 1) {
            const RGBColor* p = bild->Bildpalette;
            const bool schwarzweiss = Rgb8bitvergleich(p[0], 0, 0, 0) && Rgb8bitvergleich(p[1], 255, 255, 255);
            const bool weissschwarz = Rgb8bitvergleich(p[0], 255, 255, 255) && Rgb8bitvergleich(p[1], 0, 0, 0);
            const SInt32 ordnung = GifWriterPrefs().Savegifcolororder;
            t.invertiert = (ordnung == 0 && schwarzweiss) || (ordnung == 1 && weissschwarz);
        }

        // One control extension at most precedes an image: the one of the
        // animation settings when it is asked for.
        const bool praeferenzsteuerung = a.praeferenzerweiterung && GifWriterPrefs().Savegifcreateanimation != 0;
        SInt32 frameanzahl = 0;
        Filmframeeintrag* frames = Filmliste(bild, frameanzahl);
        if (a.kopf) {
            Kopfangaben k;
            k.breite = breite;
            k.hoehe = hoehe;
            k.gif = a.gif;
            k.film = frames != nullptr;
            k.praeferenzschleife =
                a.praeferenzerweiterung && GifWriterPrefs().Savegifanimationloop != 0 && GifWriterPrefs().Savegifcreateanimation != 0;
            k.steuerungfolgt = praeferenzsteuerung;
            k.transparenzindex = transparenzindex;
            ok = Gifkopfschreiben(s, bild, t, k);
            if (ok && frames && !praeferenzsteuerung) {
                Framesteuerungschreiben(s, bild, frames[0], a.ersteentsorgung);
                ok = Flush(s);
            }
        }
        if (ok && praeferenzsteuerung) ok = Gifsteuerungschreiben(s);

        const bool interlace = a.interlace && hoehe >= 8;
        if (ok) {
            Rambyteschreiben(s.block, s.pos, 0x2C);
            Ramintelintegerschreiben(s.block, s.pos, a.links);
            Ramintelintegerschreiben(s.block, s.pos, a.oben);
            Ramintelintegerschreiben(s.block, s.pos, breite);
            Ramintelintegerschreiben(s.block, s.pos, hoehe);
            Rambyteschreiben(s.block, s.pos,
                             (a.lokaletabelle ? 0x80 | (t.bits - 1) : 0x00) | (interlace ? 0x40 : 0x00));
            if (a.lokaletabelle) Farbtafelschreiben(s, bild->Bildpalette, t);
            Rambyteschreiben(s.block, s.pos, a.gif ? std::max<SInt32>(t.bits, 2) : tiefe);
            ok = Flush(s);
        }

        Pixelzeilen daten = q;
        if (ok && interlace) ok = Zeilenverschraenken(q, verschraenkt, daten);
        if (ok) ok = a.gif ? Giflzwschreiben(s, daten, t, a.prozent) : Jifdatenschreiben(s, daten, t, a.modus, a.prozent);
        if (ok) {
            Rambyteschreiben(s.block, s.pos, 0);
            ok = Flush(s);
        }
    }

    DisposePtr(verschraenkt);
    if (reduziert) PrvDisposeGWorld(&reduziert);
    if (reduziertetabelle) PrvDisposeCTab(&reduziertetabelle);
    DisposePtr(s.block);
    return ok;
}

// ---- Frames of an animation

// The changed rectangle between two frames of the same size (in frame
// coordinates; (0, 0, 1, 1) when nothing changed). With a transparent index
// that occurs in the rectangle the whole frame is taken and `erweitert` set.
PrvLongRect Gifaenderungsrect(GWorldPtr vorher, GWorldPtr dieses, SInt32 transparenz, bool& erweitert) {
    erweitert = false;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(vorher, &breite, &hoehe);
    PrvLongRect r;
    const SInt32 tiefe = PrvGetPixelDepth(vorher);
    if (!Indextiefe(tiefe) || PrvGetPixelDepth(dieses) != tiefe) {
        PrvSetLongRect(&r, 0, 0, breite, hoehe);
    } else {
        pv::bridges::GWorldLock sperre1(vorher);
        pv::bridges::GWorldLock sperre2(dieses);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(vorher));
        const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(dieses));
        const std::size_t pz = std::size_t(PrvGetRowBytes(vorher)), qz = std::size_t(PrvGetRowBytes(dieses));
        SInt32 links = breite, oben = hoehe, rechts = -1, unten = -1;
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* pr = p + y * pz;
            const UInt8* qr = q + y * qz;
            for (SInt32 x = 0; x < breite; ++x) {
                if (Pixelwert(pr, tiefe, x) == Pixelwert(qr, tiefe, x)) continue;
                links = std::min(links, x);
                rechts = std::max(rechts, x);
                oben = std::min(oben, y);
                unten = std::max(unten, y);
            }
        }
        if (rechts < 0)
            PrvSetLongRect(&r, 0, 0, 1, 1);
        else
            PrvSetLongRect(&r, links, oben, rechts + 1, unten + 1);
        if (transparenz != -1) {
            for (SInt32 y = r.top; y < r.bottom && !erweitert; ++y) {
                const UInt8* qr = q + y * qz;
                for (SInt32 x = r.left; x < r.right; ++x) {
                    if (Pixelwert(qr, tiefe, x) == UInt32(transparenz)) {
                        erweitert = true;
                        break;
                    }
                }
            }
            if (erweitert) PrvSetLongRect(&r, 0, 0, breite, hoehe);
        }
    }
    if (GifWriterPrefs().Miscverboseconsole != 0) {
        const std::string zeile = "Rect with changed: " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                  std::to_string(r.right) + "," + std::to_string(r.bottom) + "\n";
        std::fputs(zeile.c_str(), stderr);
        std::fflush(stderr);
    }
    return r;
}

// A new buffer holding the rectangle of the source (same depth and colours).
GWorldPtr Ausschnittkopieren(GWorldPtr quelle, const PrvLongRect& r, CTabHandle farbtabelle) {
    const SInt32 breite = PrvLongRectWidth(&r), hoehe = PrvLongRectHeight(&r);
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr ziel = nullptr;
    if (PrvNewGWorld(&ziel, breite, hoehe, SInt16(tiefe), farbtabelle) != noErr || !ziel) return nullptr;
    pv::bridges::GWorldLock sperre1(quelle);
    pv::bridges::GWorldLock sperre2(ziel);
    const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    const std::size_t qz = std::size_t(PrvGetRowBytes(quelle)), zz = std::size_t(PrvGetRowBytes(ziel));
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* qr = q + std::size_t(r.top + y) * qz;
        UInt8* zr = z + std::size_t(y) * zz;
        if (tiefe >= 8) {
            const std::size_t n = std::size_t(tiefe / 8);
            std::memcpy(zr, qr + std::size_t(r.left) * n, std::size_t(breite) * n);
        } else {
            for (SInt32 x = 0; x < breite; ++x) Pixelwertsetzen(zr, tiefe, x, Pixelwert(qr, tiefe, r.left + x));
        }
    }
    return ziel;
}

bool Eigenepalette(const Filmframeeintrag& f) { return f.Frameeigenefarbtabelle && f.Framepalette; }

// What is written of each frame of a GIF-like document: its rectangle, and
// whether it is "widened": written whole over a cleared background rather
// than as the change over the frame before. Frame 0 is the image itself,
// written whole.
struct Frameplan {
    PrvLongRect rect;
    bool ganz = true;
    bool geschrieben = false;
};

std::vector<Frameplan> Framesplanen(Bildrec* bild) {
    SInt32 anzahl = 0;
    Filmframeeintrag* frames = Filmliste(bild, anzahl);
    std::vector<Frameplan> plan(std::size_t(std::max<SInt32>(anzahl, 0)));
    if (!frames) return plan;
    const SInt8 zustand = HGetState(bild->Filmframes);
    HLock(bild->Filmframes);
    bool eigenepaletten = false;
    for (SInt32 i = 1; i < anzahl; ++i) eigenepaletten = eigenepaletten || Eigenepalette(frames[i]);
    plan[0].geschrieben = true;
    for (SInt32 i = 1; i < anzahl; ++i) {
        const Filmframeeintrag& f = frames[i];
        Frameplan& p = plan[std::size_t(i)];
        p.rect = f.Framerect;
        p.geschrieben = f.Framegworld != nullptr;
        if (!p.geschrieben || eigenepaletten || GifWriterPrefs().Savegifoptimizeframes == 0) continue;
        // Compared with the previous frame only when both have the same
        // place and size; otherwise the frame is written whole.
        const Filmframeeintrag& vorher = frames[i - 1];
        SInt32 fb = 0, fh = 0, vb = 0, vh = 0;
        PrvGetGWorldSize(f.Framegworld, &fb, &fh);
        if (vorher.Framegworld) PrvGetGWorldSize(vorher.Framegworld, &vb, &vh);
        const bool vergleichbar = vorher.Framegworld && fb == vb && fh == vh &&
                                  PrvEqualLongRect(&f.Framerect, &vorher.Framerect) &&
                                  PrvLongRectWidth(&f.Framerect) == fb && PrvLongRectHeight(&f.Framerect) == fh;
        if (!vergleichbar) continue;
        const SInt32 t = bild->Bildtiefe > 8 || !f.Frametransparenz ? -1 : f.Frametransparenzindex;
        p.rect = Gifaenderungsrect(vorher.Framegworld, f.Framegworld, t, p.ganz);
        PrvOffsetLongRect(&p.rect, f.Framerect.left, f.Framerect.top);
    }
    // Disposal clears only the area of its own frame: a frame followed by a
    // widened one is written whole, so that clearing it clears everything.
    for (SInt32 i = 1; i < anzahl; ++i) {
        for (SInt32 j = i + 1; j < anzahl; ++j) {
            if (!plan[std::size_t(j)].geschrieben) continue;
            if (plan[std::size_t(j)].ganz) plan[std::size_t(i)].rect = frames[i].Framerect;
            break;
        }
    }
    // A frame reaching past the image (its frames kept their size when only
    // the shown picture was scaled or cut) is written as far as the
    // picture goes: a GIF's frames lie inside its logical screen.
    PrvLongRect bild_rect;
    PrvSetLongRect(&bild_rect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    for (SInt32 i = 1; i < anzahl; ++i) {
        PrvLongRect innen;
        if (PrvSectLongRect(&plan[std::size_t(i)].rect, &bild_rect, &innen)) plan[std::size_t(i)].rect = innen;
    }
    HSetState(bild->Filmframes, zustand);
    return plan;
}

// The disposal written for frame i says what the next frame drawn needs:
// the picture left in place (1) below a changed rectangle, the area
// restored to the background (2) below a frame written whole. The last
// frame keeps the disposal of its own kind.
SInt32 Entsorgung(const std::vector<Frameplan>& plan, std::size_t i) {
    for (std::size_t j = i + 1; j < plan.size(); ++j)
        if (plan[j].geschrieben) return plan[j].ganz ? 0x08 : 0x04;
    return i < plan.size() && !plan[i].ganz ? 0x04 : 0x08;
}

// Frames 2 to n of a GIF-like document, each behind its control extension.
bool Framesschreiben(Gifbildauftrag basis, const std::vector<Frameplan>& plan) {
    Bildrec* bild = basis.bild;
    SInt32 anzahl = 0;
    if (!Filmliste(bild, anzahl)) return true;
    anzahl = std::min(anzahl, SInt32(plan.size()));

    RGBColor palettenkopie[256];
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, palettenkopie);
    const SInt8 zustand = HGetState(bild->Filmframes);
    HLock(bild->Filmframes);
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);

    Staging s;
    s.block = NewPtr(16);
    s.file = basis.datei;
    s.mode = basis.modus;
    bool ok = s.block != nullptr;
    for (SInt32 i = 1; i < anzahl && ok; ++i) {
        const Filmframeeintrag& f = frames[i];
        const Frameplan& p = plan[std::size_t(i)];
        if (!p.geschrieben || !f.Framegworld) continue;
        if (Eigenepalette(f))
            std::copy(f.Framepalette, f.Framepalette + 256, bild->Bildpalette);
        else
            std::copy(palettenkopie, palettenkopie + 256, bild->Bildpalette);

        Framesteuerungschreiben(s, bild, f, Entsorgung(plan, std::size_t(i)));
        ok = Flush(s);
        if (!ok) break;

        const PrvLongRect& rahmen = f.Framerect;
        Gifbildauftrag a = basis;
        a.links = p.rect.left;
        a.oben = p.rect.top;
        a.breite = PrvLongRectWidth(&p.rect);
        a.hoehe = PrvLongRectHeight(&p.rect);
        a.lokaletabelle = Eigenepalette(f) || bild->Bildtiefe > 8 || PrvGetPixelDepth(f.Framegworld) > 8;
        a.kopf = a.praeferenzerweiterung = a.palettemerken = false;
        if (PrvEqualLongRect(&p.rect, &rahmen)) {
            a.quelle = f.Framegworld;
            ok = Gifbildschreiben(a);
        } else {
            PrvLongRect innen = p.rect;
            PrvOffsetLongRect(&innen, -rahmen.left, -rahmen.top);
            GWorldPtr ausschnitt = Ausschnittkopieren(
                f.Framegworld, innen, f.Framefarbtabelle ? f.Framefarbtabelle : bild->Bildfarbtabelle);
            a.quelle = ausschnitt;
            ok = ausschnitt && Gifbildschreiben(a);
            if (ausschnitt) PrvDisposeGWorld(&ausschnitt);
        }
    }
    DisposePtr(s.block);
    HSetState(bild->Filmframes, zustand);
    std::copy(palettenkopie, palettenkopie + 256, bild->Bildpalette);
    return ok;
}

bool Trailerschreiben(Ptr puffer, SInt16 datei, SInt32 modus) {
    SInt32 pos = 0;
    Rambyteschreiben(puffer, pos, kTrailer);
    return Blockschreiben(datei, pos, puffer, modus);
}

// Ends a file made by Dateianlegenundoeffnen: it replaces its target only
// after a complete write.
bool Dateiabschliessen(SInt16 datei, bool ok) {
    if (!ok) {
        pv::io::AbandonFile(datei);
        return false;
    }
    return Dateischliessen(datei) == noErr;
}

OSType Dateityp(bool gif) { return gif ? FourCC("GIFf") : FourCC("JIFf"); }

}  // namespace

// ---- Writing a file

bool Gifeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, bool einzelbild,
                  bool animationsstart, bool gif, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    SInt32 frameanzahl = 0;
    const bool alleframes = Filmliste(bild, frameanzahl) && frameanzahl >= 2 && !einzelbild;
    // The frames of an animation are never minimised.
    std::optional<pv::prefs::SettingsOverride> ohneminimieren;
    if (alleframes) ohneminimieren.emplace([](Parameterrec& p) { p.Savegifminimize = 0; });

    if (breite > kMaxSide || hoehe > kMaxSide) {
        ALRTOK(kMessageTooLarge, Str255(ziel.name), Str255("GIF"), modus);
        return false;
    }
    if (breite < 1 || hoehe < 1) return false;

    Ptr indexmap = nullptr, trailer = nullptr;
    if (!Speicherptrholen(indexmap, kIndexMapEntries * SInt32(sizeof(SInt32)), 0, modus)) return false;
    if (!Speicherptrholen(trailer, kTrailerBuffer, 0, modus)) {
        DisposePtr(indexmap);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), Dateityp(gif), datei, false, modus)) {
        DisposePtr(indexmap);
        DisposePtr(trailer);
        return false;
    }
    Infotitelausgebennr(prozent, kTitleSavingGif);
    Prozentbalkenzeichnen(prozent, true);

    Gifbildauftrag a;
    a.bild = bild;
    a.datei = datei;
    a.quelle = quelle;
    a.breite = breite;
    a.hoehe = hoehe;
    a.indexmap = reinterpret_cast<SInt32*>(indexmap);
    a.interlace = GifWriterPrefs().Savegifinterlace != 0;
    a.kopf = true;
    a.praeferenzerweiterung = a.palettemerken = animationsstart;
    a.gif = gif;
    a.modus = modus;
    a.prozent = prozent;
    std::vector<Frameplan> plan;
    if (alleframes) {
        plan = Framesplanen(bild);
        a.ersteentsorgung = Entsorgung(plan, 0);
    }
    bool ok = Gifbildschreiben(a);

    const bool andererfilm = bild->Filmtyp != 0 && bild->Filmtyp != FourCC("    ") && !Filmworkslikegif(bild);
    if (ok && alleframes) ok = Framesschreiben(a, plan);
    if (ok) ok = Trailerschreiben(trailer, datei, modus);
    ok = Dateiabschliessen(datei, ok);
    if (ok && andererfilm && !einzelbild && modus == 0)
        ALRTOK(kMessageCurrentPictureOnly, Str255(bild->Dateispec.name), Str255(), modus);

    DisposePtr(indexmap);
    DisposePtr(trailer);
    return ok;
}

// ---- Appending a frame

namespace {

// The existing file without its trailer, and the size of its global colour
// table (0 when it has none); false when it is no complete file of the kind.
bool Animationlesen(const FSSpec& ziel, bool gif, std::string& inhalt, SInt32& globaleeintraege) {
    SInt16 ref = 0;
    FSSpec spec = ziel;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    SInt32 laenge = 0;
    bool ok = GetEOF(ref, &laenge) == noErr && laenge >= 14;
    if (ok) {
        inhalt.resize(std::size_t(laenge));
        SInt32 n = laenge;
        ok = FSRead(ref, &n, inhalt.data()) == noErr && n == laenge;
    }
    FSClose(ref);
    if (!ok) return false;
    if (inhalt.compare(0, 3, gif ? "GIF" : "JIF") != 0 || UInt8(inhalt.back()) != kTrailer) return false;
    const UInt8 packed = UInt8(inhalt[10]);
    globaleeintraege = (packed & 0x80) ? (1 << ((packed & 0x07) + 1)) : 0;
    inhalt.pop_back();
    return true;
}

}  // namespace

bool Gifanimationhinzufuegen(Bildrec* bild, FSSpec ziel, bool gif, SInt32 modus, SInt32 schirmbreite,
                             SInt32 schirmhoehe) {
    if (!bild || !bild->Bildgworld) return false;
    Str255 titel;
    Stringholen(kTitleSavingGif, titel);
    Prozentdialogrec* prozent = Infodialogzeichnen(0, titel, Str255(ziel.name), kProzentmodusstill);

    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    SInt32 links = 0, oben = 0;
    if (GifWriterPrefs().Savegifcenter != 0) {
        links = std::max<SInt32>(0, (schirmbreite - breite) / 2);
        oben = std::max<SInt32>(0, (schirmhoehe - hoehe) / 2);
    }

    bool ok = false;
    Ptr trailer = nullptr;
    std::string inhalt;
    SInt32 globaleeintraege = 0;
    if (Speicherptrholen(trailer, kTrailerBuffer, 0, modus) && Animationlesen(ziel, gif, inhalt, globaleeintraege)) {
        // The frame brings its own colours unless they are those of the
        // animation's table.
        const SInt32 tiefe = PrvGetPixelDepth(bild->Bildgworld);
        bool eigenepalette = tiefe > 8 || !G_gifpaletteptr || (SInt32(1) << tiefe) > globaleeintraege;
        for (SInt32 i = 0; !eigenepalette && i < (SInt32(1) << tiefe); ++i)
            eigenepalette = !Rgbrgb8bitvergleich(bild->Bildpalette[i], G_gifpaletteptr[i]);

        FInfo info{};
        FSSpec spec = ziel;
        OSType creator = FourCC("PXVN"), typ = Dateityp(gif);
        if (FSpGetFInfo(&spec, &info) == noErr) {
            if (info.fdCreator != 0) creator = info.fdCreator;
            if (info.fdType != 0) typ = info.fdType;
        }
        SInt16 datei = 0;
        if (Dateianlegenundoeffnen(ziel, creator, typ, datei, false, modus)) {
            const bool gesperrt = PrvIsGWorldLocked(bild->Bildgworld) != 0;
            if (!gesperrt) PrvLockGWorld(bild->Bildgworld);
            ok = Blockschreiben(datei, SInt32(inhalt.size()), inhalt.data(), modus);
            Gifbildauftrag a;
            a.bild = bild;
            a.datei = datei;
            a.quelle = bild->Bildgworld;
            a.links = links;
            a.oben = oben;
            a.breite = breite;
            a.hoehe = hoehe;
            a.interlace = GifWriterPrefs().Savegifinterlace != 0;
            a.lokaletabelle = eigenepalette;
            a.praeferenzerweiterung = true;
            a.gif = gif;
            a.modus = modus;
            a.prozent = prozent;
            if (ok) ok = Gifbildschreiben(a);
            if (ok) ok = Trailerschreiben(trailer, datei, modus);
            ok = Dateiabschliessen(datei, ok);
            if (!gesperrt) PrvUnlockGWorld(bild->Bildgworld);
        }
    }
    DisposePtr(trailer);
    Infodialogloeschen(prozent);
    return ok;
}

// ---- Comment extension

void Gifkommentarsichern(Ptr block, SInt32& position, SInt32 kapazitaet, Handle kommentar) {
    if (!block || !kommentar || !*kommentar || position < 0) return;
    const Size laenge = GetHandleSize(kommentar);
    if (laenge <= 0) return;

    // The text with a line feed after every carriage return.
    const auto* quelle = reinterpret_cast<const UInt8*>(*kommentar);
    std::string text;
    text.reserve(std::size_t(laenge) + 16);
    for (Size i = 0; i < laenge; ++i) {
        text.push_back(char(quelle[i]));
        if (quelle[i] == 0x0D) text.push_back(char(0x0A));
    }

    // Introducer, label and terminator take three bytes, each sub-block of up
    // to 255 text bytes one length byte: a text too long for the block is cut
    // (at a character boundary of the UTF-8 text).
    const SInt64 platz = SInt64(kapazitaet) - position - 3;
    if (platz < 2) return;
    const SInt64 passend = (platz / 256) * 255 + std::max<SInt64>(0, platz % 256 - 1);
    std::size_t n = text.size();
    if (SInt64(n) > passend) {
        n = std::size_t(passend);
        while (n > 0 && (UInt8(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n == 0) return;

    auto* ziel = reinterpret_cast<UInt8*>(block);
    SInt32 pos = position;
    ziel[pos++] = 0x21;
    ziel[pos++] = 0xFE;
    for (std::size_t start = 0; start < n; start += 255) {
        const std::size_t teil = std::min<std::size_t>(255, n - start);
        ziel[pos++] = UInt8(teil);
        std::copy_n(text.data() + start, teil, ziel + pos);
        pos += SInt32(teil);
    }
    ziel[pos++] = 0x00;
    position = pos;
}
