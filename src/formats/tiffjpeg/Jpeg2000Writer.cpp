// The JPEG 2000 writer of save code 69: the pixels brought into a form the
// codec takes (8-bit grey, 32-bit RGB with or without alpha, CMYK), the
// metadata the image carries (ICC profile, IPTC, XMP, resolution) and the
// rate from the three JPEG 2000 save settings (lossless, by quality, by
// maximum file size), handed to the codec module.
//
// The file is made with Dateianlegenundoeffnen, so the codec writes into a
// hidden file beside the target that takes the target's place only when the
// whole file was written; a failed write leaves nothing behind.
#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvProfileFiles.h"
#include "codecs/Jpeg2000Codec.h"
#include "formats/tiffjpeg/Jpeg2000.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "platform/quickdraw/QuickDraw.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "processing/ColourConversion.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Notealrtausfuehren;

namespace {

constexpr OSType kEigenercreator = FourCC("PXVN");
constexpr OSType kTypjp2 = FourCC("jp2 ");
constexpr SInt16 kNotizfarben = 32;  // note: the colours are converted
// Farbmodus value that selects the CMYK path: Jpeg2000einpacken then encodes the record's
// Cmykgworld, and Jpeg2000schreiben gives the codec the CMYK layout and no profile.
constexpr SInt32 kFarbmoduscmyk = 5;

// A handle's bytes, locked for the time of the write.
class Gesperrt {
public:
    // A nil, emptied or zero-length handle is left alone: daten stays null and laenge 0, which is
    // what the codec then gets for that kind of metadata. The old state is kept so that a handle
    // already locked by someone else stays locked afterwards.
    explicit Gesperrt(Handle h) : h_(h) {
        if (h_ && *h_ && GetHandleSize(h_) > 0) {
            zustand_ = HGetState(h_);
            HLock(h_);
            laenge = SInt32(GetHandleSize(h_));
            daten = *h_;
        }
    }
    ~Gesperrt() {
        // daten is set only after the lock was taken, so it also tells whether there is a state to
        // restore.
        if (daten) HSetState(h_, zustand_);
    }
    // Copying is barred because the first copy to go would restore the handle's state while the
    // other still points at its bytes.
    Gesperrt(const Gesperrt&) = delete;
    Gesperrt& operator=(const Gesperrt&) = delete;
    const void* daten = nullptr;
    SInt32 laenge = 0;

private:
    Handle h_;
    SInt8 zustand_ = 0;
};

// Whole dots per inch for the codec: 299.6 becomes 300, a huge but valid value such as 5000000 is
// cut to 1000000, and zero, negative, infinite or NaN values become 0.
SInt32 Dpi(double aufloesung) {
    if (!std::isfinite(aufloesung) || aufloesung <= 0) return 0;
    return SInt32(std::min(std::lround(aufloesung), 1000000L));
}

// A match of either palette variant keeps an 8-bit picture on the grey path; Graukopie then evens
// out the difference by looking every pixel up in the palette.
bool Graupalette(const Bildrec* bild) {
    return Graustufenpalette(bild->Bildpalette, 8, false) || Graustufenpalette(bild->Bildpalette, 8, true);
}

// The 8-bit source as grey levels in an ascending ramp: each index becomes
// the grey of its palette entry.
SInt32 Graukopie(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, GWorldPtr& ziel,
                 CTabHandle& tabelle) {
    Bildpalette rampe;
    Graustufenpalettesetzen(rampe, 8, false);
    // On failure whatever was already made stays in `tabelle` and `ziel`; Jpeg2000einpacken
    // disposes of both on success and failure alike.
    SInt32 err = PrvNewCTab(rampe, &tabelle, 8);
    if (err == noErr) err = PrvNewGWorld(&ziel, breite, hoehe, 8, tabelle);
    if (err != noErr) return err;
    pv::bridges::GWorldLock q(quelle), z(ziel);
    const auto* von = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* nach = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    // The two worlds may pad their rows differently, so each has its own row step.
    const std::size_t vonzeile = std::size_t(PrvGetRowBytes(quelle)), nachzeile = std::size_t(PrvGetRowBytes(ziel));
    // Red stands for the grey, since the palette has passed Graupalette. The high byte of the
    // 16-bit value is the level: 0x8080 gives 0x80. Where index 0 is white (0xFFFF), it becomes
    // 255, so the copy fits the ascending ramp.
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x)
            nach[std::size_t(y) * nachzeile + std::size_t(x)] =
                UInt8(bild->Bildpalette[von[std::size_t(y) * vonzeile + std::size_t(x)]].red >> 8);
    return noErr;
}

}  // namespace

// Does no pixel conversion: the caller must bring 32-bit RGB, an 8-bit grey ramp or the CMYK
// world. Errors of the profile, the codec and the closing are shown here, so a caller need not
// report them again.
bool Jpeg2000schreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       OSType dateityp, bool fortschritt, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    const Str255 dateiname(ziel.name);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    // The flag comes from the record and not from `quelle`; with Farbmodus 5 the caller therefore
    // has to pass the CMYK world.
    const bool cmyk = bild->Farbmodus == kFarbmoduscmyk;

    // The embedded profile, for RGB pixels only.
    Ptr profil = nullptr;
    SInt32 profillaenge = 0;
    if (bild->Farbprofilaktiv && !cmyk && !bild->Cmykkonvertiert && !bild->Labkonvertiert && tiefe == 32) {
        const OSErr err = PrvFlattenProfile(bild->Farbprofilspec, bild->Farbprofilname, profillaenge, profil);
        // A profile that cannot be flattened does not stop the save: an error is shown, an empty
        // result is dropped silently, and the file is written without a profile.
        if (err != noErr || !profil || profillaenge <= 0) {
            if (err != noErr) Systemalrtausfuehren(err, dateiname, modus);
            PrvDisposePtr(&profil);
            profillaenge = 0;
        }
    }
    Handle iptc = bild->Iptcdaten ? Iptcrecorderzeugen(bild->Iptcdaten) : nullptr;
    bool ok = false;
    {
        // Both locks end with this inner block. The IPTC handle is disposed of behind it; inside
        // the block, the destructor would later set the state of a handle that is gone.
        const Gesperrt iim(iptc), xmp(bild->Xmphdl);
        // Any depth other than 32 without CMYK counts as grey, so a 16-bit world must not arrive
        // here.
        const SInt32 layout = cmyk ? kJp2LayoutCmyk : tiefe == 32 ? kJp2LayoutRgb : kJp2LayoutGrau;

        SInt16 datei = 0;
        if (Dateianlegenundoeffnen(ziel, kEigenercreator, dateityp, datei, false, modus)) {
            const Parameterrec& p = pv::prefs::Settings();
            bool verlustbehaftet = true;
            SInt32 grenze = 0, qualitaet = 0;
            // Kind 0 is lossless, kind 1 uses the quality setting, and any other value goes by
            // file size. The limit stays 0 in the first two cases, the quality in the last.
            if (p.Savejpeg2000kind == 0) {
                verlustbehaftet = false;
                qualitaet = 100;
            } else if (p.Savejpeg2000kind == 1) {
                qualitaet = p.Savejpeg2000quality;
            } else {
                // The setting counts units of 1024 bytes: 500 gives 512000. The product is formed
                // in 64 bits because 2097152 * 1024 is already one more than SInt32 holds; it is
                // then cut to 0x7FFFFFFF, and a negative setting to 0.
                grenze = SInt32(std::clamp<SInt64>(SInt64(p.Savejpeg2000maxfilesize) * 1024, 0, 0x7FFFFFFF));
            }
            if (fortschritt && prozent) Prozentbalkenzeichnen(prozent, true);
            // The codec is given this flag and the pixels of `quelle`, but not the alpha world
            // itself.
            const bool alpha = bild->Alphagworld != nullptr && tiefe == 32 && layout == kJp2LayoutRgb;

            pv::bridges::GWorldLock sperre(quelle);
            const SInt16 err = Jpeg2000WriteOpen(
                datei, PrvGetBaseAddr(quelle), PrvGetRowBytes(quelle), breite, hoehe, layout, profil, profillaenge,
                iim.daten, iim.laenge, xmp.daten, xmp.laenge, Dpi(bild->Aufloesungx), Dpi(bild->Aufloesungy),
                verlustbehaftet, grenze, qualitaet, prozent, alpha);
            if (err != noErr) {
                Systemalrtausfuehren(err, dateiname, modus);
                pv::io::AbandonFile(datei);
            } else {
                // Success depends on the close as well, since an error here means the file did not
                // reach its place although the codec was content.
                const OSErr zu = Dateischliessen(datei);
                if (zu != noErr) Systemalrtausfuehren(zu, dateiname, modus);
                ok = zu == noErr;
            }
        }
    }
    if (iptc) DisposeHandle(iptc);
    PrvDisposePtr(&profil);
    return ok;
}

bool Jpeg2000einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, bool notiz,
                       bool fortschritt, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    const Str255 dateiname(ziel.name);
    pv::bridges::GWorldLock sperre(quelle);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    // An 8-bit picture with a coloured palette is not grey: it takes the 32-bit path below and, if
    // `notiz` allows it, brings up the note first.
    const bool grau = tiefe == 8 && Graupalette(bild);
    if (tiefe != 32 && !grau && notiz) Notealrtausfuehren(kNotizfarben, dateiname, modus);

    GWorldPtr eigener = nullptr;
    CTabHandle tabelle = nullptr;
    // `kodieren` is a borrowed pointer to the source, the record's CMYK world or `eigener`. Only
    // `eigener` and `tabelle` belong to this function and are disposed of at the end.
    GWorldPtr kodieren = quelle;
    SInt32 kbreite = breite, khoehe = hoehe;
    SInt32 err = noErr;
    if (grau) {
        err = Graukopie(bild, quelle, breite, hoehe, eigener, tabelle);
        kodieren = eigener;
    } else if (bild->Farbmodus == kFarbmoduscmyk) {
        // The result is picked up from bild->Cmykgworld and remains the record's property. If it
        // is missing, that is reported as a lack of memory.
        Convertrgbtocmyk(bild, modus, prozent);
        kodieren = bild->Cmykgworld;
        if (!kodieren) {
            err = memFullErr;
        } else {
            SInt32 w = 0, h = 0;
            PrvGetGWorldSize(kodieren, &w, &h);
            // The CMYK world may be smaller than the size asked for; the smaller measure keeps the
            // codec inside its pixels.
            kbreite = std::min(kbreite, w);
            khoehe = std::min(khoehe, h);
        }
    } else if (tiefe != 32) {
        err = PrvNewGWorld(&eigener, breite, hoehe, 32, nullptr);
        if (err == noErr) {
            Rect von{}, nach{};
            PrvGetGWorldBounds(quelle, &von);
            // The source rectangle is cut to breite x hoehe from its own origin, so it is as large
            // as the new world and the copy is not scaled.
            von.right = SInt16(von.left + breite);
            von.bottom = SInt16(von.top + hoehe);
            PrvGetGWorldBounds(eigener, &nach);
            Prvcopybitsgworldtogworld(quelle, eigener, von, nach, srcCopy, nullptr);
        }
        kodieren = eigener;
    }
    bool ok = false;
    // Only failures of the preparation are reported here; Jpeg2000schreiben has shown its own.
    if (err != noErr || !kodieren) {
        Systemalrtausfuehren(SInt16(err != noErr ? err : memFullErr), dateiname, modus);
    } else {
        ok = Jpeg2000schreiben(bild, kodieren, kbreite, khoehe, ziel, kTypjp2, fortschritt, modus, prozent);
    }
    PrvDisposeGWorld(&eigener);
    PrvDisposeCTab(&tabelle);
    return ok;
}
