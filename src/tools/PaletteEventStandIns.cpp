/*
 * Answers calls for sizing the information palette and replacing its text by writing them to the
 * shared call log, without touching a window.
 */
#include "tools/ImageInfoPalette.h"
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

void Bildinfofenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height) {
    PaletteEventStandInsRecord("Bildinfofenstergroessesetzen", bild, bild ? bild->Bildinfofenster : nullptr, width, std::to_string(height));
}
// Units from 0x80 up are logged as '?', so a surrogate pair gives two. A null text logs an empty
// string, while `number` still carries the units passed.
OSStatus Bildinfotextersetzen(Bildrec* bild, const UniChar* text, UInt32 units) {
    std::string s;
    for (UInt32 i = 0; text && i < units; ++i) s += text[i] < 0x80 ? char(text[i]) : '?';
    PaletteEventStandInsRecord("Bildinfotextersetzen", bild, bild ? bild->Bildinfofenster : nullptr, SInt32(units), s);
    return unimpErr;
}
