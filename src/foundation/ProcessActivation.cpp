// Bringing processes to the front, and the arrow cursor.
#include "foundation/ProcessActivation.h"

#include "foundation/Geometry.h"
#include "platform/appleevents/Processes.h"
#include "platform/ui/Cursors.h"

void Activatethisapp() {
    ProcessSerialNumber self{};
    if (GetCurrentProcess(&self) == noErr) SetFrontProcess(&self);
}

// No file manager is raised here: opening a folder in it (PrvSendOpenDocument)
// brings its window forward on its own.
void Activatefinder() {}

bool Processvorne() {
    ProcessSerialNumber front{};
    ProcessSerialNumber self{};
    if (GetFrontProcess(&front) != noErr || GetCurrentProcess(&self) != noErr) return false;
    Boolean same = false;
    return SameProcess(&front, &self, &same) == noErr && same;
}

void Pfeilsetzen() {
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
}
