// DirectDraw Surface files: read through the DDS decoder of the codec
// modules (DXT1, DXT3, DXT5 and uncompressed 24 and 32-bit surfaces, the
// first surface only), written as one DXT surface without mipmaps.
//
// The writer's 128-byte header: "DDS ", 124, flags 0x1007, height, width,
// zeros, the pixel format (size 32, flags 4 = FourCC, "DXT1", "DXT3" or
// "DXT5"), zeros; then the blocks. Sides that are not multiples of 4 are
// written as whole blocks whose pixels beyond the image repeat its last row
// and column (libsquish leaves them out of each block's fit).
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/DxtCodec.h"
#include "formats/core/Pixmaputil.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrddsformat = 893;
constexpr SInt16 kStrddsschreiben = 1002;
constexpr SInt16 kDdsnur32bit = 223;
constexpr SInt16 kDdszukurz = 122;  // list 400: damaged  // list 400: only 32-bit images are written
constexpr OSType kDdscodetyp = FourCC(".dds");
constexpr OSType kDdscreator = FourCC("PXVN");

constexpr SInt16 kDdsnichtgelesen = 1922;  // list 400: "The file # cannot be read: #"

UInt32 Ddswort(const UInt8* p, std::size_t stelle) {
    return UInt32(p[stelle]) | UInt32(p[stelle + 1]) << 8 | UInt32(p[stelle + 2]) << 16 | UInt32(p[stelle + 3]) << 24;
}

// The kind of a DDS surface that the decoder does not take, in words, from
// the pixel format at offset 76 (its flags at 80, FourCC at 84, bits a
// pixel at 88); empty for the kinds it reads (DXT1, DXT3, DXT5, DXT7 and
// uncompressed 24 and 32-bit RGB) and for data that is no DDS header.
std::string Ddsungelesen(const UInt8* p, SInt32 laenge) {
    if (!p || laenge < 128 || std::memcmp(p, "DDS ", 4) != 0) return {};
    // A header whose sizes are wrong is damaged, not of another kind.
    if (Ddswort(p, 4) != 124 || Ddswort(p, 76) != 32) return {};
    constexpr UInt32 kFourcc = 0x4, kRgb = 0x40, kYuv = 0x200, kLuminanz = 0x20000, kNuralpha = 0x2, kMitalpha = 0x1;
    const UInt32 flags = Ddswort(p, 80), bits = Ddswort(p, 88);
    const std::string fourcc(reinterpret_cast<const char*>(p + 84), 4);
    if (fourcc == "DXT1" || fourcc == "DXT3" || fourcc == "DXT5" || fourcc == "DXT7") return {};
    if (fourcc == "DX10") {
        std::string art = "DX10 (a DXGI format in the extended header";
        if (laenge >= 132) art += ", format " + std::to_string(Ddswort(p, 128));
        return art + ")";
    }
    if (fourcc == "ATI1" || fourcc == "BC4U" || fourcc == "BC4S") return fourcc + " (BC4, one channel)";
    if (fourcc == "ATI2" || fourcc == "BC5U" || fourcc == "BC5S") return fourcc + " (BC5, two channels)";
    if (fourcc == "DXT2" || fourcc == "DXT4") return fourcc + " (premultiplied alpha)";
    if (std::memcmp(p + 84, "\0\0\0\0", 4) != 0) {
        if (!(flags & kFourcc)) return {};
        std::string art = "compression ";
        for (char c : fourcc) art += (c >= 32 && c < 127) ? c : '?';
        return art;
    }
    const std::string tiefe = std::to_string(bits) + "-bit ";
    if (flags & kLuminanz) return tiefe + (flags & kMitalpha ? "luminance with alpha" : "luminance");
    if ((flags & kNuralpha) && !(flags & kRgb)) return tiefe + "alpha only";
    if (flags & kYuv) return tiefe + "YUV";
    if ((flags & kRgb) && bits != 24 && bits != 32) return tiefe + "RGB";
    return {};
}

}  // namespace

Boolean Ddsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec*) {
    if (!bild || !puffer) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "DDS" || endung == "TEX")) return false;
    // A kind of surface that is not decoded says which it is.
    if (const std::string art = Ddsungelesen(reinterpret_cast<const UInt8*>(puffer), laenge); !art.empty()) {
        ALRTOK(kDdsnichtgelesen, Str255(datei.name), Str255("it is a DDS file of a kind Pixvane does not read: " + art),
               modus);
        return false;
    }
    SInt32 breite = 0, hoehe = 0;
    SInt16 art = 0;
    Zaehler_starten(bild);
    const SInt32 status =
        DdsReadImage(puffer, laenge, breite, hoehe, &bild->Bildgworld, &bild->Bildfarbtabelle, art);
    Zaehler_stoppen(bild);
    if (status != 1) {
        if (status == eofErr)
            ALRTOK(kDdszukurz, Str255(datei.name), Str255(), modus);
        else if (status < 0)
            Systemalrtausfuehren(SInt16(status), Str255(datei.name), modus);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    bild->Formatcode = kDdscodetyp;
    Stringholen(kStrddsformat, bild->Formatname);
    if (art >= 1 && art <= 5) bild->Formatname.append(" DXT" + std::to_string(art));
    return true;
}

bool Ddseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    Infotitelausgebennr(prozent, kStrddsschreiben);
    if (PrvGetPixelDepth(quelle) < 32) {
        ALRTOK(kDdsnur32bit, Str255(ziel.name), Str255(), modus);
        return false;
    }
    SInt32 methode = pv::prefs::Settings().Saveddsmethod;
    if (methode < 0 || methode > 3) methode = 3;
    const int art = methode <= 1 ? 1 : (methode == 2 ? 3 : 5);
    if (breite < 1 || hoehe < 1 || breite > 65536 || hoehe > 65536) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    // The source rows, padded to whole blocks by repeating the edges; an
    // image without alpha is opaque.
    const SInt32 b4 = (breite + 3) / 4 * 4, h4 = (hoehe + 3) / 4 * 4;
    std::vector<UInt8> pixel(std::size_t(b4) * std::size_t(h4) * 4);
    {
        pv::bridges::GWorldLock sperre(quelle);
        for (SInt32 y = 0; y < h4; ++y) {
            const UInt8* q = Zeilenanfang(quelle, std::min(y, hoehe - 1));
            UInt8* z = pixel.data() + std::size_t(y) * std::size_t(b4) * 4;
            for (SInt32 x = 0; x < b4; ++x) {
                std::memcpy(z + 4 * std::size_t(x), q + 4 * std::size_t(std::min(x, breite - 1)), 4);
                if (!bild->Alphagworld || methode == 0) z[4 * std::size_t(x)] = 255;
            }
        }
    }
    std::vector<UInt8> daten = pv::dxt::Ddsdatei(breite, hoehe, art);
    // The padded image has the blocks a reader expects of the image's size.
    DxtEncode(pixel.data(), b4 * 4, b4, h4, daten.data() + 128, methode);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kDdscreator, kDdscodetyp, datei, false, modus)) return false;
    bool ok = Blockschreiben(datei, SInt32(daten.size()), daten.data(), modus);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}
