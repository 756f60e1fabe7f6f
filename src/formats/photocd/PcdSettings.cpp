/*
 * Puts a crop in order within the image and stores the dialog's answer in the global parameter
 * record.
 */
#include "formats/photocd/PcdSettings.h"

#include <algorithm>

#include "foundation/ValueExchange.h"
#include "prefs/Parameterrec.h"

Rect Pcdausschnittbegrenzen(Rect a, SInt32 breite, SInt32 hoehe) {
    Rechtecktesten(a);
    a.left = short(std::clamp<SInt32>(a.left, 0, breite));
    a.right = short(std::clamp<SInt32>(a.right, 0, breite));
    a.top = short(std::clamp<SInt32>(a.top, 0, hoehe));
    a.bottom = short(std::clamp<SInt32>(a.bottom, 0, hoehe));
    // In a 768 pixel image, a crop from 900 to 1000 shrinks to 768 to 768 and gives the whole
    // image.
    if (a.right > a.left && a.bottom > a.top) return a;
    return Rect{0, 0, short(hoehe), short(breite)};
}

void Pcdwahlmerken(int stufe, const Rect& ausschnitt) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    p.Openpcdresolution = stufe;
    p.Openpcdx0 = ausschnitt.left;
    p.Openpcdy0 = ausschnitt.top;
    p.Openpcdx1 = ausschnitt.right;
    p.Openpcdy1 = ausschnitt.bottom;
}
