// Fuzz target for catalog settings files: any bytes read as a settings
// file leave every count and size in range and every HTML block within
// 10,240 bytes; the settings then written read back without a failure.
#include "batch/Catalogs.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzCatalogSettings(const std::uint8_t* data, std::size_t size) {
    if (!G_origingParameterPtr || !G_prefstrptr) return 0;
    pv::catalog::Einstellungenlesen(data, size);
    const Parameterrec& p = *G_origingParameterPtr;
    pv::fuzz::Check(p.Catalogxcount >= 1 && p.Catalogycount >= 1);
    pv::fuzz::Check(p.Cataloghtmlthumbwidth >= 16 && p.Cataloghtmlthumbheight >= 16);
    pv::fuzz::Check(p.Catalogwidth >= 32 && p.Catalogheight >= 32 && p.Catalogdepth >= 1 && p.Catalogdepth <= 6);
    std::size_t bloecke = 0;
    for (Handle h : {G_htmlbody, G_htmlafterbody, G_htmlbeforebody, G_htmlhead}) {
        const Size n = h ? GetHandleSize(h) : 0;
        pv::fuzz::Check(n >= 0 && n <= 10240);
        bloecke += std::size_t(n);
    }
    const std::vector<UInt8> datei = pv::catalog::Einstellungsbytes();
    pv::fuzz::Check(datei.size() == 4036 + bloecke);
    pv::fuzz::Check(pv::catalog::Einstellungenlesen(datei.data(), datei.size()) == 0);
    return 0;
}
