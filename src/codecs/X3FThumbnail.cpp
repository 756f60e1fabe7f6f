// The embedded RGB thumbnail of an X3F camera raw file, turned upright by
// the file's rotation. All numbers of the file are little-endian.
//
// Header: "FOVb" at 0, columns at 28, rows at 32, rotation in degrees at 36.
// The last four bytes give the offset of the section directory: "SECd", a
// version, the entry count (1 to 100), then entries of data offset, data
// length and section type. Image sections ("IMAG", "IMA2") begin "SECi",
// version, image type (2 for the preview), data format (3 for 8-bit RGB),
// columns, rows, row size, then the rows.
#include "codecs/CameraCodecs.h"
#include "codecs/PVImage.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using pv::bytes::ByteReader;

constexpr SInt32 kNichtx3f = -1;
constexpr SInt32 kMindestlaenge = 102400;
constexpr SInt32 kMaxabschnitte = 5;

struct Vorschau {
    UInt32 breite = 0, hoehe = 0, zeilengroesse = 0;
    std::size_t pixel = 0;
};

bool Kennung(ByteReader r, const char (&text)[5]) {
    const OSType wert = r.fourcc();
    return r.ok() && wert == FourCC(text);
}

}  // namespace

SInt32 X3FReadThumbnail(const UInt8* data, SInt32 length, PVImage*& image) {
    image = nullptr;
    if (!data || length < kMindestlaenge) return kNichtx3f;
    const ByteReader datei(data, std::size_t(length), true);
    if (!Kennung(datei.at(0), "FOVb")) return kNichtx3f;
    ByteReader masse = datei.at(28);
    const SInt32 spalten = masse.s32(), zeilen = masse.s32(), drehung = masse.s32();
    if (!masse.ok() || spalten < 1 || zeilen < 1 || drehung % 90 != 0) return kNichtx3f;

    const UInt32 verzeichnis = datei.at(std::size_t(length) - 4).u32();
    if (verzeichnis <= 200 || verzeichnis >= UInt32(length)) return kNichtx3f;
    if (!Kennung(datei.at(verzeichnis), "SECd")) return kNichtx3f;
    ByteReader zahl = datei.at(std::size_t(verzeichnis) + 8);
    const UInt32 anzahl = zahl.u32();
    if (!zahl.ok() || anzahl < 1 || anzahl > 100) return kNichtx3f;

    Vorschau gefunden[kMaxabschnitte];
    SInt32 n = 0;
    ByteReader eintraege = datei.at(std::size_t(verzeichnis) + 12);
    for (UInt32 i = 0; i < anzahl && n < kMaxabschnitte; ++i) {
        const UInt32 versatz = eintraege.u32(), laenge = eintraege.u32();
        const OSType typ = eintraege.fourcc();
        if (!eintraege.ok()) break;
        if (typ != FourCC("IMAG") && typ != FourCC("IMA2")) continue;
        if (versatz == 0 || UInt64(versatz) + laenge >= UInt64(length)) continue;
        if (!Kennung(datei.at(versatz), "SECi")) continue;
        ByteReader abschnitt = datei.at(UInt64(versatz) + 8);  // behind the tag and the version
        const UInt32 art = abschnitt.u32(), format = abschnitt.u32();
        Vorschau p;
        p.breite = abschnitt.u32();
        p.hoehe = abschnitt.u32();
        p.zeilengroesse = abschnitt.u32();
        p.pixel = abschnitt.position();
        if (!abschnitt.ok() || art != 2 || format != 3) continue;
        gefunden[n++] = p;
    }
    if (n == 0) return kNichtx3f;
    const Vorschau& p = gefunden[0];
    // The rows must lie in the file (a row of width x 3 bytes, row size
    // apart).
    const UInt64 zeilenbytes = UInt64(p.breite) * 3;
    if (p.breite < 1 || p.hoehe < 1 || p.breite > 32767 || p.hoehe > 32767 ||
        UInt64(p.pixel) + UInt64(p.zeilengroesse) * (p.hoehe - 1) + zeilenbytes > UInt64(length))
        return kNichtx3f;

    // Upright: a file rotation of 270 is a quarter turn counter-clockwise,
    // 90 a quarter turn clockwise.
    const SInt32 w = SInt32(p.breite), h = SInt32(p.hoehe);
    if (pv::graphics::PictureTooLarge(w, h)) return -108;
    const bool quer = drehung == 90 || drehung == 270;
    const SInt32 status = PVImageNew(image, quer ? h : w, quer ? w : h, 32, nullptr, 0, 0);
    if (status != 0) return status;
    PVImageSetFormatName(image, "X3F thumbnail");
    ImageGWorld* welt = PVImageGetGWorld(image);
    ImageGWorldLock(welt);
    auto* basis = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(welt));
    const SInt32 zeilenabstand = ImageGWorldRowBytes(welt);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* q = data + p.pixel + std::size_t(p.zeilengroesse) * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, q += 3) {
            SInt32 zx = x, zy = y;
            if (drehung == 270) zx = y, zy = w - 1 - x;
            if (drehung == 180) zx = w - 1 - x, zy = h - 1 - y;
            if (drehung == 90) zx = h - 1 - y, zy = x;
            UInt8* z = basis + std::ptrdiff_t(zeilenabstand) * zy + 4 * zx;
            z[0] = 0;
            z[1] = q[0];
            z[2] = q[1];
            z[3] = q[2];
        }
    }
    ImageGWorldUnlock(welt);
    return 0;
}
