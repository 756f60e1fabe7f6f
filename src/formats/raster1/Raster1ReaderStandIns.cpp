// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/raster1/Raster1Readers.h"

#include "foundation/StandInCallLog.h"

namespace {
// Gives a group of format readers one common answer: the call is logged and the data is declined.
// Each reader hands its own name as text, the image record and the open mode to this routine,
// which passes them to the log and returns false. The other parameters exist only to fit the
// signatures and are neither read nor changed. No reader examines the buffer or its length, so the
// outcome is the same for any content, and no pixel buffer is made here. The names are plain
// literals, so renaming a reader means changing its text too.
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace


// When a real reader with this same signature is added, this definition has to go, since two
// definitions of one function break the program. The same holds for the readers below.
Boolean Appleiiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Appleiiauspacken", bild, modus);
}

Boolean Appleiihiresauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Appleiihiresauspacken", bild, modus);
}


// formatgewaehlt makes no difference: the result is false whether it is set or not.
Boolean Bldauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool formatgewaehlt,
                     SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Bldauspacken", bild, modus);
}

Boolean Blpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Blpauspacken", bild, modus);
}



// abgebrochen is not assigned, so the caller sees the value it had before the call and must set it
// beforehand.
Boolean Esmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    return Nichtgelesen("Esmauspacken", bild, modus);
}

Boolean F_animatedneochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                                     Prozentdialogrec* prozent) {
    return Nichtgelesen("F_animatedneochromeauspacken", bild, modus);
}

Boolean F_degasauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_degasauspacken", bild, modus);
}

// The buffer comes by reference because a reader may replace or free it. Nothing here does so: the
// caller's pointer stays as it was, and the buffer is still the caller's to release.
Boolean F_fliauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    return Nichtgelesen("F_fliauspacken", bild, modus);
}

Boolean F_ibmpicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_ibmpicauspacken", bild, modus);
}

// Both reference arguments, puffer and abgebrochen, come back unchanged, so a following reader can
// be tried on the same buffer.
Boolean F_iffauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen) {
    return Nichtgelesen("F_iffauspacken", bild, modus);
}

Boolean F_imagicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_imagicauspacken", bild, modus);
}

Boolean F_imgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    return Nichtgelesen("F_imgauspacken", bild, modus);
}

Boolean F_neochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_neochromeauspacken", bild, modus);
}

Boolean F_pacauspacken(Bildrec* bild, Ptr puffer, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_pacauspacken", bild, modus);
}

Boolean F_picauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_picauspacken", bild, modus);
}

Boolean F_spectrum512auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("F_spectrum512auspacken", bild, modus);
}




Boolean Gfxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    return Nichtgelesen("Gfxauspacken", bild, modus);
}

// datei may be changed by a reader with this signature, but is left alone here, as is abgebrochen.
Boolean Iss_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    return Nichtgelesen("Iss_auspacken", bild, modus);
}

Boolean Kapauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Kapauspacken", bild, modus);
}

// puffer is again a reference that keeps its value, so the caller goes on owning the buffer.
Boolean Mayaauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Mayaauspacken", bild, modus);
}

// seite is never dereferenced here and gets no page data; a null pointer makes no difference.
Boolean Mhtauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite) {
    return Nichtgelesen("Mhtauspacken", bild, modus);
}

Boolean Pdn3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                      Prozentdialogrec* prozent) {
    return Nichtgelesen("Pdn3auspacken", bild, modus);
}

// Two modes come in, and only modus reaches the log; seitenmodus is dropped. Keep the order in
// mind when calling: both are SInt32, so swapped arguments would compile.
Boolean Pptauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 seitenmodus, SInt32 modus,
                     Seitenanforderung* seite, Prozentdialogrec* prozent) {
    return Nichtgelesen("Pptauspacken", bild, modus);
}




Boolean Tinyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Tinyauspacken", bild, modus);
}


// Neither the file name nor the type in dateityp is consulted, so a matching file is declined like
// any other.
Boolean Wbzauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Wbzauspacken", bild, modus);
}

