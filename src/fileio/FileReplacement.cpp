// Completing a save over an existing file. The writer wrote a sibling; the
// sibling and the old file exchange their contents (the name, the Finder
// information, the comment and the creation date stay with the target's
// name, the resource forks go with the contents), the sibling, now holding
// the old contents, is deleted, and type and creator are settled. The old
// file's own resources may first be carried into the new one.
#include "fileio/FileReplacement.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "metadata/IptcStorage.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Ownership.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

// Byte offset of the resource flag in the save settings: non-zero lets a
// replacement carry the old file's resources over and lets the icon writers
// add theirs.
constexpr SInt32 kResourceflagoffset = 176;

constexpr OSType kUnbekannt = FourCC("????");

// Resources a save writes anew (IPTC, creator string, version, custom icon
// family, preview), which are therefore never carried over.
struct Paar {
    ResType typ;
    ResID id;
};
constexpr Paar kUebersprungen[] = {
    {FourCC("ANPA"), 10000},  {FourCC("STR#"), 128},    {FourCC("TEXT"), 128},    {FourCC("STR "), -16396},
    {FourCC("vers"), 2},      {FourCC("icns"), -16455}, {FourCC("ICN#"), -16455}, {FourCC("icl8"), -16455},
    {FourCC("icl4"), -16455}, {FourCC("ics#"), -16455}, {FourCC("ics8"), -16455}, {FourCC("ics4"), -16455},
    {FourCC("pnot"), 0},      {FourCC("TEXT"), 29876},  {FourCC("PICT"), 29876},  {FourCC("clut"), 128},
    {FourCC("pltt"), 128},
};

bool Uebersprungen(ResType typ, ResID id) {
    return std::any_of(std::begin(kUebersprungen), std::end(kUebersprungen),
                       [&](const Paar& p) { return p.typ == typ && p.id == id; });
}

// Whether the current resource file already has the resource (its data are
// not read for the question).
bool Schonvorhanden(ResType typ, ResID id) {
    SetResLoad(false);
    Handle h = Get1Resource(typ, id);
    SetResLoad(true);
    if (h) ReleaseResource(h);
    return h != nullptr;
}

OSType Creatorwahl(const FInfo& ziel, const FInfo& geschrieben) {
    const Parameterrec* p = G_origingParameterPtr;
    switch (p ? p->Savecreatorkind : 0) {
        case 0: return geschrieben.fdCreator;
        case 2: return p->Savecreator;
        case 3: return kUnbekannt;
        default: return ziel.fdCreator;
    }
}

}  // namespace

void Resourcenuebernehmen(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus) {
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum q = FSpOpenResFile(&quelle, fsRdPerm);
    if (q == kResFileNotOpened) {  // no resource fork: nothing to carry over
        UseResFile(vorher);
        return;
    }
    ResFileRefNum z = FSpOpenResFile(&ziel, fsRdWrPerm);
    if (z == kResFileNotOpened) {
        FInfo info{};
        FSpGetFInfo(&ziel, &info);
        FSpCreateResFile(&ziel, info.fdCreator, info.fdType, smSystemScript);
        z = FSpOpenResFile(&ziel, fsRdWrPerm);
        if (z == kResFileNotOpened) {
            OSErr status = ResError();
            if (status == noErr) status = resFNotFound;
            Systemalrtausfuehren(status, Str255(ziel.name), modus);
            CloseResFile(q);
            UseResFile(vorher);
            return;
        }
    }

    UseResFile(q);
    const ResourceCount typen = Count1Types();
    for (ResourceIndex t = 1; t <= typen; ++t) {
        ResType typ = 0;
        Get1IndType(&typ, t);
        const ResourceCount anzahl = Count1Resources(typ);
        for (ResourceIndex i = 1; i <= anzahl; ++i) {
            Handle h = Get1IndResource(typ, i);
            if (!h) continue;
            ResID id = 0;
            ResType gelesen = 0;
            Str255 name;
            GetResInfo(h, &id, &gelesen, name);
            UseResFile(z);
            const bool kopieren = !Uebersprungen(typ, id) && !Schonvorhanden(typ, id);
            UseResFile(q);
            if (!kopieren) {
                ReleaseResource(h);
                continue;
            }
            DetachResource(h);
            UseResFile(z);
            AddResource(h, typ, id, name);
            if (ResError() != noErr) DisposeHandle(h);
            UseResFile(q);
        }
    }
    CloseResFile(z);
    CloseResFile(q);
    UseResFile(vorher);
}

OSErr Zieldateiersetzen(Bildrec* bild, FSSpec ziel, FSSpec geschrieben, bool neuedatei, SInt32 modus,
                        Speichereinstellungen& einstellungen) {
    if (!neuedatei) {
        const Parameterrec* p = G_origingParameterPtr;
        if (p && p->Savecopyoriginalresource != 0 && Speicherwort(einstellungen, kResourceflagoffset) != 0)
            Resourcenuebernehmen(ziel, geschrieben, modus);

        FInfo zielinfo{}, geschriebeninfo{};
        FSpGetFInfo(&ziel, &zielinfo);
        FSpGetFInfo(&geschrieben, &geschriebeninfo);
        std::string zielpfad, kommentar;
        const bool kommentarda = pv::files::SpecToPath(ziel, zielpfad) == noErr &&
                                 pv::files::ReadFinderComment(zielpfad, kommentar) == noErr;

        // The new contents keep the permissions and owner of the file they
        // replace (the exchange may swap the two files' names).
        std::string geschriebenpfad;
        if (!zielpfad.empty() && pv::files::SpecToPath(geschrieben, geschriebenpfad) == noErr)
            pv::files::CopyOwnership(zielpfad, geschriebenpfad);
        OSErr status = PrvExchangeFiles(ziel, geschrieben);
        // The comment belongs to the name like the Finder information; an
        // exchange made of renames (on volumes that cannot exchange files
        // themselves) would carry it away with the old contents.
        if (status == noErr && kommentarda) {
            std::string jetzt;
            if (pv::files::ReadFinderComment(zielpfad, jetzt) == noErr && jetzt != kommentar)
                pv::files::WriteFinderComment(zielpfad, kommentar);
        }
        if (status == noErr) status = PrvDeleteFile(geschrieben);
        if (status == noErr) {
            FInfo info = zielinfo;
            info.fdType = geschriebeninfo.fdType;
            info.fdCreator = Creatorwahl(zielinfo, geschriebeninfo);
            status = FSpSetFInfo(&ziel, &info);
        }
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(ziel.name), modus);
            return status;
        }
    }
    // The IPTC step reports its own failures and does not change the result.
    Iptcaddanparesource(ziel, bild ? bild->Iptcdaten : nullptr, modus == 0, false, modus);
    return noErr;
}
