// Fuzz target for conversion-table files ('GEMX'): the bytes taken into the
// table and every entry looked up as the font it names.

#include <cstring>

#include "prefs/PrefsButtonDialogs.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzGemxTable(const std::uint8_t* data, std::size_t size) {
    UInt16 table[256];
    std::memset(table, 0xFF, sizeof table);
    const std::size_t taken = pv::prefs::ReadConversionTable(data, size, table);
    pv::fuzz::Check(taken <= std::size_t(pv::prefs::kConversionTableBytes));
    for (SInt32 n = -1; n <= 256; ++n) {
        const SInt32 font = pv::prefs::ConversionTableFont(table, n);
        pv::fuzz::Check(font >= -1 && font <= 255);
    }
    return 0;
}
