#include "tools/FilmPalette.h"
#include "tools/TextTool.h"

#include "windows/ImageScrolling.h"

#include <string>

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {
void PaletteEventStandInsRecord(const char* name, Bildrec* bild, WindowRef window, SInt32 number, std::string text = {}) {
    pv::standins::RecordCall(pv::standins::Call{name, window, bild, number, std::move(text), false});
}
WindowRef Bildfenster(const Bildrec* bild) { return bild ? bild->Bildfenster : nullptr; }
}  // namespace

void Filmfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height) {
    PaletteEventStandInsRecord("Filmfenstergroessesetzen", bild, bild ? bild->Filmfenster : nullptr, width, std::to_string(height));
}
