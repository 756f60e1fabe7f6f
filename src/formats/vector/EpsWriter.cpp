// The EPS writer: comments, prolog and image operator, then the raster as
// hexadecimal text (plain or run-length coded), or the JPEG variant with
// its level-2 test and DCTDecode image dictionary.
//
// The document is composed in a staging buffer that goes to the file in a
// few large writes: after "%%EndComments", after the image operator, after
// any row that leaves more than 5,120 bytes pending, and after the trailer
// (the JPEG variant: after "} exec", whenever more than 10,000 bytes are
// pending, and at the end). The buffer grows as needed, so a long header
// never writes past its end.
#include "formats/vector/EpsWriter.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
// libjpeg needs FILE and size_t before its header.
#include <jpeglib.h>

#include "bridges/PrvGWorld.h"
#include "codecs/SwfWriter.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace pv::eps {

// Codes runs of 3 to 128 equal values as 256 - r and the value, and other stretches of 1 to 128
// values as m - 1 and the values themselves. The first byte thus tells them apart: 0 to 127 is a
// literal stretch, 128 to 253 a run. The PostScript decoder in kEpsrleprolog relies on exactly
// this split. The result is appended, so the caller clears aus.
void Lauflaengenkodieren(const UInt8* werte, std::size_t n, std::vector<UInt8>& aus) {
    std::size_t p = 0;
    while (p < n) {
        std::size_t r = 1;
        while (p + r < n && r <= 127 && werte[p + r] == werte[p]) ++r;
        // A run of two would save nothing and is left to the literal branch.
        if (r >= 3) {
            aus.push_back(UInt8(256 - r));
            aus.push_back(werte[p]);
            p += r;
            continue;
        }
        // A literal stretch ends before the first value that equals its predecessor, so it takes
        // the first value of a following run with it. The values 1 2 2 2 2 become 1 1 2 (a literal
        // stretch of two) and 253 2 (a run of three).
        std::size_t m = 1;
        while (p + m < n && m <= 127 && werte[p + m] != werte[p + m - 1]) ++m;
        aus.push_back(UInt8(m - 1));
        aus.insert(aus.end(), werte + p, werte + p + m);
        p += m;
    }
}

std::string Zeilenende(SInt32 art) {
    switch (art) {
        case 0: return "\r";
        case 1: return "\r\n";
        case 2: return "\n";
        default: return {};
    }
}

void Epsivorschaugroesse(SInt32 breite, SInt32 hoehe, SInt32& pw, SInt32& ph) {
    // The factor is capped at 1, so a small picture is not enlarged. A picture of 800 x 400 gets
    // min(0.125, 0.25) = 0.125 and becomes 100 x 50.
    double faktor = std::min(1.0, std::min(100.0 / double(breite), 100.0 / double(hoehe)));
    // When the width is about one hundredth of the height, the picture keeps its size: 10 x 1000
    // gives a rounded ratio of 1 and stays 10 x 1000.
    if (std::lround(double(breite) * 100.0 / double(hoehe)) == 1) faktor = 1.0;
    // The lower limit of 1 matters for flat pictures: 1000 x 2 is scaled by 0.1, and its height of
    // 0.2 would round to 0.
    pw = std::max<SInt32>(1, SInt32(std::lround(double(breite) * faktor)));
    ph = std::max<SInt32>(1, SInt32(std::lround(double(hoehe) * faktor)));
}

SInt32 Vorschaupixel(SInt32 pixel, double aufloesung) {
    // Without a resolution the pixel count is used as it is. Otherwise 3000 pixels at 300 dpi give
    // 720, and the result stays at 1 or more so that an offscreen can be made from it.
    if (aufloesung <= 0) return pixel;
    return std::max<SInt32>(1, SInt32(std::lround(double(pixel) * 72.0 / aufloesung)));
}

SInt32 Punktgroesse(SInt32 pixel, double aufloesung) {
    // The resolution is rounded to a whole number first, and the division below then drops the
    // fraction: 1001 pixels at 299.7 dpi are 1001 * 72 / 300 = 240 points. A resolution below 0.5
    // rounds to 0 and gives 0, which Epsfeinpacken refuses. The product is formed in 64 bits
    // because 72 times a large pixel count can exceed 32.
    const SInt64 dpi = SInt64(aufloesung < 0 ? aufloesung - 0.5 : aufloesung + 0.5);
    if (dpi == 0) return 0;
    return SInt32(SInt64(pixel) * 72 / dpi);
}

}  // namespace pv::eps

namespace {

using pv::eps::Zeilenende;

constexpr SInt16 kEpsinfotitel = 307;        // progress title of the save
constexpr std::size_t kEpszeilenflush = 5120;  // raster: pending bytes that make a row flush
constexpr std::size_t kEpsjpegflush = 10000;   // JPEG variant: pending bytes that make a flush

// The staging buffer of one save and its file.
struct Epsausgabe {
    SInt16 datei = 0;
    SInt32 modus = 0;
    std::string ende;  // the line ending
    std::string puffer;
    bool fehler = false;  // a flush failed: later ones are skipped

    void Zeile(const std::string& text) {
        puffer += text;
        puffer += ende;
    }
    // Writes what is pending; false when this write (or an earlier one)
    // failed.
    bool Flush() {
        // Nothing is written after a first failure, and an empty buffer counts as success. Callers
        // may therefore ignore the result of a flush in the middle of a save: the last one still
        // reports the error.
        if (!fehler && !puffer.empty() &&
            !Blockschreiben(datei, SInt32(puffer.size()), puffer.data(), modus))
            fehler = true;
        // Emptied after a failure too, so the rest of the document does not pile up in memory.
        puffer.clear();
        return !fehler;
    }
};

// The values of one save computed from the image record.
struct Epswerte {
    // The page size in points, used for the bounding box and for the scale of the image.
    SInt32 bw = 0, bh = 0;
    std::string titel, datum;
};

std::string Epsdatum() {
    const std::time_t jetzt = std::time(nullptr);
    std::tm t{};
    // tm counts years from 1900 and months from 0, hence the two additions below.
    localtime_r(&jetzt, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

bool Epsgrau(const Bildrec* bild, SInt16 tiefe) {
    if (tiefe > 8) return false;
    // A grey ramp is accepted in either direction, because Epspixel looks the grey value up in the
    // palette and does not use the index itself.
    return Graustufenpalette(bild->Bildpalette, tiefe, true) || Graustufenpalette(bild->Bildpalette, tiefe, false);
}

// The component values of the pixels of the source: grey values, or red,
// green and blue, with 8 bits each.
class Epspixel {
public:
    Epspixel(const Bildrec* bild, GWorldPtr quelle) : quelle_(quelle), tiefe_(PrvGetPixelDepth(quelle)) {
        if (tiefe_ <= 8) {
            // Tables are needed for indexed depths alone. They are filled from the palette of the
            // record, so a pixel costs one lookup later.
            const int n = 1 << tiefe_;
            for (int i = 0; i < n; ++i) {
                const RGBColor& c = bild->Bildpalette[i];
                rot_[i] = UInt8(c.red >> 8), gruen_[i] = UInt8(c.green >> 8), blau_[i] = UInt8(c.blue >> 8);
                // The weights add up to 256, so a neutral colour keeps its value: 200 in all three
                // components gives 200 * 256 >> 8 = 200.
                grau_[i] = UInt8((77 * rot_[i] + 150 * gruen_[i] + 29 * blau_[i]) >> 8);
            }
        }
    }
    SInt16 Tiefe() const { return tiefe_; }
    // Component `kanal` (0 red or grey, 1 green, 2 blue) of every pixel of
    // row y into `aus`.
    void Zeile(SInt32 y, SInt32 breite, int kanal, bool grau, UInt8* aus) const {
        // The base address is fetched again for each row, and the caller has to keep the GWorld
        // locked while it reads.
        const auto* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle_)) +
                        std::size_t(y) * std::size_t(PrvGetRowBytes(quelle_));
        for (SInt32 x = 0; x < breite; ++x) {
            if (tiefe_ <= 8) {
                const int proByte = 8 / tiefe_;
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 is the second
                // one in byte 1 and needs a shift of 8 - 4 * 2 = 0; at 1 bit, pixel 0 needs a
                // shift of 7.
                const int schieben = 8 - tiefe_ * (x % proByte + 1);
                const UInt8 index = UInt8((z[x / proByte] >> schieben) & ((1 << tiefe_) - 1));
                aus[x] = grau ? grau_[index] : kanal == 0 ? rot_[index] : kanal == 1 ? gruen_[index] : blau_[index];
            } else if (tiefe_ == 16) {
                // 16-bit pixels are stored with their high byte first.
                const UInt16 v = UInt16(z[2 * std::size_t(x)] << 8 | z[2 * std::size_t(x) + 1]);
                const int teil = kanal == 0 ? (v >> 10) & 31 : kanal == 1 ? (v >> 5) & 31 : v & 31;
                // Five bits are moved up to eight with zeros below, so the highest value 31
                // becomes 248.
                aus[x] = UInt8(teil << 3);
            } else {
                // Byte 0 of a 32-bit pixel is not a colour, so red, green and blue are at offsets
                // 1 to 3.
                aus[x] = z[4 * std::size_t(x) + 1 + std::size_t(kanal)];
            }
        }
    }

private:
    GWorldPtr quelle_;
    SInt16 tiefe_;
    UInt8 grau_[256]{}, rot_[256]{}, gruen_[256]{}, blau_[256]{};
};

// Common to the hexadecimal and the JPEG documents. The comment section is left open, because the
// JPEG variant adds a line of its own before "%%EndComments".
void Epskopf(Epsausgabe& a, const Epswerte& w) {
    a.Zeile("%!PS-Adobe-3.0 EPSF-3.0");
    a.Zeile(std::string("%%Creator: Pixvane ") + C_versionstr);
    a.Zeile("%%Title: " + w.titel);
    a.Zeile("%%CreationDate: " + w.datum);
    a.Zeile("%%Pages: 1");
    a.Zeile("%%BoundingBox: 0 0 " + std::to_string(w.bw) + " " + std::to_string(w.bh));
}

// The decoder for Lauflaengenkodieren. readrlestring takes one stretch from the file and returns
// how many bytes it filled: a count byte up to 127 is followed by that many values plus one, a
// larger one stands for 256 minus itself copies of the next value. readstring repeats this until
// the string is full. It has the same name as the plain version, so the image operator is written
// identically for both methods.
const char* const kEpsrleprolog[] = {
    "/rlestr1 1 string def",
    "/readrlestring {",
    "/rlestr exch def",
    "  currentfile rlestr1 readhexstring pop",
    "  0 get",
    "  dup 127 le {",
    "    currentfile rlestr 0",
    "    4 3 roll",
    "    1 add  getinterval",
    "    readhexstring pop",
    "    length",
    "  } {",
    "    256 exch sub dup",
    "    currentfile rlestr1 readhexstring pop",
    "    0 get",
    "    exch 0 exch 1 exch 1 sub {",
    "      rlestr exch 2 index put",
    "    } for",
    "    pop",
    "  } ifelse",
    "} bind def",
    "/readstring {",
    "  dup length 0 {",
    "    3 copy exch",
    "    1 index sub",
    "    getinterval",
    "    readrlestring",
    "    add",
    "    2 copy le { exit } if",
    "  } loop",
    "  pop pop",
    "} bind def",
};

// The EPSI preview: the picture fitted into 100 x 100 as 8-bit grey
// (0 white, 255 black) in hexadecimal comment lines. Without memory for
// the small offscreen the file simply has no preview.
void Epsfaddepsipreview(Epsausgabe& a, GWorldPtr quelle, SInt32 breite, SInt32 hoehe) {
    SInt32 pw = 0, ph = 0;
    pv::eps::Epsivorschaugroesse(breite, hoehe, pw, ph);
    GWorldPtr klein = nullptr;
    CTabHandle grau = GetCTable(40);  // the GWorld takes a copy
    const bool gemacht = PrvNewGWorld(&klein, pw, ph, 8, grau) == noErr && klein;
    if (grau) DisposeCTable(grau);
    if (!gemacht) return;
    {
        pv::bridges::GWorldLock sperre(klein);
        // The port is saved and restored around the erase, because EraseRect works on the current
        // port. The small offscreen thus starts out white and the caller's port is current again
        // before the copy.
        GWorldRetten();
        PrvSetGWorld(klein);
        const Rect alles{0, 0, SInt16(ph), SInt16(pw)};
        EraseRect(&alles);
        GWorldRestaurieren();
        Prvcopybitsgworldtogworld(quelle, klein, Rect{0, 0, SInt16(hoehe), SInt16(breite)}, alles, ditherCopy,
                                  nullptr);
        static const char kGross[] = "0123456789ABCDEF";
        // The comment gives width, height, depth and number of lines. The last one equals the
        // height because a row takes one line, which for 100 pixels is the percent sign and 200
        // digits.
        a.Zeile("%%BeginPreview: " + std::to_string(pw) + " " + std::to_string(ph) + " 8 " + std::to_string(ph));
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(klein));
        const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(klein));
        for (SInt32 y = 0; y < ph; ++y) {
            std::string zeile = "%";
            for (SInt32 x = 0; x < pw; ++x) {
                const UInt8 v = basis[std::size_t(y) * zeilenbytes + std::size_t(x)];
                zeile += kGross[v >> 4];
                zeile += kGross[v & 15];
            }
            a.Zeile(zeile);
        }
        a.Zeile("%%EndPreview");
    }
    PrvDisposeGWorld(&klein);
}

bool Epsfheaderschreiben(Epsausgabe& a, const Epswerte& w, GWorldPtr pixelquelle, bool grau, SInt32 methode,
                         SInt32 breite, SInt32 hoehe) {
    const std::string b = std::to_string(breite), h = std::to_string(hoehe);
    Epskopf(a, w);
    a.Zeile("%%EndComments");
    a.Flush();  // its result does not stop the save
    // The preview has to stand between "%%EndComments" and the prolog, where readers of the EPSI
    // form expect it.
    if (pv::prefs::Settings().Saveepsaddpreview == 1) Epsfaddepsipreview(a, pixelquelle, breite, hoehe);
    a.Zeile("%%BeginProlog");
    if (methode == 0) {
        a.Zeile("/readstring {");
        a.Zeile("  currentfile exch readhexstring pop");
        a.Zeile("} bind def");
    } else {
        for (const char* z : kEpsrleprolog) a.Zeile(z);
    }
    if (grau) {
        a.Zeile("/picstr " + b + " string def");
    } else {
        // The strings are one row long, so a single call of readstring delivers exactly one row of
        // one component. Epsfdatenschreiben has to write its data in the same portions.
        for (const char* n : {"/rpicstr ", "/gpicstr ", "/bpicstr "}) a.Zeile(n + b + " string def");
    }
    a.Zeile("%%EndProlog");
    a.Zeile("%%Page: 1 1");
    a.Zeile("gsave");
    a.Zeile("0 0 translate");
    // The image operator fills the unit square, so scaling by the page size brings it to its size
    // in points.
    a.Zeile(std::to_string(w.bw) + " " + std::to_string(w.bh) + " scale");
    a.Zeile(b + " " + h + " 8");
    // The negative height turns the picture over: PostScript counts upwards, the rows in the file
    // run from top to bottom. The point (0, 1) at the top of the unit square maps to -h + h = 0,
    // the first row.
    a.Zeile("[ " + b + " 0 0 -" + h + " 0 " + h + " ]");
    if (grau) {
        a.Zeile("{ picstr readstring }");
        a.Zeile("image");
    } else {
        a.Zeile("{ rpicstr readstring }");
        a.Zeile("{ gpicstr readstring }");
        a.Zeile("{ bpicstr readstring }");
        // The operand true announces a separate data source per component. The interpreter calls
        // the three procedures in turn for each row.
        a.Zeile("true 3");
        a.Zeile("colorimage");
    }
    return a.Flush();
}

bool Epsfdatenschreiben(Epsausgabe& a, const Epspixel& pixel, bool grau, SInt32 methode, SInt32 breite,
                        SInt32 hoehe, Prozentdialogrec* prozent) {
    static const char kZiffern[] = "0123456789abcdef";
    std::vector<UInt8> zeile(std::size_t(breite), 0), kodiert;
    Prozentbalkenzeichnen(prozent, false);
    // Runs on across rows and components, so a new row does not begin a new text line. That is
    // harmless because readhexstring skips line ends. 40 bytes make a line of 80 digits.
    int zaehler = 0;  // bytes on the current text line
    auto byte = [&](UInt8 v) {
        a.puffer += kZiffern[v >> 4];
        a.puffer += kZiffern[v & 15];
        if (++zaehler == 40) {
            a.puffer += a.ende;
            zaehler = 0;
        }
    };
    bool gestoppt = false;
    for (SInt32 y = 0; y < hoehe && !gestoppt; ++y) {
        // A row is written as a whole red line, then green, then blue, in the order in which
        // colorimage calls its procedures.
        for (int kanal = 0; kanal < (grau ? 1 : 3); ++kanal) {
            pixel.Zeile(y, breite, kanal, grau, zeile.data());
            if (methode == 0) {
                for (UInt8 v : zeile) byte(v);
            } else {
                kodiert.clear();
                // Coded separately for each row and component. A run that went on into the next
                // row would overfill the string that the decoder is filling.
                pv::eps::Lauflaengenkodieren(zeile.data(), zeile.size(), kodiert);
                for (UInt8 v : kodiert) byte(v);
            }
        }
        // A failed write is not noticed here, but it stays recorded in the buffer object and turns
        // the final flush into a failure.
        if (a.puffer.size() > kEpszeilenflush) a.Flush();
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    // Closes a text line that was begun but not filled; after a full one the line end is already
    // there.
    if (zaehler != 0) a.puffer += a.ende;
    a.Zeile("grestore");
    a.Zeile("showpage");
    a.Zeile("%%EOF");
    const bool ok = a.Flush();
    // A save the user stops still gets its trailer, but counts as failed, and the caller then
    // abandons the file.
    return ok && !gestoppt;
}

// ---- JPEG

struct Epsjpegfehler {
    // Must remain the first member: the error handler receives a pointer to the jpeg_error_mgr and
    // casts it to the whole structure to reach the jump buffer.
    jpeg_error_mgr mgr{};
    std::jmp_buf sprung{};
};

bool Epsfjpegeinpacken(Epsausgabe& a, const Epswerte& w, const Bildrec* bild, GWorldPtr quelle, SInt32 breite,
                       SInt32 hoehe) {
    const Parameterrec& p = pv::prefs::Settings();
    std::vector<UInt8> daten;
    SInt16 tiefe = 32;
    // The compression runs before the first line is written, since its result also decides between
    // grey and colour in the header.
    if (!Jpegkomprimieren(bild, quelle, daten, tiefe, p.Saveepsjpegquality)) {
        Systemalrtausfuehren(memFullErr, Str255(), a.modus);
        return false;
    }
    const bool grau = tiefe == 8;
    const std::string b = std::to_string(breite), h = std::to_string(hoehe);
    Epskopf(a, w);
    a.Zeile("%%DocumentData: Clean7Bit");
    a.Zeile("%%EndComments");
    a.Zeile("%%BeginProlog");
    a.Zeile("%%EndProlog");
    a.Zeile("%%Page: 1 1");
    // The sixth value is the number of bytes in a row: for a width of 640 the comment holds "1 0
    // 640" in grey and "3 0 1920" in colour. The product is formed in 64 bits.
    a.Zeile("%ImageData: " + b + " " + h + " 8 " + (grau ? "1 0 " + b : "3 0 " + std::to_string(3 * SInt64(breite))) +
            " 2 } exec");
    // The name is looked up with where because a level 1 interpreter may not define languagelevel,
    // and using it directly would be an error there. Such a device shows the message and stops
    // before it meets the filter operators.
    a.Zeile("/languagelevel where {pop languagelevel 2 lt} {true} ifelse {");
    a.Zeile(" (JPEG picture requires Postscript level 2");
    a.Zeile(") dup print flush");
    a.Zeile(" /Helvetica findfont 20 scalefont setfont 100 100 moveto show showpage stop");
    a.Zeile("} if");
    a.Zeile("save");
    // The two filters are chained: the hexadecimal text after the header is turned into bytes and
    // these are decoded as JPEG. Defining them does not yet consume the picture data.
    a.Zeile("/RawData currentfile /ASCIIHexDecode filter def");
    a.Zeile("/Data RawData << >> /DCTDecode filter def");
    a.Zeile(std::to_string(w.bw) + ".00 " + std::to_string(w.bh) + ".00 scale");
    a.Zeile(grau ? "/DeviceGray setcolorspace" : "/DeviceRGB setcolorspace");
    // The brace opens a procedure that is closed by "} exec" below. The interpreter reads it
    // completely before it runs it, so currentfile then stands directly before the hexadecimal
    // data.
    a.Zeile("{ << /ImageType 1");
    a.Zeile("     /Width " + b);
    a.Zeile("     /Height " + h);
    a.Zeile("     /ImageMatrix [ " + b + " 0 0 -" + h + " 0 " + h + " ]");
    a.Zeile("     /DataSource Data");
    a.Zeile("     /BitsPerComponent 8");
    a.Zeile(grau ? "     /Decode [0 1]" : "     /Decode [0 1 0 1 0 1]");
    a.Zeile(" >> image");
    // Closing the decoder and flushing the hexadecimal filter consume what is left up to the end
    // mark, so the interpreter goes on behind the data and does not try to execute it.
    a.Zeile(" Data closefile");
    a.Zeile(" RawData flushfile");
    a.Zeile(" showpage");
    a.Zeile(" restore");
    a.Zeile("} exec");
    a.Flush();
    static const char kGross[] = "0123456789ABCDEF";
    std::size_t aufzeile = 0;
    for (UInt8 v : daten) {
        a.puffer += kGross[v >> 4];
        a.puffer += kGross[v & 15];
        // 31 bytes make a line of 62 digits. The filter ignores the line ends between them.
        if (++aufzeile == 31) {
            a.puffer += a.ende;
            aufzeile = 0;
        }
        if (a.puffer.size() > kEpsjpegflush) a.Flush();
    }
    // The end mark of ASCIIHexDecode, without which RawData would read on into the trailer.
    a.Zeile(">");
    a.Zeile("%%EOF");
    return a.Flush();
}

// The 'PICT' preview: the picture at 72 dpi as 'PICT' 256 of the file's
// resource fork (its AppleDouble sidecar here), plain for the hexadecimal
// methods, JPEG-compressed for the JPEG variant. Only a failed offscreen is
// reported; the EPS file stays in every case.
void Epspictvorschau(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                     SInt32 modus, Prozentdialogrec* prozent) {
    constexpr SInt16 kPictvorschautitel = 341;
    const Parameterrec& p = pv::prefs::Settings();
    Infotitelausgebennr(prozent, kPictvorschautitel);
    // The axes are scaled separately, so a picture with different resolutions gets a preview in
    // the proportions it has on paper.
    const SInt32 pw = pv::eps::Vorschaupixel(breite, bild->Aufloesungx);
    const SInt32 ph = pv::eps::Vorschaupixel(hoehe, bild->Aufloesungy);
    GWorldPtr vorschau = nullptr;
    const SInt32 status = PrvNewGWorld(&vorschau, pw, ph, 32, nullptr);
    if (status != noErr || !vorschau) {
        // A call that reports no error but leaves no offscreen is shown as a lack of memory.
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(ziel.name), modus);
        return;
    }
    {
        pv::bridges::GWorldLock sperre(vorschau);
        Prvcopybitsgworldtogworld(quelle, vorschau, Rect{0, 0, SInt16(hoehe), SInt16(breite)},
                                  Rect{0, 0, SInt16(ph), SInt16(pw)}, ditherCopy, nullptr);
        static const SInt32 kCodecqualitaet[5] = {0, 256, 512, 768, 1023};
        // A quality outside 0 to 4 is read as 2, which selects 512 in the table.
        const SInt32 stufe = p.Saveepsjpegquality >= 0 && p.Saveepsjpegquality <= 4 ? p.Saveepsjpegquality : 2;
        Handle bildchen = p.Saveepsmethod <= 1 ? Picthandleerzeugenpixmap(vorschau, modus)
                                               : Picthandlejpegerzeugenpixmap(vorschau, kCodecqualitaet[stufe], modus);
        if (bildchen) {
            FSSpec d = ziel;
            FSpCreateResFile(&d, FourCC("PXVN"), FourCC("EPSF"), 0);
            const ResFileRefNum vorher = CurResFile();
            const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
            if (fork != -1) {
                // AddResource adds to the current resource file, so the new fork has to be made
                // current first and the former one restored after it is closed.
                UseResFile(fork);
                AddResource(bildchen, FourCC("PICT"), 256, Str255(ziel.name));
                // After a successful AddResource the handle belongs to the resource file and is
                // released when that closes. After a failed one it still belongs to this function.
                if (ResError() != noErr) DisposeHandle(bildchen);
                UpdateResFile(fork);
                CloseResFile(fork);
                UseResFile(vorher);
            } else {
                DisposeHandle(bildchen);
            }
        }
    }
    PrvDisposeGWorld(&vorschau);
}

// The 1-bit TIFF of the preview from our TIFF writer: little-endian,
// uncompressed, 72 dpi, no metadata, written to a unique file of the
// private temporary folder and read back. Empty when any step fails.
std::vector<UInt8> Epstiffbytes(GWorldPtr einbit, SInt32 pw, SInt32 ph) {
    std::vector<UInt8> bytes;
    std::string ordner;
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, ordner) != noErr) return bytes;
    std::string pfad = ordner + "/pv-epspreview-XXXXXX.tif";
    // mkstemps replaces the six X in the string itself and needs the length of the fixed ending, 4
    // for ".tif". The open file serves to reserve the name and is closed at once, because the TIFF
    // writer opens the path on its own.
    const int fd = mkstemps(pfad.data(), 4);
    if (fd < 0) return bytes;
    close(fd);
    FSSpec spec{};
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (bild && pv::files::PathToSpec(pfad, spec) == noErr) {
        // A record with just the values needed to describe a 1-bit picture. The palette gives 0 as
        // white and 1 as black.
        bild->Bildbreite = pw, bild->Bildhoehe = ph, bild->Bildtiefe = 1;
        bild->Aufloesungx = bild->Aufloesungy = 72;
        bild->Bildpalette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        bild->Bildpalette[1] = RGBColor{0, 0, 0};
        // The object lives to the end of this block, so the settings it changes cover the call of
        // Tiffschreiben below.
        const pv::prefs::SettingsOverride einfach([](Parameterrec& p) {
            p.Savetiffendianess = 0;
            p.Savetiffmethod = 1;
            p.Savetiffusestriping = 0;
            p.Savetiff16bit = 0;
            p.Savetiffcom = 0;
            p.Savetiffexif = p.Savetiffiptc = p.Savetifficc = p.Savetiffembedxmp = p.Savetiffpathes = 0;
        });
        if (Tiffschreiben(bild, einbit, pw, ph, spec, 72, 72, 1, nullptr, Str255())) {
            Ptr daten = nullptr;
            SInt32 laenge = 0;
            if (PrvReadFileData(spec, daten, laenge) == noErr && daten && laenge > 0)
                bytes.assign(reinterpret_cast<const UInt8*>(daten), reinterpret_cast<const UInt8*>(daten) + laenge);
            if (daten) PrvDisposePtr(&daten);
        }
    }
    Disposebildptr(bild);
    // Reached on success and on failure once the temporary file exists, so it does not remain in
    // the folder.
    std::remove(pfad.c_str());
    return bytes;
}

// Lowest byte first, whatever the byte order of the machine: 30 becomes 1E 00 00 00.
// EpsPreviewsLE32 is the reading counterpart.
void Le32an(std::vector<UInt8>& b, UInt32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(UInt8(v >> (8 * i)));
}

}  // namespace

bool Jpegkomprimieren(const Bildrec* bild, GWorldPtr quelle, std::vector<UInt8>& daten, SInt16& tiefe,
                      SInt32 qualitaet) {
    daten.clear();
    if (!bild || !quelle) return false;
    const Epspixel pixel(bild, quelle);
    // Only an 8-bit picture with a grey palette becomes a grey JPEG. Indexed pictures of other
    // depths, and those with colours, are expanded to RGB through the palette.
    const bool grau = pixel.Tiefe() == 8 && Epsgrau(bild, 8);
    // 40 marks grey while the function works and is turned into 8 before it returns successfully,
    // so callers should use tiefe after a true result only.
    tiefe = grau ? 40 : 32;
    Rect r{};
    PrvGetGWorldBounds(quelle, &r);
    const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    // 65500 is the largest side that libjpeg accepts.
    if (breite <= 0 || hoehe <= 0 || breite > 65500 || hoehe > 65500) return false;
    const int stufe = qualitaet >= 0 && qualitaet <= 4 ? int(qualitaet) : 2;

    jpeg_compress_struct c{};
    Epsjpegfehler fehler;
    c.err = jpeg_std_error(&fehler.mgr);
    // The standard handler of libjpeg ends the whole program. This one jumps back into the
    // function, which then reports the error as a false result.
    fehler.mgr.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<Epsjpegfehler*>(info->err)->sprung, 1);
    };
    unsigned char* aus = nullptr;
    unsigned long laenge = 0;
    std::vector<UInt8> zeile(std::size_t(breite) * (grau ? 1 : 3));
    std::vector<UInt8> kanal(static_cast<std::size_t>(breite));
    if (setjmp(fehler.sprung)) {
        jpeg_destroy_compress(&c);
        std::free(aus);
        daten.clear();
        return false;
    }
    jpeg_create_compress(&c);
    // libjpeg allocates the output itself and stores its address in aus. The stream is copied into
    // daten after compression and the buffer released with free.
    jpeg_mem_dest(&c, &aus, &laenge);
    c.image_width = JDIMENSION(breite);
    c.image_height = JDIMENSION(hoehe);
    c.input_components = grau ? 1 : 3;
    c.in_color_space = grau ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    // The five levels 0 to 4 become the qualities 15, 35, 55, 75 and 95.
    jpeg_set_quality(&c, 15 + 20 * stufe, TRUE);
    jpeg_start_compress(&c, TRUE);
    {
        pv::bridges::GWorldLock sperre(quelle);
        for (SInt32 y = 0; y < hoehe; ++y) {
            if (grau) {
                pixel.Zeile(y, breite, 0, true, zeile.data());
            } else {
                for (int k = 0; k < 3; ++k) {
                    pixel.Zeile(y, breite, k, false, kanal.data());
                    // Interleaves the components, since libjpeg expects the three bytes of a pixel
                    // side by side: the green value of pixel 2 goes to index 3 * 2 + 1 = 7.
                    for (SInt32 x = 0; x < breite; ++x) zeile[3 * std::size_t(x) + std::size_t(k)] = kanal[std::size_t(x)];
                }
            }
            JSAMPROW z = zeile.data();
            jpeg_write_scanlines(&c, &z, 1);
        }
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    daten.assign(aus, aus + laenge);
    std::free(aus);
    if (tiefe == 40) tiefe = 8;
    return !daten.empty();
}

bool Epsfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent, const Str255& titel) {
    if (!bild || !quelle || breite <= 0 || hoehe <= 0) return false;
    const Parameterrec& p = pv::prefs::Settings();
    Epswerte w;
    w.bw = pv::eps::Punktgroesse(breite, bild->Aufloesungx);
    w.bh = pv::eps::Punktgroesse(hoehe, bild->Aufloesungy);
    // Checked before the target is created, so a refused save does not touch an existing file. A
    // very small picture can fail here too: 3 pixels at 300 dpi are 216 / 300, which gives 0
    // points.
    if (w.bw <= 0 || w.bh <= 0) {
        // A resolution that rounds to no dots per inch gives no page size.
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    w.titel = (titel.length() > 0 ? titel : pv::io::WriterTargetName(ziel)).str().substr(0, 63);
    w.datum = Epsdatum();
    Epsausgabe a;
    a.modus = modus;
    a.ende = Zeilenende(p.Saveepslineending);
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("EPSF"), a.datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kEpsinfotitel);
    bool ok = false;
    {
        pv::bridges::GWorldLock sperre(quelle);
        // Methods above 1 are the JPEG variant; 0 writes plain hexadecimal digits and 1 the
        // run-length form. The raster is written only after the header went out without an error.
        if (p.Saveepsmethod > 1) {
            ok = Epsfjpegeinpacken(a, w, bild, quelle, breite, hoehe);
        } else {
            const Epspixel pixel(bild, quelle);
            const bool grau = Epsgrau(bild, pixel.Tiefe());
            ok = Epsfheaderschreiben(a, w, quelle, grau, p.Saveepsmethod, breite, hoehe) &&
                 Epsfdatenschreiben(a, pixel, grau, p.Saveepsmethod, breite, hoehe, prozent);
        }
    }
    // Only a whole document replaces the target; a failed or stopped save
    // leaves the old file as it was.
    if (!ok || a.fehler) {
        pv::io::AbandonFile(a.datei);
        return false;
    }
    // Closed before the previews are added, because both work on the finished file: one opens its
    // resource fork, the other reads it back and writes it anew.
    if (Dateischliessen(a.datei) != noErr) return false;
    // Preview setting 1 was already dealt with in the header of the hexadecimal methods. Whatever
    // becomes of the previews here, the save counts as successful.
    if (p.Saveepsaddpreview == 2) Epspictvorschau(bild, quelle, breite, hoehe, ziel, modus, prozent);
    if (p.Saveepsaddpreview == 3) Epsfaddtiffpreview(bild, quelle, ziel, modus);
    return true;
}

void Epsfaddtiffpreview(const Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 modus) {
    if (!bild || !quelle) return;
    Rect r{};
    PrvGetGWorldBounds(quelle, &r);
    const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    if (breite <= 0 || hoehe <= 0) return;
    const SInt32 pw = pv::eps::Vorschaupixel(breite, bild->Aufloesungx);
    const SInt32 ph = pv::eps::Vorschaupixel(hoehe, bild->Aufloesungy);
    GWorldPtr einbit = nullptr;
    CTabHandle schwarzweiss = GetCTable(1);  // the GWorld takes a copy
    const bool gemacht = PrvNewGWorld(&einbit, pw, ph, 1, schwarzweiss) == noErr && einbit;
    if (schwarzweiss) DisposeCTable(schwarzweiss);
    if (!gemacht) return;
    std::vector<UInt8> tiff;
    {
        pv::bridges::GWorldLock sperre(einbit);
        Prvcopybitsgworldtogworld(quelle, einbit, Rect{0, 0, SInt16(hoehe), SInt16(breite)},
                                  Rect{0, 0, SInt16(ph), SInt16(pw)}, ditherCopy, nullptr);
        // Still inside the lock, because the TIFF writer reads the pixels of the offscreen.
        tiff = Epstiffbytes(einbit, pw, ph);
    }
    PrvDisposeGWorld(&einbit);
    // Without a TIFF the function leaves the EPS file as it is, as with the failures above.
    if (tiff.empty()) return;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(ziel, daten, laenge) != noErr || !daten || laenge <= 0) {
        if (daten) PrvDisposePtr(&daten);
        return;
    }
    const auto* eps = reinterpret_cast<const UInt8*>(daten);
    // A file that already begins with the binary signature is left alone, since a second header
    // would make the first one part of the PostScript section.
    const bool schonbinaer = laenge >= 4 && eps[0] == 0xC5 && eps[1] == 0xD0 && eps[2] == 0xD3 && eps[3] == 0xC6;
    if (!schonbinaer) {
        // The header of the DOS binary EPS file, the TIFF, a pad byte (0)
        // when its length is odd, then the PostScript text.
        const UInt32 pad = UInt32(tiff.size() % 2);
        std::vector<UInt8> datei{0xC5, 0xD0, 0xD3, 0xC6};
        // The position of the PostScript text: a TIFF of 1001 bytes needs one pad byte, so the
        // text starts at 30 + 1001 + 1 = 1032.
        Le32an(datei, UInt32(30 + tiff.size() + pad));
        Le32an(datei, UInt32(laenge));
        // The two zeros are the position and length of a metafile preview, which this file does
        // not have.
        Le32an(datei, 0);
        Le32an(datei, 0);
        // The TIFF follows directly after the header of 4 + 6 * 4 + 2 = 30 bytes. Its position
        // lands at offset 20 and its length at 24, where Displayepspreview looks for them.
        Le32an(datei, 30);
        Le32an(datei, UInt32(tiff.size()));
        // The checksum field; FF FF tells readers that no checksum is given.
        datei.push_back(0xFF);
        datei.push_back(0xFF);
        datei.insert(datei.end(), tiff.begin(), tiff.end());
        if (pad) datei.push_back(0);
        datei.insert(datei.end(), eps, eps + laenge);
        // Written under a new name that replaces the plain file only when
        // complete: a failed write keeps the EPS file as it was.
        SInt16 ref = 0;
        if (Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("EPSF"), ref, false, modus)) {
            if (Blockschreiben(ref, SInt32(datei.size()), datei.data(), modus))
                Dateischliessen(ref);
            else
                pv::io::AbandonFile(ref);
        }
    }
    PrvDisposePtr(&daten);
}

bool Swfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    constexpr SInt16 kSwfinfotitel = 782;
    if (!bild || !quelle) return false;
    std::vector<UInt8> jpeg;
    SInt16 tiefe = 32;
    {
        pv::bridges::GWorldLock sperre(quelle);
        // Compressed before the target is created, so a failure at this point leaves an existing
        // file alone.
        if (!Jpegkomprimieren(bild, quelle, jpeg, tiefe, pv::prefs::Settings().Saveswfquality)) {
            Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
            return false;
        }
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("TVOD"), FourCC("SWFL"), datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kSwfinfotitel);
    // The real length of the JPEG stream goes into the file.
    const OSErr err = SwfWriteImage(datei, jpeg.data(), SInt32(jpeg.size()), breite, hoehe);
    // The unfinished file is given up before the alert appears, and the result is false.
    if (err != noErr) {
        pv::io::AbandonFile(datei);
        Systemalrtausfuehren(err, Str255(ziel.name), modus);
        return false;
    }
    // Closing completes the save, so an error at this point makes the whole save fail.
    return Dateischliessen(datei) == noErr;
}
