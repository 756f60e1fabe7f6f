// Fuzz target for the EPS and PostScript reader on the file in memory (the
// hexadecimal comment blocks, the Photoshop resources, "%ImageData:" read
// directly) and the readers that hand their files to outside programs (no
// program is found here, so what is fuzzed is their recognition and their
// failure paths). The first byte of the input chooses the reader.
#include "formats/vector/PostScriptRender.h"
#include "formats/vector/VectorReaders.h"
#include "metadata/OutsideTools.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

// The settings of every run: the direct read on, no rendering route, and
// the folders of fig2dev and convert pointing nowhere.
void PostscriptSettings() {
    static const bool once = [] {
        G_origingParameterPtr->Openepswithouthelper = 1;
        G_origingParameterPtr->Openepsinterpreter = 99;
        G_prefstrptr->str[55] = Str255("/nonexistent-pv-fuzz/");
        G_prefstrptr->str[61] = Str255("/nonexistent-pv-fuzz/");
        SetDdjvuPath("");
        return true;
    }();
    (void)once;
}

// One reader in the readers' frame, with its own stop flag.
template <typename Reader>
void PostscriptRead(const std::uint8_t* data, std::size_t size, const char* name, Reader reader) {
    pv::fuzz::RunNamedReader(data, size, name,
                             [&](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                                 Prozentdialogrec* prozent) {
                                 bool abgebrochen = false;
                                 return reader(bild, puffer, laenge, datei, modus, prozent, abgebrochen);
                             });
}

}  // namespace

int PvFuzzPostscript(const std::uint8_t* data, std::size_t size) {
    PostscriptSettings();
    if (size < 1) return 0;
    const std::uint8_t which = data[0] % 4;
    ++data;
    --size;
    using L = Prozentdialogrec*;
    switch (which) {
        case 0:
            PostscriptRead(data, size, "fuzz.eps", [](Bildrec* b, Ptr p, SInt32 n, FSSpec& d, SInt32 m, L pr, bool& ab) {
                return Epsfauspacken(b, p, n, d, m, pr, ab);
            });
            break;
        case 1:
            PostscriptRead(data, size, "fuzz.prn", [](Bildrec* b, Ptr p, SInt32 n, FSSpec& d, SInt32 m, L pr, bool& ab) {
                return Prnauspacken(b, p, n, d, m, pr, ab);
            });
            break;
        case 2:
            PostscriptRead(data, size, "fuzz.bin", [](Bildrec* b, Ptr p, SInt32 n, FSSpec& d, SInt32 m, L pr, bool& ab) {
                return Figauspacken(b, p, n, d, m, pr, ab) || Xcfauspacken(b, p, n, d, m, pr, ab) ||
                       Mrsidauspacken(b, p, n, d, m, pr, false, 0, 0, ab);
            });
            break;
        default:
            // Without a converter neither runs a program.
            SetInkfoldPath("");
            PostscriptRead(data, size, "fuzz.svg", [](Bildrec* b, Ptr p, SInt32 n, FSSpec& d, SInt32 m, L pr, bool& ab) {
                return Svgauspacken(b, p, n, d, m, pr, ab) || Djvuauspacken(b, p, n, d, m, pr, true, ab, nullptr);
            });
            break;
    }
    return 0;
}
