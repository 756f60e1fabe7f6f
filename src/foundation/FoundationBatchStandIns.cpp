#include "foundation/Stamps.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

OSErr Texteinsetzen(Bildrec* bild, const Stempelplatz& platz, double, const Str255& text, const UInt8*,
                    const RGBColor&, const RGBColor&) {
    pv::standins::RecordCall({"Texteinsetzen", bild ? bild->Bildfenster : nullptr, bild, platz.anker, text.str(),
                              false});
    return unimpErr;
}

OSErr Pictlogoeinsetzen(Bildrec* bild, GWorldPtr, const Stempelplatz& platz, const FSSpec&, const RGBColor&,
                        SInt32, SInt32) {
    pv::standins::RecordCall({"Pictlogoeinsetzen", bild ? bild->Bildfenster : nullptr, bild, platz.anker, {},
                              false});
    return unimpErr;
}
