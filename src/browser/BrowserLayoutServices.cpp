#include "browser/BrowserLayoutServices.h"

#include <algorithm>

#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

SInt32 LayoutDiv(SInt32 a, SInt32 b) { return b > 0 ? a / b : 0; }

Rect LayoutRect(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

}  // namespace

SInt32 Browsermoveoff() {
    return G_origingParameterPtr && G_origingParameterPtr->Browservisibledividers != 0 ? 11 : 0;
}

void Browsercheckpreviewscrollsize() {}

void Browseroffsetsueberpruefen(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    Rect r{};
    GetWindowPortBounds(browser->Browserfenster, &r);
    pv::browser::Rasterberechnen(*browser, r.right - r.left, r.bottom - r.top);
}

namespace pv::browser {

Scrollbalkenlage Scrollbalkenberechnen(const Browserrec& b, const Rect& content, const Rect& strip, bool favouritesBar,
                                       bool stripBar, bool dropBar) {
    Scrollbalkenlage out;
    const SInt32 T = content.top, L = content.left, B = content.bottom, R = content.right;
    const SInt32 LW = b.Listebreite, PW = b.Previewbreite, TB = b.Toolbarhoehe, S = b.Statuszeilen, D = b.Drophoehe,
                 F = b.Favoritenhoehe, M = Browsermoveoff();
    if (PW == 0)
        out.thumbs = LayoutRect(R - 15, T + TB - 1, R + 1, T + TB - 1 + (B - T - D - TB - 13));
    else
        out.thumbs = LayoutRect(R - PW - 15, T + TB - 1, R - PW + 1, T + TB - 1 + (B - T - 15 * S - D - TB + 2));
    const SInt32 listHeight = F <= 0 ? B - T - 15 * S - D - TB - 13 : B - T - 15 * S - D - TB - F - 15;
    out.liste = LayoutRect(LW - M - 16, T + TB - 1, LW - M, T + TB - 1 + listHeight);
    out.listeh = LayoutRect(L, B - 15 * S - D - 15, LW - M - 15, B - 15 * S - D);
    if (F > 0) {
        out.listeh.top = SInt16(out.listeh.top - (F + 2));
        out.listeh.bottom = SInt16(out.listeh.bottom - (F + 2));
    }
    if (favouritesBar) out.favoriten = LayoutRect(LW - M - 16, B - 15 * S - D - F + M - 2, LW - M, B - 15 * S - D + 1);
    out.ecke = LayoutRect(LW - 15, B - 15 * S - D - 15, LW, B - 15 * S - D);
    if (stripBar && !b.Previewfenster) {
        out.streifen = strip;
        out.streifen.left = SInt16(out.streifen.right - 15);
        out.streifen.top = SInt16(out.streifen.top - 1);
        out.streifen.right = SInt16(out.streifen.right + 1);
        out.streifen.bottom = SInt16(out.streifen.bottom + 1);
    }
    if (dropBar && D > 0) {
        out.drop = LayoutRect(L, B - 15 * S - D, R, B - 15 * S);
        out.drop.top = SInt16(out.drop.bottom - 16);
        if (S == 0) out.drop.right = SInt16(out.drop.right - 15);
    }
    return out;
}

void Rasterberechnen(Browserrec& b, SInt32 width, SInt32 height) {
    b.Spalten = std::max<SInt32>(1, LayoutDiv(width - b.Listebreite - b.Previewbreite, b.Zellenbreite));
    const SInt32 h = height - b.Drophoehe - b.Toolbarhoehe - 15 * b.Statuszeilen + 1;
    SInt32 rows = LayoutDiv(h, b.Zellenhoehe);
    if (b.Zellenhoehe > 0) {
        SInt32 rest = h % b.Zellenhoehe;
        if (rest < 0) rest += b.Zellenhoehe;
        if (rest >= 2) ++rows;
    }
    b.Sichtbarezeilen = std::max<SInt32>(1, rows);
}

void Groesseeinpassen(Browserrec& b, SInt32& width, SInt32& height, const Rect& desktop) {
    const SInt32 CW = std::max<SInt32>(1, b.Zellenbreite), CH = std::max<SInt32>(1, b.Zellenhoehe);
    const SInt32 LW = b.Listebreite, PW = b.Previewbreite;
    SInt32 grid = 0;
    if (PW > 0) {
        grid = CW * b.Spalten + LW + 15;
        if (width < 300) width = 300;
        if (width < grid + 100) width = grid;
    } else {
        grid = LW + CW * (300 / CW + 1) + PW + 15;
        width = LW + CW * LayoutDiv(width + CW / 2 - LW - PW - 15, CW) + PW + 15;
        if (width < grid) width = grid;
    }
    height = std::max<SInt32>(height, CH + 15 * b.Statuszeilen + b.Drophoehe + b.Toolbarhoehe);
    const SInt32 deskWidth = desktop.right - desktop.left, deskHeight = desktop.bottom - desktop.top;
    while (width > deskWidth && width - CW > 0) width -= CW;
    height = std::min<SInt32>(height, deskHeight - 22);
    if (PW > 0) b.Previewbreite = std::max<SInt32>(0, width - grid);
}

void Thumbanzahlen(const Browserrec& b, SInt32 width, SInt32 height, SInt32& across, SInt32& down) {
    across = LayoutDiv(width - b.Listebreite - b.Previewbreite, b.Zellenbreite);
    down = LayoutDiv(height - b.Toolbarhoehe + 1, b.Zellenhoehe);
}

}  // namespace pv::browser

void Browserverifywidthheight(Browserrec* browser, SInt32& width, SInt32& height) {
    if (!browser) return;
    Rect desktop{0, 0, 32767, 32767};
    if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &desktop);
    pv::browser::Groesseeinpassen(*browser, width, height, desktop);
}
