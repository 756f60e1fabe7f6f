// The fields of the slideshow settings record that a running show's
// commands, keys and tool window read, by their place in the record's
// 232-byte little-endian image (the layout of the settings files).
#include "slideshow/SlideshowSettings.h"

#include "records/SlideshowSettings.h"

namespace {

enum : SInt32 {
    kInfozeile = 0,
    kToolfenster = 56,
    kZweitereihe = 60,
    kNummer = 68,
    kMenuebalken = 72,
    kGruppenspringen = 100,
    kGruppenlaenge = 104,
    kSchleife = 136,
    kPfeilhochpause = 152,
    kRueckschrittmitbefehl = 156,
    kReihenfolge = 168,
    kDateimitdrehen = 188,
    kNachbewertungweiter = 196,
    kPfeiltausch = 228,
};

bool An(SInt32 offset) { return Slideshowsettingswert(offset) != 0; }

void Setzen(SInt32 offset, SInt32 wert) { Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, wert); }

}  // namespace

SInt32 Slideshowgruppennamenlaenge() { return Slideshowsettingswert(kGruppenlaenge); }
bool Slideshowmenuebalkenverstecken() { return An(kMenuebalken); }
bool Slideshowinfozeile() { return An(kInfozeile); }
bool Slideshownummerzeigen() { return An(kNummer); }
bool Slideshowtoolfensteran() { return An(kToolfenster); }
void Slideshowtoolfenstersetzen(bool an) { Setzen(kToolfenster, an ? 1 : 0); }
bool Slideshowzweitereihe() { return An(kZweitereihe); }
bool Slideshowgruppenspringen() { return An(kGruppenspringen); }
bool Slideshowschleife() { return An(kSchleife); }
bool Slideshowpfeilhochpause() { return An(kPfeilhochpause); }
bool Slideshowrueckschrittmitbefehl() { return An(kRueckschrittmitbefehl); }
SInt32 Slideshowreihenfolge() { return Slideshowsettingswert(kReihenfolge); }
bool Slideshowdateimitdrehen() { return An(kDateimitdrehen); }
bool Slideshownachbewertungweiter() { return An(kNachbewertungweiter); }
bool Slideshowpfeiltausch() { return An(kPfeiltausch); }
void Slideshowpfeiltauschsetzen(bool an) { Setzen(kPfeiltausch, an ? 1 : 0); }
