// The browser's idle step, called by the modal loops after every event so that
// browser windows behind a dialog keep loading previews. The browser windows
// are not built yet: the stand-in (BrowserIdleStandIns.cpp) only counts its
// calls; the browser's own issue replaces it with the real routine of the
// same name.
#pragma once

#include "platform/MacTypes.h"

void Idlebrowser();

namespace pv::browser::standins {
SInt32 IdlebrowserCalls();  // since the last reset (tests)
void ResetIdlebrowserCalls();
}  // namespace pv::browser::standins

struct Browserrec;

void Browserdelgworlds(Browserrec* browser);

// Collects the finished preview tasks of all browsers (none run yet).
void Globalthreadidle();

// Makes the previews of the browser's entries.
void Browserpreviewserzeugen(Browserrec* browser);
