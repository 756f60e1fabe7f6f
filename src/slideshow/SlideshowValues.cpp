#include "slideshow/SlideshowSettings.h"

#include <algorithm>

#include "prefs/Parameterrec.h"

namespace {
bool An(SInt32 offset) { return Slideshowsettingswert(offset) != 0; }
RGBColor Farbe(SInt32 offset) {
    const UInt8* p = G_slideshowsettingsptr->image + offset;
    return RGBColor{UInt16(p[0] | p[1] << 8), UInt16(p[2] | p[3] << 8), UInt16(p[4] | p[5] << 8)};
}
}  // namespace

Slideshowwerte Slideshowwerteholen() {
    Slideshowwerte w;
    w.Infozeile = An(kSlideshowwortinfozeile);
    w.Skalierungsart = Slideshowsettingswert(kSlideshowwortskalierungsart);
    w.Prozent = Slideshowsettingswert(kSlideshowwortprozent);
    if (w.Prozent <= 0) w.Prozent = 100;
    w.Reihenfolge = An(kSlideshowwortzufall) ? 2 : 1;
    w.Vollbild = An(kSlideshowwortvollbild);
    w.Allebildschirme = An(kSlideshowwortallebildschirme);
    w.Gleichnamigersound = An(kSlideshowwortsound);
    w.Uebergang = std::clamp<SInt32>(Slideshowsettingswert(kSlideshowwortuebergang), 1, 4);
    w.Schwarzpause = An(kSlideshowwortschwarzpause);
    w.Pausenms = std::max<SInt32>(0, Slideshowsettingswert(kSlideshowwortpausenms));
    w.Gruppensprung = An(kSlideshowwortgruppensprung);
    w.Gruppenlaenge = std::max<SInt32>(0, Slideshowsettingswert(kSlideshowwortgruppenlaenge));
    w.Uebergangsschritte = std::max<SInt32>(1, Slideshowsettingswert(kSlideshowwortschritte));
    w.Automatisch = Slideshowsettingswert(kSlideshowwortautomatisch) == 1;
    w.Wiederholen = An(kSlideshowwortwiederholen);
    w.Verzoegerung = std::max<SInt32>(0, Slideshowsettingswert(kSlideshowwortverzoegerung));
    w.Schrift = Slideshowsettingswert(kSlideshowwortschrift);
    w.Schriftgroesse = Slideshowsettingswert(kSlideshowwortschriftgroesse);
    if (w.Schriftgroesse <= 0) w.Schriftgroesse = 12;
    w.Zeitanzeige = An(kSlideshowwortzeit);
    w.Logo = An(kSlideshowwortlogo);
    static constexpr SInt32 kEcken[4] = {0, 2, 1, 3};
    w.Logoecke = kEcken[std::clamp<SInt32>(Slideshowsettingswert(kSlideshowwortlogoecke), 0, 3)];
    w.Logodeckkraft = std::clamp<SInt32>(Slideshowsettingswert(kSlideshowwortlogodeckkraft), 10, 100);
    w.Hintergrund = Farbe(kSlideshowworthintergrund);
    w.Textfarbe = Farbe(kSlideshowworttextfarbe);
    return w;
}

void Slideshowsettingswortsetzen(SInt32 offset, SInt32 wert) {
    if (offset < 0 || offset + 4 > kSlideshowsettingsSize) return;
    UInt8* p = G_slideshowsettingsptr->image + offset;
    for (int i = 0; i < 4; ++i) p[i] = UInt8(UInt32(wert) >> (8 * i));
}

const Infoselection& Slideshowtextfelder() {
    static const Infoselection leer;
    return G_origingParameterPtr ? G_origingParameterPtr->Browserjpegresolutionchangekind2 : leer;
}
