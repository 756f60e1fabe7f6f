// Fuzz target for convolution matrix files of the Plug-ins folders: the
// file's bytes with the line end the reader adds. A matrix that is taken is
// odd, at most 25 x 25 and has all its weights; the list stays two built-in
// matrices and the new one.

#include <vector>

#include "prefs/MatrixList.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzMatrixfile(const std::uint8_t* data, std::size_t size) {
    std::vector<UInt8> text(data, data + size);
    text.push_back('\r');
    text.push_back('\n');
    Matrixlisteanlegen();
    if (Matrixtextlesen(text, Str255("fuzz"))) {
        pv::fuzz::Check(Matrixliste().size() == 3);
        for (const Matrixeintrag& m : Matrixliste()) {
            pv::fuzz::Check(m.groesse >= 1 && m.groesse % 2 == 1 && m.groesse <= kMatrixhoechstgroesse);
            pv::fuzz::Check(m.gewichte.size() == std::size_t(m.groesse) * std::size_t(m.groesse));
        }
    } else {
        pv::fuzz::Check(Matrixliste().size() == 2);
    }
    Matrixlistefreigeben();
    return 0;
}
