/*
 * Moves the current slideshow settings between the global record and a file through a byte buffer.
 * Saving turns the record into its stored bytes and writes them as one block; opening reads the
 * bytes and decodes them into a copy of the record.
 */
#include "prefs/SlideshowSettingsFiles.h"

#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "records/SlideshowSettings.h"

OSErr Slideshowsave(const FSSpec& datei) {
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, kSlideshowsettingsdateicreator, kSlideshowsettingsdateityp, ref, false, 0))
        return ioErr;
    UInt8 bytes[kSlideshowsettingsSize] = {};
    Slideshowsettingsbytes(*G_slideshowsettingsptr, bytes);
    const bool geschrieben = Blockschreiben(ref, kSlideshowsettingsSize, bytes, 0);
    const OSErr status = Dateischliessen(ref);
    // After a failed write the close status is returned if it is an error, otherwise ioErr, so
    // noErr never hides the failure.
    if (!geschrieben) return status != noErr ? status : ioErr;
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    return status;
}

OSErr SlideshowOpen(const FSSpec& datei) {
    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (status != noErr) return status;
    // One byte more than the record tells a longer file.
    UInt8 bytes[kSlideshowsettingsSize + 1] = {};
    SInt32 anzahl = sizeof bytes;
    status = FSRead(ref, &anzahl, bytes);
    const OSErr geschlossen = FSClose(ref);
    // Asking for one byte too many makes eofErr the normal result for a file of 232 bytes.
    if (status != noErr && status != eofErr) return status;
    if (anzahl < 0) return ioErr;
    // Decoding works on a copy that starts with the current values: fields a short file lacks keep
    // them, and a refused file changes nothing.
    Slideshowsettingsrec neu = *G_slideshowsettingsptr;
    status = Slideshowsettingsdateilesen(neu, bytes, std::size_t(anzahl));
    if (status != noErr) return status;
    *G_slideshowsettingsptr = neu;
    return geschlossen;
}
