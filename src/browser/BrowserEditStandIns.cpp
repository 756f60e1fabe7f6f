#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"
#include "browser/RotatingFiles.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Browserrotate(Browserrec* browser, SInt32 art) { NotBuilt("Browserrotate", "Rotate", browser, {art}); }
void Browserslideshow(Browserrec* browser) { NotBuilt("Browserslideshow", "Slide Show", browser); }
void Browserdateienkopieren(Browserrec* browser) { NotBuilt("Browserdateienkopieren", "Copy", browser); }
