// Placeholder: the display back end is being written.
#include "platform/ui/Display.h"

namespace pv::ui::display {
bool Open() { return false; }
bool IsOpen() { return false; }
void Close() {}
}  // namespace pv::ui::display
