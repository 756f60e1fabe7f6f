/*
 * Turns the stored slide show settings into the plain values that the show works with, replacing
 * numbers out of range on the way.
 */
#include "slideshow/SlideshowSettings.h"

#include <algorithm>

#include "prefs/Parameterrec.h"

// G_slideshowsettingsptr must be set before the call. The result is a copy, so later changes to
// the settings don't reach a caller that already holds one.
Slideshowwerte Slideshowwerteholen() {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    Slideshowwerte w;
    w.Infozeile = s.Infozeile != 0;
    w.Skalierungsart = s.Skalierungsart;
    // Zero or a negative percentage would leave nothing to show, so it becomes 100.
    w.Prozent = s.Prozent > 0 ? s.Prozent : 100;
    w.Reihenfolge = s.Reihenfolge;
    w.Vollbild = s.Vollbild != 0;
    w.Allebildschirme = s.Allebildschirme != 0;
    w.Zweitvorschau = s.Zweitbildschirmvorschau != 0;
    w.Gleichnamigersound = s.Gleichnamigerton != 0;
    w.Uebergang = std::clamp<SInt32>(s.Uebergangsart, 1, 4);
    w.Schwarzpause = s.Schwarzpause != 0;
    w.Pausenms = std::max<SInt32>(0, s.Schwarzpausendauer);
    w.Gruppensprung = s.Gruppenueberspringen != 0;
    w.Gruppenlaenge = std::max<SInt32>(0, s.Gruppennamenlaenge);
    w.Uebergangsschritte = std::max<SInt32>(1, s.Uebergangsschritte);
    // Unlike the other switches, this one is on for exactly 1; any other value counts as off.
    w.Automatisch = s.Automatisch == 1;
    w.Verzoegerung = std::max<SInt32>(0, s.Anzeigedauer);
    w.Wiederholen = s.Wiederholen != 0;
    w.Neulesenbeiwiederholung = s.Wiederholungneulesen != 0;
    w.Neulesennachjedem = s.Nachjedemdianeulesen != 0;
    w.Skaliertladen = s.Verkleinertladen != 0;
    w.Zeitanzeige = s.Zeitanzeigen != 0;
    w.Hintergrundmusik = s.Hintergrundmusik != 0;
    w.Kacheln = s.Kacheln != 0;
    w.Hochqualitaet = s.Hochqualitaet != 0;
    w.Transparenzbehalten = s.Transparenzbehalten != 0;
    w.Ausrichtung = s.Ausrichtung;
    w.Schrift = s.Schriftart;
    w.Schriftgroesse = s.Schriftgroesse > 0 ? s.Schriftgroesse : 12;
    w.Logo = s.Logozeigen != 0;
    // The settings page lists the corners top left, top right, bottom left,
    // bottom right; the display counts down the left side first.
    static constexpr SInt32 kEcken[4] = {0, 2, 1, 3};
    // The clamp keeps the table index valid. Stored corner 1, top right, becomes 2 here.
    w.Logoecke = kEcken[std::clamp<SInt32>(s.Logoecke, 0, 3)];
    w.Logodeckkraft = std::clamp<SInt32>(s.Logodeckkraft, 10, 100);
    w.Logooption = s.Logooption != 0;
    w.Hintergrund = s.Hintergrundfarbe;
    w.Textfarbe = s.Textfarbe;
    w.Anzeigeprotokoll = s.Anzeigeprotokoll != 0;
    return w;
}

const Infoselection& Slideshowtextfelder() {
    // A static object, so the returned reference stays valid when there are no parameters.
    static const Infoselection leer;
    return G_origingParameterPtr ? G_origingParameterPtr->Browserjpegresolutionchangekind2 : leer;
}
