// The opening, import, saving, editing, slide-show display and general pages of the preferences dialog.
#include "prefs/PrefsPageGroups.h"

namespace pv::prefs {

std::span<const PageTable> OpeningPages() { return {}; }

}  // namespace pv::prefs
