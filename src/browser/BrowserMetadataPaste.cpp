// Pasting metadata from the clipboard into the files selected in a browser.
#include "browser/BrowserMetadataPaste.h"

#include "browser/BigPreview.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/GpsPositions.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"

namespace {

// The flavour as a new handle; nil when the clipboard has none (or an empty one).
Handle Flavourholen(OSType flavour) {
    const SInt32 laenge = Prvgetscraplength(flavour);
    if (laenge <= 0) return nullptr;
    Handle h = NewHandle(laenge);
    if (!h) return nullptr;
    // A read that delivers nothing counts as an absent flavour, so callers get either a filled
    // handle, which they must dispose of, or nil.
    if (Prvgetscrap(&h, flavour) <= 0) {
        DisposeHandle(h);
        return nullptr;
    }
    return h;
}

// Called once after a loop over the files, not for each file.
void Vorschauenneu(Browserrec* browser) {
    Browserdelgworlds(browser);
    Redrawbpreview(browser);
    Redrawpreviewscroll(browser);
}

}  // namespace

// Needs the ANPA flavour; the XMP flavour is optional and not enough by itself. Returns the number
// of files written, without those that failed.
SInt32 Browseriptceinsetzen(Browserrec* browser) {
    if (!browser) return 0;
    Handle paket = Flavourholen(FourCC("XMP "));
    Handle block = Flavourholen(FourCC("ANPA"));
    Handle iptc = nullptr;
    if (block) {
        // The parser gets a bare pointer into the handle's block, which must not move meanwhile.
        HLock(block);
        PasANPAAuswerten(reinterpret_cast<const UInt8*>(*block), SInt32(GetHandleSize(block)), iptc);
        DisposeHandle(block);
    }
    if (!iptc) {
        // Nothing to paste: said, not silently passed over.
        if (paket) DisposeHandle(paket);
        SysBeep(1);
        return 0;
    }
    SInt32 geschrieben = 0, index = 0;
    // The index advances in the loop header so that skipped entries count too: it is the position
    // in the whole list, as the redraw call needs, not among the marked ones.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        const FSSpec datei = pv::browser::Eintragsdatei(*e);
        FileMetadata m(datei);
        Str255 endung;
        Endunguppercaseholen(Str255(datei.name), endung);
        OSErr status = noErr;
        // A packet from the clipboard goes unchanged to each marked file. Without one, IPTCToXMP
        // works with the file's own XMP object, so m is made anew for each file.
        if (paket) {
            status = Iptcmetadatenaktualisieren(datei, m.format, endung, iptc, paket, false, false);
        } else {
            IPTCToXMP(m.xmpObject, iptc, m.xmpPacket, Str255(), 0, 0, 0);
            status = Iptcmetadatenaktualisieren(datei, m.format, endung, iptc, m.xmpPacket, false, false);
        }
        // A failure is reported and ends the work on this file alone; the loop goes on.
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(datei.name), 0);
            continue;
        }
        ++geschrieben;
        // Cleared before the entry is redrawn, so that it no longer counts as read with the old
        // values.
        e->Metadatengelesen = 0;
        Browserdateimitindexausgeben(browser, e, index);
    }
    Exitiptchdl(iptc);
    if (paket) DisposeHandle(paket);
    Vorschauenneu(browser);
    return geschrieben;
}

// The EXIF and GPS flavours are handled independently, and a file written by both counts twice:
// three marked JPEG files can return 6.
SInt32 Browserexifeinsetzen(Browserrec* browser) {
    if (!browser) return 0;
    SInt32 geschrieben = 0;
    // Tells whether either flavour was on the clipboard, not whether a file was written; the beep
    // at the end depends on it.
    bool etwas = false;
    if (Handle exif = Flavourholen(FourCC("EXIF"))) {
        etwas = true;
        // Stays locked for the whole loop, since a.exif points straight into the block.
        HLock(exif);
        SInt32 index = 0;
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
            if (!e->Markiert || e->Eintragsart != 0) continue;
            const FSSpec datei = pv::browser::Eintragsdatei(*e);
            OSType format = 0;
            {
                // The inner scope ends the metadata object before the file is rewritten; the
                // format is all that is kept.
                FileMetadata m(datei);
                format = m.format;
            }
            // Marked files of another format are passed over without a message.
            if (format != FourCC("JPEG")) continue;
            // The file's own IPTC, XMP, comment and profile segments stay as
            // they are; only its EXIF segment is exchanged.
            Jpegmetadatenargumente a;
            a.datei = datei;
            a.exif = *exif;
            a.exiflaenge = SInt32(GetHandleSize(exif));
            a.dateityp = FourCC("JPEG");
            const OSErr status = Metadateninjpegdateieinfuegen(a);
            if (status != noErr) {
                Systemalrtausfuehren(status, Str255(datei.name), 0);
                continue;
            }
            ++geschrieben;
            e->Metadatengelesen = 0;
            // An EXIF segment can carry a thumbnail, so the entry's preview state is reset along
            // with its metadata.
            e->Vorschaufertig = 0;
            e->Vorschaulaenge = 0;
            Browserdateimitindexausgeben(browser, e, index);
        }
        DisposeHandle(exif);
        Vorschauenneu(browser);
    }
    if (Handle gps = Flavourholen(FourCC("GPS "))) {
        etwas = true;
        HLock(gps);
        const SInt32 laenge = SInt32(GetHandleSize(gps));
        double lat = 0, lon = 0, richtung = 0, entfernung = 0, neigung = 0;
        bool position = false;
        // The parser starts after the first six bytes; a block of six or fewer has nothing to
        // parse and leaves position false.
        if (laenge > 6) {
            ExifInfo* info = nullptr;
            ExifParseIFD(reinterpret_cast<const UInt8*>(*gps) + 6, laenge - 6, 0, 0, 0, info);
            if (info) {
                // The values land in local variables, so both info and the handle can be released
                // before the files are touched.
                position = Pvgetexifgps(info, lat, lon, richtung, entfernung, neigung);
                ExifDisposeInfo(info);
            }
        }
        DisposeHandle(gps);
        if (position) {
            const Parameterrec* p = G_origingParameterPtr;
            // Without preferences the altitude is left out, but the additional data is stored.
            const bool mithoehe = p && p->Gpsstorealtitude != 0;
            const bool zusatz = !p || p->Gpsstoreadditionaldata != 0;
            // Declared outside the loop so that a value Setfilegps gives it for one file holds for
            // the following ones, where !alle changes with it.
            bool alle = false;
            SInt32 index = 0;
            for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
                if (!e->Markiert || e->Eintragsart != 0) continue;
                const FSSpec datei = pv::browser::Eintragsdatei(*e);
                bool abgelehnt = false;
                const OSErr status = Setfilegps(datei, lat, lon, p ? p->Gpsaltitude : 0.0, mithoehe, entfernung,
                                                neigung, richtung, zusatz, !alle, true, alle, &abgelehnt);
                if (status != noErr) {
                    Systemalrtausfuehren(status, Str255(datei.name), 0);
                    continue;
                }
                // A refusal is no error: no alert, no count, and the entry stays as it was.
                if (abgelehnt) continue;
                ++geschrieben;
                e->Hatgps = 1;
                e->Metadatengelesen = 0;
                Browserdateimitindexausgeben(browser, e, index);
            }
            Vorschauenneu(browser);
        }
    }
    if (!etwas) SysBeep(1);
    return geschrieben;
}
