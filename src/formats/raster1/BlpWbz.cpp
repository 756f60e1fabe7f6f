// BLP game textures (BLP1 palettised or JPEG, BLP2 with DXT blocks) and the
// refusal of WBZ picture archives.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/DxtCodec.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kMeldungwbz = 186;
constexpr SInt32 kBlp1kopf = 156;
constexpr SInt32 kBlp1indizes = kBlp1kopf + 1024;
constexpr SInt32 kBlp2kopf = 148;

UInt32 Blple32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }

// A 32-bit pixel buffer of the texture's size, reported when it cannot be had.
bool Blppuffer(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 modus) {
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err == noErr && bild->Bildgworld) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        return true;
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    Systemalrtausfuehren(SInt16(err != noErr ? err : memFullErr), Str255(), modus);
    return false;
}

bool Blpgroesseok(UInt32 breite, UInt32 hoehe) {
    return breite > 0 && hoehe > 0 && breite <= 65535 && hoehe <= 65535 &&
           UInt64(breite) * hoehe <= UInt64(pv::graphics::MaxImagePixels());
}

void Blpalpha(Bildrec* bild, SInt32 modus) {
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
}

struct Blpjpegfehler {
    jpeg_error_mgr basis;
    std::jmp_buf zurueck;
    bool warnung = false;  // the data ended early or was corrupt: what could be read is shown
};

void Blpjpegabbruch(j_common_ptr info) { std::longjmp(reinterpret_cast<Blpjpegfehler*>(info->err)->zurueck, 1); }

void Blpjpegmeldung(j_common_ptr info, int stufe) {
    if (stufe < 0) reinterpret_cast<Blpjpegfehler*>(info->err)->warnung = true;
}

// The texture's JPEG of four planes (blue, green, red, alpha: read as they
// stand, whatever an Adobe marker says): decoded into the 32-bit buffer,
// the fourth plane the opacity when the header gives alpha bits. Gives 1
// when decoded (a JPEG cut short or corrupt is shown as far as it was read
// and reported damaged), 0 when refused (reported), -1 when the JPEG does
// not have four planes (the ordinary JPEG reader then reads it).
int Blpvierebenen(Bildrec* bild, const UInt8* jpeg, SInt32 laenge, bool mitalpha, SInt32 modus) {
    jpeg_decompress_struct info{};
    Blpjpegfehler fehler;
    info.err = jpeg_std_error(&fehler.basis);
    fehler.basis.error_exit = Blpjpegabbruch;
    fehler.basis.emit_message = Blpjpegmeldung;
    // Decoded rows, blue, green, red, alpha; no object with a destructor is
    // made between here and the last libjpeg call, and what a jump back
    // must find is volatile.
    std::vector<JSAMPLE> ebenen;
    volatile JDIMENSION vbreite = 0, vhoehe = 0, vgelesen = 0;
    bool abgebrochen = false;
    if (setjmp(fehler.zurueck)) {
        abgebrochen = true;
    } else {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(laenge));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 4) {
            jpeg_destroy_decompress(&info);
            return -1;
        }
        info.out_color_space = JCS_CMYK;
        jpeg_start_decompress(&info);
        if (info.output_components != 4 || !Blpgroesseok(info.output_width, info.output_height)) {
            jpeg_destroy_decompress(&info);
            return -1;
        }
        vbreite = info.output_width;
        vhoehe = info.output_height;
        ebenen.assign(std::size_t(info.output_width) * info.output_height * 4, 0);
        while (info.output_scanline < info.output_height) {
            JSAMPROW z = ebenen.data() + std::size_t(info.output_scanline) * info.output_width * 4;
            if (jpeg_read_scanlines(&info, &z, 1) != 1) break;
            vgelesen = info.output_scanline;
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    const JDIMENSION breite = vbreite, hoehe = vhoehe, gelesen = vgelesen;
    if (breite == 0) return -1;  // not even the header: the ordinary reader says what is wrong
    Zaehler_starten(bild);
    if (!Blppuffer(bild, SInt32(breite), SInt32(hoehe), modus)) {
        Zaehler_stoppen(bild);
        return 0;
    }
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        // Rows the data does not reach stay black, opaque.
        for (JDIMENSION y = 0; y < hoehe; ++y) {
            UInt8* ziel = basis + SInt64(y) * zeilenbytes;
            const JSAMPLE* q = ebenen.data() + std::size_t(y) * breite * 4;
            for (JDIMENSION x = 0; x < breite; ++x, ziel += 4, q += 4) {
                ziel[0] = mitalpha && y < gelesen ? q[3] : 255;
                ziel[1] = q[2];
                ziel[2] = q[1];
                ziel[3] = q[0];
            }
        }
    }
    Zaehler_stoppen(bild);
    pv::raster::Vollstaendigkeitmelden(abgebrochen || fehler.warnung || gelesen < hoehe, modus);
    if (mitalpha) Blpalpha(bild, modus);
    return 1;
}

// A palettised BLP2 texture: the palette (blue, green, red, unused) behind
// the header, then at the first mipmap's offset one index a pixel and the
// opacity of 1, 4 or 8 bits a pixel (rows from the top, bits from the
// lowest). Where the file or the first mipmap ends before the opacity, the
// palette's fourth byte gives it, as some writers store it there.
Boolean Blp2palettelesen(Bildrec* bild, const UInt8* d, SInt32 laenge, SInt32 modus) {
    constexpr SInt32 kBlp2palette = kBlp2kopf + 1024;
    const UInt8 alphatiefe = d[9];
    const UInt32 breite = Blple32(d + 12), hoehe = Blple32(d + 16);
    const UInt32 versatz = Blple32(d + 20);
    if (laenge < kBlp2palette || !Blpgroesseok(breite, hoehe)) return false;
    if (alphatiefe != 0 && alphatiefe != 1 && alphatiefe != 4 && alphatiefe != 8) return false;
    const UInt64 pixel = UInt64(breite) * hoehe;
    if (versatz < UInt32(kBlp2palette) || UInt64(versatz) + pixel > UInt64(laenge)) return false;
    const UInt64 alphabytes = (pixel * alphatiefe + 7) / 8;
    // The opacity lies in the first mipmap behind its indexes: where its
    // size leaves no room for it, what follows is the next mipmap.
    const UInt32 groesse = Blple32(d + 84);
    const bool alphaebene = alphatiefe != 0 && UInt64(versatz) + pixel + alphabytes <= UInt64(laenge) &&
                            (groesse == 0 || UInt64(groesse) >= pixel + alphabytes);
    Zaehler_starten(bild);
    if (!Blppuffer(bild, SInt32(breite), SInt32(hoehe), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        const UInt8* palette = d + kBlp2kopf;
        const UInt8* index = d + versatz;
        const UInt8* alpha = index + pixel;
        for (UInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + SInt64(y) * zeilenbytes;
            for (UInt32 x = 0; x < breite; ++x, z += 4) {
                const UInt64 i = UInt64(y) * breite + x;
                const UInt8* f = palette + 4 * index[i];
                UInt8 a = 255;
                if (alphaebene && alphatiefe == 8) {
                    a = alpha[i];
                } else if (alphaebene && alphatiefe == 4) {
                    const UInt8 n = UInt8((alpha[i / 2] >> (4 * (i & 1))) & 15);
                    a = UInt8(n * 17);
                } else if (alphaebene) {
                    a = (alpha[i / 8] >> (i & 7)) & 1 ? 255 : 0;
                } else if (alphatiefe != 0) {
                    a = f[3];
                }
                z[0] = a;
                z[1] = f[2];
                z[2] = f[1];
                z[3] = f[0];
            }
        }
    }
    if (alphatiefe != 0) Blpalpha(bild, modus);
    Zaehler_stoppen(bild);
    return true;
}

Boolean Blp2lesen(Bildrec* bild, const UInt8* d, SInt32 laenge, SInt32 modus) {
    if (laenge < kBlp2kopf) return false;
    const UInt32 typ = Blple32(d + 4);
    const UInt8 kodierung = d[8], alphatiefe = d[9], alphakodierung = d[10];
    const UInt32 breite = Blple32(d + 12), hoehe = Blple32(d + 16);
    if (!Blpgroesseok(breite, hoehe)) return false;
    if (typ == 1 && kodierung == 1) return Blp2palettelesen(bild, d, laenge, modus);
    int art = 0;
    if (typ == 1 && kodierung == 2) {
        // The alpha encoding names the kind of block (0 DXT1, 1 DXT3, 7
        // DXT5), whatever opacity depth the header gives beside it: writers
        // give DXT3 blocks, which hold 4-bit opacity, a depth of 8, 4 or 1,
        // and DXT1 blocks a depth of 0, 1 or 8.
        if (alphakodierung == 1) art = 3;
        else if (alphakodierung == 7) art = 5;
        else if (alphakodierung == 0 || alphatiefe == 0 || alphatiefe == 1) art = 1;
    }
    // The first mipmap must lie inside the file with all its blocks; a size
    // of 0 (left unset by some writers) stands for the rest of the file.
    const UInt32 versatz = Blple32(d + 20), groesse = Blple32(d + 84);
    std::size_t verfuegbar = 0;
    if (art != 0) {
        if (versatz < UInt32(kBlp2kopf) || versatz >= UInt32(laenge)) return false;
        verfuegbar = std::size_t(laenge) - versatz;
        if (groesse != 0) verfuegbar = std::min<std::size_t>(groesse, verfuegbar);
        if (verfuegbar < pv::dxt::Blockbytes(SInt32(breite), SInt32(hoehe), art)) return false;
    }
    Zaehler_starten(bild);
    if (!Blppuffer(bild, SInt32(breite), SInt32(hoehe), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    if (art == 0) {
        Diagnosezeileausgeben("Pixvane unsupported BLP2 file: type " + std::to_string(typ) + " encoding " +
                              std::to_string(kodierung) + " alphadepth " + std::to_string(alphatiefe) +
                              " alphaencoding " + std::to_string(alphakodierung));
    } else {
        bool ok = false;
        {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            // Texture rows are stored from the top, as in DDS files.
            ok = DxtDecode(art, d + versatz, verfuegbar, PrvGetBaseAddr(bild->Bildgworld), SInt32(breite),
                           SInt32(hoehe), PrvGetRowBytes(bild->Bildgworld), false);
        }
        if (!ok) {
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Zaehler_stoppen(bild);
            return false;
        }
        if (alphatiefe != 0) {
            Blpalpha(bild, modus);
        } else if (art != 1) {
            // A header without opacity: the blocks' opacity is not shown.
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
            const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
            for (UInt32 y = 0; y < hoehe; ++y)
                for (UInt32 x = 0; x < breite; ++x) basis[SInt64(y) * zeilenbytes + 4 * SInt64(x)] = 255;
        }
    }
    Zaehler_stoppen(bild);
    return true;
}

Boolean Blp1lesen(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                  Prozentdialogrec* prozent) {
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (laenge < kBlp1kopf + 4) return false;
    const UInt32 kompression = Blple32(d + 4);
    const UInt32 breite = Blple32(d + 12), hoehe = Blple32(d + 16);
    if (kompression > 1 || !Blpgroesseok(breite, hoehe)) return false;
    if (kompression == 0) {
        // The shared JPEG header, then the first mipmap's data: both inside the file.
        const UInt32 kopf = Blple32(d + kBlp1kopf);
        const UInt32 versatz = Blple32(d + 28), groesse = Blple32(d + 92);
        if (kopf > UInt32(laenge) - 160 || versatz >= UInt32(laenge) || groesse > UInt32(laenge) - versatz ||
            kopf + UInt64(groesse) == 0)
            return false;
        const SInt32 gesamt = SInt32(kopf + groesse);
        Ptr jpeg = NewPtrClear(Size(gesamt) + 8192);
        if (!jpeg) {
            Systemalrtausfuehren(memFullErr, Str255(), modus);
            return false;
        }
        std::memcpy(jpeg, d + 160, kopf);
        std::memcpy(jpeg + kopf, d + versatz, groesse);
        const int vier = Blpvierebenen(bild, reinterpret_cast<const UInt8*>(jpeg), gesamt, Blple32(d + 8) != 0, modus);
        if (vier >= 0) {
            DisposePtr(jpeg);
            return vier == 1;
        }
        const Boolean ok = Jfifauspacken(bild, jpeg, gesamt, datei, FourCC("JPEG"), true, false, 0, modus, prozent,
                                         false, 0, 0);
        DisposePtr(jpeg);
        if (!ok) return false;
        // The texture's JPEG planes hold blue, green and red in that order.
        if (bild->Bildgworld && bild->Bildtiefe == 32 && !bild->Cmykdaten) {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
            const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
            for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
                UInt8* z = basis + SInt64(y) * zeilenbytes;
                for (SInt32 x = 0; x < bild->Bildbreite; ++x, z += 4) std::swap(z[1], z[3]);
            }
        }
        return true;
    }
    const UInt32 bildtyp = Blple32(d + 20);
    const UInt64 pixel = UInt64(breite) * hoehe;
    const bool mitalpha = bildtyp == 3 || bildtyp == 4;
    // Where the file ends with the indexes, without any alpha bytes, the
    // palette's fourth byte gives the opacity, as some writers store it
    // there; alpha bytes cut short are damage.
    const bool alphabytes = mitalpha && UInt64(kBlp1indizes) + pixel < UInt64(laenge);
    if ((bildtyp == 5 || mitalpha) && UInt64(kBlp1indizes) + pixel * (alphabytes ? 2 : 1) > UInt64(laenge))
        return false;
    // A texture of type 5 whose second header byte is set (the opacity depth
    // some writers put there, beside an encoding byte of 1, where the alpha
    // bits of other writers never reach) keeps the opacity in the palette's
    // fourth byte as it stands; other type 5 textures store its complement.
    const bool palettendeckung = bildtyp == 5 && d[9] != 0;
    Zaehler_starten(bild);
    if (!Blppuffer(bild, SInt32(breite), SInt32(hoehe), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    if (bildtyp == 5 || mitalpha) {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        const UInt8* palette = d + kBlp1kopf;
        const UInt8* index = d + kBlp1indizes;
        const UInt8* alpha = index + pixel;
        for (UInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + SInt64(y) * zeilenbytes;
            for (UInt32 x = 0; x < breite; ++x, z += 4) {
                const std::size_t i = std::size_t(y) * breite + x;
                // Palette entries are stored blue, green, red, alpha.
                const UInt8* f = palette + 4 * index[i];
                z[0] = alphabytes ? alpha[i] : mitalpha || palettendeckung ? f[3] : UInt8(255 - f[3]);
                z[1] = f[2];
                z[2] = f[1];
                z[3] = f[0];
            }
        }
    }
    Blpalpha(bild, modus);
    Zaehler_stoppen(bild);
    return true;
}

}  // namespace

Boolean Blpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 8) return false;
    const bool blp1 = std::memcmp(puffer, "BLP1", 4) == 0;
    const bool blp2 = std::memcmp(puffer, "BLP2", 4) == 0;
    if (!blp1 && !blp2) return false;
    const Boolean ok = blp1 ? Blp1lesen(bild, puffer, laenge, datei, modus, prozent)
                            : Blp2lesen(bild, reinterpret_cast<const UInt8*>(puffer), laenge, modus);
    if (!ok) return false;
    bild->Formatname = Str255("BLP");
    bild->Formatcode = blp1 ? FourCC("BLP1") : FourCC("BLP2");
    return true;
}

Boolean Wbzauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite) {
    (void)bild;
    (void)prozent;
    (void)seite;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "WBZ") && !(endung == "WBC") && dateityp != FourCC("WBZf")) return false;
    if (!puffer || laenge <= 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    static const UInt8 kBlock[4] = {'W', 'W', 'B', 'B'};
    static const UInt8 kJpeg[3] = {0xFF, 0xD8, 0xFF};
    const bool bilder = std::search(d, d + laenge, kBlock, kBlock + 4) != d + laenge ||
                        std::search(d, d + laenge, kJpeg, kJpeg + 3) != d + laenge;
    if (bilder) ALRTOK(kMeldungwbz, dateiname, Str255(), modus);
    return false;
}
