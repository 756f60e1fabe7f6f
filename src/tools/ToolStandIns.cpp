#include "tools/ToolStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

bool Nooperatorchange(const Bildrec*) { return true; }

void Werkzeugklick(Bildrec* bild, Point, const EventRecord&) {
    pv::standins::RecordCall("Werkzeugklick", bild ? bild->Bildfenster : nullptr, bild, bild ? bild->Werkzeugcode : 0);
}

void Filmknopfklick(Bildrec* bild, ControlRef) {
    pv::standins::RecordCall("Filmknopf", bild ? bild->Bildfenster : nullptr, bild);
}

void Sonderfunktionaus(Bildrec* bild) {
    if (!bild || !bild->Sonderfunktionaktiv) return;
    pv::standins::RecordCall(pv::standins::Call{"Sonderfunktionaus", bild->Bildfenster, bild, bild->Sonderfunktion, {}, false});
    bild->Sonderfunktionaktiv = false;
    bild->Sonderfunktion = 0;
    bild->Sonderfunktionpunktanzahl = 0;
}
