// Fuzz target for the IPTC-IIM codec: the input is an IIM block. It is
// parsed into a record, the record is written back as a block, and that
// block parsed and written again must give the same bytes (the second round
// sees only what the codec itself writes). The texts of the record then go
// through the field accessors and the plain listing.
#include <cstdlib>
#include <cstring>

#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "metadata/IptcUtilities.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

Handle Bauen(const UInt8* data, SInt32 size, Handle& iptc) {
    Anpaauswerten(data, size, iptc, 1, Str255("fuzz"), false, size & 1, 0);
    return Iptcrecorderzeugen(iptc);
}

}  // namespace

int PvFuzzIim(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7fffffff) return 0;
    if (G_origingParameterPtr) {
        G_origingParameterPtr->Iptcexportconversion = 0;
        G_origingParameterPtr->Iptcimportconversion = SInt32(size >> 1 & 1);
    }
    Handle iptc = nullptr;
    Handle erster = Bauen(data, SInt32(size), iptc);
    Check(iptc != nullptr);
    if (erster) {
        HLock(erster);
        Handle zweiter_record = nullptr;
        Handle zweiter = Bauen(reinterpret_cast<const UInt8*>(*erster), SInt32(GetHandleSize(erster)), zweiter_record);
        Check(zweiter != nullptr);
        Check(GetHandleSize(zweiter) == GetHandleSize(erster));
        Check(std::memcmp(*zweiter, *erster, std::size_t(GetHandleSize(erster))) == 0);
        DisposeHandle(zweiter);
        Exitiptchdl(zweiter_record);
        DisposeHandle(erster);
    }
    static char puffer[40000];
    for (SInt32 feld = 0; feld < 26; ++feld) {
        const bool da = PasGetIPTCVal(iptc, feld, puffer, sizeof puffer);
        Check(da == (puffer[0] != 0));
        Check(std::memchr(puffer, 0, sizeof puffer) != nullptr);
    }
    if (Handle liste = Getiptctexthdl(iptc)) DisposeHandle(liste);
    VerifyIPTCUTF8Status(iptc);
    Exitiptchdl(iptc);
    return 0;
}
