// Fuzz target: storyboard files. The input is the data fork; the reader
// takes it in either byte order or refuses it. A grid it accepts holds whole
// rows within the range alias ids can name, tidy cells, and reads back the
// same after it is written again.

#include <cstring>
#include <span>
#include <vector>

#include "slideshow/StoryboardFiles.h"
#include "slideshow/StoryboardWindow.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzStoryboard(const std::uint8_t* data, std::size_t size) {
    std::vector<Storyboardzellerec> zellen;
    bool vertauscht = false;
    const auto ergebnis = pv::storyboard::Storyboardlesen(std::span<const UInt8>(data, size), zellen, vertauscht);
    if (ergebnis != pv::storyboard::Leseergebnis::ok) {
        pv::fuzz::Check(zellen.empty());
        return 0;
    }
    pv::fuzz::Check(zellen.size() % kStoryboardspalten == 0);
    pv::fuzz::Check(zellen.size() <= size_t(kStoryboardzeilen) * kStoryboardspalten);
    for (const Storyboardzellerec& z : zellen) {
        pv::fuzz::Check(z.Spec.name.data[0] <= 63);
        pv::fuzz::Check(z.Ausgewaehlt == 0 || z.Ausgewaehlt == 1);
        if (z.Spec.name.data[0] == 0) pv::fuzz::Check(z.Spec.parID == 0 && z.Spec.vRefNum == 0);
    }
    std::vector<Storyboardzellerec> kopie = zellen;
    const std::vector<UInt8> bytes = pv::storyboard::Storyboardbytes(kopie);
    pv::fuzz::Check(bytes.size() == size_t(kStoryboardkopflaenge) + zellen.size() * kStoryboardzellgroesse);
    std::vector<Storyboardzellerec> wieder;
    bool zweitvertauscht = true;
    pv::fuzz::Check(pv::storyboard::Storyboardlesen(bytes, wieder, zweitvertauscht) ==
                    pv::storyboard::Leseergebnis::ok);
    pv::fuzz::Check(wieder.size() == zellen.size());
    for (size_t i = 0; i < zellen.size(); ++i) {
        pv::fuzz::Check(std::memcmp(wieder[i].Spec.name.data, zellen[i].Spec.name.data, 64) == 0);
        pv::fuzz::Check(wieder[i].Spec.parID == zellen[i].Spec.parID && wieder[i].Typ == zellen[i].Typ);
        pv::fuzz::Check(wieder[i].Ausgewaehlt == zellen[i].Ausgewaehlt);
    }
    return 0;
}
