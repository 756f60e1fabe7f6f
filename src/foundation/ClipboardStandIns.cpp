/*
 * Both routines pass their name, a command name, the image and the arguments as integers to
 * NotBuilt.
 */
#include "foundation/Clipboard.h"

#include "foundation/NotAvailable.h"

void Clipboardsetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool ganzesbild, bool transfermodus) {
    pv::standins::NotBuilt("Clipboardsetzen", behalten ? "Copy" : "Cut", bild,
                           {breite, hoehe, behalten ? 1 : 0, ganzesbild ? 1 : 0, transfermodus ? 1 : 0});
}

bool Clipboardholen(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 art, SInt32 platzierung, Bildrec* bild) {
    // Cleared so that a false result never comes with an old pointer.
    neu = nullptr;
    pv::standins::NotBuilt("Clipboardholen", "Paste", bild, {neuesbild ? 1 : 0, x, y, art, platzierung});
    return false;
}
