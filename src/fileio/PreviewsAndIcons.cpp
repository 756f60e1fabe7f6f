// Custom icons of image files: the file is loaded without a window at the
// largest icon size, its icon family is made from the pixels (the alpha
// channel as mask) and set as the file's custom icon (bridges/PrvIconFamily.h:
// the desktop's thumbnails, and the icon resource of files that carry
// resources already). The file itself is not rewritten, so its dates stay.
#include "fileio/PreviewsAndIcons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "effects/Scaling.h"
#include "foundation/RunState.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "foundation/Strings.h"
#include "platform/resources/Resources.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace {

// The largest icon element: the image is loaded no larger than this.
constexpr SInt32 kIconseite = 512;
constexpr OSErr kZugriffverweigert = -5000;
constexpr SInt16 kZugriffalert = 2020;    // once a run: access denied
constexpr SInt16 kZugriffmeldung = 182;   // message: access to the file is denied

}  // namespace

bool Bildiconerzeugen(const FSSpec& datei, bool leise) {
    G_abbrechen = false;
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, datei, false, 1, false, true, kIconseite, kIconseite, false, nullptr, nullptr) ||
        !bild) {
        // Files that cannot be loaded are skipped; the readers have said why.
        return !G_abbrechen;
    }
    OSErr status = memFullErr;
    if (bild->Bildgworld && Pixmapnach32bit(bild, false, 0, 1)) {
        GWorldPtr maske = PrvIconMaskFromAlpha(bild->Alphagworld);
        Handle familie = nullptr;
        {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            familie = PrvMakeIconFamily(bild->Bildgworld, maske, false, false, nullptr);
        }
        PrvDisposeGWorld(&maske);
        if (familie) {
            status = PrvSetCustomIcon(datei, familie);
            DisposeHandle(familie);
        }
    }
    Fensterinhaltloeschen(bild);
    if (status != noErr && !leise) Systemalrtausfuehren(status, Str255(datei.name), 3);
    return status == noErr;
}

namespace {
constexpr SInt16 kEigenesiconid = -16455;  // the custom icon resources of a file
}  // namespace

bool Hateigenesicon(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (endung == "ICNS") return true;
    const ResFileRefNum vorher = CurResFile();
    SetResLoad(false);
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    bool hat = false;
    if (ref != -1) {
        hat = Get1Resource(FourCC("icns"), kEigenesiconid) || Get1Resource(FourCC("icl8"), kEigenesiconid);
        CloseResFile(ref);
    }
    SetResLoad(true);
    UseResFile(vorher);
    return hat;
}

bool Bildiconergaenzen(const FSSpec& datei, bool leise) {
    if (pv::prefs::Settings().Saveaddicononly != 0 && Hateigenesicon(datei)) return true;
    return Bildiconerzeugen(datei, leise);
}

namespace {

// Access denied (-5000) is reported once in batch, slideshow and browser work
// (alert 2020; a new browser window lets it show again), so that a folder of
// locked files asks for one answer; elsewhere with the file's name (message
// 182).
void Fehlermelden(const FSSpec& datei, OSErr status, SInt32 modus, bool meldungen) {
    if (status == noErr) return;
    const Str255 name(datei.name);
    if (!meldungen) {
        Diagnosezeileausgeben("Pixvane preview creation of file " + pv::files::RealNamesInText(datei.name.view()) +
                                  " failed with error: " +
                              std::to_string(status));
        return;
    }
    if (status == kZugriffverweigert) {
        if (modus == 1 || modus == 2 || modus == 4) {
            if (!G_previewwarnunggezeigt) Alrtausfuehren(kZugriffalert, modus);
            G_previewwarnunggezeigt = true;
        } else {
            ALRTOK(kZugriffmeldung, name, Str255(), modus);
        }
        return;
    }
    Systemalrtausfuehren(status, name, modus);
}

// The icon family of a 32-bit buffer and its alpha channel, set as the
// item's custom icon.
OSErr Iconsetzen(const FSSpec& datei, GWorldPtr farbe, GWorldPtr alpha) {
    GWorldPtr maske = PrvIconMaskFromAlpha(alpha);
    Handle familie = nullptr;
    {
        pv::bridges::GWorldLock sperre(farbe);
        familie = PrvMakeIconFamily(farbe, maske, false, false, nullptr);
    }
    PrvDisposeGWorld(&maske);
    if (!familie) return memFullErr;
    const OSErr status = PrvSetCustomIcon(datei, familie);
    DisposeHandle(familie);
    return status;
}

// Loads the file without a window; nil when it cannot be loaded.
Bildrec* Laden(const FSSpec& datei, bool rohimport, SInt32 modus, SInt32 seite) {
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, datei, rohimport, modus, false, seite > 0, seite, seite, false, nullptr, nullptr) ||
        !bild)
        return nullptr;
    if (!bild->Bildgworld || !Pixmapnach32bit(bild, false, 0, 1)) {
        Fensterinhaltloeschen(bild);
        return nullptr;
    }
    return bild;
}

}  // namespace

SInt32 Vorschauseite() {
    const auto& p = pv::prefs::Settings();
    if (p.Savecreate512x512icons) return 512;
    if (p.Savecreate256x256icons) return 256;
    return 128;
}

bool Doaddpreview(const FSSpec& datei, SInt32 modus, bool browseraktualisieren, bool meldungen, GWorldPtr vorschau,
                  GWorldPtr alpha, const Rect& rechteck, bool hatvorschau, bool haticon) {
    // The preview and the icons are one thing here: the desktop's thumbnail.
    if (hatvorschau && haticon) return true;
    OSErr status = paramErr;
    SInt32 breite = 0, hoehe = 0;
    if (vorschau) PrvGetGWorldSize(vorschau, &breite, &hoehe);
    if (vorschau && PrvGetPixelDepth(vorschau) == 32 && rechteck.right - rechteck.left == breite &&
        rechteck.bottom - rechteck.top == hoehe)
        status = Iconsetzen(datei, vorschau, alpha);
    Fehlermelden(datei, status, modus, meldungen);
    if (status == noErr && browseraktualisieren) pv::services::Refreshdatei(datei);
    return status == noErr;
}

bool Bildgworldholen(const FSSpec& datei, bool rohimport, SInt32 modus, GWorldPtr& vorschau, GWorldPtr& alpha,
                     Rect& rechteck, bool hatvorschau, bool haticon) {
    vorschau = nullptr;
    alpha = nullptr;
    rechteck = Rect{};
    // A browser task's load leaves the main thread's stop request alone.
    if (modus != 4) G_abbrechen = false;
    if (hatvorschau && haticon) return false;
    Bildrec* bild = Laden(datei, rohimport, modus, Vorschauseite());
    if (!bild) return false;
    if (bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) != 8) PrvDisposeGWorld(&bild->Alphagworld);
    if (!bild->Alphagworld && bild->Transparenzaktiv && !pv::prefs::Settings().Saveignoretransparenyforicon)
        Alphakanalaustransparenz(bild, false);
    // Readers may give more than asked for: the preview fits the side.
    const SInt32 seite = Vorschauseite();
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    if (breite > seite || hoehe > seite) {
        const double f = double(seite) / double(std::max(breite, hoehe));
        const SInt32 b = std::max<SInt32>(1, SInt32(std::lround(breite * f)));
        const SInt32 h = std::max<SInt32>(1, SInt32(std::lround(hoehe * f)));
        if (Doskalieren(bild, 0, 0, b, h, true, false, modus, nullptr, 3, 0) != noErr) {
            Fensterinhaltloeschen(bild);
            return false;
        }
        PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    }
    vorschau = bild->Bildgworld;
    bild->Bildgworld = nullptr;
    alpha = bild->Alphagworld;
    bild->Alphagworld = nullptr;
    rechteck = Rect{0, 0, SInt16(hoehe), SInt16(breite)};
    Fensterinhaltloeschen(bild);
    return true;
}

GWorldPtr Bildpreviewholen(const FSSpec& datei, SInt32 modus, SInt32 seite) {
    Bildrec* bild = Laden(datei, false, modus, seite);
    if (!bild) return nullptr;
    GWorldPtr welt = bild->Bildgworld;
    bild->Bildgworld = nullptr;
    Fensterinhaltloeschen(bild);
    return welt;
}
