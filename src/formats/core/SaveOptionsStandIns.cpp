#include "formats/core/SaveOptionsStandIns.h"

#include <deque>

#include "windows/WindowStandIns.h"

namespace {

std::deque<bool>& Answers() {
    static std::deque<bool> answers;
    return answers;
}

// Records the call; answers the next queued answer, else OK.
bool Options(const char* routine, const Bildrec* bild = nullptr, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, bild, number, {}, false});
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
bool Pictoptionen(Bildrec* bild, bool ohnebild) { return Options("Pictoptionen", bild, ohnebild); }
bool Pictresourceoptionen(Bildrec* bild, bool ohnebild) {
    return Options("Pictresourceoptionen", bild, ohnebild);
}
bool Tiffoptionen(bool ohnebild) { return Options("Tiffoptionen", nullptr, ohnebild); }
bool Gifoptionen(bool jif, bool ohnebild) { return Options("Gifoptionen", nullptr, SInt32(ohnebild) | (jif << 1)); }
bool Startscreenoptionen() { return Options("Startscreenoptionen"); }
bool Bmpoptionen() { return Options("Bmpoptionen"); }
bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    return Options("Jpegoptionen", bild, SInt32(ohnebild) | (nurauswahl << 1));
}
bool Jpegverlustlosoptionen(Bildrec* bild) { return Options("Jpegverlustlosoptionen", bild); }
bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    return Options("Jpeg2000optionen", bild, SInt32(ohnebild) | (nurauswahl << 1));
}
bool Psdoptionen() { return Options("Psdoptionen"); }
bool Epsoptionen() { return Options("Epsoptionen"); }
bool Pnmoptionen() { return Options("Pnmoptionen"); }
bool Sgioptionen() { return Options("Sgioptionen"); }
bool Pngoptionen() { return Options("Pngoptionen"); }
bool Rawoptionen() { return Options("Rawoptionen"); }
bool Asciioptionen() { return Options("Asciioptionen"); }
bool Iconoptionen() { return Options("Iconoptionen"); }
bool Palmoptionen() { return Options("Palmoptionen"); }
bool Sliceoptionen() { return Options("Sliceoptionen"); }
bool Handyoptionen(Bildrec* bild, bool ohnebild) { return Options("Handyoptionen", bild, ohnebild); }
bool Electricimageoptionen() { return Options("Electricimageoptionen"); }
bool Swfoptionen() { return Options("Swfoptionen"); }
bool Optionenpgpf() { return Options("Optionenpgpf"); }
bool Svgoptionen() { return Options("Svgoptionen"); }
bool Rsboptionen() { return Options("Rsboptionen"); }
bool Ddsoptionen() { return Options("Ddsoptionen"); }
bool Bytearrayoptionen() { return Options("Bytearrayoptionen"); }

bool Splittendialog() {
    pv::standins::RecordCall(pv::standins::Call{"Splittendialog", nullptr, nullptr, 0, {}, false});
    return false;
}

bool Quicktimeframeoptionen(SInt32 frames, bool flag) {
    (void)flag;
    pv::standins::RecordCall(pv::standins::Call{"Quicktimeframeoptionen", nullptr, nullptr, frames, {}, false});
    return false;
}
