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
#include "prefs/SettingsSnapshot.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

// The settings of every run: the direct read on, no rendering route, and
// the folders of fig2dev and convert pointing nowhere.
void PostscriptSettings() {
    static const pv::prefs::SettingsOverride settings([](Parameterrec& p) {
        p.Openepswithouthelper = 1;
        p.Openepsinterpreter = 99;
    });
    static const bool folders = [] {
        G_prefstrptr->str[55] = Str255("/nonexistent-pv-fuzz/");
        G_prefstrptr->str[61] = Str255("/nonexistent-pv-fuzz/");
        SetDdjvuPath("");
        return true;
    }();
    (void)settings;
    (void)folders;
}

}  // namespace

int PvFuzzPostscript(const std::uint8_t* data, std::size_t size) {
    PostscriptSettings();
    if (size < 1) return 0;
    const std::uint8_t which = data[0] % 4;
    ++data;
    --size;
    using pv::fuzz::RunNamedReader;
    switch (which) {
        case 0:
            RunNamedReader(data, size, "fuzz.eps",
                           [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                              Prozentdialogrec* prozent) {
                               bool abgebrochen = false;
                               return Epsfauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen);
                           });
            break;
        case 1:
            RunNamedReader(data, size, "fuzz.prn",
                           [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                              Prozentdialogrec* prozent) {
                               bool abgebrochen = false;
                               return Prnauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen);
                           });
            break;
        case 2:
            RunNamedReader(data, size, "fuzz.bin",
                           [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                              Prozentdialogrec* prozent) {
                               bool abgebrochen = false;
                               return Figauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen) ||
                                      Xcfauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen) ||
                                      Mrsidauspacken(bild, puffer, laenge, datei, modus, prozent, false, 0, 0,
                                                     abgebrochen);
                           });
            break;
        default:
            RunNamedReader(data, size, "fuzz.svg",
                           [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                              Prozentdialogrec* prozent) {
                               bool abgebrochen = false;
                               // Without a converter neither runs a program.
                               SetInkfoldPath("");
                               return Svgauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen) ||
                                      Djvuauspacken(bild, puffer, laenge, datei, modus, prozent, true, abgebrochen,
                                                    nullptr);
                           });
            break;
    }
    return 0;
}
