#include "foundation/CompanionChecks.h"
#include "foundation/Palettes.h"

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/SettingsRecords.h"
#include "foundation/StandInCallLog.h"

namespace {
void Record(const char* routine, SInt32 number = 0) {
    pv::standins::RecordCall({routine, nullptr, nullptr, number, {}, false});
}
}  // namespace

void Checkcmi(SInt32 flag) { Record("Checkcmi", flag); }
void Checkautomator() { Record("Checkautomator"); }
void Checkcolorpickers() { Record("Checkcolorpickers"); }
void Checkservices() { Record("Checkservices"); }
void Additionsdialog() { Record("Additionsdialog"); }

void Standardfarbpalettesetzen() {
    CTabHandle table = GetCTable(8);
    if (!table || !*table) {
        for (RGBColor& c : G_palettearr) c = RGBColor{};
        return;
    }
    const SInt32 count = SInt32((*table)->ctSize) + 1;
    for (SInt32 i = 0; i < 256; ++i) G_palettearr[i] = i < count ? (*table)->ctTable[i].rgb : RGBColor{};
    DisposeCTable(table);
}
