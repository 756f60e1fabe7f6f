#include "browser/IconFiles.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

#include <vector>

namespace {

constexpr SInt16 kMeldungnichtschreibbar = 341;  // list 400: this format cannot be written

// A 32-bit copy of a buffer of another depth (nil when memory is short).
GWorldPtr Kopie32(GWorldPtr quelle) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    GWorldPtr kopie = nullptr;
    if (PrvNewGWorld(&kopie, breite, hoehe, 32, nullptr) != noErr || !kopie) return nullptr;
    Rect von, nach;
    PrvGetGWorldBounds(quelle, &von);
    PrvGetGWorldBounds(kopie, &nach);
    GWorldRetten();
    {
        pv::bridges::GWorldLock a(quelle), b(kopie);
        PrvSetGWorld(kopie);
        Prvcopybitsgworldtogworld(quelle, kopie, von, nach, srcCopy, nullptr);
    }
    GWorldRestaurieren();
    return kopie;
}

// The icon mask of an alpha channel of that size.
GWorldPtr Maske(GWorldPtr alpha, SInt32 breite, SInt32 hoehe) {
    if (!alpha) return nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(alpha, &w, &h);
    return w == breite && h == hoehe ? PrvIconMaskFromAlpha(alpha) : nullptr;
}

// The family with only the elements of the sizes wanted.
Handle Auswahl(Handle alle, bool mit256, bool mit512) {
    Handle familie = PrvBuildIconFamily(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    if (!familie) return nullptr;
    std::vector<OSType> typen{FourCC("il32"), FourCC("l8mk"), FourCC("ih32"), FourCC("h8mk"), FourCC("it32"),
                              FourCC("t8mk")};
    if (mit256) typen.push_back(FourCC("ic08"));
    if (mit512) typen.push_back(FourCC("ic09"));
    for (const OSType typ : typen) {
        Handle daten = PrvGetIconFamilyData(alle, typ);
        if (!daten) continue;
        const OSErr err = PrvSetIconFamilyData(familie, typ, *daten, std::size_t(GetHandleSize(daten)));
        DisposeHandle(daten);
        if (err != noErr) {
            DisposeHandle(familie);
            return nullptr;
        }
    }
    return familie;
}

}  // namespace

bool Foldericoneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                         SInt32 modus, bool icnsdatei) {
    if (!icnsdatei) {
        ALRTOK(kMeldungnichtschreibbar, Str255(ziel.name), Str255(), modus);
        return false;
    }
    if (!quelle) return false;
    GWorldPtr eigene = PrvGetPixelDepth(quelle) == 32 ? nullptr : Kopie32(quelle);
    GWorldPtr pixel = PrvGetPixelDepth(quelle) == 32 ? quelle : eigene;
    if (!pixel) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(pixel, &w, &h);
    GWorldPtr maske = bild ? Maske(bild->Alphagworld, w, h) : nullptr;
    Handle alle = nullptr;
    {
        pv::bridges::GWorldLock sperre(pixel);
        alle = PrvMakeIconFamily(pixel, maske, false, false, nullptr);
    }
    PrvDisposeGWorld(&maske);
    PrvDisposeGWorld(&eigene);
    const Parameterrec& p = pv::prefs::Settings();
    const bool mit256 = p.Savecreate256x256icons != 0 && breite >= 256 && hoehe >= 256;
    const bool mit512 = p.Savecreate512x512icons != 0 && breite >= 512 && hoehe >= 512;
    Handle familie = alle ? Auswahl(alle, mit256, mit512) : nullptr;
    if (alle) DisposeHandle(alle);
    if (!familie) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    SInt16 ref = 0;
    bool ok = Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("icns"), ref, false, modus);
    if (ok) {
        HLock(familie);
        ok = Blockschreiben(ref, SInt32(GetHandleSize(familie)), *familie, modus);
        HUnlock(familie);
        if (!ok)
            pv::io::AbandonFile(ref);
        else
            ok = Dateischliessen(ref) == noErr;
    }
    DisposeHandle(familie);
    return ok;
}
