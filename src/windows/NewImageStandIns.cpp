#include "bridges/PrvServicesMenu.h"
#include "effects/PaletteOperations.h"
#include "foundation/Geometry.h"
#include "metadata/ExifToIptc.h"
#include "processing/WindowArrangement.h"
#include "slideshow/FilmFrames.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInfoPalette.h"
#include "windows/ImageHelpTags.h"
#include "windows/ToolPanel.h"

#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "platform/appleevents/Processes.h"
#include "prefs/Parameterrec.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0) {
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}

// A copy of `source` at the given size and depth (the colour table for the
// indexed depths), its pixels copied and scaled; nil when it cannot be made.
GWorldPtr Kopie(GWorldPtr source, SInt32 width, SInt32 height, SInt16 depth, CTabHandle table) {
    if (!source || width < 1 || height < 1) return nullptr;
    GWorldPtr target = nullptr;
    if (PrvNewGWorld(&target, width, height, depth, depth <= 8 ? table : nullptr) != 0 || !target) return nullptr;
    SInt32 w = 0;
    SInt32 h = 0;
    PrvGetGWorldSize(source, &w, &h);
    const Rect from{0, 0, SInt16(h), SInt16(w)};
    const Rect to{0, 0, SInt16(height), SInt16(width)};
    Prvcopybitsgworldtogworld(source, target, from, to, srcCopy, nullptr);
    return target;
}
}  // namespace

void Convertgworldto32bit(GWorldPtr& gworld, const RGBColor* /*palette*/) {
    RecordCall(Call{"Convertgworldto32bit", nullptr, gworld, PrvGetPixelDepth(gworld), {}, false});
    if (!gworld) return;
    SInt32 w = 0;
    SInt32 h = 0;
    PrvGetGWorldSize(gworld, &w, &h);
    GWorldPtr copy = Kopie(gworld, w, h, 32, nullptr);
    if (!copy) return;
    PrvDisposeGWorld(&gworld);
    gworld = copy;
}

void EXIFtoANPAAuswerten(ExifInfo* exif, Handle& iptc, SInt32 kind, bool, bool, const Str255& fileName) {
    RecordCall(Call{"EXIFtoANPAAuswerten", nullptr, exif, kind, fileName.str(), false});
    (void)iptc;
}

Handle Getexiftexthdl(ExifInfo* exif, bool, bool) {
    RecordCall(Call{"Getexiftexthdl", nullptr, exif, 0, {}, false});
    return nullptr;
}

void Bildshowtools(Bildrec* bild) { Record("Bildshowtools", bild); }

void Koordinatentoggeln(Bildrec* bild) { Record("Koordinatentoggeln", bild); }

void Panordnen(SInt32 mode) { RecordCall(Call{"Panordnen", nullptr, nullptr, mode, {}, false}); }

bool Processvorne() {
    ProcessSerialNumber front{};
    ProcessSerialNumber self{};
    if (GetFrontProcess(&front) != noErr || GetCurrentProcess(&self) != noErr) return false;
    Boolean same = false;
    return SameProcess(&front, &self, &same) == noErr && same;
}

OSStatus Bildhilfeinhalt(WindowRef window, Point, HMContentRequest, HMContentProvidedType* outContentProvided,
                         HMHelpContentPtr) {
    RecordCall(Call{"Bildhilfeinhalt", window, nullptr, 0, {}, false});
    if (outContentProvided) *outContentProvided = kHMContentNotProvided;
    return noErr;
}

void PrvInstallServiceHandler(WindowRef window, EventHandlerUPP, Bildrec* bild) {
    RecordCall(Call{"PrvInstallServiceHandler", window, bild, 0, {}, false});
}

bool Frameeinfuegen(Bildrec* neu, Bildrec* bild) {
    RecordCall(Call{"Frameeinfuegen", bild ? bild->Bildfenster : nullptr, neu, 0, {}, false});
    return false;
}

void Bildnranspringen(Bildrec* bild, SInt32 index, bool, SInt32, SInt32) { Record("Bildnranspringen", bild, index); }
