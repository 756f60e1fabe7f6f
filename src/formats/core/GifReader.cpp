// The GIF reader: GIF87a and GIF89a files and the application's own variant
// "JIF99a" (the GIF block structure around zlib-compressed pixel rows). The
// first image becomes the picture; further images become the frames of an
// animation, which are then composed into full pictures.
//
// The input is hostile: it is read only through the bounded byte reader
// (a block or sub-block cut off by the end of the data is read as far as it
// goes), sizes are checked against the pixel ceiling before a buffer is
// made, the frames of a file share a pixel budget, and the data sub-blocks
// of an image are joined into one buffer so that the decoders read one
// bounded run.

#include "formats/core/GifReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "codecs/GifLzw.h"
#include "formats/core/Inflate.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PixelRects.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/Messages.h"
#include "foundation/PaletteWidening.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"
#include "records/FilmFrameRecords.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Bildfilmhdlloeschen;
using pv::services::Gifbildrendern;
using pv::services::Gifbilderkomponieren;

namespace {

using pv::bytes::ByteReader;

// Program strings.
constexpr SInt16 kGifReaderStrlesetitel = 74;      // progress title while the first image is read
constexpr SInt16 kStrframetitel = 75;     // progress title while frames are read ...
constexpr SInt16 kStrframe = 76;          // ... "(frame n)"
constexpr SInt16 kStrdreibit = 109;       // name suffix of a 3-bit image
constexpr SInt16 kStrbitsvor = 110;       // name suffix of a 5- to 7-bit image, before the bits
constexpr SInt16 kStrbitsnach = 111;      // and after them
constexpr SInt16 kStrebenentitel = 533;   // progress title while layers are combined
constexpr SInt16 kStrebenen = 534;        // name suffix of combined layers
// Message of string list 400: the file is damaged, the picture shows what
// could be read.
constexpr SInt16 kMeldungbeschaedigt = 122;

constexpr OSType kFormatgif = FourCC("GIFf");
constexpr OSType kFormatjif = FourCC("JIFf");

constexpr UInt8 kGifReaderErweiterung = '!';
constexpr UInt8 kBildbeschreibung = ',';
constexpr UInt8 kGrafiksteuerung = 249;
constexpr UInt8 kGifReaderKommentar = 254;
constexpr UInt8 kAnwendung = 255;

// The frame list has room for 4,097 records; a file gives at most 4,095
// images (the first and 4,094 frames).
constexpr SInt32 kFrameplaetze = 4097;
constexpr SInt32 kMaxframes = 4094;
// All frames of a file together, as pixels of their buffers and later as
// full pictures, stay within this many times the pixel ceiling.
constexpr SInt64 kFramebudgetfaktor = 4;
// Delay of a later frame with a negative delay, milliseconds.
constexpr SInt32 kErsatzverzoegerung = 500;
// A first-image delay with bit 15 set, milliseconds.
constexpr SInt32 kLangeverzoegerung = 300000;

constexpr SInt32 kLzwcodes = 4096;

// The working tables of one read.
struct Arbeitstabellen {
    UInt16 prefix[kLzwcodes + 1];
    UInt16 suffix[kLzwcodes + 1];
    UInt16 stapel[kLzwcodes + 1];
    RGBColor globalpalette[256];
};

bool Ausfuehrlich() { return pv::prefs::Settings().Miscverboseconsole != 0; }
bool Framesvergroessern() { return pv::prefs::Settings().Opengifenlargeframes != 0; }
bool Ebenenpruefen() { return pv::prefs::Settings().Opengifcheckforgifisagif != 0; }

void Zeileausgeben(const std::string& zeile) {
    const std::string voll = "[PV] " + zeile + "\n";
    std::fwrite(voll.data(), 1, voll.size(), stderr);
    std::fflush(stderr);
}

UInt32 Maske(SInt32 tiefe) { return tiefe >= 32 ? 0xFFFFFFFFu : (UInt32(1) << tiefe) - 1; }

// ---- The state of one read

struct Leser {
    ByteReader r;  // the bytes of the file (not the zero bytes behind them); its position is the walk's
    std::vector<UInt8> lauf;  // the joined data sub-blocks of the image being decoded
    bool jif = false;
    Arbeitstabellen* tabellen = nullptr;
    bool globaltabelle = false;
    SInt32 globalbits = 1;          // table bits of the global table (1 to 8)
    bool schwarzweiss = false;      // the global table was black, white and is now white, black
    UInt8 hintergrund = 0;          // background index of the logical screen
    Prozentdialogrec* prozent = nullptr;
    // What the first image's graphic control said; later images without
    // their own take the delay from here.
    SInt32 ersteverzoegerung = 0;
    bool erstebenutzereingabe = false;
    SInt32 ersteentsorgung = 0;
    SInt64 framepixel = 0;          // pixels of the frame buffers made so far
    bool unvollstaendig = false;    // image data ended early or were damaged
};

// The byte at the walk's position without moving; -1 at the end of the data.
int Naechstes(const Leser& l) {
    ByteReader blick = l.r;
    const UInt8 c = blick.u8();
    return blick.ok() ? c : -1;
}

// One image as step "read an image" leaves it.
struct Bilddaten {
    SInt32 links = 0, oben = 0, breite = 0, hoehe = 0;
    SInt32 tiefe = 0;
    SInt32 tabellenbits = 0;
    bool eigenetabelle = false;
    GWorldPtr gworld = nullptr;
    CTabHandle farbtabelle = nullptr;
    // graphic control
    SInt32 verzoegerung = 0;
    bool benutzereingabe = false;
    bool transparenz = false;
    SInt32 transparenzindex = 0;
    SInt32 entsorgung = 0;
};

// Skips data sub-blocks up to and including the zero-length one (or the end
// of the data).
void Unterbloeckeueberspringen(Leser& l) {
    while (l.r.remaining() > 0) {
        const UInt8 n = l.r.u8();
        if (n == 0) return;
        l.r.skip(std::min<std::size_t>(n, l.r.remaining()));
    }
}

// The sub-blocks of a comment, line feeds left out, appended to the comment.
void Kommentarlesen(Leser& l, Handle& kommentar) {
    while (l.r.remaining() > 0) {
        const UInt8 n = l.r.u8();
        if (n == 0) return;
        const std::span<const UInt8> block = l.r.view(std::min<std::size_t>(n, l.r.remaining()));
        UInt8 text[255];
        SInt32 k = 0;
        for (const UInt8 c : block)
            if (c != '\n') text[k++] = c;
        Kommentarergaenzen(text, k, false, kommentar, false);
    }
}

// Reads 2^bits colour table entries as 8-bit components into `palette`;
// false (and nothing read) when the table does not lie wholly in the data.
bool Tabellelesen(Leser& l, SInt32 bits, RGBColor* palette) {
    const SInt32 n = SInt32(1) << bits;
    if (!l.r.has(3 * std::size_t(n))) return false;
    ByteReader t = l.r.sub(3 * std::size_t(n));
    for (SInt32 i = 0; i < n; ++i) {
        const UInt8 rot = t.u8(), gruen = t.u8(), blau = t.u8();
        palette[i] = RGBColor{rot, gruen, blau};
    }
    return true;
}

// ---- Decoding

// Writes pixel values into packed rows of 1 or 2 bits per pixel, most
// significant bits first.
struct Packedzeilen {
    UInt8* basis;
    SInt32 zeilenbytes;
    SInt32 tiefe;
    void Setzen(SInt32 x, SInt32 y, UInt32 wert) const {
        const SInt32 bit = x * tiefe;
        UInt8* b = basis + Size(y) * zeilenbytes + bit / 8;
        const int schieben = 8 - tiefe - bit % 8;
        const UInt32 m = Maske(tiefe) << schieben;
        *b = UInt8((*b & ~m) | ((wert << schieben) & m));
    }
};

// GIF LZW for the rows of 1- and 2-bit images: codes least significant bit
// first, the width growing up to 12 bits, a code beyond the table or the end
// of the data ending the image. False when the data ended, the end code
// came, or a code beyond the table came, before the last row.
bool Lzwpacked(const UInt8* daten, SInt32 laenge, SInt32 codegroesse, SInt32 anfangsbreite, Arbeitstabellen& t,
               const Packedzeilen& ziel, SInt32 breite, SInt32 hoehe) {
    const SInt32 clear = SInt32(1) << codegroesse, ende = clear + 1;
    SInt32 codebreite = anfangsbreite, frei = ende + 1, vorher = -1;
    SInt64 bitpos = 0;
    const SInt64 bits = SInt64(laenge) * 8;
    SInt32 x = 0, y = 0;
    while (y < hoehe) {
        if (bitpos + codebreite > bits) return false;
        UInt32 wert = 0;
        for (SInt32 i = 0; i < 3; ++i) {
            const SInt64 b = bitpos / 8 + i;
            if (b < laenge) wert |= UInt32(daten[b]) << (8 * i);
        }
        const SInt32 code = SInt32((wert >> (bitpos % 8)) & Maske(codebreite));
        bitpos += codebreite;
        if (code == clear) {
            codebreite = anfangsbreite;
            frei = ende + 1;
            vorher = -1;
            continue;
        }
        if (code == ende) return y >= hoehe;  // an end code before the last row: rows are missing
        if (code > frei || (code == frei && vorher < 0)) return false;
        // The string of the code, last character first, onto the stack.
        SInt32 tiefe = 0;
        SInt32 c = code == frei ? vorher : code;
        while (c > ende && tiefe < kLzwcodes) {
            t.stapel[tiefe++] = t.suffix[c];
            c = t.prefix[c];
        }
        if (c >= clear) return false;  // a table that does not lead to a literal
        const UInt16 erstes = UInt16(c);
        t.stapel[tiefe++] = erstes;
        if (code == frei) {
            // The previous string followed by its own first character.
            std::memmove(t.stapel + 1, t.stapel, sizeof(UInt16) * std::size_t(std::min(tiefe, kLzwcodes)));
            t.stapel[0] = erstes;
            tiefe = std::min(tiefe + 1, kLzwcodes + 1);
        }
        while (tiefe > 0 && y < hoehe) {
            ziel.Setzen(x, y, t.stapel[--tiefe]);
            if (++x == breite) {
                x = 0;
                ++y;
            }
        }
        if (vorher >= 0 && frei < kLzwcodes) {
            t.prefix[frei] = UInt16(vorher);
            t.suffix[frei] = erstes;
            ++frei;
        }
        vorher = code;
        if (frei > SInt32(Maske(codebreite)) && codebreite < 12) ++codebreite;
    }
    return true;
}

// Joins the data sub-blocks that start at the position into one run in
// `l.lauf`; the position ends behind the terminator. The run's length.
// Without memory for the run it is empty (the image then counts as damaged).
SInt32 Unterbloeckeverbinden(Leser& l) {
    l.lauf.clear();
    bool platz = true;
    while (l.r.remaining() > 0) {
        const UInt8 n = l.r.u8();
        if (n == 0) break;
        const std::span<const UInt8> block = l.r.view(std::min<std::size_t>(n, l.r.remaining()));
        if (!platz) continue;
        try {
            l.lauf.insert(l.lauf.end(), block.begin(), block.end());
        } catch (const std::bad_alloc&) {
            platz = false;
            std::vector<UInt8>().swap(l.lauf);
        }
    }
    return SInt32(l.lauf.size());
}

// Decodes the image data at the position into the locked buffer; notes
// data that end early or are damaged.
void Datendekodieren(Leser& l, const Bilddaten& b, UInt8* basis, SInt32 zeilenbytes, bool erstes) {
    if (l.r.remaining() == 0) {
        l.unvollstaendig = true;
        return;
    }
    const SInt32 codegroesse = l.r.u8();
    const SInt32 n = Unterbloeckeverbinden(l);
    const UInt8* lauf = l.lauf.data();
    Prozentdialogrec* prozent = erstes ? l.prozent : nullptr;
    if (prozent) ProzentZahlSetzen(prozent, 0);

    bool vollstaendig = false;
    if (l.jif) {
        // The depth byte describes the rows: only rows of the buffer's own
        // depth are inflated into it.
        // Inflated rows that stop short or fail their check are damage.
        bool beschaedigt = false;
        vollstaendig = codegroesse == b.tiefe && n > 0 &&
                       Zdekomprimieren(lauf, basis, n, b.tiefe, b.breite, b.hoehe, 0, zeilenbytes, b.tiefe, 0, 0,
                                       prozent, false, 0, 0, 0, 1, &beschaedigt) &&
                       !beschaedigt;
    } else if (codegroesse >= 1 && codegroesse <= 11) {
        // Code sizes above 8 (the table then starts at 10 to 12 bits) are
        // written by some encoders and read by the other decoders alike;
        // their literals above the palette are cut to the buffer's depth.
        const SInt32 clear = SInt32(1) << codegroesse;
        const SInt32 breite = codegroesse == 1 ? 3 : codegroesse + 1;
        if (b.tiefe <= 2) {
            vollstaendig = Lzwpacked(lauf, n, codegroesse, breite, *l.tabellen,
                                     Packedzeilen{basis, zeilenbytes, b.tiefe}, b.breite, b.hoehe);
        } else {
            const SInt16 breitentabelle[1] = {SInt16(breite)};
            UInt32 masken[13];
            for (SInt32 w = 0; w <= 12; ++w) masken[w] = Maske(w);
            Arbeitstabellen& t = *l.tabellen;
            auto decoder = b.tiefe == 4 ? GifLzwDecodePacked : GifLzwDecode8;
            vollstaendig = decoder(lauf, basis, breite, SInt32(Maske(breite)), clear + 2, n, clear, clear + 1, 0,
                                   breitentabelle, masken, t.prefix, t.suffix, t.stapel, b.breite, b.hoehe,
                                   zeilenbytes) == 0;
        }
    }
    if (!vollstaendig) l.unvollstaendig = true;
    if (prozent) ProzentZahlSetzen(prozent, 100);
}

// The most a frame's data at the position can fill, as rows of `reihenbytes`
// bytes are counted: LZW data of n bytes hold at most 8n / w codes of w bits
// or more (w the code size's first width), and a code stands for a string of
// at most 4096 pixels (the table's size); inflated JIF rows at most 1100
// bytes a byte. The position does not move.
SInt64 Datenhoechstens(const Leser& l, const Bilddaten& b, SInt64& reihenbytes) {
    ByteReader r = l.r.slice(l.r.position(), l.r.remaining());
    const SInt32 codegroesse = r.remaining() > 0 ? r.u8() : 0;
    SInt64 n = 0;
    while (r.remaining() > 0) {
        const UInt8 k = r.u8();
        if (k == 0) break;
        const std::size_t m = std::min<std::size_t>(k, r.remaining());
        r.skip(m);
        n += SInt64(m);
    }
    if (l.jif) {
        reihenbytes = (SInt64(b.breite) * b.tiefe + 7) / 8;
        return n * 1100;
    }
    reihenbytes = b.breite;
    const SInt64 breite = codegroesse <= 1 ? 3 : std::min<SInt64>(codegroesse + 1, 12);
    return (n * 8 / breite + 1) * 4096;
}

// Moves rows decoded in stream order to their interlaced places.
bool Zeilenumordnen(UInt8* basis, SInt32 zeilenbytes, SInt32 hoehe) {
    const Size groesse = Size(zeilenbytes) * hoehe;
    Ptr kopie = NewPtr(groesse);
    if (!kopie) return false;
    std::memcpy(kopie, basis, std::size_t(groesse));
    static constexpr SInt32 kAnfang[4] = {0, 4, 2, 1};
    static constexpr SInt32 kSchritt[4] = {8, 8, 4, 2};
    SInt32 k = 0;
    for (int durchgang = 0; durchgang < 4; ++durchgang)
        for (SInt32 y = kAnfang[durchgang]; y < hoehe; y += kSchritt[durchgang], ++k)
            std::memcpy(basis + Size(y) * zeilenbytes, kopie + Size(k) * zeilenbytes, std::size_t(zeilenbytes));
    DisposePtr(kopie);
    return true;
}

// ---- Reading one image

// Walks extensions up to an image descriptor and reads that image into
// `b` with its palette in `palette` (256 entries). For the first image the
// image record takes the graphic control's transparency, the name and the
// size. False when something other than an extension or an image comes,
// when the image does not fit in the data, or when its buffer cannot be made
// (reported).
bool Bildlesen(Leser& l, Bildrec* bild, bool erstes, RGBColor* palette, Bilddaten& b, const Str255& dateiname,
               SInt32 modus) {
    const bool ausfuehrlich = Ausfuehrlich();
    for (;;) {
        const int marke = Naechstes(l);
        if (marke < 0) return false;
        if (marke == kGifReaderErweiterung) {
            if (!l.r.has(2)) return false;
            l.r.skip(1);
            const UInt8 art = l.r.u8();
            if (ausfuehrlich) Zeileausgeben("GIF Extension found: " + std::to_string(art));
            if (art == kGrafiksteuerung) {
                if (!l.r.has(5)) return false;
                ByteReader block = l.r.slice(l.r.position(), 5);
                const UInt8 groesse = block.u8();
                const UInt8 gepackt = block.u8();
                const UInt32 wert = block.u16le();
                const UInt8 index = block.u8();
                if (erstes) {
                    b.verzoegerung = (wert & 0x8000) ? kLangeverzoegerung : SInt32(wert) * 10;
                    l.ersteverzoegerung = b.verzoegerung;
                    if (gepackt & 1) {
                        bild->Transparenzindex = index;
                        bild->Transparenzaktiv = true;
                    }
                } else {
                    b.verzoegerung = SInt32(SInt16(UInt16(wert))) * 10;
                }
                b.transparenzindex = index;
                b.benutzereingabe = (gepackt & 2) != 0;
                b.entsorgung = (gepackt >> 2) & 7;
                b.transparenz = (gepackt & 1) != 0;
                if (erstes) {
                    l.erstebenutzereingabe = b.benutzereingabe;
                    l.ersteentsorgung = b.entsorgung;
                }
                if (ausfuehrlich)
                    Zeileausgeben("GIF Extension Blocksize: " + std::to_string(groesse) +
                                  " Packed Fields: " + std::to_string(gepackt) + " Delay: " + std::to_string(wert) +
                                  " Transparent Index: " + std::to_string(index));
                // The block (4 bytes expected), then whatever sub-blocks
                // follow up to the terminator.
                l.r.skip(std::min<std::size_t>(std::size_t(1) + groesse, l.r.remaining()));
                Unterbloeckeueberspringen(l);
            } else if (art == kGifReaderKommentar) {
                Kommentarlesen(l, bild->Kommentarhdl);
            } else if (art == kAnwendung) {
                // The identifier block (a data end there reads as an empty one).
                const UInt8 n = l.r.remaining() > 0 ? l.r.u8() : 0;
                const bool netscape =
                    n == 11 && l.r.has(n) && std::memcmp(l.r.peek(n).data(), "NETSCAPE2.0", 11) == 0;
                l.r.skip(std::min<std::size_t>(n, l.r.remaining()));
                if (n != 0 && netscape && l.r.has(4)) {
                    ByteReader schleife = l.r.slice(l.r.position(), 4);
                    const UInt8 art = schleife.u8();
                    schleife.skip(1);
                    if (art == 3) {
                        bild->Filmschleifenanzahl = SInt32(schleife.u16le());
                        bild->Filmschleife = true;
                    }
                }
                if (n != 0) Unterbloeckeueberspringen(l);
            } else {
                Unterbloeckeueberspringen(l);
            }
            continue;
        }
        if (marke != kBildbeschreibung) return false;
        // An image the data end inside of before its pixels: the frames
        // before it are all the file still holds.
        if (!l.r.has(10)) {
            l.unvollstaendig = true;
            return false;
        }

        // Image descriptor.
        ByteReader beschreibung = l.r.sub(10);
        beschreibung.skip(1);
        b.links = SInt32(beschreibung.u16le());
        b.oben = SInt32(beschreibung.u16le());
        b.breite = SInt32(beschreibung.u16le());
        b.hoehe = SInt32(beschreibung.u16le());
        const UInt8 gepackt = beschreibung.u8();
        const bool zeilensprung = (gepackt & 0x40) != 0;
        b.eigenetabelle = (gepackt & 0x80) != 0;
        const SInt32 eigenebits = (gepackt & 7) + 1;
        if (ausfuehrlich) {
            auto wahr = [](bool w) { return std::string(w ? "True" : "False"); };
            Zeileausgeben(std::to_string(b.links) + " " + std::to_string(b.oben) + " " + std::to_string(b.breite) +
                          " " + std::to_string(b.hoehe) + " " + std::to_string(gepackt) + " " + wahr(zeilensprung) +
                          " " + wahr(b.eigenetabelle) + " " + std::to_string(eigenebits));
        }
        std::fill(palette, palette + 256, RGBColor{0, 0, 0});
        if (b.eigenetabelle) {
            b.tabellenbits = eigenebits;
            if (!Tabellelesen(l, eigenebits, palette)) {
                l.unvollstaendig = true;
                return false;
            }
        } else {
            b.tabellenbits = l.globalbits;
            std::copy(l.tabellen->globalpalette, l.tabellen->globalpalette + 256, palette);
        }

        // Depth and name.
        SInt32 tiefe = b.tabellenbits;
        if (tiefe == 3) tiefe = 4;
        if (tiefe >= 5) tiefe = 8;
        b.tiefe = tiefe;
        Achtbitpalettebearbeiten(tiefe, palette);
        if (erstes) {
            Str255 zusatz;
            if (b.tabellenbits == 3) {
                Stringholen(kStrdreibit, zusatz);
                bild->Formatname.append(' ');
                bild->Formatname.append(zusatz);
            } else if (b.tabellenbits >= 5 && b.tabellenbits <= 7) {
                Stringholen(kStrbitsvor, zusatz);
                bild->Formatname.append(' ');
                bild->Formatname.append(zusatz);
                bild->Formatname.append(' ');
                bild->Formatname.append(Str255(std::to_string(b.tabellenbits)));
                Stringholen(kStrbitsnach, zusatz);
                bild->Formatname.append(' ');
                bild->Formatname.append(zusatz);
            }
            bild->Formatcode = l.jif ? kFormatjif : kFormatgif;
        }

        // The pixel buffer, after the size checks.
        const SInt64 pixel = SInt64(b.breite) * b.hoehe;
        if (!erstes && l.framepixel + pixel > kFramebudgetfaktor * pv::graphics::MaxImagePixels()) return false;
        SInt32 fehler = noErr;
        if (b.breite < 1 || b.hoehe < 1 || b.breite > kPrvMaxGWorldSide || b.hoehe > kPrvMaxGWorldSide)
            fehler = paramErr;
        else if (pixel > pv::graphics::MaxImagePixels())
            fehler = memFullErr;
        // A frame far larger than its data could fill is damage: the first
        // one is refused with the reason, a later one ends the frames.
        if (fehler == noErr) {
            SInt64 reihenbytes = 0;
            const SInt64 hoechstens = Datenhoechstens(l, b, reihenbytes);
            if (!erstes && SInt64(reihenbytes) * b.hoehe > 2 * hoechstens + (SInt64(64) << 20)) {
                l.unvollstaendig = true;
                return false;
            }
            if (erstes && !pv::raster::Datenreichen(reihenbytes, b.hoehe, hoechstens, modus)) return false;
        }
        if (fehler == noErr)
            fehler = Prvnewgworldandctab(&b.gworld, b.breite, b.hoehe, SInt16(tiefe), palette, &b.farbtabelle);
        if (fehler != noErr) {
            PrvDisposeGWorld(&b.gworld);
            PrvDisposeCTab(&b.farbtabelle);
            Systemalrtausfuehren(SInt16(fehler), dateiname, modus);
            return false;
        }
        if (!erstes) l.framepixel += pixel;
        if (erstes) {
            bild->Bildbreite = b.breite;
            bild->Bildhoehe = b.hoehe;
            bild->Bildtiefe = tiefe;
        }

        PrvLockGWorld(b.gworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b.gworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(b.gworld);
        const Size bytes = PrvGetGWorldByteCount(b.gworld);
        std::memset(basis, tiefe == 8 ? l.hintergrund : 0, std::size_t(bytes));
        Datendekodieren(l, b, basis, zeilenbytes, erstes);
        bool ok = !zeilensprung || Zeilenumordnen(basis, zeilenbytes, b.hoehe);
        // Images drawn with the swapped black and white table get their
        // pixels swapped too, so that they look as in the file; their
        // transparent index follows its colour.
        if (ok && l.schwarzweiss && !b.eigenetabelle) {
            PrvInvertGWorldBytes(b.gworld);
            if (b.transparenzindex < 2) b.transparenzindex ^= 1;
            if (erstes && bild->Transparenzaktiv && bild->Transparenzindex < 2) bild->Transparenzindex ^= 1;
        }
        PrvUnlockGWorld(b.gworld);
        if (!ok) {
            PrvDisposeGWorld(&b.gworld);
            PrvDisposeCTab(&b.farbtabelle);
            if (erstes) Keinspeicher(SInt32(std::min<Size>(bytes, 0x7FFFFFFF)), b.breite, b.hoehe, tiefe, modus);
        }
        return ok;
    }
}

// ---- The frame list

Filmframeeintrag* Frames(Bildrec* bild) { return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes); }

SInt32 Framekapazitaet(const Bildrec* bild) {
    return bild->Filmframes ? SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))) : 0;
}

// The palette index of pixel x of a row of 1 to 8 bits per pixel.
inline UInt32 Index(const UInt8* zeile, SInt32 x, SInt32 tiefe) {
    const SInt32 bit = x * tiefe;
    return (zeile[bit / 8] >> (8 - tiefe - bit % 8)) & Maske(tiefe);
}

// A copy of `quelle` (depth `von`) at depth `nach` with the palette, each
// index passed through `umsetzung` (kept when nil); the colour table made
// for it replaces *tabelle. Nil when it cannot be made.
GWorldPtr Umsetzen(GWorldPtr quelle, SInt32 von, SInt32 nach, const UInt8* umsetzung, const RGBColor* palette,
                   CTabHandle* tabelle) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    GWorldPtr neu = nullptr;
    CTabHandle neutabelle = nullptr;
    if (Prvnewgworldandctab(&neu, w, h, SInt16(nach), palette, &neutabelle) != noErr) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&neutabelle);
        return nullptr;
    }
    {
        pv::bridges::GWorldLock q(quelle), z(neu);
        const auto* vonbasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
        auto* nachbasis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const SInt32 vz = PrvGetRowBytes(quelle);
        const Packedzeilen ziel{nachbasis, PrvGetRowBytes(neu), nach};
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* zeile = vonbasis + Size(y) * vz;
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 i = Index(zeile, x, von);
                ziel.Setzen(x, y, umsetzung ? umsetzung[i] : i);
            }
        }
    }
    PrvDisposeCTab(tabelle);
    *tabelle = neutabelle;
    return neu;
}

GWorldPtr Tiefeerhoehen(GWorldPtr quelle, SInt32 von, SInt32 nach, const RGBColor* palette, CTabHandle* tabelle) {
    return Umsetzen(quelle, von, nach, nullptr, palette, tabelle);
}

// Which palette indexes the pixels of a buffer of 1 to 8 bits use.
void Benutzteindizes(GWorldPtr gw, SInt32 tiefe, bool benutzt[256]) {
    std::fill(benutzt, benutzt + 256, false);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) benutzt[Index(basis + Size(y) * zeilenbytes, x, tiefe)] = true;
}

bool Gleich(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// Brings the image and every frame to the largest depth among them.
bool Tiefenangleichen(Bildrec* bild, SInt32 anzahl) {
    SInt32 groesste = bild->Bildtiefe;
    for (SInt32 i = 0; i < anzahl; ++i) groesste = std::max(groesste, Frames(bild)[i].Frametiefe);
    if (bild->Bildtiefe < groesste) {
        std::fill(bild->Bildpalette + (1 << bild->Bildtiefe), bild->Bildpalette + (1 << groesste), RGBColor{});
        GWorldPtr neu =
            Tiefeerhoehen(bild->Bildgworld, bild->Bildtiefe, groesste, bild->Bildpalette, &bild->Bildfarbtabelle);
        if (!neu) return false;
        PrvDisposeGWorld(&bild->Bildgworld);
        bild->Bildgworld = neu;
        bild->Bildtiefe = groesste;
    }
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = Frames(bild)[i];
        if (f.Frametiefe >= groesste) continue;
        std::fill(f.Framepalette + (1 << f.Frametiefe), f.Framepalette + (1 << groesste), RGBColor{});
        GWorldPtr neu = Tiefeerhoehen(f.Framegworld, f.Frametiefe, groesste, f.Framepalette, &f.Framefarbtabelle);
        if (!neu) return false;
        PrvDisposeGWorld(&f.Framegworld);
        f.Framegworld = neu;
        f.Frametiefe = groesste;
    }
    return true;
}

// Grows the picture to the union of the frame rectangles (with the image),
// filled with the transparent index, when that reaches outside the image.
void Bildvergroessern(Bildrec* bild, SInt32 anzahl, const PrvLongRect& vereinigung) {
    PrvLongRect u;
    const PrvLongRect bildrect{0, 0, bild->Bildbreite, bild->Bildhoehe};
    PrvUnionLongRect(&vereinigung, &bildrect, &u);
    if (u.left == 0 && u.top == 0 && u.right == bild->Bildbreite && u.bottom == bild->Bildhoehe) return;
    const SInt64 w = SInt64(u.right) - u.left, h = SInt64(u.bottom) - u.top;
    if (w > kPrvMaxGWorldSide || h > kPrvMaxGWorldSide || w * h > pv::graphics::MaxImagePixels()) return;
    GWorldPtr neu = nullptr;
    CTabHandle tabelle = nullptr;
    if (Prvnewgworldandctab(&neu, SInt32(w), SInt32(h), SInt16(bild->Bildtiefe), bild->Bildpalette, &tabelle) !=
        noErr) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&tabelle);
        return;
    }
    const SInt32 dx = -u.left, dy = -u.top;
    {
        pv::bridges::GWorldLock a(bild->Bildgworld), n(neu);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const SInt32 zeilenbytes = PrvGetRowBytes(neu);
        PrvFillPixelRect(bild->Bildtiefe, 0, 0, SInt32(w), SInt32(h), SInt32(w), SInt32(h), basis, zeilenbytes,
                         UInt32(bild->Transparenzindex) & Maske(bild->Bildtiefe));
        PrvCopyPixelsTransparent(bild->Bildtiefe, dx, dy, bild->Bildbreite, bild->Bildhoehe,
                                 reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)),
                                 PrvGetRowBytes(bild->Bildgworld), SInt32(w), SInt32(h), basis, zeilenbytes, false, 0);
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildbreite = SInt32(w);
    bild->Bildhoehe = SInt32(h);
    for (SInt32 i = 0; i < anzahl; ++i) PrvOffsetLongRect(&Frames(bild)[i].Framerect, dx, dy);
}

// Frames with palettes of their own would be drawn over pixels that mean
// other colours in those palettes. When the colours that the pixels of the
// image and all frames use fit in one palette, every frame is moved to it:
// the first image keeps its indexes (and its transparent index), the colours
// of the other frames are found among its used colours or added in free
// entries, and the transparent pixels of all frames share one index. The
// depth grows when the palette needs it. When the colours do not fit, or a
// buffer cannot be made, everything stays as it was.
void Palettenzusammenfuehren(Bildrec* bild, SInt32 anzahl) {
    const SInt32 tiefe = bild->Bildtiefe;
    bool noetig = false;
    for (SInt32 i = 0; i < anzahl; ++i) noetig = noetig || Frames(bild)[i].Frameeigenefarbtabelle;
    if (!noetig || tiefe > 8) return;

    RGBColor palette[256];
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, palette);
    bool belegt[256], teilbar[256];
    Benutzteindizes(bild->Bildgworld, tiefe, belegt);
    std::copy(belegt, belegt + 256, teilbar);
    SInt32 transparent = -1;
    if (bild->Transparenzaktiv) {
        transparent = bild->Transparenzindex & 255;
        belegt[transparent] = true;
        teilbar[transparent] = false;
    }
    if (bild->Hintergrundindex >= 0 && bild->Hintergrundindex < 256) belegt[bild->Hintergrundindex] = true;
    auto frei = [&belegt]() -> SInt32 {
        for (SInt32 k = 0; k < 256; ++k)
            if (!belegt[k]) return k;
        return -1;
    };

    std::vector<std::array<UInt8, 256>> umsetzungen(static_cast<std::size_t>(anzahl));
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Filmframeeintrag f = Frames(bild)[i];
        bool benutzt[256];
        Benutzteindizes(f.Framegworld, f.Frametiefe, benutzt);
        auto& u = umsetzungen[std::size_t(i)];
        u.fill(0);
        if (f.Frametransparenz && transparent < 0) {
            transparent = frei();
            if (transparent < 0) return;
            belegt[transparent] = true;
            palette[transparent] = f.Framepalette[f.Frametransparenzindex & 255];
        }
        for (SInt32 idx = 0; idx < 256; ++idx) {
            if (!benutzt[idx]) continue;
            if (f.Frametransparenz && idx == (f.Frametransparenzindex & 255)) {
                u[std::size_t(idx)] = UInt8(transparent);
                continue;
            }
            SInt32 k = 0;
            while (k < 256 && !(teilbar[k] && Gleich(palette[k], f.Framepalette[idx]))) ++k;
            if (k == 256) {
                k = frei();
                if (k < 0) return;
                belegt[k] = teilbar[k] = true;
                palette[k] = f.Framepalette[idx];
            }
            u[std::size_t(idx)] = UInt8(k);
        }
    }
    SInt32 hoechster = 0;
    for (SInt32 k = 0; k < 256; ++k)
        if (belegt[k]) hoechster = k;
    SInt32 neutiefe = tiefe;
    while (neutiefe < 8 && hoechster >= (1 << neutiefe)) neutiefe *= 2;

    // All new buffers first, so that a failure changes nothing.
    CTabHandle bildtabelle = nullptr;
    GWorldPtr neuesbild = Umsetzen(bild->Bildgworld, tiefe, neutiefe, nullptr, palette, &bildtabelle);
    std::vector<GWorldPtr> neu(static_cast<std::size_t>(anzahl), nullptr);
    std::vector<CTabHandle> tabellen(static_cast<std::size_t>(anzahl), nullptr);
    bool ok = neuesbild != nullptr;
    for (SInt32 i = 0; ok && i < anzahl; ++i) {
        const Filmframeeintrag f = Frames(bild)[i];
        neu[std::size_t(i)] = Umsetzen(f.Framegworld, f.Frametiefe, neutiefe, umsetzungen[std::size_t(i)].data(),
                                       palette, &tabellen[std::size_t(i)]);
        ok = neu[std::size_t(i)] != nullptr;
    }
    if (!ok) {
        PrvDisposeGWorld(&neuesbild);
        PrvDisposeCTab(&bildtabelle);
        for (SInt32 i = 0; i < anzahl; ++i) {
            PrvDisposeGWorld(&neu[std::size_t(i)]);
            PrvDisposeCTab(&tabellen[std::size_t(i)]);
        }
        return;
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neuesbild;
    bild->Bildfarbtabelle = bildtabelle;
    bild->Bildtiefe = neutiefe;
    std::copy(palette, palette + 256, bild->Bildpalette);
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = Frames(bild)[i];
        PrvDisposeGWorld(&f.Framegworld);
        PrvDisposeCTab(&f.Framefarbtabelle);
        f.Framegworld = neu[std::size_t(i)];
        f.Framefarbtabelle = tabellen[std::size_t(i)];
        f.Frametiefe = neutiefe;
        std::copy(palette, palette + 256, f.Framepalette);
        f.Frameeigenefarbtabelle = false;
        if (f.Frametransparenz) f.Frametransparenzindex = transparent;
    }
}

// True when frames still bring palettes of their own after joining them:
// their colours did not fit into one palette.
bool Palettengetrennt(Bildrec* bild) {
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i)
        if (Frames(bild)[i].Frameeigenefarbtabelle) return true;
    return false;
}

inline UInt32 Direktwert(const RGBColor& c) {
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
}

// Frames whose palettes do not fit into one are composed at 32 bits: every
// frame (record 0 the first image) and the image become direct colour, each
// pixel the colour its own frame's palette gives it, so that composing never
// shows one frame's indexes in another frame's colours. Transparent pixels
// take one colour that no palette entry of any frame has (the frames' and the
// image's transparent colour); the background colour stays that of the first
// image's palette (frame 0 keeps it). False when a buffer cannot be made;
// nothing is changed then.
bool Direktfarbeumwandeln(Bildrec* bild) {
    const SInt32 anzahl = bild->Filmframeanzahl;
    std::vector<bool> benutzt(std::size_t(1) << 24, false);
    SInt32 erstertransparent = -1;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Filmframeeintrag& f = Frames(bild)[i];
        const RGBColor* palette = f.Framepalette ? f.Framepalette : bild->Bildpalette;
        const SInt32 eintraege = SInt32(1) << std::clamp<SInt32>(f.Frametiefe, 1, 8);
        for (SInt32 k = 0; k < eintraege; ++k) {
            if (f.Frametransparenz && k == (f.Frametransparenzindex & 255)) {
                if (erstertransparent < 0) erstertransparent = SInt32(Direktwert(palette[k]));
                continue;
            }
            benutzt[Direktwert(palette[k])] = true;
        }
    }
    UInt32 schluessel = erstertransparent < 0 ? 0xFF00FFu : UInt32(erstertransparent);
    while (benutzt[schluessel]) schluessel = (schluessel + 0x010101u) & 0xFFFFFFu;

    std::vector<GWorldPtr> neu(std::size_t(anzahl), nullptr);
    std::vector<CTabHandle> tabellen(std::size_t(anzahl), nullptr);
    bool ok = true;
    for (SInt32 i = 0; ok && i < anzahl; ++i) {
        const Filmframeeintrag& f = Frames(bild)[i];
        const RGBColor* palette = f.Framepalette ? f.Framepalette : bild->Bildpalette;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(f.Framegworld, &w, &h);
        ok = Prvnewgworldandctab(&neu[std::size_t(i)], w, h, 32, palette, &tabellen[std::size_t(i)]) == noErr;
        if (!ok) break;
        UInt32 werte[256];
        for (SInt32 k = 0; k < 256; ++k) werte[k] = Direktwert(palette[k]);
        if (f.Frametransparenz) werte[f.Frametransparenzindex & 255] = schluessel;
        pv::bridges::GWorldLock q(f.Framegworld), z(neu[std::size_t(i)]);
        const auto* vonbasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(f.Framegworld));
        auto* nachbasis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu[std::size_t(i)]));
        const SInt32 vz = PrvGetRowBytes(f.Framegworld), nz = PrvGetRowBytes(neu[std::size_t(i)]);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* zeile = vonbasis + Size(y) * vz;
            UInt8* ziel = nachbasis + Size(y) * nz;
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 v = werte[Index(zeile, x, f.Frametiefe)];
                ziel[4 * x] = 0;
                ziel[4 * x + 1] = UInt8(v >> 16);
                ziel[4 * x + 2] = UInt8(v >> 8);
                ziel[4 * x + 3] = UInt8(v);
            }
        }
    }
    GWorldPtr bildneu = nullptr;
    CTabHandle bildtabelle = nullptr;
    if (ok) {
        bildneu = Clonegworld(neu[0], tabellen[0]);
        ok = bildneu != nullptr;
    }
    if (!ok) {
        for (SInt32 i = 0; i < anzahl; ++i) {
            PrvDisposeGWorld(&neu[std::size_t(i)]);
            PrvDisposeCTab(&tabellen[std::size_t(i)]);
        }
        return false;
    }
    PrvNewCTab(bild->Bildpalette, &bildtabelle, 32);
    bool transparent = false;
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = Frames(bild)[i];
        PrvDisposeGWorld(&f.Framegworld);
        PrvDisposeCTab(&f.Framefarbtabelle);
        f.Framegworld = neu[std::size_t(i)];
        f.Framefarbtabelle = tabellen[std::size_t(i)];
        f.Frametiefe = 32;
        f.Frameeigenefarbtabelle = false;
        if (f.Frametransparenz) {
            f.Frametransparenzindex = SInt32(schluessel);
            transparent = true;
        }
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = bildneu;
    bild->Bildfarbtabelle = bildtabelle;
    bild->Bildtiefe = 32;
    bild->Transparenzaktiv = transparent;
    bild->Transparenzfarbe = RGBColor{UInt16(((schluessel >> 16) & 255) * 257), UInt16(((schluessel >> 8) & 255) * 257),
                                      UInt16((schluessel & 255) * 257)};
    return true;
}

// Puts the first image in front of the frames as record 0. False when its
// copy cannot be made.
bool Erstesbildeinfuegen(Bildrec* bild, const Leser& l) {
    Filmframeeintrag null{};
    null.Framepalette = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
    if (null.Framepalette) {
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, null.Framepalette);
        if (PrvNewCTab(null.Framepalette, &null.Framefarbtabelle, SInt16(bild->Bildtiefe)) == noErr)
            null.Framegworld = Clonegworld(bild->Bildgworld, null.Framefarbtabelle);
    }
    if (!null.Framegworld) {
        PrvDisposeCTab(&null.Framefarbtabelle);
        if (null.Framepalette) DisposePtr(reinterpret_cast<Ptr>(null.Framepalette));
        return false;
    }
    PrvSetLongRect(&null.Framerect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    null.Frametiefe = bild->Bildtiefe;
    null.Frameeigenefarbtabelle = false;
    null.Frameerzeugt = true;
    null.Frameverzoegerung = l.ersteverzoegerung;
    null.Framebenutzereingabe = l.erstebenutzereingabe;
    null.Frametransparenz = bild->Transparenzaktiv;
    null.Frametransparenzindex = bild->Transparenzindex;
    // The first image's disposal belongs to it as to every other frame:
    // composing frame 1 depends on it.
    null.Frameentsorgung = l.ersteentsorgung;
    Filmframeeintrag* f = Frames(bild);
    std::memmove(static_cast<void*>(f + 1), f, sizeof(Filmframeeintrag) * std::size_t(bild->Filmframeanzahl));
    f[0] = null;
    ++bild->Filmframeanzahl;
    return true;
}

// The frames composed into one 32-bit picture (layers of the variant).
bool Ebenenkombinieren(Bildrec* bild, Prozentdialogrec* prozent) {
    Infotitelausgebennr(prozent, kStrebenentitel);
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    GWorldPtr neu = nullptr;
    CTabHandle tabelle = nullptr;
    if (Prvnewgworldandctab(&neu, w, h, 32, bild->Bildpalette, &tabelle) != noErr) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&tabelle);
        return false;
    }
    {
        pv::bridges::GWorldLock z(neu);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const SInt32 zz = PrvGetRowBytes(neu);
        std::memset(basis, 0, std::size_t(PrvGetGWorldByteCount(neu)));
        for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
            const Filmframeeintrag f = Frames(bild)[i];
            if (!f.Framegworld) continue;
            const RGBColor* palette = f.Framepalette ? f.Framepalette : bild->Bildpalette;
            const SInt32 tiefe = PrvGetPixelDepth(f.Framegworld);
            SInt32 fw = 0, fh = 0;
            PrvGetGWorldSize(f.Framegworld, &fw, &fh);
            fw = std::min(fw, PrvLongRectWidth(&f.Framerect));
            fh = std::min(fh, PrvLongRectHeight(&f.Framerect));
            pv::bridges::GWorldLock q(f.Framegworld);
            const auto* fbasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(f.Framegworld));
            const SInt32 fz = PrvGetRowBytes(f.Framegworld);
            for (SInt32 y = 0; y < fh; ++y) {
                const SInt64 zy = SInt64(f.Framerect.top) + y;
                if (zy < 0 || zy >= h) continue;
                for (SInt32 x = 0; x < fw; ++x) {
                    const SInt64 zx = SInt64(f.Framerect.left) + x;
                    if (zx < 0 || zx >= w) continue;
                    UInt8* p = basis + Size(zy) * zz + zx * 4;
                    if (tiefe == 32) {
                        // Direct colour: the transparent colour is left out.
                        const UInt8* q = fbasis + Size(y) * fz + x * 4;
                        const UInt32 wert = (UInt32(q[1]) << 16) | (UInt32(q[2]) << 8) | q[3];
                        if (f.Frametransparenz && wert == UInt32(f.Frametransparenzindex)) continue;
                        std::memcpy(p, q, 4);
                        continue;
                    }
                    if (tiefe > 8) continue;
                    const UInt32 index = Index(fbasis + Size(y) * fz, x, tiefe);
                    if (f.Frametransparenz && index == (UInt32(f.Frametransparenzindex) & Maske(tiefe))) continue;
                    const RGBColor c = palette[index];
                    p[0] = 0;
                    p[1] = UInt8(c.red >> 8);
                    p[2] = UInt8(c.green >> 8);
                    p[3] = UInt8(c.blue >> 8);
                }
            }
        }
    }
    Bildfilmhdlloeschen(bild->Filmframes, bild->Filmframeanzahl, bild->Filmtyp);
    bild->Filmaktuellesframe = 0;
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildtiefe = 32;
    Str255 zusatz;
    Stringholen(kStrebenen, zusatz);
    bild->Formatname.append(zusatz);
    return true;
}

// Frames from the end that would take the full pictures past the budget
// are dropped (frame 0 always stays).
void Framesbegrenzen(Bildrec* bild) {
    const SInt64 bildpixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    const SInt64 budget = kFramebudgetfaktor * pv::graphics::MaxImagePixels();
    SInt32 erlaubt = bildpixel > 0 ? SInt32(std::clamp<SInt64>(budget / bildpixel, 1, kFrameplaetze)) : 1;
    while (bild->Filmframeanzahl > erlaubt) {
        Filmframeeintrag& f = Frames(bild)[bild->Filmframeanzahl - 1];
        PrvDisposeGWorld(&f.Framegworld);
        PrvDisposeCTab(&f.Framefarbtabelle);
        if (f.Framepalette) DisposePtr(reinterpret_cast<Ptr>(f.Framepalette));
        f = Filmframeeintrag{};
        --bild->Filmframeanzahl;
    }
}

}  // namespace

void Gifframesaufvollbilderweitern(Bildrec* bild) {
    if (!bild || !bild->Filmframes || !bild->Bildgworld) return;
    const SInt8 zustand = HGetState(bild->Filmframes);
    HLock(bild->Filmframes);
    bild->Filmframeanzahl = std::clamp(bild->Filmframeanzahl, 0, Framekapazitaet(bild));
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) Frames(bild)[i].Framewiederherstellbereich = Frames(bild)[i].Framerect;
    // One pass composes every frame (frames that restore the picture before
    // them need the composing of the frames before in the same pass).
    if (bild->Filmframeanzahl > 0)
        Gifbilderkomponieren(bild, bild->Filmframeanzahl - 1, [bild](SInt32 i) {
            Filmframeeintrag& f = Frames(bild)[i];
            GWorldPtr voll =
                Clonegworld(bild->Bildgworld, f.Framefarbtabelle ? f.Framefarbtabelle : bild->Bildfarbtabelle);
            if (!voll) {
                // This frame and the ones after it cannot become full pictures.
                for (SInt32 k = bild->Filmframeanzahl - 1; k >= i; --k) {
                    Filmframeeintrag& weg = Frames(bild)[k];
                    PrvDisposeGWorld(&weg.Framegworld);
                    PrvDisposeCTab(&weg.Framefarbtabelle);
                    if (weg.Framepalette) DisposePtr(reinterpret_cast<Ptr>(weg.Framepalette));
                    weg = Filmframeeintrag{};
                }
                bild->Filmframeanzahl = i;
                return false;
            }
            PrvDisposeGWorld(&f.Framegworld);
            f.Framegworld = voll;
            f.Frametiefe = PrvGetPixelDepth(voll);
            PrvSetLongRect(&f.Framerect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
            return true;
        });
    HSetState(bild->Filmframes, zustand);
    if (bild->Filmframeanzahl > 0 && bild->Filmaktuellesframe != 0) Gifbildrendern(bild, 0);
}

Boolean Gifauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe) {
    if (!bild || !puffer || laenge < 13) return false;
    auto* daten = reinterpret_cast<UInt8*>(puffer);
    const bool gif = std::memcmp(daten, "GIF87a", 6) == 0 || std::memcmp(daten, "GIF89a", 6) == 0;
    const bool jif = std::memcmp(daten, "JIF99a", 6) == 0;
    if (!gif && !jif) return false;

    Ptr tabellenblock = nullptr;
    if (!Speicherptrholen(tabellenblock, SInt32(sizeof(Arbeitstabellen)), 0, modus)) return false;
    Leser l{ByteReader(daten, std::size_t(laenge))};
    l.jif = jif;
    l.prozent = prozent;
    l.tabellen = reinterpret_cast<Arbeitstabellen*>(tabellenblock);
    std::fill(bild->Bildpalette, bild->Bildpalette + 256, RGBColor{0, 0, 0});
    Zaehler_starten(bild);

    // Logical screen descriptor (the screen size is not used) and global
    // colour table.
    Str255 name;
    name.assign(std::string_view(reinterpret_cast<const char*>(daten), 6));
    ByteReader schirmbeschreibung = l.r.slice(10, 2);
    const UInt8 schirm = schirmbeschreibung.u8();
    l.hintergrund = schirmbeschreibung.u8();
    bild->Hintergrundindex = l.hintergrund;
    l.globalbits = (schirm & 7) + 1;
    l.globaltabelle = (schirm & 0x80) != 0;
    l.r.seek(13);
    bool ok = true;
    if (l.globaltabelle) {
        const SInt32 eintraege = SInt32(1) << l.globalbits;
        ok = Tabellelesen(l, l.globalbits, l.tabellen->globalpalette);
        if (ok) {
            RGBColor* g = l.tabellen->globalpalette;
            if (eintraege == 2 && g[0].red == 0 && g[0].green == 0 && g[0].blue == 0 && g[1].red == 255 &&
                g[1].green == 255 && g[1].blue == 255) {
                std::swap(g[0], g[1]);
                l.schwarzweiss = true;
                // The background index names its colour in the swapped table.
                if (bild->Hintergrundindex < 2) bild->Hintergrundindex = SInt16(bild->Hintergrundindex ^ 1);
            }
        }
    }

    // The first image. Data that hold none leave the record's comment,
    // transparency and loop as they were, for the next reader tried.
    const Size kommentarvorher = bild->Kommentarhdl ? GetHandleSize(bild->Kommentarhdl) : -1;
    const bool transparenzvorher = bild->Transparenzaktiv;
    const SInt32 indexvorher = bild->Transparenzindex;
    const bool schleifevorher = bild->Filmschleife;
    const SInt32 anzahlvorher = bild->Filmschleifenanzahl;
    Bilddaten erstes;
    if (ok) {
        bild->Formatname = name;
        Infotitelausgebennr(prozent, kGifReaderStrlesetitel);
        ok = Bildlesen(l, bild, true, bild->Bildpalette, erstes, dateiname, modus);
    }
    if (!ok) {
        if (kommentarvorher < 0 && bild->Kommentarhdl) Disposehdl(bild->Kommentarhdl);
        if (kommentarvorher >= 0 && bild->Kommentarhdl) SetHandleSize(bild->Kommentarhdl, kommentarvorher);
        bild->Transparenzaktiv = transparenzvorher;
        bild->Transparenzindex = indexvorher;
        bild->Filmschleife = schleifevorher;
        bild->Filmschleifenanzahl = anzahlvorher;
        Zaehler_stoppen(bild);
        DisposePtr(tabellenblock);
        return false;
    }
    bild->Bildgworld = erstes.gworld;
    bild->Bildfarbtabelle = erstes.farbtabelle;

    // Frames, unless a small browser preview is wanted.
    const bool nurvorschau = modus == 4 && vorschau && maxbreite <= 512 && maxhoehe <= 512;
    PrvLongRect vereinigung{0, 0, bild->Bildbreite, bild->Bildhoehe};
    while (!nurvorschau && (Naechstes(l) == kBildbeschreibung || Naechstes(l) == kGifReaderErweiterung)) {
        if (bild->Filmframeanzahl >= kMaxframes) break;
        if (!bild->Filmframes) {
            if (!Speicherhdlholen(bild->Filmframes, SInt32(sizeof(Filmframeeintrag)) * kFrameplaetze, 0, false, 0, 0,
                                  0, modus))
                break;
            std::memset(*bild->Filmframes, 0, sizeof(Filmframeeintrag) * kFrameplaetze);
            bild->Filmtyp = kFormatgif;
            bild->Filmframeanzahl = 0;
        }
        Str255 titel;
        Stringholen(kStrframetitel, titel);
        Str255 frame;
        Stringholen(kStrframe, frame);
        titel.append(Str255(" (" + frame.str() + " " + std::to_string(bild->Filmframeanzahl + 2) + ") ..."));
        Infotitelausgeben(prozent, titel);

        Ptr palette = nullptr;
        if (!Speicherptrholen(palette, SInt32(sizeof(RGBColor) * 256), 0, modus)) break;
        Bilddaten b;
        b.verzoegerung = l.ersteverzoegerung;
        if (!Bildlesen(l, bild, false, reinterpret_cast<RGBColor*>(palette), b, dateiname, modus)) {
            DisposePtr(palette);
            break;
        }
        Filmframeeintrag f{};
        f.Framegworld = b.gworld;
        f.Framefarbtabelle = b.farbtabelle;
        f.Framepalette = reinterpret_cast<RGBColor*>(palette);
        f.Frametiefe = b.tiefe;
        // A frame shown with other colours than the first image needs its
        // own table, also when it uses the global one.
        f.Frameeigenefarbtabelle =
            b.eigenetabelle || b.tiefe != bild->Bildtiefe ||
            !std::equal(f.Framepalette, f.Framepalette + (1 << b.tiefe), bild->Bildpalette, Gleich);
        f.Frameerzeugt = false;
        f.Frameverzoegerung = b.verzoegerung < 0 ? kErsatzverzoegerung : b.verzoegerung;
        f.Framebenutzereingabe = b.benutzereingabe;
        f.Frametransparenz = b.transparenz;
        f.Frametransparenzindex = b.transparenzindex;
        f.Frameentsorgung = b.entsorgung;
        const SInt32 x = b.links - erstes.links, y = b.oben - erstes.oben;
        // Every frame sits at its offset; one that lies beyond the image
        // shows nothing of itself unless the image grows to hold it.
        PrvSetLongRect(&f.Framerect, 0, 0, b.breite, b.hoehe);
        PrvOffsetLongRect(&f.Framerect, x, y);
        PrvUnionLongRect(&vereinigung, &f.Framerect, &vereinigung);
        Frames(bild)[bild->Filmframeanzahl] = f;
        ++bild->Filmframeanzahl;
    }

    if (bild->Filmframes) {
        bool behalten = bild->Filmframeanzahl > 0;
        if (behalten) {
            HLock(bild->Filmframes);
            behalten = Tiefenangleichen(bild, bild->Filmframeanzahl);
            if (behalten && Framesvergroessern()) Bildvergroessern(bild, bild->Filmframeanzahl, vereinigung);
            if (behalten) Palettenzusammenfuehren(bild, bild->Filmframeanzahl);
            behalten = behalten && Erstesbildeinfuegen(bild, l);
            if (behalten && Palettengetrennt(bild)) behalten = Direktfarbeumwandeln(bild);
            HUnlock(bild->Filmframes);
        }
        if (!behalten) Bildfilmhdlloeschen(bild->Filmframes, bild->Filmframeanzahl, bild->Filmtyp);
        bild->Filmaktuellesframe = 0;
    }
    Zaehler_stoppen(bild);
    DisposePtr(tabellenblock);

    if (jif && bild->Filmframes && Ebenenpruefen()) {
        bool allenull = true;
        for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i)
            allenull = allenull && Frames(bild)[i].Frameverzoegerung == 0;
        if (allenull) Ebenenkombinieren(bild, prozent);
    }
    if (bild->Filmframes && bild->Filmtyp == kFormatgif) {
        Framesbegrenzen(bild);
        Gifframesaufvollbilderweitern(bild);
    }
    if (l.unvollstaendig) ALRTOK(kMeldungbeschaedigt, dateiname, Str255(), modus);
    else pv::reading::NoteWholePicture();
    return true;
}
