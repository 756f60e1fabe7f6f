// PBB and PBA files: files of type 'PBB+' whose resource fork holds one
// 'PICT' resource per page. The first page opens, or in a run over many
// files the page the page settings choose.
#include "bridges/PrvResourceIndex.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

Boolean Pbb_pba_auspacken(Bildrec* bild, Ptr /*puffer*/, SInt32 /*laenge*/, FSSpec& datei, OSType dateityp,
                          SInt32 modus, Prozentdialogrec* /*prozent*/, bool vorschau, Seitenanforderung* seite) {
    if (!bild || dateityp != FourCC("PBB+")) return false;
    PrvResourceIndex* index = nullptr;
    // Every fork is indexed, small ones too: a file of a few small pages is
    // as much a PBB file as a large one.
    if (PrvReadResourceIndex(datei, index, pv::prefs::Settings().Miscverboseconsole, 0) != noErr || !index) {
        PrvDisposeResourceIndex(&index);
        return false;
    }
    SInt32 anzahl = PrvCountResources(index, FourCC("PICT"));
    const SInt32 bilder = anzahl;
    SInt32 nummer = 0;
    if (anzahl > 1 && seite && !vorschau) Seitebestimmen(anzahl, nummer, modus, seite);
    Handle bildchen = anzahl > 0 ? PrvGetIndResource(index, FourCC("PICT"), SInt16(nummer + 1)) : nullptr;
    bool ok = false;
    if (bildchen) {
        HLock(bildchen);
        ok = pv::services::Pictinbildrendern(bild, bildchen, SInt32(GetHandleSize(bildchen)), datei, modus);
        DisposeHandle(bildchen);
    }
    if (ok) {
        bild->Formatcode = FourCC("PBB+");
        if (bilder > 1) {
            bild->Seitenanzahl = bilder;
            bild->Seitenindex = nummer;
        }
    }
    PrvDisposeResourceIndex(&index);
    return ok;
}
