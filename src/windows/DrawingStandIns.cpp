#include "bridges/PrvAppIcons.h"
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
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}
}  // namespace


void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv) {
    Record("Werkzeugleistencontrolsaktivieren", bild, aktiv ? 1 : 0);
    if (!bild) return;
    for (ControlRef c : bild->Werkzeugleistencontrols) {
        if (!c) continue;
        if (aktiv) ActivateControl(c);
        else DeactivateControl(c);
    }
}

void PrvPlotToolIcon(SInt16 n, Rect rect, SInt16 transform) {
    RecordCall(Call{"PrvPlotToolIcon", nullptr, nullptr, n, {}, false});
    CIconHandle icon = GetCIcon(n);
    if (!icon) return;
    const Rect b = (**icon).iconPMap.bounds;
    const SInt16 w = SInt16(b.right - b.left), h = SInt16(b.bottom - b.top);
    Rect ziel{SInt16(rect.top + (rect.bottom - rect.top - h) / 2), SInt16(rect.left + (rect.right - rect.left - w) / 2), 0,
              0};
    ziel.bottom = SInt16(ziel.top + h);
    ziel.right = SInt16(ziel.left + w);
    PlotCIcon(&ziel, icon);
    if (transform == 1) {
        Pattern grau;
        GetQDGlobalsGray(&grau);
        ForeColor(whiteColor);
        PenPat(&grau);
        PenMode(patOr);
        PaintRect(&ziel);
        PenNormal();
        ForeColor(blackColor);
    }
    DisposeCIcon(icon);
}
