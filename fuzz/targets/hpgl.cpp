// Fuzz target: HP-GL and HP-GL/2 plots with their PCL and PJL wrapping and
// PCL rasters. The first byte picks the wrapping put around the rest, so
// that the escape sequences and the plain command stream are both reached;
// the second picks the plot's own scaling and orientation settings.

#include <string>

#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

std::string HpglfuzzHuelle(std::uint8_t art, const std::uint8_t* data, std::size_t size) {
    const std::string plot(reinterpret_cast<const char*>(data), size);
    switch (art % 4) {
        case 1: return "\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E\x1b%1B" + plot;
        case 2: return "IN;SP1;PA0,0;PD100,100;\x1b%0A\x1b*t150R\x1b*r64S\x1b*r1A" + plot + "\x1b*rC\x1b%0B";
        case 3: return "BEGMF x ENDMF " + plot;
        default: return plot;
    }
}

}  // namespace

int PvFuzzHpgl(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 22);
    (void)setUp;
    if (size < 2) return 0;
    const std::uint8_t art = data[0], einstellung = data[1];
    pv::prefs::SettingsOverride einstellungen([einstellung](Parameterrec& p) {
        p.Openhpglrec.defaultSwitch = einstellung & 1;
        p.Openhpglorientation = (einstellung >> 1) & 3;
        p.Openhpglignoreillegalvalues = (einstellung >> 3) & 1;
        if (einstellung & 0x10) p.Openhpglrec.scale = 2.5;
    });
    const std::string eingabe = HpglfuzzHuelle(art, data + 2, size - 2);
    pv::fuzz::RunReader(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size(),
                        [](Bildrec* bild, Ptr& buffer, SInt32 length) {
                            pv::fuzz::CheckImage(bild, Hpglauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch,
                                                                     Str255("fuzz.plt"), false, nullptr, nullptr));
                        });
    return 0;
}
