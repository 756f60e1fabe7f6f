// Fuzz target for the open road's refusal checks and the readers' trial
// order: the input goes through recognition by content under a throwaway
// name in the shared reader frame (the readers it tries may free or replace
// the buffer).

#include "fileio/ContentRecognition.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRecognition(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei;
        datei.name = Str63("fuzz.bin");
        bool merker = false;
        bool typbehalten = false;
        Prozentdialogrec* prozent = nullptr;
        Formatdurchprobieren(bild, buffer, length, datei, 0, merker, pv::fuzz::kOpenModeBatch, prozent, typbehalten,
                             false, 0, 0, nullptr, false, nullptr);
    });
    return 0;
}
