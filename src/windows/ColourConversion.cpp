#include "windows/ColourConversion.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kOeffnenbrowser = 4;  // opening mode of the browser
constexpr UInt16 kErsterwindowstexttag = 40091;  // title, comment, author, keywords, subject
constexpr UInt16 kLetzterwindowstexttag = 40095;

// Profile data held in memory: read from a file (a pointer block) or a
// built-in profile (a handle); each is released by its own kind.
struct Profildaten {
    Ptr block = nullptr;
    Handle hdl = nullptr;
    SInt32 laenge = 0;

    Profildaten() = default;
    Profildaten(const Profildaten&) = delete;
    Profildaten& operator=(const Profildaten&) = delete;
    ~Profildaten() { Freigeben(); }

    const void* Daten() const { return block ? static_cast<const void*>(block) : hdl ? static_cast<const void*>(*hdl) : nullptr; }
    bool Vorhanden() const { return Daten() && laenge > 0; }

    void Freigeben() {
        if (block) DisposePtr(block);
        if (hdl) DisposeHandle(hdl);
        block = nullptr;
        hdl = nullptr;
        laenge = 0;
    }
    // The whole profile file; nothing when it cannot be read or is empty.
    void Dateilesen(const FSSpec& spec) {
        Freigeben();
        Ptr p = nullptr;
        SInt32 n = 0;
        if (PrvReadFileData(spec, p, n) == noErr && p && n > 0) {
            block = p;
            laenge = n;
        } else if (p) {
            DisposePtr(p);
        }
    }
    void Eingebautlesen(const char* name) {
        Freigeben();
        Handle h = nullptr;
        if (PrvLoadBuiltinProfile(Str31(name), h) == noErr && h) {
            hdl = h;
            laenge = SInt32(GetHandleSize(h));
        }
    }
};

// Resolves a profile alias of the folder record into the FSSpec;
// true when it resolved (a failed resolution leaves the FSSpec as it was).
bool Aufloesen(AliasHandle Folderrec::*alias, FSSpec& spec) {
    if (!G_folderptr) return false;
    FSSpec ergebnis = spec;
    if (Getaliasspecrec(G_folderptr->*alias, ergebnis) != noErr) return false;
    spec = ergebnis;
    return true;
}

// The CMYK profile the settings name, else the generic one of the system;
// false when there is neither (`spec` stays as it was).
bool Cmykprofilsuchen(FSSpec& spec) {
    return Aufloesen(&Folderrec::CMYKalias, spec) || PrvGenericCMYKProfile(spec) == noErr;
}

SInt32 Renderingcode() { return pv::prefs::Settings().Openiccconversion; }

using Sperre = pv::bridges::GWorldLock;

// Copies every row (width x 4 bytes) of one 32-bit buffer into another of the same size.
void Zeilenkopieren(GWorldPtr von, GWorldPtr nach) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(von, &w, &h);
    Sperre a(von), b(nach);
    const UInt8* s = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(von));
    UInt8* d = reinterpret_cast<UInt8*>(PrvGetBaseAddr(nach));
    const std::size_t srb = std::size_t(PrvGetRowBytes(von)), drb = std::size_t(PrvGetRowBytes(nach));
    const std::size_t bytes = std::min({4 * std::size_t(w), srb, drb});
    for (SInt32 y = 0; y < h; ++y) std::memcpy(d + drb * std::size_t(y), s + srb * std::size_t(y), bytes);
}

// The conversion without profiles (no CMYK profile anywhere, or none the
// engine could use): each ink and the black filter the white of the paper,
// R = (255 - C)(255 - K) / 255 and the same for G and B, the conversion
// other programs make without profiles.
void Einfachkonvertieren(GWorldPtr cmyk, GWorldPtr rgb) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(cmyk, &w, &h);
    Sperre a(cmyk), b(rgb);
    const UInt8* s = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(cmyk));
    UInt8* d = reinterpret_cast<UInt8*>(PrvGetBaseAddr(rgb));
    const std::size_t srb = std::size_t(PrvGetRowBytes(cmyk)), drb = std::size_t(PrvGetRowBytes(rgb));
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* sz = s + srb * std::size_t(y);
        UInt8* dz = d + drb * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x) {
            const UInt8* c = sz + 4 * std::size_t(x);
            UInt8* o = dz + 4 * std::size_t(x);
            const int weiss = 255 - c[3];
            o[0] = 0;
            for (int i = 0; i < 3; ++i) o[1 + i] = UInt8(((255 - c[i]) * weiss + 127) / 255);
        }
    }
}

Prozentdialogrec* Fortschrittoeffnen(SInt32 modus) {
    Prozentdialogrec* rec = Infodialogzeichnen(0, Str255(), Str255(), modus);
    Infotitelausgebennr(rec, kFarbkonvertierungtitel);
    Prozentbalkenzeichnen(rec, false);
    return rec;
}

// One run of the profile engine from Cmykgworld into Bildgworld with the
// image's current profiles (the built-in sRGB when no RGB profile can be read).
SInt16 Cmykprofilkonvertierung(Bildrec* bild, SInt32 modus) {
    Profildaten cmyk, rgb;
    if (bild->Cmykprofilaktiv) cmyk.Dateilesen(bild->Cmykprofilspec);
    // A profile file that cannot be read is no error of the engine: the
    // caller goes on to the next profile without a message.
    if (!cmyk.Vorhanden()) return -1;
    if (bild->Farbprofilaktiv) rgb.Dateilesen(bild->Farbprofilspec);
    if (!rgb.Vorhanden()) {
        rgb.Eingebautlesen("sRGB.icc");
        bild->Farbprofilaktiv = false;
    }
    Prozentdialogrec* rec = Fortschrittoeffnen(modus);
    const SInt16 status = PrvConvertCMYKToRGB(bild->Cmykgworld, bild->Bildgworld, cmyk.Daten(), cmyk.laenge, rgb.Daten(),
                                              rgb.laenge, rec, Renderingcode(), modus);
    Infodialogloeschen(rec);
    return status;
}

}  // namespace

SInt32 Convertcmyktorgb(Bildrec* bild, SInt32 modus, bool keepProfiles) {
    if (!bild || !bild->Bildgworld || PrvGetPixelDepth(bild->Bildgworld) != 32) return paramErr;
    if (!keepProfiles) {
        bild->Cmykprofilaktiv = bild->Farbprofilaktiv;
        bild->Cmykprofilspec = bild->Farbprofilspec;
        bild->Farbprofilaktiv = Aufloesen(&Folderrec::RGBalias, bild->Farbprofilspec);
    }
    if (!bild->Cmykprofilaktiv) bild->Cmykprofilaktiv = Cmykprofilsuchen(bild->Cmykprofilspec);
    if (!bild->Farbprofilaktiv) bild->Farbprofilaktiv = Aufloesen(&Folderrec::RGBalias, bild->Farbprofilspec);

    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    PrvDisposeGWorld(&bild->Cmykgworld);
    const SInt32 err = PrvNewGWorld(&bild->Cmykgworld, w, h, 32, nullptr);
    if (err != noErr) return err;

    bild->Bildausgegraut = true;
    Zeilenkopieren(bild->Bildgworld, bild->Cmykgworld);

    SInt16 status = -1;
    if (!bild->Cmykprofilaktiv) {
        // Neither the file, the settings nor the system have a CMYK profile:
        // nothing for the engine to convert from, and nothing to report.
        Einfachkonvertieren(bild->Cmykgworld, bild->Bildgworld);
        bild->Bildausgegraut = false;
        Invalfenster(bild->Bildfenster);
        return noErr;
    }
    if (Renderingcode() == 1 && bild->Cmykprofilaktiv && bild->Farbprofilaktiv)
        status = PrvMatchCMYKToRGB(bild->Cmykgworld, bild->Bildgworld, bild->Cmykprofilspec, bild->Farbprofilspec);
    if (status != noErr) {
        status = Cmykprofilkonvertierung(bild, modus);
        if (status != noErr) {
            // The file's profile was unusable: the settings' profiles, else
            // the generic CMYK profile; without any, the conversion without
            // profiles (the engine is not asked to convert from nothing).
            bild->Farbprofilaktiv = Aufloesen(&Folderrec::RGBalias, bild->Farbprofilspec);
            bild->Cmykprofilaktiv = Cmykprofilsuchen(bild->Cmykprofilspec);
            status = bild->Cmykprofilaktiv ? Cmykprofilkonvertierung(bild, modus) : SInt16(-1);
            if (status != noErr) Einfachkonvertieren(bild->Cmykgworld, bild->Bildgworld);
        }
    }
    bild->Bildausgegraut = false;
    Invalfenster(bild->Bildfenster);
    return status;
}

SInt32 Labnachrgb(Bildrec* bild, SInt32 modus) {
    if (!bild || !bild->Bildgworld || PrvGetPixelDepth(bild->Bildgworld) != 32) return paramErr;
    const bool dateiprofil = bild->Farbprofilaktiv;
    const FSSpec dateiprofilspec = bild->Farbprofilspec;
    bild->Bildausgegraut = true;

    Profildaten lab, rgb;
    if (dateiprofil) lab.Dateilesen(dateiprofilspec);
    if (!lab.Vorhanden()) lab.Eingebautlesen("lab.icc");

    bool aufgeloest = Aufloesen(&Folderrec::SRGBalias, bild->Farbprofilspec);
    if (!aufgeloest) aufgeloest = Aufloesen(&Folderrec::RGBalias, bild->Farbprofilspec);
    bild->Farbprofilaktiv = aufgeloest;
    if (aufgeloest) rgb.Dateilesen(bild->Farbprofilspec);
    if (!rgb.Vorhanden()) {
        // The image carries the profile used: the built-in one has no file.
        rgb.Eingebautlesen("sRGB.icc");
        bild->Farbprofilaktiv = false;
    }

    Prozentdialogrec* rec = Fortschrittoeffnen(modus);
    const SInt16 status = PrvConvertLabToRGB(bild->Bildgworld, lab.Daten(), lab.laenge, rgb.Daten(), rgb.laenge, rec,
                                             Renderingcode(), modus);
    Infodialogloeschen(rec);
    lab.Freigeben();
    rgb.Freigeben();
    bild->Bildausgegraut = false;
    Invalfenster(bild->Bildfenster);
    return status;
}

SInt32 Convertrgbtocmyk(Bildrec* bild, SInt32 modus, Prozentdialogrec* progress) {
    if (!bild || !bild->Bildgworld || PrvGetPixelDepth(bild->Bildgworld) != 32) return paramErr;
    if (!bild->Bildveraendert && bild->Cmykgworld) return noErr;
    if (!bild->Farbprofilaktiv) bild->Farbprofilaktiv = Aufloesen(&Folderrec::RGBalias, bild->Farbprofilspec);
    if (!bild->Cmykprofilaktiv) bild->Cmykprofilaktiv = Cmykprofilsuchen(bild->Cmykprofilspec);

    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    PrvDisposeGWorld(&bild->Cmykgworld);
    const SInt32 err = PrvNewGWorld(&bild->Cmykgworld, w, h, 32, nullptr);
    if (err != noErr) return err;

    Profildaten rgb, cmyk;
    if (bild->Farbprofilaktiv) rgb.Dateilesen(bild->Farbprofilspec);
    if (!rgb.Vorhanden()) rgb.Eingebautlesen("sRGB.icc");
    if (bild->Cmykprofilaktiv) cmyk.Dateilesen(bild->Cmykprofilspec);
    Infotitelausgebennr(progress, kFarbkonvertierungtitel);
    Prozentbalkenzeichnen(progress, false);
    SInt16 status = PrvConvertRGBToCMYK(bild->Bildgworld, bild->Cmykgworld, rgb.Daten(), rgb.laenge, cmyk.Daten(),
                                        cmyk.laenge, progress, Renderingcode(), -1);
    if (status != noErr) {
        FSSpec zweite;
        if (Cmykprofilsuchen(zweite)) {
            cmyk.Dateilesen(zweite);
            status = PrvConvertRGBToCMYK(bild->Bildgworld, bild->Cmykgworld, rgb.Daten(), rgb.laenge, cmyk.Daten(),
                                         cmyk.laenge, progress, Renderingcode(), modus);
            if (status == noErr) {
                bild->Cmykprofilspec = zweite;
                bild->Cmykprofilaktiv = true;
            }
        }
    }
    // A copy that holds no converted pixels must never be saved as the
    // image's CMYK values.
    if (status != noErr) PrvDisposeGWorld(&bild->Cmykgworld);
    return status;
}

void Orientierungkorrigieren(Bildrec* bild, SInt32 modus) {
    if (!bild) return;
    if (bild->Exifdaten && ExifHasDoubleOrientation(bild->Exifdaten)) {
        ExifRemoveDoubleOrientation(bild->Exifdaten);
        if (modus != kOeffnenbrowser) ExifTagsToText(bild->Exifdaten);
    }

    const SInt32 v = bild->Exiforientierung;
    auto drehen = [&] { return Drehenum90grad(bild, false, true, 2, true); };
    auto senkrecht = [&] { Spiegelnanderxachse(bild, true, 2, false); };
    auto waagrecht = [&] { Spiegelnanderyachse(bild, true, 2, false); };
    switch (v) {
        case 2: waagrecht(); bild->Exiforientierung = 1; break;
        case 3: senkrecht(); waagrecht(); bild->Exiforientierung = 1; break;
        case 4: senkrecht(); bild->Exiforientierung = 1; break;
        case 5:
            if (drehen()) senkrecht();
            bild->Exiforientierung = 1;
            break;
        case 6:
            if (drehen()) {
                senkrecht();
                waagrecht();
                bild->Exiforientierung = 1;
            }
            break;
        case 7:
            if (drehen()) waagrecht();
            bild->Exiforientierung = 1;
            break;
        case 8:
            if (drehen()) bild->Exiforientierung = 1;
            break;
        default: break;
    }

    // Only an orientation that asked for a change is noted (an invalid value
    // turned nothing).
    if (v >= 2 && v <= 8) {
        Exiforientationzuruecksetzen(bild);
        Str255 notiz;
        Stringholen(kOrientierungkorrigiertnotiz, notiz);
        bild->Formatname.append(' ');
        bild->Formatname.append(notiz);
        bild->Orientierungskennung = false;
    }

    if (bild->Exifdaten) {
        bool geloescht = false;
        for (UInt16 tag = kErsterwindowstexttag; tag <= kLetzterwindowstexttag; ++tag) {
            SInt32 index = 0, verzeichnis = 0;
            if (ExifNextTagIndex(index, tag, verzeichnis, bild->Exifdaten)) {
                ExifDeleteTagAt(index, bild->Exifdaten);
                geloescht = true;
            }
        }
        if (geloescht) ExifTagsToText(bild->Exifdaten);
    }

    bild->Bildveraendert = false;
    bild->Framegeaendert = false;
}
