#include "foundation/Geometry.h"
#include "metadata/IptcStorage.h"
#include "metadata/IptcUtilities.h"
#include "processing/WindowArrangement.h"
#include "windows/FilmFrameCommands.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInfoPalette.h"

#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "platform/appleevents/Processes.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0) {
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}
}  // namespace

Handle Getexiftexthdl(ExifInfo* exif, bool, bool) {
    RecordCall(Call{"Getexiftexthdl", nullptr, exif, 0, {}, false});
    return nullptr;
}


void Koordinatentoggeln(Bildrec* bild) { Record("Koordinatentoggeln", bild); }

void Panordnen(SInt32 mode) { RecordCall(Call{"Panordnen", nullptr, nullptr, mode, {}, false}); }

bool Processvorne() {
    ProcessSerialNumber front{};
    ProcessSerialNumber self{};
    if (GetFrontProcess(&front) != noErr || GetCurrentProcess(&self) != noErr) return false;
    Boolean same = false;
    return SameProcess(&front, &self, &same) == noErr && same;
}

bool Frameeinfuegen(Bildrec* neu, Bildrec* bild) {
    RecordCall(Call{"Frameeinfuegen", bild ? bild->Bildfenster : nullptr, neu, 0, {}, false});
    return false;
}

