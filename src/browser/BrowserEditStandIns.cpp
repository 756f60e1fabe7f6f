#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/DeleteToTrash.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"
#include "browser/RotatingFiles.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Browserallemarkieren(Browserrec* browser) { NotBuilt("Browserallemarkieren", "Select All", browser); }
void Browserauswahlinvertieren(Browserrec* browser) {
    NotBuilt("Browserauswahlinvertieren", "Invert Selection", browser);
}
void Browseralledeselektieren(Browserrec* browser, bool neuzeichnen) {
    NotBuilt("Browseralledeselektieren", "Deselect", browser, {neuzeichnen ? 1 : 0});
}
bool Browserselektionvorhanden(Browserrec* browser) {
    Record("Browserselektionvorhanden", browser);
    return false;
}
void Browserdeletefiles(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c) {
    NotBuilt("Browserdeletefiles", "Move to Trash", browser, {a, b, c});
}
void Browserrotate(Browserrec* browser, SInt32 art) { NotBuilt("Browserrotate", "Rotate", browser, {art}); }
void Browserslideshow(Browserrec* browser) { NotBuilt("Browserslideshow", "Slide Show", browser); }
bool Browsertextfeldvorhanden(Browserrec* browser) {
    Record("Browsertextfeldvorhanden", browser);
    return false;
}
bool Browsertextfeldselektion(Browserrec* browser) {
    Record("Browsertextfeldselektion", browser);
    return false;
}
void Browsertextfeldbefehl(Browserrec* browser, SInt32 befehl) {
    static const char* const kNames[] = {"Edit", "Cut", "Copy", "Paste", "Clear"};
    NotBuilt("Browsertextfeldbefehl", kNames[befehl >= 1 && befehl <= 4 ? befehl : 0], browser, {befehl});
}
void Browserdateienkopieren(Browserrec* browser) { NotBuilt("Browserdateienkopieren", "Copy", browser); }
