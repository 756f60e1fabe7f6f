// The settings a running show's commands, keys and tool window read and
// change, from the fields of the settings record.
#include "slideshow/SlideshowSettings.h"

#include "records/SlideshowSettings.h"

namespace {
// Dereferences the global pointer unchecked, so the record must exist before any accessor below is
// called. Nothing is cached: a value written by a setter is what the next getter returns.
Slideshowsettingsrec& Einstellungen() { return *G_slideshowsettingsptr; }
}  // namespace

// Handed out as stored, with no range enforced here.
SInt32 Slideshowgruppennamenlaenge() { return Einstellungen().Gruppennamenlaenge; }
bool Slideshowinfozeile() { return Einstellungen().Infozeile != 0; }
bool Slideshownummerzeigen() { return Einstellungen().Nummeranzeigen != 0; }
bool Slideshowtoolfensteran() { return Einstellungen().Toolfenster != 0; }
// Writes exactly 1 or 0, whereas the bool getters take any nonzero value as on, so a stored 2 also
// reads as true.
void Slideshowtoolfenstersetzen(bool an) { Einstellungen().Toolfenster = an ? 1 : 0; }
bool Slideshowzweitereihe() { return Einstellungen().Zweitereihe != 0; }
bool Slideshowgruppenspringen() { return Einstellungen().Gruppenueberspringen != 0; }
bool Slideshowschleife() { return Einstellungen().Wiederholen != 0; }
bool Slideshowpfeilhochpause() { return Einstellungen().Pfeilobenpause != 0; }
bool Slideshowrueckschrittmitbefehl() { return Einstellungen().Loeschenmitbefehl != 0; }
// Passed on unclamped, so a stored value outside 0..2 reaches the caller.
SInt32 Slideshowreihenfolge() { return Einstellungen().Reihenfolge; }
bool Slideshowdateimitdrehen() { return Einstellungen().Dateimitdrehen != 0; }
bool Slideshownachbewertungweiter() { return Einstellungen().Weiternachbewertung != 0; }
bool Slideshowpfeiltausch() { return Einstellungen().Pfeiletauschen != 0; }
void Slideshowpfeiltauschsetzen(bool an) { Einstellungen().Pfeiletauschen = an ? 1 : 0; }
