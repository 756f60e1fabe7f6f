// Fuzz target for the IPTC import file: any bytes parsed as the tab-separated
// import text; every line's columns become an IPTC record within the
// record's limits (names of at most 255 bytes, at most 2,000 keywords).
#include <cstring>

#include "batch/IptcImport.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzIptcImport(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const pv::batch::Iptcimportzeile& z : pv::batch::Iptcimportlesen(text)) {
        pv::fuzz::Check(z.name.size() <= 255 && !z.spalten.empty());
        for (bool ohnelaengen : {false, true}) {
            Handle h = pv::batch::Iptcrecausspalten(z.spalten, ohnelaengen);
            if (!h) continue;
            const Iptcrec& r = *Iptcrecholen(h);
            pv::fuzz::Check(r.Keywordanzahl >= 0 && r.Keywordanzahl <= 2000);
            pv::fuzz::Check(r.Supplementalcategoryanzahl >= 0 && r.Supplementalcategoryanzahl <= 2000);
            if (!ohnelaengen && r.Caption) pv::fuzz::Check(GetPtrSize(r.Caption) <= 2000);
            if (r.Datecreated) pv::fuzz::Check(GetPtrSize(r.Datecreated) == 8);
            Iptchdlfreigeben(h);
        }
    }
    return 0;
}
