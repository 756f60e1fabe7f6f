// Placeholder bodies; the real routines are being written.
#include "shell/EntryPoints.h"

void PasOpen() {}
void PasBrowser() {}
void PasLastBrowser() {}
SInt32 PasLastBrowserValid() { return 0; }
void Bildordnerinbrowseroeffnen(Bildrec*) {}
void Starttwain(Bildrec*) {}
