#include "browser/StoredPreviews.h"

#include "windows/WindowStandIns.h"

// Previews are drawn without a shadow yet; the rectangle stays as it is.
void Drawshadow(Rect&, bool imbrowser) { pv::standins::RecordCall("Drawshadow", nullptr, nullptr, imbrowser ? 1 : 0); }
