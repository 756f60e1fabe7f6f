/*
 * Takes one comment text and stores it where the format of each file keeps it. The format code is
 * found first, from the metadata reader or, for a GIF, from the signature, and it decides between
 * a write into the image file, a 'TEXT' resource or both. The browser command opens the dialog
 * once, on the first selected file, and carries the same handle through the selection; the
 * scripting call brings its text along and shows no dialog. Both share the JPEG and resource
 * writers.
 */
#include "browser/BrowserComments.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "browser/BrowserEntries.h"
#include "browser/CustomIcons.h"
#include "browser/FileCommands.h"
#include "codecs/Iptc.h"
#include "formats/core/CoreWriters.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/CommentEditor.h"
#include "foundation/SmallUtilities.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kKeindateimeldung = 83;  // the entry's comment cannot be edited

// The file's format code; its comment into `kommentar` when asked for.
OSType Formatundkommentar(const FSSpec& datei, Handle* kommentar) {
    // The reader's format wins; the signature is looked at when it is 0, and an unreadable or
    // shorter file then leaves it 0.
    FileMetadata m(datei);
    OSType format = m.format;
    if (format == 0) {
        // The metadata reader does not know GIF files: their signature.
        std::string pfad;
        char kopf[4] = {};
        if (pv::files::SpecToPath(datei, pfad) == noErr) {
            if (std::FILE* f = std::fopen(pfad.c_str(), "rb")) {
                if (std::fread(kopf, 1, 4, f) == 4 && std::memcmp(kopf, "GIF8", 4) == 0) format = FourCC("GIFf");
                std::fclose(f);
            }
        }
    }
    // The handle changes owner here: the caller disposes it, so m must no longer hold it when it
    // goes out of scope.
    if (kommentar) {
        *kommentar = m.comment;
        m.comment = nullptr;
    }
    return format;
}

// Without loaded settings the answer is no, so a JPEG then gets its comment segment alone.
bool Resourcenerlaubt() { return G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSpResourcemodus) == 1; }

OSErr Jpegkommentarschreiben(const FSSpec& datei, Handle kommentar) {
    Jpegmetadatenargumente a;
    a.datei = datei;
    a.kommentar = kommentar;
    a.kommentareersetzen = true;
    a.dateityp = FourCC("JPEG");
    return Metadateninjpegdateieinfuegen(a);
}

}  // namespace

OSErr Resourceinforkschreiben(const FSSpec& datei, ResType typ, SInt16 id, Handle daten) {
    const ResFileRefNum vorher = CurResFile();
    ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
    if (ref == kResFileNotOpened) {
        FInfo info{};
        FSpGetFInfo(&datei, &info);
        FSpCreateResFile(&datei, info.fdCreator, info.fdType, 0);
        if (ResError() == noErr) ref = FSpOpenResFile(&datei, fsRdWrPerm);
    }
    if (ref == kResFileNotOpened) {
        UseResFile(vorher);
        return ResError() != noErr ? ResError() : OSErr(ioErr);
    }
    UseResFile(ref);
    // Any resource of this type and id goes first, so that the new one does not stand beside an
    // old one with the same id.
    Resourceloeschen(typ, id);
    // AddResource makes the handle part of the open resource file, and closing that file releases
    // it. The copy keeps `daten` with the caller, who may use it for the next file.
    Handle kopie = daten;
    OSErr status = HandToHand(&kopie);
    if (status == noErr) {
        AddResource(kopie, typ, id, Str255());
        status = ResError();
        // A copy that was not added still belongs to this routine.
        if (status != noErr) DisposeHandle(kopie);
    }
    CloseResFile(ref);
    if (status == noErr) status = ResError();
    UseResFile(vorher);
    return status;
}

OSErr Kommentarresourcesichern(const FSSpec& datei, Handle kommentar) {
    const OSErr status = Resourceinforkschreiben(datei, FourCC("TEXT"), kKommentarresource, kommentar);
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    return status;
}

// Just a JPEG gets a write into the file itself here; other formats, GIF included, go to the
// resource whatever the settings say. A failed resource write is shown but does not change the
// result.
OSErr Kommentaraendern(const FSSpec& datei, Handle kommentar) {
    if (!kommentar) return paramErr;
    const OSType format = Formatundkommentar(datei, nullptr);
    if (format == FourCC("JPEG")) {
        const OSErr status = Jpegkommentarschreiben(datei, kommentar);
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(datei.name), 0);
            return status;
        }
        if (!Resourcenerlaubt()) return noErr;
    }
    Kommentarresourcesichern(datei, kommentar);
    return noErr;
}

void Browsercommentaendern(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Browsercommentaendern", 0);
    if (!browser) return;
    Browserdateirec* erster = browser->Dateieintraege;
    while (erster && !erster->Markiert) erster = erster->Naechster;
    if (!erster) return;
    // The first selected entry supplies the text, so it has to be a file (kind 0). Folders further
    // down the selection are passed over silently.
    if (erster->Eintragsart != 0) {
        ALRTOK(kKeindateimeldung, Str255(erster->Dateiname), Str255(), 0);
        return;
    }
    Handle kommentar = nullptr;
    bool bestaetigt = false;
    for (Browserdateirec* e = erster; e; e = e->Naechster) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        const FSSpec datei = pv::browser::Eintragsdatei(*e);
        OSType format = 0;
        if (e == erster) {
            format = Formatundkommentar(datei, &kommentar);
            bestaetigt = Kommentarebearbeiten(kommentar);
            // Nothing has been written at this point, so cancelling leaves all selected files as
            // they were.
            if (!bestaetigt) break;
        } else {
            format = Formatundkommentar(datei, nullptr);
        }
        if (!kommentar) break;
        OSErr status = noErr;
        if (format == FourCC("JPEG"))
            status = Jpegkommentarschreiben(datei, kommentar);
        else if (format == FourCC("GIFf"))
            status = Kommentaringifeinfuegen(datei, kommentar);
        // A failure is shown and the run goes on with the next file.
        if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
        // With resource data switched off, a JPEG or GIF is finished here, while a TIFF still gets
        // the resource, its one place for the comment in this routine.
        if (Resourcenerlaubt() || (format != FourCC("JPEG") && format != FourCC("GIFf")))
            Kommentarresourcesichern(datei, kommentar);
    }
    if (kommentar) DisposeHandle(kommentar);
}
