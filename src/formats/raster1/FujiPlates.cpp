// The image plate scanners' files: 8- to 16-bit samples that become 8-bit
// grey with the scale of the plate (white first: a larger sample is darker).
//
// Fujiimgauspacken opens the text header ("BAS_IMAGE_FILE", then pixel
// sizes, bits, width, height and sensitivity on lines 4 to 9); the samples
// lie in the file of the same folder whose name is the header's up to its
// first dot, followed by "IMG". Fujiauspacken opens the samples themselves,
// whose header is resource 'fff1' 128 of the file's resource fork (its
// AppleDouble sidecar here): 256-byte slots of length-prefixed strings.
// Samples are big-endian; a sample of b bits shows its eight high bits.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/Rampuffer.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrplattelesen = 738;
constexpr SInt16 kStrplatteformat = 739;
constexpr ResType kPlattenkopftyp = FourCC("fff1");
constexpr SInt16 kPlattenkopf = 128;

struct Plattenkopf {
    std::string pixelx, pixely, empfindlichkeit, datum, leser, kommentar;
    SInt32 bits = 0, breite = 0, hoehe = 0;
};

SInt32 Zahl(const std::string& s) {
    Str255 t;
    t.assign(s.substr(0, 255));
    long v = 0;
    StringToNum(t, &v);
    return SInt32(v);
}

// A sample's eight high bits (nothing for widths the plate readers do not
// convert: the pixel stays as the new buffer holds it).
bool Probe(const UInt8* p, SInt32 bits, bool mit14, UInt8& wert) {
    if (bits == 8) {
        wert = p[0];
        return true;
    }
    const UInt32 v = (UInt32(p[0]) << 8) | p[1];
    if (bits == 10 || bits == 12 || bits == 16 || (bits == 14 && mit14)) {
        wert = UInt8((v >> (bits - 8)) & 0xFF);
        return true;
    }
    return false;
}

// The grey buffer (white first) of the header's size; false after the
// status alert.
bool Puffermachen(Bildrec* bild, const Plattenkopf& k, SInt32 modus) {
    Graustufenpalettesetzen(bild->Bildpalette, 8, true);
    return Bildpuffermachen(bild, k.breite, k.hoehe, 8, modus);
}

// Rows of samples in turn (`zeile` fills one, false at the end of the data)
// into the buffer, with the percentage and Stop; false when stopped.
template <typename Zeile>
bool Zeilenwandeln(Bildrec* bild, const Plattenkopf& k, bool mit14, Prozentdialogrec* prozent, Zeile zeile) {
    const SInt32 probenbytes = k.bits == 8 ? 1 : 2;
    std::vector<UInt8> roh(std::size_t(k.breite) * std::size_t(probenbytes));
    bool stop = false;
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    Zaehler_starten(bild);
    Prozentbalkenzeichnen(prozent, false);
    for (SInt32 y = 0; y < k.hoehe && !stop; ++y) {
        const SInt32 gelesen = zeile(roh);
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        for (SInt32 x = 0; x < std::min(gelesen, k.breite); ++x) {
            UInt8 wert = 0;
            if (Probe(roh.data() + std::size_t(x) * std::size_t(probenbytes), k.bits, mit14, wert)) z[x] = wert;
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / k.hoehe), true, stop);
    }
    Zaehler_stoppen(bild);
    return !stop;
}

void Abschliessen(Bildrec* bild, bool gelesen, OSType code, bool& abgebrochen) {
    if (!gelesen) {
        Bildpufferfreigeben(bild);
        abgebrochen = true;
    }
    Stringholen(kStrplatteformat, bild->Formatname);
    bild->Formatcode = code;
}

void Aufloesungsetzen(Bildrec* bild, const Plattenkopf& k) {
    Keywordsetzen(bild->Kommentarhdl, "RESOLUTION", k.pixelx + "*" + k.pixely + "\xC2\xB5m");
    Keywordsetzen(bild->Kommentarhdl, "SENSITIVITY", k.empfindlichkeit);
}

}  // namespace

Boolean Fujiimgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 14) return false;
    SInt32 pos = 0;
    Str255 zeilen[10];
    for (Str255& z : zeilen) Ramstrcrlflesen(puffer, pos, z, laenge);
    if (zeilen[0].str() != "BAS_IMAGE_FILE") return false;
    Plattenkopf k;
    k.pixelx = zeilen[3].str();
    k.pixely = zeilen[4].str();
    k.bits = Zahl(zeilen[5].str());
    k.breite = Zahl(zeilen[6].str());
    k.hoehe = Zahl(zeilen[7].str());
    k.empfindlichkeit = zeilen[8].str();
    if (k.breite <= 0 || k.hoehe <= 0 || k.bits < 8 || k.bits > 16) return false;

    // The sample file: the name up to and including its first dot, then "IMG"
    // (or "img", as files copied from other systems are often named).
    const std::string name = datei.name.str();
    const std::size_t punkt = name.find('.');
    const std::string stamm = punkt == std::string::npos ? std::string() : name.substr(0, punkt + 1);
    std::ifstream ein;
    for (const char* endung : {"IMG", "img"}) {
        FSSpec proben{};
        std::string pfad;
        if (FSMakeFSSpec(datei.vRefNum, datei.parID, Str255(stamm + endung), &proben) != noErr ||
            pv::files::SpecToPath(proben, pfad) != noErr)
            continue;
        ein.open(pfad, std::ios::binary);
        if (ein) break;
        ein.clear();
    }
    if (!ein.is_open() || !ein) return false;

    Infotitelausgebennr(prozent, kStrplattelesen);
    if (!Puffermachen(bild, k, modus)) return false;
    const bool gelesen = Zeilenwandeln(bild, k, false, prozent, [&](std::vector<UInt8>& roh) {
        ein.read(reinterpret_cast<char*>(roh.data()), std::streamsize(roh.size()));
        return SInt32(ein.gcount() / (k.bits == 8 ? 1 : 2));
    });
    Abschliessen(bild, gelesen, FourCC("TEXT"), abgebrochen);
    if (gelesen) Aufloesungsetzen(bild, k);
    return gelesen;
}

Boolean Fujiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    if (!bild || !puffer || modus == 4) return false;
    // The header resource, from this file's own fork only.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum gabel = FSpOpenResFile(&datei, fsRdPerm);
    if (gabel < 0) {
        UseResFile(vorher);
        return false;
    }
    std::vector<UInt8> kopf;
    if (Handle h = Get1Resource(kPlattenkopftyp, kPlattenkopf); h && *h) {
        kopf.resize(std::size_t(std::max<Size>(GetHandleSize(h), 0)));
        if (!kopf.empty()) std::memcpy(kopf.data(), *h, kopf.size());
    }
    CloseResFile(gabel);
    UseResFile(vorher);
    if (kopf.empty()) return false;
    auto text = [&kopf](std::size_t o) {
        if (o >= kopf.size()) return std::string();
        const std::size_t n = std::min<std::size_t>(kopf[o], kopf.size() - o - 1);
        return std::string(reinterpret_cast<const char*>(kopf.data() + o + 1), n);
    };
    Plattenkopf k;
    k.pixelx = text(768);
    k.pixely = text(1024);
    k.bits = Zahl(text(1280));
    k.breite = Zahl(text(1536));
    k.hoehe = Zahl(text(1792));
    k.empfindlichkeit = text(2048);
    k.datum = text(2560);
    k.leser = text(3328);
    k.kommentar = text(3584);
    if (k.breite <= 0 || k.hoehe <= 0 || k.bits < 8 || k.bits > 16) return false;

    Infotitelausgebennr(prozent, kStrplattelesen);
    if (!Puffermachen(bild, k, modus)) return false;
    const SInt64 zeilenbytes = SInt64(k.breite) * (k.bits == 8 ? 1 : 2);
    SInt64 pos = 0;
    const bool gelesen = Zeilenwandeln(bild, k, true, prozent, [&](std::vector<UInt8>& roh) {
        const SInt64 n = std::clamp<SInt64>(laenge - pos, 0, zeilenbytes);
        if (n > 0) std::memcpy(roh.data(), puffer + pos, std::size_t(n));
        pos += zeilenbytes;
        return SInt32(n / (k.bits == 8 ? 1 : 2));
    });
    Abschliessen(bild, gelesen, FourCC("FujA"), abgebrochen);
    if (gelesen) {
        Aufloesungsetzen(bild, k);
        Keywordsetzen(bild->Kommentarhdl, "DATE", k.datum);
        Keywordsetzen(bild->Kommentarhdl, "READER", k.leser);
        Keywordsetzen(bild->Kommentarhdl, "COMMENT", k.kommentar);
    }
    return gelesen;
}
