#include "browser/BrowserDrawing.h"
#include "foundation/InternalFonts.h"
#include "slideshow/FilmFrames.h"

#include "platform/quickdraw/QuickDraw.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void Record(const char* routine, const Bildrec* bild = nullptr, SInt32 number = 0) {
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}
}  // namespace

void Genevasetzen() {
    Record("Genevasetzen");
    TextFont(kFontIDGeneva);
}

void Systemfontsetzen() {
    Record("Systemfontsetzen");
    TextFont(systemFont);
}

void Browserhintergrundundtextfarbesetzen() {
    Record("Browserhintergrundundtextfarbesetzen");
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void Bildnummerausgeben(Bildrec* bild, bool aktiv) { Record("Bildnummerausgeben", bild, aktiv ? 1 : 0); }

