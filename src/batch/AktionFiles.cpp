// Action files: type 'AKTI', creator '<<<<', an empty data fork and a
// resource fork holding 'STR ' -16397 (the text the Finder shows when the
// application cannot be found) and one 'AKTI' resource per record, ids 128,
// 129, ... in list order, each the record's 2,300 stored bytes
// (Aktionkodieren). Records written on a machine of the other byte order are
// recognised by their version word and their numeric head is read swapped.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "records/Aktionen.h"
#include <unistd.h>

#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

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

// A record made from a resource's bytes, or nil with the status. A record
// written on a machine of the other byte order has a version word above the
// current version in this machine's order; its numeric head is read swapped.
Aktionrec* Resourcelesen(Handle resource, OSErr& status) {
    status = noErr;
    const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(*resource), std::size_t(GetHandleSize(resource)));
    Aktionrec* a = Aktionausbytes(daten, Aktiongespeicherteversion(daten) > kAktionversion);
    if (!a) status = memFullErr;
    return a;
}

// Adds a copy of `daten` to the current resource file; its status.
OSErr Kopiehinzufuegen(Handle daten, ResType typ, SInt16 id) {
    Handle kopie = daten;
    OSErr status = HandToHand(&kopie);
    if (status != noErr || !kopie) return status != noErr ? status : OSErr(memFullErr);
    AddResource(kopie, typ, id, Str255());
    status = ResError();
    if (status != noErr) DisposeHandle(kopie);
    return status;
}

// A name taken from a file as one part of a path: separators and control
// characters become '-', and "." or ".." (a folder, not a file) becomes "_".
Str255 Einnamensteil(const Str255& name) {
    std::string t = name.str();
    for (char& c : t)
        if (c == '/' || c == ':' || UInt8(c) < 32) c = '-';
    if (t == "." || t == "..") t = "_";
    return Str255(t);
}

// The names a record carries into file operations (the alpha channel
// file's name, the text added to target names, the logo and profile files)
// are kept to one part of a path, whatever the file held.
void Namenbeschraenken(Aktionrec& a) {
    if (a.Art == 33 || a.Art == 49) {
        const Str255 t = a.Text();
        const Str255 sicher = Einnamensteil(t);
        if (!(sicher == t)) a.Textsetzen(sicher);
    } else if (a.Art == 15 || a.Art == 44) {
        FSSpec d = a.Datei();
        const Str255 sicher = Einnamensteil(Str255(d.name));
        if (!(sicher == Str255(d.name))) {
            d.name = Str63(sicher);
            a.Dateisetzen(d);
        }
    }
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
    if (finderstring) status = Kopiehinzufuegen(finderstring, kStringrestyp, kFinderstringkopieid);
    SInt32 id = kAktionerstesid;
    for (Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a)) {
        if (id > 32767) {  // resource ids end there
            if (status == noErr) status = resAttrErr;
            break;
        }
        const Aktionbytes bytes = Aktionkodieren(*a);
        Handle daten = nullptr;
        OSErr kopie = PtrToHand(bytes.data(), &daten, Size(bytes.size()));
        if (kopie == noErr && !daten) kopie = memFullErr;
        if (kopie == noErr) {
            AddResource(daten, kAktionrestyp, SInt16(id++), Str255());
            kopie = ResError();
            if (kopie != noErr) DisposeHandle(daten);
        }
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
        Aktionrec* a = Resourcelesen(resource, kopie);
        if (!a) {  // the resource stays with the file; the first failure is reported below
            if (status == noErr) status = kopie;
            continue;
        }
        if (Diagnose()) Diagnosezeile("Kind in Res: " + std::to_string(id) + " is " + std::to_string(a->Art));
        if (a->Version <= kAktionversion) {
            Namenbeschraenken(*a);
            Aktionanhaengen(a);
        } else {
            Aktionfreigeben(a);  // a record of a newer version
            uebersprungen = true;
        }
    }
    CloseResFile(fork);
    UseResFile(Meineresource);
    if (Diagnose()) Diagnosezeile("Closed Action: " + Dateiname(spec));

    if (status != noErr) Systemalrtausfuehren(status, name, kMeldungskontext);
    if (uebersprungen) ALRTOK(kMeldungneuereaktion, Str255(), Str255(), kMeldungskontext);
}
