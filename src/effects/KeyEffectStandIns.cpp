#include "effects/KeyEffectStandIns.h"

#include "foundation/Alerts.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

constexpr SInt16 kNichtverfuegbar = 490;  // list 400: the command is not available

void Nichtverfuegbar(const char* routine, const Bildrec* bild, const char* befehl) {
    pv::standins::RecordCall(
        pv::standins::Call{routine, bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
    Str255 name;
    name.assign(befehl);
    ALRTOK(kNichtverfuegbar, name, Str255(), 0);
}

}  // namespace

void Abschneiden(Bildrec* bild) { Nichtverfuegbar("Abschneiden", bild, "Crop"); }
void Einbruzeln(Bildrec* bild, bool, SInt32) { Nichtverfuegbar("Einbruzeln", bild, "Apply zoom"); }
void Bildskalieren(Bildrec* bild, double, double, SInt32, SInt32, SInt32, SInt32) {
    Nichtverfuegbar("Bildskalieren", bild, "Scale");
}
void Pixmapinformation(Bildrec* bild) { Nichtverfuegbar("Pixmapinformation", bild, "Pixel information"); }
