// Fuzz target for the CCITT fax decoders: the first byte picks the coding
// (modified Huffman, Group 3 one- and two-dimensional, Group 4, one row)
// and the fill order, the second the row width; the rest is the stream,
// decoded into rows exactly as large as said, so any write past them (or
// read past the input) is a finding.

#include <vector>

#include "formats/core/Ccitt.h"
#include "targets/Targets.h"

int PvFuzzFaxCodec(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const SInt32 art = data[0] % 5;
    const SInt32 fillorder = (data[0] & 8) ? 2 : 1;
    const SInt32 breite = 1 + data[1] * 7;
    const SInt32 zeilenbytes = (breite + 7) / 8;
    const SInt32 zeilen = 1 + (data[0] >> 4) * 9;
    const std::vector<UInt8> strom(data + 2, data + size);
    static const SInt32 kModi[5] = {kCcittModifiedHuffman, kCcittGruppe3, kCcittGruppe3zweidim, kCcittGruppe4,
                                    kCcittGruppe3};
    Ccittbaeume b;
    if (!Initccitt(kModi[art], b.weiss, b.schwarz, b.modi, b.erweiterungen)) return 0;
    std::vector<UInt8> aus(std::size_t(zeilenbytes) * zeilen);
    UInt8 abbruch = 0;
    const SInt32 n = SInt32(strom.size());
    Ccittergebnis e;
    switch (art) {
        case 0:
            Unccittclass3(b, strom.data(), n, aus.data(), zeilen, breite, 0, zeilen, fillorder, abbruch, zeilenbytes,
                          1, nullptr);
            break;
        case 1:
            Unfaxccittclass3(b, strom.data(), n, aus.data(), zeilen, breite, n * 8, 0, zeilen, fillorder, false,
                             abbruch, zeilenbytes, 1, nullptr, &e);
            break;
        case 2:
            Unfaxccittclass3_2d(b, strom.data(), n, aus.data(), zeilen, breite, 0, 0, zeilen, fillorder, false,
                                abbruch, zeilenbytes, 1, nullptr, &e);
            break;
        case 3:
            Unfaxccittclass4(b, strom.data(), n, aus.data(), zeilen, breite, 0, 0, zeilen, fillorder, abbruch,
                             zeilenbytes, 1, nullptr);
            break;
        default:
            Unfaxzeile(b, strom.data(), n, aus.data(), breite, fillorder);
            break;
    }
    Deinitccitt(b);
    return 0;
}
