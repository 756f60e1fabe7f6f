/*
 * Saves an image as an icon in one of two forms: a file whose data fork is an icon family, or an
 * empty file that carries the image as its custom icon. Foldericoneinpacken chooses by
 * `icnsdatei`. For the family it brings the pixels to 32 bits, derives a mask from the alpha
 * channel, has the elements built, filters them by size and writes the result. For the custom icon
 * it hands over to IconFilesEigenesicon, which builds the elements, replaces the target, adds the
 * resources and then sets the Finder flags.
 */
#include "browser/IconFiles.h"

#include "browser/CustomIcons.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

#include <vector>

namespace {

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
    // A mask must match the pixels in size; otherwise it is left out and the family is built
    // without one. The caller disposes the result.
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
        // An element the full family lacks is skipped, but a failure to add one gives up the whole
        // selection instead of returning an incomplete one. `alle` stays the caller's.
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

// A file that carries the image only as its custom icon: an empty data
// fork, and in its resource fork the 'icns' family and the classic icons
// (ICN#, icl4, icl8, ics#, ics4, ics8), all -16455, with the custom-icon
// flag set. The icon settings are forced for the call only.
bool IconFilesEigenesicon(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                          SInt32 modus) {
    pv::prefs::SettingsOverride erzwungen([](Parameterrec& p) {
        p.Saveaddicns = 1;
        p.Saveiconwithblackborder = 0;
        p.Savecreateicns = 1;
    });
    // A local copy, so changing the document view below leaves the global save settings alone.
    Speichereinstellungen einstellungen = G_saveprefsptr ? *G_saveprefsptr : Speichereinstellungen{};
    Speicherwortsetzen(einstellungen, kSpDokumentansicht, 0);
    Rect vorschaurechteck{}, bildrechteck{};
    GWorldPtr vorschau = nullptr;
    OSErr status = Referenzerzeugen(bild, quelle, breite, hoehe, vorschaurechteck, vorschau, FourCC("    "), false,
                                    einstellungen, bildrechteck);
    Iconelemente elemente{};
    Handle familie = nullptr;
    if (status == noErr) {
        GWorldPtr alpha = Iconmaskeerzeugen(bild, vorschaurechteck);
        status = Iconelementeerzeugen(bild, elemente, breite, hoehe, vorschaurechteck, vorschau, alpha, einstellungen);
        familie = Icnserzeugen(bild, vorschau, alpha, breite, hoehe, einstellungen);
        PrvDisposeGWorld(&alpha);
        PrvDisposeGWorld(&vorschau);
    }
    // The old target is deleted only once the icon elements are built, so an earlier failure
    // leaves it untouched. FSpDelete's result is ignored because there may be no such file yet;
    // ResError after FSpCreateResFile decides.
    if (status == noErr) {
        FSSpec d = ziel;
        FSpDelete(&d);
        FSpCreateResFile(&d, FourCC("????"), FourCC("????"), 0);
        status = ResError();
    }
    const ResFileRefNum vorher = CurResFile();
    if (status == noErr) {
        const ResFileRefNum ref = FSpOpenResFile(&ziel, fsRdWrPerm);
        // A failed open that leaves no error code still has to count as a failure, hence ioErr.
        status = ref == -1 ? (ResError() != noErr ? ResError() : OSErr(ioErr)) : OSErr(noErr);
        if (ref != -1) {
            UseResFile(ref);
            auto hinzufuegen = [&](Handle daten, OSType typ) {
                if (status != noErr || !daten) return;
                // AddResource takes over the handle it is given and CloseResFile frees it, while
                // `familie` and `elemente` are disposed below; without a copy they would be freed
                // twice. After a first error the remaining calls do nothing.
                Handle kopie = daten;
                if (HandToHand(&kopie) != noErr) {
                    status = memFullErr;
                    return;
                }
                AddResource(kopie, typ, -16455, Str255());
                status = ResError();
                if (status != noErr) DisposeHandle(kopie);
            };
            hinzufuegen(familie, FourCC("icns"));
            for (int i : {5, 6, 7, 10, 11, 12}) hinzufuegen(elemente[std::size_t(i)].daten, elemente[std::size_t(i)].typ);
            // Closing writes the added resources, so its error counts as well, unless an earlier
            // one is already held.
            CloseResFile(ref);
            if (status == noErr) status = ResError();
        }
    }
    UseResFile(vorher);
    if (status == noErr) {
        FInfo info{};
        status = FSpGetFInfo(&ziel, &info);
        info.fdType = info.fdCreator = FourCC("????");
        // The flags are added to those the file already has, and only after the resources were
        // written without an error.
        info.fdFlags = UInt16(info.fdFlags | kHasCustomIcon | kHasBeenInited);
        if (status == noErr) status = FSpSetFInfo(&ziel, &info);
    }
    Iconelementefreigeben(elemente);
    if (familie) DisposeHandle(familie);
    if (status != noErr) Systemalrtausfuehren(status, Str255(), modus);
    return status == noErr;
}

}  // namespace

bool Foldericoneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                         SInt32 modus, bool icnsdatei) {
    if (!quelle) return false;
    if (!icnsdatei) return IconFilesEigenesicon(bild, quelle, breite, hoehe, ziel, modus);
    // `eigene` stays nil for a 32-bit source, so disposing it later never frees the caller's
    // buffer.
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
    // The setting and both sides must allow an element: 300 x 260 can get the 256 one but not the
    // 512 one, and 600 x 200 gets neither.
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
        // The write uses the dereferenced pointer, so the block must not move meanwhile.
        HLock(familie);
        ok = Blockschreiben(ref, SInt32(GetHandleSize(familie)), *familie, modus);
        HUnlock(familie);
        // A failed write abandons the file instead of closing it; after a good one the result of
        // closing still decides.
        if (!ok)
            pv::io::AbandonFile(ref);
        else
            ok = Dateischliessen(ref) == noErr;
    }
    DisposeHandle(familie);
    return ok;
}
