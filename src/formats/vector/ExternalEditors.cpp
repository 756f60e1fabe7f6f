/*
 * Sends Apple events to an application known by its signature, turns an image into the desktop
 * picture and launches applications. The functions share no state and can be called in any order.
 * The event sender and the launcher hand their status back to the caller and show nothing
 * themselves. The desktop picture function returns nothing, so it has to report failures on its
 * own, and it passes the image on as a PNG on disk and an alias to it.
 */
#include "formats/vector/ExternalEditors.h"

#include <string>

#include "bridges/PrvBundle.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/TempFiles.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

OSErr Eventaneditcallersenden(SInt32 kind, const FSSpec& file, const FSSpec& original, OSType openType) {
    const AEEventID id = kind == 0 ? FourCC("FCls") : FourCC("FMod");
    // The signature chooses the event class: 'LAND' gets 'PXVN', every other editor 'R*ch'. The
    // event ID depends on `kind` alone.
    const AEEventClass klasse = openType == FourCC("LAND") ? FourCC("PXVN") : FourCC("R*ch");
    AEAddressDesc ziel{};
    OSErr err = AECreateDesc(typeApplSignature, &openType, sizeof openType, &ziel);
    if (err != noErr) return err;
    AppleEvent ereignis{};
    err = AECreateAppleEvent(klasse, id, &ziel, kAutoGenerateReturnID, kAnyTransactionID, &ereignis);
    // Each step runs only while err is noErr, so the first failure skips the rest, including the
    // send, and is the status returned. Both descriptors are still disposed of below.
    if (err == noErr) err = AEPutParamPtr(&ereignis, keyDirectObject, typeFSS, &file, sizeof file);
    if (err == noErr) err = AEPutParamPtr(&ereignis, FourCC("FSnd"), typeType, &openType, sizeof openType);
    if (err == noErr && kind == 2) err = AEPutParamPtr(&ereignis, FourCC("New?"), typeFSS, &original, sizeof original);
    if (err == noErr) {
        AppleEvent antwort{};
        err = AESend(&ereignis, &antwort, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        AEDisposeDesc(&antwort);
    }
    AEDisposeDesc(&ereignis);
    AEDisposeDesc(&ziel);
    return err;
}

void Bildalsbackgroundverwenden(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    OSErr err = Gettemporaryfolder(volume, ordner);
    FSSpec datei{};
    if (err == noErr) {
        err = FSMakeFSSpec(volume, ordner, Str255("Pixvane Desktop.png"), &datei);
        // fnfErr only means that no such file exists yet; FSMakeFSSpec has filled in `datei` all
        // the same, and the writer can create it.
        if (err == fnfErr) err = noErr;
    }
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(), 0);
        return;
    }
    bool geschrieben = false;
    {
        // The picture unfiltered, for this write only: the user's setting stays.
        const pv::prefs::SettingsOverride filter([](Parameterrec& q) { q.Savepngfilter = 0; });
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        geschrieben = Pngeinpacken(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, datei, 0, nullptr);
    }
    if (!geschrieben) return;  // the writer has said why
    AliasHandle alias = nullptr;
    err = Newaliasfuerfile(datei, alias);
    std::string bericht;
    if (err == noErr && alias) {
        // The alias is a relocatable block, locked so that it stays put during the call;
        // DisposeHandle then frees it, locked or not.
        HLock(reinterpret_cast<Handle>(alias));
        err = OSErr(PrvSetDesktopPicture(alias, &bericht));
        DisposeHandle(reinterpret_cast<Handle>(alias));
    }
    // The desktop's answer in words: which tool failed, or that none exists.
    constexpr SInt16 kDesktopbildmeldung = 31803;
    // A text in `bericht` takes precedence over the bare error code, which is shown only when the
    // text is empty.
    if (err != noErr && !bericht.empty()) ALRTOK(kDesktopbildmeldung, Str255(bericht), Str255(), 0);
    else if (err != noErr) Systemalrtausfuehren(err, Str255(), 0);
}

OSErr Dolaunchapplication(const FSSpec& programm) {
    // launchAppSpec takes a non-const pointer, so it gets a local copy, which lives until
    // LaunchApplication has returned.
    FSSpec kopie = programm;
    LaunchParamBlockRec block;
    block.launchBlockID = extendedBlock;
    block.launchEPBLength = extendedBlockLen;
    block.launchFileFlags = 0;
    // launchContinue keeps this program running after the launch; without it the launch would end
    // the caller.
    block.launchControlFlags = launchContinue | launchNoFileFlags;
    block.launchAppSpec = &kopie;
    block.launchAppParameters = nullptr;
    return LaunchApplication(&block);
}
