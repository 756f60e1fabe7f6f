#include "foundation/Palettes.h"

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/SettingsRecords.h"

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
