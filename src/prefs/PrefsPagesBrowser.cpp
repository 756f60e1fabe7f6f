// The batch, browser, slide-show, metadata and acquisition pages of the preferences dialog.
#include "prefs/PrefsPageGroups.h"

namespace pv::prefs {

std::span<const PageTable> BrowserPages() { return {}; }

}  // namespace pv::prefs
