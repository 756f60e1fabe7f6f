// Stand-ins for shell routines not built yet (see ShellStandIns.h).
#include "shell/ShellStandIns.h"

#include "windows/WindowStandIns.h"

