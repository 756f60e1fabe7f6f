// Placeholder body; the real dispatch is being written.
#include "shell/MenuDispatch.h"

#include "platform/ui/Menus.h"

void Menuebehandlung(SInt16, SInt16, SInt16, bool) { HiliteMenu(0); }
