// The raster opening, import engine and outside converter pages of the preferences dialog.
#include "prefs/PrefsPageGroups.h"

namespace pv::prefs {

std::span<const PageTable> ImportPages() { return {}; }

}  // namespace pv::prefs
