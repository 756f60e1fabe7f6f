#include "formats/core/FormatOptionDialogs.h"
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
// bit 1 the selection flag (or the JIF variant).
bool Pictoptionen(Bildrec* bild, bool ohnebild) { return Options("Pictoptionen", "Format Options", bild, ohnebild); }
bool Pictresourceoptionen(Bildrec* bild, bool ohnebild) {
    return Options("Pictresourceoptionen", "Format Options", bild, ohnebild);
}
bool Tiffoptionen(bool ohnebild) { return Options("Tiffoptionen", "TIFF Options", nullptr, ohnebild); }
bool Gifoptionen(bool jif, bool ohnebild) {
    return Options("Gifoptionen", "GIF Options", nullptr, SInt32(ohnebild) | (jif << 1));
}
bool Startscreenoptionen() { return Options("Startscreenoptionen", "Format Options"); }
bool Bmpoptionen() { return Options("Bmpoptionen", "BMP Options"); }
bool Psdoptionen() { return Options("Psdoptionen", "Format Options"); }
bool Epsoptionen() { return Options("Epsoptionen", "Format Options"); }
bool Pnmoptionen() { return Options("Pnmoptionen", "Format Options"); }
bool Sgioptionen() { return Options("Sgioptionen", "Format Options"); }
bool Pngoptionen() { return Options("Pngoptionen", "PNG Options"); }
bool Rawoptionen() { return Options("Rawoptionen", "Format Options"); }
bool Asciioptionen() { return Options("Asciioptionen", "Format Options"); }
bool Iconoptionen() { return Options("Iconoptionen", "Format Options"); }
bool Palmoptionen() { return Options("Palmoptionen", "Format Options"); }
bool Sliceoptionen() { return Options("Sliceoptionen", "Format Options"); }
bool Handyoptionen(Bildrec* bild, bool ohnebild) { return Options("Handyoptionen", "Format Options", bild, ohnebild); }
bool Electricimageoptionen() { return Options("Electricimageoptionen", "Format Options"); }
bool Swfoptionen() { return Options("Swfoptionen", "Format Options"); }
bool Optionenpgpf() { return Options("Optionenpgpf", "Format Options"); }
bool Svgoptionen() { return Options("Svgoptionen", "SVG Options"); }
bool Rsboptionen() { return Options("Rsboptionen", "Format Options"); }
bool Ddsoptionen() { return Options("Ddsoptionen", "Format Options"); }
bool Bytearrayoptionen() { return Options("Bytearrayoptionen", "Format Options"); }

bool Splittendialog() {
    pv::standins::RecordCall(pv::standins::Call{"Splittendialog", nullptr, nullptr, 0, {}, false});
    return false;
}

bool Quicktimeframeoptionen(SInt32 frames, bool flag) {
    (void)flag;
    pv::standins::RecordCall(pv::standins::Call{"Quicktimeframeoptionen", nullptr, nullptr, frames, {}, false});
    return false;
}
