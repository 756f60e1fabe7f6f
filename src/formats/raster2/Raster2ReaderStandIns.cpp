// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/raster2/Raster2Readers.h"

#include "foundation/StandInCallLog.h"

namespace {
// Gives the readers below one common answer: they pass their own name, the picture record and the
// mode, the call is logged, and false comes back. The file's bytes, its name and the progress
// dialog are not looked at, so the result is the same for any input, null included. The record is
// taken as const and goes back to the caller as it came. Displayecwpreview has no record or mode
// to pass and writes its log entry directly.
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean _4dauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite) {
    // The name is a literal, so it has to be changed by hand when the function is renamed. The
    // page request in seite is neither read nor filled.
    return Nichtgelesen("_4dauspacken", bild, modus);
}

Boolean Artrageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         const FSSpec& datei) {
    return Nichtgelesen("Artrageauspacken", bild, modus);
}

Boolean B3dauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent) {
    // datei is not opened, even though this reader gets the file as well as the buffer.
    return Nichtgelesen("B3dauspacken", bild, modus);
}

Boolean Bayoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Bayoauspacken", bild, modus);
}

Boolean Dntauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus) {
    return Nichtgelesen("Dntauspacken", bild, modus);
}

Boolean Drawitpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                           Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Drawitpdbauspacken", bild, modus);
}

Boolean Ecwauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    // abgebrochen keeps the value the caller gave it, so this false does not report a cancelled
    // read.
    return Nichtgelesen("Ecwauspacken", bild, modus);
}

// The rectangle has no name because nothing is drawn; false tells the caller that there is no
// preview.
bool Displayecwpreview(const char* pfad, const Rect&) {
    // A null path is logged as empty text, so the entry is made in either case.
    pv::standins::RecordCall(pv::standins::Call{"Displayecwpreview", nullptr, nullptr, 0, pfad ? pfad : "", false});
    return false;
}

Boolean Fireviewerpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Fireviewerpdbauspacken", bild, modus);
}

Boolean Graypaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              Seitenanforderung* seite) {
    return Nichtgelesen("Graypaintpdbauspacken", bild, modus);
}

Boolean Ibl_qtl_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent) {
    // The extension in dateiname is not tested, so the log also shows calls for files of other
    // kinds.
    return Nichtgelesen("Ibl_qtl_auspacken", bild, modus);
}

Boolean Imauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname,
                    Prozentdialogrec* prozent) {
    return Nichtgelesen("Imauspacken", bild, modus);
}

Boolean Jpegpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Jpegpdbauspacken", bild, modus);
}

Boolean Monkeylogocardpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Monkeylogocardpdbauspacken", bild, modus);
}

Boolean Palmnativeimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                                 Prozentdialogrec* prozent) {
    // Here too the name plays no part in the answer.
    return Nichtgelesen("Palmnativeimageauspacken", bild, modus);
}

Boolean Pgpfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite) {
    return Nichtgelesen("Pgpfauspacken", bild, modus);
}

Boolean Screenshothackpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                                   Seitenanforderung* seite) {
    // Whatever page seite asks for, the answer is the same.
    return Nichtgelesen("Screenshothackpdbauspacken", bild, modus);
}

Boolean Tealpaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              const FSSpec& datei, Seitenanforderung* seite) {
    return Nichtgelesen("Tealpaintpdbauspacken", bild, modus);
}

Boolean Tnefauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Tnefauspacken", bild, modus);
}

Boolean Wmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    // The log entry holds the name, record and mode, but not which file datei stood for.
    return Nichtgelesen("Wmpauspacken", bild, modus);
}

