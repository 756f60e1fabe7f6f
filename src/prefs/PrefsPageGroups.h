// The page tables come in groups, one source file each: the window and
// display pages (PrefsPages.cpp), the opening, import, saving, editing,
// slide-show display and general pages (PrefsPagesOpening.cpp), the batch,
// browser, slide-show, metadata and acquisition pages (PrefsPagesBrowser.cpp),
// and the raster opening, import engine and converter pages
// (PrefsPagesImport.cpp). This header holds what the
// group files share: the live record and the shorthands of their rows.
#pragma once

#include <span>

#include "prefs/Parameterrec.h"
#include "prefs/PrefsPages.h"

namespace pv::prefs {

// The opening, import, saving, editing, slide-show display and general pages.
std::span<const PageTable> OpeningPages();
// The batch, browser, slide-show, metadata and acquisition pages.
std::span<const PageTable> BrowserPages();
// The raster opening, import engine and outside converter pages.
std::span<const PageTable> ImportPages();

// The settings the dialog edits in place.
inline Parameterrec& Live() { return *G_origingParameterPtr; }

namespace rows {

inline constexpr double kNoMin = 1.0;  // minimum above maximum: no limits
inline constexpr double kNoMax = 0.0;

constexpr PageRow Check(SInt16 item, const char* key, double def, UInt8 flags = kRowToggles) {
    return PageRow{item, 0, PageControl::Checkbox, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
constexpr PageRow Popup(SInt16 item, const char* key, double def, UInt8 flags = 0) {
    return PageRow{item, 0, PageControl::Popup, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
constexpr PageRow Number(SInt16 item, const char* key, double lo, double hi, double def, UInt8 flags = 0) {
    return PageRow{item, 0, PageControl::Number, PageStore::Record, key, 0, lo, hi, 1, 0, def, flags};
}
constexpr PageRow Hidden(SInt16 item) {
    return PageRow{item, 0, PageControl::Hidden, PageStore::None, nullptr, 0, kNoMin, kNoMax, 1, 0, 0,
                   kRowNoDefault | kRowNoRevert};
}

}  // namespace rows
}  // namespace pv::prefs
