#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/DeleteToTrash.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"
#include "browser/RotatingFiles.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Browserdeletefiles(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c) {
    NotBuilt("Browserdeletefiles", "Move to Trash", browser, {a, b, c});
}
void Browserrotate(Browserrec* browser, SInt32 art) { NotBuilt("Browserrotate", "Rotate", browser, {art}); }
void Browserslideshow(Browserrec* browser) { NotBuilt("Browserslideshow", "Slide Show", browser); }
void Browserdateienkopieren(Browserrec* browser) { NotBuilt("Browserdateienkopieren", "Copy", browser); }
