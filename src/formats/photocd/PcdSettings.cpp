#include "formats/photocd/PcdSettings.h"

#include "prefs/Parameterrec.h"

void Pcdwahlmerken(int stufe, const Rect& ausschnitt) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    p.Openpcdresolution = stufe;
    p.Openpcdx0 = ausschnitt.left;
    p.Openpcdy0 = ausschnitt.top;
    p.Openpcdx1 = ausschnitt.right;
    p.Openpcdy1 = ausschnitt.bottom;
}
