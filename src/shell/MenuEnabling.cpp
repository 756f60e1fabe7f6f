// Placeholder body; the real pass is being written.
#include "shell/MenuEnabling.h"

void Menueflagssetzen(SInt16) {}
