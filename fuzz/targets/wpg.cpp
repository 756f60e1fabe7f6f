// Fuzz target: WordPerfect graphics, record formats 1 and 2 (both passes,
// vectors, text and bitmaps).

#include "formats/vector/VectorReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Runs the input under a fixed file name; the callback hands the reader's result back to the frame
// instead of checking the image itself.
int PvFuzzWpg(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.wpg",
                             [](Bildrec* bild, Ptr buffer, SInt32 length, const FSSpec& datei, SInt32 modus,
                                Prozentdialogrec* prozent) {
                                 // A local copy, so the const file record stays unchanged whatever
                                 // the reader does with the name.
                                 Str63 name = datei.name;
                                 bool abgebrochen = false;
                                 return Wpgauspacken(bild, buffer, length, name, modus, prozent, abgebrochen);
                             });
    return 0;
}
