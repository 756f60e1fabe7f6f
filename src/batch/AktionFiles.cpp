// Action files: type 'AKTI', creator '<<<<', an empty data fork and a
// resource fork holding 'STR ' -16397 (the text the Finder shows when the
// application cannot be found) and one 'AKTI' resource per record, ids 128,
// 129, ... in list order, each the record's 2,300 bytes as they are in
// memory. Records written on a machine of the other byte order are
// recognised by their version word and their numeric head is swapped.
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/AktionLinks.h"
#include "batch/Aktionen.h"
#include <unistd.h>

#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"

namespace {

constexpr ResType kAktionrestyp = FourCC("AKTI");
constexpr ResType kStringrestyp = FourCC("STR ");
constexpr SInt16 kFinderstringid = 131;       // the application's own string
constexpr SInt16 kFinderstringkopieid = -16397;  // its copy in the file
constexpr SInt16 kMeldungneuereaktion = 43;     // a record of a newer version was skipped
constexpr SInt32 kMeldungskontext = 0;

bool Diagnose() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void Diagnosezeile(const std::string& text) { Diagnosezeileausgeben(text); }

std::string Dateiname(const FSSpec& spec) { return pv::text::MacRomanToUtf8(spec.name.view()); }

// Swaps the numeric head of a record written in the other byte order: the
// 16-bit words at 0 to 15 and 24 to 47, the 32-bit words at 16 to 23 and 48
// to 247. The byte area from 248 stays as it is.
void Kopfdrehen(Aktionrec a) {
    char* p = *a;
    SwapWordsInPlace(p, 16);
    SwapLongsInPlace(p + 16, 8);
    SwapWordsInPlace(p + 24, 24);
    SwapLongsInPlace(p + 48, kAktionkopfende - 48);
}

// A copy of the resource at the record's size, or nil with the status.
Aktionrec Resourcekopieren(Handle resource, OSErr& status) {
    Handle kopie = resource;
    status = HandToHand(&kopie);
    if (status != noErr || !kopie) {
        if (status == noErr) status = memFullErr;
        return nullptr;
    }
    SetHandleSize(kopie, kAktionrecgroesse);  // a shorter record is lengthened with zeros, a longer one cut
    status = MemError();
    if (status != noErr || GetHandleSize(kopie) != kAktionrecgroesse) {
        if (status == noErr) status = memFullErr;
        DisposeHandle(kopie);
        return nullptr;
    }
    pv::batch::detail::ClearLinkSlot(kopie);
    return kopie;
}

// Adds a copy of `daten` to the current resource file; its status.
OSErr Kopiehinzufuegen(Handle daten, ResType typ, SInt16 id, bool verweisloeschen) {
    Handle kopie = daten;
    OSErr status = HandToHand(&kopie);
    if (status != noErr || !kopie) return status != noErr ? status : OSErr(memFullErr);
    if (verweisloeschen) pv::batch::detail::ClearLinkSlot(kopie);  // the link means nothing in a file
    AddResource(kopie, typ, id, Str255());
    status = ResError();
    if (status != noErr) DisposeHandle(kopie);
    return status;
}

}  // namespace

void Aktionensave(const FSSpec& spec) {
    const Str255 name(spec.name);
    // The whole file (empty data fork and resources) is written under a
    // temporary name in the target's folder and takes the target's place
    // only when it is complete: a failed write leaves an existing action
    // file as it was.
    FSSpec neu = spec;
    neu.name = Str63(".pv-actions-" + std::to_string(getpid()) + "-" + std::to_string(TickCount()));
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(neu, kAktionendateicreator, kAktionendateityp, datei, true, kMeldungskontext))
        return;

    // The data fork stays empty. A cancel left over from earlier work must not
    // drop this save, so closing sees no cancel.
    const UInt8 abbrechen = G_abbrechen;
    G_abbrechen = false;
    const OSErr schliessen = Dateischliessen(datei);
    G_abbrechen = abbrechen;
    if (schliessen != noErr) {  // Dateischliessen has reported its failure
        PrvDeleteFile(neu);
        return;
    }

    const ResFileRefNum vorher = CurResFile();
    Handle finderstring = GetResource(kStringrestyp, kFinderstringid);

    const ResFileRefNum fork = FSpOpenResFile(&neu, fsRdWrPerm);
    if (fork == kResFileNotOpened) {
        OSErr status = ResError();
        if (status == noErr) status = resFNotFound;
        UseResFile(vorher);
        PrvDeleteFile(neu);
        Systemalrtausfuehren(status, name, kMeldungskontext);
        return;
    }
    UseResFile(fork);
    // The first failed copy is the one reported: a record missing from the
    // file must not go unnoticed because a later copy succeeded.
    OSErr status = noErr;
    if (finderstring) status = Kopiehinzufuegen(finderstring, kStringrestyp, kFinderstringkopieid, false);
    SInt32 id = kAktionerstesid;
    for (Aktionrec a = G_anfaktionhdl; a; a = Aktionnaechste(a)) {
        if (id > 32767) {  // resource ids end there
            if (status == noErr) status = resAttrErr;
            break;
        }
        const OSErr kopie = Kopiehinzufuegen(a, kAktionrestyp, SInt16(id++), true);
        if (status == noErr) status = kopie;
    }
    CloseResFile(fork);
    const OSErr schreiben = ResError();
    UseResFile(vorher);
    if (status == noErr) status = schreiben;
    if (status == noErr) status = Customiconflagssetzen(neu, true);
    if (status == noErr) {
        HFSUniStr255 zielname{};
        PrvPStringToHFSUniStr(Str255(spec.name), &zielname, kCFStringEncodingMacRoman);
        status = PrvRenameUnicode(neu, zielname, 1);
    }
    if (status != noErr) {
        PrvDeleteFile(neu);
        Systemalrtausfuehren(status, name, kMeldungskontext);
    }
}

void Aktionenload(const FSSpec& spec, bool ersetzen) {
    if (ersetzen) Aktionenloeschen();
    if (spec.name.empty()) return;

    const Str255 name(spec.name);
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
    if (Diagnose()) Diagnosezeile("Opened Action: " + Dateiname(spec));
    if (fork == kResFileNotOpened) {
        OSErr status = ResError();
        if (status == noErr) status = resFNotFound;
        UseResFile(vorher);
        Systemalrtausfuehren(status, name, kMeldungskontext);
        return;
    }

    UseResFile(fork);
    OSErr status = noErr;
    bool uebersprungen = false;
    // Ids from 128 up to the first missing one; a gap ends the reading. The
    // id range of a resource map ends at 32767.
    for (SInt32 id = kAktionerstesid; id <= 32767; ++id) {
        Handle resource = Get1Resource(kAktionrestyp, SInt16(id));
        if (!resource) break;
        OSErr kopie = noErr;
        Aktionrec a = Resourcekopieren(resource, kopie);
        if (!a) {  // the resource stays with the file; the first failure is reported below
            if (status == noErr) status = kopie;
            continue;
        }
        if (Aktioni16(a, 0) > kAktionversion) Kopfdrehen(a);
        if (Diagnose())
            Diagnosezeile("Kind in Res: " + std::to_string(id) + " is " + std::to_string(Aktionart(a)));
        if (Aktioni16(a, 0) <= kAktionversion) {
            Aktionanhaengen(a);
        } else {
            DisposeHandle(a);  // a record of a newer version
            uebersprungen = true;
        }
    }
    CloseResFile(fork);
    UseResFile(Meineresource);
    if (Diagnose()) Diagnosezeile("Closed Action: " + Dateiname(spec));

    if (status != noErr) Systemalrtausfuehren(status, name, kMeldungskontext);
    if (uebersprungen) ALRTOK(kMeldungneuereaktion, Str255(), Str255(), kMeldungskontext);
}
