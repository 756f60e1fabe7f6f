// Stand-ins for shell routines not built yet (see ShellStandIns.h).
#include "shell/ShellStandIns.h"

#include "windows/WindowStandIns.h"

void Docopymovefiles(Browserrec* browser, SInt16 art) {
    pv::standins::RecordCall(pv::standins::Call{"Docopymovefiles", nullptr, browser, art, {}, false});
}
