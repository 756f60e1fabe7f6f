#include "tools/FilmPalette.h"
#include "tools/Slices.h"
#include "tools/TextTool.h"
#include "tools/Unskew.h"

#include <string>

#include "foundation/DialogLifecycle.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0, std::string text = {}) {
    pv::standins::RecordCall(
        pv::standins::Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, std::move(text), false});
}
}  // namespace


void Unskewtaste(Bildrec* bild, SInt16 tastencode) { Record("Unskewtaste", bild, tastencode); }
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh) { Record("Moveslice", bild, dv * 10 + dh); }
void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen) { Record("Tasteinfilmfenster", bild, zeichen); }
