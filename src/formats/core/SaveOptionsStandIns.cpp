#include "formats/core/JpegSaveOptions.h"
#include "formats/core/SaveOptionsStandIns.h"

#include <deque>

#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

namespace {

std::deque<bool>& Answers() {
    static std::deque<bool> answers;
    return answers;
}

// Records the call and tells the user that the format's options cannot be
// set in this version (the save goes on with the current settings); answers
// the next queued answer, else OK.
bool Options(const char* routine, const char* title, const Bildrec* bild = nullptr, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, bild, number, {}, false});
    Befehlnichtverfuegbar(Str255(title));
    if (Answers().empty()) return true;
    const bool ok = Answers().front();
    Answers().pop_front();
    return ok;
}

}  // namespace

namespace pv::standins {
void AnswerNextOptionsDialog(bool ok) { Answers().push_back(ok); }
void ClearOptionsAnswers() { Answers().clear(); }
}  // namespace pv::standins

// `number` records the flags a dialog gets: bit 0 the without-image flag,
// bit 1 the selection flag.
bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    return Options("Jpegoptionen", "JPEG Options", bild, SInt32(ohnebild) | (nurauswahl << 1));
}
bool Jpegverlustlosoptionen(Bildrec* bild) { return Options("Jpegverlustlosoptionen", "Lossless JPEG Options", bild); }
bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    return Options("Jpeg2000optionen", "JPEG 2000 Options", bild, SInt32(ohnebild) | (nurauswahl << 1));
}
