// The record behind a window a script names: its image (the window itself
// or one of the image's palettes) or its browser; nil for none.
#pragma once

#include "foundation/WindowLookup.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"

namespace pv::scripting {

inline Bildrec* BildVon(WindowRef window) {
    Bildrec* bild = nullptr;
    return window && Bildfenstersuchen(bild, window) ? bild : nullptr;
}

inline Browserrec* BrowserVon(WindowRef window) {
    Browserrec* browser = nullptr;
    return window && Browsersuchen(browser, window) ? browser : nullptr;
}

}  // namespace pv::scripting
