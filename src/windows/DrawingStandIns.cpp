#include "processing/ConvolutionFilters.h"
#include "windows/BottomBar.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Icons.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0) {
    // A null bild is logged as well, with a null window.
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}
}  // namespace


void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv) {
    Record("Werkzeugleistencontrolsaktivieren", bild, aktiv ? 1 : 0);
    if (!bild) return;
    for (ControlRef c : bild->Werkzeugleistencontrols) {
        // Slots without a control are passed over, so the list may have gaps.
        if (!c) continue;
        if (aktiv) ActivateControl(c);
        else DeactivateControl(c);
    }
}

